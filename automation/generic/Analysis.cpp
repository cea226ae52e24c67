#include "automation/generic/Analysis.h"

#include "automation/generic/PeloException.h"
#include "dataaccess/PathStatus.h"

#include <utility>

namespace PELO
{

namespace READ = KORU::OMRA::READ;

// Makes the generic spectra of one list: what they share is taken once,
// when the list is made.
class CSpectrumMaker
{
public:
    CSpectrumMaker(std::shared_ptr<const READ::SegmentList> segments,
                   std::shared_ptr<CCalibratorAmiInterface> calibrationFile,
                   std::shared_ptr<CQuickInfoCache> cache,
                   std::shared_ptr<READ::IAcquiredDataMetaInfo> metaInfo)
        : m_pSegments(std::move(segments)), m_pCalibrationFile(std::move(calibrationFile)),
          m_pCache(std::move(cache)), m_pMetaInfo(std::move(metaInfo))
    {
    }

    std::shared_ptr<ISpectrum> Make(std::shared_ptr<READ::IMSSpectrum> spectrum, uint32_t index) const
    {
        return std::make_shared<COMRASpectrum>(std::move(spectrum), m_pSegments, m_pCache, index,
                                               m_pCalibrationFile, m_pMetaInfo);
    }

private:
    std::shared_ptr<const READ::SegmentList> m_pSegments;
    std::shared_ptr<CCalibratorAmiInterface> m_pCalibrationFile;
    std::shared_ptr<CQuickInfoCache> m_pCache;
    std::shared_ptr<READ::IAcquiredDataMetaInfo> m_pMetaInfo;
};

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

CSpectrumMaker COMRAAnalysis::NewSpectrumMaker()
{
    // One meta-information object serves every spectrum of the list.
    std::shared_ptr<READ::IAcquiredDataMetaInfo> metaInfo;
    m_pReader->GetMetaInfo(metaInfo);
    return CSpectrumMaker(m_pSegments, m_pCalibrationFile, std::make_shared<CQuickInfoCache>(m_pReader),
                          std::move(metaInfo));
}

void COMRAAnalysis::CreateSpectra(SpectrumVector& spectra, READ::SpectrumList& list)
{
    spectra.clear();
    // A reader's list that hands over an empty spectrum fails here, as the
    // generic spectrum refuses it, not later on first use.
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (!list.IsMadeOnRequest(i) && !list.Peek(i))
        {
            throw PELOBaseException(CodeMissingObject);
        }
    }
    // Each generic spectrum is made when first asked for, over a reader
    // spectrum of its own (the reader list keeps none of those it makes).
    const std::size_t count = list.size();
    spectra.AppendMade(count, [list = std::make_shared<const READ::SpectrumList>(std::move(list)),
                               maker = NewSpectrumMaker()](uint32_t position)
                       { return Translated([&] { return maker.Make(list->Peek(position), position); }); });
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
            const CSpectrumMaker maker = NewSpectrumMaker();
            m_pReader->Refresh();
            READ::SpectrumList list;
            m_LastSeriesKind = m_pReader->GetSpectra(list);
            READ::RetentionTimeIndex index;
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
                    spectra.emplace(retentionTime, maker.Make(list.Peek(position), visited));
                    ++visited;
                }
                return;
            }
            // Without a complete index each spectrum goes under the retention
            // time its own parameters report (0.0 when it has none), so that no
            // spectrum is lost.
            for (std::size_t i = 0; i < list.size(); ++i)
            {
                std::shared_ptr<ISpectrum> spectrum = maker.Make(list.Peek(i), static_cast<uint32_t>(i));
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
