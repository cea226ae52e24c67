// The input form of the folder data set's fuzz entry, shared by the entry
// and the test that makes its seeds: byte 0 chooses what is loaded (bit 0
// raw data, bit 1 the imaginary part); then the "acqus", "procs" and
// coefficient texts, each as a 32-bit little-endian length and its bytes;
// the rest of the input is the data file, written as "fid" and as "1r" and
// "1i" of the processed folder "pdata/1". The coefficient text becomes
// "psd.coeff", "spc.coeff" and "ocp.coeff". A short input leaves the rest
// empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KORU::TEST::TOOLS
{

inline constexpr uint8_t kLoadRaw = 0x01;
inline constexpr uint8_t kLoadImaginary = 0x02;

struct FolderFuzzFiles
{
    uint8_t flags = 0;
    std::string acqus;
    std::string procs;
    std::string coefficients;
    std::string data;
};

inline std::vector<uint8_t> FolderFuzzInput(const FolderFuzzFiles& files)
{
    std::vector<uint8_t> input{files.flags};
    for (const std::string* text : {&files.acqus, &files.procs, &files.coefficients})
    {
        const auto length = static_cast<uint32_t>(text->size());
        for (int shift = 0; shift < 32; shift += 8)
        {
            input.push_back(static_cast<uint8_t>((length >> shift) & 0xFFu));
        }
        input.insert(input.end(), text->begin(), text->end());
    }
    input.insert(input.end(), files.data.begin(), files.data.end());
    return input;
}

inline FolderFuzzFiles FolderFuzzFilesOf(const uint8_t* data, size_t size)
{
    FolderFuzzFiles files;
    size_t at = 0;
    if (at < size)
    {
        files.flags = data[at++];
    }
    for (std::string* text : {&files.acqus, &files.procs, &files.coefficients})
    {
        uint32_t length = 0;
        for (int shift = 0; shift < 32 && at < size; shift += 8)
        {
            length |= static_cast<uint32_t>(data[at++]) << shift;
        }
        const size_t taken = length < size - at ? length : size - at;
        text->assign(reinterpret_cast<const char*>(data + at), taken);
        at += taken;
    }
    files.data.assign(reinterpret_cast<const char*>(data + at), size - at);
    return files;
}

} // namespace KORU::TEST::TOOLS
