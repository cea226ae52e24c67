#include "toolbox/functions/ProfileSimulator.h"

#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/NumericCast.h"
#include "toolbox/numerics/PeakProfiles.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kStick = 0;
constexpr uint32_t kGauss = 1;
constexpr uint32_t kEMG = 2;

// The height deviate of a peak at mass m.
double DrawHeight(CRandomDeviates& deviates, double m, double low, double height, double heightSlope,
                  double heightFwhm)
{
    return deviates.Normal(height + heightSlope * (m - low), heightFwhm * CProfileSimulator::kFwhmToSigma);
}

} // namespace

void CProfileSimulator::AddPeak(CCalibrator& calibrator, const std::vector<double>& axis,
                                std::vector<double>& profile, double mass, double height, uint32_t shape,
                                double sigmaParameter, double tau)
{
    if (axis.empty() || !(mass >= axis.front()) || mass > axis.back() || !(height > 0.0) || shape > kEMG)
    {
        return;
    }
    // A facade that refuses its conversions answers default values: every
    // peak would land at index 0.
    if (!calibrator.IsCalibrated() || calibrator.GetCalibrationError() != CalibrationStatus::kSuccess)
    {
        return;
    }
    const uint64_t i = calibrator.MassToIndex(mass);
    if (i >= profile.size())
    {
        return;
    }
    if (shape == kStick)
    {
        profile[i] += height;
        return;
    }
    const double sigma = sigmaParameter * mass / calibrator.MassToRaw(mass);
    const double spacing = mass - calibrator.DIndexToMass(calibrator.MassToDIndex(mass) - 1.0);
    // Extents that are not finite or negative (a width of 0 or below, an
    // axis that does not ascend) saturate or become 0 here, where a plain
    // conversion would be undefined; a saturated one never fits below.
    const uint64_t left = TruncateToUInt64(3.0 * std::ceil(sigma / spacing));
    const uint64_t right = shape == kGauss ? left : TruncateToUInt64(std::exp(tau) * 10.0 * tau / spacing);
    // The peak is left out whole, not clipped, when it does not fit.
    const uint64_t points = std::min<uint64_t>(axis.size(), profile.size());
    if (i < left || right > points || i + right > points)
    {
        return;
    }
    for (uint64_t k = i - left; k < i + right; ++k)
    {
        const double x = axis[k];
        if (shape == kGauss)
        {
            const double area = GaussIntervalArea(x - spacing / 2.0, x + spacing / 2.0, mass, sigma);
            profile[k] += std::floor(area * height + 0.5);
        }
        else
        {
            profile[k] += EMGValue(x, mass, sigma, tau, height, 0);
        }
    }
}

void CProfileSimulator::AddRandomPeaks(CCalibrator& calibrator, const std::vector<double>& axis,
                                       std::vector<double>& profile, uint32_t count, double height,
                                       uint32_t shape, double heightSlope, double heightFwhm,
                                       double widthFwhm, double tau)
{
    if (axis.empty())
    {
        return;
    }
    const double low = axis.front();
    const double high = axis.back();
    for (uint32_t n = 0; n < count; ++n)
    {
        const double m = low + m_Deviates.Uniform() * (high - low);
        const double h = DrawHeight(m_Deviates, m, low, height, heightSlope, heightFwhm);
        AddPeak(calibrator, axis, profile, m, h, shape, widthFwhm * kFwhmToSigma, tau);
    }
}

void CProfileSimulator::AddMixturePeaks(CCalibrator& calibrator, const std::vector<double>& axis,
                                        std::vector<double>& profile, uint32_t count,
                                        const std::vector<double>& centres,
                                        const std::vector<double>& spreads, double height, uint32_t shape,
                                        double heightSlope, double heightFwhm, double widthFwhm, double tau)
{
    if (axis.empty() || count == 0)
    {
        return;
    }
    if (centres.empty() || spreads.empty())
    {
        throw std::out_of_range("a mixture without components");
    }
    const double low = axis.front();
    const double high = axis.back();
    // The running sums of the weights, proportional to the spreads.
    double total = 0.0;
    for (const double s : spreads)
    {
        total += s;
    }
    std::vector<double> sums(spreads.size());
    double running = 0.0;
    for (size_t j = 0; j < spreads.size(); ++j)
    {
        running += spreads[j] / total;
        sums[j] = running;
    }
    uint32_t added = 0;
    uint32_t misses = 0;
    while (added < count && misses < kMaxDrawsWithoutHit)
    {
        const double u = m_Deviates.Uniform();
        // Rounding can leave the last sum just below 1: a deviate at or
        // above it takes the last component.
        size_t j = 0;
        while (j < sums.size() && !(sums[j] > u))
        {
            ++j;
        }
        if (j == sums.size())
        {
            j = sums.size() - 1;
        }
        const double m = m_Deviates.Normal(centres.at(j), spreads.at(j));
        const double h = DrawHeight(m_Deviates, m, low, height, heightSlope, heightFwhm);
        if (low <= m && m <= high)
        {
            AddPeak(calibrator, axis, profile, m, h, shape, widthFwhm * kFwhmToSigma, tau);
            ++added;
            misses = 0;
        }
        else
        {
            ++misses;
        }
    }
}

