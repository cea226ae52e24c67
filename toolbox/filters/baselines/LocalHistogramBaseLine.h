// The local-histogram baseline (filter type 28, parameter type id 48): the
// spectrum is cut into windows; in each the mode of the intensity histogram
// is the baseline level and the histogram peak's width at half height the
// noise. Linear functions through the window centres give the baseline and
// noise functions; the baseline is subtracted in place unless the parameter
// says not to (negative results stay), and the mean noise over the range is
// the level.
//
// Windows of no point, fewer than four points or a half of zero
// intensities count as level 0 and noise 0; a window whose values are all
// equal has the level of that value and noise 0.
#pragma once

#include "toolbox/filters/FilterBaseImp.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CLocalHistogramBaseLineParameter;

// Missing or short data, a window width that is not finite and above 0, or
// a range that starts after its end.
inline constexpr uint32_t kLocalHistogramBadInput = 1901;
// A window of fewer than two values.
inline constexpr uint32_t kLocalHistogramShortWindow = 701;

class CLocalHistogramBaseLineImp : public CFilterBaseImp
{
public:
    CLocalHistogramBaseLineImp();

    // 1940 for another parameter class; an exception while the parameter is
    // exchanged writes 1900 and is thrown on.
    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    // 1901 for bad input (nothing changed); else the status of the last
    // function construction.
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;

    // The window centres from xs to xe: xs, then steps of
    // (1 - overlap) width by repeated addition, then xe, which is listed a
    // second time as the knot after the last window. width > 0, xs <= xe.
    static std::vector<double> WindowCentres(double xs, double xe, double width, double overlap);

    // Level and noise of y[first] .. y[end - 1]: status 1, 701 for fewer
    // than two values, or the derivative filter's refusal (level and noise
    // 0).
    static void EstimateWindow(const CLocalHistogramBaseLineParameter& parameter, const std::vector<double>& y,
                               size_t first, size_t end, double& level, double& noise, uint32_t* status);
};

} // namespace KORU::QOR
