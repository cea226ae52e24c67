// The tagged item lists of KEZ payloads (acquisition method, spectrum data
// blocks): finding items, the stored variable values of item 8, the
// precursor item 10 and the instrument-information record of item 18.
#pragma once

#include "formats/kez/KezHandler.h"
#include "foundation/BinaryStream.h"

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace KORU
{

class CInstrumentInformationException : public std::exception
{
public:
    CInstrumentInformationException(uint32_t code, std::string message) : m_Code(code), m_Message(std::move(message)) {}
    const char* what() const noexcept override { return m_Message.c_str(); }
    uint32_t GetCode() const { return m_Code; }
    const std::string& GetMessage() const { return m_Message; }

private:
    uint32_t m_Code;
    std::string m_Message;
};

} // namespace KORU

namespace KORU::OMRA::KEZ
{

enum ParameterTypeEnum : int
{
    ParameterFloat = 0,
    ParameterInteger = 1
};

using ParameterTypeMap = std::map<int, ParameterTypeEnum>;
using FloatValueList = std::vector<std::pair<int32_t, double>>;
using IntValueList = std::vector<std::pair<int32_t, int32_t>>;

// The item list of a method payload: from offset 112 to the signed 32-bit
// end at offset 0. Of a spectrum data block: from the signed 32-bit start S
// at offset 8, T bytes (the signed 32-bit number at offset 32). A frame that
// does not lie inside the block is an inconsistent block.
CKezBlock MethodItemList(const CKezBlock& payload);
CKezBlock DataItemList(const CKezBlock& block);

// The first item with the tag, walking by the items' 16-bit sizes; an item
// that does not fit ends the search (as does a size of 0). The result holds
// the whole item.
std::optional<CKezBlock> FindItem(const CKezBlock& list, uint16_t tag);

// Item 8: count pairs {key, value} typed by the map (0 float, 1 integer);
// both lists are cleared first; keys without a type are skipped. A count
// beyond the item is an inconsistent block.
void ReadVariableValues(const CKezBlock& list, FloatValueList& floats, IntValueList& integers,
                        const ParameterTypeMap& types);

// Item 10 of a line block: form 0xBFA0 up to four masses ending at the
// first 0.0, form 0xBFA1 a count and the masses; empty otherwise.
std::vector<double> ReadPrecursorItem(const CKezBlock& list);

struct InstrumentInformation
{
    uint32_t m_Number1 = 0;
    uint32_t m_Number2 = 0;
    std::string m_Text1;
    std::string m_Text2;
    std::string m_Description;
};

// Item 18 of a method payload: false when there is none. A record of
// another version than 1 throws CInstrumentInformationException code 1.
bool ReadInstrumentInformation(const CKezBlock& methodList, InstrumentInformation& info);

} // namespace KORU::OMRA::KEZ
