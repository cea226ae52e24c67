/*
 * Turns a folder data set, loaded through a local CIoTOF, into intensities, masses and a
 * calibrator that the caller owns. The loaders check their pointers, run LoadDataSet, build a
 * calibrator for their kind of spectrum and move the vectors out of the data set, which ends with
 * the call. The TOF, FTMS and PSD loaders build the calibrator in a local pointer and ask
 * Calibrated before they assign an output. The ANY and KITE loaders share LoadWithCalibratorText,
 * which hands the facade out first and then streams the calibrator text into it. No state is kept
 * between calls.
 */
#include "toolbox/tools/FolderSpectrumLoaders.h"

#include "toolbox/calibration/ICRCalibrationConstants.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/Trace.h"
#include "toolbox/tools/DataInputStatus.h"
#include "toolbox/tools/FolderLoaderSupport.h"

#include <cmath>
#include <sstream>
#include <utility>

namespace KORU::QOR::UNSUPPORTED
{

using namespace DataInputStatus;
using KORU::QOR::CCalibrator;
namespace Modes = KORU::QOR::CalibrationModes;
namespace Support = FolderLoaderSupport;

namespace
{

// The source name in the loaders' failure traces.
constexpr const char* kTraceSource = ".\\DataInput";

// Calibrator texts of at most this many characters count as absent.
constexpr size_t kShortestCalibratorText = 10;

// The loaders learn of refused constants from the facade's stored status, so this is asked after
// SetCalibConstants and before any output is assigned.
bool Calibrated(CCalibrator& calibrator)
{
    return calibrator.GetCalibrationError() == KORU::QOR::CalibrationStatus::kSuccess;
}

// The masses of the indices 0 .. pointCount - 1 (none for no points).
std::vector<double> IndexMasses(CCalibrator& calibrator, int32_t pointCount)
{
    std::vector<double> masses;
    // The range passed below includes its last index: 5 points ask for 0 to 4. Without this test 0
    // points would ask for 0 to -1.
    if (pointCount > 0)
    {
        calibrator.IndexRangeToMasses(0, pointCount - 1, masses);
    }
    return masses;
}

void TraceTofValues(const char* prefix, const TOFSpectrumParameters& r)
{
    // The delay is a whole number, and %g in a variable argument list needs a double, hence the
    // cast.
    TraceLevel(0, "%sml1 = %.8g, ml2 = %.8g, ml3 = %.8g, dwell = %.8g, delay = %.8g", prefix, r.ml1, r.ml2,
               r.ml3, r.dw, static_cast<double>(r.delay));
}

// get_ANYbyIoTOF and the record form of get_KITEbyIoTOF.
int32_t LoadWithCalibratorText(const char* loader, const char* rawFolder, const char* number,
                               std::vector<double>* masses, std::vector<double>* intensities,
                               CalibratorSlot* calibrator, TOFSpectrumParameters& record, bool loadRaw)
{
    TraceLevel(0, "Loading data using %s", loader);
    // This test comes before the two texts reach the CIoTOF constructor and before any output is
    // dereferenced.
    if (rawFolder == nullptr || number == nullptr || masses == nullptr || intensities == nullptr ||
        calibrator == nullptr)
    {
        return kCannotRead;
    }
    CIoTOF dataSet(Support::kDotLocation, Support::kDotLocation, rawFolder, number);
    if (!Support::LoadDataSet(dataSet, loadRaw, true))
    {
        return kCannotRead;
    }
    // The record is filled before the calibrator text is read, so it already holds the acquisition
    // values if the reader throws.
    dataSet.GetTOFSpectrumParameters(record);
    *calibrator = std::make_unique<CCalibrator>(Modes::kModeNone);
    // Sized by the point count and zeroed first, because the steps below may leave it as it is:
    // without a usable text, or with a single point, the caller gets these zeros.
    dataSet.m_masses.assign(static_cast<size_t>(dataSet.m_si), 0.0);
    // The comparison is strict: a text of 10 characters is passed over, one of 11 is read.
    if (dataSet.m_calibDefinition.size() > kShortestCalibratorText)
    {
        // A text the reader refuses raises its exception to the caller, who
        // then holds the new facade.
        std::istringstream text(dataSet.m_calibDefinition);
        // If this throws, the two vectors of the caller are still unchanged, since they are
        // assigned only at the end.
        text >> **calibrator;
        TraceLevel(0, "calibration definition streamed");
        if (dataSet.m_si > 1)
        {
            (*calibrator)->IndexRangeToMasses(0, dataSet.m_si - 1, dataSet.m_masses);
        }
    }
    *masses = std::move(dataSet.m_masses);
    *intensities = std::move(dataSet.m_intensities);
    return kSuccess;
}

} // namespace

namespace FolderLoaderSupport
{

bool LoadDataSet(CIoTOF& dataSet, bool loadRaw, bool loadReal)
{
    // Asked before LoadSpec, so that a data set which already reports itself bad is not loaded at
    // all.
    if (dataSet.IsBad())
    {
        TraceLevel(9, " [%s,%i] I'm sorry Mirel, tio is Bad", kTraceSource, __LINE__);
        return false;
    }
    if (dataSet.LoadSpec(loadRaw, loadReal) != kSuccess)
    {
        TraceLevel(9, " [%s,%i] I'm sorry Mirel, I couldn't even load the datafile", kTraceSource, __LINE__);
        return false;
    }
    TraceLevel(0, "Loaded and prepared %d =? %d sample points", dataSet.m_si,
               static_cast<int32_t>(dataSet.m_intensities.size()));
    return true;
}

bool HasUsableTofValues(const CIoTOF& dataSet)
{
    // NaN fails every one of these comparisons, and isfinite is there for infinity. The delay
    // bounds lie one outside the 32-bit range and are themselves excluded, so a fraction at the
    // edge passes: 2147483647.5 is accepted because its whole part 2147483647 still fits, while
    // 2147483648.0 is not.
    const bool usable = dataSet.m_dw > 0.0 && std::isfinite(dataSet.m_dw) && dataSet.m_ml1 > 0.0 &&
                        std::isfinite(dataSet.m_ml1) && dataSet.m_delay > -2147483649.0 &&
                        dataSet.m_delay < 2147483648.0;
    if (!usable)
    {
        TraceLevel(9, "Can't find the required calibration constants!");
    }
    return usable;
}

KORU::QOR::CTOFCalibrationConstants TofConstants(const TOFSpectrumParameters& record)
{
    KORU::QOR::CTOFCalibrationConstants constants;
    constants.delay = record.delay;
    constants.m_timebase = record.dw;
    // The numbering does not run in parallel: c0 takes ML2 and c1 takes ML1. Pairing them by
    // number would give a different time-to-mass relation from that of the mass axis.
    constants.c0 = record.ml2;
    constants.c1 = record.ml1;
    constants.c2 = record.ml3;
    return constants;
}

} // namespace FolderLoaderSupport

int32_t get_ANYbyIoTOF(const char* rawFolder, const char* number, std::vector<double>* masses,
                       std::vector<double>* intensities, CalibratorSlot* calibrator, bool loadRaw)
{
    // The shared helper has to fill a record; this form drops it on return.
    TOFSpectrumParameters record;
    return LoadWithCalibratorText("get_ANYbyIoTOF", rawFolder, number, masses, intensities, calibrator,
                                  record, loadRaw);
}

int32_t get_KITEbyIoTOF(const char* rawFolder, const char* number, std::vector<double>* masses,
                        std::vector<double>* intensities, CalibratorSlot* calibrator,
                        TOFSpectrumParameters* record, bool loadRaw)
{
    // Tested here because the helper takes the record by reference, and a null pointer must not be
    // dereferenced to make one.
    if (record == nullptr)
    {
        return kCannotRead;
    }
    const int32_t status = LoadWithCalibratorText("get_KITEbyIoTOF", rawFolder, number, masses, intensities,
                                                  calibrator, *record, loadRaw);
    // Traced on success only, since a failed load returns before the record is filled.
    if (status == kSuccess)
    {
        TraceTofValues("", *record);
        TraceLevel(0, "parentMass = %.8g", record->parent);
    }
    return status;
}

int32_t get_KITEbyIoTOF(const char* rawFolder, const char* number, std::vector<double>* masses,
                        std::vector<double>* intensities, CalibratorSlot* calibrator, double* parentMass,
                        bool loadRaw)
{
    if (parentMass == nullptr)
    {
        return kCannotRead;
    }
    // Passing the address of a record selects the overload above, which does the loading; only the
    // parent mass is then copied out.
    TOFSpectrumParameters record;
    const int32_t status =
        get_KITEbyIoTOF(rawFolder, number, masses, intensities, calibrator, &record, loadRaw);
    if (status == kSuccess)
    {
        *parentMass = record.parent;
    }
    return status;
}

int32_t get_TOFbyIoTOF(const char* rawFolder, const char* number, std::vector<double>* masses,
                       std::vector<double>* intensities, CalibratorSlot* calibrator, bool dotLocation,
                       bool loadRaw)
{
    if (rawFolder == nullptr || number == nullptr || masses == nullptr || intensities == nullptr ||
        calibrator == nullptr)
    {
        return kCannotRead;
    }
    const char* location = dotLocation ? Support::kDotLocation : "";
    CIoTOF dataSet(location, location, rawFolder, number);
    // The order matters: the TOF values are looked at only once the load has succeeded.
    if (!Support::LoadDataSet(dataSet, loadRaw, true) || !Support::HasUsableTofValues(dataSet))
    {
        return kCannotRead;
    }
    TOFSpectrumParameters record;
    dataSet.GetTOFSpectrumParameters(record);
    TraceTofValues("", record);
    // The calibrator first: constants that do not validate leave every
    // output as it was.
    auto tof = std::make_unique<CCalibrator>(Modes::kModeTOF);
    tof->SetCalibConstants(Support::TofConstants(record));
    if (!Calibrated(*tof))
    {
        TraceLevel(9, "SetCalibConstants failed with %d", static_cast<int32_t>(tof->GetCalibrationError()));
        return kCannotRead;
    }
    // The transform is given the address of the record, which is declared earlier and so outlives
    // it. The same record supplied the calibrator's constants, which keeps the mass axis and the
    // calibrator in agreement.
    CCoTransTOF transform(&record);
    // Writes the axis into the data set, so it has to run before the masses are moved out.
    dataSet.FillMassAxis(transform);
    *masses = std::move(dataSet.m_masses);
    *intensities = std::move(dataSet.m_intensities);
    *calibrator = std::move(tof);
    return kSuccess;
}

void CutAtLowestFrequency(int32_t k, std::vector<double>& masses, std::vector<double>& intensities)
{
    // Handled apart because a negative k turns into a huge unsigned number: -3 would then cut
    // nothing instead of everything.
    if (k < 0)
    {
        masses.clear();
        intensities.clear();
        return;
    }
    // Converted before the 1 is added, so the largest 32-bit k does not overflow. With k = 2 the
    // entries 0, 1 and 2 stay, which makes 3.
    const auto keep = static_cast<size_t>(k) + 1;
    // Without this test resize would lengthen a shorter vector with zeros. Each vector is tested
    // by its own length, as the two may differ.
    if (keep < masses.size())
    {
        masses.resize(keep);
    }
    if (keep < intensities.size())
    {
        intensities.resize(keep);
    }
}

int32_t get_FTMSbyIoTOF(const char* rawFolder, const char* number, std::vector<double>* masses,
                        std::vector<double>* intensities, CalibratorSlot* calibrator, bool loadRaw,
                        bool loadReal)
{
    TraceLevel(0, "get_FTMSbyIoTOF loadFID %d, load1r %d", loadRaw ? 1 : 0, loadReal ? 1 : 0);
    if (rawFolder == nullptr || number == nullptr || masses == nullptr || intensities == nullptr ||
        calibrator == nullptr)
    {
        return kCannotRead;
    }
    CIoTOF dataSet(Support::kDotLocation, Support::kDotLocation, rawFolder, number);
    if (!Support::LoadDataSet(dataSet, loadRaw, loadReal))
    {
        return kCannotRead;
    }
    KORU::QOR::CICRCalibrationConstants constants;
    constants.option = dataSet.m_calmet;
    // The coefficients run in reverse: A takes ML3, B takes ML2 and C takes ML1.
    constants.A = dataSet.m_ml3;
    constants.B = dataSet.m_ml2;
    constants.C = dataSet.m_ml1;
    // Without a TILT line (-1) the flag is set, as for " yes".
    constants.rootFlag = dataSet.m_tilt != 0;
    constants.pointCount = dataSet.m_si;
    constants.lowFrequencyMode = dataSet.m_dm;
    constants.lowFrequency = dataSet.m_frlow;
    constants.bandwidth = dataSet.m_swh;
    auto icr = std::make_unique<CCalibrator>(Modes::kModeICR);
    icr->SetCalibConstants(constants);
    icr->SetIndexOffset(0);
    // Asked after both the constants and the index offset are set, so the status covers the two
    // calls.
    if (!Calibrated(*icr))
    {
        TraceLevel(9, "SetCalibConstants failed with %d", static_cast<int32_t>(icr->GetCalibrationError()));
        return kCannotRead;
    }
    // The full axis is built first and cut afterwards together with the intensities, which keeps
    // entry i of both on the same point.
    std::vector<double> axis = IndexMasses(*icr, dataSet.m_si);
    std::vector<double> values = std::move(dataSet.m_intensities);
    // Raw data is left whole, and so is processed data with any other DM.
    if (!loadRaw && dataSet.m_dm == 1)
    {
        // The mass at the frequency FR_low. A copy of the calibrator finds
        // its index, so that a conversion the calibrator refuses leaves no
        // status behind in the one handed out.
        const double lowest = dataSet.m_ml1 / (dataSet.m_frlow + dataSet.m_ml2);
        CCalibrator probe(*icr);
        // The conversion to a whole number drops a fraction: an index of 7.9 becomes 7 and keeps
        // the first 8 entries.
        CutAtLowestFrequency(static_cast<int32_t>(probe.MassToIndex(lowest)), axis, values);
    }
    *masses = std::move(axis);
    *intensities = std::move(values);
    *calibrator = std::move(icr);
    return kSuccess;
}

int32_t get_PSDbyIoTOF(const char* rawFolder, const char* number, std::vector<double>* masses,
                       std::vector<double>* intensities, CalibratorSlot* calibrator)
{
    if (rawFolder == nullptr || number == nullptr || masses == nullptr || intensities == nullptr ||
        calibrator == nullptr)
    {
        return kCannotRead;
    }
    CIoTOF dataSet(Support::kDotLocation, Support::kDotLocation, rawFolder, number);
    if (!Support::LoadDataSet(dataSet, false, true))
    {
        return kCannotRead;
    }
    TOFSpectrumParameters record;
    dataSet.GetTOFSpectrumParameters(record);
    TraceTofValues("get_PSDbyIoTOF ", record);
    // ML1 and ML2 are the segment's first and last mass; one point has no
    // step between them.
    if (dataSet.m_si < 2)
    {
        return kCannotRead;
    }
    // There is one step fewer than there are points: 5 points from 100 to 200 give 100 / 4 = 25,
    // and index 4 lands on 200. The check for 2 points above keeps the divisor from being 0.
    const double step = (dataSet.m_ml2 - dataSet.m_ml1) / (dataSet.m_si - 1);
    TraceLevel(0, "start, end, dm = %f %f %f", dataSet.m_ml1, dataSet.m_ml2, step);
    auto linear = std::make_unique<CCalibrator>(Modes::kModeLinear);
    // The first argument is the mass at index 0, the second the step per index.
    linear->SetCalibConstants(KORU::QOR::CLinearCalibrationConstants(dataSet.m_ml1, step));
    if (!Calibrated(*linear))
    {
        TraceLevel(9, "SetCalibConstants failed with %d",
                   static_cast<int32_t>(linear->GetCalibrationError()));
        return kCannotRead;
    }
    *masses = IndexMasses(*linear, dataSet.m_si);
    *intensities = std::move(dataSet.m_intensities);
    *calibrator = std::move(linear);
    return kSuccess;
}

} // namespace KORU::QOR::UNSUPPORTED
