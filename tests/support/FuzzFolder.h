// A whole folder as one fuzz input: the marker "KFZFOLD1", then file after
// file a one-byte name length, the name (relative, '/' between its parts),
// a 32-bit little-endian length and the file's bytes. A length beyond the
// input takes what is left; a name that would leave the folder (empty,
// absolute, with an empty, "." or ".." part, or with other characters than
// letters, digits, '.', '_', '-' and '/') is passed over with its bytes, so
// that every input unpacks to some folder. At most kFuzzFolderFiles files
// are taken.
//
// The seed tests pack the folders that the project's writers and fixtures
// make; the fuzz entries unpack each input into a fresh scratch folder and
// remove it afterwards.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace KORU::TEST
{

inline constexpr std::string_view kFuzzFolderMarker = "KFZFOLD1";
inline constexpr size_t kFuzzFolderFiles = 16;

struct FuzzFile
{
    std::string name;
    std::vector<uint8_t> bytes;
};

inline bool IsFuzzFolder(const uint8_t* data, size_t size)
{
    return size >= kFuzzFolderMarker.size() &&
           std::equal(kFuzzFolderMarker.begin(), kFuzzFolderMarker.end(), reinterpret_cast<const char*>(data));
}

// Whether the name stays inside the folder it is unpacked into.
inline bool IsFuzzFileName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.back() == '/')
    {
        return false;
    }
    for (const char c : name)
    {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '.' && c != '_' && c != '-' && c != '/')
        {
            return false;
        }
    }
    size_t begin = 0;
    while (begin <= name.size())
    {
        const size_t end = std::min(name.find('/', begin), name.size());
        const std::string_view part(name.data() + begin, end - begin);
        if (part.empty() || part == "." || part == "..")
        {
            return false;
        }
        begin = end + 1;
    }
    return true;
}

inline std::vector<uint8_t> PackFuzzFolder(const std::vector<FuzzFile>& files)
{
    std::vector<uint8_t> out(kFuzzFolderMarker.begin(), kFuzzFolderMarker.end());
    for (const FuzzFile& file : files)
    {
        out.push_back(static_cast<uint8_t>(file.name.size()));
        out.insert(out.end(), file.name.begin(), file.name.end());
        const auto length = static_cast<uint32_t>(file.bytes.size());
        for (int i = 0; i < 4; ++i)
        {
            out.push_back(static_cast<uint8_t>(length >> (8 * i)));
        }
        out.insert(out.end(), file.bytes.begin(), file.bytes.end());
    }
    return out;
}

// The files of an input that starts with the marker (none otherwise).
inline std::vector<FuzzFile> UnpackFuzzFolder(const uint8_t* data, size_t size)
{
    std::vector<FuzzFile> files;
    if (!IsFuzzFolder(data, size))
    {
        return files;
    }
    size_t at = kFuzzFolderMarker.size();
    while (at < size && files.size() < kFuzzFolderFiles)
    {
        const size_t nameLength = std::min<size_t>(data[at], size - at - 1);
        std::string name(reinterpret_cast<const char*>(data + at + 1), nameLength);
        at += 1 + nameLength;
        uint32_t length = 0;
        for (size_t i = 0; i < 4 && at + i < size; ++i)
        {
            length |= static_cast<uint32_t>(data[at + i]) << (8 * i);
        }
        at = std::min(at + 4, size);
        const size_t n = std::min<size_t>(length, size - at);
        if (IsFuzzFileName(name))
        {
            files.push_back({std::move(name), std::vector<uint8_t>(data + at, data + at + n)});
        }
        at += n;
    }
    return files;
}

// Empties the folder of an input (making it anew), so that no file of an
// earlier input is read.
inline void RenewFuzzFolder(const std::filesystem::path& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
}

// Writes the files below the folder, making the folders on the way. A
// file whose name is already a folder (or runs through a file) is left
// out.
inline void WriteFuzzFolder(const std::filesystem::path& folder, const std::vector<FuzzFile>& files)
{
    for (const FuzzFile& file : files)
    {
        const std::filesystem::path path = folder / file.name;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error || std::filesystem::is_directory(path, error))
        {
            continue;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
    }
}

// The regular files below the folder, named relative to it, in name order
// (for the seeds).
inline std::vector<FuzzFile> ReadFuzzFolder(const std::filesystem::path& folder)
{
    std::vector<FuzzFile> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (!entry.is_regular_file())
        {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({std::filesystem::relative(entry.path(), folder).generic_string(),
                         std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    std::sort(files.begin(), files.end(), [](const FuzzFile& a, const FuzzFile& b) { return a.name < b.name; });
    return files;
}

} // namespace KORU::TEST
