// The ion-trap histogram baseline (filter type 8, parameter type id 9): one
// noise level for the whole spectrum from a histogram of the logarithms of
// the (optionally differentiated) intensities, stored as the result's
// level. y is not changed.
#pragma once

#include "toolbox/filters/FilterBaseImp.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// y missing.
inline constexpr uint32_t kHalberdMissingY = 1901;

class CHalberdHistBaseLineImp : public CBaseLineFilterImp
{
public:
    CHalberdHistBaseLineImp();

    // 1940 for another parameter class; an exception while the parameter is
    // exchanged writes 1900 and is thrown on.
    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    // Status 1, or the last derivative run's status; 1901 without y.
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;

    // The noise amplitude of the values scaled by `factor`: the half-height
    // point above the mode of a 40-bin histogram of log10 |factor v| (3 bins
    // per decade), as 10^(bin / 3) / factor. `limitSearch` keeps the half
    // height within two bins of the mode.
    static double HistogramNoise(const std::vector<double>& values, double factor, bool limitSearch);
};

} // namespace KORU::QOR
