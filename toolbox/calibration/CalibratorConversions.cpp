// Conversions of the calibrator facade between index, raw-axis value and
// mass, the width conversions, the recalibration from the saved to the
// current constants and the calibration errors.
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/CalibrationCodes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;
// Finite on purpose of comparison: std::isfinite accepts it, so a caller has to compare with this
// value. The scalar CalcErrorInPPM overloads return it when they refuse, while the vector
// overloads fill in m_dDefaultValue.
constexpr double kErrorWithoutCalibration = 8.98846567431158e307; // 2^1023

// The refusal of a scalar conversion: status 100 without calibration, and
// any status other than 1 refuses.
bool RefuseScalar(uint32_t& status, bool notCalibrated)
{
    if (notCalibrated)
    {
        status = kNotCalibrated;
        return true;
    }
    // The status itself is left as it is, so a failure sticks: conversions keep refusing until
    // something sets the status back to 1, as CalibrateWithOption does at its start.
    return status != 1;
}

// The refusal of a vector conversion: status 100 without calibration, and
// with any status other than 1 the output holds size copies of value.
template <class T>
bool RefuseVector(uint32_t& status, bool notCalibrated, std::vector<T>& out, size_t size, T value)
{
    // There is no return in this branch: status 100 is not 1, so the next test fills the output
    // and refuses.
    if (notCalibrated)
    {
        status = kNotCalibrated;
    }
    if (status != 1)
    {
        // The size arrives by value, so this also works when out is the caller's input vector,
        // whose content is then lost.
        out.assign(size, value);
        return true;
    }
    // On acceptance out is not touched, which the in-place conversions need because out still
    // holds their input.
    return false;
}

// Two conversions in a row over a vector: refused with size copies of
// `refused` in out unless the status is 1; the second step runs on the
// first step's output only when the first gives 1. The status of the
// chain is stored and returned.
template <class Out, class Mid, class First, class Second>
uint32_t ConvertInTwoSteps(uint32_t& status, size_t size, Out& out, typename Out::value_type refused,
                           Mid& mid, First first, Second second)
{
    // NotCalibrated() is not asked here; the first step does that and returns status 100 itself.
    if (status != kSuccess)
    {
        out.assign(size, refused);
        return status;
    }
    // When the first step fails, out is not written here, so callers have to go by the returned
    // status and not by the content of out.
    uint32_t result = first(mid);
    if (result == kSuccess)
    {
        result = second(mid);
    }
    // Here status is the facade's m_nStatus, so a failed step also makes the conversions that
    // follow refuse.
    status = result;
    return result;
}

} // namespace

// Keeps an index within both bounds, ends included: with bounds 10 and 500, index 3 gives 10 and
// 900 gives 500. The upper bound is applied last and wins if the bounds are crossed.
int32_t CCalibrator::ClampIndex(int32_t index) const
{
    if (!m_bIndexBounds)
    {
        return index;
    }
    return std::min(std::max(m_nLowerIndexBound, index), m_nUpperIndexBound);
}

// The same rule as ClampIndex for fractional indices: 10.5 stays 10.5 within bounds 10 and 500. A
// NaN fails both comparisons and passes through unchanged.
double CCalibrator::ClampDIndex(double dindex) const
{
    if (!m_bIndexBounds)
    {
        return dindex;
    }
    if (m_nLowerIndexBound > dindex)
    {
        dindex = m_nLowerIndexBound;
    }
    if (dindex > m_nUpperIndexBound)
    {
        dindex = m_nUpperIndexBound;
    }
    return dindex;
}

// --- Basic conversions ------------------------------------------------------------

uint32_t CCalibrator::IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out)
{
    if (RefuseVector(m_nStatus, NotCalibrated(), out, in.size(), m_dDefaultValue))
    {
        return m_nStatus;
    }
    return Guarded([&] { return m_pImp->IndexToRaw(in, out); });
}

double CCalibrator::IndexToRaw(uint32_t index)
{
    if (RefuseScalar(m_nStatus, NotCalibrated()))
    {
        return m_dDefaultValue;
    }
    // The cast brings back negative indices that callers carry in a uint32_t: 4294967295 reaches
    // the implementation as -1.
    return Guarded([&] { return m_pImp->IndexToRaw(static_cast<int32_t>(index)); });
}

uint32_t CCalibrator::DIndexToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    if (RefuseVector(m_nStatus, NotCalibrated(), out, in.size(), m_dDefaultValue))
    {
        return m_nStatus;
    }
    return Guarded([&] { return m_pImp->DIndexToRaw(in, out); });
}

double CCalibrator::DIndexToRaw(double dindex)
{
    if (RefuseScalar(m_nStatus, NotCalibrated()))
    {
        return m_dDefaultValue;
    }
    return Guarded([&] { return m_pImp->DIndexToRaw(dindex); });
}

