// The input form of the KEZ reader's fuzz entry, shared by the entry and
// the tests that make its seeds.
//
// Byte 0 chooses the form:
//   kWholeFile       the rest of the input is "analysis.kez", byte for byte;
//   otherwise the input describes a container built from the fixture
//   analysis, whose digests the fixture writer computes:
//   kSummaryForm     (two bits) how the spectrum records are stored: one
//                    block each (type 316), one collection (317), or in the
//                    old form keyed by the module (one block each of type
//                    32, or one collection of type 34);
//   kUnfinished      the session is left as a writer that stopped leaves
//                    it: no directory, no session or file digest;
//   kCutShort        the last 8 bytes of the file are missing.
// Bytes 1 to 4 (little-endian) mark the fixture's blocks 0 to 31 whose
// stored digest is wrong. Then, block after block of the fixture, a 32-bit
// length and the block's content; a block the input does not reach keeps
// its fixture content. A short input leaves the rest at 0.
#pragma once

#include "../KezTestSupport.h"

#include <cstdint>
#include <vector>

namespace KORU::OMRA::KEZ::TEST
{

inline constexpr uint8_t kWholeFile = 0x01;
inline constexpr uint8_t kSummaryFormShift = 1;
inline constexpr uint8_t kSummaryFormMask = 0x06;
inline constexpr uint8_t kUnfinished = 0x08;
inline constexpr uint8_t kCutShort = 0x10;

enum class ESummaryForm : uint8_t
{
    Single = 0,
    Collection = 1,
    OldSingle = 2,
    OldCollection = 3
};

inline uint8_t FormByte(ESummaryForm summary, uint8_t flags = 0)
{
    return static_cast<uint8_t>(static_cast<uint8_t>(summary) << kSummaryFormShift | flags);
}

// A collection's content: the count, then each record as length and bytes.
inline Bytes CollectionOf(const std::vector<Bytes>& records)
{
    Bytes out;
    PutU32(out, static_cast<uint32_t>(records.size()));
    for (const Bytes& record : records)
    {
        PutU32(out, static_cast<uint32_t>(record.size()));
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

// Stores the spectrum records (the type-316 blocks) of the session in the
// given form; a collection has a wrong digest when one of its records had.
inline void StoreSpectrumRecords(FixtureSession& session, ESummaryForm form)
{
    if (form == ESummaryForm::Single)
    {
        return;
    }
    std::vector<FixtureBlock> blocks;
    std::vector<Bytes> records;
    bool wrong = false;
    size_t at = 0;
    for (const FixtureBlock& block : session.blocks)
    {
        if (block.type != 316)
        {
            blocks.push_back(block);
            continue;
        }
        if (form == ESummaryForm::OldSingle)
        {
            FixtureBlock old = block;
            old.type = 32;
            old.keys = Keys({kModule});
            blocks.push_back(old);
            continue;
        }
        if (records.empty())
        {
            at = blocks.size();
        }
        records.push_back(block.content);
        wrong = wrong || block.wrongDigest;
    }
    if (!records.empty())
    {
        FixtureBlock collection;
        collection.type = form == ESummaryForm::Collection ? 317 : 34;
        collection.keys =
            form == ESummaryForm::Collection ? Keys({kId1, kId2, -1, 2000, kModule}) : Keys({kModule});
        collection.content = CollectionOf(records);
        collection.wrongDigest = wrong;
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(at), collection);
    }
    session.blocks = std::move(blocks);
}

// The input that describes the fixture with these block contents.
inline Bytes FuzzInput(const std::vector<Bytes>& contents, uint8_t form = 0, uint32_t wrongDigests = 0)
{
    Bytes input{form};
    PutU32(input, wrongDigests);
    for (const Bytes& content : contents)
    {
        PutU32(input, static_cast<uint32_t>(content.size()));
        input.insert(input.end(), content.begin(), content.end());
    }
    return input;
}

// The whole-file input of the file.
inline Bytes WholeFileInput(const Bytes& file)
{
    Bytes input{kWholeFile};
    input.insert(input.end(), file.begin(), file.end());
    return input;
}

// The container file that a block-form input describes, built on the
// fixture writer.
inline Bytes ContainerOfInput(const CFixtureWriter& fixture, const uint8_t* data, size_t size)
{
    CFixtureWriter writer = fixture;
    FixtureSession& session = writer.sessions[0];
    const uint8_t form = size > 0 ? data[0] : 0;
    uint32_t wrongDigests = 0;
    for (size_t i = 0; i < 4 && 1 + i < size; ++i)
    {
        wrongDigests |= static_cast<uint32_t>(data[1 + i]) << (8 * i);
    }
    size_t at = 5;
    for (size_t b = 0; b < session.blocks.size(); ++b)
    {
        FixtureBlock& block = session.blocks[b];
        block.wrongDigest = b < 32 && (wrongDigests >> b & 1u) != 0;
        if (at + 4 > size)
        {
            continue;
        }
        const uint32_t length = static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
                                static_cast<uint32_t>(data[at + 2]) << 16 |
                                static_cast<uint32_t>(data[at + 3]) << 24;
        at += 4;
        const size_t n = std::min<size_t>(length, size - at);
        block.content.assign(data + at, data + at + n);
        at += n;
    }
    StoreSpectrumRecords(session, static_cast<ESummaryForm>((form & kSummaryFormMask) >> kSummaryFormShift));
    session.finished = (form & kUnfinished) == 0;
    Bytes file = writer.Build();
    if ((form & kCutShort) != 0)
    {
        file.resize(file.size() > 8 ? file.size() - 8 : 0);
    }
    return file;
}

} // namespace KORU::OMRA::KEZ::TEST
