// The index-range segments of the calibration tools: where along a spectrum
// the peak width in whole points changes, for the peak finders' windows.
// The cutting itself lives below the calibration tools, beside the
// calibrators, so that the peak finders reach it without them.
#include "toolbox/calibration/recalibration/CalibrationTools.h"

#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/calibration/WidthSegments.h"

namespace KORU::QOR
{

using Koru::WUN::Transformation::ToTransformator;

// The member only forwards; first and last give the index range, and boundaries and widths are
// filled through references. The status is the one the free function returns.
uint32_t CCalibrationTools::IndexRangeToWidthSegments(CalibrationTransformatorPtr transformator,
                                                      uint32_t first, uint32_t last, double resolution,
                                                      uint32_t smallestWidth,
                                                      std::vector<uint32_t>& boundaries,
                                                      std::vector<uint32_t>& widths) const
{
    // The qualification is needed: inside the class the unqualified name finds the members, which
    // hide the namespace function, and the call would come back to this overload.
    return KORU::QOR::IndexRangeToWidthSegments(transformator, first, last, resolution, smallestWidth,
                                                boundaries, widths);
}

// For callers that hold a calibrator instead of a transformator.
uint32_t CCalibrationTools::IndexRangeToWidthSegments(const CCalibrator& calibrator, uint32_t first,
                                                      uint32_t last, double resolution,
                                                      uint32_t smallestWidth,
                                                      std::vector<uint32_t>& boundaries,
                                                      std::vector<uint32_t>& widths) const
{
    // The converted argument is a transformator pointer, so this selects the overload above and
    // does not recurse.
    return IndexRangeToWidthSegments(ToTransformator(calibrator), first, last, resolution, smallestWidth,
                                     boundaries, widths);
}

// Takes one width in mass units for the range, where the segments above are derived from a
// resolution and a smallest width.
uint32_t CCalibrationTools::IndexRangeToFixedWidthSegment(CalibrationTransformatorPtr transformator,
                                                          uint32_t first, uint32_t last, double massWidth,
                                                          std::vector<uint32_t>& boundaries,
                                                          std::vector<uint32_t>& widths) const
{
    // Qualified for the same reason as in IndexRangeToWidthSegments: to reach the free function
    // past the members of that name.
    return KORU::QOR::IndexRangeToFixedWidthSegment(transformator, first, last, massWidth, boundaries,
                                                    widths);
}

// Converts and forwards like the other calibrator overload, so both forms of the call share one
// path and give the same status.
uint32_t CCalibrationTools::IndexRangeToFixedWidthSegment(const CCalibrator& calibrator, uint32_t first,
                                                          uint32_t last, double massWidth,
                                                          std::vector<uint32_t>& boundaries,
                                                          std::vector<uint32_t>& widths) const
{
    return IndexRangeToFixedWidthSegment(ToTransformator(calibrator), first, last, massWidth, boundaries,
                                         widths);
}

} // namespace KORU::QOR
