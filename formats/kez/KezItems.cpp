/*
 * Walks the tagged items of a KEZ payload and decodes items 8, 10 and 18. A caller first cuts out
 * the item list with MethodItemList or DataItemList; the readers then locate their item with
 * FindItem and read at offsets counted from the item's own start. Lists and items are views that
 * copy nothing, so the payload must outlive them. A missing item gives an empty or false result,
 * while a count that overruns its item throws.
 */
#include "formats/kez/KezInstrumentInfo.h"

#include "foundation/TaggedRecord.h"

#include <cstring>

namespace KORU::OMRA::KEZ
{

using namespace KORU::DRL::GENERIC;

namespace
{

constexpr uint64_t kMethodListStart = 112;

// A signed frame value that must lie inside the block.
uint64_t Frame(const CKezBlock& block, int32_t value)
{
    // Only the sign is checked here; a value beyond the block is caught by Sub in the callers.
    if (value < 0)
    {
        ThrowIncomplete(block.Name());
    }
    return static_cast<uint64_t>(value);
}

} // namespace

CKezBlock MethodItemList(const CKezBlock& payload)
{
    if (payload.Size() < 4)
    {
        return payload.Sub(0, 0);
    }
    const uint64_t end = Frame(payload, payload.I32(0));
    if (end <= kMethodListStart)
    {
        return payload.Sub(0, 0);
    }
    // Offsets in the result count from byte 112 of the payload: an end of 400 gives a list of 288
    // bytes.
    return payload.Sub(kMethodListStart, end - kMethodListStart);
}

CKezBlock DataItemList(const CKezBlock& block)
{
    const uint64_t start = Frame(block, block.I32(8));
    // This field needs a block of at least 36 bytes; a shorter one throws instead of giving an
    // empty list.
    const uint64_t length = Frame(block, block.I32(32));
    return block.Sub(start, length);
}

std::optional<CKezBlock> FindItem(const CKezBlock& list, uint16_t tag)
{
    uint64_t at = 0;
    // More than 8 bytes must remain, which keeps the tag read at offset 2 inside the list.
    while (at + 8 < list.Size())
    {
        const uint16_t size = list.U16(at);
        if (size == 0 || !list.Holds(at, size))
        {
            return std::nullopt;
        }
        if (list.U16(at + 2) == tag)
        {
            return list.Sub(at, size);
        }
        at += size;
    }
    return std::nullopt;
}

void ReadVariableValues(const CKezBlock& list, FloatValueList& floats, IntValueList& integers,
                        const ParameterTypeMap& types)
{
    floats.clear();
    integers.clear();
    const std::optional<CKezBlock> item = FindItem(list, 8);
    if (!item)
    {
        return;
    }
    const int32_t count = item->I32(8);
    // Widening before the multiplication rules out overflow. A count of 3 needs 24 bytes from
    // offset 12, so an item of at least 36.
    if (count < 0 || !item->Holds(12, static_cast<uint64_t>(count) * 8))
    {
        ThrowIncomplete(list.Name());
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const uint64_t at = 12 + static_cast<uint64_t>(i) * 8;
        const int32_t key = item->I32(at);
        const auto type = types.find(key);
        if (type == types.end())
        {
            continue;
        }
        if (type->second == ParameterFloat)
        {
            floats.emplace_back(key, static_cast<double>(item->F32(at + 4)));
        }
        else if (type->second == ParameterInteger)
        {
            integers.emplace_back(key, item->I32(at + 4));
        }
    }
}

std::vector<double> ReadPrecursorItem(const CKezBlock& list)
{
    std::vector<double> masses;
    const std::optional<CKezBlock> item = FindItem(list, 10);
    if (!item)
    {
        return masses;
    }
    const uint16_t form = item->U16(6);
    if (form == 0xBFA0)
    {
        // A 0.0 ends the list before later offsets are read, so a short item throws only when no
        // 0.0 comes first.
        for (uint64_t at = 8; at <= 20; at += 4)
        {
            const float mass = item->F32(at);
            if (mass == 0.0f)
            {
                break;
            }
            masses.push_back(mass);
        }
    }
    else if (form == 0xBFA1)
    {
        const int32_t count = item->I32(12);
        if (count > 0)
        {
            // Checked before the reserve, so a damaged count can't cause a huge allocation.
            if (!item->Holds(16, static_cast<uint64_t>(count) * 4))
            {
                ThrowIncomplete(list.Name());
            }
            masses.reserve(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i)
            {
                masses.push_back(item->F32(16 + static_cast<uint64_t>(i) * 4));
            }
        }
    }
    return masses;
}

bool ReadInstrumentInformation(const CKezBlock& methodList, InstrumentInformation& info)
{
    const std::optional<CKezBlock> item = FindItem(methodList, 18);
    if (!item)
    {
        return false;
    }
    const int32_t words = item->I32(8);
    // The length is in 4-byte words: 10 words are 40 bytes and need an item of at least 52.
    if (words < 0 || !item->Holds(12, static_cast<uint64_t>(words) * 4))
    {
        ThrowIncomplete(methodList.Name());
    }
    IHeapBinary stream(item->At(12, static_cast<uint64_t>(words) * 4), static_cast<uint64_t>(words) * 4);
    static const CMagicNumber tag(0xAB03D4E9, "InstrumentInformationMN");
    Read(stream, tag);
    uint32_t version = 0;
    Read(stream, version);
    if (version != 1)
    {
        throw KORU::CInstrumentInformationException(1, "unable to interpret instrument information data");
    }
    CStorageFlagsSaver saver(stream);
    stream.SetStorageFlags(stream.GetStorageFlags() & ~StorageFlags::Length64);
    Read(stream, info.m_Number1);
    Read(stream, info.m_Number2);
    Read(stream, info.m_Text1);
    Read(stream, info.m_Text2);
    Read(stream, info.m_Description);
    return true;
}

} // namespace KORU::OMRA::KEZ