uint32_t CCalibrator::MassToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    if (RefuseVector(m_nStatus, NotCalibrated(), out, in.size(), m_dDefaultValue))
    {
        return m_nStatus;
    }
    return Guarded([&] { return m_pImp->MassToRaw(in, out); });
}

double CCalibrator::MassToRaw(double mass)
{
    // Unlike the index conversions above, a refusal gives 0.0 and not m_dDefaultValue. A result of
    // 0.0 therefore has to be judged together with the status.
    if (!Ready())
    {
        return 0.0;
    }
    return Guarded([&] { return m_pImp->MassToRaw(mass); });
}

uint32_t CCalibrator::RawToIndex(const std::vector<double>& in, std::vector<uint32_t>& out)
{
    if (RefuseVector(m_nStatus, NotCalibrated(), out, in.size(), m_nDefaultIndex))
    {
        return m_nStatus;
    }
    // The loop writes by position, so out needs its full size beforehand.
    out.assign(in.size(), 0);
    Guarded(
        [&]
        {
            for (size_t i = 0; i < in.size(); ++i)
            {
                // Values are converted one by one so that each index passes through ClampIndex
                // before it is stored as unsigned.
                out[i] = static_cast<uint32_t>(ClampIndex(m_pImp->RawToIndex(in[i])));
            }
            // The value only gives the lambda a return type; the outcome is read from the status
            // below.
            return 0;
        });
    // The implementation's status is taken over only while the facade still has 1, so a failure
    // recorded during the loop is not overwritten.
    if (m_nStatus == CalibrationStatus::kSuccess)
    {
        m_nStatus = m_pImp ? m_pImp->GetStatus() : kNotCalibrated;
    }
    return m_nStatus;
}

uint32_t CCalibrator::RawToIndex(double raw)
{
    if (!Ready())
    {
        return 0;
    }
    return static_cast<uint32_t>(ClampIndex(m_pImp->RawToIndex(raw)));
}

uint32_t CCalibrator::RawToDIndex(const std::vector<double>& in, std::vector<double>& out)
{
    if (RefuseVector(m_nStatus, NotCalibrated(), out, in.size(), m_dDefaultValue))
    {
        return m_nStatus;
    }
    // This wipes out before in is read, so the two must be different vectors. MassToDIndex keeps
    // to this by passing its own vector of raw values.
    out.assign(in.size(), 0.0);
    Guarded(
        [&]
        {
            m_pImp->RawToDIndex(in, out);
            for (double& d : out)
            {
                // Clamping follows the whole conversion, so the fractional indices handed out
                // respect the same bounds as those of RawToIndex.
                d = ClampDIndex(d);
            }
            return 0;
        });
    if (m_nStatus == CalibrationStatus::kSuccess)
    {
        m_nStatus = m_pImp ? m_pImp->GetStatus() : kNotCalibrated;
    }
    return m_nStatus;
}

double CCalibrator::RawToDIndex(double raw)
{
    if (!Ready())
    {
        return 0.0;
    }
    // The clamping matters to MassWidthToDIndexWidth: a mass outside the index bounds comes back
    // as the bound itself, which would cut a width short.
    return Guarded([&] { return ClampDIndex(m_pImp->RawToDIndex(raw)); });
}

uint32_t CCalibrator::RawToMass(const std::vector<double>& in, std::vector<double>& out)
{
    if (RefuseVector(m_nStatus, NotCalibrated(), out, in.size(), m_dDefaultValue))
    {
        return m_nStatus;
    }
    return Guarded([&] { return m_pImp->RawToMass(in, out); });
}

double CCalibrator::RawToMass(double raw)
{
    if (!Ready())
    {
        return 0.0;
    }
    return Guarded([&] { return m_pImp->RawToMass(raw); });
}

// --- Composite conversions ------------------------------------------------------------

uint32_t CCalibrator::MassToIndex(const std::vector<double>& in, std::vector<uint32_t>& out)
{
    // The raw values need a vector of their own because the input is const and the output holds
    // indices, not doubles.
    std::vector<double> raws;
    return ConvertInTwoSteps(
        m_nStatus, in.size(), out, m_nDefaultIndex, raws,
        [&](std::vector<double>& r) { return MassToRaw(in, r); },
        [&](std::vector<double>& r) { return RawToIndex(r, out); });
}

uint32_t CCalibrator::MassToIndex(double mass)
{
    // The scalar chains have no check of their own; each step makes its own, and the status tells
    // whether the result counts.
    return RawToIndex(MassToRaw(mass));
}

