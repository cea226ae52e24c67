#include "formats/qel/adapters/QelReadSpectrum.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/CallGuard.h"
#include "formats/qel/adapters/QelReadSpectrumData.h"
#include "formats/qel/objects/LineSpectrum.h"
#include "formats/qel/objects/ScanSpectrum.h"

namespace KORU::OMRA::QEL
{

using namespace KORU::OMRA::READ;

namespace
{

constexpr uint32_t kDelivered = 2;
constexpr uint32_t kNone = 0;
constexpr uint32_t kNoSegment = 0xFFFFFFFFu;
constexpr uint32_t kUnset = 255;
constexpr uint32_t kWildcard = 254;

template <typename Container> uint32_t StatusOf(const Container& out)
{
    return out.empty() ? kNone : kDelivered;
}

// Hands out the cached adapter while someone still holds it, else makes a
// new one from the source the reader delivers.
template <typename Adapter, typename Cache, typename Make>
void ChildAdapter(std::shared_ptr<Adapter>& out, std::weak_ptr<Cache>& cache, Make make)
{
    out.reset();
    if (std::shared_ptr<Cache> living = cache.lock())
    {
        out = living;
        return;
    }
    std::shared_ptr<Cache> made = make();
    if (made)
    {
        cache = made;
        out = std::move(made);
    }
}

// A code the condition leaves at 255 counts as not set.
uint32_t CodeStatus(uint32_t code)
{
    return code == kUnset ? kNone : kDelivered;
}

} // namespace

// --- Spectrum ---------------------------------------------------------------

READ::SpectrumConditionPtr SpectrumConditionOf(READ::IAnalysis& analysis, uint32_t index,
                                               uint32_t& segmentNumber)
{
    READ::SpectrumConditionPtr condition;
    uint32_t spectrumNumber = 0;
    analysis.GetSpectrum(condition, spectrumNumber, segmentNumber, index);
    return condition;
}

CQelReadSpectrum::CQelReadSpectrum(std::shared_ptr<READ::IAnalysis> analysis, uint32_t index,
                                   double retentionTime, bool hasRetentionTime, uint32_t segmentIndex)
    : m_Analysis(std::move(analysis)), m_Index(index), m_RetentionTime(retentionTime),
      m_HasRetentionTime(hasRetentionTime), m_SegmentIndex(segmentIndex)
{
    if (!m_Analysis)
    {
        throw COMRAContentException(133, __FILE__, __LINE__, "CQelReadSpectrum::CQelReadSpectrum");
    }
}

uint32_t CQelReadSpectrum::GetSegmentIndex(uint32_t& index)
{
    if (m_SegmentIndex == kNoSegment)
    {
        return kNone;
    }
    index = m_SegmentIndex;
    return kDelivered;
}

uint32_t CQelReadSpectrum::GetSpectrumParameter(std::shared_ptr<IMSSpectrumParameter>& parameter)
{
    return Guarded(
        [&]
        {
            ChildAdapter(parameter, m_ParameterCache,
                         [&]() -> std::shared_ptr<IMSSpectrumParameter>
                         {
                             uint32_t segmentNumber = 0;
                             READ::SpectrumConditionPtr condition =
                                 SpectrumConditionOf(*m_Analysis, m_Index, segmentNumber);
                             if (!condition)
                             {
                                 return nullptr;
                             }
                             return std::make_shared<CQELReadSpectrumParameter>(condition, m_RetentionTime,
                                                                                m_HasRetentionTime);
                         });
            return parameter ? kDelivered : kNone;
        });
}

uint32_t CQelReadSpectrum::GetRawData(std::shared_ptr<IMSSpectrumRawData>& data)
{
    return Guarded(
        [&]
        {
            data.reset();
            bool hasScan = false;
            m_Analysis->HasScanSpectrum(hasScan, m_Index);
            if (!hasScan)
            {
                return kNone;
            }
            ChildAdapter(data, m_RawCache,
                         [&]() -> std::shared_ptr<IMSSpectrumRawData>
                         {
                             READ::ScanSpectrumPtr scan;
                             uint32_t scanNumber = 0;
                             m_Analysis->GetSpectrum(scan, scanNumber, m_Index);
                             if (!scan)
                             {
                                 return nullptr;
                             }
                             // The calibration the reader gave the scan, for
                             // its raw axis.
                             CalibrationTransformatorPtr calibration;
                             if (const auto* impl = dynamic_cast<const CScanSpectrumImpl*>(scan.get()))
                             {
                                 calibration = impl->GetTransformator();
                             }
                             return std::make_shared<CQELReadSpectrumRawData>(scan, calibration);
                         });
            return data ? kDelivered : kNone;
        });
}

uint32_t CQelReadSpectrum::GetReducedData(std::shared_ptr<IMSSpectrumReducedData>& data)
{
    return Guarded(
        [&]
        {
            data.reset();
            bool hasLine = false;
            m_Analysis->HasLineSpectrum(hasLine, m_Index);
            if (!hasLine)
            {
                return kNone;
            }
            ChildAdapter(data, m_LineCache,
                         [&]() -> std::shared_ptr<IMSSpectrumReducedData>
                         {
                             READ::LineSpectrumPtr line;
                             uint32_t lineNumber = 0;
                             m_Analysis->GetSpectrum(line, lineNumber, m_Index);
                             if (!line)
                             {
                                 return nullptr;
                             }
                             return std::make_shared<CQELReadSpectrumLineData>(line);
                         });
            return data ? kDelivered : kNone;
        });
}

// --- Spectrum parameters ----------------------------------------------------

CQELReadSpectrumParameter::CQELReadSpectrumParameter(std::shared_ptr<READ::ISpectrumCondition> condition,
                                                     double retentionTime, bool hasRetentionTime)
    : m_Condition(std::move(condition)), m_RetentionTime(retentionTime), m_HasRetentionTime(hasRetentionTime)
{
    if (!m_Condition)
    {
        throw COMRAContentException(137, __FILE__, __LINE__,
                                    "CQELReadSpectrumParameter::CQELReadSpectrumParameter");
    }
}

uint32_t CQELReadSpectrumParameter::GetStringListValues(StringListValues& values)
{
    return Guarded(
        [&]
        {
            m_Condition->GetStringVectorValues(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumParameter::GetDoubleListValues(DoubleListValues& values)
{
    return Guarded(
        [&]
        {
            m_Condition->GetDoubleVectorValues(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumParameter::GetIntListValues(IntListValues& values)
{
    return Guarded(
        [&]
        {
            m_Condition->GetIntVectorValues(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumParameter::GetStringValues(StringValues& values)
{
    return Guarded(
        [&]
        {
            m_Condition->GetStringValues(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumParameter::GetDoubleValues(DoubleValues& values)
{
    return Guarded(
        [&]
        {
            m_Condition->GetDoubleValues(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumParameter::GetIntValues(IntValues& values)
{
    return Guarded(
        [&]
        {
            m_Condition->GetIntValues(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumParameter::GetCalibrationTransformator(CalibrationTransformatorPtr& transformator)
{
    return Guarded(
        [&]
        {
            m_Condition->GetCalibrationTransformator(transformator);
            return transformator ? kDelivered : kNone;
        });
}

uint32_t CQELReadSpectrumParameter::GetPrecursorMasses(std::vector<double>& masses)
{
    return Guarded(
        [&]
        {
            masses.clear();
            std::vector<float> stored;
            m_Condition->GetPrecursorMasses(stored);
            masses.assign(stored.begin(), stored.end());
            return StatusOf(masses);
        });
}

uint32_t CQELReadSpectrumParameter::GetRetentionTime(double& seconds)
{
    if (!m_HasRetentionTime)
    {
        return kNone;
    }
    seconds = m_RetentionTime;
    return kDelivered;
}

uint32_t CQELReadSpectrumParameter::GetSpectrumList1(std::vector<double>&)
{
    return Guarded(
        [&]
        {
            KORU::DRL::GENERIC::CGuid guid;
            m_Condition->GetSpectrumGuid(guid);
            return kNone;
        });
}

uint32_t CQELReadSpectrumParameter::GetPolarity(uint32_t& code)
{
    return Guarded([&] { return CodeStatus(m_Condition->GetPolarity(code)); });
}

uint32_t CQELReadSpectrumParameter::GetScanModeCode(uint32_t& code)
{
    return Guarded([&] { return CodeStatus(m_Condition->GetScanMode(code)); });
}

uint32_t CQELReadSpectrumParameter::GetAcquisitionModeCode(uint32_t& code)
{
    return Guarded([&] { return CodeStatus(m_Condition->GetAcquisitionKind(code)); });
}

uint32_t CQELReadSpectrumParameter::GetSpectrumKey(SpectrumTypeKey& key)
{
    return Guarded(
        [&]
        {
            uint32_t polarity = kUnset;
            uint32_t scanMode = kUnset;
            uint32_t acquisitionKind = kUnset;
            m_Condition->GetPolarity(polarity);
            m_Condition->GetScanMode(scanMode);
            m_Condition->GetAcquisitionKind(acquisitionKind);
            uint32_t msLevel = 0;
            m_Condition->GetMsLevel(msLevel);
            key = SpectrumTypeKey(polarity, acquisitionKind, scanMode, msLevel);
            if (polarity == kWildcard || scanMode == kWildcard || acquisitionKind == kWildcard)
            {
                throw COMRAContentException(25, __FILE__, __LINE__,
                                            "CQELReadSpectrumParameter::GetSpectrumKey");
            }
            if (polarity == kUnset || scanMode == kUnset || acquisitionKind == kUnset)
            {
                return kNone;
            }
            return kDelivered;
        });
}

uint32_t CQELReadSpectrumParameter::GetSpectrumList2(std::vector<double>&)
{
    return kNone;
}

uint32_t CQELReadSpectrumParameter::GetSpectrumList3(std::vector<double>&)
{
    return kNone;
}

uint32_t CQELReadSpectrumParameter::GetSpectrumList4(std::vector<double>&)
{
    return kNone;
}

} // namespace KORU::OMRA::QEL
