#include "toolbox/init/ToolboxInit.h"

#include "toolbox/calibration/recalibration/FragmentMassRecalibration.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/sequences/SequenceRegistration.h"

#include <atomic>
#include <mutex>

namespace KORU::QOR
{

namespace
{

std::atomic<bool> g_Initialised{false};

} // namespace

void InitialiseToolbox()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // The function handle's kinds get their implementations; kind 9
                       // (the calibrators' HPC correction) moves from the handle's
                       // built-in stand-in to the function-object library's element.
                       RegisterFunctionObjects();
                       // The peak finders take their rows in the finder factory's table.
                       RegisterPeakFinders();
                       // The smoothing and baseline filters take their rows in the
                       // filter factory's table.
                       RegisterSmoothingFilters();
                       RegisterBaseLineFilters();
                       // The sequence filters take theirs, and the calibration factory's
                       // calibrator from a mass axis its grid step.
                       RegisterSequenceFilters();
                       // Every parameter block of the toolbox made from now on shares
                       // the process-wide built-in periodic table.
                       RegisterPerioTabSource();
                       // The Kite2 recalibration from one fragment spectrum gets the
                       // recalibration engine's statistical assignment.
                       RegisterFragmentMassRecalibration();
                       // The WISP finders (types 2 and 9) take their rows in the finder
                       // factory's table, and the reference-peak assignment of the KITE
                       // and Kite2 calibrators searches with the WISP finder.
                       RegisterWispFinders();
                       g_Initialised.store(true, std::memory_order_release);
                   });
}

bool IsToolboxInitialised()
{
    return g_Initialised.load(std::memory_order_acquire);
}

} // namespace KORU::QOR
