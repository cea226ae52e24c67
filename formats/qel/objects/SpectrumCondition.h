// The QEL spectrum condition: what a QEL analysis knows about one spectrum
// apart from its data points: segment and spectrum numbers, which data the
// spectrum has, the time stamp, polarity, acquisition-kind and scan-mode
// codes, a condition value, the precursor masses, the calibration
// transformator and the spectrum's parameter values. Its block is held as
// the spectrum-condition layout record.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "formats/qel/ConditionBlocks.h"
#include "formats/qel/objects/CalibrationBlockOps.h"
#include "formats/qel/objects/ValueStore.h"
#include "formats/qel/objects/Visitor.h"
#include "foundation/Guid.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace KORU::OMRA::QEL
{

namespace WRITE
{

class ISpectrumCondition
{
public:
    virtual void Reset() = 0;
    // Stores nothing; false.
    virtual bool SetSpectrumGuid(const KORU::DRL::GENERIC::CGuid& guid) = 0;
    // Creates the calibration block; a transformator that holds an object is
    // serialised into it.
    virtual void SetCalibrationTransformator(const CalibrationTransformatorPtr& transformator) = 0;
    // Creates the precursor-mass block and replaces its values; more than
    // 255 masses are refused.
    virtual void SetPrecursorMasses(const std::vector<float>& masses) = 0;
    // In time-stamp units.
    virtual void SetTimeStamp(int64_t timeStamp) = 0;
    virtual void SetPolarity(uint8_t code) = 0;
    virtual void SetAcquisitionKind(uint8_t code) = 0;
    virtual void SetScanMode(uint8_t code) = 0;
    virtual void SetConditionValue(float value) = 0;
    // Typed tables.
    virtual void AddStringVectorValues(const StringListValues& values) = 0;
    virtual void AddDoubleVectorValues(const DoubleListValues& values) = 0;
    virtual void AddIntVectorValues(const IntListValues& values) = 0;
    // Definition-typed tables.
    virtual void AddStringValues(const StringValues& values) = 0;
    virtual void AddDoubleValues(const DoubleValues& values) = 0;
    virtual void AddIntValues(const IntValues& values) = 0;
    virtual void Accept(CVisitor& visitor) = 0;
    virtual ~ISpectrumCondition() = default;
};

} // namespace WRITE

namespace READ
{

class ISpectrumCondition
{
public:
    // False; nothing delivered.
    virtual bool GetSpectrumGuid(KORU::DRL::GENERIC::CGuid& guid) = 0;
    // The transformator of the calibration block; without a block, or with
    // one that holds no calibration, COMRACalibrationException
    // "invalid calibration" (code 1, additional value 5) is logged and
    // thrown.
    virtual void GetCalibrationTransformator(CalibrationTransformatorPtr& out) = 0;
    // The number of precursor masses plus 1; 0 without a precursor-mass
    // block.
    virtual uint32_t GetMsLevel(uint32_t& out) = 0;
    virtual void GetPrecursorMasses(std::vector<float>& out) = 0;
    // The time stamp times the time-stamp base.
    virtual int64_t GetTimeStampMicroseconds(int64_t& out) = 0;
    virtual uint32_t GetPolarity(uint32_t& out) = 0;
    virtual uint32_t GetAcquisitionKind(uint32_t& out) = 0;
    virtual uint32_t GetScanMode(uint32_t& out) = 0;
    virtual float GetConditionValue(float& out) = 0;
    virtual void GetStringVectorValues(StringListValues& out) = 0;
    virtual void GetDoubleVectorValues(DoubleListValues& out) = 0;
    virtual void GetIntVectorValues(IntListValues& out) = 0;
    // The definition-typed table when it exists, else the typed one.
    virtual void GetStringValues(StringValues& out) = 0;
    virtual void GetDoubleValues(DoubleValues& out) = 0;
    virtual void GetIntValues(IntValues& out) = 0;
    virtual ~ISpectrumCondition() = default;
};

} // namespace READ

class CSpectrumConditionImpl : public WRITE::ISpectrumCondition, public READ::ISpectrumCondition
{
public:
    // The definition type list of the analysis (may be empty) and the
    // time-stamp base in microseconds per time-stamp unit.
    CSpectrumConditionImpl(VarTabTypeListPtr definitions, uint32_t timeStampBase);
    CSpectrumConditionImpl(const CSpectrumConditionImpl&) = delete;
    CSpectrumConditionImpl& operator=(const CSpectrumConditionImpl&) = delete;
    ~CSpectrumConditionImpl() override = default;

    // Head back to its defaults; every block emptied but kept.
    void Reset() override;
    bool SetSpectrumGuid(const KORU::DRL::GENERIC::CGuid& guid) override;
    void SetCalibrationTransformator(const CalibrationTransformatorPtr& transformator) override;
    void SetPrecursorMasses(const std::vector<float>& masses) override;
    void SetTimeStamp(int64_t timeStamp) override;
    void SetPolarity(uint8_t code) override;
    void SetAcquisitionKind(uint8_t code) override;
    void SetScanMode(uint8_t code) override;
    void SetConditionValue(float value) override;
    void AddStringVectorValues(const StringListValues& values) override;
    void AddDoubleVectorValues(const DoubleListValues& values) override;
    void AddIntVectorValues(const IntListValues& values) override;
    void AddStringValues(const StringValues& values) override;
    void AddDoubleValues(const DoubleValues& values) override;
    void AddIntValues(const IntValues& values) override;
    void Accept(CVisitor& visitor) override;

    bool GetSpectrumGuid(KORU::DRL::GENERIC::CGuid& guid) override;
    void GetCalibrationTransformator(CalibrationTransformatorPtr& out) override;
    // The same, the transformator made by copies.
    void GetCalibrationTransformator(CalibrationTransformatorPtr& out, CCalibrationCopies& copies);
    uint32_t GetMsLevel(uint32_t& out) override;
    void GetPrecursorMasses(std::vector<float>& out) override;
    int64_t GetTimeStampMicroseconds(int64_t& out) override;
    uint32_t GetPolarity(uint32_t& out) override;
    uint32_t GetAcquisitionKind(uint32_t& out) override;
    uint32_t GetScanMode(uint32_t& out) override;
    float GetConditionValue(float& out) override;
    void GetStringVectorValues(StringListValues& out) override;
    void GetDoubleVectorValues(DoubleListValues& out) override;
    void GetIntVectorValues(IntListValues& out) override;
    void GetStringValues(StringValues& out) override;
    void GetDoubleValues(DoubleValues& out) override;
    void GetIntValues(IntValues& out) override;

    // The stored time stamp, unscaled.
    int64_t GetRawTimeStamp() const { return static_cast<int64_t>(m_Record.m_TimeStamp); }
    // The 1-based segment number (head offset 12).
    uint32_t ReadNumberField() const { return m_Record.m_SegmentNumber; }
    // The 1-based spectrum number (head offset 16).
    uint32_t GetNumberField() const { return m_Record.m_SpectrumNumber; }
    // 0 condition only, 1 with scan, 2 with line, 3 with both; as given.
    void SetSpectrumKind(uint32_t kind) { m_Record.m_SpectrumContent = kind; }
    uint32_t GetTimeStampBase() const { return m_TimeStampBase; }
    // Head offsets 12 and 16: segment number and spectrum number (the
    // numbering setters store index + 1).
    uint32_t& ParentNumberField() { return m_Record.m_SegmentNumber; }
    uint32_t& OwnNumberField() { return m_Record.m_SpectrumNumber; }

    // Writes the block with its sub-blocks; sizes, offsets and counts are
    // set on the way, and a value that does not fit its field is refused
    // before anything is written.
    void WriteBlock(const CBlockSink& sink) { m_Record.Write(sink); }
    // Fills the block from the one at the reader's position, holding the
    // object's mutex.
    void ReadBlock(CBlockReader& in);
    SpectrumConditionBlock& GetRecord() { return m_Record; }
    const SpectrumConditionBlock& GetRecord() const { return m_Record; }
    const VarTabTypeListPtr& GetDefinitionTypeList() const { return m_pTypeList; }
    std::recursive_mutex& GetMutex() { return m_Mutex; }

private:
    // The invalid-calibration exception (logged) without a calibration.
    void CheckCalibration() const;

    uint32_t m_TimeStampBase;
    SpectrumConditionBlock m_Record;
    VarTabTypeListPtr m_pTypeList;
    std::recursive_mutex m_Mutex;
};

} // namespace KORU::OMRA::QEL
