// The peak search of ion-trap and temperature-compensated TOF spectra under
// the optional switch: the top-hat baseline runs over the alternation
// amplitudes of the local maxima, and the folder-format finder searches the
// unchanged intensities.
#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/annotation/deisotoping/PeakSearchSteps.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/parameters/TorvePeakFinderParameter.h"

#include <algorithm>

namespace KORU::QOR
{

using namespace PEAKSEARCH;

// Finds the strict local maxima of y, then slides a window of four neighbouring maxima along them,
// one maximum at a time. Where their heights zigzag, the window yields one entry: highest minus
// lowest as the amplitude, and the midpoint of the second and third maximum as the position.
// Heights 5, 9, 4, 8 give amplitude 5; heights 5, 9, 8, 4 give nothing. Both outputs are cleared
// before x and y are read, so they must not be the same vectors as the inputs.
template <class TMass, class TIntensity>
void CDeisotoping<TMass, TIntensity>::AlternationAmplitudes(const std::vector<double>& x,
                                                            const std::vector<double>& y,
                                                            std::vector<double>& positions,
                                                            std::vector<double>& amplitudes)
{
    positions.clear();
    amplitudes.clear();
    const size_t n = std::min(x.size(), y.size());
    std::vector<double> maximumPositions;
    std::vector<double> heights;
    maximumPositions.reserve(n / 2);
    heights.reserve(n / 2);
    // Written as i + 1 < n because n - 1 would wrap round for an empty input. End points and flat
    // tops do not count, as both neighbours must be strictly lower.
    for (size_t i = 1; i + 1 < n; ++i)
    {
        if (y[i] > y[i - 1] && y[i] > y[i + 1])
        {
            maximumPositions.push_back(x[i]);
            heights.push_back(y[i]);
        }
    }
    const size_t k = heights.size();
    // Only a starting capacity: the windows overlap, so up to k - 3 entries can follow.
    positions.reserve(k / 4);
    amplitudes.reserve(k / 4);
    for (size_t j = 0; j + 3 < k; ++j)
    {
        const double a = heights[j];
        const double b = heights[j + 1];
        const double c = heights[j + 2];
        const double d = heights[j + 3];
        const bool upDownUp = b > a && b > c && d > c;
        const bool downUpDown = a > b && c > b && c > d;
        if (upDownUp || downUpDown)
        {
            amplitudes.push_back(std::max({a, b, c, d}) - std::min({a, b, c, d}));
            positions.push_back((maximumPositions[j + 1] + maximumPositions[j + 2]) * 0.5);
        }
    }
}

// Returns false without a calibrator or when the finder fails; the holder has a result by then in
// either case. The caller's intensities are read but not written back.
template <class TMass, class TIntensity>
bool CDeisotoping<TMass, TIntensity>::FindPeaksAlternating(const TMass* masses, TIntensity* intensities,
                                                           uint32_t count, PeakHolder& peaks,
                                                           const CWisp2Parameter& parameter)
{
    CBasePeakFinderResult& result = EnsureResult(peaks);
    const std::unique_ptr<CCalibrator> calibrator = TakeCalibrator(parameter);
    if (!calibrator)
    {
        return false;
    }

    CTopHatBaseLineParameter topHat;
    SetUpIonTrapTopHat(topHat, *calibrator, 50);

    const std::vector<double> x(masses, masses + count);
    std::vector<double> y(intensities, intensities + count);
    std::vector<double> positions;
    std::vector<double> amplitudes;
    AlternationAmplitudes(x, y, positions, amplitudes);
    // The limit comes from the raw intensities, not from the amplitudes: a maximum of 50000 sets
    // it to 5. It must be set before the baseline step, which works on a copy of topHat.
    const double maxY = y.empty() ? 0.0 : *std::max_element(y.begin(), y.end());
    topHat.CHistogramNoiseParameter::SetOption3(0.0001 * maxY);

    // The noise function of the alternation signal is taken, and the
    // messages written, but it does not reach the finder: this variant
    // searches with the finder's own noise defaults.

    CFunction noise;
    // The subtraction overwrites amplitudes only, so y still holds the raw intensities when the
    // finder runs.
    SubtractBaseLine(topHat, &positions, amplitudes, noise);

    CTorvePeakFinderParameter finderParameter;
    SetUpIonTrapFinder(finderParameter, parameter, *calibrator, 80.0);
    return RunFolderFinderByMass(finderParameter, y, result);
}

template void CDeisotoping<double, double>::AlternationAmplitudes(const std::vector<double>&,
                                                                  const std::vector<double>&, std::vector<double>&,
                                                                  std::vector<double>&);
template bool CDeisotoping<double, double>::FindPeaksAlternating(const double*, double*, uint32_t, PeakHolder&,
                                                                 const CWisp2Parameter&);

} // namespace KORU::QOR
