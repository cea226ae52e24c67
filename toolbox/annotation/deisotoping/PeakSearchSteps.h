// The steps the peak-search workers share: the result in the holder, the
// top-hat baseline with its functions, the finder run and the capped
// signal-to-noise threshold.
#pragma once

#include "toolbox/core/Function.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/TorvePeakFinderParameter.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/peaks/results/BasePeakFinderResult.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR::PEAKSEARCH
{

// The filter type of the top-hat baseline and the two finder types.
inline constexpr uint32_t kTopHatFilter = 29;
inline constexpr uint32_t kSumFinder = 4;
inline constexpr uint32_t kFolderFormatFinder = 6;
// Sort key 1: mass, ascending.
inline constexpr uint32_t kMassAscending = 1;

// The holder's result; a new empty column-wise result when it holds none.
CBasePeakFinderResult& EnsureResult(std::shared_ptr<CBasePeakFinderResult>& peaks);

// The parameter block's calibrator; null when it has none.
std::unique_ptr<CCalibrator> TakeCalibrator(const CWisp2Parameter& parameter);

// Runs the top-hat baseline of `parameter` over x (may be null) and y (y
// becomes y minus the baseline) and takes the noise function of its result;
// no peak search uses the baseline function, which the filter is told not
// to build. A result without baseline or noise function is reported on
// standard output (the noise function is then left empty); a missing
// baseline function only when the parameter asks for a baseline (baseline
// option 4, skip baseline, not set). The filter's statuses are not
// examined.
void SubtractBaseLine(const CTopHatBaseLineParameter& parameter, const std::vector<double>* x,
                      std::vector<double>& y, CFunction& noise);

// A finder of the type with the parameter searches y (without positions:
// the finder takes masses from its parameter's calibration) and copies its
// peaks into `result`; false when one of the three calls reports a status
// other than 1.
bool RunFinder(uint32_t finderType, const CParameter& parameter, std::vector<double>& y,
               CBasePeakFinderResult& result);
// RunFinder with a parameter that is dropped once the finder holds its
// copy, so that what it holds (a noise function of a support point per data
// point) is not kept twice while the finder searches.
bool RunFinderDroppingParameter(uint32_t finderType, std::unique_ptr<CParameter> parameter, std::vector<double>& y,
                                CBasePeakFinderResult& result);

// The block's ThreshSN, at most 1.5; 1.5 when unset.
double CappedThreshSN(const CWisp2Parameter& parameter);

// The top-hat baseline of the ion-trap and temperature-compensated TOF
// workers: preset 4 on the calibrator, without median offset, pre-filter or
// ion noise, baseline option 4 on, and the histogram noise Option2 given.
void SetUpIonTrapTopHat(CTopHatBaseLineParameter& topHat, const CCalibrator& calibrator, uint64_t histogramOption2);

// The folder-format finder settings those workers share: the capped
// ThreshSN of the block, no base-peak threshold, the calibrator, the
// centroid level, Flag5, optional factor 0.25, Option9 6 and at most 20000
// peaks.
void SetUpIonTrapFinder(CTorvePeakFinderParameter& finderParameter, const CWisp2Parameter& parameter,
                        const CCalibrator& calibrator, double centroidLevelPercent);

// RunFinder with the folder-format finder, then the peaks sorted by mass.
bool RunFolderFinderByMass(const CParameter& parameter, std::vector<double>& y, CBasePeakFinderResult& result);

} // namespace KORU::QOR::PEAKSEARCH
