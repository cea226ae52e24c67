// The input form of the TORVE reader's fuzz entry, shared by the entry and
// the test that makes its seeds: byte 0 chooses raw (bit 0 clear) or
// processed data (bit 0 set); then the "acqus" text as a 32-bit
// little-endian length and its bytes, the "procs" text the same way, and
// the rest of the input is the data file ("fid" of the raw folder, or "1r"
// of its processed folder "pdata/1", which then also holds "procs"). A
// short input leaves the rest empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KORU::TEST::TORVE
{

inline constexpr uint8_t kProcessed = 0x01;

struct TorveFuzzFiles
{
    bool processed = false;
    std::string acqus;
    std::string procs;
    std::string data;
};

inline std::vector<uint8_t> TorveFuzzInput(const TorveFuzzFiles& files)
{
    std::vector<uint8_t> input{files.processed ? kProcessed : uint8_t{0}};
    for (const std::string* text : {&files.acqus, &files.procs})
    {
        const auto length = static_cast<uint32_t>(text->size());
        for (int shift = 0; shift < 32; shift += 8)
        {
            input.push_back(static_cast<uint8_t>(length >> shift));
        }
        input.insert(input.end(), text->begin(), text->end());
    }
    input.insert(input.end(), files.data.begin(), files.data.end());
    return input;
}

inline TorveFuzzFiles TorveFuzzFilesOf(const uint8_t* data, size_t size)
{
    TorveFuzzFiles files;
    files.processed = size > 0 && (data[0] & kProcessed) != 0;
    size_t at = size > 0 ? 1 : 0;
    for (std::string* text : {&files.acqus, &files.procs})
    {
        uint32_t length = 0;
        for (size_t i = 0; i < 4 && at < size; ++i, ++at)
        {
            length |= static_cast<uint32_t>(data[at]) << (8 * i);
        }
        const size_t n = length < size - at ? length : size - at;
        text->assign(reinterpret_cast<const char*>(data + at), n);
        at += n;
    }
    files.data.assign(reinterpret_cast<const char*>(data + at), size - at);
    return files;
}

} // namespace KORU::TEST::TORVE
