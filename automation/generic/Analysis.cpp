#include "automation/generic/Analysis.h"

#include "automation/generic/PeloException.h"
#include "dataaccess/PathStatus.h"

#include <utility>

namespace PELO
{

namespace READ = KORU::OMRA::READ;

COMRAAnalysis::COMRAAnalysis(const std::string& path)
{
    Translated(
        [&]
        {
            m_pReader = READ::IAcquiredData::Open(path);
            if (!m_pReader)
            {
                throw PELOBaseException(CodeMissingObject);
            }
            READ::SegmentList segments;
            m_pReader->GetSegments(segments);
            m_pSegments = std::make_shared<const READ::SegmentList>(std::move(segments));
            m_pReader->GetQuickInfo(m_pQuickInfo);
            m_pCalibrationFile = std::make_shared<CCalibratorAmiInterface>();
            // A folder without a calibration file, or with one of an unknown
            // kind, opens without reference calibrators; only a failure while
            // reading a known kind makes the open fail.
            m_pCalibrationFile->LoadReferenceCalibrators(path.c_str());
        });
}

std::shared_ptr<IAnalysisMetaInfo> COMRAAnalysis::GetMetaInfo()
{
    return Translated(
        [&]() -> std::shared_ptr<IAnalysisMetaInfo>
        {
            std::shared_ptr<READ::IAcquiredDataMetaInfo> metaInfo;
            m_pReader->GetMetaInfo(metaInfo);
            if (!metaInfo)
            {
                return nullptr;
            }
            return std::make_shared<COMRAAnalysisMeta>(std::move(metaInfo));
        });
}

bool COMRAAnalysis::IsAcquiring()
{
    return Translated([&] { return m_pReader->IsAcquiring(); });
}

bool COMRAAnalysis::HasCalibrationState()
{
    if (m_CalibrationState.IsNil())
    {
        READ::CalibrationStateList states;
        if (m_pReader->GetCalibrationStates(states) == READ::StatusComplete && !states.empty() &&
            states.front())
        {
            m_CalibrationState = states.front()->GetIdentifier();
        }
    }
    return !m_CalibrationState.IsNil();
}

std::shared_ptr<ISpectrum>
COMRAAnalysis::CreateSpectrum(std::shared_ptr<READ::IMSSpectrum> spectrum,
                              const std::shared_ptr<CQuickInfoCache>& cache, uint32_t index,
                              const std::shared_ptr<READ::IAcquiredDataMetaInfo>& metaInfo)
{
    return std::make_shared<COMRASpectrum>(std::move(spectrum), m_pSegments, cache, index, m_pCalibrationFile,
                                           metaInfo);
}

std::shared_ptr<READ::IAcquiredDataMetaInfo> COMRAAnalysis::ReaderMetaInfo()
{
    std::shared_ptr<READ::IAcquiredDataMetaInfo> metaInfo;
    m_pReader->GetMetaInfo(metaInfo);
    return metaInfo;
}

void COMRAAnalysis::CreateSpectra(SpectrumVector& spectra, const READ::SpectrumList& list)
{
    spectra.clear();
    spectra.reserve(list.size());
    const auto cache = std::make_shared<CQuickInfoCache>(m_pReader);
    // One meta-information object serves every spectrum of the list.
    const auto metaInfo = ReaderMetaInfo();
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        spectra.push_back(CreateSpectrum(list[i], cache, static_cast<uint32_t>(i), metaInfo));
    }
}

void COMRAAnalysis::GetSpectra(SpectrumVector& spectra)
{
    Translated(
        [&]
        {
            m_pReader->Refresh();
            READ::SpectrumList list;
            m_LastSeriesKind = m_pReader->GetSpectra(list);
            CreateSpectra(spectra, list);
        });
}

void COMRAAnalysis::GetSpectraForCalibrationState(SpectrumVector& spectra)
{
    if (!HasCalibrationState())
    {
        return;
    }
    READ::SpectrumList list;
    m_LastSeriesKind = m_pReader->GetSpectraOfCalibrationState(list, m_CalibrationState);
    CreateSpectra(spectra, list);
}

void COMRAAnalysis::GetSpectraByRetentionTime(SpectraByRetentionTime& spectra)
{
    Translated(
        [&]
        {
            spectra.clear();
            const auto cache = std::make_shared<CQuickInfoCache>(m_pReader);
            m_pReader->Refresh();
            READ::SpectrumList list;
            m_LastSeriesKind = m_pReader->GetSpectra(list);
            READ::RetentionTimeIndex index;
            const auto metaInfo = ReaderMetaInfo();
            const uint32_t status = m_pReader->GetRetentionTimeIndex(index);
            if (status == READ::StatusComplete && index.size() == list.size())
            {
                uint32_t visited = 0;
                for (const auto& [retentionTime, position] : index)
                {
                    // An index entry must name a spectrum of the list.
                    if (position >= list.size())
                    {
                        throw PELOContentsException(CodeGeneral);
                    }
                    spectra.emplace(retentionTime, CreateSpectrum(list[position], cache, visited, metaInfo));
                    ++visited;
                }
                return;
            }
            // Without a complete index each spectrum goes under the retention
            // time its own parameters report (0.0 when it has none), so that no
            // spectrum is lost.
            for (std::size_t i = 0; i < list.size(); ++i)
            {
                std::shared_ptr<ISpectrum> spectrum =
                    CreateSpectrum(list[i], cache, static_cast<uint32_t>(i), metaInfo);
                double retentionTime = 0.0;
                if (const auto parameter = spectrum->GetSpectrumParameter())
                {
                    parameter->GetRetentionTime(retentionTime);
                }
                spectra.emplace(retentionTime, std::move(spectrum));
            }
        });
}

bool COMRAAnalysis::IsRetentionTimeSeries()
{
    return Translated(
        [&]
        {
            if (m_LastSeriesKind == READ::SeriesNone)
            {
                READ::SpectrumList list;
                m_LastSeriesKind = m_pReader->GetSpectra(list);
            }
            return m_LastSeriesKind == READ::SeriesRetentionTime;
        });
}

std::shared_ptr<READ::IQuickInfo> COMRAAnalysis::GetQuickInfo()
{
    return m_pQuickInfo;
}

std::shared_ptr<IAnalysis> OpenAnalysis(const std::string& path)
{
    try
    {
        if (KORU::OMRA::StdFileHelper::GetPathStatus(path) != KORU::OMRA::StdFileHelper::PathIsFolder)
        {
            throw PELOFileException(CodeNoAnalysis);
        }
        return std::make_shared<COMRAAnalysis>(path);
    }
    catch (const PELOBaseException&)
    {
        throw;
    }
    catch (...)
    {
        throw PELOBaseException(CodeGeneral);
    }
}

} // namespace PELO