// Converts the indices from a to b, both ends included and in either order, to masses in ascending
// index order: a = 5 and b = 3 give the masses of 3, 4 and 5.
uint32_t CCalibrator::IndexRangeToMasses(int32_t a, int32_t b, std::vector<double>& out)
{
    const int64_t lo = std::min(a, b);
    const int64_t hi = std::max(a, b);
    // Counted in 64 bits because the full int32_t range holds 2^32 indices, which a 32-bit count
    // cannot represent.
    const int64_t count = hi - lo + 1;
    // This test comes before the status test so that even a refusal does not allocate for a huge
    // range. From 0, a last index of 2147483646 still passes and 2147483647 does not. The facade's
    // status is left alone; only the return value reports the range.
    if (count > std::numeric_limits<int32_t>::max())
    {
        out.clear();
        return kOutOfRange;
    }
    // The chain below would refuse as well, but testing here avoids building the index list first.
    if (m_nStatus != CalibrationStatus::kSuccess)
    {
        out.assign(static_cast<size_t>(count), m_dDefaultValue);
        return m_nStatus;
    }
    std::vector<uint32_t> indices(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k)
    {
        // A negative index wraps into the unsigned type: -2 is stored as 4294967294.
        indices[static_cast<size_t>(k)] = static_cast<uint32_t>(static_cast<int32_t>(lo + k));
    }
    return IndexToMass(indices, out);
}

uint32_t CCalibrator::IndexToMass(const std::vector<uint32_t>& in, std::vector<double>& out)
{
    std::vector<double> raws;
    return ConvertInTwoSteps(
        m_nStatus, in.size(), out, m_dDefaultValue, raws,
        [&](std::vector<double>& r) { return IndexToRaw(in, r); },
        [&](std::vector<double>& r) { return RawToMass(r, out); });
}

double CCalibrator::IndexToMass(uint32_t index)
{
    return RawToMass(IndexToRaw(index));
}

uint32_t CCalibrator::MassToDIndex(const std::vector<double>& in, std::vector<double>& out)
{
    // RawToDIndex clears its output before it reads its input, so the raw values must not share a
    // vector with out.
    std::vector<double> raws;
    return ConvertInTwoSteps(
        m_nStatus, in.size(), out, m_dDefaultValue, raws,
        [&](std::vector<double>& r) { return MassToRaw(in, r); },
        [&](std::vector<double>& r) { return RawToDIndex(r, out); });
}

double CCalibrator::MassToDIndex(double mass)
{
    return RawToDIndex(MassToRaw(mass));
}

// The input is read completely into raws before out is written, so in and out may be the same
// vector; ShiftedIndicesToMasses relies on this.
uint32_t CCalibrator::DIndexToMass(const std::vector<double>& in, std::vector<double>& out)
{
    // The raw values are a working vector of the thread: a whole spectrum
    // converted again and again reuses its memory instead of allocating it.
    thread_local std::vector<double> raws;
    // Nothing run by the two steps may call this overload again on the same thread, as it would
    // overwrite the raw values still in use.
    return ConvertInTwoSteps(
        m_nStatus, in.size(), out, m_dDefaultValue, raws,
        [&](std::vector<double>& r) { return DIndexToRaw(in, r); },
        [&](std::vector<double>& r) { return RawToMass(r, out); });
}

// Gives the masses at index + shift, so index 7 with a shift of 0.5 is converted as 7.5. The
// implementation does the shift and both conversions in one call, without an intermediate vector
// here.
uint32_t CCalibrator::ShiftedIndicesToMasses(const std::vector<uint32_t>& indices, double shift,
                                             std::vector<double>& out)
{
    if (m_nStatus != CalibrationStatus::kSuccess)
    {
        out.assign(indices.size(), m_dDefaultValue);
        return m_nStatus;
    }
    if (m_pImp == nullptr)
    {
        // The refusal of the steps, as DIndexToMass gives it.
        out.resize(indices.size());
        for (size_t i = 0; i < indices.size(); ++i)
        {
            out[i] = static_cast<double>(indices[i]) + shift;
        }
        // Passing out as input and output is allowed here, see DIndexToMass. If its first step
        // fails, out keeps the shifted indices and the status carries the refusal.
        return DIndexToMass(out, out);
    }
    const uint32_t status =
        Guarded([&] { return m_pImp->ShiftedIndicesToMasses(indices.data(), indices.size(), shift, out); });
    // The status is stored as ConvertInTwoSteps would store it, so this shortcut and the two-step
    // path leave the facade in the same state.
    m_nStatus = status;
    return status;
}

double CCalibrator::DIndexToMass(double dindex)
{
    return RawToMass(DIndexToRaw(dindex));
}

// Gives the masses of the indices 0 to count - 1. No status is returned, so the caller has to ask
// the facade for it.
void CCalibrator::LeadingIndicesToMasses(size_t count, std::vector<double>& out)
{
    // The implementation writes through a bare pointer, so the vector must have all count elements
    // before the call.
    out.resize(count);
    if (m_nStatus != CalibrationStatus::kSuccess || NotCalibrated())
    {
        // The refusals of the scalar steps, point by point.
        for (size_t i = 0; i < count; ++i)
        {
            out[i] = DIndexToMass(static_cast<double>(i));
        }
        return;
    }
    // With status 1 and an implementation both scalar steps go straight to
    // it, and neither changes the facade's status.
    Guarded(
        [&]
        {
            m_pImp->LeadingIndicesToMasses(count, out.data());
            return 0;
        });
}

