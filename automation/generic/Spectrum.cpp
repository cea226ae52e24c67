#include "automation/generic/Spectrum.h"

#include "automation/generic/PeloException.h"
#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "foundation/Environment.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace PELO
{

namespace READ = KORU::OMRA::READ;
using READ::StatusComplete;

namespace
{

constexpr char kCompensationParameter[] = "Processing_IntensityCompensationCoefficients";
constexpr char kProfileVariable[] = "KORU_VEL_PROFILE";

// Calibration-file modes for the spectrum's mode code.
uint32_t CalibrationFileMode(uint32_t modeCode)
{
    switch (modeCode)
    {
    case 0:
        return 1;
    case 2:
        return 3;
    default:
        return 0;
    }
}

// Whether the reader offers the object that read asks for.
template <typename TData>
bool Offers(READ::IMSSpectrum& spectrum, uint32_t (READ::IMSSpectrum::*read)(std::shared_ptr<TData>&))
{
    std::shared_ptr<TData> data;
    (spectrum.*read)(data);
    return static_cast<bool>(data);
}

// The wrapper handed out last while a caller still holds it; otherwise a new
// one, made by make over the object that read asks of the reader, and
// remembered. None when the reader has no such object.
template <typename TWrapper, typename TData, typename TMake>
std::shared_ptr<TWrapper> Reused(std::weak_ptr<TWrapper>& last, READ::IMSSpectrum& spectrum,
                                 uint32_t (READ::IMSSpectrum::*read)(std::shared_ptr<TData>&), TMake make)
{
    if (auto held = last.lock())
    {
        return held;
    }
    std::shared_ptr<TData> data;
    (spectrum.*read)(data);
    if (!data)
    {
        return nullptr;
    }
    std::shared_ptr<TWrapper> made = make(std::move(data));
    last = made;
    return made;
}

} // namespace

COMRASpectrum::COMRASpectrum(std::shared_ptr<READ::IMSSpectrum> spectrum, READ::SegmentList segments,
                             std::shared_ptr<CQuickInfoCache> cache, uint32_t index,
                             std::shared_ptr<CCalibratorAmiInterface> calibrationFile,
                             const std::shared_ptr<READ::IAcquiredDataMetaInfo>& metaInfo)
    : COMRASpectrum(std::move(spectrum), std::make_shared<const READ::SegmentList>(std::move(segments)),
                    std::move(cache), index, std::move(calibrationFile), metaInfo)
{
}

COMRASpectrum::COMRASpectrum(std::shared_ptr<READ::IMSSpectrum> spectrum,
                             std::shared_ptr<const READ::SegmentList> segments,
                             std::shared_ptr<CQuickInfoCache> cache, uint32_t index,
                             std::shared_ptr<CCalibratorAmiInterface> calibrationFile,
                             const std::shared_ptr<READ::IAcquiredDataMetaInfo>& metaInfo)
    : m_pSpectrum(std::move(spectrum)),
      m_pSegments(segments ? std::move(segments) : std::make_shared<const READ::SegmentList>()),
      m_pCalibrationFile(std::move(calibrationFile)), m_pCache(std::move(cache)), m_pMetaInfo(metaInfo),
      m_Index(index)
{
    if (!m_pSpectrum)
    {
        throw PELOBaseException(CodeMissingObject);
    }
}

bool COMRASpectrum::ProfileAllowed()
{
    if (m_ProfileChecked)
    {
        return m_ProfileAllowed;
    }
    m_ProfileChecked = true;
    if (m_pSegments->empty() || !m_pMetaInfo)
    {
        return m_ProfileAllowed;
    }
    // The variable matters only for a spectrum that the coefficients block,
    // so it is read only then: the usual spectrum, which nothing blocks,
    // does not look into the environment. The outcome is the same as
    // reading it first.
    const auto variableAllows = []
    { return KORU::DRL::GENERIC::GetEnvironmentValue(kProfileVariable).value_or("0") == "1"; };
    // The check reads the spectrum's condition. A condition that cannot be
    // read belongs to this spectrum alone: the same failure reaches the
    // client from its data and parameter calls. Here it is only logged,
    // unless the variable offers profile data anyway.
    try
    {
        m_ProfileAllowed = !ProfileBlockedByIntensityCompensation(*m_pMetaInfo) || variableAllows();
    }
    catch (const KORU::OMRA::COMRABaseException& e)
    {
        if (!variableAllows())
        {
            KORU::OMRA::COMRALogHandler::Log("spectrum " + std::to_string(m_Index) +
                                                 ": condition not readable for the profile check: " + e.what(),
                                             KORU::OMRA::COMRALogHandler::LevelError);
        }
    }
    return m_ProfileAllowed;
}

bool COMRASpectrum::ProfileBlockedByIntensityCompensation(READ::IAcquiredDataMetaInfo& metaInfo)
{
    std::shared_ptr<READ::IMSSpectrumParameter> parameters;
    m_pSpectrum->GetSpectrumParameter(parameters);
    if (!parameters)
    {
        return false;
    }
    KORU::OMRA::SpectrumTypeKey key;
    parameters->GetSpectrumKey(key);
    const std::shared_ptr<READ::ISegment> segment = FindSegment();
    if (!key.IsValid() || !segment)
    {
        return false;
    }
    KORU::OMRA::DoubleListValues lists;
    segment->GetDoubleListValuesFor(lists, key);
    const auto positive = [](const std::vector<double>& coefficients)
    {
        for (const double coefficient : coefficients)
        {
            if (coefficient > 0.0)
            {
                return true;
            }
        }
        return false;
    };
    // Without a positive coefficient in any list nothing can block, and the
    // parameter names need not be looked up.
    if (std::none_of(lists.begin(), lists.end(), [&](const auto& list) { return positive(list.second); }))
    {
        return false;
    }
    READ::ParameterKeyMap keys;
    metaInfo.GetParameterKeys(keys);
    const auto named = keys.find(kCompensationParameter);
    const int32_t parameterKey = named == keys.end() ? -1 : named->second;
    for (const auto& [listKey, coefficients] : lists)
    {
        if (listKey == parameterKey)
        {
            return positive(coefficients);
        }
    }
    return false;
}

std::shared_ptr<READ::ISegment> COMRASpectrum::FindSegment()
{
    const READ::SegmentList& segments = *m_pSegments;
    if (segments.empty())
    {
        return nullptr;
    }
    uint32_t segmentIndex = 0;
    if (m_pSpectrum->GetSegmentIndex(segmentIndex) != StatusComplete || segmentIndex >= segments.size())
    {
        return nullptr;
    }
    return segments[segmentIndex];
}

std::shared_ptr<ISpectrumParameter> COMRASpectrum::GetSpectrumParameter()
{
    return Translated(
        [&]
        {
            return Reused(m_LastParameter, *m_pSpectrum, &READ::IMSSpectrum::GetSpectrumParameter,
                          [&](std::shared_ptr<READ::IMSSpectrumParameter> parameters)
                          {
                              return std::make_shared<COMRASpectrumParameter>(
                                  std::move(parameters), FindSegment(), m_pCache, m_Index);
                          });
        });
}

bool COMRASpectrum::HasRawData()
{
    return Translated([&]
                      { return ProfileAllowed() && Offers(*m_pSpectrum, &READ::IMSSpectrum::GetRawData); });
}

std::shared_ptr<ISpectrumRawData> COMRASpectrum::GetRawData()
{
    return Translated(
        [&]() -> std::shared_ptr<ISpectrumRawData>
        {
            if (!ProfileAllowed())
            {
                return nullptr;
            }
            return Reused(m_LastRawData, *m_pSpectrum, &READ::IMSSpectrum::GetRawData,
                          [&](std::shared_ptr<READ::IMSSpectrumRawData> data) {
                              return std::make_shared<COMRASpectrumRawData>(std::move(data),
                                                                            GetRecalibrationTransformator());
                          });
        });
}

bool COMRASpectrum::HasReducedData()
{
    return Translated([&] { return Offers(*m_pSpectrum, &READ::IMSSpectrum::GetReducedData); });
}

std::shared_ptr<ISpectrumReducedData> COMRASpectrum::GetReducedData()
{
    return Translated(
        [&]
        {
            return Reused(m_LastReducedData, *m_pSpectrum, &READ::IMSSpectrum::GetReducedData,
                          [&](std::shared_ptr<READ::IMSSpectrumReducedData> data) {
                              return std::make_shared<COMRASpectrumReducedData>(
                                  std::move(data), GetRecalibrationTransformator());
                          });
        });
}

bool COMRASpectrum::HasRecalibration()
{
    return Translated([&] { return static_cast<bool>(GetRecalibrationTransformator()); });
}

TransformatorPtr COMRASpectrum::GetRecalibrationTransformator()
{
    // Without anything that recalibrates, the spectrum's own calibration,
    // polarity and mode need not be read to learn that.
    if (!m_pCalibrationFile || !m_pCalibrationFile->HasRecalibrations())
    {
        return nullptr;
    }
    std::shared_ptr<READ::IMSSpectrumParameter> parameters;
    m_pSpectrum->GetSpectrumParameter(parameters);
    if (!parameters)
    {
        return nullptr;
    }
    TransformatorPtr transformator;
    parameters->GetCalibrationTransformator(transformator);
    if (!m_pCalibrationFile)
    {
        return nullptr;
    }
    uint32_t modeCode = READ::CodeUnknown;
    parameters->GetAcquisitionModeCode(modeCode);
    uint32_t polarity = READ::CodeUnknown;
    parameters->GetPolarity(polarity);
    // An unknown polarity (255) counts as negative.
    const bool negative = polarity != READ::PolarityPositive;
    if (m_pCalibrationFile->GetRecalibration(m_Index, negative, CalibrationFileMode(modeCode), transformator))
    {
        return transformator;
    }
    return nullptr;
}

} // namespace PELO
