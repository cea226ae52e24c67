#include "toolbox/annotation/patternfit/GaussPattern.h"

#include "toolbox/numerics/MathPolicy.h"
#include "toolbox/numerics/PeakProfiles.h"

#include <boost/math/special_functions/erf.hpp>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

namespace
{

// Denominators of the amplitude at or below this magnitude give amplitude 0.
constexpr double kTinyDenominator = 1e-100;
constexpr double kInvSqrt2 = 0.7071067811865475;
// Segments of fewer point-peak evaluations than this run the four EMG
// sections on the calling thread: a parallel region costs more than it
// saves there.
constexpr int64_t kParallelWork = 2048;
// The largest exponent of the EMG product taken as it stands: exp(700) is
// some 1e304, so that the product with erfc and lambda / 2 cannot overflow
// on the way to a value inside the double range.
constexpr double kExponentLimit = 700.0;
// Sigmas left of an EMG line's centre beyond which it is not evaluated.
constexpr double kEmgLeftCut = 12.0;

double SolvedAmplitude(double numerator, double denominator)
{
    return std::fabs(denominator) > kTinyDenominator ? numerator / denominator : 0.0;
}

// The running start index moved on by the spacing of the next peak less 1.5
// points, never below 0. The move is formed in doubles and kept within the
// segment, so that an offset far off the data cannot overflow the index.
int32_t NextStart(int32_t start, double spacing, int32_t points)
{
    const double moved = static_cast<double>(start) + std::trunc(spacing - 1.5);
    if (!(moved > 0.0))
    {
        return 0;
    }
    return moved >= static_cast<double>(points) ? points : static_cast<int32_t>(moved);
}

// The EMG line of unit area at distance d from its centre, 0 where the
// exponent e = sigma^2 lambda^2 / 2 - lambda d is -15 or below. Where the
// product exp(e) erfc(-z) lambda / 2 stays inside the double range it is
// taken as it stands. A narrow tail (tau below about sigma / 37.7) drives e
// beyond the largest exponent while erfc(-z) underflows, so that the
// product would be inf times 0 in the core of the line: there the same value
// is formed as exp(-(d / sigma)^2 / 2) * erfcx(-z) * lambda / 2 (with
// erfcx(u) = exp(u^2) erfc(u) and e = u^2 - (d / sigma)^2 / 2), which leaves
// the double range only where the true value does and tends to the Gaussian
// of unit area as tau falls. That form is used where exp(e) would exceed
// kExponentLimit or erfc(-z) would be below the normal range, where the
// product loses digits or is lost. For -z < 0 (right of the core) e is
// negative and erfc(-z) lies in 1..2, so the product is always taken there.
double EmgLineValue(double d, double sigma, double lambda) noexcept
{
    const double e = 0.5 * sigma * sigma * lambda * lambda - lambda * d;
    if (!(e > -15.0))
    {
        return 0.0;
    }
    const double z = d / sigma * kInvSqrt2 - sigma * lambda * kInvSqrt2;
    if (e <= kExponentLimit)
    {
        // The non-throwing policy: the model runs inside parallel code,
        // where an exception would end the process.
        double f = boost::math::erfc(-z, MathPolicy());
        if (!std::isfinite(f))
        {
            f = z >= 0.0 ? 2.0 : 0.0;
        }
        if (f >= std::numeric_limits<double>::min() || !(-z > 0.0))
        {
            return std::exp(e) * f * 0.5 * lambda;
        }
    }
    const double standardised = d / sigma;
    return std::exp(-0.5 * standardised * standardised) * ScaledErfc(-z) * 0.5 * lambda;
}

} // namespace

double CGaussPatternV1::Accumulate(double* p, double* m, double* weights) const
{
    const int32_t points = m_segmentSize;
    std::fill(m, m + points, 0.0);
    if (weights != nullptr)
    {
        std::fill(weights, weights + points, 1.0);
    }
    const double* x = m_indicesData;
    int32_t start = 0;
    for (int32_t k = 0; k < n_peaksPattern; ++k)
    {
        const double centre = p[0] + m_indices0Theory[k];
        const double intensity = (*intensities)[static_cast<size_t>(k)];
        const bool heavyFirst = weights != nullptr && k == 0 && intensity > 0.3;
        for (int32_t j = start; j < points; ++j)
        {
            const double z = (x[j] - centre) / p[1];
            if (std::fabs(z) < 6.0)
            {
                m[j] += std::exp(-z * z / 2.0) * intensity;
                if (heavyFirst)
                {
                    weights[j] = 4.0;
                }
            }
            else if (x[j] > centre)
            {
                break;
            }
            else
            {
                start = j;
            }
        }
        if (k + 1 < n_peaksPattern)
        {
            start = NextStart(start, m_indices0Theory[k + 1] - m_indices0Theory[k], points);
        }
    }
    double numerator = 0.0;
    double denominator = 0.0;
    for (int32_t j = 0; j < points; ++j)
    {
        const double w = weights != nullptr ? weights[j] : 1.0;
        numerator += w * m[j] * m_intensitiesData[j];
        denominator += w * m[j] * m[j];
    }
    const double amplitude = SolvedAmplitude(numerator, denominator);
    p[2] = 0.0;
    p[3] = amplitude;
    for (int32_t j = 0; j < points; ++j)
    {
        m[j] *= amplitude;
    }
    return amplitude;
}

