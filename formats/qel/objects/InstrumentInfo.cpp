/*
 * Holds the instrument texts and numbers in the block record, with setters and getters that work
 * on it directly. Texts pass a content and a length check before they are stored, whether they
 * come singly through SetText or together through Assign. ReadBlock fills the same record from a
 * reader under the mutex, which the setters and getters do not take.
 */
#include "formats/qel/objects/InstrumentInfo.h"

#include "formats/qel/objects/ObjectChecks.h"

namespace KORU::OMRA::QEL
{

void CInstrumentInfoImpl::SetText(size_t index, const std::string& text)
{
    // A text and its zero byte must fit the 16-bit length field.
    CheckStoredText(text, "instrument text");
    // An empty text counts as length 0, without a zero byte. The longest text that fits has 65534
    // bytes, as 65534 + 1 = 65535.
    CheckU16Field(text.empty() ? 0 : text.size() + 1, "instrument text length");
    m_Record.m_Texts[index] = text;
}

void CInstrumentInfoImpl::Assign(const InstrumentInformationRecord& record)
{
    // All three texts are checked before the first assignment, so a refused one leaves the whole
    // record unchanged.
    for (const std::string* text : {&record.m_TextA, &record.m_TextB, &record.m_TextC})
    {
        CheckStoredText(*text, "instrument text");
        CheckU16Field(text->empty() ? 0 : text->size() + 1, "instrument text length");
    }
    m_Record.m_FirstNumber = record.m_FirstNumber;
    m_Record.m_SecondNumber = record.m_SecondNumber;
    // The order is rotated, not A, B, C: GetText1 gives m_TextB, GetText2 gives m_TextC and
    // GetText3 gives m_TextA.
    m_Record.m_Texts[0] = record.m_TextB;
    m_Record.m_Texts[1] = record.m_TextC;
    m_Record.m_Texts[2] = record.m_TextA;
}

void CInstrumentInfoImpl::SetText1(const std::string& text)
{
    SetText(0, text);
}
void CInstrumentInfoImpl::SetText2(const std::string& text)
{
    SetText(1, text);
}
void CInstrumentInfoImpl::SetText3(const std::string& text)
{
    SetText(2, text);
}

void CInstrumentInfoImpl::SetNumber1(uint32_t number)
{
    m_Record.m_FirstNumber = number;
}

void CInstrumentInfoImpl::SetNumber2(uint32_t number)
{
    m_Record.m_SecondNumber = number;
}

void CInstrumentInfoImpl::Accept(CVisitor& visitor)
{
    visitor.VisitInstrumentInfo(*this);
}

void CInstrumentInfoImpl::GetText1(std::string& out)
{
    out = m_Record.m_Texts[0];
}
void CInstrumentInfoImpl::GetText2(std::string& out)
{
    out = m_Record.m_Texts[1];
}
void CInstrumentInfoImpl::GetText3(std::string& out)
{
    out = m_Record.m_Texts[2];
}

uint32_t CInstrumentInfoImpl::GetNumber1(uint32_t& out)
{
    return out = m_Record.m_FirstNumber;
}

uint32_t CInstrumentInfoImpl::GetNumber2(uint32_t& out)
{
    return out = m_Record.m_SecondNumber;
}

void CInstrumentInfoImpl::ReadBlock(CBlockReader& in)
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Record.Read(in);
}

} // namespace KORU::OMRA::QEL
