// The run context of the WISP pipeline: what the finder holds for a search
// and hands to every stage operation. The finder fills the parameters and
// the spectrum pointers, makes the workspace of each search and runs the
// stages in their order (ab-initio baseline, detection set-up, building
// blocks, detection, which calls the WISP peak and the peak fit stages per
// candidate); the stages read and write the rest.
//
// The four stages come from one creator, the pipeline's own unless a test
// installed another (SetWispStageCreator), so that the finder never names a
// stage class it would have to make itself.
#pragma once

#include "toolbox/annotation/wisp/WispAbInitioBaseline.h"
#include "toolbox/annotation/wisp/WispDetectPeaks.h"
#include "toolbox/annotation/wisp/WispPeak.h"
#include "toolbox/annotation/wisp/WispPeakFit.h"
#include "toolbox/annotation/wisp/WispWorkspace.h"
#include "toolbox/core/WispRecord.h"
#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/peaks/results/WispResult.h"

#include <memory>
#include <vector>

namespace KORU::QOR
{

// The four stages of one run context. A creator may hand out classes
// derived from the stage classes (test doubles); each must clone itself
// into its own class.
struct SWispStages
{
    std::unique_ptr<CWispP_AbInitioBaseline> abInitioBaseline;
    std::unique_ptr<CWispP_DetectPeaks> detectPeaks;
    std::unique_ptr<CWispP_WispPeak> wispPeak;
    std::unique_ptr<CWispP_PeakFit> peakFit;
};

using WispStageCreator = SWispStages (*)();

// The pipeline's own stages.
SWispStages CreatePipelineStages();
// Installs the creator that new run contexts take their stages from; null
// restores the pipeline's own. Safe from several threads.
void SetWispStageCreator(WispStageCreator creator);
// The stages of the installed creator.
SWispStages CreateWispStages();

class CWispRunContext
{
public:
    // The stages of the installed creator; a creator that leaves a stage
    // out raises a CBaseException.
    CWispRunContext();
    // Copies the parameters, each stage's settings (through its clone), the
    // result and the two records. A workspace of the source is copied into
    // a new one; where it borrowed the source's noise vector, the copy
    // borrows the copied stage's. The spectrum pointers start null.
    CWispRunContext(const CWispRunContext& other);
    CWispRunContext& operator=(const CWispRunContext&) = delete;
    virtual ~CWispRunContext();

    CWispParameter m_Parameter;
    std::unique_ptr<CWispP_AbInitioBaseline> m_AbInitioBaseline;
    std::unique_ptr<CWispP_DetectPeaks> m_DetectPeaks;
    std::unique_ptr<CWispP_WispPeak> m_WispPeak;
    std::unique_ptr<CWispP_PeakFit> m_PeakFit;
    // Made anew for every search.
    std::unique_ptr<CWispWorkspace> m_pWorkspace;
    // The spectrum of the running search, borrowed; one intensity per
    // abscissa value.
    const std::vector<double>* m_pX = nullptr;
    std::vector<double>* m_pY = nullptr;
    CWispResult m_Result;
    // The record of the candidate in work.
    tagWispFinderResult m_CurrentPeak;
    // The fit record that the peak fit stage chose.
    tagWispFitRecord m_FitRecord;
};

} // namespace KORU::QOR
