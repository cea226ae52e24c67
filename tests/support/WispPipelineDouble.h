// A stand-in for the four stages of the WISP annotation pipeline, for tests
// of the WISP finder (type 2) and of what runs it. Installed as the
// pipeline's stage creator (CWispPipelineDoubleInstalled), every run
// context made afterwards gets stages that
// - record each call in order ("SetUp:AbInitio", "AbInitio", "SetUp:Detect",
//   "BuildingBlocks", "Detect", "WispPeak", "PeakFit") with the arguments
//   and the state of the run context they saw;
// - keep the real set-ups' choices (the ab-initio and detection stages call
//   their base set-up, so the stages' vectors and settings are the
//   pipeline's own);
// - return the statuses of the script, write its vectors into the stages'
//   vectors and let the detection stage run `candidates` candidates
//   through the WISP peak and peak fit stages (the fit only after a WISP
//   peak status of 1) and then append the script's records to the result.
//
// The script is per thread, so that searches on several threads each see
// their own; a run context takes the stages of the creator installed when it
// is made.
#pragma once

#include "objectmodel/wun/ICalibrationUtilities.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/calibration/TransformationUtilities.h"
#include "toolbox/filters/LinearCalibration.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace KORU::TEST
{

struct SDetectSetUpSeen
{
    std::vector<double>* detectOut = nullptr;
    uint32_t maxPeaks = 0;
    double relThreshold = 0.0;
    double threshSN = 0.0;
    double minIntensity = 0.0;
    double maxIntensity = 0.0;
    uint32_t lowIndex = 0;
    uint32_t highIndex = 0;
};

// What the ab-initio stage saw when it ran.
struct SRunSeen
{
    const std::vector<double>* x = nullptr;
    std::vector<double>* y = nullptr;
    std::vector<double> yValues;
    bool workspace = false;
    KORU::QOR::TransformatorPtr transformator;
    std::shared_ptr<const KORU::QOR::CPerioTab> periodicTable;
    // The window of the workspace's transformator, through the process-wide
    // calibration utilities, and that object.
    bool bounded = false;
    int32_t first = 0;
    int32_t last = 0;
    const void* utilities = nullptr;
};

struct SWispPipelineScript
{
    // --- What the stages do.
    uint32_t abInitioStatus = 1;
    uint32_t detectStatus = 1;
    uint32_t wispPeakStatus = 1;
    uint32_t peakFitStatus = 1;
    uint32_t candidates = 0;
    std::vector<KORU::QOR::tagWispFinderResult> records;
    std::vector<double> baseline;
    std::vector<double> noise;
    std::vector<double> detection;
    bool detectThrows = false;

    // --- What they saw.
    std::vector<std::string> calls;
    KORU::QOR::CWispParameter abInitioSetUp;
    uint32_t abInitioSegments = 0;
    SRunSeen run;
    SDetectSetUpSeen detectSetUp;
    std::string block1;
    std::string block2;
    double patternParam = 0.0;
    // The parameters and the result's record count when detection began.
    KORU::QOR::CWispParameter atDetect;
    size_t recordsAtDetect = std::numeric_limits<size_t>::max();
};

inline SWispPipelineScript& WispScript()
{
    thread_local SWispPipelineScript script;
    return script;
}

class CAbInitioDouble final : public KORU::QOR::CWispP_AbInitioBaseline
{
public:
    std::unique_ptr<KORU::QOR::CParameter> Clone() const override
    {
        return std::make_unique<CAbInitioDouble>(*this);
    }
    void SetUp(const KORU::QOR::CWispParameter& parameters) override
    {
        CWispP_AbInitioBaseline::SetUp(parameters);
        WispScript().calls.emplace_back("SetUp:AbInitio");
        WispScript().abInitioSetUp.CopyFrom(parameters);
        WispScript().abInitioSegments = GetNumSegments();
    }
    uint32_t Do_AbInitioBaseline(KORU::QOR::CWispRunContext& context) override
    {
        SWispPipelineScript& s = WispScript();
        s.calls.emplace_back("AbInitio");
        s.run.x = context.m_pX;
        s.run.y = context.m_pY;
        s.run.yValues = context.m_pY != nullptr ? *context.m_pY : std::vector<double>();
        s.run.workspace = context.m_pWorkspace != nullptr;
        if (context.m_pWorkspace)
        {
            s.run.transformator = context.m_pWorkspace->m_Transformator;
            s.run.periodicTable = context.m_pWorkspace->m_PeriodicTable;
            s.run.bounded =
                KORU::QOR::GetTransformatorIndexBounds(s.run.transformator, s.run.first, s.run.last);
            s.run.utilities = Koru::WUN::Utilities::GetCalibrationUtilities().get();
            context.m_pWorkspace->m_pNoise = GetNoise();
        }
        *GetBaseline() = s.baseline;
        *GetNoise() = s.noise;
        return s.abInitioStatus;
    }
};

class CDetectDouble final : public KORU::QOR::CWispP_DetectPeaks
{
public:
    std::unique_ptr<KORU::QOR::CParameter> Clone() const override
    {
        return std::make_unique<CDetectDouble>(*this);
    }
    uint32_t SetUp(KORU::QOR::CWispRunContext& context, std::vector<double>* detectOut, uint32_t maxPeaks,
                   double relThreshold, double threshSN, double minIntensity, double maxIntensity,
                   uint32_t lowIndex, uint32_t highIndex) override
    {
        WispScript().calls.emplace_back("SetUp:Detect");
        WispScript().detectSetUp = {detectOut,    maxPeaks,     relThreshold, threshSN,
                                    minIntensity, maxIntensity, lowIndex,     highIndex};
        return CWispP_DetectPeaks::SetUp(context, detectOut, maxPeaks, relThreshold, threshSN, minIntensity,
                                         maxIntensity, lowIndex, highIndex);
    }
    uint32_t Do_DetectPeaks(KORU::QOR::CWispRunContext& context) override
    {
        SWispPipelineScript& s = WispScript();
        s.calls.emplace_back("Detect");
        s.atDetect.CopyFrom(context.m_Parameter);
        s.recordsAtDetect = context.m_Result.GetWispPeaks().size();
        if (s.detectThrows)
        {
            throw std::runtime_error("detection double failed");
        }
        for (uint32_t k = 0; k < s.candidates; ++k)
        {
            context.m_CurrentPeak.Reset();
            if (context.m_WispPeak->Do_WispPeak(context) == 1)
            {
                context.m_PeakFit->Do_PeakFit(context);
            }
        }
        for (const KORU::QOR::tagWispFinderResult& record : s.records)
        {
            context.m_Result.AppendWispPeak(record);
        }
        *GetDetectOut() = s.detection;
        return s.detectStatus;
    }
};

class CWispPeakDouble final : public KORU::QOR::CWispP_WispPeak
{
public:
    std::unique_ptr<KORU::QOR::CParameter> Clone() const override
    {
        return std::make_unique<CWispPeakDouble>(*this);
    }
    void SetBuildingBlocks(std::string first, std::string second, double patternParam) override
    {
        WispScript().calls.emplace_back("BuildingBlocks");
        WispScript().block1 = first;
        WispScript().block2 = second;
        WispScript().patternParam = patternParam;
        CWispP_WispPeak::SetBuildingBlocks(std::move(first), std::move(second), patternParam);
    }
    uint32_t Do_WispPeak(KORU::QOR::CWispRunContext&) override
    {
        WispScript().calls.emplace_back("WispPeak");
        return WispScript().wispPeakStatus;
    }
};

class CPeakFitDouble final : public KORU::QOR::CWispP_PeakFit
{
public:
    std::unique_ptr<KORU::QOR::CParameter> Clone() const override
    {
        return std::make_unique<CPeakFitDouble>(*this);
    }
    uint32_t Do_PeakFit(KORU::QOR::CWispRunContext&) override
    {
        WispScript().calls.emplace_back("PeakFit");
        return WispScript().peakFitStatus;
    }
};

inline KORU::QOR::SWispStages CreateWispPipelineDoubles()
{
    KORU::QOR::SWispStages stages;
    stages.abInitioBaseline = std::make_unique<CAbInitioDouble>();
    stages.detectPeaks = std::make_unique<CDetectDouble>();
    stages.wispPeak = std::make_unique<CWispPeakDouble>();
    stages.peakFit = std::make_unique<CPeakFitDouble>();
    return stages;
}

// Installs the doubles with a fresh script of this thread for its lifetime.
class CWispPipelineDoubleInstalled
{
public:
    CWispPipelineDoubleInstalled()
    {
        WispScript() = SWispPipelineScript();
        KORU::QOR::SetWispStageCreator(&CreateWispPipelineDoubles);
    }
    CWispPipelineDoubleInstalled(const CWispPipelineDoubleInstalled&) = delete;
    CWispPipelineDoubleInstalled& operator=(const CWispPipelineDoubleInstalled&) = delete;
    ~CWispPipelineDoubleInstalled() { KORU::QOR::SetWispStageCreator(nullptr); }
};

} // namespace KORU::TEST
