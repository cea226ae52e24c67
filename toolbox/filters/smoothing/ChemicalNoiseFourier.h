// Chemical-noise smoothing in the Fourier domain (filter type 24). The mass
// range is worked through in segments of 10 mass units; each segment is
// resampled on a uniform mass grid, padded with zeros to a power of two,
// weighted in the Fourier domain by the fourth root of |sin| (zero at every
// multiple of half a cycle per mass unit, close to 1 between them),
// transformed back with its mean restored, and every data point of the
// segment takes the filtered value at its own mass, clipped at 0.
//
// Statuses: 1902 without calibration or intensities, or for x of another
// length than y; a range below 12 mass units changes nothing (1). The
// status of a run is the first failure of a routine it called; the filter
// still goes on with the next segment.
#pragma once

#include "toolbox/core/parameters/CalibrationSetting.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// A run with fewer than two points, or no transformator.
inline constexpr uint32_t kResampleTooFewPoints = 2002;

// Resamples the run [begin, end) (index 0 of the transformator is its first
// point) on m = n * q uniform masses from the run's first to its last mass,
// by linear interpolation at the fractional indices of the grid masses. The
// values (of length N, the smallest power of two above 2m) hold the m
// resampled intensities, less their sum / N when subtractMean is set, then
// zeros; the grid continues with the same step to N masses; mean is the sum
// / N; the grid transformator maps a mass to (mass - m0) / dm. Without
// grid or values the routine uses vectors of its own.
void ResampleSegmentToMassGrid(const double* begin, const double* end, TransformatorPtr transformator,
                               bool subtractMean, int32_t oversampling, double& mean, std::vector<double>* grid,
                               std::vector<double>* values, TransformatorPtr& gridTransformator, uint32_t* status);

class CChemicalNoiseSmoothV3Imp : public CSmoothingFilterImp
{
public:
    CChemicalNoiseSmoothV3Imp();
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
};

} // namespace KORU::QOR
