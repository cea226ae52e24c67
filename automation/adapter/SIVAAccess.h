// The analysis access adapter: the object the automation layer creates for
// one analysis path. It opens the analysis through the generic analysis
// layer, keeps the generic analysis, its meta information and the reader's
// quick information alive, answers the analysis-level questions and hands
// out the spectra adapter. Every failure below leaves as one of the adapter
// exceptions (SIVAException.h), tagged with the failing operation's name
// and the analysis path.
#pragma once

#include "automation/adapter/SIVASpectra.h"
#include "automation/generic/Analysis.h"
#include "dataaccess/read/QuickInfo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace KORU::HALBERDACCESS
{

class IAnalysis
{
public:
    virtual ~IAnalysis() = default;
    // The text getters give the empty text when the reader offers no meta
    // information.
    virtual std::string GetAnalysisName() = 0;
    virtual std::string GetOperatorName() = 0;
    // The acquisition time as written in the ISO text, counted in seconds
    // from 1970-01-01T00:00:00 as though it were UTC.
    virtual int64_t GetAnalysisDateTime() = 0;
    virtual std::string GetAnalysisDateTimeIsoString() = 0;
    // Failures of the meta information pass unmapped.
    virtual std::string GetAnalysisDescription() = 0;
    // A family code of the generic layer; 255 (unknown) without meta
    // information.
    virtual uint32_t GetInstrumentFamily() = 0;
    virtual std::string GetInstrumentDescription() = 0;
    virtual std::string GetSampleName() = 0;
    virtual std::string GetMethodName() = 0;
    // A new spectra adapter over this analysis; it stays valid after this
    // object is gone.
    virtual std::unique_ptr<ISpectra> GetSpectraInterface() = 0;
    // Destroys a spectra adapter handed out before; an empty one is ignored.
    virtual void ReleaseSpectraInterface(std::unique_ptr<ISpectra> spectra) = 0;
    // The reader's quick information (possibly empty).
    virtual std::shared_ptr<KORU::OMRA::READ::IQuickInfo> GetQuickInfo() = 0;
    // Whether the analysis is still being acquired.
    virtual bool IsAcquiring() = 0;
};

class SIVAAccess final : public IAnalysis
{
public:
    // Opens the analysis folder at the path. A path that is not a folder
    // gives SIVANoAnalysisException ("The analysis <path> does not exist.");
    // other failures are mapped under "Constructor"; an empty generic
    // analysis gives SIVAUnexpectedException under "IAccess::IAccess".
    explicit SIVAAccess(const std::string& path);
    SIVAAccess(const SIVAAccess&) = delete;
    SIVAAccess& operator=(const SIVAAccess&) = delete;

    std::string GetAnalysisName() override;
    std::string GetOperatorName() override;
    int64_t GetAnalysisDateTime() override;
    std::string GetAnalysisDateTimeIsoString() override;
    std::string GetAnalysisDescription() override;
    uint32_t GetInstrumentFamily() override;
    std::string GetInstrumentDescription() override;
    std::string GetSampleName() override;
    std::string GetMethodName() override;
    std::unique_ptr<ISpectra> GetSpectraInterface() override;
    void ReleaseSpectraInterface(std::unique_ptr<ISpectra> spectra) override;
    std::shared_ptr<KORU::OMRA::READ::IQuickInfo> GetQuickInfo() override;
    bool IsAcquiring() override;

private:
    // A text of the meta information, mapped under the name.
    std::string MetaText(const char* name, uint32_t (PELO::IAnalysisMetaInfo::*getter)(std::string&));

    std::shared_ptr<PELO::IAnalysis> m_pAnalysis;
    std::shared_ptr<PELO::IAnalysisMetaInfo> m_pMetaInfo;
    std::shared_ptr<KORU::OMRA::READ::IQuickInfo> m_pQuickInfo;
    std::string m_Path;
};

// A new adapter for the path (see SIVAAccess); the caller owns it.
std::unique_ptr<IAnalysis> CreateAccess(const std::string& path);

// The wall-clock date and time of an ISO 8601 text with offset, counted in
// seconds from 1970-01-01T00:00:00 as though it were UTC: the same value for
// "2010-05-03T10:00:00+02:00" and "2010-05-03T10:00:00Z". A text that does
// not parse throws the foundation's illegal-value exception.
int64_t WallClockSecondsSince1970(const std::string& isoText);

} // namespace KORU::HALBERDACCESS