// --- Widths ---------------------------------------------------------------------------

uint32_t CCalibrator::DIndexWidthToMassWidth(double mass, double indexWidth, double& massWidth)
{
    // A refusal also writes massWidth, so the caller's former value is lost.
    if (m_nStatus != CalibrationStatus::kSuccess)
    {
        massWidth = m_dDefaultValue;
        return m_nStatus;
    }
    return Guarded(
        [&]
        {
            const double i = MassToDIndex(mass);
            double lo = i - indexWidth * 0.5;
            double hi = i + indexWidth * 0.5;
            // A window that would start below index 0 is moved up and not cut, so it keeps its
            // width: centre 2 and width 10 give -3 to 7, which becomes 0 to 10.
            if (lo < 0.0)
            {
                hi -= lo;
                lo = 0.0;
            }
            // The absolute value is needed because the mass may fall as the index rises.
            massWidth = std::fabs(DIndexToMass(hi) - DIndexToMass(lo));
            // The scalar conversions above return plain numbers, so their failure can only be
            // learned by asking for the calibration error afterwards.
            return GetCalibrationError();
        });
}

uint32_t CCalibrator::MassWidthToDIndexWidth(double mass, double massWidth, double& indexWidth)
{
    // The -1.0 remains if the calculation below ends before it reaches its assignment to
    // indexWidth.
    indexWidth = -1.0;
    if (m_nStatus != CalibrationStatus::kSuccess)
    {
        indexWidth = m_dDefaultValue;
        return m_nStatus;
    }
    return Guarded(
        [&]
        {
            const double w = massWidth;
            double lo = mass - w * 0.5;
            double hi = mass + w * 0.5;
            double result = 0.0;
            // With index bounds, MassToDIndex clamps its results, so a window reaching past a
            // bound would measure too narrow. The branches below therefore move the window inside
            // the mass range or, if it cannot fit, extrapolate.
            if (m_bIndexBounds)
            {
                const double mA = IndexToMass(static_cast<uint32_t>(m_nLowerIndexBound));
                const double mB = IndexToMass(static_cast<uint32_t>(m_nUpperIndexBound));
                // The masses are sorted because the lower index bound may belong to the higher
                // mass.
                const double mmin = std::min(mA, mB);
                const double mmax = std::max(mA, mB);
                if (mmin <= lo && hi <= mmax)
                {
                    result = std::fabs(MassToDIndex(hi) - MassToDIndex(lo));
                }
                else if (mmin + w > mmax)
                {
                    // The window is narrower than the width; the index count is
                    // taken in 64 bits, as the bounds may span the whole range.
                    const double span = std::fabs(mmax - mmin);
                    const int64_t indices = static_cast<int64_t>(m_nUpperIndexBound) - m_nLowerIndexBound - 1;
                    // Scales the index count linearly by width over span: bounds 0 and 1001 give
                    // 1000 indices, so a span of 100 and a width of 250 give 2500. A span of 0
                    // would divide by zero and gives 1.0.
                    result = span > 0.0 ? static_cast<double>(indices) * w / span : 1.0;
                }
                else if (mmin > lo)
                {
                    // The window overlaps the lower end and is moved up: with masses from 100 to
                    // 2000, mass 101 and width 4, it is measured from 100 to 104 instead of 99 to
                    // 103.
                    result = std::fabs(MassToDIndex(mmin + w) - MassToDIndex(mmin));
                }
                else
                {
                    // The counterpart at the upper end: in the same range, mass 1999 and width 4
                    // are measured from 1996 to 2000.
                    result = std::fabs(MassToDIndex(mmax) - MassToDIndex(mmax - w));
                }
                // A width of exactly 0 is replaced by one index, for instance when massWidth is 0
                // and both ends fall on the same mass.
                if (result == 0.0)
                {
                    result = 1.0;
                }
            }
            else
            {
                // A window that reaches below the mass of index 0 starts
                // there.
                double m0 = 0.0;
                bool fromIndexZero = false;
                // Besides returning the width, this sets m0 and fromIndexZero, which the search
                // below reads to decide whether a further step can change anything. They describe
                // the window measured last.
                auto widthAt = [&](double centre)
                {
                    m0 = IndexToMass(0u);
                    double l = centre - w * 0.5;
                    double h = centre + w * 0.5;
                    fromIndexZero = m0 >= l;
                    // The window keeps its width when it is moved: with index 0 at mass 50, centre
                    // 52 and width 10, it runs from 50 to 60 instead of 47 to 57.
                    if (fromIndexZero)
                    {
                        l = m0;
                        h = m0 + w;
                    }
                    return std::fabs(MassToDIndex(h) - MassToDIndex(l));
                };
                double m = mass;
                result = widthAt(m);
                // A width that vanishes at this mass is looked for at masses
                // nearer 0, the mass times 0.95 again and again until it is
                // 0: some 14000 steps from a mass of 1000, each with
                // conversions that can be costly, and no end at all where
                // the smallest subnormal mass times 0.95 rounds back to
                // itself. A step whose window is one already measured is
                // not measured again, and the search ends where every
                // further step gives the same window: once the mass no
                // longer changes; for a mass above 0 (moving down) once its
                // window starts at index 0; and for any mass once its
                // window's ends are those of the window around 0, which
                // rounding makes of every mass nearer 0. A mass below 0
                // moves up and its window may leave index 0: until it
                // does, the window stays the one measured.
                const auto nearerZero = [](double& centre)
                {
                    const double next = centre * 0.95;
                    // Reports false and leaves the mass alone when the step has no effect, as at
                    // 0, so that the loops can end.
                    if (next == centre)
                    {
                        return false;
                    }
                    centre = next;
                    return true;
                };
                // True once the mass is lost in rounding against half the width: with w = 2, a
                // centre of 1e-17 gives exactly -1 and 1.
                const auto windowAroundZero = [&](double centre)
                { return centre - w * 0.5 == -(w * 0.5) && centre + w * 0.5 == w * 0.5; };
                // nearerZero has to stand last, since it changes m and may run only when the other
                // conditions hold. A zero width is excluded because no mass would make it
                // measurable. The isfinite test is needed for termination: a NaN differs from
                // itself, so nearerZero would report progress for ever.
                while (result == 0.0 && w != 0.0 && std::isfinite(m) && !(fromIndexZero && m > 0.0) &&
                       !windowAroundZero(m) && nearerZero(m))
                {
                    bool moved = true;
                    // Only masses not above 0 get here with fromIndexZero set. The comparison must
                    // stay the same as in widthAt, because it predicts without any conversion
                    // whether the next window would again start at m0.
                    while (moved && fromIndexZero && m0 >= m - w * 0.5)
                    {
                        moved = nearerZero(m);
                    }
                    // The mass stopped changing while its window still started at index 0, so the
                    // result stays 0.
                    if (!moved)
                    {
                        break;
                    }
                    result = widthAt(m);
                }
            }
            indexWidth = result;
            return GetCalibrationError();
        });
}

