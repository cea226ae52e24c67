#include "automation/LibraryInit.h"

#include "automation/adapter/FormatLibraries.h"
#include "automation/generic/PeloException.h"
#include "dataaccess/CalibrationFactoryRegistry.h"
#include "foundation/TaggedRecord.h"
#include "toolbox/init/ToolboxInit.h"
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
    // Then the toolbox's own start-up (toolbox/init/ToolboxInit.h): function
    // objects, finders, filters, sequences, periodic table and the fragment
    // calibrators' slots.
    KORU::QOR::InitialiseToolbox();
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
