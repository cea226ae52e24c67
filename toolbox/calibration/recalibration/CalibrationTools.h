// The calibration tools: stateless operations that move calibrated
// quantities from one calibration of a spectrum to another (positions,
// widths, spans such as areas), compare calibrations, and cut index ranges
// into segments of equal peak width in points.
//
// A mass moves through the source calibration to the raw axis and comes
// back through the target; a width keeps its size in data points; a value
// that belongs to the stretch between two fractional indices is rescaled by
// how much the mass span of that stretch changes.
//
// Every operation but the two comparisons comes in two forms: over
// calibration transformators (taken by value, so the call holds its own
// reference) and over calibrator facades, which are converted to
// transformators in argument order and handed to the transformator form. A
// facade without calibration converts to an empty transformator.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WidthSegments.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CBasePeakFinderResult;
struct tagWispFinderResult;

using CalibrationTransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

namespace CALIBRATION_TOOLS
{
inline constexpr uint32_t kDone = WIDTH_SEGMENTS::kDone;
inline constexpr uint32_t kEmptyRange = WIDTH_SEGMENTS::kEmptyRange; // fixed-width segment: last <= first
inline constexpr uint32_t kEmptyTransformator = WIDTH_SEGMENTS::kEmptyTransformator; // nothing was changed
inline constexpr uint32_t kRangeTooShort = WIDTH_SEGMENTS::kRangeTooShort; // width segments: the range spans no mass
inline constexpr uint32_t kExceptionCaught = WIDTH_SEGMENTS::kExceptionCaught;
inline constexpr uint32_t kSizeMismatch = 3100; // a companion vector is shorter; nothing was changed
inline constexpr uint32_t kNoIntensities = 1904; // GetTotalIntensity without intensities
} // namespace CALIBRATION_TOOLS

class CCalibrationTools
{
public:
    CCalibrationTools() = default;
    CCalibrationTools(const CCalibrationTools&) = default;
    CCalibrationTools& operator=(const CCalibrationTools&) = default;
    virtual ~CCalibrationTools() = default;

    // --- Elementary transfers; source and target are the last two arguments.
    // The mass moves from the source to the target calibration. A failed
    // conversion leaves it unchanged and gives 109, in both forms.
    uint32_t TransferPosition(double& mass, CalibrationTransformatorPtr source,
                              CalibrationTransformatorPtr target) const;
    uint32_t TransferPosition(double& mass, const CCalibrator& source, const CCalibrator& target) const;

    // The width at the mass keeps its size in points and is restated in mass
    // at the moved position; the mass itself is not changed. A failed
    // position step is handed back with the width unchanged; an exception of
    // a width conversion passes to the caller.
    uint32_t TransferWidth(double mass, double& width, CalibrationTransformatorPtr source,
                           CalibrationTransformatorPtr target) const;
    uint32_t TransferWidth(double mass, double& width, const CCalibrator& source, const CCalibrator& target) const;

    // The value of the stretch between fractional indices a and b, scaled by
    // the ratio of its target to its source mass span; unchanged when a = b
    // or the source span is 1e-12 or less. A failed conversion gives 109.
    uint32_t TransferSpan(double a, double b, double& value, CalibrationTransformatorPtr source,
                          CalibrationTransformatorPtr target) const;
    uint32_t TransferSpan(double a, double b, double& value, const CCalibrator& source,
                          const CCalibrator& target) const;

    // The vector forms. The masses are written only when both conversions
    // succeeded (109 otherwise); an empty transformator gives 100.
    uint32_t TransferPositions(std::vector<double>& masses, CalibrationTransformatorPtr source,
                               CalibrationTransformatorPtr target) const;
    uint32_t TransferPositions(std::vector<double>& masses, const CCalibrator& source,
                               const CCalibrator& target) const;

    // One width for each mass: fewer widths than masses give 3100 and
    // nothing changes. Widths past the masses stay.
    uint32_t TransferWidths(const std::vector<double>& masses, std::vector<double>& widths,
                            CalibrationTransformatorPtr source, CalibrationTransformatorPtr target) const;
    uint32_t TransferWidths(const std::vector<double>& masses, std::vector<double>& widths,
                            const CCalibrator& source, const CCalibrator& target) const;

    // One left and one right index for each value: shorter index vectors give
    // 3100. Every index is converted before any value is rescaled, so a
    // failed conversion (109) leaves the values as they were.
    uint32_t TransferSpans(const std::vector<double>& left, const std::vector<double>& right,
                           std::vector<double>& values, CalibrationTransformatorPtr source,
                           CalibrationTransformatorPtr target) const;
    uint32_t TransferSpans(const std::vector<double>& left, const std::vector<double>& right,
                           std::vector<double>& values, const CCalibrator& source, const CCalibrator& target) const;

