// A scratch folder for tests that touch the file system: made fresh below
// $KORU_TEST_TMP (or the system's temporary folder) and removed, with
// everything in it, when the object goes away.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace KORU::TEST
{

class CScratchDir
{
public:
    explicit CScratchDir(const std::string& prefix = "scratch") : CScratchDir(prefix, DefaultRoot()) {}
    // Below the given root instead (a test whose files another user must
    // reach takes the system's temporary folder, which every user can pass).
    CScratchDir(const std::string& prefix, const std::filesystem::path& root)
    {
        std::filesystem::create_directories(root);
        std::string pattern = (root / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
        {
            throw std::runtime_error("cannot make a scratch folder below " + root.string());
        }
        m_Path = pattern;
    }
    ~CScratchDir()
    {
        // A test may have taken away the owner's rights on the folder.
        std::error_code ignored;
        std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_Path, ignored);
    }
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    std::string Str() const { return m_Path.string(); }
    // The path of a name inside the folder.
    std::string File(const std::string& name) const { return (m_Path / name).string(); }
    // Writes the bytes to a file inside the folder (making the folders on the way) and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path path = m_Path / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
        {
            throw std::runtime_error("cannot write " + path.string());
        }
        return path.string();
    }

private:
    static std::filesystem::path DefaultRoot()
    {
        const char* base = std::getenv("KORU_TEST_TMP");
        return (base != nullptr && *base != '\0') ? std::filesystem::path(base)
                                                  : std::filesystem::temp_directory_path();
    }

    std::filesystem::path m_Path;
};

// Makes the folder the process's working folder for the life of the object,
// for tests of relative paths, and puts the previous one back afterwards.
class CWorkingFolder
{
public:
    explicit CWorkingFolder(const std::filesystem::path& folder) : m_Previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CWorkingFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_Previous, ignored);
    }
    CWorkingFolder(const CWorkingFolder&) = delete;
    CWorkingFolder& operator=(const CWorkingFolder&) = delete;

private:
    std::filesystem::path m_Previous;
};

} // namespace KORU::TEST
