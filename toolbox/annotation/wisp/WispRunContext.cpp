/*
 * Supplies the run context with its four stages, by creation or by copying. A process-wide atomic
 * function pointer decides where new stages come from, and the default constructor passes each one
 * through Require, so no constructed context starts with a null stage. The copy constructor goes
 * through Clone instead and does not consult the installed creator.
 */
#include "toolbox/annotation/wisp/WispRunContext.h"

#include "toolbox/core/BaseException.h"

#include <atomic>
#include <string>

namespace KORU::QOR
{

namespace
{

std::atomic<WispStageCreator> g_StageCreator{nullptr};

// Clone hands back a CParameter, so the stage type has to be regained by a cast. The test is
// against T, so a clone of a class derived from T passes too.
template <class T> std::unique_ptr<T> CloneStage(const std::unique_ptr<T>& stage, const char* name)
{
    std::unique_ptr<CParameter> clone = stage->Clone();
    T* typed = dynamic_cast<T*>(clone.get());
    if (typed == nullptr)
    {
        KORU_QOR_THROW_BASE_EXCEPTION(std::string("the WISP stage ") + name + " does not clone into its class");
    }
    // Ownership moves only after the cast has succeeded; until then clone still deletes the object
    // if the exception is thrown.
    clone.release();
    return std::unique_ptr<T>(typed);
}

template <class T> std::unique_ptr<T> Require(std::unique_ptr<T> stage, const char* name)
{
    if (!stage)
    {
        KORU_QOR_THROW_BASE_EXCEPTION(std::string("the WISP stage creator made no ") + name);
    }
    return stage;
}

} // namespace

SWispStages CreatePipelineStages()
{
    SWispStages stages;
    stages.abInitioBaseline = std::make_unique<CWispP_AbInitioBaseline>();
    stages.detectPeaks = std::make_unique<CWispP_DetectPeaks>();
    stages.wispPeak = std::make_unique<CWispP_WispPeak>();
    stages.peakFit = std::make_unique<CWispP_PeakFit>();
    return stages;
}

void SetWispStageCreator(WispStageCreator creator)
{
    g_StageCreator.store(creator);
}

SWispStages CreateWispStages()
{
    // One load serves both the null test and the call, so a creator installed by another thread in
    // between cannot split them.
    const WispStageCreator creator = g_StageCreator.load();
    return creator != nullptr ? creator() : CreatePipelineStages();
}

CWispRunContext::CWispRunContext()
{
    SWispStages stages = CreateWispStages();
    m_AbInitioBaseline = Require(std::move(stages.abInitioBaseline), "ab-initio baseline stage");
    m_DetectPeaks = Require(std::move(stages.detectPeaks), "detection stage");
    m_WispPeak = Require(std::move(stages.wispPeak), "WISP peak stage");
    m_PeakFit = Require(std::move(stages.peakFit), "peak fit stage");
}

CWispRunContext::CWispRunContext(const CWispRunContext& other)
    : m_Parameter(other.m_Parameter),
      m_AbInitioBaseline(CloneStage(other.m_AbInitioBaseline, "ab-initio baseline")),
      m_DetectPeaks(CloneStage(other.m_DetectPeaks, "detection")),
      m_WispPeak(CloneStage(other.m_WispPeak, "WISP peak")), m_PeakFit(CloneStage(other.m_PeakFit, "peak fit")),
      m_Result(other.m_Result), m_CurrentPeak(other.m_CurrentPeak), m_FitRecord(other.m_FitRecord)
{
    if (other.m_pWorkspace)
    {
        const CWispWorkspace& source = *other.m_pWorkspace;
        m_pWorkspace = std::make_unique<CWispWorkspace>(source.m_PeriodicTable, source.m_Transformator);
        m_pWorkspace->CopyFrom(source);
        // CopyFrom has just copied the pointer into the source's stage, which would dangle once
        // the source is destroyed. A pointer to some other vector stays as copied.
        if (source.m_pNoise != nullptr && source.m_pNoise == other.m_AbInitioBaseline->GetNoise())
        {
            m_pWorkspace->m_pNoise = m_AbInitioBaseline->GetNoise();
        }
    }
}

CWispRunContext::~CWispRunContext() = default;

} // namespace KORU::QOR
