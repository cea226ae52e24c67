#include "foundation/FileSpec.h"

#include "foundation/DrlException.h"
#include "foundation/TextMatch.h"

#include <cstddef>

namespace KORU::DRL::GENERIC
{

namespace
{

constexpr uint32_t kInvalidDrive = 9;

void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement)
{
    for (std::size_t pos = text.find(find); pos != std::string::npos;
         pos = text.find(find, pos + replacement.size()))
    {
        text.replace(pos, find.size(), replacement);
    }
}

void ToNativeSeparators(std::string& text)
{
    for (char& c : text)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// One rule of the drive spellings: the whole text matches the pattern; the
// drive is the text less its last `drop` characters, then ":" when asked.
struct DriveRule
{
    const char* pattern;
    std::size_t drop;
    bool appendColon;
};

// The first matching rule applies.
constexpr DriveRule kDriveRules[] = {
    {"*:", 0, false}, {"*: ", 1, false}, {"*://", 2, false}, {"*:// ", 3, false},
    {"*//", 2, true}, {"*// ", 3, true}, {"*:/", 1, false},  {"*:/ ", 2, false},
    {"*/", 1, true},  {"*/ ", 2, true},  {"*:\\", 1, false}, {"*:\\ ", 2, false},
};

} // namespace

std::string NormalizeSeparators(const std::string& path)
{
    // The steps work in backslashes, the form in which UNC names are told
    // apart; the result is then given the native separator.
    std::string text = path;
    while (text.find("//") != std::string::npos)
    {
        ReplaceAll(text, "//", "/");
    }
    for (char& c : text)
    {
        if (c == '/')
        {
            c = '\\';
        }
    }
    const std::string prefix = text.rfind("\\\\", 0) == 0 ? "\\" : "";
    ReplaceAll(text, "\\\\", "\\");
    text = prefix + text;
    ToNativeSeparators(text);
    return text;
}

CFileSpec::CFileSpec(const std::string& path)
{
    SetFullPath(path);
}

void CFileSpec::SetFullPath(const std::string& path)
{
    // The split of the C runtime's path splitter, accepting both separators.
    std::string drive;
    std::size_t start = 0;
    if (path.size() >= 2 && path[1] == ':')
    {
        drive = path.substr(0, 2);
        start = 2;
    }
    std::size_t lastSeparator = std::string::npos;
    for (std::size_t i = start; i < path.size(); ++i)
    {
        if (IsSeparator(path[i]))
        {
            lastSeparator = i;
        }
    }
    const std::size_t nameStart = lastSeparator == std::string::npos ? start : lastSeparator + 1;
    const std::string directory = path.substr(start, nameStart - start);
    const std::string leaf = path.substr(nameStart);
    const std::size_t dot = leaf.rfind('.');
    const std::string name = dot == std::string::npos ? leaf : leaf.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : leaf.substr(dot);

    SetDrive(drive);
    SetDirectory(directory);
    SetFileName(name);
    SetExtension(extension);

    if (m_Directory.rfind("//", 0) == 0)
    {
        const std::size_t cut = m_Directory.find('/', 2);
        if (cut == std::string::npos)
        {
            m_Drive = m_Directory;
            m_Directory.clear();
        }
        else
        {
            m_Drive = m_Directory.substr(0, cut);
            m_Directory = m_Directory.substr(cut);
        }
    }
}

void CFileSpec::SetDrive(const std::string& text)
{
    // A UNC name in the native form, as GetDrive gives it back, so that a
    // stored drive can be set again; checked first, as the rules for the
    // slash spellings of drive letters would take it apart.
    if (text.size() > 2 && text[0] == '/' && text[1] == '/' && !IsSeparator(text[2]))
    {
        SetUncDrive(text);
        return;
    }
    for (const DriveRule& rule : kDriveRules)
    {
        if (MatchPattern(rule.pattern, text))
        {
            m_Drive = text.substr(0, text.size() - rule.drop) + (rule.appendColon ? ":" : "");
            ToNativeSeparators(m_Drive);
            return;
        }
    }
    if (text.size() == 1)
    {
        m_Drive = text + ":";
        ToNativeSeparators(m_Drive);
        return;
    }
    if (text.empty())
    {
        m_Drive.clear();
        return;
    }
    if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\')
    {
        SetUncDrive(text);
        return;
    }
    throw CDrlSuppException(kInvalidDrive, SourceLocation{"CFileSpec::SetDrive", "FileSpec", 544}, text);
}

void CFileSpec::SetUncDrive(const std::string& text)
{
    m_Drive = text;
    if (m_Drive.size() > 2 && IsSeparator(m_Drive.back()))
    {
        m_Drive.pop_back();
    }
    ToNativeSeparators(m_Drive);
}

void CFileSpec::SetDirectory(const std::string& text)
{
    std::string directory = NormalizeSeparators(text);
    if (!directory.empty())
    {
        if (directory.front() == ' ')
        {
            directory.erase(0, 1);
        }
        if (directory.empty() || directory.front() != '/')
        {
            directory.insert(directory.begin(), '/');
        }
        if (directory.back() != '/')
        {
            directory += '/';
        }
    }
    m_Directory = directory;
}

void CFileSpec::SetExtension(const std::string& text)
{
    if (text.empty() || text == "." || MatchPattern(".*?*", text))
    {
        m_Extension = text;
        return;
    }
    m_Extension = "." + text;
}

} // namespace KORU::DRL::GENERIC