// --- Apparent and precise masses ----------------------------------------------------------

double CCalibrator::AppMassToMass(double mass)
{
    if (RefuseScalar(m_nStatus, NotCalibrated()))
    {
        return m_dDefaultValue;
    }
    const double result = Guarded([&] { return m_pImp->AppMassToMass(mass); });
    // The implementation's status is copied even after a normal return, so a failure here makes
    // later conversions refuse. MassToRaw and RawToMass do no such copy in their scalar forms.
    m_nStatus = m_pImp->GetStatus();
    return result;
}

double CCalibrator::MassToAppMass(double mass)
{
    if (RefuseScalar(m_nStatus, NotCalibrated()))
    {
        return m_dDefaultValue;
    }
    const double result = Guarded([&] { return m_pImp->MassToAppMass(mass); });
    m_nStatus = m_pImp->GetStatus();
    return result;
}

double CCalibrator::PreciseMassToMass(double mass)
{
    if (RefuseScalar(m_nStatus, NotCalibrated()))
    {
        return m_dDefaultValue;
    }
    // What the implementation calls raw mass is the plain mass of the facade, not a value on the
    // raw axis. The same holds for the other HPC calls below.
    const double result = Guarded([&] { return m_pImp->HPCMassToRawMass(mass); });
    m_nStatus = m_pImp->GetStatus();
    return result;
}

double CCalibrator::MassToPreciseMass(double mass)
{
    if (RefuseScalar(m_nStatus, NotCalibrated()))
    {
        return m_dDefaultValue;
    }
    const double result = Guarded([&] { return m_pImp->HPCRawMassToMass(mass); });
    m_nStatus = m_pImp->GetStatus();
    return result;
}

// Shared frame of the vector conversions between mass kinds: refuse, or run the call and keep its
// status. The size is passed separately because out need not yet have the size of the input.
template <class F> uint32_t CCalibrator::StatusVectorCall(std::vector<double>& out, size_t size, F&& call)
{
    if (RefuseVector(m_nStatus, NotCalibrated(), out, size, m_dDefaultValue))
    {
        return m_nStatus;
    }
    m_nStatus = Guarded(std::forward<F>(call));
    return m_nStatus;
}

uint32_t CCalibrator::AppMassToMass(const std::vector<double>& in, std::vector<double>& out)
{
    return StatusVectorCall(out, in.size(), [&] { return m_pImp->AppMassToMass(in, out); });
}

uint32_t CCalibrator::AppMassToMass(std::vector<double>& inOut)
{
    // Input and output are one vector here, so a refusal replaces the caller's masses with
    // m_dDefaultValue; the same goes for the other in-place forms.
    return StatusVectorCall(inOut, inOut.size(), [&] { return m_pImp->AppMassToMass(inOut); });
}

uint32_t CCalibrator::MassToAppMass(const std::vector<double>& in, std::vector<double>& out)
{
    return StatusVectorCall(out, in.size(), [&] { return m_pImp->MassToAppMass(in, out); });
}

