#include "toolbox/calibration/CalibSerializationFactory.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/CalibratorImp.h"
#include "toolbox/calibration/HPCData.h"
#include "toolbox/calibration/ICRCalibrationConstants.h"
#include "toolbox/calibration/KITECalibrationConstants.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/MassAxisFilterSlot.h"
#include "toolbox/calibration/PSDCalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/QORException.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>

namespace KORU::QOR
{

namespace
{

// While a creator runs it owns the facade; an exception deletes it.
using FacadePtr = std::unique_ptr<CCalibrator>;

ICalibSerialization* Handout(FacadePtr facade)
{
    return facade.release();
}

FacadePtr WithConstants(int32_t mode, const CCalibrationConstants& constants)
{
    auto facade = std::make_unique<CCalibrator>(5u);
    facade->SetCalibrationMode(mode);
    facade->SetCalibConstants(constants);
    return facade;
}

// The factory's HPC arguments come as (coefficients, c0, c2, ...); the
// record's constructor takes c2 before c0.
FacadePtr WithHPC(FacadePtr facade, const std::vector<double>& coefficients, double c0, double c2,
                  double minMass, double maxMass, bool use)
{
    facade->SetHPCData(CHPCData(coefficients, c2, c0, minMass, maxMass, use));
    return facade;
}

CTOFCalibrationConstants TOF(double delay, double timebase, double c0, double c1, double c2)
{
    CTOFCalibrationConstants constants;
    constants.delay = delay;
    constants.m_timebase = timebase;
    constants.c0 = c0;
    constants.c1 = c1;
    constants.c2 = c2;
    return constants;
}

// Whether the first axis value lies further below index 0 than the delay
// allows.
bool BelowIndexZero(double d, double delay)
{
    return !std::isfinite(d) || (d < 0.0 && -d > delay + 1.0);
}

// A fit to a window far from m = 0 puts the time of m = 0 (c0) many
// indices before the first point, further than the TOF constants allow
// (|c0| <= c1). The fit fixes only the difference of c0 and the delay
// (raw = delay + timebase * index = c0 + ...): when the fit was refused for
// its constants, its offset moves into the delay (delay - c0, c0 = 0, c1
// and c2 as fitted), which keeps the fitted relation of index and mass. A
// second fit from that delay would give the same in exact arithmetic, but
// its own rounding would leave a c0 that on a narrow window of many points
// comes near the small c1 of such a window. True when the moved constants
// are valid.
bool MoveOffsetIntoDelay(CCalibrator& facade)
{
    if (facade.GetCalibrationError() != CalibrationStatus::kInvalidConstants)
    {
        return false;
    }
    CTOFCalibrationConstants fitted;
    facade.GetCalibConstants(fitted);
    if (!std::isfinite(fitted.c0) || !std::isfinite(fitted.delay) || !(fitted.c1 > 0.0) ||
        !(std::fabs(fitted.c0) > fitted.c1))
    {
        return false;
    }
    fitted.delay -= fitted.c0;
    fitted.c0 = 0.0;
    facade.SetCalibConstants(fitted);
    return facade.GetCalibrationError() == CalibrationStatus::kSuccess;
}

// The step of the decimals that every value of the axis carries (10^-k
// for an axis printed with k decimals), or 0 when the values are not all
// multiples of one such step. A value counts as a multiple of 10^-k when
// v * 10^k lies within the error of reading and scaling a double of a whole
// number; a value so large that every double near it passes tells nothing
// and does not decide.
double DecimalStep(const std::vector<double>& values)
{
    double scale = 1.0;
    for (int digits = 0; digits <= 15; ++digits, scale *= 10.0)
    {
        const auto isMultiple = [scale](double v)
        {
            const double scaled = v * scale;
            const double error = 4.0 * std::numeric_limits<double>::epsilon() * std::fabs(scaled);
            return error > 0.01 || std::fabs(scaled - std::nearbyint(scaled)) <= error;
        };
        if (std::all_of(values.begin(), values.end(), isMultiple))
        {
            return 1.0 / scale;
        }
    }
    return 0.0;
}

// Whether v is a value of single precision.
bool IsSingle(double v)
{
    return std::fabs(v) <= std::numeric_limits<float>::max() &&
           static_cast<double>(static_cast<float>(v)) == v;
}

// The step of single precision at the single value v.
double SingleStep(double v)
{
    const float f = static_cast<float>(v);
    return static_cast<double>(std::nextafter(f, std::numeric_limits<float>::infinity())) -
           static_cast<double>(f);
}

// Whether the masses handed back are the caller's kept masses. Each may lie
// 1e-9 relative from its own (noise in the last digits of an axis computed
// elsewhere) and further by what the rounding of the caller's axis
// explains: its decimals, or single precision when every value is a float.
// Of two rounding steps, half a step is the rounding itself, the rest the
// fit to rounded values. The fit carries the rounding of the largest mass
// M to a mass m scaled by sqrt(m / M), as times of flight go with the root
// of the mass: where the steps grow with the mass, that share, not the
// local step, bounds the fit near the low end. Never further than half the
// way to a neighbour: each mass still names its own point.
bool AreTheCallersMasses(const std::vector<double>& kept, const std::vector<double>& handedBack)
{
    if (handedBack.size() != kept.size() || kept.empty())
    {
        return false;
    }
    const double decimalStep = DecimalStep(kept);
    const bool singles = std::all_of(kept.begin(), kept.end(), IsSingle);
    const auto roundingAt = [&](double m)
    { return singles ? std::max(decimalStep, SingleStep(m)) : decimalStep; };
    const double largest = *std::max_element(kept.begin(), kept.end());
    const double largestRounding = roundingAt(largest);
    for (size_t i = 0; i < kept.size(); ++i)
    {
        const double m = kept[i];
        const double rounding = std::max(roundingAt(m), std::sqrt(m / largest) * largestRounding);
        double tolerance = 1e-9 * m + 2.0 * rounding;
        if (i > 0)
        {
            tolerance = std::min(tolerance, 0.5 * std::fabs(m - kept[i - 1]));
        }
        if (i + 1 < kept.size())
        {
            tolerance = std::min(tolerance, 0.5 * std::fabs(kept[i + 1] - m));
        }
        if (!(std::fabs(handedBack[i] - m) <= tolerance))
        {
            return false;
        }
    }
    return true;
}

FacadePtr PSDFacadeOf(const std::vector<unsigned char>& bytes, CPSDCalibrationConstants& constants)
{
    FacadePtr facade = CCalibrator::CreateFromBinaryState(bytes);
    if (!facade || facade->GetCalibrationMode() != CalibrationModes::kModePSD)
    {
        throw CQORBaseException(1114);
    }
    facade->GetCalibConstants(constants);
    return facade;
}

} // namespace

ICalibSerialization* CalibSerializationFactory::CreateFromText(const std::string& text)
{
    auto facade = std::make_unique<CCalibrator>(5u);
    std::stringstream stream(text, std::ios::in | std::ios::out);
    stream >> *facade;
    return Handout(std::move(facade));
}

ICalibSerialization* CalibSerializationFactory::CreateFromBinaryState(const std::vector<unsigned char>& bytes)
{
    return Handout(CCalibrator::CreateFromBinaryState(bytes));
}

void CalibSerializationFactory::Destroy(ICalibSerialization* object)
{
    delete object;
}

ICalibSerialization* CalibSerializationFactory::CreateFromQelQuickInfo(uint16_t typeCode, uint16_t hpcFlag,
                                                                       const std::vector<unsigned char>& body)
{
    return Handout(CCalibrator::CreateFromSplitState(typeCode, hpcFlag, body));
}

// A TOF facade fitted to the positive axis values by index, with the
// spectrum put onto its index grid through the step that the sequences
// library puts in MassAxisFilterSlot.h.
ICalibSerialization* CalibSerializationFactory::CreateFromMassAxis(std::vector<double>& axis,
                                                                   std::vector<double>& intensities)
{
    // The intensities are read by the axis's positions.
    if (intensities.size() < axis.size())
    {
        return nullptr;
    }
    std::vector<double> x;
    std::vector<double> y;
    for (size_t i = 0; i < axis.size(); ++i)
    {
        if (axis[i] > 0.0)
        {
            x.push_back(axis[i]);
            y.push_back(intensities[i]);
        }
    }
    if (x.empty() || x.size() > std::numeric_limits<uint32_t>::max())
    {
        return nullptr;
    }
    std::vector<uint32_t> indices(x.size());
    for (size_t i = 0; i < indices.size(); ++i)
    {
        indices[i] = static_cast<uint32_t>(i);
    }
    CTOFCalibrationConstants constants = TOF(0.0, 1.0, 0.0, 1.0, 0.0);
    auto facade = std::make_unique<CCalibrator>(1u);
    facade->SetCalibConstants(constants);
    if (!facade->Calibrate(indices, x, 2) && !MoveOffsetIntoDelay(*facade))
    {
        return nullptr;
    }
    // The first fit started from delay 0, and a delay that took up its
    // offset moves no index: the first axis value may lie 1 below index 0.
    double d = facade->MassToDIndex(x[0]);
    if (BelowIndexZero(d, 0.0))
    {
        if (!(std::fabs(d) < static_cast<double>(std::numeric_limits<int32_t>::max() - 2)))
        {
            return nullptr;
        }
        constants = TOF(2.0 - static_cast<double>(static_cast<int32_t>(d)), 1.0, 0.0, 1.0, 0.0);
        facade->SetCalibConstants(constants);
        const bool fitted = facade->Calibrate(indices, x, 2);
        d = facade->MassToDIndex(x[0]);
        if (!fitted || BelowIndexZero(d, constants.delay))
        {
            return nullptr;
        }
    }
    // The grid is the calibration's own index grid from the first kept
    // point. Only the caller's spectrum on its own axis is handed back: the
    // same length, each mass the caller's. An axis that no TOF calibration
    // follows gives a grid of other masses: a descending one, for example,
    // whose grid ascends, as every TOF calibration's masses do.
    const std::vector<double> kept = x;
    const MassAxisFilterStep step = GetMassAxisFilterStep();
    if (step == nullptr || !step(*facade, x, y) || y.size() != kept.size() || !AreTheCallersMasses(kept, x))
    {
        return nullptr;
    }
    axis = std::move(x);
    intensities = std::move(y);
    return facade.release();
}

ICalibSerialization* CalibSerializationFactory::CreateFromHalberdConstants(const double& startPoint,
                                                                           const double& samplingRate)
{
    CHalberdCalibrationConstants constants;
    constants.c0 = 0.0;
    constants.c1 = 1.0;
    constants.c2 = 0.0;
    constants.startPoint = startPoint;
    constants.samplingRate = samplingRate;
    return Handout(WithConstants(2, constants));
}

ICalibSerialization* CalibSerializationFactory::CreateFromLinearConstantsWithHPC(
    const double& intercept, const double& slope, const std::vector<double>& hpcCoefficients,
    const double& hpcC0, const double& hpcC2, const double& minMass, const double& maxMass, bool use)
{
    return Handout(WithHPC(WithConstants(4, CLinearCalibrationConstants(intercept, slope)), hpcCoefficients,
                           hpcC0, hpcC2, minMass, maxMass, use));
}

ICalibSerialization* CalibSerializationFactory::CreateFromLinearConstants(const double& intercept,
                                                                          const double& slope)
{
    return Handout(WithConstants(4, CLinearCalibrationConstants(intercept, slope)));
}

ICalibSerialization* CalibSerializationFactory::CreateFromIcrConstants(
    const int32_t& pointCount, const int32_t& calibMode, const int32_t& lowFrequencyMode, bool rootFlag,
    const double& lowFrequency, const double& bandwidth, const double& a, const double& b, const double& c)
{
    CICRCalibrationConstants constants;
    constants.pointCount = pointCount;
    constants.option = calibMode;
    constants.lowFrequencyMode = lowFrequencyMode;
    constants.rootFlag = rootFlag;
    constants.lowFrequency = lowFrequency;
    constants.bandwidth = bandwidth;
    constants.A = a;
    constants.B = b;
    constants.C = c;
    return Handout(WithConstants(3, constants));
}

ICalibSerialization* CalibSerializationFactory::CreateFromTofConstantsWithHPC(
    const double& delay, const double& timebase, const double& c0, const double& c1, const double& c2,
    const std::vector<double>& hpcCoefficients, const double& hpcC0, const double& hpcC2,
    const double& minMass, const double& maxMass, bool use)
{
    return Handout(WithHPC(WithConstants(1, TOF(delay, timebase, c0, c1, c2)), hpcCoefficients, hpcC0, hpcC2,
                           minMass, maxMass, use));
}

ICalibSerialization* CalibSerializationFactory::CreateFromTofConstants(const double& delay,
                                                                       const double& timebase,
                                                                       const double& c0, const double& c1,
                                                                       const double& c2)
{
    return Handout(WithConstants(1, TOF(delay, timebase, c0, c1, c2)));
}

ICalibSerialization*
CalibSerializationFactory::CreateWithPsdType1Coefficients(const std::vector<unsigned char>& bytes,
                                                          const std::vector<double>& w)
{
    CPSDCalibrationConstants constants;
    FacadePtr facade = PSDFacadeOf(bytes, constants);
    CTOFCalibrationConstants tof;
    std::vector<double> oldW;
    double a = 0.0, b = 0.0, c = 0.0;
    int32_t start = 0, end = 0;
    constants.GetType1Parameters(tof, oldW, a, b, c, start, end);
    constants.SetType1(tof, w, a, b, c, start, end);
    facade->SetCalibConstants(constants);
    return Handout(std::move(facade));
}

ICalibSerialization* CalibSerializationFactory::CreateFromPsdConstantsWithHPC(
    const double& delay, const double& timebase, const double& c0, const double& c1, const double& c2,
    const double& a, const double& b, const double& c, int32_t start, int32_t end,
    const std::vector<double>& w, const std::vector<double>& hpcCoefficients, const double& hpcC0,
    const double& hpcC2, const double& minMass, const double& maxMass, bool use)
{
    FacadePtr facade(static_cast<CCalibrator*>(
        CreateFromPsdConstants(delay, timebase, c0, c1, c2, a, b, c, start, end, w)));
    return Handout(WithHPC(std::move(facade), hpcCoefficients, hpcC0, hpcC2, minMass, maxMass, use));
}

ICalibSerialization*
CalibSerializationFactory::CreateFromPsdConstants(const double& delay, const double& timebase,
                                                  const double& c0, const double& c1, const double& c2,
                                                  const double& a, const double& b, const double& c,
                                                  int32_t start, int32_t end, const std::vector<double>& w)
{
    CPSDCalibrationConstants constants;
    const CTOFCalibrationConstants tof = TOF(delay, timebase, c0, c1, c2);
    if (!w.empty())
    {
        constants.SetType1(tof, w, a, b, c, start, end);
    }
    else
    {
        constants.SetType3(tof, a, b, c, start, end);
    }
    return Handout(WithConstants(6, constants));
}

ICalibSerialization* CalibSerializationFactory::CreateWithPsdType2Coefficients(
    const std::vector<unsigned char>& bytes, const std::vector<double>& w, const std::vector<double>& u)
{
    CPSDCalibrationConstants constants;
    FacadePtr facade = PSDFacadeOf(bytes, constants);
    CTOFCalibrationConstants tof;
    std::vector<double> oldW, oldU;
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    int32_t start = 0, end = 0;
    constants.GetType2Parameters(tof, oldW, oldU, a, b, c, d, start, end);
    constants.SetType2(tof, w, u, a, b, c, d, start, end);
    facade->SetCalibConstants(constants);
    return Handout(std::move(facade));
}

ICalibSerialization* CalibSerializationFactory::CreateFromPsdType2ConstantsWithHPC(
    const double& delay, const double& timebase, const double& c0, const double& c1, const double& c2,
    const double& a, const double& b, const double& c, const double& d, int32_t start, int32_t end,
    const std::vector<double>& w, const std::vector<double>& u, const std::vector<double>& hpcCoefficients,
    const double& hpcC0, const double& hpcC2, const double& minMass, const double& maxMass, bool use)
{
    FacadePtr facade(static_cast<CCalibrator*>(
        CreateFromPsdType2Constants(delay, timebase, c0, c1, c2, a, b, c, d, start, end, w, u)));
    return Handout(WithHPC(std::move(facade), hpcCoefficients, hpcC0, hpcC2, minMass, maxMass, use));
}

ICalibSerialization* CalibSerializationFactory::CreateFromPsdType2Constants(
    const double& delay, const double& timebase, const double& c0, const double& c1, const double& c2,
    const double& a, const double& b, const double& c, const double& d, int32_t start, int32_t end,
    const std::vector<double>& w, const std::vector<double>& u)
{
    CPSDCalibrationConstants constants;
    constants.SetType2(TOF(delay, timebase, c0, c1, c2), w, u, a, b, c, d, start, end);
    return Handout(WithConstants(6, constants));
}

ICalibSerialization* CalibSerializationFactory::CreateFromKiteConstantsWithHPC(
    const double& delay, const double& timebase, const double& c0, const double& c1, const double& c2,
    const double& parentMass, const double& tKite, const std::vector<double>& coefficients,
    const double& calibrationParentMass, const double& rangeLow, const double& rangeHigh, int32_t tofOption1,
    int32_t tofOption2, const std::vector<double>& hpcCoefficients, const double& hpcC0, const double& hpcC2,
    const double& minMass, const double& maxMass, bool use)
{
    FacadePtr facade(static_cast<CCalibrator*>(
        CreateFromKiteConstants(delay, timebase, c0, c1, c2, parentMass, tKite, coefficients,
                                calibrationParentMass, rangeLow, rangeHigh, tofOption1, tofOption2)));
    return Handout(WithHPC(std::move(facade), hpcCoefficients, hpcC0, hpcC2, minMass, maxMass, use));
}

ICalibSerialization* CalibSerializationFactory::CreateFromKiteConstants(
    const double& delay, const double& timebase, const double& c0, const double& c1, const double& c2,
    const double& parentMass, const double& tKite, const std::vector<double>& coefficients,
    const double& calibrationParentMass, const double& rangeLow, const double& rangeHigh, int32_t tofOption1,
    int32_t tofOption2)
{
    CKITECalibrationConstants constants;
    constants.SetTOFConstants(TOF(delay, timebase, c0, c1, c2), parentMass, tKite, tofOption1, tofOption2,
                              false);
    constants.SetCalibration(coefficients, calibrationParentMass, rangeLow, rangeHigh);
    return Handout(WithConstants(7, constants));
}

IRefCalibKey* CalibSerializationFactory::CreateRefCalibKey(const std::vector<unsigned char>& bytes)
{
    return CCalibratorImp::CreateFromBinaryState(bytes).release();
}

void CalibSerializationFactory::DestroyRefCalibKey(IRefCalibKey* key)
{
    delete key;
}

} // namespace KORU::QOR
