/*
 * Corrects time-of-flight constants for temperature. A factor f, 1 plus a millionth of the
 * weighted differences between calibration and measured temperatures, multiplies c1 and divides c2
 * and, in the TOF2 variant, c3. The setters and Rebase first fill the shared state through the
 * Assign methods and then call UpdateEffectiveConstants, which applies f in place; upToDate keeps
 * it from being applied twice. The Ref fields hold the constants at the calibration temperatures.
 * The two variants number their compensation modes differently, so the conversions between them
 * translate the mode.
 */
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"

#include "toolbox/calibration/ConstantsEquality.h"
#include "toolbox/calibration/ConstantsText.h"
#include "toolbox/calibration/VectorDoubleText.h"

#include <cmath>

namespace KORU::QOR
{

using namespace ConstantsEquality;
using namespace ConstantsText;

namespace
{

// Bound for |f|, tested before anything is divided by f. At or below it the constants are left as
// they are.
constexpr double kSmallestFactor = 1e-8;

// Sum over the factors of (TempCalib[i] - Meas[i]) * Factor[i]; false when
// a temperature vector is shorter than the factor vector.
bool SensorSum(const std::vector<double>& tempCalib, const std::vector<double>& meas,
               const std::vector<double>& factor, double& sum)
{
    // Longer temperature vectors are accepted and their surplus entries ignored. An empty factor
    // vector gives sum 0 and true, hence f = 1. On false, sum is not written.
    if (tempCalib.size() < factor.size() || meas.size() < factor.size())
    {
        return false;
    }
    sum = 0.0;
    for (size_t i = 0; i < factor.size(); ++i)
    {
        sum += (tempCalib[i] - meas[i]) * factor[i];
    }
    return true;
}

// Stands in for a missing sensor value, so that the one-value text form has a number in each of
// its three places.
double First(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : v.front();
}

// Reads the three vectors of a several-sensor mode, or one double each.
void ReadVectors(std::istream& is, bool asVectors, std::vector<double>& tempCalib, std::vector<double>& meas,
                 std::vector<double>& factor)
{
    if (asVectors)
    {
        is >> tempCalib >> meas >> factor;
        return;
    }
    // After this form each vector has exactly one element, whatever it held before. A vector that
    // was empty when written therefore comes back as {0.0}. The result of ReadField is not looked
    // at here; the callers check the stream at their end.
    for (std::vector<double>* v : {&tempCalib, &meas, &factor})
    {
        v->resize(1);
        ReadField(is, (*v)[0]);
    }
}

// Counterpart of ReadVectors: both sides must derive asVectors from the same normalised mode, or
// the reader would take the fields apart wrongly. In the one-value form just the first sensor is
// kept.
void WriteVectors(std::ostream& os, bool asVectors, const std::vector<double>& tempCalib,
                  const std::vector<double>& meas, const std::vector<double>& factor)
{
    if (asVectors)
    {
        os << tempCalib << " " << meas << " " << factor << " ";
    }
    else
    {
        os << First(tempCalib) << " " << First(meas) << " " << First(factor) << " ";
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Shared part

template <class TEffective>
bool CTemperatureCompensatedConstants<TEffective>::SharedEquals(
    const CTemperatureCompensatedConstants& other) const
{
    // upToDate is compared too, so an object whose correction is still pending differs from one
    // with the same numbers that is already marked as done.
    return BaseEquals(other) && effective == other.effective && SameVector(TempCalib, other.TempCalib) &&
           SameVector(Meas, other.Meas) && SameVector(Factor, other.Factor) && Same(c0Ref, other.c0Ref) &&
           Same(c1Ref, other.c1Ref) && Same(c2Ref, other.c2Ref) && upToDate == other.upToDate &&
           compensationMode == other.compensationMode;
}

// Takes cc as both effective and reference constants. With ccAreEffective the correction is
// already contained in cc, so upToDate starts true and a later update leaves them alone;
// SetCompensation then corrects the references. Otherwise cc are the references and the update
// derives the effective values.
template <class TEffective>
void CTemperatureCompensatedConstants<TEffective>::AssignCompensation(const TEffective& cc,
                                                                      bool ccAreEffective, int32_t mode,
                                                                      const std::vector<double>& tempCalib,
                                                                      const std::vector<double>& meas,
                                                                      const std::vector<double>& factor)
{
    effective = cc;
    TempCalib = tempCalib;
    Meas = meas;
    Factor = factor;
    c0Ref = cc.c0;
    c1Ref = cc.c1;
    c2Ref = cc.c2;
    upToDate = ccAreEffective;
    compensationMode = mode;
}

// Stores temperatures without a compensation: the constants count as final, and the references are
// zeroed.
template <class TEffective>
void CTemperatureCompensatedConstants<TEffective>::AssignMeasurement(const TEffective& cc,
                                                                     const std::vector<double>& meas,
                                                                     int32_t mode)
{
    effective = cc;
    compensationMode = mode;
    // Zeros in the length of meas satisfy the size test in SensorSum, and any factor computed from
    // them is 1.
    TempCalib.assign(meas.size(), 0.0);
    Factor.assign(meas.size(), 0.0);
    Meas = meas;
    c0Ref = c1Ref = c2Ref = 0.0;
    upToDate = true;
}

// Makes the state of src the new reference point: its measured temperatures become the calibration
// temperatures and its effective constants the references. With src.Meas = {25}, newMeas = {27}
// and Factor = {10}, the next update in a mode that computes a factor uses f = (25 - 27) * 10 /
// 1e6 + 1 = 0.99998.
template <class TEffective>
void CTemperatureCompensatedConstants<TEffective>::AssignRebase(const CTemperatureCompensatedConstants& src,
                                                                const std::vector<double>& newMeas)
{
    effective = src.effective;
    TempCalib = src.Meas;
    Meas = newMeas;
    Factor = src.Factor;
    c0Ref = src.effective.c0;
    c1Ref = src.effective.c1;
    c2Ref = src.effective.c2;
    upToDate = false;
    compensationMode = src.compensationMode;
}

// The member templates are defined in this source file, so other translation units link against
// these two instantiations. A further constants type needs its own line here.
template class CTemperatureCompensatedConstants<CTOFCalibrationConstants>;
template class CTemperatureCompensatedConstants<CTOF2CalibrationConstants>;

// ---------------------------------------------------------------------------
// TOF variant

CTOFTemperatureCompensatedCalibrationConstants::CTOFTemperatureCompensatedCalibrationConstants() = default;

CTOFTemperatureCompensatedCalibrationConstants::CTOFTemperatureCompensatedCalibrationConstants(
    const CTOF2TemperatureCompensatedCalibrationConstants& tof2)
{
    *this = tof2;
}

// Copies the effective constants one by one, since the TOF type has no assignment from TOF2. c3,
// dm and their references have no place here and are dropped.
CTOFTemperatureCompensatedCalibrationConstants& CTOFTemperatureCompensatedCalibrationConstants::operator=(
    const CTOF2TemperatureCompensatedCalibrationConstants& tof2)
{
    option = tof2.option;
    effective.option = tof2.effective.option;
    effective.delay = tof2.effective.delay;
    effective.m_timebase = tof2.effective.m_timebase;
    effective.c0 = tof2.effective.c0;
    effective.c1 = tof2.effective.c1;
    effective.c2 = tof2.effective.c2;
    TempCalib = tof2.TempCalib;
    Meas = tof2.Meas;
    Factor = tof2.Factor;
    upToDate = tof2.upToDate;
    c0Ref = tof2.c0Ref;
    c1Ref = tof2.c1Ref;
    c2Ref = tof2.c2Ref;
    // Mode 0 stays 0, 1 becomes 2, and any other value becomes 1. In this class mode 1 computes a
    // factor and mode 2 does not; in the TOF2 class mode 2 computes one and mode 1 does not.
    compensationMode = tof2.compensationMode == 0 ? 0 : (tof2.compensationMode == 1 ? 2 : 1);
    return *this;
}

std::unique_ptr<CCalibrationConstants> CTOFTemperatureCompensatedCalibrationConstants::Clone() const
{
    return std::make_unique<CTOFTemperatureCompensatedCalibrationConstants>(*this);
}

bool CTOFTemperatureCompensatedCalibrationConstants::operator==(
    const CTOFTemperatureCompensatedCalibrationConstants& other) const
{
    return SharedEquals(other);
}

// Mode 1 uses the first sensor alone, mode 3 sums over all factors. Any other mode, or vectors
// that are too short, gives false and leaves f untouched. Two sensors with differences -2 and 1
// and factors 10 and 5 sum to -15, so f = 0.999985.
bool CTOFTemperatureCompensatedCalibrationConstants::ComputeFactor(double& f) const
{
    if (compensationMode == 1)
    {
        if (Factor.empty() || TempCalib.empty() || Meas.empty())
        {
            return false;
        }
        f = (TempCalib[0] - Meas[0]) * Factor[0] / 1e6 + 1.0;
        return true;
    }
    if (compensationMode == 3)
    {
        double sum = 0.0;
        if (!SensorSum(TempCalib, Meas, Factor, sum))
        {
            return false;
        }
        f = sum / 1e6 + 1.0;
        return true;
    }
    return false;
}

void CTOFTemperatureCompensatedCalibrationConstants::UpdateEffectiveConstants()
{
    // The update scales effective in place, so a second pass would apply f again.
    if (upToDate)
    {
        return;
    }
    double f = 1.0;
    // Without a factor there is nothing to apply; the constants count as final as they stand.
    if (!ComputeFactor(f))
    {
        upToDate = true;
        return;
    }
    // When f is too small, upToDate stays false and a later call evaluates the factor again.
    if (std::fabs(f) > kSmallestFactor)
    {
        // In the relation time = c0 + sqrt(1e12 / c1 |m|) + c2 |m|, multiplying c1 and dividing c2
        // by f both amount to replacing m with m / f, so the two must change together. With f =
        // 1.25, c1 = 4 becomes 5 and c2 = 2 becomes 1.6.
        effective.c1 = f * effective.c1;
        effective.c2 = effective.c2 / f;
        upToDate = true;
    }
}

void CTOFTemperatureCompensatedCalibrationConstants::SetCompensation(const CTOFCalibrationConstants& cc,
                                                                     bool ccAreEffective, int32_t mode,
                                                                     const std::vector<double>& tempCalib,
                                                                     const std::vector<double>& meas,
                                                                     const std::vector<double>& factor)
{
    AssignCompensation(cc, ccAreEffective, mode, tempCalib, meas, factor);
    double f = 1.0;
    // Effective constants were given, so the references are found by undoing the update: with f =
    // 1.25, c1 = 5 gives c1Ref = 4 and c2 = 1.6 gives c2Ref = 2. ComputeFactor reads the members,
    // so AssignCompensation has to run first.
    if (ccAreEffective && ComputeFactor(f) && std::fabs(f) > kSmallestFactor)
    {
        c1Ref = c1Ref / f;
        c2Ref = f * c2Ref;
    }
    // Returns at once when ccAreEffective, because upToDate is already true.
    UpdateEffectiveConstants();
}

void CTOFTemperatureCompensatedCalibrationConstants::SetMeasurement(const CTOFCalibrationConstants& cc,
                                                                    const std::vector<double>& meas,
                                                                    int32_t mode)
{
    AssignMeasurement(cc, meas, mode);
    UpdateEffectiveConstants();
}

void CTOFTemperatureCompensatedCalibrationConstants::Rebase(
    const CTOFTemperatureCompensatedCalibrationConstants& source, const std::vector<double>& newMeas)
{
    const CTOFTemperatureCompensatedCalibrationConstants src = source; // the source may be this object
    AssignRebase(src, newMeas);
    // AssignRebase cleared upToDate, so this applies the factor for the new temperatures.
    UpdateEffectiveConstants();
}

bool CTOFTemperatureCompensatedCalibrationConstants::GetCompensation(int32_t& mode,
                                                                     std::vector<double>& tempCalib,
                                                                     std::vector<double>& factor, double& c0r,
                                                                     double& c1r, double& c2r) const
{
    mode = compensationMode;
    tempCalib = TempCalib;
    factor = Factor;
    c0r = c0Ref;
    c1r = c1Ref;
    c2r = c2Ref;
    // For mode 0 a mode is derived from the number of factors: none gives 2, one gives 1, more
    // give 3. Unequal vector lengths give false, with the outputs already filled and mode left at
    // 0. The stored mode is not changed.
    if (mode == 0)
    {
        if (Factor.size() != TempCalib.size())
        {
            return false;
        }
        mode = Factor.empty() ? 2 : (Factor.size() == 1 ? 1 : 3);
    }
    return true;
}

std::ostream& CTOFTemperatureCompensatedCalibrationConstants::WriteText(
    std::ostream& os, const CTOFTemperatureCompensatedCalibrationConstants& cc)
{
    os << "V1.0CTOFTemperatureCompensatedCalibrationConstants ";
    os.precision(kScalarPrecision);
    CTOFCalibrationConstants::WriteText(os, cc.effective);
    // Values outside 1 to 3 are written as 0. The result also selects the layout of the vectors:
    // lists for mode 3, single values for the rest.
    const int32_t mode = (cc.compensationMode >= 1 && cc.compensationMode <= 3) ? cc.compensationMode : 0;
    os << mode << " ";
    WriteVectors(os, mode == 3, cc.TempCalib, cc.Meas, cc.Factor);
    os << cc.c0Ref << " " << cc.c1Ref << " " << cc.c2Ref << " " << (cc.upToDate ? "1" : "0") << " ";
    return os;
}

std::istream&
CTOFTemperatureCompensatedCalibrationConstants::ReadText(std::istream& is,
                                                         CTOFTemperatureCompensatedCalibrationConstants& cc)
{
    const std::string tag = ReadWord(is);
    // The second tag is also accepted by the TOF2 reader. The tag of the nested constants then
    // decides, as each nested reader rejects the other type.
    if (tag != "V1.0CTOFTemperatureCompensatedCalibrationConstants" && tag != "V1.0CWexaCalibrationConstants")
    {
        ThrowIncomplete();
    }
    CTOFCalibrationConstants::ReadText(is, cc.effective);
    int32_t mode = 0;
    ReadField(is, mode);
    // The mode must be normalised before ReadVectors, which depends on it for the layout.
    cc.compensationMode = (mode >= 1 && mode <= 3) ? mode : 0;
    ReadVectors(is, cc.compensationMode == 3, cc.TempCalib, cc.Meas, cc.Factor);
    ReadField(is, cc.c0Ref) && ReadField(is, cc.c1Ref) && ReadField(is, cc.c2Ref);
    int32_t up = 0;
    // Only the value 1 means up to date. No update runs here: effective comes from the text as
    // stored, and a pending correction stays pending.
    if (ReadField(is, up))
    {
        cc.upToDate = up == 1;
    }
    CheckStream(is);
    return is;
}

// ---------------------------------------------------------------------------
// TOF2 variant

CTOF2TemperatureCompensatedCalibrationConstants::CTOF2TemperatureCompensatedCalibrationConstants() = default;

CTOF2TemperatureCompensatedCalibrationConstants::CTOF2TemperatureCompensatedCalibrationConstants(
    const CTOFTemperatureCompensatedCalibrationConstants& tof)
{
    *this = tof;
}

CTOF2TemperatureCompensatedCalibrationConstants& CTOF2TemperatureCompensatedCalibrationConstants::operator=(
    const CTOFTemperatureCompensatedCalibrationConstants& tof)
{
    option = tof.option;
    // Uses the assignment from TOF constants, which also sets c3 and dm of effective to 0.0.
    effective = tof.effective;
    TempCalib = tof.TempCalib;
    Meas = tof.Meas;
    Factor = tof.Factor;
    upToDate = tof.upToDate;
    c0Ref = tof.c0Ref;
    c1Ref = tof.c1Ref;
    c2Ref = tof.c2Ref;
    c3Ref = 0.0;
    dmRef = 0.0;
    // Modes 1 and 3 both become 2, the summing mode here. For a single sensor the sum has one
    // term, so the factor matches that of TOF mode 1. Mode 2 becomes 1, which computes no factor.
    compensationMode = tof.compensationMode == 0 ? 0 : (tof.compensationMode == 2 ? 1 : 2);
    return *this;
}

std::unique_ptr<CCalibrationConstants> CTOF2TemperatureCompensatedCalibrationConstants::Clone() const
{
    return std::make_unique<CTOF2TemperatureCompensatedCalibrationConstants>(*this);
}

bool CTOF2TemperatureCompensatedCalibrationConstants::operator==(
    const CTOF2TemperatureCompensatedCalibrationConstants& other) const
{
    return SharedEquals(other) && Same(c3Ref, other.c3Ref) && Same(dmRef, other.dmRef);
}

// Modes 2 and 3 are treated alike, both summing over all factors; one sensor is just a sum of one
// term. f is written only on success.
bool CTOF2TemperatureCompensatedCalibrationConstants::ComputeFactor(double& f) const
{
    if (compensationMode != 2 && compensationMode != 3)
    {
        return false;
    }
    double sum = 0.0;
    if (!SensorSum(TempCalib, Meas, Factor, sum))
    {
        return false;
    }
    f = sum * 1e-6 + 1.0;
    return true;
}

void CTOF2TemperatureCompensatedCalibrationConstants::UpdateEffectiveConstants()
{
    if (upToDate)
    {
        return;
    }
    double f = 1.0;
    if (!ComputeFactor(f))
    {
        upToDate = true;
        return;
    }
    // Same rule as in the TOF variant, with c3 divided by f like c2. c0 and dm do not depend on
    // the temperature factor.
    if (std::fabs(f) > kSmallestFactor)
    {
        effective.c1 = f * effective.c1;
        effective.c2 = effective.c2 / f;
        effective.c3 = effective.c3 / f;
        upToDate = true;
    }
}

void CTOF2TemperatureCompensatedCalibrationConstants::SetCompensation(const CTOF2CalibrationConstants& cc,
                                                                      bool ccAreEffective, int32_t mode,
                                                                      const std::vector<double>& tempCalib,
                                                                      const std::vector<double>& meas,
                                                                      const std::vector<double>& factor)
{
    AssignCompensation(cc, ccAreEffective, mode, tempCalib, meas, factor);
    // AssignCompensation covers c0 to c2 only, so the other two references are set here, before
    // c3Ref is scaled below.
    c3Ref = cc.c3;
    dmRef = cc.dm;
    double f = 1.0;
    if (ccAreEffective && ComputeFactor(f) && std::fabs(f) > kSmallestFactor)
    {
        c1Ref = c1Ref / f;
        c2Ref = f * c2Ref;
        c3Ref = f * c3Ref;
    }
    UpdateEffectiveConstants();
}

void CTOF2TemperatureCompensatedCalibrationConstants::SetMeasurement(const CTOF2CalibrationConstants& cc,
                                                                     const std::vector<double>& meas,
                                                                     int32_t mode)
{
    AssignMeasurement(cc, meas, mode);
    // The shared part does not know these two; without this line they would keep values of an
    // earlier compensation.
    c3Ref = dmRef = 0.0;
    UpdateEffectiveConstants();
}

void CTOF2TemperatureCompensatedCalibrationConstants::Rebase(
    const CTOF2TemperatureCompensatedCalibrationConstants& source, const std::vector<double>& newMeas)
{
    const CTOF2TemperatureCompensatedCalibrationConstants src = source; // the source may be this object
    AssignRebase(src, newMeas);
    // Taken from the copy, whose effective constants the update below does not touch.
    c3Ref = src.effective.c3;
    dmRef = src.effective.dm;
    UpdateEffectiveConstants();
}

// Reports the stored mode as it is, without deriving one for mode 0 as the TOF variant does. The
// outputs are filled even when the result is false.
bool CTOF2TemperatureCompensatedCalibrationConstants::GetCompensation(int32_t& mode,
                                                                      std::vector<double>& tempCalib,
                                                                      std::vector<double>& factor,
                                                                      double& c0r, double& c1r, double& c2r,
                                                                      double& c3r, double& dmr) const
{
    mode = compensationMode;
    tempCalib = TempCalib;
    factor = Factor;
    c0r = c0Ref;
    c1r = c1Ref;
    c2r = c2Ref;
    c3r = c3Ref;
    dmr = dmRef;
    return mode != 0;
}

std::ostream& CTOF2TemperatureCompensatedCalibrationConstants::WriteText(
    std::ostream& os, const CTOF2TemperatureCompensatedCalibrationConstants& cc)
{
    os << "V1.0CTOF2TemperatureCompensatedCalibrationConstants ";
    os.precision(kScalarPrecision);
    CTOF2CalibrationConstants::WriteText(os, cc.effective);
    // Mode 3 is written as 2, which computes the same factor, and unknown modes as 0. Mode 2 is
    // the one that stores whole vectors here, where the TOF text uses 3.
    const int32_t mode =
        cc.compensationMode == 1 ? 1 : ((cc.compensationMode == 2 || cc.compensationMode == 3) ? 2 : 0);
    os << mode << " ";
    WriteVectors(os, mode == 2, cc.TempCalib, cc.Meas, cc.Factor);
    os << cc.c0Ref << " " << cc.c1Ref << " " << cc.c2Ref << " " << cc.c3Ref << " " << cc.dmRef << " "
       << (cc.upToDate ? "1" : "0") << " ";
    return os;
}

std::istream&
CTOF2TemperatureCompensatedCalibrationConstants::ReadText(std::istream& is,
                                                          CTOF2TemperatureCompensatedCalibrationConstants& cc)
{
    const std::string tag = ReadWord(is);
    if (tag != "V1.0CTOF2TemperatureCompensatedCalibrationConstants" &&
        tag != "V1.0CWexaCalibrationConstants")
    {
        ThrowIncomplete();
    }
    CTOF2CalibrationConstants::ReadText(is, cc.effective);
    int32_t mode = 0;
    ReadField(is, mode);
    // Same folding as in WriteText, so that the layout chosen for the vectors matches the written
    // one.
    cc.compensationMode = mode == 1 ? 1 : ((mode == 2 || mode == 3) ? 2 : 0);
    ReadVectors(is, cc.compensationMode == 2, cc.TempCalib, cc.Meas, cc.Factor);
    ReadField(is, cc.c0Ref) && ReadField(is, cc.c1Ref) && ReadField(is, cc.c2Ref) &&
        ReadField(is, cc.c3Ref) && ReadField(is, cc.dmRef);
    int32_t up = 0;
    if (ReadField(is, up))
    {
        cc.upToDate = up == 1;
    }
    // Catches a failure in any of the reads above, whose results are mostly not tested one by one.
    CheckStream(is);
    return is;
}

} // namespace KORU::QOR
