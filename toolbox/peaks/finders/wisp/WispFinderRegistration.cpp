#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"

#include "toolbox/calibration/FragmentCalibrationSlots.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/peaks/finders/FinderFactory.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/finders/wisp/Wisp2Imp.h"
#include "toolbox/peaks/finders/wisp/WispFinderImp.h"
#include "toolbox/peaks/finders/wisp/WispReferenceSearch.h"

#include <mutex>

namespace KORU::QOR
{

void RegisterWispFinders()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       RegisterPeakFinders();
                       // The WISP parameters made from now on share the
                       // built-in periodic table; without it the stages'
                       // pattern builder reads a null table.
                       RegisterPerioTabSource();
                       RegisterFinderClass<CWispFinderImp>(CWispFinderImp::kFinderType);
                       RegisterFinderClass<CWISP2Imp>(CWISP2Imp::kFinderType);
                       SetReferencePeakSearchOpener(&OpenWispReferencePeakSearch);
                   });
}

} // namespace KORU::QOR
