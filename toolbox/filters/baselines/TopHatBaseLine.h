// The top-hat baseline (filter type 29): the baseline of a spectrum as its
// morphological opening (an erosion, then a dilation with a flat structuring
// element) whose width follows the expected peak width at each mass, after a
// running lower-quartile pre-filter; the baseline is subtracted, negative
// values are clipped, and the noise of the corrected spectrum comes from the
// histogram noise estimator that the standard mapping chooses or, when the
// parameter asks for it, from the ion-noise profiles.
//
// Besides the segmented opening that the filter runs, the class carries an
// unclamped form of it and the opening of one stretch with a fixed width.
#pragma once

#include "toolbox/core/parameters/CalibrationSetting.h"
#include "toolbox/filters/FilterBaseImp.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// y missing.
inline constexpr uint32_t kTopHatMissingY = 1903;
// Fewer than 3 points, an x of another length, a range outside the data or
// reversed, or no calibration to be had.
inline constexpr uint32_t kTopHatBadInput = 1904;
// The opening refused its widths.
inline constexpr uint32_t kTopHatOpeningRefused = 1900;

class CTopHatBaseLineImp : public CBaseLineFilterImp
{
public:
    CTopHatBaseLineImp();
    ~CTopHatBaseLineImp() override;

    // 1, or the noise estimator's status; 1903 and 1904 with nothing
    // changed; the baseline estimate's status (1900, or the pre-filter's)
    // with y and the result untouched; 1300 when the ion-noise profiles are
    // asked for without a calibration.
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;

    // The structuring-element width in mass units at mass m before it is
    // turned into points: 10 times the peak-width model (at least 1, the
    // model taken at 129720 above it), in preset mode 1 at most m / 4 after
    // a factor 4 (10 for the unclamped form), at least m times the minimum
    // relative width.
    static double WidthModel(double mass, uint32_t presetMode, double minimumRelativeWidth,
                             bool clamped = true);

    // The segmented opening of data[start .. start + count] (count + 1
    // values) with widths that follow the width model along x, after the
    // pre-filter when asked; the segment ends are appended. 1; 1900 when the
    // opening refuses its widths; the pre-filter's status (data unchanged).
    uint32_t EstimateBaseline(const std::vector<double>& x, std::vector<double>& data, int32_t start,
                              int32_t count, std::vector<int32_t>& segmentEnds, uint32_t presetMode,
                              double minimumRelativeWidth, bool preFilter);
    // As EstimateBaseline without the mass clamp, with the factor 10 in
    // preset mode 1, widths not limited by the data length and no
    // pre-filter.
    uint32_t EstimateBaselineUnclamped(const std::vector<double>& x, std::vector<double>& data, int32_t start,
                                       int32_t count, std::vector<int32_t>& segmentEnds, uint32_t presetMode,
                                       double minimumRelativeWidth);
    // Opening of data[start .. start + length) with the largest odd width
    // below the length. 1; 1900 when refused or outside the data.
    static uint32_t OpenSegment(std::vector<double>& data, int32_t start, int32_t length);

protected:
    // The baseline estimate of a run: on entry the intensities, on return
    // the baseline. The fixed-window form replaces it.
    virtual uint32_t RunBaselineEstimate(const std::vector<double>& x, std::vector<double>& data, int32_t start,
                                         int32_t count, uint32_t presetMode, double minimumRelativeWidth,
                                         bool preFilter);
    // Whether the skip-baseline option is honoured.
    virtual bool MaySkipBaseline() const { return true; }
    // The pre-filter: data becomes its running lower quartile over at most
    // 300 points. 1, or the percentile filter's status (data unchanged).
    static uint32_t PreFilter(std::vector<double>& data);

    TransformatorPtr m_Transformator;

private:
    uint32_t Estimate(const std::vector<double>& x, std::vector<double>& data, int32_t start, int32_t count,
                      std::vector<int32_t>& segmentEnds, uint32_t presetMode, double minimumRelativeWidth,
                      bool preFilter, bool clamped);
};

} // namespace KORU::QOR