uint32_t CCalibrator::MassToAppMass(std::vector<double>& inOut)
{
    return StatusVectorCall(inOut, inOut.size(), [&] { return m_pImp->MassToAppMass(inOut); });
}

uint32_t CCalibrator::PreciseMassToMass(const std::vector<double>& in, std::vector<double>& out)
{
    return StatusVectorCall(out, in.size(), [&] { return m_pImp->HPCMassesToRawMasses(in, out); });
}

uint32_t CCalibrator::PreciseMassToMass(std::vector<double>& inOut)
{
    return StatusVectorCall(inOut, inOut.size(), [&] { return m_pImp->HPCMassesToRawMassesInPlace(inOut); });
}

uint32_t CCalibrator::MassToPreciseMass(const std::vector<double>& in, std::vector<double>& out)
{
    return StatusVectorCall(out, in.size(), [&] { return m_pImp->HPCRawMassesToMasses(in, out); });
}

uint32_t CCalibrator::MassToPreciseMass(std::vector<double>& inOut)
{
    return StatusVectorCall(inOut, inOut.size(), [&] { return m_pImp->HPCRawMassesToMassesInPlace(inOut); });
}

// --- Recalibration ---------------------------------------------------------------------------

uint32_t CCalibrator::RecalibrateMass(double& mass)
{
    if (RefuseScalar(m_nStatus, NotCalibrated()))
    {
        mass = m_dDefaultValue;
        return m_nStatus;
    }
    return Guarded(
        [&]
        {
            // The raw value is the link between the two calibrations: the saved constants lead
            // from the old mass back to it, and the current ones lead on to the new mass. The
            // second conversion must therefore stay outside WithSavedConstants.
            const double raw = WithSavedConstants([&] { return MassToRaw(mass); });
            mass = RawToMass(raw);
            return GetCalibrationError();
        });
}

uint32_t CCalibrator::RecalibrateMasses(std::vector<double>& masses)
{
    if (RefuseVector(m_nStatus, NotCalibrated(), masses, masses.size(), m_dDefaultValue))
    {
        return m_nStatus;
    }
    return Guarded(
        [&]
        {
            std::vector<double> raws;
            // The returned statuses of both steps are not used; the calibration error asked for at
            // the end stands for them.
            WithSavedConstants([&] { return MassToRaw(masses, raws); });
            RawToMass(raws, masses);
            return GetCalibrationError();
        });
}

uint32_t CCalibrator::RecalibrateMassWidth(double mass, double& width)
{
    if (RefuseScalar(m_nStatus, NotCalibrated()))
    {
        width = m_dDefaultValue;
        return m_nStatus;
    }
    return Guarded(
        [&]
        {
            // Both masses are needed: the original belongs to the saved constants, the
            // recalibrated one to the current constants.
            double recalibrated = mass;
            uint32_t status = RecalibrateMass(recalibrated);
            if (status != 1)
            {
                return status;
            }
            double indexWidth = 0.0;
            // The width in indices is what both calibrations share. The old mass width is only
            // read here and is overwritten by the last conversion, so an earlier return leaves it
            // as it was.
            status = WithSavedConstants([&] { return MassWidthToDIndexWidth(mass, width, indexWidth); });
            if (status != 1)
            {
                return status;
            }
            status = DIndexWidthToMassWidth(recalibrated, indexWidth, width);
            if (status != 1)
            {
                return status;
            }
            return GetCalibrationError();
        });
}

uint32_t CCalibrator::RecalibrateMassWidths(const std::vector<double>& masses, std::vector<double>& widths)
{
    // A refusal sizes widths after masses, whereas the calculation below keeps the size that
    // widths already has.
    if (RefuseVector(m_nStatus, NotCalibrated(), widths, masses.size(), m_dDefaultValue))
    {
        return m_nStatus;
    }
    return Guarded(
        [&]
        {
            std::vector<double> recalibrated = masses;
            uint32_t status = RecalibrateMasses(recalibrated);
            if (status != 1)
            {
                return status;
            }
            // Surplus elements of the longer vector are ignored: 5 masses and 3 widths recalibrate
            // 3 widths.
            const size_t n = std::min(masses.size(), widths.size());
            for (size_t i = 0; i < n; ++i)
            {
                double indexWidth = 0.0;
                status = WithSavedConstants(
                    [&] { return MassWidthToDIndexWidth(masses[i], widths[i], indexWidth); });
                if (status != 1)
                {
                    // Stopping at element i leaves the widths before it already recalibrated and
                    // those after it old, so the vector is mixed after a failure.
                    return status;
                }
                status = DIndexWidthToMassWidth(recalibrated[i], indexWidth, widths[i]);
                if (status != 1)
                {
                    return status;
                }
            }
            return GetCalibrationError();
        });
}