    // --- Peak records and results (CalibrationToolsPeaks.cpp). Every width
    // is converted at the mass from before the transfer; an area follows
    // the record's borders, else its width, else a nominal width of 0.001.
    // 100 for an empty transformator, before anything changes; a failing
    // step's status is returned, the fields before it moved.
    uint32_t TransferPeak(tagPeakFinderResult& peak, CalibrationTransformatorPtr source,
                          CalibrationTransformatorPtr target) const;
    uint32_t TransferPeak(tagPeakFinderResult& peak, const CCalibrator& source, const CCalibrator& target) const;
    // Every set position, position list, width and area of the WISP record
    // (its own borders for the areas); its peak-record area stays.
    uint32_t TransferWispPeak(tagWispFinderResult& peak, CalibrationTransformatorPtr source,
                              CalibrationTransformatorPtr target) const;
    uint32_t TransferWispPeak(tagWispFinderResult& peak, const CCalibrator& source,
                              const CCalibrator& target) const;
    // By result type: every record of a peak list or WISP result (all are
    // transferred; the first status other than 1 is returned), the mass,
    // width and area columns of a sum result (108 without a mass column).
    uint32_t TransferPeakResult(CBasePeakFinderResult& result, CalibrationTransformatorPtr source,
                                CalibrationTransformatorPtr target) const;
    uint32_t TransferPeakResult(CBasePeakFinderResult& result, const CCalibrator& source,
                                const CCalibrator& target) const;

    // --- Total intensity of a spectrum (CalibrationToolsIntensity.cpp).
    // Mode 2: the plain sum of the intensities. Mode 0: the sum of a copy
    // of them after the median baseline filter (filter type 5, default
    // settings) has subtracted its baseline; 0.0 when the filter fails.
    // Mode 1: the summed absolute intensities of the peaks with a
    // signal-to-noise ratio above 1.3 that the sum peak finder (finder type
    // 4: threshold 1.0, peak width 2 points, a median baseline) finds in a
    // copy. Any other mode: 0.0. Modes 0 and 1 work on the caller's masses,
    // or without them on the masses of the indexes 0 .. n - 1 under the
    // calibration, which both parameters also carry; the caller's vectors
    // are not changed.
    // Status 1; 1904 and 0.0 without intensities; 100 and 0.0 when the
    // masses must come from an empty transformator; every filter or finder
    // step that does not give 1 writes its status (a later one replacing an
    // earlier one), and mode 1 still sums the peaks the finder hands back. A
    // null status pointer receives nothing. Exceptions of the conversions
    // pass to the caller. The caller's masses and intensities are expected
    // to be equally long; the filter and the finder decide what else does.
    //
    // The filter and the finder are run through their handles: a program
    // that calls this links the peak finders' library (this library links
    // it) and finds both rows in the factories only once they are
    // registered (InitialiseToolbox does it); a missing row shows in the
    // status (1900 from the filter, 102 from the finder).
    double GetTotalIntensity(uint32_t mode, CalibrationTransformatorPtr transformator,
                             const std::vector<double>* masses, const std::vector<double>* intensities,
                             uint32_t* status) const;
    // The facade as a transformator; nothing is caught.
    double GetTotalIntensity(uint32_t mode, const CCalibrator& calibrator, const std::vector<double>* masses,
                             const std::vector<double>* intensities, uint32_t* status) const;

    // --- Comparisons. False when either calibration gives no transformator
    // (a facade without calibration, bytes the factory builds nothing of);
    // exceptions of the conversions pass to the caller.
    bool AreEqual(const CCalibrator& a, const CCalibrator& b) const;
    bool AreSerializedEqual(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const;

    // --- Index-range segments (CalibrationToolsSegments.cpp), forwarded to
    // the free functions of toolbox/calibration/WidthSegments.h.
    // Cuts first .. last into segments inside which one whole number of
    // points serves as the width of a peak whose mass width is m / D at mass
    // m: one segment for each value the rounded width takes from the first
    // to the last index. boundaries gets count + 1 indices from first to
    // last, widths count widths; segment j runs from boundaries[j] to
    // boundaries[j + 1]. D below 1.0 counts as 1.0, a smallest width below 2
    // as 2. Status 1, 103 when the range spans no mass (vectors untouched),
    // 109 when a conversion throws (vectors possibly partly written).
    uint32_t IndexRangeToWidthSegments(CalibrationTransformatorPtr transformator, uint32_t first, uint32_t last,
                                       double resolution, uint32_t smallestWidth, std::vector<uint32_t>& boundaries,
                                       std::vector<uint32_t>& widths) const;
    uint32_t IndexRangeToWidthSegments(const CCalibrator& calibrator, uint32_t first, uint32_t last,
                                       double resolution, uint32_t smallestWidth, std::vector<uint32_t>& boundaries,
                                       std::vector<uint32_t>& widths) const;

    // One segment {first, last} whose width is the number of points that
    // the mass width spans at the range's mean point density, at least 2.
    // Status 1, 100 for an empty transformator, 5 when last <= first, 109
    // when a conversion throws; the vectors change only on success.
    uint32_t IndexRangeToFixedWidthSegment(CalibrationTransformatorPtr transformator, uint32_t first, uint32_t last,
                                           double massWidth, std::vector<uint32_t>& boundaries,
                                           std::vector<uint32_t>& widths) const;
    uint32_t IndexRangeToFixedWidthSegment(const CCalibrator& calibrator, uint32_t first, uint32_t last,
                                           double massWidth, std::vector<uint32_t>& boundaries,
                                           std::vector<uint32_t>& widths) const;
};

} // namespace KORU::QOR
