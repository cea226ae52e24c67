#include "toolbox/calibration/TOFCalibImp.h"

#include "foundation/LoopClones.h"
#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TOFStateFields.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/NumericCast.h"
#include "toolbox/numerics/PointThreads.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

// The constants of the flight time to mass formula of one point, formed
// once for a series of points; TofRawMass computes with them exactly what
// the formula computes alone (the same values through the same
// operations).
struct STofMassConstants
{
    STofMassConstants(double c0In, double c1In, double c2In)
        : c0(c0In), c1(c1In), c2(c2In), linear(std::fabs(c2In) < 1e-32)
    {
        // The linear formula needs none of the three.
        if (!linear)
        {
            scale = 1e12 / c1;
            root = std::sqrt(scale);
            halfOverC2 = 0.5 / c2;
        }
    }

    double c0;
    double c1;
    double c2;
    // 1e12 / c1 and its root.
    double scale = 0.0;
    double root = 0.0;
    double halfOverC2 = 0.0;
    // Without the quadratic term.
    bool linear;
};

// The mass before the HPC correction of flight time t in m; false where
// the quadratic has no real root (m untouched).
inline bool TofRawMass(double t, const STofMassConstants& k, double& m)
{
    if (k.linear)
    {
        const double d = t - k.c0;
        const double s = d < 0.0 ? -1.0 : 1.0;
        m = s * d * d * k.c1 / 1e12;
        return true;
    }
    if (t < k.c0)
    {
        const double disc = k.scale - 4.0 * k.c2 * (t - k.c0);
        if (disc < 0.0)
        {
            return false;
        }
        const double x = (std::sqrt(disc) - k.root) * k.halfOverC2;
        m = -(x * x);
        return true;
    }
    const double disc = k.scale - 4.0 * k.c2 * (k.c0 - t);
    if (!(disc > 0.0))
    {
        return false;
    }
    // The root 2 (t - c0) / (A + sqrt(D)) of c2 x^2 + A x - (t - c0),
    // written so that it does not cancel.
    const double x = (k.c0 - t) / (-0.5 * (k.root + std::sqrt(disc)));
    const double s = x < 0.0 ? -1.0 : 1.0;
    m = s * x * x;
    return true;
}

// The mass of the point at each given index: shift, index to flight time,
// flight time to mass. Handed to the vector as the source of its values,
// it makes the vector write each mass once, where it stays, instead of
// zero-filling its memory first and overwriting it. Without Shifted the
// shift and the index offset are both zero and are not added: adding a
// zero to an index, never negative zero, leaves it as it is, so the masses
// are the same to the last bit.
template <bool Shifted> class CTofMassSource
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = double;
    using difference_type = std::ptrdiff_t;
    using pointer = const double*;
    using reference = double;

    CTofMassSource(const uint32_t* index, double shift, double offset, double timebase, double delay, double c0,
                   double k)
        : m_pIndex(index), m_Shift(shift), m_Offset(offset), m_Timebase(timebase), m_Delay(delay), m_C0(c0),
          m_K(k)
    {
    }

    double operator*() const
    {
        const double index = static_cast<double>(*m_pIndex);
        double raw = 0.0;
        if constexpr (Shifted)
        {
            raw = (m_Offset + (index + m_Shift)) * m_Timebase + m_Delay;
        }
        else
        {
            raw = index * m_Timebase + m_Delay;
        }
        const double d = raw - m_C0;
        const double s = d < 0.0 ? -1.0 : 1.0;
        return s * d * d * m_K;
    }
    double operator[](difference_type n) const { return *(*this + n); }
    CTofMassSource& operator++()
    {
        ++m_pIndex;
        return *this;
    }
    CTofMassSource operator++(int)
    {
        CTofMassSource before = *this;
        ++m_pIndex;
        return before;
    }
    CTofMassSource& operator--()
    {
        --m_pIndex;
        return *this;
    }
    CTofMassSource operator--(int)
    {
        CTofMassSource before = *this;
        --m_pIndex;
        return before;
    }
    CTofMassSource& operator+=(difference_type n)
    {
        m_pIndex += n;
        return *this;
    }
    CTofMassSource& operator-=(difference_type n)
    {
        m_pIndex -= n;
        return *this;
    }
    friend CTofMassSource operator+(CTofMassSource a, difference_type n) { return a += n; }
    friend CTofMassSource operator+(difference_type n, CTofMassSource a) { return a += n; }
    friend CTofMassSource operator-(CTofMassSource a, difference_type n) { return a -= n; }
    friend difference_type operator-(const CTofMassSource& a, const CTofMassSource& b)
    {
        return a.m_pIndex - b.m_pIndex;
    }
    friend bool operator==(const CTofMassSource& a, const CTofMassSource& b) { return a.m_pIndex == b.m_pIndex; }
    friend auto operator<=>(const CTofMassSource& a, const CTofMassSource& b) { return a.m_pIndex <=> b.m_pIndex; }

