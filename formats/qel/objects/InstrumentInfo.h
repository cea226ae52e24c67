// The QEL instrument information: two 32-bit numbers, three texts and the
// data items of its block, held as the instrument-information layout
// record.
#pragma once

#include "formats/qel/SpectrumBlocks.h"
#include "formats/qel/objects/Visitor.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace KORU::OMRA::QEL
{

// The record Assign copies: two numbers and three texts A, B, C.
struct InstrumentInformationRecord
{
    uint32_t m_FirstNumber = 0;
    uint32_t m_SecondNumber = 0;
    std::string m_TextA;
    std::string m_TextB;
    std::string m_TextC;
};

namespace WRITE
{

class IInstrumentInfo
{
public:
    // Numbers as they are; first text from B, second from C, third from A.
    virtual void Assign(const InstrumentInformationRecord& record) = 0;
    virtual void SetText1(const std::string& text) = 0;
    virtual void SetText2(const std::string& text) = 0;
    virtual void SetText3(const std::string& text) = 0;
    virtual void SetNumber1(uint32_t number) = 0;
    virtual void SetNumber2(uint32_t number) = 0;
    virtual void Accept(CVisitor& visitor) = 0;
    virtual ~IInstrumentInfo() = default;
};

} // namespace WRITE

namespace READ
{

class IInstrumentInfo
{
public:
    virtual void GetText1(std::string& out) = 0;
    virtual void GetText2(std::string& out) = 0;
    virtual void GetText3(std::string& out) = 0;
    virtual uint32_t GetNumber1(uint32_t& out) = 0;
    virtual uint32_t GetNumber2(uint32_t& out) = 0;
    virtual ~IInstrumentInfo() = default;
};

} // namespace READ

class CInstrumentInfoImpl : public WRITE::IInstrumentInfo, public READ::IInstrumentInfo
{
public:
    CInstrumentInfoImpl() = default;
    CInstrumentInfoImpl(const CInstrumentInfoImpl&) = delete;
    CInstrumentInfoImpl& operator=(const CInstrumentInfoImpl&) = delete;
    ~CInstrumentInfoImpl() override = default;

    void Assign(const InstrumentInformationRecord& record) override;
    void SetText1(const std::string& text) override;
    void SetText2(const std::string& text) override;
    void SetText3(const std::string& text) override;
    void SetNumber1(uint32_t number) override;
    void SetNumber2(uint32_t number) override;
    void Accept(CVisitor& visitor) override;

    void GetText1(std::string& out) override;
    void GetText2(std::string& out) override;
    void GetText3(std::string& out) override;
    uint32_t GetNumber1(uint32_t& out) override;
    uint32_t GetNumber2(uint32_t& out) override;

    // Writes the block with its sub-blocks; sizes, offsets and counts are
    // set on the way, and a value that does not fit its field is refused
    // before anything is written.
    void WriteBlock(const CBlockSink& sink) { m_Record.Write(sink); }
    // Fills the block from the one at the reader's position, holding the
    // object's mutex.
    void ReadBlock(CBlockReader& in);
    InstrumentInfoBlock& GetRecord() { return m_Record; }
    const InstrumentInfoBlock& GetRecord() const { return m_Record; }
    std::recursive_mutex& GetMutex() { return m_Mutex; }

private:
    void SetText(size_t index, const std::string& text);

    InstrumentInfoBlock m_Record;
    std::recursive_mutex m_Mutex;
};

} // namespace KORU::OMRA::QEL
