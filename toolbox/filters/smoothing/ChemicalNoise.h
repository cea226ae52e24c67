// Chemical-noise smoothing (filter type 10): the ripple that repeats once
// per mass unit is removed nominal mass by nominal mass. Around each nominal
// mass a window of a whole number of local mass-unit periods gets a fitted
// sinusoid of that period subtracted, limited by a running comparison with
// the amplitudes of the preceding nominal masses: while the recent
// amplitudes stay within a factor 1.5 of each other the whole sinusoid goes,
// otherwise at most the amplitude level established before. The result holds
// one level per point: the largest correction of the window that last
// covered it (or, with reduction 1, the largest smoothed intensity there).
//
// Statuses: 1902 without calibration transformator or intensities; 1905
// when the range holds fewer than H + 1 nominal masses; 1906 for a history
// below 2; 1907 for fewer than one point per mass unit. y is unchanged on
// every failure. A nominal mass whose window would be as long as the
// spectrum is skipped.
#pragma once

#include "toolbox/filters/smoothing/SmoothingFilterImp.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

inline constexpr uint32_t kChemNoiseTooFewMasses = 1905;
inline constexpr uint32_t kChemNoiseShortHistory = 1906;
inline constexpr uint32_t kChemNoiseTooFewPoints = 1907;
// Masses above this are not processed.
inline constexpr double kChemNoiseMassLimit = 4000.0;

class CChemicalNoiseSmoothImp : public CSmoothingFilterImp
{
public:
    CChemicalNoiseSmoothImp();
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
};

} // namespace KORU::QOR