void CGaussPatternV1::EvaluateWith(tagPatternArgs& args, double* weights) const
{
    constexpr double h = 1e-8;
    double* p = args.params;
    const double amplitude = Accumulate(p, m_pValues, weights);
    p[0] += h;
    Accumulate(p, m_pPositionStep, weights);
    p[0] -= h;
    p[1] += h;
    Accumulate(p, m_pSigmaStep, weights);
    p[1] -= h;
    p[3] = amplitude;
    for (int32_t i = 0; i < m_segmentSize; ++i)
    {
        args.dyda[2 * i] = (m_pPositionStep[i] - m_pValues[i]) * 1e8;
        args.dyda[2 * i + 1] = (m_pSigmaStep[i] - m_pValues[i]) * 1e8;
        args.ymod[i] = m_pValues[i];
    }
}

void CGaussPatternV1::Evaluate(tagPatternArgs& args)
{
    EvaluateWith(args, nullptr);
}

void CGaussPatternV3::Evaluate(tagPatternArgs& args)
{
    EvaluateWith(args, m_pWeights);
}

void CExpModGaussPatternV3::EvaluateAt(double sigma, double tau, double position, double& amplitude,
                                       double* m) const noexcept
{
    if (tau < 1e-4 * sigma)
    {
        tau = 1e-4 * sigma;
    }
    const double lambda = 1.0 / tau;
    const int32_t points = m_segmentSize;
    std::fill(m, m + points, 0.0);
    for (int32_t k = 0; k < n_peaksPattern; ++k)
    {
        const double centre = position + m_indices0Theory[k];
        const double intensity = (*intensities)[static_cast<size_t>(k)];
        // Left of its centre an EMG line lies below the Gaussian of the same
        // sigma and area (the tail only moves area to the right), and more
        // than kEmgLeftCut sigma left of it that Gaussian is below 2e-32 of
        // its top: some 1e-16 of the EMG's own maximum even for tau = 1e16
        // sigma, so those points cannot change a sum at double precision
        // and are not visited. Right of the centre the exponent falls as d
        // grows, so the first point at e <= -15 ends the line.
        const double from = centre - kEmgLeftCut * sigma - m_indicesData[0];
        int32_t j = 0;
        if (from > 0.0 && std::isfinite(from))
        {
            j = from >= static_cast<double>(points) ? points : static_cast<int32_t>(from);
        }
        for (; j < points; ++j)
        {
            const double d = m_indicesData[j] - centre;
            const double v = EmgLineValue(d, sigma, lambda);
            if (std::isfinite(v))
            {
                m[j] += v * intensity;
            }
            if (d > 0.0 && !(0.5 * sigma * sigma * lambda * lambda - lambda * d > -15.0))
            {
                break;
            }
        }
    }
    double numerator = 0.0;
    double denominator = 0.0;
    for (int32_t j = 0; j < points; ++j)
    {
        numerator += m[j] * m_pWeights[j] * m_intensitiesData[j];
        denominator += m[j] * m_pWeights[j] * m[j];
    }
    amplitude = SolvedAmplitude(numerator, denominator);
    for (int32_t j = 0; j < points; ++j)
    {
        m[j] *= amplitude;
    }
}