private:
    const uint32_t* m_pIndex;
    double m_Shift;
    double m_Offset;
    double m_Timebase;
    double m_Delay;
    double m_C0;
    double m_K;
};

// The masses of the points at the given indices into masses, which ends
// up holding exactly them. The loop is also built for AVX-512 and AVX2,
// taken where the processor has them; the operations and their order are
// the same (no fused multiply-add), so are the masses, to the last bit.
KORU_LOOP_CLONES void IndicesToTofMasses(const uint32_t* indices, size_t count, double shift,
                                             double offset, double timebase, double delay, double c0,
                                             double k, std::vector<double>& masses)
{
    if (shift == 0.0 && offset == 0.0)
    {
        const CTofMassSource<false> first(indices, shift, offset, timebase, delay, c0, k);
        masses.assign(first, first + static_cast<std::ptrdiff_t>(count));
        return;
    }
    const CTofMassSource<true> first(indices, shift, offset, timebase, delay, c0, k);
    masses.assign(first, first + static_cast<std::ptrdiff_t>(count));
}

// The last fused conversion of the thread with everything it was made from,
// for a series of spectra with one calibration and one point count: their
// masses are taken from it instead of being computed again. The constants
// of every conversion are kept; the indices and masses only once two
// conversions in a row had the same constants, so that a series of
// differing calibrations pays no more than the comparison of constants.
// Equality is that of the bits, so the masses are those the conversion
// would give.
class CLastTofMasses
{
public:
    static constexpr size_t kMostPoints = size_t{1} << 14;

    // True with the kept masses in masses when the conversion is the kept
    // one.
    bool Take(const uint32_t* indices, size_t count, const std::array<double, 6>& constants,
              std::vector<double>& masses) const
    {
        if (!m_HasValues || count != m_Indices.size() || !SameBits(constants, m_Constants) ||
            (count != 0 && std::memcmp(indices, m_Indices.data(), count * sizeof(uint32_t)) != 0))
        {
            return false;
        }
        masses.assign(m_Masses.begin(), m_Masses.end());
        return true;
    }

    void Keep(const uint32_t* indices, size_t count, const std::array<double, 6>& constants,
              const std::vector<double>& masses)
    {
        const bool again = m_HasConstants && SameBits(constants, m_Constants);
        m_Constants = constants;
        m_HasConstants = true;
        m_HasValues = again && count <= kMostPoints;
        if (m_HasValues)
        {
            m_Indices.assign(indices, indices + count);
            m_Masses.assign(masses.begin(), masses.end());
        }
    }

private:
    static bool SameBits(const std::array<double, 6>& a, const std::array<double, 6>& b)
    {
        return std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0;
    }

    std::array<double, 6> m_Constants{};
    bool m_HasConstants = false;
    bool m_HasValues = false;
    std::vector<uint32_t> m_Indices;
    std::vector<double> m_Masses;
};

} // namespace

CTOFCalibImp& CTOFCalibImp::operator=(const CTOFCalibImp& other)
{
    if (this != &other)
    {
        AssignFrom(other);
        AssignKey(other);
    }
    return *this;
}

std::unique_ptr<CCalibratorImp> CTOFCalibImp::Clone() const
{
    return std::make_unique<CTOFCalibImp>(*this);
}

// --- Mass conversions ----------------------------------------------------------

double CTOFCalibImp::TimeOfCorrectedMass(double m) const
{
    const double s = m < 0.0 ? -1.0 : 1.0;
    const double a = std::fabs(m);
    return (std::sqrt(1e12 / m_cc.c1 * a) + a * m_cc.c2) * s + m_cc.c0;
}