void CProfileSimulator::AddGaussMixturePeaks(CCalibrator& calibrator, const std::vector<double>& axis,
                                             std::vector<double>& profile, uint32_t count,
                                             const std::vector<double>& centres,
                                             const std::vector<double>& spreads, double height,
                                             double heightSlope, double heightFwhm, double widthFwhm)
{
    AddMixturePeaks(calibrator, axis, profile, count, centres, spreads, height, kGauss, heightSlope,
                    heightFwhm, widthFwhm, 0.0);
}

void CProfileSimulator::AddCombPeaks(CCalibrator& calibrator, const std::vector<double>& axis,
                                     std::vector<double>& profile, uint32_t count, double spread,
                                     double height, double heightSlope, double heightFwhm, double widthFwhm)
{
    if (axis.empty() || count == 0)
    {
        return;
    }
    std::vector<double> centres;
    for (double c = std::ceil(axis.front()); c < axis.back(); c += 1.0)
    {
        centres.push_back(c);
    }
    const std::vector<double> spreads(centres.size(), spread);
    AddMixturePeaks(calibrator, axis, profile, count, centres, spreads, height, kGauss, heightSlope,
                    heightFwhm, widthFwhm, 0.0);
}

// --- Transformator forms: a facade for the call, released on every way out.

void CProfileSimulator::AddRandomPeaks(TransformatorPtr transformator, const std::vector<double>& axis,
                                       std::vector<double>& profile, uint32_t count, double height,
                                       uint32_t shape, double heightSlope, double heightFwhm,
                                       double widthFwhm, double tau)
{
    CCalibrator calibrator = Koru::WUN::Transformation::ToCalibrator(transformator);
    AddRandomPeaks(calibrator, axis, profile, count, height, shape, heightSlope, heightFwhm, widthFwhm, tau);
}

void CProfileSimulator::AddMixturePeaks(TransformatorPtr transformator, const std::vector<double>& axis,
                                        std::vector<double>& profile, uint32_t count,
                                        const std::vector<double>& centres,
                                        const std::vector<double>& spreads, double height, uint32_t shape,
                                        double heightSlope, double heightFwhm, double widthFwhm, double tau)
{
    CCalibrator calibrator = Koru::WUN::Transformation::ToCalibrator(transformator);
    AddMixturePeaks(calibrator, axis, profile, count, centres, spreads, height, shape, heightSlope,
                    heightFwhm, widthFwhm, tau);
}

void CProfileSimulator::AddGaussMixturePeaks(TransformatorPtr transformator, const std::vector<double>& axis,
                                             std::vector<double>& profile, uint32_t count,
                                             const std::vector<double>& centres,
                                             const std::vector<double>& spreads, double height,
                                             double heightSlope, double heightFwhm, double widthFwhm)
{
    CCalibrator calibrator = Koru::WUN::Transformation::ToCalibrator(transformator);
    AddGaussMixturePeaks(calibrator, axis, profile, count, centres, spreads, height, heightSlope, heightFwhm,
                         widthFwhm);
}

void CProfileSimulator::AddCombPeaks(TransformatorPtr transformator, const std::vector<double>& axis,
                                     std::vector<double>& profile, uint32_t count, double spread,
                                     double height, double heightSlope, double heightFwhm, double widthFwhm)
{
    CCalibrator calibrator = Koru::WUN::Transformation::ToCalibrator(transformator);
    AddCombPeaks(calibrator, axis, profile, count, spread, height, heightSlope, heightFwhm, widthFwhm);
}

} // namespace KORU::QOR