void CExpModGaussPatternV3::Evaluate(tagPatternArgs& args)
{
    for (int32_t j = 0; j < m_segmentSize; ++j)
    {
        m_pWeights[j] = std::max(m_intensitiesData[j], 0.0);
    }
    const double position = args.params[0];
    const double sigma = args.params[1];
    const double tau = args.params[2];
    constexpr double h = 0.001;
    double* params = args.params;
    const bool parallel = static_cast<int64_t>(m_segmentSize) * n_peaksPattern >= kParallelWork;
    // Each section writes only its own array and amplitude; only the first
    // writes into the parameters. The team is the caller's thread count, but
    // no larger than the four sections: further threads would only wait at
    // the closing barrier, which on a loaded machine costs more than the
    // sections save. Inside a parallel loop of the caller the region runs on
    // the calling thread.
    const int team = std::clamp(omp_get_max_threads(), 1, 4);
#pragma omp parallel sections default(shared) num_threads(team) if (parallel && team > 1)
    {
#pragma omp section
        {
            double amplitude = 0.0;
            EvaluateAt(sigma, tau, position, amplitude, m_pValues);
            params[4] = amplitude;
            params[3] = 0.0;
        }
#pragma omp section
        {
            double amplitude = 0.0;
            EvaluateAt(sigma, tau, position + h, amplitude, m_pPositionStep);
        }
#pragma omp section
        {
            double amplitude = 0.0;
            EvaluateAt(sigma + h, tau, position, amplitude, m_pSigmaStep);
        }
#pragma omp section
        {
            double amplitude = 0.0;
            EvaluateAt(sigma, tau + h, position, amplitude, m_pTauStep);
        }
    }
    for (int32_t i = 0; i < m_segmentSize; ++i)
    {
        args.dyda[3 * i] = (m_pPositionStep[i] - m_pValues[i]) * 1000.0;
        args.dyda[3 * i + 1] = (m_pSigmaStep[i] - m_pValues[i]) * 1000.0;
        args.dyda[3 * i + 2] = (m_pTauStep[i] - m_pValues[i]) * 1000.0;
        args.ymod[i] = m_pValues[i];
    }
}

CHalberdGaussPatternV2::CHalberdGaussPatternV2(int32_t peaks, int32_t points, const double* indicesData,
                                               const double* intensitiesData, const double* indices0Theory,
                                               const std::vector<double>* theoryIntensities, double* base,
                                               double* groupStep, double* sigmaStep, double* firstStep)
    : m_pValues(base), m_pGroupStep(groupStep), m_pSigmaStep(sigmaStep), m_pFirstStep(firstStep)
{
    n_peaksPattern = peaks;
    m_segmentSize = points;
    m_indicesData = indicesData;
    m_intensitiesData = intensitiesData;
    m_indices0Theory = indices0Theory;
    intensities = theoryIntensities;
}

void CHalberdGaussPatternV2::Evaluate(tagPatternArgs& args)
{
    constexpr double h = 0.001;
    double* p = args.params;
    const double s = p[1];
    const double sStep = 1.001 * s;
    const int32_t points = m_segmentSize;
    double* arrays[] = {m_pValues, m_pGroupStep, m_pSigmaStep, m_pFirstStep};
    for (double* a : arrays)
    {
        std::fill(a, a + points, 0.0);
    }
    const double* x = m_indicesData;
    const auto bell = [](double q) { return std::exp(-0.5 * q * q); };
    int32_t start = 0;
    for (int32_t k = 0; k < n_peaksPattern; ++k)
    {
        const double centre = k == 0 ? p[2] + m_indices0Theory[0] : p[0] + m_indices0Theory[k];
        const double groupCentre = k >= 1 ? centre + h : centre;
        const double firstCentre = k == 0 ? centre + h : centre;
        const double scale = (*intensities)[static_cast<size_t>(k)] / s;
        for (int32_t j = start; j < points; ++j)
        {
            const double z = std::fabs(x[j] - centre) / s;
            if (z >= 6.0)
            {
                if (x[j] > centre)
                {
                    break;
                }
                start = j;
                continue;
            }
            m_pValues[j] += scale * bell(z);
            m_pGroupStep[j] += scale * bell(std::fabs(x[j] - groupCentre) / s);
            m_pSigmaStep[j] += scale * bell(std::fabs(x[j] - centre) / sStep);
            m_pFirstStep[j] += scale * bell(std::fabs(x[j] - firstCentre) / s);
        }
        if (k + 1 < n_peaksPattern)
        {
            start = NextStart(start, m_indices0Theory[k + 1] - m_indices0Theory[k], points);
        }
    }
    double amplitudes[4] = {};
    for (int a = 0; a < 4; ++a)
    {
        double numerator = 0.0;
        double denominator = 0.0;
        for (int32_t j = 0; j < points; ++j)
        {
            numerator += m_intensitiesData[j] * arrays[a][j];
            denominator += arrays[a][j] * arrays[a][j];
        }
        // Guarded like the sibling models: an all-zero array (every peak off
        // the segment) gives amplitude 0 instead of a NaN.
        amplitudes[a] = SolvedAmplitude(numerator, denominator);
    }
    p[3] = 0.0;
    p[4] = amplitudes[0];
    for (int32_t i = 0; i < points; ++i)
    {
        args.ymod[i] = amplitudes[0] * m_pValues[i];
        args.dyda[3 * i] = (amplitudes[1] * m_pGroupStep[i] - args.ymod[i]) * 1000.0;
        args.dyda[3 * i + 1] = (amplitudes[2] * m_pSigmaStep[i] - args.ymod[i]) * 1000.0;
        args.dyda[3 * i + 2] = (amplitudes[3] * m_pFirstStep[i] - args.ymod[i]) * 1000.0;
    }
}

} // namespace KORU::QOR