double CTOFCalibImp::MassToRaw(double mass)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return 0.0;
    }
    if (m_cc.c1 == 0.0)
    {
        m_nStatus = kImpossible;
        return 0.0;
    }
    return TimeOfCorrectedMass(HPCMassToRawMass(mass));
}

double CTOFCalibImp::RawToMass(double t)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return 0.0;
    }
    if (m_cc.c1 == 0.0)
    {
        m_nStatus = kImpossible;
        return 0.0;
    }
    double m = 0.0;
    if (!TofRawMass(t, STofMassConstants(m_cc.c0, m_cc.c1, m_cc.c2), m))
    {
        m_nStatus = kImpossible;
        return 0.0;
    }
    return HPCRawMassToMass(m);
}

uint32_t CTOFCalibImp::MassToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return kNotCalibrated;
    }
    if (m_cc.c1 == 0.0)
    {
        m_nStatus = kImpossible;
        return kNotCalibrated;
    }
    out = in;
    HPCMassesToRawMassesInPlace(out);
    for (double& m : out)
    {
        m = TimeOfCorrectedMass(m);
    }
    return 1;
}

uint32_t CTOFCalibImp::RawToMass(const std::vector<double>& in, std::vector<double>& out)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return kNotCalibrated;
    }
    const double c0 = m_cc.c0;
    const double c1 = m_cc.c1;
    const double c2 = m_cc.c2;
    if (c1 == 0.0)
    {
        m_nStatus = kImpossible;
        return kNotCalibrated;
    }
    const double k = c1 * 1e-12;
    if (k == 0.0)
    {
        out.assign(in.size(), 0.0);
        m_nStatus = kImpossible;
        return kImpossible;
    }
    // Every point is written below (0.0 where it cannot be converted), so
    // the output needs no zero-filling; each point is read before it is
    // written, so the output may be the input itself.
    out.resize(in.size());
    const double invK = 1.0 / k;
    const double sqrtInvK = std::sqrt(invK);
    const double a = std::sqrt(1e12 / c1);
    const size_t count = in.size();
    const double* times = in.data();
    double* masses = out.data();
    if (std::fabs(c2) < 1e-32)
    {
        // Without the quadratic term one formula serves every point; the
        // loop without branches lets the compiler vectorise it.
        for (size_t i = 0; i < count; ++i)
        {
            const double d = times[i] - c0;
            const double s = d < 0.0 ? -1.0 : 1.0;
            masses[i] = s * d * d * k;
        }
        HPCRawMassesToMassesInPlace(out);
        return 1;
    }
    for (size_t i = 0; i < count; ++i)
    {
        const double t = in[i];
        if (t < c0)
        {
            const double disc = 1e12 / c1 - 4.0 * c2 * (t - c0);
            if (disc < 0.0)
            {
                m_nStatus = kImpossible;
                out[i] = 0.0;
                continue;
            }
            const double x = (std::sqrt(disc) - a) * (0.5 / c2);
            out[i] = -(x * x);
        }
        else
        {
            const double disc = invK - 4.0 * c2 * (c0 - t);
            if (disc < 0.0)
            {
                m_nStatus = kImpossible;
                out[i] = 0.0;
                continue;
            }
            const double x = (c0 - t) / (-0.5 * (sqrtInvK + std::sqrt(disc)));
            const double s = x < 0.0 ? -1.0 : 1.0;
            out[i] = s * x * x;
        }
    }
    HPCRawMassesToMassesInPlace(out);
    return 1;
}

uint32_t CTOFCalibImp::ShiftedIndicesToMasses(const uint32_t* indices, size_t count, double shift,
                                              std::vector<double>& out)
{
    const double c1 = m_cc.c1;
    const double k = c1 * 1e-12;
    // Only the common case without the quadratic term is fused; every other
    // case, the refusals included, takes the steps one after the other.
    if (!m_bValid || c1 == 0.0 || k == 0.0 || !(std::fabs(m_cc.c2) < 1e-32))
    {
        return CCalibratorImp::ShiftedIndicesToMasses(indices, count, shift, out);
    }
    // The same operations in the same order as DIndexToRaw and RawToMass,
    // so every mass is the same to the last bit.
    thread_local CLastTofMasses last;
    const std::array<double, 6> constants{shift, static_cast<double>(m_nIndexOffset), m_cc.m_timebase, m_cc.delay, m_cc.c0, k};
    if (!last.Take(indices, count, constants, out))
    {
        IndicesToTofMasses(indices, count, shift, m_nIndexOffset, m_cc.m_timebase, m_cc.delay, m_cc.c0, k, out);
        last.Keep(indices, count, constants, out);
    }
    HPCRawMassesToMassesInPlace(out);
    return 1;
}

