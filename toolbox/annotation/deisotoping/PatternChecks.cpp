/*
 * Judges a seed's window and a candidate pattern from plain numbers, without keeping any state.
 * The finder's threshold is first turned into a count level and a strong level, which the window
 * test then applies to the signal-to-noise values. A window that fails on signal can still pass on
 * regular spacings. The goodness is independent of both.
 */
#include "toolbox/annotation/deisotoping/PatternChecks.h"

#include <algorithm>

namespace KORU::QOR
{

// The rows meet without a jump, and the strong level is nowhere below the count level, so a strong
// peak is also a significant one. A threshold of 2.2 gives 1.2 and 1.5, one of 3.5 gives 2.0 and
// 2.5.
void GetWindowThresholds(double threshold, double& countLevel, double& strongLevel)
{
    const double s = threshold;
    if (s <= 1.0)
    {
        countLevel = s;
        strongLevel = s + 0.5;
    }
    else if (s <= 2.0)
    {
        countLevel = 1.0;
        strongLevel = 1.5;
    }
    else if (s <= 2.5)
    {
        countLevel = s - 1.0;
        strongLevel = 1.5;
    }
    else if (s <= 3.0)
    {
        countLevel = s - 1.0;
        strongLevel = s - 1.0;
    }
    else if (s <= 4.0)
    {
        countLevel = 2.0;
        strongLevel = s - 1.0;
    }
    else
    {
        // Above 4, and NaN, which no comparison above admits.
        countLevel = 2.0;
        strongLevel = 3.0;
    }
}

bool CheckIsotopeWindow(const std::vector<double>& masses, const std::vector<double>& intensities,
                        const std::vector<double>& initialIntensities,
                        const std::vector<double>& signalToNoise, double countLevel, double strongLevel,
                        uint32_t first, uint32_t last, double lowMassLimit)
{
    const size_t size =
        std::min({masses.size(), intensities.size(), initialIntensities.size(), signalToNoise.size()});
    if (first > last || last >= size)
    {
        return false;
    }
    if (lowMassLimit >= masses[first])
    {
        return true;
    }
    uint32_t significant = 0;
    bool strong = false;
    for (uint32_t k = first; k <= last; ++k)
    {
        if (signalToNoise[k] >= strongLevel)
        {
            strong = true;
        }
        if (signalToNoise[k] >= countLevel)
        {
            ++significant;
        }
        // The first two significant peaks decide; a strong one after them is not looked at, and
        // the spacings are tested instead.
        if (significant == 2)
        {
            if (strong)
            {
                return true;
            }
            break;
        }
    }
    std::vector<double> spacings;
    spacings.reserve(static_cast<size_t>(last - first) + 1);
    for (uint32_t k = first; k < last; ++k)
    {
        if (intensities[k] >= 0.5 * initialIntensities[k] &&
            intensities[k + 1] >= 0.5 * initialIntensities[k + 1])
        {
            spacings.push_back(masses[k + 1] - masses[k]);
        }
    }
    // Sorting brings similar spacings together wherever they occur in the window.
    std::sort(spacings.begin(), spacings.end());
    size_t run = 0;
    size_t best = 0;
    for (size_t j = 1; j < spacings.size(); ++j)
    {
        // Neighbours are alike if they differ by less than a fifth of their mean: 0.50 and 0.55
        // are, 0.5 and 1.0 are not.
        if (0.1 * (spacings[j - 1] + spacings[j]) > spacings[j] - spacings[j - 1])
        {
            ++run;
            best = std::max(best, run);
        }
        else
        {
            run = 0;
        }
    }
    // A run of 2 means three similar spacings. For 0.5, 0.5, 0.51, 1.2 and 2.0 the run is 2 and 6
    // >= 5 passes; among seven spacings it would fail.
    return best >= 2 && 3 * best >= spacings.size();
}

double ComputeGoodness(double fitScore, double deviationSpread, double width, double signalToNoise)
{
    const double c = 0.6366197723675814;
    const double a = deviationSpread / width;
    // A spread of half the width gives exp(-1), about 0.37. Width 0 with a positive spread gives
    // 0.
    const double v = std::exp(-4.0 * a * a) * std::atan(signalToNoise) * c * c;
    return std::atan(fitScore) * v;
}

} // namespace KORU::QOR
