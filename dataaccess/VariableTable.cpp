/*
 * Reads the variable table and its typed values from a stream, checking tags, versions, counts and
 * indices on the way. CGenericVarTab::Read loads the stored text list into a local list, then
 * passes each entry with its text to AddEntry, which rebuilds a list of distinct texts. The
 * indices kept in the entries therefore refer to the rebuilt list, not to the stored one.
 */
#include "dataaccess/VariableTable.h"

#include "foundation/DrlException.h"
#include "foundation/StreamChecks.h"
#include "foundation/TaggedRecord.h"

#include <algorithm>
#include <bit>

namespace KORU::OMRA
{

namespace G = KORU::DRL::GENERIC;

namespace
{

const G::CMagicNumber& TableMagic()
{
    static const G::CMagicNumber tag("CGenericVarTab");
    return tag;
}

const G::CMagicNumber& ValueMagic()
{
    static const G::CMagicNumber tag("CVariableVal");
    return tag;
}

constexpr G::CVersionNumber kValueVersion(1, 1);
constexpr G::CVersionNumber kSecondNameVersion(1, 1);

// The smallest entry: two integers, name, list index, three texts, two text
// lists and four values without payload; plus a second name from 1.1.
constexpr uint64_t kMinEntryBytes = 4 + 4 + 8 + 2 + 3 * 8 + 2 * 8 + 4 * 12;
constexpr uint64_t kMinSecondNameBytes = 8;

} // namespace

float CVariableVal::GetFloat() const
{
    // This reinterprets the bits and converts nothing: 0x3F800000 gives 1.0, whatever the type
    // says.
    return std::bit_cast<float>(m_Bits);
}

void CVariableVal::Read(G::IBinaryBase& stream)
{
    G::Read(stream, ValueMagic());
    G::Read(stream, kValueVersion);
    uint32_t type = 0;
    G::Read(stream, type);
    switch (type)
    {
    case TypeFloat:
    case TypeInt:
    case TypeInt2:
    {
        uint32_t bits = 0;
        G::Read(stream, bits);
        // Type and bits are set only after both have been read, so a failing read keeps the
        // previous pair.
        m_Type = type;
        m_Bits = bits;
        break;
    }
    case TypeNone:
        m_Type = type;
        // No value bytes follow this type. Zeroing the bits makes two values without content
        // compare equal, whatever they held before.
        m_Bits = 0;
        break;
    default:
        throw G::CDrlSuppException(1, "Trying to read a CVariableVal of type INVALID");
    }
}

std::size_t CGenericVarTab::FindOrAddText(const std::string& text)
{
    // Texts are only appended here, so positions already handed out stay valid until the next
    // Read. The search is linear in the number of distinct texts.
    auto it = std::find(m_TextList.begin(), m_TextList.end(), text);
    if (it != m_TextList.end())
    {
        return static_cast<std::size_t>(it - m_TextList.begin());
    }
    m_TextList.push_back(text);
    return m_TextList.size() - 1;
}

std::size_t CGenericVarTab::AddEntry(const CGenericVarTabEntry& entry, const std::string& text)
{
    const std::size_t position = FindOrAddText(text);
    // The entry keeps its text position in 16 bits.
    if (position > UINT16_MAX)
    {
        throw G::CDrlSuppException(1, "CGenericVarTab: more than 65536 texts in the text list");
    }
    m_Entries.push_back(entry);
    m_Entries.back().m_ListIndex = static_cast<uint16_t>(position);
    return m_Entries.size() - 1;
}

void CGenericVarTab::Read(G::IBinaryBase& stream)
{
    // The old table is dropped first, so even a wrong tag leaves it empty.
    m_TextList.clear();
    m_Entries.clear();

    G::Read(stream, TableMagic());
    G::CVersionNumber version;
    G::Read(stream, version);
    const bool hasSecondName = !(version < kSecondNameVersion);

    std::vector<std::string> texts;
    G::ReadTextArray(stream, texts);
    uint32_t count = 0;
    G::Read(stream, count);
    // The count comes from the stream, so it is checked before memory is reserved for it. The
    // smallest entry takes 106 bytes, or 114 with a second name.
    const uint64_t reserve =
        G::CheckCountFits(stream, count, kMinEntryBytes + (hasSecondName ? kMinSecondNameBytes : 0));
    m_Entries.reserve(static_cast<std::size_t>(reserve));

    for (uint32_t i = 0; i < count; ++i)
    {
        CGenericVarTabEntry entry;
        G::Read(stream, entry.m_FirstInteger);
        G::Read(stream, entry.m_SecondInteger);
        if (hasSecondName)
        {
            // The second name stands before the name in the record, so this order matters.
            G::ReadCString(stream, entry.m_SecondName);
        }
        G::ReadCString(stream, entry.m_Name);
        uint16_t listIndex = 0;
        G::Read(stream, listIndex);
        // This check has to precede the use of texts[listIndex] below, which tests no bounds
        // itself.
        if (listIndex >= texts.size())
        {
            throw G::CDrlSuppException(1, "CGenericVarTab: entry " + std::to_string(i) + " names text " +
                                              std::to_string(listIndex) + " of a text list of " +
                                              std::to_string(texts.size()));
        }
        G::ReadCString(stream, entry.m_ThirdText);
        G::ReadCString(stream, entry.m_FourthText);
        G::ReadCString(stream, entry.m_FifthText);
        G::ReadTextArray(stream, entry.m_FirstTextList);
        G::ReadTextArray(stream, entry.m_SecondTextList);
        for (CVariableVal& value : entry.m_Values)
        {
            value.Read(stream);
        }
        // Indices are renumbered by first use. With stored texts "a", "b", "a", a first entry
        // naming 2 gets position 0 and a second naming 1 gets position 1. Texts that no entry
        // names are dropped.
        AddEntry(entry, texts[listIndex]);
    }
}

} // namespace KORU::OMRA