// Scales a peak area by the ratio of its mass width under the current constants to that under the
// saved ones. The index limits are the same for both.
uint32_t CCalibrator::RecalibrateArea(double leftDIndex, double rightDIndex, double& area)
{
    if (RefuseScalar(m_nStatus, NotCalibrated()))
    {
        area = m_dDefaultValue;
        return m_nStatus;
    }
    return Guarded(
        [&]
        {
            double s1 = 0.0, s2 = 0.0;
            WithSavedConstants(
                [&]
                {
                    s1 = DIndexToMass(leftDIndex);
                    s2 = DIndexToMass(rightDIndex);
                    return 0;
                });
            // Asked before the current constants are used, so that a failure under the saved ones
            // is not followed by further conversions.
            uint32_t status = GetCalibrationError();
            if (status != 1)
            {
                return status;
            }
            const double c1 = DIndexToMass(leftDIndex);
            const double c2 = DIndexToMass(rightDIndex);
            status = GetCalibrationError();
            if (status != 1)
            {
                return status;
            }
            // Guards the division: where the saved limits practically coincide in mass, or the
            // indices are equal, the area stays unchanged.
            if (std::fabs(s2 - s1) > 1e-12 && std::fabs(leftDIndex - rightDIndex) > 0.0)
            {
                // With saved limits 100 and 102, current limits 100 and 103 and an area of 10,
                // this gives 3 * 10 / 2 = 15. If the mass falls with the index in both
                // calibrations, the two signs cancel.
                area = (c2 - c1) * area / (s2 - s1);
            }
            return GetCalibrationError();
        });
}

uint32_t CCalibrator::RecalibrateAreas(const std::vector<double>& left, const std::vector<double>& right,
                                       std::vector<double>& areas)
{
    if (RefuseVector(m_nStatus, NotCalibrated(), areas, areas.size(), m_dDefaultValue))
    {
        return m_nStatus;
    }
    return Guarded(
        [&]
        {
            std::vector<double> s1, s2, c1, c2;
            uint32_t status = WithSavedConstants(
                [&]
                {
                    const uint32_t first = DIndexToMass(left, s1);
                    // The right limits are converted only if the left ones succeeded, so the first
                    // failing status is the one returned.
                    return first == 1 ? DIndexToMass(right, s2) : first;
                });
            if (status != 1)
            {
                return status;
            }
            status = DIndexToMass(left, c1);
            if (status == 1)
            {
                status = DIndexToMass(right, c2);
            }
            if (status != 1)
            {
                return status;
            }
            // Areas without both limits are left as they are.
            const size_t n = std::min({areas.size(), left.size(), right.size()});
            for (size_t i = 0; i < n; ++i)
            {
                if (std::fabs(s2[i] - s1[i]) > 1e-12 && std::fabs(left[i] - right[i]) > 0.0)
                {
                    areas[i] = (c2[i] - c1[i]) * areas[i] / (s2[i] - s1[i]);
                }
            }
            return GetCalibrationError();
        });
}

// --- Calibration errors ----------------------------------------------------------------------------

double CCalibrator::CalcErrorInPPM(double raw, double refMass)
{
    // Tested before the status so that a missing calibration is recorded as status 100 even over
    // an earlier failure.
    if (NotCalibrated())
    {
        m_nStatus = kNotCalibrated;
        return kErrorWithoutCalibration;
    }
    if (m_nStatus != CalibrationStatus::kSuccess)
    {
        return kErrorWithoutCalibration;
    }
    const double mass = Guarded([&] { return m_pImp->RawToMass(raw); });
    // A mass of 500.001 against a reference of 500 gives 2 ppm. A reference that is 0, negative or
    // NaN gives 0.0, so a result of 0.0 does not prove a match.
    return refMass > 0.0 ? (mass - refMass) / refMass * 1e6 : 0.0;
}

double CCalibrator::CalcErrorInPPM(int32_t index, double refMass)
{
    if (NotCalibrated())
    {
        m_nStatus = kNotCalibrated;
        return kErrorWithoutCalibration;
    }
    if (m_nStatus != CalibrationStatus::kSuccess)
    {
        return kErrorWithoutCalibration;
    }
    // Both steps go straight to the implementation, with the index still signed, so none of the
    // facade's scalar checks run in between.
    const double mass = Guarded([&] { return m_pImp->RawToMass(m_pImp->IndexToRaw(index)); });
    return refMass > 0.0 ? (mass - refMass) / refMass * 1e6 : 0.0;
}

uint32_t CCalibrator::CalcErrorInPPM(const std::vector<double>& raws, const std::vector<double>& refMasses,
                                     std::vector<double>& errors)
{
    // The output is sized after the reference masses, not after the raw values.
    if (RefuseVector(m_nStatus, NotCalibrated(), errors, refMasses.size(), m_dDefaultValue))
    {
        return m_nStatus;
    }
    Guarded(
        [&]
        {
            m_pImp->CalcErrorInPPM(raws, refMasses, errors);
            return 0;
        });
    // The implementation's call yields no status here, so what is returned is the status the
    // facade holds afterwards.
    return m_nStatus;
}

