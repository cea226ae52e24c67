/*
 * Keeps one spectrum condition in its layout record: setters write head fields or create optional
 * sub-blocks, and getters read the same places back, so no second copy of the state has to be kept
 * in step. Whether an optional sub-block exists carries meaning of its own, apart from whether it
 * is empty: it decides the MS level and which parameter table answers a query. The constructor's
 * time-stamp base and definition type list stay outside the record; the base scales the time stamp
 * on reading, and the list helps to resolve definition-typed values. Loading replaces the record
 * under the object's mutex.
 */
#include "formats/qel/objects/SpectrumCondition.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "formats/qel/objects/CalibrationBlockOps.h"
#include "formats/qel/objects/ObjectChecks.h"

namespace KORU::OMRA::QEL
{

namespace
{

// Doubles as an ordinary byte value: the code getters hand 255 to the caller unchanged, with no
// separate signal for an unset code.
constexpr uint8_t kCodeNotSet = 255;
constexpr float kValueNotSet = -1.0f;
constexpr uint64_t kMaxPrecursorMasses = 255;

// An absent block stays absent and a present one stays engaged in its optional, so later presence
// tests still find it.
template <class TBlock> void ResetIfPresent(std::optional<TBlock>& block)
{
    if (block)
    {
        ResetValueBlock(*block);
    }
}

} // namespace

CSpectrumConditionImpl::CSpectrumConditionImpl(VarTabTypeListPtr definitions, uint32_t timeStampBase)
    : m_TimeStampBase(timeStampBase), m_pTypeList(std::move(definitions))
{
}

// The time-stamp base and the definition type list survive, so the object can be refilled for
// another spectrum of the same analysis.
void CSpectrumConditionImpl::Reset()
{
    m_Record.m_Head = BlockHead(SpectrumConditionBlock::kType);
    m_Record.m_FirstSubBlockOffset = 0;
    m_Record.m_SegmentNumber = 0;
    m_Record.m_SpectrumNumber = 0;
    m_Record.m_SpectrumContent = 0;
    m_Record.m_TimeStamp = 0;
    m_Record.m_Polarity = kCodeNotSet;
    m_Record.m_AcquisitionMode = kCodeNotSet;
    m_Record.m_ScanMode = kCodeNotSet;
    m_Record.m_Reserved35 = 0;
    m_Record.m_ConditionValue = kValueNotSet;
    ResetIfPresent(m_Record.m_ValueTable);
    ResetIfPresent(m_Record.m_StringTable);
    ResetIfPresent(m_Record.m_IntTable);
    ResetIfPresent(m_Record.m_DoubleTable);
    ResetIfPresent(m_Record.m_TextTable);
    if (m_Record.m_Calibration)
    {
        ResetCalibrationBlock(*m_Record.m_Calibration);
    }
    if (m_Record.m_MSMS)
    {
        // Assigns a fresh block instead of disengaging the optional. After this GetMsLevel gives 0
        // + 1 = 1, whereas an object that never had the block gives 0.
        m_Record.m_MSMS = MSMSParameterBlock();
    }
}

bool CSpectrumConditionImpl::SetSpectrumGuid(const KORU::DRL::GENERIC::CGuid&)
{
    return false;
}

void CSpectrumConditionImpl::SetCalibrationTransformator(const CalibrationTransformatorPtr& transformator)
{
    if (!m_Record.m_Calibration)
    {
        m_Record.m_Calibration.emplace();
    }
    // An empty transformator leaves the payload alone: a block created just above stays without
    // calibration, and an existing one keeps what it held.
    if (transformator)
    {
        SerializeTransformator(*m_Record.m_Calibration, transformator);
    }
}

void CSpectrumConditionImpl::SetPrecursorMasses(const std::vector<float>& masses)
{
    // The block's count is one byte.
    if (masses.size() > kMaxPrecursorMasses)
    {
        // 255 masses pass and 256 are refused. The test precedes the creation of the block, so a
        // refused call does not change the MS level.
        ThrowDoesNotFit(std::to_string(masses.size()) + " precursor masses (at most 255)");
    }
    if (!m_Record.m_MSMS)
    {
        m_Record.m_MSMS.emplace();
    }
    m_Record.m_MSMS->m_Masses = masses;
}

void CSpectrumConditionImpl::SetTimeStamp(int64_t timeStamp)
{
    // A negative stamp is stored modulo 2^64 and comes back intact through the signed cast in
    // GetRawTimeStamp.
    m_Record.m_TimeStamp = static_cast<uint64_t>(timeStamp);
}

void CSpectrumConditionImpl::SetPolarity(uint8_t code)
{
    m_Record.m_Polarity = code;
}

void CSpectrumConditionImpl::SetAcquisitionKind(uint8_t code)
{
    m_Record.m_AcquisitionMode = code;
}

void CSpectrumConditionImpl::SetScanMode(uint8_t code)
{
    m_Record.m_ScanMode = code;
}

void CSpectrumConditionImpl::SetConditionValue(float value)
{
    m_Record.m_ConditionValue = value;
}

void CSpectrumConditionImpl::AddStringVectorValues(const StringListValues& values)
{
    AddVectorValues(m_Record.m_TextTable, values);
}
void CSpectrumConditionImpl::AddDoubleVectorValues(const DoubleListValues& values)
{
    AddVectorValues(m_Record.m_DoubleTable, values);
}
void CSpectrumConditionImpl::AddIntVectorValues(const IntListValues& values)
{
    AddVectorValues(m_Record.m_IntTable, values);
}
void CSpectrumConditionImpl::AddStringValues(const StringValues& values)
{
    AddDefinedValues(m_Record.m_StringTable, values);
}
void CSpectrumConditionImpl::AddDoubleValues(const DoubleValues& values)
{
    // Doubles and ints share m_ValueTable; the typed tables, in contrast, are separate for each
    // value type.
    AddDefinedValues(m_Record.m_ValueTable, values);
}
void CSpectrumConditionImpl::AddIntValues(const IntValues& values)
{
    AddDefinedValues(m_Record.m_ValueTable, values);
}

void CSpectrumConditionImpl::Accept(CVisitor& visitor)
{
    visitor.VisitSpectrumCondition(*this);
}

bool CSpectrumConditionImpl::GetSpectrumGuid(KORU::DRL::GENERIC::CGuid&)
{
    return false;
}

void CSpectrumConditionImpl::GetCalibrationTransformator(CalibrationTransformatorPtr& out)
{
    CheckCalibration();
    CreateTransformatorFromBlock(*m_Record.m_Calibration, out);
}

void CSpectrumConditionImpl::GetCalibrationTransformator(CalibrationTransformatorPtr& out,
                                                         CCalibrationCopies& copies)
{
    CheckCalibration();
    // Same precondition as the overload above; only the creation of the transformator is delegated
    // to the caller's copies object.
    copies.Create(*m_Record.m_Calibration, out);
}

void CSpectrumConditionImpl::CheckCalibration() const
{
    // A block without serialised calibration (made by setting an empty
    // transformator, or emptied by a reset) is no calibration either; its
    // empty bytes are not handed to the factory.
    if (!m_Record.m_Calibration || m_Record.m_Calibration->m_Payload.IsEmpty())
    {
        const COMRACalibrationException invalid(1, __FILE__, __LINE__, "invalid calibration", 5);
        // Logging at error level raises the exception itself.
        COMRALogHandler::LogException(invalid, COMRALogHandler::LevelError);
        // Reached if the logger returns without raising. Both callers dereference the optional
        // straight after this check, so it must not return normally without a calibration.
        throw invalid;
    }
}

uint32_t CSpectrumConditionImpl::GetMsLevel(uint32_t& out)
{
    // Without a precursor-mass block the level is not known (0); a block,
    // even an empty one, gives the number of masses + 1.
    return out = m_Record.m_MSMS ? static_cast<uint32_t>(m_Record.m_MSMS->m_Masses.size()) + 1 : 0;
}

void CSpectrumConditionImpl::GetPrecursorMasses(std::vector<float>& out)
{
    if (m_Record.m_MSMS)
    {
        out = m_Record.m_MSMS->m_Masses;
    }
    else
    {
        // Clears what the caller's vector held, so a reused vector does not show the masses of
        // another spectrum.
        out.clear();
    }
}

// A stamp of 5000 with base 100 gives 500000. Negative stamps work too: -2 with base 10 wraps to
// 2^64 - 20, which the cast turns into -20.
int64_t CSpectrumConditionImpl::GetTimeStampMicroseconds(int64_t& out)
{
    // Unsigned multiplication: a product beyond 64 bits wraps instead of
    // being undefined.
    return out = static_cast<int64_t>(m_Record.m_TimeStamp * static_cast<uint64_t>(m_TimeStampBase));
}

uint32_t CSpectrumConditionImpl::GetPolarity(uint32_t& out)
{
    return out = m_Record.m_Polarity;
}

uint32_t CSpectrumConditionImpl::GetAcquisitionKind(uint32_t& out)
{
    return out = m_Record.m_AcquisitionMode;
}

uint32_t CSpectrumConditionImpl::GetScanMode(uint32_t& out)
{
    return out = m_Record.m_ScanMode;
}

float CSpectrumConditionImpl::GetConditionValue(float& out)
{
    return out = m_Record.m_ConditionValue;
}

void CSpectrumConditionImpl::GetStringVectorValues(StringListValues& out)
{
    // Looks at the typed table alone; texts added through AddStringValues live in m_StringTable
    // and do not appear here.
    GetVectorValues(BlockOf(m_Record.m_TextTable), out);
}
void CSpectrumConditionImpl::GetDoubleVectorValues(DoubleListValues& out)
{
    GetVectorValues(BlockOf(m_Record.m_DoubleTable), out);
}
void CSpectrumConditionImpl::GetIntVectorValues(IntListValues& out)
{
    GetVectorValues(BlockOf(m_Record.m_IntTable), out);
}

void CSpectrumConditionImpl::GetStringValues(StringValues& out)
{
    GetDefinedOrSingleValues(m_Record.m_StringTable, m_Record.m_TextTable, m_pTypeList, out);
}

void CSpectrumConditionImpl::GetDoubleValues(DoubleValues& out)
{
    // GetIntValues passes the same definition-typed table; the two differ in the typed table used
    // as fallback.
    GetDefinedOrSingleValues(m_Record.m_ValueTable, m_Record.m_DoubleTable, m_pTypeList, out);
}

void CSpectrumConditionImpl::GetIntValues(IntValues& out)
{
    GetDefinedOrSingleValues(m_Record.m_ValueTable, m_Record.m_IntTable, m_pTypeList, out);
}

void CSpectrumConditionImpl::ReadBlock(CBlockReader& in)
{
    // Held for the whole read and released even if reading throws. The mutex is recursive, so a
    // thread that already holds it through GetMutex can call this.
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Record.Read(in);
}

} // namespace KORU::OMRA::QEL
