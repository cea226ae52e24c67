/*
 * Splits periodic data into smooth and detail parts and rebuilds it, all through two kernels: one
 * reads samples through a filter, the other spreads coefficients back through its partner. A
 * bank's two low-pass filters are loaded first, because the high-pass pair is derived from them.
 * One-level steps run a low-pass and a high-pass pass; the pyramid helpers chain these steps,
 * handing the approximation from level to level and stopping at the first failing status, while
 * the packed transform does the same inside one vector. The static getters at the end pick single
 * coefficients by level and index.
 */
#include "toolbox/filters/smoothing/wavelets/Wavelet.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace KORU::QOR
{
namespace
{

#include "toolbox/filters/smoothing/wavelets/WaveletTables.inc"

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kInverseSqrt2 = 0.7071067811865476;

// One low-pass table: taps (already normalised to sum to sqrt 2 unless
// `scaled` asks for the multiplication), its length and origin.
struct Table
{
    // Not owned: the pointer refers to a constant array at namespace scope, which outlives the
    // Table.
    const double* taps;
    size_t count;
    int32_t offset;
    bool scaled; // rational rows are stored without their factor sqrt 2
};

// The rational rows sum to 1, here -1/20 + 1/4 + 3/5 + 1/4 - 1/20, so Load brings them to sqrt 2.
// The closing zero only makes the tap count even.
constexpr double kBurtAdelsonH[] = {-1.0 / 20, 1.0 / 4, 3.0 / 5, 1.0 / 4, -1.0 / 20, 0.0};
// The leading zero moves the centre tap 17/28 to index 4, which is the origin given in Families.
// It thereby gets the same parity as the partner row's origin 2, which DeriveHighPassFilters
// relies on.
constexpr double kBurtAdelsonR[] = {0.0, -3.0 / 280, -3.0 / 56, 73.0 / 280, 17.0 / 28, 73.0 / 280, -3.0 / 56, -3.0 / 280};
constexpr double kHaarTaps[] = {0.5, 0.5};
constexpr double kPseudoCoifletH[] = {-1.0 / 512, 0.0,       9.0 / 256,   -1.0 / 32, -63.0 / 512,
                                      9.0 / 32,   87.0 / 128, 9.0 / 32,   -63.0 / 512, -1.0 / 32,
                                      9.0 / 256,  0.0,       -1.0 / 512, 0.0};
constexpr double kPseudoCoifletR[] = {0.0, -1.0 / 32, 0.0, 9.0 / 32, 0.5, 9.0 / 32, 0.0, -1.0 / 32};
constexpr double kSpline22H[] = {-1.0 / 8, 1.0 / 4, 3.0 / 4, 1.0 / 4, -1.0 / 8, 0.0};
constexpr double kSpline24H[] = {3.0 / 128, -3.0 / 64, -1.0 / 8, 19.0 / 64, 45.0 / 64,
                                 19.0 / 64, -1.0 / 8,  -3.0 / 64, 3.0 / 128, 0.0};
constexpr double kSplineEvenR[] = {0.0, 1.0 / 4, 1.0 / 2, 1.0 / 4};
// An even-length symmetric row has no centre tap; its origin is the left one of the two middle
// taps, index 3 here and index 1 in the matching kSplineOddR.
constexpr double kSpline33H[] = {3.0 / 64, -9.0 / 64, -7.0 / 64, 45.0 / 64, 45.0 / 64, -7.0 / 64, -9.0 / 64, 3.0 / 64};
constexpr double kSpline37H[] = {35.0 / 16384,    -105.0 / 16384,  -195.0 / 16384, 865.0 / 16384,
                                 363.0 / 16384,   -3489.0 / 16384, -307.0 / 16384, 11025.0 / 16384,
                                 11025.0 / 16384, -307.0 / 16384,  -3489.0 / 16384, 363.0 / 16384,
                                 865.0 / 16384,   -195.0 / 16384,  -105.0 / 16384, 35.0 / 16384};
constexpr double kSplineOddR[] = {1.0 / 8, 3.0 / 8, 3.0 / 8, 1.0 / 8};

// N is deduced from the array, so the count cannot drift from the taps when a row is edited.
template <size_t N> constexpr Table Rational(const double (&taps)[N], int32_t offset)
{
    return Table{taps, N, offset, true};
}
template <size_t N> constexpr Table Published(const double (&taps)[N], int32_t offset)
{
    return Table{taps, N, offset, false};
}

// h is the analysis low-pass and reconstruction the synthesis low-pass. Orthogonal families use
// one row for both; the spline, Burt Adelson and Pseudo Coiflet rows pair two different ones.
struct Family
{
    const char* name;
    Table h;
    Table reconstruction;
};

// The position in this list is the public family index, so reordering rows changes what callers
// get, and Haar must stay at 13 to match kHaar. The row count must equal kFamilyCount: missing
// rows would still compile, but with null names and taps. The table is built once, on the first
// call.
const std::array<Family, CWavelet::kFamilyCount>& Families()
{
    static const std::array<Family, CWavelet::kFamilyCount> families = {{
        {"Burt Adelson", Rational(kBurtAdelsonH, 2), Rational(kBurtAdelsonR, 4)},
        {"Coiflet 2", Published(kCoiflet2, 2), Published(kCoiflet2, 2)},
        {"Coiflet 4", Published(kCoiflet4, 5), Published(kCoiflet4, 5)},
        {"Coiflet 6", Published(kCoiflet6, 8), Published(kCoiflet6, 8)},
        {"Daubechies 2", Published(kDaubechies2, 1), Published(kDaubechies2, 1)},
        {"Daubechies 3", Published(kDaubechies3, 2), Published(kDaubechies3, 2)},
        {"Daubechies 4", Published(kDaubechies4, 3), Published(kDaubechies4, 3)},
        {"Daubechies 5", Published(kDaubechies5, 4), Published(kDaubechies5, 4)},
        {"Daubechies 6", Published(kDaubechies6, 5), Published(kDaubechies6, 5)},
        {"Daubechies 8", Published(kDaubechies8, 7), Published(kDaubechies8, 7)},
        {"Daubechies 10", Published(kDaubechies10, 9), Published(kDaubechies10, 9)},
        {"Daubechies 12", Published(kDaubechies12, 11), Published(kDaubechies12, 11)},
        {"Daubechies 20", Published(kDaubechies20, 19), Published(kDaubechies20, 19)},
        {"Haar", Rational(kHaarTaps, 0), Rational(kHaarTaps, 0)},
        {"Pseudo Coiflet 4,4", Rational(kPseudoCoifletH, 6), Rational(kPseudoCoifletR, 4)},
        {"Spline 2,2", Rational(kSpline22H, 2), Rational(kSplineEvenR, 2)},
        {"Spline 2,4", Rational(kSpline24H, 4), Rational(kSplineEvenR, 2)},
        {"Spline 3,3", Rational(kSpline33H, 3), Rational(kSplineOddR, 1)},
        {"Spline 3,7", Rational(kSpline37H, 7), Rational(kSplineOddR, 1)},
    }};
    return families;
}

// The scaling is applied to the filter's own copy, so the shared table stays as it is and a family
// can be loaded repeatedly.
void Load(CWaveletFilter& filter, const Table& table)
{
    CWavelet::SetFilter(filter, table.taps, table.count, table.offset);
    if (table.scaled)
        CWavelet::Scale(filter.m_vCoefficients, kSqrt2);
}

// Brings an index into [0, n) for n > 0. The % operator keeps the sign of i, hence the correction:
// for i = -3 and n = 8 the remainder is -3 and the result 5.
int64_t Wrap(int64_t i, int64_t n)
{
    const int64_t r = i % n;
    return r < 0 ? r + n : r;
}

// The analysis kernel over the period n starting at x.
void CorrelateSpan(const double* x, int64_t n, int64_t start, int64_t step, const CWaveletFilter& filter,
                   int64_t dilation, double* out, int64_t count)
{
    // Also keeps n = 0 away from the modulo in Wrap.
    if (count < 1 || n < 1)
        return;
    const std::vector<double>& t = filter.m_vCoefficients;
    // With the dilation and the stride both reduced to [0, n), one subtraction after each addition
    // is enough to stay inside the period, and the loops need no division.
    const int64_t dil = Wrap(dilation, n);
    const int64_t stride = Wrap(step, n);
    // Position read by tap 0 for the first output. With start 0, offset 2, dilation 1 and n = 8 it
    // is 6, so tap 2 falls on x[0]. A filter longer than the period simply goes round more than
    // once.
    int64_t i0 = Wrap(start - Wrap(static_cast<int64_t>(filter.m_Offset) * dil, n), n);
    for (int64_t j = 0; j < count; ++j)
    {
        double sum = 0.0;
        int64_t i = i0;
        for (double tap : t)
        {
            sum += tap * x[i];
            i += dil;
            if (i >= n)
                i -= n;
        }
        out[j] = sum;
        i0 += stride;
        if (i0 >= n)
            i0 -= n;
    }
}

// The synthesis kernel, the transpose of CorrelateSpan, adding into out.
void CorrelateTransposedSpan(const double* in, const CWaveletFilter& filter, int64_t dilation, double* out,
                             int64_t n, int64_t outStart, int64_t step, int64_t count)
{
    // Nothing here clears out, so the caller must zero it first; that is what lets the low-pass
    // and high-pass contributions be summed by two calls.
    if (count < 1 || n < 1)
        return;
    const std::vector<double>& t = filter.m_vCoefficients;
    const int64_t dil = Wrap(dilation, n);
    const int64_t stride = Wrap(step, n);
    int64_t i0 = Wrap(outStart - Wrap(static_cast<int64_t>(filter.m_Offset) * dil, n), n);
    for (int64_t j = 0; j < count; ++j)
    {
        const double v = in[j];
        int64_t i = i0;
        for (double tap : t)
        {
            // Same index walk as in CorrelateSpan with reading and writing exchanged: in[j] is
            // spread over exactly the places from which output j was gathered.
            out[i] += tap * v;
            i += dil;
            if (i >= n)
                i -= n;
        }
        i0 += stride;
        if (i0 >= n)
            i0 -= n;
    }
}

// Besides setting the length it overwrites old contents, which gives the transposed kernel its
// zeroed target. A vector passed here must therefore not also be the input of the step.
bool Resize(std::vector<double>& v, size_t n, double value = 0.0)
{
    try
    {
        v.assign(n, value);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

int64_t Signed(size_t n)
{
    return static_cast<int64_t>(n);
}

// A negative request passes through unchanged; the callers raise it to 0 or 1.
int32_t LevelsFor(size_t n, int32_t levels)
{
    const int32_t cap = CWavelet::MaxLevels(n);
    return levels < cap ? levels : cap;
}

// The dilation 2^level, reduced by the period so that deep levels cannot overflow.
int64_t Dilation(size_t level, size_t n)
{
    // Avoids a modulo by zero; with one value or none the dilation makes no difference.
    if (n <= 1)
        return 1;
    // Taking the remainder at each doubling gives the same positions on the circle. For n = 12 and
    // level 5 the values run 2, 4, 8, 4, 8, and 32 mod 12 is 8. For n = 8 and level 3 the result
    // is 0: all taps meet the same sample.
    int64_t d = 1;
    for (size_t i = 0; i < level; ++i)
        d = (d * 2) % Signed(n);
    return d;
}

// L levels of a forward step (x, approximation, detail, level): the detail
// of level l is kept, the approximation goes on; a failing level ends the
// loop with its status.
template <class Step>
int32_t RunPyramid(const std::vector<double>& x, int32_t levels, CWaveletCoefficients& coefficients, Step step)
{
    try
    {
        // levels must not be negative, since the cast would turn it into a huge count; both
        // callers clamp it. With 0 levels the approximation is simply x and there are no details.
        coefficients.m_vDetails.assign(static_cast<size_t>(levels), {});
        coefficients.m_vApproximation = x;
    }
    catch (const std::bad_alloc&)
    {
        return 2;
    }
    std::vector<double> work;
    for (size_t level = 0; level < static_cast<size_t>(levels); ++level)
    {
        const int32_t status = step(coefficients.m_vApproximation, work, coefficients.m_vDetails[level], level);
        // After a failure the approximation still holds the input of the failing level, and the
        // entries for deeper levels are empty.
        if (status != 1)
            return status;
        // Swapping hands the new approximation to the next level without a copy and leaves the old
        // buffer as scratch space for it.
        coefficients.m_vApproximation.swap(work);
    }
    return 1;
}

// The inverse steps from the coarsest level down; x gets what was rebuilt.
template <class Step> int32_t RunInverse(const CWaveletCoefficients& coefficients, std::vector<double>& x, Step step)
{
    std::vector<double> current = coefficients.m_vApproximation;
    std::vector<double> work;
    int32_t status = 1;
    // Tests before decrementing, so the unsigned index runs from size - 1 down to 0 and an empty
    // list skips the loop.
    for (size_t level = coefficients.m_vDetails.size(); level-- > 0;)
    {
        status = step(current, coefficients.m_vDetails[level], work, level);
        if (status != 1)
            break;
        current.swap(work);
    }
    // Runs after a failure too, so x is replaced even then, by the approximation reached so far;
    // callers must look at the status before using x.
    x.swap(current);
    return status;
}

} // namespace

CWavelet::CWavelet()
{
    SelectWavelet(kHaar);
}

// With an index above 18 nothing is loaded: the four filters and the name stay empty, so status
// has to be checked before the object is used.
CWavelet::CWavelet(uint32_t family, uint32_t& status)
{
    status = static_cast<uint32_t>(SelectWavelet(family));
}

// A refused index returns before anything is touched, so the bank selected earlier remains in
// force.
int32_t CWavelet::SelectWavelet(uint32_t family)
{
    if (family >= kFamilyCount)
        return 4;
    const Family& f = Families()[family];
    Load(m_DecompositionLowPass, f.h);
    Load(m_ReconstructionLowPass, f.reconstruction);
    m_Name = f.name;
    DeriveHighPassFilters();
    return 1;
}

void CWavelet::DeriveHighPassFilters()
{
    // The quadrature mirror of each low-pass filter, reversed with
    // alternating signs: the first tap, negated, becomes the last.
    const auto mirror = [](const CWaveletFilter& low, CWaveletFilter& high) {
        const size_t m = low.m_vCoefficients.size();
        high.m_vCoefficients.assign(m, 0.0);
        // Low-pass taps {a, b, c, d} become {d, -c, b, -a}; the Haar pair {s, s} becomes {s, -s},
        // a difference.
        for (size_t k = 0; k < m; ++k)
            high.m_vCoefficients[m - 1 - k] = (k % 2 == 0 ? -1.0 : 1.0) * low.m_vCoefficients[k];
        // Places the mirror of a tap at distance d at distance 1 - d. Since the signs follow the
        // tap index, the two low-pass origins of a family must have equal parity, as in the table
        // (2 and 4, 7 and 1); otherwise the detail part would come back with its sign reversed.
        high.m_Offset = static_cast<int32_t>(m) - low.m_Offset - 2;
    };
    // The mirrors cross over: the analysis low-pass yields the synthesis high-pass and the
    // reverse. In the families with two different rows this crossing is what makes the aliasing of
    // the two halves cancel.
    mirror(m_DecompositionLowPass, m_ReconstructionHighPass);
    mirror(m_ReconstructionLowPass, m_DecompositionHighPass);
}

void CWavelet::SetFilter(CWaveletFilter& filter, const double* coefficients, size_t count, int32_t offset)
{
    filter.m_vCoefficients.assign(coefficients, coefficients + count);
    filter.m_Offset = offset;
}

// A range that does not fit in out is dropped without a report and out keeps its values. x and out
// must be different vectors, because samples are still read after the first output is written.
void CWavelet::Correlate(const std::vector<double>& x, int64_t start, int64_t step, const CWaveletFilter& filter,
                         int64_t dilation, std::vector<double>& out, size_t outStart, int64_t count)
{
    if (count < 1 || x.empty() || outStart + static_cast<size_t>(count) > out.size())
        return;
    CorrelateSpan(x.data(), Signed(x.size()), start, step, filter, dilation, out.data() + outStart, count);
}

// Checks the range against in, since out is periodic and takes any start. Like the kernel it adds
// to what out holds.
void CWavelet::CorrelateTransposed(const std::vector<double>& in, size_t inStart, const CWaveletFilter& filter,
                                   int64_t dilation, std::vector<double>& out, int64_t outStart, int64_t step,
                                   int64_t count)
{
    if (count < 1 || out.empty() || inStart + static_cast<size_t>(count) > in.size())
        return;
    CorrelateTransposedSpan(in.data() + inStart, filter, dilation, out.data(), Signed(out.size()), outStart, step,
                            count);
}

void CWavelet::Scale(std::vector<double>& v, double factor)
{
    for (double& e : v)
        e *= factor;
}

// Stops quietly at the end of the shorter vector. It copies upwards, so within one vector
// overlapping ranges work only when dstStart is not above srcStart.
void CWavelet::CopyRange(std::vector<double>& dst, size_t dstStart, const std::vector<double>& src, size_t srcStart,
                         size_t count)
{
    for (size_t i = 0; i < count && dstStart + i < dst.size() && srcStart + i < src.size(); ++i)
        dst[dstStart + i] = src[srcStart + i];
}

int32_t CWavelet::PadToPowerOfTwo(std::vector<double>& v, int32_t mode)
{
    if (mode != 0 && mode != 1)
        return 8;
    // Starting at 2 means that an empty or one-value vector grows to two values; 5 values become
    // 8, and 8 stay 8.
    size_t p = 2;
    while (p < v.size())
        p *= 2;
    // Mode 1 repeats the last value, which avoids a jump at the end of the data; mode 0, or an
    // empty vector, fills with zeros.
    const double fill = (mode == 1 && !v.empty()) ? v.back() : 0.0;
    try
    {
        v.resize(std::max(p, v.size()), fill);
    }
    catch (const std::bad_alloc&)
    {
        return 2;
    }
    return v.size() >= p ? 1 : 2;
}

uint32_t CWavelet::LevelCap(size_t n)
{
    // Using n - 1 rounds up: n = 5 gives 3 (padded to 8) and n = 8 also gives 3, whereas MaxLevels
    // gives 2 and 3.
    return n <= 1 ? 0 : static_cast<uint32_t>(std::bit_width(n - 1));
}

int32_t CWavelet::MaxLevels(size_t n)
{
    return n < 2 ? 0 : static_cast<int32_t>(std::bit_width(n)) - 1;
}

// Steps by two samples, so n values give n / 2 of each kind: Haar turns {1, 3} into approximation
// 2.828 and detail -1.414. An odd length is rounded down, 5 values giving 2 and 2.
int32_t CWavelet::AnalysisStep(const std::vector<double>& x, std::vector<double>& approximation,
                               std::vector<double>& detail) const
{
    const size_t h = x.size() / 2;
    if (!Resize(approximation, h) || !Resize(detail, h))
        return 2;
    Correlate(x, 0, 2, m_DecompositionLowPass, 1, approximation, 0, Signed(h));
    Correlate(x, 0, 2, m_DecompositionHighPass, 1, detail, 0, Signed(h));
    return 1;
}

// Rebuilds 2q values, the low-pass part plus the high-pass part. For Haar, 2.828 gives {2, 2} and
// -1.414 gives {-1, 1}, together {1, 3}.
int32_t CWavelet::SynthesisStep(const std::vector<double>& approximation, const std::vector<double>& detail,
                                std::vector<double>& out) const
{
    if (approximation.size() != detail.size())
        return 14;
    const size_t q = approximation.size();
    if (!Resize(out, 2 * q))
        return 2;
    CorrelateTransposed(approximation, 0, m_ReconstructionLowPass, 1, out, 0, 2, Signed(q));
    CorrelateTransposed(detail, 0, m_ReconstructionHighPass, 1, out, 0, 2, Signed(q));
    return 1;
}

// For Reconstruct to succeed, the length must be divisible by 2 to the number of levels run.
// Twelve values over three levels leave details of 6, 3 and 1; the inverse then builds 2 values,
// meets 3 details and returns 14.
int32_t CWavelet::Decompose(const std::vector<double>& x, int32_t levels, CWaveletCoefficients& coefficients) const
{
    return RunPyramid(x, std::max(LevelsFor(x.size(), levels), 0), coefficients,
                      [this](const std::vector<double>& in, std::vector<double>& a, std::vector<double>& d, size_t)
                      { return AnalysisStep(in, a, d); });
}

int32_t CWavelet::Reconstruct(const CWaveletCoefficients& coefficients, std::vector<double>& x) const
{
    return RunInverse(coefficients, x,
                      [this](const std::vector<double>& a, const std::vector<double>& d, std::vector<double>& out,
                             size_t) { return SynthesisStep(a, d, out); });
}

// x itself is padded and stays so, which means a later reconstruction has the padded length, not
// the original one.
int32_t CWavelet::PadAndDecompose(std::vector<double>& x, CWaveletCoefficients& coefficients, int32_t levels,
                                  int32_t mode) const
{
    const int32_t status = PadToPowerOfTwo(x, mode);
    return status != 1 ? status : Decompose(x, levels, coefficients);
}

int32_t CWavelet::PadAndReconstruct(const CWaveletCoefficients& coefficients, std::vector<double>& x) const
{
    const int32_t status = PadToPowerOfTwo(x, 0);
    return status != 1 ? status : Reconstruct(coefficients, x);
}

// Works on the first length values only: approximations go to the front half, details to the back
// half, and values from length on stay untouched in out.
int32_t CWavelet::PackedStep(bool forward, const std::vector<double>& data, size_t length, std::vector<double>& out,
                             std::vector<double>& work) const
{
    if (length > data.size() || length > out.size())
        return 13;
    if (work.size() < length && !Resize(work, length))
        return 2;
    const size_t half = length / 2;
    const int64_t n = Signed(length);
    if (forward)
    {
        CorrelateSpan(data.data(), n, 0, 2, m_DecompositionLowPass, 1, work.data(), Signed(half));
        CorrelateSpan(data.data(), n, 0, 2, m_DecompositionHighPass, 1, work.data() + half, Signed(half));
    }
    else
    {
        // work still holds the previous pass, and the transposed kernel adds to its target.
        std::fill(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(length), 0.0);
        CorrelateTransposedSpan(data.data(), m_ReconstructionLowPass, 1, work.data(), n, 0, 2, Signed(half));
        CorrelateTransposedSpan(data.data() + half, m_ReconstructionHighPass, 1, work.data(), n, 0, 2,
                                Signed(half));
    }
    // Copying back only after both halves are finished is what allows data and out to be the same
    // vector, as TransformPacked uses them.
    std::copy(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(length), out.begin());
    return 1;
}

int32_t CWavelet::TransformPacked(const std::vector<double>& in, std::vector<double>& out, std::vector<double>& work,
                                  bool forward, int32_t levels) const
{
    const size_t n = in.size();
    if (n < 2)
        return 3;
    // At least one level in both directions, at most as many as n halves into.
    const int32_t l = std::max(LevelsFor(n, levels), 1);
    try
    {
        // With work and out both at least n long, PackedStep can neither run out of space nor
        // refuse a length, so its status is not looked at below.
        if (work.size() < n)
            work.resize(n);
        if (&out != &in)
            out = in;
    }
    catch (const std::bad_alloc&)
    {
        return 2;
    }
    if (forward)
    {
        size_t len = n;
        // Later passes shrink to the front half and leave finished details alone. Eight values
        // over three levels are processed at lengths 8, 4 and 2, ending as one approximation, then
        // 1, 2 and 4 details from coarse to fine.
        for (int32_t level = 0; level < l; ++level, len /= 2)
            PackedStep(true, out, len, out, work);
    }
    else
    {
        // Starts at the length of the deepest forward pass and doubles: 8 >> 2 = 2, then 4 and 8.
        // levels must be the value used forward, and n must be divisible by 2^l for the lengths to
        // retrace that path.
        for (size_t len = n >> (l - 1); len <= n && len >= 2; len *= 2)
            PackedStep(false, out, len, out, work);
    }
    return 1;
}

int32_t CWavelet::PadAndTransformPacked(std::vector<double>& in, std::vector<double>& out, int32_t levels,
                                        int32_t mode) const
{
    const int32_t status = PadToPowerOfTwo(in, mode);
    if (status != 1)
        return status;
    std::vector<double> work;
    return TransformPacked(in, out, work, true, levels);
}

// The padding affects the data only when in and out are the same vector; otherwise TransformPacked
// replaces out with a copy of in, at in's own length.
int32_t CWavelet::PadAndInversePacked(const std::vector<double>& in, std::vector<double>& out, int32_t levels) const
{
    const int32_t status = PadToPowerOfTwo(out, 0);
    if (status != 1)
        return status;
    std::vector<double> work;
    return TransformPacked(in, out, work, false, levels);
}

int32_t CWavelet::StationaryStep(const std::vector<double>& x, std::vector<double>& approximation,
                                 std::vector<double>& detail, int64_t dilation) const
{
    const size_t n = x.size();
    if (!Resize(approximation, n) || !Resize(detail, n))
        return 2;
    Correlate(x, 0, 1, m_DecompositionLowPass, dilation, approximation, 0, Signed(n));
    Correlate(x, 0, 1, m_DecompositionHighPass, dilation, detail, 0, Signed(n));
    // Taps that sum to sqrt 2 now act as an average, so constant data keeps its value from level
    // to level. Haar turns {1, 3} into approximation {2, 2} and detail {-1, 1}.
    Scale(approximation, kInverseSqrt2);
    Scale(detail, kInverseSqrt2);
    return 1;
}

int32_t CWavelet::StationaryInverseStep(const std::vector<double>& approximation, const std::vector<double>& detail,
                                        std::vector<double>& out, int64_t dilation) const
{
    if (approximation.size() != detail.size())
        return 14;
    const size_t n = approximation.size();
    if (!Resize(out, n))
        return 2;
    CorrelateTransposed(approximation, 0, m_ReconstructionLowPass, dilation, out, 0, 1, Signed(n));
    CorrelateTransposed(detail, 0, m_ReconstructionHighPass, dilation, out, 0, 1, Signed(n));
    // Without decimation the two transposed passes return the data doubled; this factor and the
    // equal one in StationaryStep together halve it, so {2, 2} and {-1, 1} give {1, 3} again.
    Scale(out, kInverseSqrt2);
    return 1;
}

int32_t CWavelet::DecomposeStationary(const std::vector<double>& x, int32_t levels,
                                      CWaveletCoefficients& coefficients) const
{
    // The level count is kept from being negative but is not limited by the length, as no level
    // shortens the data; storage grows by n values per level.
    return RunPyramid(x, std::max(levels, 0), coefficients,
                      [this, n = x.size()](const std::vector<double>& in, std::vector<double>& a,
                                           std::vector<double>& d, size_t level)
                      { return StationaryStep(in, a, d, Dilation(level, n)); });
}

int32_t CWavelet::StationaryApproximations(const std::vector<double>& x, int32_t levels,
                                           std::vector<std::vector<double>>& approximations) const
{
    const size_t l = static_cast<size_t>(std::max(levels, 0));
    try
    {
        // All entries are created before the loop, so the references passed to StationaryStep stay
        // valid. Entry 0 is the data and entry l the result after l smoothing levels.
        approximations.assign(l + 1, {});
        approximations[0] = x;
    }
    catch (const std::bad_alloc&)
    {
        return 2;
    }
    std::vector<double> detail;
    for (size_t level = 0; level < l; ++level)
    {
        const int32_t status =
            StationaryStep(approximations[level], approximations[level + 1], detail, Dilation(level, x.size()));
        if (status != 1)
            return status;
    }
    return 1;
}

int32_t CWavelet::ReconstructStationary(const CWaveletCoefficients& coefficients, std::vector<double>& x) const
{
    // The dilation must repeat the one used at this level going forward; a.size() serves as the
    // period because stationary levels all have the data's length.
    return RunInverse(coefficients, x,
                      [this](const std::vector<double>& a, const std::vector<double>& d, std::vector<double>& out,
                             size_t level) { return StationaryInverseStep(a, d, out, Dilation(level, a.size())); });
}

namespace
{
// c = N >> level when N = c 2^level exactly, else -1.
int64_t LevelCount(size_t n, int32_t level)
{
    // Keeps the shift below the width of the type, where it would be undefined.
    if (level < 0 || level >= 63)
        return -1;
    // Shifting back reveals lost bits: 12 at level 2 gives 3, but at level 3 gives 1, and 1 << 3
    // is 8, so the result is -1.
    const size_t c = n >> level;
    return (c << level) == n ? Signed(c) : -1;
}
} // namespace

// Reads from the front range [0, c). The vector does not record how deep it was transformed, so
// level must be the number of levels run; after a deeper transform this range also holds coarser
// details. value is left alone on failure.
int32_t CWavelet::GetPackedApproximation(const std::vector<double>& packed, int32_t level, int64_t index,
                                         double& value)
{
    const int64_t c = LevelCount(packed.size(), level);
    if (c < 0)
        return 13;
    if (index < 0 || index >= c)
        return 10;
    value = packed[static_cast<size_t>(index)];
    return 1;
}

int32_t CWavelet::GetPackedDetail(const std::vector<double>& packed, int32_t level, int64_t index, double& value)
{
    const int64_t c = LevelCount(packed.size(), level);
    if (c < 0)
        return 13;
    // Level l's details occupy [c, 2c): for 8 values at level 1, c is 4 and index 1 reads position
    // 5. The last test catches level 0, where c is the whole length and no details exist.
    if (index < 0 || index >= c || c + index >= Signed(packed.size()))
        return 10;
    value = packed[static_cast<size_t>(c + index)];
    return 1;
}

int32_t CWavelet::GetPackedCoefficient(const std::vector<double>& packed, int32_t level, int64_t index,
                                       int64_t count, int64_t position, double& value)
{
    const int64_t c = LevelCount(packed.size(), level);
    if (c < 0 || c != count)
        return 13;
    // index is only checked against the level; position alone decides which value is read, and it
    // may lie anywhere in the vector.
    if (index < 0 || index >= count || position < 0 || position >= Signed(packed.size()))
        return 10;
    value = packed[static_cast<size_t>(position)];
    return 1;
}

int32_t CWavelet::GetDetail(const CWaveletCoefficients& coefficients, int32_t level, int64_t index, double& value)
{
    // Levels count from 1 for the finest, while the list starts at 0. Testing for level < 1 first
    // keeps a negative number out of the unsigned cast.
    if (level < 1 || static_cast<size_t>(level) > coefficients.m_vDetails.size())
        return 13;
    const std::vector<double>& d = coefficients.m_vDetails[static_cast<size_t>(level - 1)];
    if (index < 0 || index >= Signed(d.size()))
        return 10;
    value = d[static_cast<size_t>(index)];
    return 1;
}

int32_t CWavelet::GetApproximation(const CWaveletCoefficients& coefficients, int32_t levels, int64_t index,
                                   double& value)
{
    // Only the coarsest approximation is stored, so levels must equal the number of detail levels;
    // asking for a shallower one gives 13. With 0 levels this reads the untransformed data.
    if (levels < 0 || static_cast<size_t>(levels) != coefficients.m_vDetails.size())
        return 13;
    const std::vector<double>& a = coefficients.m_vApproximation;
    if (index < 0 || index >= Signed(a.size()))
        return 10;
    value = a[static_cast<size_t>(index)];
    return 1;
}

} // namespace KORU::QOR