void CTOFCalibImp::LeadingIndicesToMasses(size_t count, double* out)
{
    // The cases in which a step refuses every point take the steps.
    if (m_nStatus == kNotCalibrated || m_cc.m_timebase == 0.0 || !m_bValid || m_cc.c1 == 0.0)
    {
        CCalibratorImp::LeadingIndicesToMasses(count, out);
        return;
    }
    const double offset = m_nIndexOffset;
    const double timebase = m_cc.m_timebase;
    const double delay = m_cc.delay;
    const STofMassConstants constants(m_cc.c0, m_cc.c1, m_cc.c2);
    // The HPC correction is the identity unless it is in use and has its
    // function.
    const bool corrected = GetHPCDataRef()->GetUse() && HPC_IsSet();
    // The masses of [from, to); false when a point is refused (its mass is
    // then 0.0).
    const auto convert = [&](size_t from, size_t to)
    {
        bool refused = false;
        for (size_t i = from; i < to; ++i)
        {
            // DIndexToRaw, then RawToMass, of index i.
            const double t = (offset + static_cast<double>(i)) * timebase + delay;
            double m = 0.0;
            if (TofRawMass(t, constants, m))
            {
                out[i] = corrected ? HPCRawMassToMass(m) : m;
            }
            else
            {
                refused = true;
                out[i] = 0.0;
            }
        }
        return refused;
    };
    // Each mass depends on its index alone, so that blocks of points on the
    // caller's threads give the masses of one run, bit for bit. The
    // intensity correction keeps one thread: its function is not shared
    // between threads.
    const int threads =
        corrected || omp_in_parallel() ? 1 : ThreadsForPoints(static_cast<int64_t>(count));
    bool refused = false;
    if (threads <= 1)
    {
        refused = convert(0, count);
    }
    else
    {
#pragma omp parallel num_threads(threads) reduction(|| : refused)
        {
            const auto team = static_cast<size_t>(omp_get_num_threads());
            const auto me = static_cast<size_t>(omp_get_thread_num());
            refused = convert(count * me / team, count * (me + 1) / team);
        }
    }
    if (refused)
    {
        m_nStatus = kImpossible;
    }
}

// --- Index conversions -----------------------------------------------------------

double CTOFCalibImp::RawToDIndex(double t)
{
    if (m_nStatus == kNotCalibrated)
    {
        return 0.0;
    }
    if (m_cc.m_timebase == 0.0)
    {
        m_nStatus = kImpossible;
        return 0.0;
    }
    return (t - m_cc.delay) / m_cc.m_timebase - m_nIndexOffset;
}

double CTOFCalibImp::DIndexToRaw(double x)
{
    if (m_nStatus == kNotCalibrated)
    {
        return 0.0;
    }
    if (m_cc.m_timebase == 0.0)
    {
        m_nStatus = kImpossible;
        return 0.0;
    }
    return (m_nIndexOffset + x) * m_cc.m_timebase + m_cc.delay;
}

int32_t CTOFCalibImp::RawToIndex(double t)
{
    if (m_nStatus == kNotCalibrated)
    {
        return 0;
    }
    if (m_cc.m_timebase == 0.0)
    {
        m_nStatus = kImpossible;
        return 0;
    }
    return TruncateToInt32(RawToDIndex(t) + 0.5);
}

double CTOFCalibImp::IndexToRaw(int32_t index)
{
    return DIndexToRaw(static_cast<double>(index));
}

uint32_t CTOFCalibImp::IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out)
{
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        // The 32-bit sum of offset and index, read as a signed integer.
        const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(m_nIndexOffset) + in[i]);
        out[i] = static_cast<double>(index) * m_cc.m_timebase + m_cc.delay;
    }
    return 1;
}

