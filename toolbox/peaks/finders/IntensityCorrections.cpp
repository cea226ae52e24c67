/*
 * Shifts peak positions and computes intensity factors from a correction record. The overload
 * taking a transformator only settles the offset and then delegates to the numeric overload, which
 * does the arithmetic; the single-position form wraps its values in vectors and takes the same
 * path. The factors are computed independently of any offset.
 */
#include "toolbox/peaks/finders/IntensityCorrections.h"

#include "objectmodel/wun/ICalibrationConstants.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

constexpr double kPerMillion = 1e-6;

} // namespace

uint32_t CorrectPositionsByIntensity(const tagIntensityCorrection& correction, double offsetDivisor,
                                     double offsetNumerator, const std::vector<double>& intensities,
                                     std::vector<double>& positions)
{
    const std::vector<double>& c = correction.coefficients;
    if (c.size() < 2 || correction.scanCount == 0)
    {
        return kCorrectionRecordUnusable;
    }
    const double c0 = c[0];
    const double c1 = c[1];
    const double c2 = c.size() > 2 ? c[2] : 0.0;
    if (positions.empty())
    {
        return 1;
    }
    // This check and the offset check below come before the first write, so a refused call leaves
    // every position as it was.
    if (intensities.size() < positions.size())
    {
        return kCorrectionRecordUnusable;
    }
    // A zero divisor gives an infinity, or not a number for 0 / 0; the finite test catches both.
    const double k = offsetNumerator / offsetDivisor;
    if (!std::isfinite(k))
    {
        return kCorrectionNoOffset;
    }
    const auto scans = static_cast<double>(correction.scanCount);
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const double intensity = intensities[i];
        // With c2 at 0 this also skips zero and negative intensities, which the logarithm below
        // could not take.
        if (intensity > scans * c2)
        {
            // With c0 = 2, c1 = 1, intensity 1000 and 10 scans, ln(100) is about 4.605 and d about
            // 6.605e-6; a position of 500 with k = 0 drops by about 0.0033.
            const double d = std::log(intensity / scans) * (c1 * kPerMillion) + c0 * kPerMillion;
            positions[i] -= (positions[i] + k) * d;
        }
    }
    return 1;
}

uint32_t CorrectPositionsByIntensity(const tagIntensityCorrection& correction,
                                     Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator> transformator,
                                     const std::vector<double>& intensities, std::vector<double>& positions)
{
    double divisor = correction.offsetDivisor;
    double numerator = correction.offsetNumerator;
    // Both must be zero to turn to the transformator. A record with numerator 5 and divisor 0
    // keeps its own values and is refused later as having no finite offset.
    if (divisor == 0.0 && numerator == 0.0)
    {
        if (!transformator)
        {
            return kCorrectionNoOffset;
        }
        Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical> physical;
        transformator->GetPhysicalConstants(physical);
        const Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationConstantsPhysicalTOF> tof(physical);
        if (!tof)
        {
            return kCorrectionNoOffset;
        }
        numerator = tof->GetDelay();
        divisor = tof->GetTimeBase();
    }
    return CorrectPositionsByIntensity(correction, divisor, numerator, intensities, positions);
}

uint32_t CorrectPositionByIntensity(const tagIntensityCorrection& correction,
                                    Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator> transformator,
                                    double intensity, double& position)
{
    std::vector<double> positions{position};
    const uint32_t status =
        CorrectPositionsByIntensity(correction, std::move(transformator), {intensity}, positions);
    position = positions[0];
    return status;
}

uint32_t IntensityCorrectionFactors(const tagIntensityCorrection& correction,
                                    const std::vector<double>& intensities, std::vector<double>& factors)
{
    if (correction.coefficients.size() < 4 || correction.scanCount == 0)
    {
        factors.clear();
        return kCorrectionRecordUnusable;
    }
    const double c3 = correction.coefficients[3];
    const auto scans = static_cast<double>(correction.scanCount);
    factors.resize(intensities.size());
    for (size_t i = 0; i < intensities.size(); ++i)
    {
        const double u = intensities[i] / scans;
        // With c3 = 0.01, intensity 1000 and 10 scans, u is 100, the corrected intensity 2000 and
        // the factor 0.5. With c3 = -0.02 the response would be -1, is held at 0, and the factor
        // becomes infinite.
        const double corrected = std::max(1.0 + c3 * u, 0.0) * u * scans;
        // A zero intensity gives 0 / 0 (not a number) and a response that
        // has fallen to zero or below a division by zero (infinite): both are
        // handed on as computed, for the caller to recognise.
        factors[i] = intensities[i] / corrected;
    }
    return 1;
}

} // namespace KORU::QOR
