// The QEL analysis condition: the analysis-wide parameter values in the
// typed integer, floating-point and text tables of its block, held as the
// analysis-condition layout record.
#pragma once

#include "formats/qel/ConditionBlocks.h"
#include "formats/qel/objects/ValueStore.h"
#include "formats/qel/objects/Visitor.h"

#include <mutex>

namespace KORU::OMRA::QEL
{

namespace WRITE
{

// Each add creates its table on first use and appends; nothing replaces
// values added before.
class IAnalysisCondition
{
public:
    virtual void Reset() = 0;
    virtual void AddStringVectorValues(const StringListValues& values) = 0;
    virtual void AddDoubleVectorValues(const DoubleListValues& values) = 0;
    virtual void AddIntVectorValues(const IntListValues& values) = 0;
    virtual void AddStringValues(const StringValues& values) = 0;
    virtual void AddDoubleValues(const DoubleValues& values) = 0;
    virtual void AddIntValues(const IntValues& values) = 0;
    virtual void Accept(CVisitor& visitor) = 0;
    virtual ~IAnalysisCondition() = default;
};

} // namespace WRITE

namespace READ
{

// A getter of a table that was never used leaves the caller's list as it
// was; one of an existing table replaces it.
class IAnalysisCondition
{
public:
    virtual void GetStringVectorValues(StringListValues& values) = 0;
    virtual void GetDoubleVectorValues(DoubleListValues& values) = 0;
    virtual void GetIntVectorValues(IntListValues& values) = 0;
    virtual void GetStringValues(StringValues& values) = 0;
    virtual void GetDoubleValues(DoubleValues& values) = 0;
    virtual void GetIntValues(IntValues& values) = 0;
    virtual ~IAnalysisCondition() = default;
};

} // namespace READ

class CAnalysisConditionImpl : public WRITE::IAnalysisCondition, public READ::IAnalysisCondition
{
public:
    CAnalysisConditionImpl() = default;
    CAnalysisConditionImpl(const CAnalysisConditionImpl&) = delete;
    CAnalysisConditionImpl& operator=(const CAnalysisConditionImpl&) = delete;
    ~CAnalysisConditionImpl() override = default;

    // Head rewritten and every existing table emptied (the tables stay).
    void Reset() override;
    void AddStringVectorValues(const StringListValues& values) override;
    void AddDoubleVectorValues(const DoubleListValues& values) override;
    void AddIntVectorValues(const IntListValues& values) override;
    void AddStringValues(const StringValues& values) override;
    void AddDoubleValues(const DoubleValues& values) override;
    void AddIntValues(const IntValues& values) override;
    void Accept(CVisitor& visitor) override;

    void GetStringVectorValues(StringListValues& values) override;
    void GetDoubleVectorValues(DoubleListValues& values) override;
    void GetIntVectorValues(IntListValues& values) override;
    void GetStringValues(StringValues& values) override;
    void GetDoubleValues(DoubleValues& values) override;
    void GetIntValues(IntValues& values) override;

    // Writes the block with its sub-blocks; sizes, offsets and counts are
    // set on the way, and a value that does not fit its field is refused
    // before anything is written.
    void WriteBlock(const CBlockSink& sink) { m_Record.Write(sink); }
    // Fills the block from the one at the reader's position, holding the
    // object's mutex.
    void ReadBlock(CBlockReader& in);
    AnalysisConditionBlock& GetRecord() { return m_Record; }
    const AnalysisConditionBlock& GetRecord() const { return m_Record; }
    std::recursive_mutex& GetMutex() { return m_Mutex; }

private:
    AnalysisConditionBlock m_Record;
    std::recursive_mutex m_Mutex;
};

} // namespace KORU::OMRA::QEL
