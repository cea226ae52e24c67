// The reference-peak assignment of the fragment calibrators (KITE, Kite2):
// for each reference mass the annotating peak finder searches a window of
// the profile around it (through the search slot of
// FragmentCalibrationSlots.h), and one of the peaks it found is taken, or
// none. The KITE calibrator uses it with offsets 0 and the intensity-or-
// goodness choice.
#pragma once

#include "toolbox/calibration/FragmentCalibrationSlots.h"
#include "toolbox/core/PeakRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CCalibrator;
class CCalibratorImp;

enum class ReferencePeakChoice
{
    // The peak nearest to the expected mass, taken when its distance is at
    // most the tolerance; on equal distances the more intense one.
    Nearest,
    // The most intense peak strictly within the tolerance, unless the peak
    // of best goodness strictly within it has the larger product of
    // goodness and absolute intensity and lies more than 1e-6 away from it.
    IntensityOrGoodness
};

// The peak taken for reference mass r with offset o among the peaks found
// in its window, or null. A peak of mass m lies at the distance
// |m - r + o| (it is expected at r - o). byIntensity and byGoodness hold the
// same records in the orders of sort keys 4 and 8.
const tagWispFinderResult* ChooseReferencePeak(const std::vector<tagWispFinderResult>& byIntensity,
                                               const std::vector<tagWispFinderResult>& byGoodness, double reference,
                                               double offset, double tolerance, ReferencePeakChoice choice);

// The half-width of the search window around a reference mass: 60.0, or the
// tolerance plus 60.0 when the tolerance (negative counts as 0.0) is above
// 10.0.
double ReferenceSearchHalfWidth(double tolerance);

struct CReferencePeakRequest
{
    ReferencePeakSearchSettings settings;
    ReferencePeakChoice choice;
    // Negative values count as 0.0.
    double tolerance;
};

// Runs the assignment for `calibrator`, the implementation behind `owner`.
// The references keep only those for which a peak was taken, in their
// order; measured masses and peak records (the peak-record part of each
// taken WISP record) stay parallel to them. Offsets missing at the end
// count as 0.0. Every reference first goes through the calibrator's own
// mass-to-time conversion (which records status 100 on a calibrator that is
// not valid); a reference whose search reports a finder status other than 1
// is dropped. Returns the calibrator's status; an empty reference list just
// empties the two outputs. With the search slot empty: 105, nothing
// changed.
uint32_t AssignReferencePeaksBySearch(CCalibratorImp& calibrator, CCalibrator& owner,
                                      const CReferencePeakRequest& request, const std::vector<double>& intensities,
                                      std::vector<double>& measuredMasses, std::vector<double>& referenceMasses,
                                      const std::vector<double>& offsets, std::vector<tagPeakFinderResult>& peaks,
                                      const std::vector<std::string>& buildingBlocks);

} // namespace KORU::QOR
