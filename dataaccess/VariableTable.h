// The variable table of a KEZ analysis: the descriptions of its named
// parameters, read from one tagged record. Entries refer to a list of
// distinct texts by index. The table is read only.
#pragma once

#include "foundation/BinaryStream.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace KORU::OMRA
{

// A typed 4-byte value: 1 a float, 2 and 3 a 32-bit integer, 5 no value.
class CVariableVal
{
public:
    enum : uint32_t
    {
        TypeFloat = 1,
        TypeInt = 2,
        TypeInt2 = 3,
        TypeNone = 5
    };

    uint32_t GetType() const { return m_Type; }
    // The stored bits as a float (type 1) or as an integer (types 2 and 3).
    float GetFloat() const;
    int32_t GetInt() const { return static_cast<int32_t>(m_Bits); }
    uint32_t GetBits() const { return m_Bits; }

    // Record: tag "CVariableVal", version exactly 1.1, the type, and the 4
    // value bytes unless the type is 5. Another type throws code 1.
    void Read(KORU::DRL::GENERIC::IBinaryBase& stream);

    bool operator==(const CVariableVal&) const = default;

private:
    uint32_t m_Type = TypeNone;
    uint32_t m_Bits = 0;
};

class CGenericVarTabEntry
{
public:
    uint32_t m_FirstInteger = 0;
    uint32_t m_SecondInteger = 0;
    std::string m_Name;
    // Empty for tables before version 1.1; users take the name then.
    std::string m_SecondName;
    // Position of the entry's text in the table's text list.
    uint16_t m_ListIndex = 0;
    std::string m_ThirdText;
    std::string m_FourthText;
    std::string m_FifthText;
    std::vector<std::string> m_FirstTextList;
    std::vector<std::string> m_SecondTextList;
    std::array<CVariableVal, 4> m_Values;

    bool operator==(const CGenericVarTabEntry&) const = default;
};

class CGenericVarTab
{
public:
    CGenericVarTab() = default;

    // Replaces the table by the record "CGenericVarTab" (any version; the
    // second names are present from version 1.1). A failure leaves the
    // entries read so far.
    void Read(KORU::DRL::GENERIC::IBinaryBase& stream);

    // Appends the entry with its list index set to the position of text in
    // the text list (appended when missing); returns the entry's index.
    std::size_t AddEntry(const CGenericVarTabEntry& entry, const std::string& text);
    // The position of the text (exact comparison), appended when missing.
    std::size_t FindOrAddText(const std::string& text);

    const std::vector<std::string>& GetTextList() const { return m_TextList; }
    const std::vector<CGenericVarTabEntry>& GetEntries() const { return m_Entries; }

private:
    std::vector<std::string> m_TextList;
    std::vector<CGenericVarTabEntry> m_Entries;
};

} // namespace KORU::OMRA
