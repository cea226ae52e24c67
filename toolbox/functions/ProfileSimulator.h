// The peak profile simulator: adds peaks to a profile, the intensities of a
// spectrum at the points of its index grid, whose masses come from a
// calibration. One peak is rendered as a stick, as a Gaussian integrated
// over every index interval and rounded to whole counts, or as an
// exponentially modified Gaussian (EMG) sampled at every point. Populations
// of random peaks are placed uniformly over the axis, drawn from a mixture
// of normal components, or from a comb of components at every whole mass.
//
// The mass axis holds the mass of every index point, ascending; the profile
// one intensity per point. The operations add to the profile and never clear
// it, and never write past it. Shape codes: 0 stick, 1 Gaussian, 2 EMG; any
// other adds nothing. Widths and height spreads are handed in as full widths
// at half maximum (turned into standard deviations with 1 / (2 sqrt(2 ln 2))),
// the spreads of mixture components as standard deviations.
//
// Every population operation draws, for each attempt, the position first
// (a uniform deviate, or the component choice and its normal deviate) and
// then the height (a normal deviate), from the simulator's own random-deviate
// source, whose fixed seed makes every run of a new simulator draw the same.
// Each comes in a facade form and a form over an imported calibration
// transformator, which is turned into a facade for the duration of the call.
//
// A simulator serves one thread at a time.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/numerics/RandomDeviates.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CProfileSimulator
{
public:
    using TransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

    // 1 / (2 sqrt(2 ln 2)): a full width at half maximum times this is the
    // standard deviation.
    static constexpr double kFwhmToSigma = 0.4246609001440095;
    // A mixture stops once this many draws in a row fell outside the axis:
    // components that far off would otherwise keep it drawing for ever.
    static constexpr uint32_t kMaxDrawsWithoutHit = 1000000;

    // One peak of height h at mass m, at the calibrator's index i of m. Adds
    // nothing when m lies outside the axis, i outside the profile, or h <= 0.
    // Stick: h at i. Gaussian and EMG: sigma = s x m / t (t the raw-axis
    // time of m), spacing D = m - the mass one fractional index below m;
    // the peak covers left = 3 ceil(sigma / D) points below i and right =
    // left (Gaussian) or exp(tau) x 10 tau / D (EMG) points from i on. A
    // peak that does not fit into the axis and the profile is left out
    // whole. Gaussian: floor(A h + 0.5) at each point, A the normal
    // probability mass of its interval (D wide), so that h is the peak's
    // count; EMG: the EMG of area h at each point. Exceptions of the
    // calibrator pass through.
    void AddPeak(CCalibrator& calibrator, const std::vector<double>& axis, std::vector<double>& profile,
                 double mass, double height, uint32_t shape, double sigmaParameter, double tau);

    // count peaks at uniform masses over the axis, their heights normal
    // around height + slope x (m - first mass), spread by heightFwhm. A
    // negative height adds nothing but counts.
    void AddRandomPeaks(CCalibrator& calibrator, const std::vector<double>& axis,
                        std::vector<double>& profile, uint32_t count, double height, uint32_t shape,
                        double heightSlope, double heightFwhm, double widthFwhm, double tau);
    void AddRandomPeaks(TransformatorPtr transformator, const std::vector<double>& axis,
                        std::vector<double>& profile, uint32_t count, double height, uint32_t shape,
                        double heightSlope, double heightFwhm, double widthFwhm, double tau);

    // count peaks whose masses fall on the axis, each drawn from a component
    // chosen with a weight proportional to its spread (a draw past the last
    // running sum takes the last component); a mass off the axis is drawn
    // again without counting, its height deviate used up all the same. The
    // draws stop early after kMaxDrawsWithoutHit misses in a row. A
    // component index beyond the centres or the spreads (lists of different
    // lengths, or none) throws std::out_of_range.
    void AddMixturePeaks(CCalibrator& calibrator, const std::vector<double>& axis,
                         std::vector<double>& profile, uint32_t count, const std::vector<double>& centres,
                         const std::vector<double>& spreads, double height, uint32_t shape,
                         double heightSlope, double heightFwhm, double widthFwhm, double tau);
    void AddMixturePeaks(TransformatorPtr transformator, const std::vector<double>& axis,
                         std::vector<double>& profile, uint32_t count, const std::vector<double>& centres,
                         const std::vector<double>& spreads, double height, uint32_t shape,
                         double heightSlope, double heightFwhm, double widthFwhm, double tau);

    // AddMixturePeaks with Gaussian peaks.
    void AddGaussMixturePeaks(CCalibrator& calibrator, const std::vector<double>& axis,
                              std::vector<double>& profile, uint32_t count,
                              const std::vector<double>& centres, const std::vector<double>& spreads,
                              double height, double heightSlope, double heightFwhm, double widthFwhm);
    void AddGaussMixturePeaks(TransformatorPtr transformator, const std::vector<double>& axis,
                              std::vector<double>& profile, uint32_t count,
                              const std::vector<double>& centres, const std::vector<double>& spreads,
                              double height, double heightSlope, double heightFwhm, double widthFwhm);

    // AddGaussMixturePeaks over components at every whole mass c with
    // ceil(first mass) <= c < last mass, all with the common spread.
    void AddCombPeaks(CCalibrator& calibrator, const std::vector<double>& axis, std::vector<double>& profile,
                      uint32_t count, double spread, double height, double heightSlope, double heightFwhm,
                      double widthFwhm);
    void AddCombPeaks(TransformatorPtr transformator, const std::vector<double>& axis,
                      std::vector<double>& profile, uint32_t count, double spread, double height,
                      double heightSlope, double heightFwhm, double widthFwhm);

private:
    CRandomDeviates m_Deviates;
};

} // namespace KORU::QOR
