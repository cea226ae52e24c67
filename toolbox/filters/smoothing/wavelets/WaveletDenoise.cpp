// The denoising members of the wavelet bank: level noise estimates,
// per-coefficient thresholds shaped by a noise profile, soft and hard
// thresholding of the detail coefficients.
#include "toolbox/core/Selection.h"
#include "toolbox/filters/smoothing/wavelets/Wavelet.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace KORU::QOR
{
namespace
{

// The empty check keeps a guide level without entries from giving 0/0: its mean is 0.0, which as a
// threshold changes nothing.
double Mean(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

} // namespace

// Returns 1 when the settings are accepted. The order decides which code a caller sees when
// several are bad: guidance (7) comes before shrinkage (5), and that before estimator (6).
// Estimator 0 passes and yields the estimate 0.0.
int32_t CWavelet::ValidateDenoising(uint32_t shrinkage, uint32_t estimator, int32_t guidance)
{
    if (guidance < -1 || guidance > 2)
        return 7;
    if (shrinkage > 1)
        return 5;
    if (estimator > 7)
        return 6;
    return 1;
}

int32_t CWavelet::PrepareDenoising(const std::vector<double>& x, std::vector<double>& guide, uint32_t shrinkage,
                                   uint32_t estimator, int32_t guidance, int32_t mode)
{
    // Refused settings are reported before anything is padded.
    int32_t status = ValidateDenoising(shrinkage, estimator, guidance);
    if (status != 1)
        return status;
    if (mode != 0 && mode != 1)
        return 8;
    if (guidance != -1)
    {
        // The lengths are compared while both vectors are still unpadded. Callers pad x afterwards
        // with the same mode, so guide and signal start padding from equal lengths.
        if (guide.size() != x.size())
            return 9;
        if ((status = PadToPowerOfTwo(guide, mode)) != 1)
            return status;
    }
    return 1;
}

// The guide is taken by value because PrepareDenoising pads it in place. x is padded in place too,
// before Decompose runs, so a later failure can return with x already changed.
int32_t CWavelet::Denoise(std::vector<double>& x, std::vector<double> guide, int32_t levels, uint32_t shrinkage,
                          uint32_t estimator, int32_t guidance, int32_t mode, double factor) const
{
    int32_t status = PrepareDenoising(x, guide, shrinkage, estimator, guidance, mode);
    if (status != 1)
        return status;
    if ((status = PadToPowerOfTwo(x, mode)) != 1)
        return status;
    CWaveletCoefficients c;
    if ((status = Decompose(x, levels, c)) != 1)
        return status;
    CWaveletCoefficients gc;
    if (guidance == 0)
    {
        if ((status = Decompose(guide, levels, gc)) != 1)
            return status;
    }
    else if (guidance > 0)
    {
        // The level count comes from the decomposition just made, not from the requested `levels`,
        // so each detail level of c has a guide level at the same index.
        BuildGuidePyramid(guide, gc, static_cast<int32_t>(c.m_vDetails.size()));
    }
    status = DenoiseCoefficients(c, gc, shrinkage, estimator, guidance, factor);
    return status != 1 ? status : Reconstruct(c, x);
}

int32_t CWavelet::DenoiseCoefficients(CWaveletCoefficients& coefficients, const CWaveletCoefficients& guide,
                                      uint32_t shrinkage, uint32_t estimator, int32_t guidance, double factor)
{
    const int32_t status = ValidateDenoising(shrinkage, estimator, guidance);
    if (status != 1)
        return status;
    auto& details = coefficients.m_vDetails;
    std::vector<double> thresholds;
    // The test runs before the decrement, so three levels are visited as 2, 1, 0, and an empty
    // list never wraps the unsigned index.
    for (size_t l = details.size(); l-- > 0;)
    {
        std::vector<double>& d = details[l];
        if (d.empty())
            continue;
        // The estimate must be taken before the loop below overwrites d, since it describes the
        // unshrunk coefficients.
        const double t = EstimateLevel(d, estimator) * factor;
        const std::vector<double>* g = l < guide.m_vDetails.size() ? &guide.m_vDetails[l] : nullptr;
        thresholds.assign(d.size(), t);
        // Guidance 2 ignores both the estimate and `factor`: the guide level's mean is the
        // threshold. Without a guide level the threshold is zero, which leaves the coefficients as
        // they are.
        if (guidance == 2)
        {
            if (g != nullptr)
                FillMean(*g, thresholds);
            else
                thresholds.assign(d.size(), 0.0);
        }
        else if (guidance >= 0 && g != nullptr)
        {
            // A negative estimate (estimator 1 on a single coefficient)
            // has no meaning as a threshold: the level is kept.
            if (!(t >= 0.0))
                continue;
            ShapeThresholds(*g, thresholds, t);
        }
        for (size_t j = 0; j < d.size(); ++j)
        {
            // ShapeThresholds resizes the list to the guide level's length, so coefficients beyond
            // it fall back to the unshaped t. The negated comparison below also keeps coefficients
            // whose threshold is NaN.
            const double tj = j < thresholds.size() ? thresholds[j] : t;
            // A threshold below zero would shift coefficients instead of
            // shrinking them: such a coefficient stays.
            if (!(tj >= 0.0))
                continue;
            d[j] = shrinkage == 0 ? SoftThreshold(d[j], tj) : HardThreshold(d[j], tj);
        }
    }
    return 1;
}

void CWavelet::PairwiseMeans(const std::vector<double>& v, std::vector<double>& out)
{
    const size_t h = v.size() / 2;
    // With an odd length the first value is left out: five values give the pairs (1, 2) and (3,
    // 4), and index 0 is unused.
    const size_t first = v.size() % 2; // pairs counted from the end
    out.assign(h, 0.0);
    for (size_t k = 0; k < h; ++k)
        out[k] = (v[first + 2 * k] + v[first + 2 * k + 1]) * 0.5;
}

// Each level halves the one before it, so entry i averages blocks of 2^(i+1) guide values: a guide
// of 8 gives levels of 4, 2 and 1 values. The approximation is only sized and zeroed, as
// DenoiseCoefficients reads just the details of the guide.
void CWavelet::BuildGuidePyramid(const std::vector<double>& guide, CWaveletCoefficients& pyramid, int32_t levels)
{
    const size_t l = static_cast<size_t>(std::max(levels, 0));
    pyramid.m_vDetails.assign(l, {});
    for (size_t i = 0; i < l; ++i)
        PairwiseMeans(i == 0 ? guide : pyramid.m_vDetails[i - 1], pyramid.m_vDetails[i]);
    pyramid.m_vApproximation.assign(l == 0 ? guide.size() : pyramid.m_vDetails.back().size(), 0.0);
}

double CWavelet::EstimateLevel(const std::vector<double>& detail, uint32_t estimator)
{
    switch (estimator)
    {
    case 1:
        return MeanAbsPlusDeviation(detail);
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        // Estimators 2 to 6 map to the 40th, 50th, 60th, 70th and 80th percentile; estimator 4,
        // for example, gives 40 + 10 * 2 = 60.
        return PercentileOfMagnitudes(detail, 40.0 + 10.0 * static_cast<double>(estimator - 2));
    case 7:
        return 6.7 * MedianAbsoluteDeviation(detail, PercentileOfMagnitudes(detail, 50.0));
    default:
        return 0.0;
    }
}

// The deviation divides by q - 1, so fewer than two values have none and -1.0 is returned as a
// marker, which the thresholding code tests for. For {3, -1} the magnitudes 3 and 1 have mean 2
// and deviation sqrt(2), giving about 3.41.
double CWavelet::MeanAbsPlusDeviation(const std::vector<double>& v)
{
    const size_t q = v.size();
    if (q < 2)
        return -1.0;
    double sum = 0.0;
    for (double e : v)
        sum += std::abs(e);
    const double m = sum / static_cast<double>(q);
    double squares = 0.0;
    for (double e : v)
        squares += (std::abs(e) - m) * (std::abs(e) - m);
    return m + std::sqrt(squares / static_cast<double>(q - 1));
}

double CWavelet::PercentileOfMagnitudes(const std::vector<double>& v, double percent)
{
    if (v.empty())
        return 0.0;
    std::vector<double> a(v.size());
    std::transform(v.begin(), v.end(), a.begin(), [](double e) { return std::abs(e); });
    const double q = static_cast<double>(v.size());
    // The rank counts from 1 and is rounded to the nearest: ten values at 40 percent give 4.5, cut
    // to 4. A single value at 40 percent gives 0.9, cut to 0, which the lower bound raises to 1.
    const auto k = std::max<uint64_t>(static_cast<uint64_t>(q * (percent * 0.01) + 0.5), 1);
    return SelectKth(k, a.size(), a);
}

double CWavelet::MedianAbsoluteDeviation(const std::vector<double>& v, double centre)
{
    if (v.empty())
        return 0.0;
    std::vector<double> b(v.size());
    std::transform(v.begin(), v.end(), b.begin(), [centre](double e) { return std::abs(centre - e); });
    double median = 0.0;
    SelectPercentile(b, b.size(), 0.5, median);
    return median;
}

// n is capped at the vector's size so the selection stays inside the buffer; k is passed on
// unchecked. The vector is mutable, so callers hand over a scratch copy.
double CWavelet::SelectKth(uint64_t k, uint64_t n, std::vector<double>& values)
{
    return SelectRank(values.data(), std::min<uint64_t>(n, values.size()), k);
}

// Maps the guide linearly onto 0.8t at its minimum, t at mid-range and 1.2t at its maximum. With t
// = 5 the guide {2, 4, 10} has mid 6 and gives 4, 4.5 and 6. A flat guide returns early with t
// throughout, as mx - mid would be a zero divisor.
void CWavelet::ShapeThresholds(const std::vector<double>& guide, std::vector<double>& out, double t)
{
    out.assign(guide.size(), t);
    if (guide.empty())
        return;
    const auto [lo, hi] = std::minmax_element(guide.begin(), guide.end());
    const double mn = *lo;
    const double mx = *hi;
    if (!(mx > mn))
        return;
    const double mid = (mx + mn) * 0.5;
    for (size_t j = 0; j < guide.size(); ++j)
        out[j] = t + t * 0.2 * (guide[j] - mid) / (mx - mid);
}

// Keeps the length of `out`, so the caller must size it first.
void CWavelet::FillMean(const std::vector<double>& guide, std::vector<double>& out)
{
    std::fill(out.begin(), out.end(), Mean(guide));
}

// Needs t >= 0, which the caller checks. With t = 2, 5 becomes 3, -5 becomes -3 and 1 becomes 0,
// so the result has no jump at the threshold.
double CWavelet::SoftThreshold(double c, double t)
{
    if (c <= -t)
        return c + t;
    if (c >= t)
        return c - t;
    return 0.0;
}

// Both comparisons are strict, so a coefficient exactly at -t or t survives unchanged, and t = 0
// removes nothing.
double CWavelet::HardThreshold(double c, double t)
{
    return (c > -t && c < t) ? 0.0 : c;
}

} // namespace KORU::QOR
