// The enhanced sum finder's precomputed peak: a peak-shape table built from
// the finder's options, with the derived values its inner loops read copied
// into plain fields.
#pragma once

#include "toolbox/functions/PeakShapeTable.h"

#include <array>
#include <cstdint>
#include <cmath>
#include <memory>

namespace KORU::QOR
{

// The state of the finder's subtraction recurrence: a step forward
// multiplies the value by the forward ratio, then the forward ratio by the
// ratio factor; a step backward does the same with the backward ratio.
struct FourTermRecord
{
    double forwardRatio = 0.0;
    double backwardRatio = 0.0;
    double ratioFactor = 0.0;
    double value = 0.0;

    void SetTerm0(double v) { forwardRatio = v; }
    void SetTerm1(double v) { backwardRatio = v; }
    void SetTerm2(double v) { ratioFactor = v; }
    void SetTerm3(double v) { value = v; }
};

class PeakShapeModel
{
public:
    explicit PeakShapeModel(const tagPeakShapeOptions& options);

    // New options on the same table (its arrays are reused); every field is
    // filled again. Returns the error flag.
    bool Update(const tagPeakShapeOptions& options);
    // Frees the table; the fields stay, sums becomes null.
    void ReleaseTable();

    double GetForwardTail(double x) const { return std::exp(effectiveExponent * 2.0 * x) * forwardTail0; }
    double GetBackwardTail(double x) const { return std::exp(effectiveExponent * (-2.0 * x)) * backwardTail0; }

    tagPeakShapeOptions options;
    std::unique_ptr<PeakShapeTable> table;
    int32_t points = 0;
    int32_t ringMask = 0;
    double flankThreshold = 0.0;
    double flankThreshold2 = 0.0;
    int32_t halfPoints = 0;
    int32_t upperHalfPoints = 0;
    int32_t extendedPoints = 0;
    double marginLeftToMiddle = 0.0;
    double marginMiddleToRight = 0.0;
    double leftToMiddle = 0.0;
    double middleToRight = 0.0;
    double sumCurvature = 0.0;
    double effectiveExponent = 0.0;
    double logSlope = 0.0;
    double halfShiftCorrection = 0.0;
    double logSymmetry = 0.0;
    double rightToTop = 0.0;
    double topToRight = 0.0;
    double symmetryCorrected = 0.0;
    double symmetrySquared = 0.0;
    int32_t centreLessHalf = 0;
    int32_t centreLessUpperHalf = 0;
    int32_t fitPoints = 0;
    double secondWidth = 0.0;
    double gaussExponent = 0.0;
    double areaToTop = 0.0;
    double inverseTop = 0.0;
    double rightToTop2 = 0.0;
    double topToLeftPair = 0.0;
    double leftPairToTop = 0.0;
    double topToRightPair = 0.0;
    double rightPairToTop = 0.0;
    std::array<int32_t, 4> pairOffsets = {};
    int32_t sumCount = 0;
    // The table's window sums; owned by the table, refreshed by Update.
    const double* sums = nullptr;
    double forwardTail0 = 0.0;
    double backwardTail0 = 0.0;
    double secondRatio0 = 0.0;
    bool error = false;

private:
    void Fill();
};

} // namespace KORU::QOR
