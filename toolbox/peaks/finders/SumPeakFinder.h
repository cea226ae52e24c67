// The sum peak finder (finder type 4), the finder the system uses most: the
// search of CSumPeakFinderCore with the noise from the parameter set (a
// constant noise level, or a noise function of mass) or from the baseline
// filter that the parameter set's baseline parameter selects, and two
// detectors over the sliding window sums:
//   - SlidingSumDetect (the default) places the crest by linear
//     interpolation of the sum difference and takes the larger of the two
//     points around it as the height, or the window sum (2w + 1 points) in
//     the sum-intensity mode;
//   - ParabolicSumDetect (the parameter set's parabolic switch) places the
//     crest on a parabola through three differences and interpolates the
//     height.
// Both convert the crest positions to masses in one call per search and
// rate each crest's signal-to-noise ratio once; the window scan adds one and
// subtracts one intensity per window and step.
#pragma once

#include "toolbox/peaks/finders/SumPeakFinderCore.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

inline constexpr uint32_t kSumPeakFinderType = 4;

class CSumPeakFinderImp : public CSumPeakFinderCore
{
public:
    // The width cap of the sum finder: 0.4 of the middle mass.
    static constexpr double kWidthCap = 0.4;

    CSumPeakFinderImp();
    explicit CSumPeakFinderImp(const CSumPeakFinderParameter& parameter);
    // The parameter set, the result, the stored data and the peak tops; the
    // copy makes its own baseline filter on its next search, and has an
    // area-width calculator (of the same version) only when the source has.
    CSumPeakFinderImp(const CSumPeakFinderImp& other);
    CSumPeakFinderImp& operator=(const CSumPeakFinderImp& other);
    ~CSumPeakFinderImp() override;

    // Stores y, and x when given (an absent x empties the stored one); the
    // status is left as it is.
    void SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status) override;
    std::unique_ptr<CFinderBaseImp> Clone() const override;

    // The detectors: one row per accepted crest. 1304 when the segments do
    // not fit the data; 1300 when a mass limit needs a transformator there
    // is not.
    uint32_t SlidingSumDetect(const std::vector<double>& y, const SWidthSegments& segments,
                              const SSumSearchState& state, int64_t minPeakPosition);
    uint32_t ParabolicSumDetect(const std::vector<double>& y, const SWidthSegments& segments,
                                const SSumSearchState& state, int64_t minPeakPosition);
    // Positions corrected for intensity and correction factors from the
    // parameter set's intensity correction record, when it holds one.
    uint32_t ApplyDetectorCorrection();

    // The root of the parabola through (-1, a), (0, b), (1, d) that lies in
    // [low, high], the interval in which the differences change sign; when
    // none does, the linear root `linear`.
    static double ParabolaRoot(double a, double b, double d, double low, double high, double linear);
    // The crest offset from the point before the sign change: the linear
    // offset b / (b - c) refined on the parabola through the three
    // differences around it (a, b, c or b, c, d).
    static double ZeroCrossingInWindow(double a, double b, double c, double d);

protected:
    uint32_t EstimateNoise(const std::vector<double>* x, std::vector<double>& y,
                           SSumSearchState& state) override;
    uint32_t RunDetector(const std::vector<double>& y, const SWidthSegments& segments,
                         const SSumSearchState& state) override;
    double EvaluationNoise(const SSumSearchState& state) const override;
    const std::vector<double>* StoredX() const override;

private:
    // The signal-to-noise ratio of a crest value: against the noise function
    // at the crest mass when there is one and its value is not 0, else
    // against the noise level when it is not 0 (a ratio of 0 or less becomes
    // the value); -1.0 without any noise source. `tested` says whether a
    // source was there.
    static double RateCrest(double value, bool haveMass, double noiseAtMass, const SSumSearchState& state,
                            bool& tested);

    std::vector<double> m_XData;
};

} // namespace KORU::QOR
