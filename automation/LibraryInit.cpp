#include "automation/LibraryInit.h"

#include "automation/adapter/FormatLibraries.h"
#include "automation/generic/PeloException.h"
#include "dataaccess/CalibrationFactoryRegistry.h"
#include "foundation/TaggedRecord.h"
#include "toolbox/calibration/recalibration/FragmentMassRecalibration.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/sequences/SequenceRegistration.h"
#include "wun/CalibrationServices.h"

#include <initializer_list>
#include <mutex>

namespace KORU::HALBERDACCESS
{

namespace
{

void RegisterTags(std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        // Constructing a tag from its name enters it in the registry.
        [[maybe_unused]] const KORU::DRL::GENERIC::CMagicNumber tag(name);
    }
}

} // namespace

void RegisterDataAccessRecordTags()
{
    // In three groups, in the order the records' libraries set them up: a
    // later name of the same value would replace an earlier one.
    RegisterTags({"CDateTime", "CDateTimeTZI", "EnhancedMSMSDataEx", "EnhancedMSMSDataNode", "EnhancedMSMS"});
    RegisterTags({"SpectrumTypeKey"});
    RegisterTags({"ParameterValueCollectionExInt32", "ParameterValueCollectionExReal64",
                  "ParameterValueCollectionExString", "ParameterValueCollectionExVecInt32",
                  "ParameterValueCollectionExVecReal64", "ParameterValueCollectionExVecString"});
}

void InitialiseDataAccessCore()
{
    // The calibration-interface library's classes first, so that the
    // factories created next are its own. Each run creates both factories
    // anew and replaces the registered ones, so one run leaves the same
    // state as several.
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    KORU::OMRA::RegisterInternalTransformatorFactories();
    PELO::PELOLogHandler::Install();
    RegisterDataAccessRecordTags();
}

void InitialiseToolbox()
{
    // The calibration-interface library's classes, which the WISP search
    // needs to restrict a calibrator's transformator to the searched data:
    // without them every search of the reference-peak assignment fails. The
    // data-access core's step registers them as well; later calls do
    // nothing.
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    // The function handle's kinds get their implementations; kind 9 (the
    // calibrators' HPC correction) moves from the handle's built-in stand-in
    // to the function-object library's element.
    KORU::QOR::RegisterFunctionObjects();
    // The peak finders take their rows in the finder factory's table.
    KORU::QOR::RegisterPeakFinders();
    // The smoothing and baseline filters take their rows in the filter
    // factory's table.
    KORU::QOR::RegisterSmoothingFilters();
    KORU::QOR::RegisterBaseLineFilters();
    // The sequence filters take theirs, and the calibration factory's
    // calibrator from a mass axis its grid step.
    KORU::QOR::RegisterSequenceFilters();
    // Every parameter block of the toolbox made from now on shares the
    // process-wide built-in periodic table.
    KORU::QOR::RegisterPerioTabSource();
    // The Kite2 recalibration from one fragment spectrum gets the
    // recalibration engine's statistical assignment.
    KORU::QOR::RegisterFragmentMassRecalibration();
    // The WISP finders (types 2 and 9) take their rows in the finder
    // factory's table, and the reference-peak assignment of the KITE and
    // Kite2 calibrators searches with the WISP finder.
    KORU::QOR::RegisterWispFinders();
}

void InitialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       InitialiseToolbox();
                       InitialiseFormatLibraries();
                       InitialiseDataAccessCore();
                   });
}

} // namespace KORU::HALBERDACCESS
