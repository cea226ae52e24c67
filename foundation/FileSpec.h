// The foundation's path value: a path split into drive, directory, file name
// and extension, each normalised when it is set.
//
// Paths reach the library in many spellings: forward or backward slashes,
// doubled separators, drive letters with or without colon and UNC names
// from stored files or Windows clients. The parsers accept both separators;
// what the class gives back uses the native separator '/', so a directory
// always starts and ends with '/' and a UNC name shows as «//server».
#pragma once

#include <string>

namespace KORU::DRL::GENERIC
{

// Collapses doubled separators and turns every separator into '/'. A text
// that starts with two backslashes keeps its leading pair (a UNC name);
// doubled forward slashes are collapsed first, also at the start.
std::string NormalizeSeparators(const std::string& path);

class CFileSpec
{
public:
    // All fields empty, then SetFullPath(path).
    explicit CFileSpec(const std::string& path = std::string());

    // Splits the path into drive ("X:" when the second character is a colon),
    // directory (up to and with the last separator), file name and extension
    // (from the last "." of the last component) and sets each with its
    // setter. A directory that then starts with «//» is a UNC path: its
    // first component becomes the drive.
    void SetFullPath(const std::string& path);

    // Accepts the spellings "C", "C:", "C: ", "C:/", "C:\", "C//", "C/" and
    // the like (each giving "C:") and UNC names «\\server» or «//server»
    // (stored as «//server» without a trailing separator). Any other text
    // throws CDrlSuppException code 9.
    void SetDrive(const std::string& text);
    // Normalised with NormalizeSeparators; when not empty, one leading blank
    // is dropped and a '/' is added in front and at the end where missing.
    void SetDirectory(const std::string& text);
    void SetFileName(const std::string& text) { m_FileName = text; }
    // "." and the empty text stay as they are, a text of a "." and at least
    // one more character too; any other text gets a "." in front.
    void SetExtension(const std::string& text);

    const std::string& GetDrive() const { return m_Drive; }
    const std::string& GetDirectory() const { return m_Directory; }
    const std::string& GetFileName() const { return m_FileName; }
    const std::string& GetExtension() const { return m_Extension; }

    // Drive followed by directory.
    std::string GetPath() const { return m_Drive + m_Directory; }
    // File name followed by extension.
    std::string GetNameWithExtension() const { return m_FileName + m_Extension; }

private:
    // The name without one trailing separator, in native separators.
    void SetUncDrive(const std::string& text);

    std::string m_Drive;
    std::string m_Directory;
    std::string m_FileName;
    std::string m_Extension;
};

} // namespace KORU::DRL::GENERIC