uint32_t CCalibrator::CalcErrorInPPM(const std::vector<uint32_t>& indices,
                                     const std::vector<double>& refMasses, std::vector<double>& errors)
{
    if (RefuseVector(m_nStatus, NotCalibrated(), errors, refMasses.size(), m_dDefaultValue))
    {
        return m_nStatus;
    }
    Guarded(
        [&]
        {
            m_pImp->CalcErrorInPPM(indices, refMasses, errors);
            return 0;
        });
    return m_nStatus;
}

uint32_t CCalibrator::CalcErrorInPPM(const std::vector<CBaseCalibrateData*>& records)
{
    if (!Ready())
    {
        return m_nStatus;
    }
    // Ready() alone does not decide here; the records are handed over only while the status is 1.
    if (m_nStatus == CalibrationStatus::kSuccess)
    {
        Guarded(
            [&]
            {
                m_pImp->CalcErrorInPPM(*this, records);
                return 0;
            });
    }
    return m_nStatus;
}

bool CCalibrator::CalibrateWithOption(int32_t option, const std::vector<double>& raws,
                                      const std::vector<double>& masses, std::vector<double>& errors,
                                      double& sigma)
{
    // The outputs and the status are reset first. An earlier failure would otherwise make the
    // error calculation below refuse, and a sigma of -1.0 tells the caller that no deviation was
    // calculated.
    errors.clear();
    sigma = -1.0;
    m_nStatus = 1;
    if (!m_pImp)
    {
        m_nStatus = kNotCalibrated;
        return false;
    }
    // The facade passes itself along, and its status is examined next; on false, errors is still
    // empty and sigma still -1.0.
    if (!m_pImp->CalibrateWithOption(*this, option, raws, masses))
    {
        return false;
    }
    // For these three statuses the check of the constants has the last word and replaces the
    // status. Another status is kept and makes CalcErrorInPPM below refuse, so the method still
    // returns false.
    if (m_nStatus == CalibrationStatus::kSuccess || m_nStatus == CalibrationStatus::kImpossible ||
        m_nStatus == CalibrationStatus::kInvalidConstants)
    {
        m_nStatus = m_pImp->CheckCalibConstants();
        if (m_nStatus != CalibrationStatus::kSuccess)
        {
            return false;
        }
    }
    if (CalcErrorInPPM(raws, masses, errors) != 1)
    {
        return false;
    }
    // The parameter count goes into the standard deviation, so sigma depends on the option as well
    // as on the errors: option 16 counts 5 parameters, option 3 counts 2.
    const uint32_t k = static_cast<uint32_t>(GetFitParameterCount(static_cast<uint32_t>(option)));
    sigma = NotCalibrated() ? 0.0 : m_pImp->GetStandardDeviationPpm(raws, masses, k);
    return true;
}

double CCalibrator::GetRmsErrorPpm(const std::vector<double>& raws, const std::vector<double>& refMasses)
{
    // This and the next two methods return 0.0 without calibration and neither test nor set the
    // status here, so 0.0 may mean a perfect fit or no calibration.
    return NotCalibrated() ? 0.0 : m_pImp->GetRmsErrorPpm(raws, refMasses);
}

double CCalibrator::GetRmsError(const std::vector<double>& raws, const std::vector<double>& refMasses)
{
    return NotCalibrated() ? 0.0 : m_pImp->GetRmsError(raws, refMasses);
}

double CCalibrator::GetStandardDeviationPpm(const std::vector<double>& raws,
                                            const std::vector<double>& refMasses, uint32_t fittedParameters)
{
    return NotCalibrated() ? 0.0 : m_pImp->GetStandardDeviationPpm(raws, refMasses, fittedParameters);
}

int32_t CCalibrator::GetFitParameterCount(uint32_t option)
{
    switch (option)
    {
    case 3:
    case 11:
    case 20:
        return 2;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 21:
        return 3;
    case 14:
    case 15:
    case 17:
        return 4;
    case 16:
        return 5;
    // An option not listed counts as one parameter. This includes negative options, which
    // CalibrateWithOption casts to large unsigned values. A new option with more parameters needs
    // its own case, or sigma is calculated with the wrong count.
    default:
        return 1;
    }
}

bool CCalibrator::CheckIndexRange(uint32_t& first, uint32_t& last)
{
    if (!Ready())
    {
        return false;
    }
    // Both limits are passed by reference, together with the facade. A false can also come from
    // the refusal above, which leaves the limits unchanged.
    return Guarded([&] { return m_pImp->CheckIndexRange(first, last, *this); });
}

// The share of a normal distribution that lies within x on either side of its mean: x = sigma
// gives about 0.683 and x = 2 * sigma about 0.954. A negative x gives a negative value, and x and
// sigma both 0 give NaN.
double CCalibrator::GaussianProbabilityWithin(double sigma, double x)
{
    return std::erf(x / (std::sqrt(2.0) * sigma));
}

} // namespace KORU::QOR