uint32_t CTOFCalibImp::DIndexToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    // The constants are read once; each point is read before it is written,
    // so the output may be the input itself.
    const double offset = m_nIndexOffset;
    const double timebase = m_cc.m_timebase;
    const double delay = m_cc.delay;
    out.resize(in.size());
    const size_t count = in.size();
    const double* indices = in.data();
    double* raws = out.data();
    for (size_t i = 0; i < count; ++i)
    {
        raws[i] = (offset + indices[i]) * timebase + delay;
    }
    return 1;
}

uint32_t CTOFCalibImp::RawToIndex(const std::vector<double>& in, std::vector<int32_t>& out)
{
    if (m_nStatus == kNotCalibrated)
    {
        return kNotCalibrated;
    }
    if (m_cc.m_timebase == 0.0)
    {
        m_nStatus = kImpossible;
        return kImpossible;
    }
    const double inv = 1.0 / m_cc.m_timebase;
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        out[i] = SubtractSaturated(TruncateToInt32((in[i] - m_cc.delay) * inv + 0.5), m_nIndexOffset);
    }
    return 1;
}

uint32_t CTOFCalibImp::RawToDIndex(const std::vector<double>& in, std::vector<double>& out)
{
    if (m_nStatus == kNotCalibrated)
    {
        return kNotCalibrated;
    }
    if (m_cc.m_timebase == 0.0)
    {
        m_nStatus = kImpossible;
        return kImpossible;
    }
    const double inv = 1.0 / m_cc.m_timebase;
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        out[i] = (in[i] - m_cc.delay) * inv - m_nIndexOffset;
    }
    return 1;
}

int32_t CTOFCalibImp::AlignDataWindow(double start, double)
{
    const double tb = m_cc.m_timebase;
    if (tb == 0.0 || !std::isfinite(tb))
    {
        SetStatus(kImpossible);
        return 0;
    }
    const int32_t k = TruncateToInt32((start - m_cc.delay) / tb);
    m_cc.delay += k * tb;
    if (start - 1e-8 > m_cc.delay + tb)
    {
        m_cc.delay += tb;
    }
    if (m_cc.delay > start + 1e-8)
    {
        m_cc.delay -= tb;
    }
    return k;
}

// --- Constants -------------------------------------------------------------------

void CTOFCalibImp::SetCoefficients(double c0, double c1, double c2, uint32_t order)
{
    if (order > 2)
    {
        m_nStatus = kOutOfRange;
        return;
    }
    m_cc.option = static_cast<int32_t>(order);
    m_cc.c0 = c0;
    m_cc.c1 = c1;
    m_cc.c2 = c2;
    RevalidateCoefficients();
}

void CTOFCalibImp::GetCoefficients(double& c0, double& c1, double& c2, uint32_t& order) const
{
    c0 = m_cc.c0;
    c1 = m_cc.c1;
    c2 = m_cc.c2;
    order = static_cast<uint32_t>(m_cc.option);
}

void CTOFCalibImp::GetTOFParameters(double& delay, double& timebase, double& c0, double& c1, double& c2) const
{
    delay = m_cc.delay;
    timebase = m_cc.m_timebase;
    c0 = m_cc.c0;
    c1 = m_cc.c1;
    c2 = m_cc.c2;
}

uint32_t CTOFCalibImp::CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t)
{
    // The own data window stays.
    return CopyFrom(owner, source,
                    [this](CTOFCalibrationConstants& temp)
                    {
                        temp.delay = m_cc.delay;
                        temp.m_timebase = m_cc.m_timebase;
                    });
}

// --- Binary state ------------------------------------------------------------------

bool CTOFCalibImp::WriteState(CByteBufferWriter& writer) const
{
    WriteTOFStateFields(writer, m_cc);
    return true;
}

void CTOFCalibImp::ReadState(CByteBufferReader& reader)
{
    reader.Require(kTOFStateBytes<CTOFCalibrationConstants>);
    ReadTOFStateFields(reader, m_cc);
}

void CTOFCalibImp::ReadRefKeyState(CByteBufferReader& reader)
{
    ReadState(reader);
    reader.Require(4);
    ReadKey(reader);
}

} // namespace KORU::QOR
