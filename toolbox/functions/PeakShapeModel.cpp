/*
 * Copies the values the finder's inner loops read out of a PeakShapeTable into plain fields.
 * Construction and Update both end in Fill, which drives the table's lazy getters and then takes
 * over its error flag. After ReleaseTable the fields, and the two inline tail functions that use
 * them, go on working without the table.
 */
#include "toolbox/functions/PeakShapeModel.h"

namespace KORU::QOR
{

PeakShapeModel::PeakShapeModel(const tagPeakShapeOptions& newOptions)
    : options(newOptions), table(std::make_unique<PeakShapeTable>(newOptions))
{
    Fill();
}

bool PeakShapeModel::Update(const tagPeakShapeOptions& newOptions)
{
    // Fill reads some values from this copy and the rest from the table, so both must hold the
    // same options first.
    options = newOptions;
    if (!table)
        table = std::make_unique<PeakShapeTable>();
    table->SetOptions(newOptions);
    Fill();
    return error;
}

void PeakShapeModel::ReleaseTable()
{
    if (table)
        table->FreeArrays();
    table.reset();
    // Pointed into the table's array, which is gone now.
    sums = nullptr;
}

void PeakShapeModel::Fill()
{
    PeakShapeTable& t = *table;
    points = t.GetPoints();
    ringMask = t.GetRingMask();
    flankThreshold = t.GetFlankThreshold();
    flankThreshold2 = t.GetFlankThreshold();
    halfPoints = t.GetHalfPoints();
    upperHalfPoints = t.GetUpperHalfPoints();
    extendedPoints = options.GetExtendedPoints();
    marginLeftToMiddle = t.GetMarginLeftToMiddleRatio();
    marginMiddleToRight = t.GetMarginMiddleToRightRatio();
    leftToMiddle = t.GetLeftToMiddleRatio();
    middleToRight = t.GetMiddleToRightRatio();
    const double mf = t.GetMiddleSum(0);
    // Right times left over middle squared: sums 2, 4, 2 give 0.25.
    sumCurvature = (t.GetRightSum(0) / mf) / (mf / t.GetLeftSum(0));
    effectiveExponent = t.GetEffectiveExponent();
    logSlope = t.GetLogSlope();
    halfShiftCorrection = t.GetHalfShiftCorrection();
    logSymmetry = t.GetLogSymmetryRatio();
    rightToTop = t.GetRightToTopRatio();
    topToRight = 1.0 / rightToTop;
    symmetryCorrected = t.GetSymmetryCorrectedRatio();
    symmetrySquared = t.GetSymmetrySquaredRatio();
    centreLessHalf = t.GetCentreIndex() - halfPoints;
    centreLessUpperHalf = t.GetCentreIndex() - upperHalfPoints;
    fitPoints = t.GetFitPoints();
    secondWidth = options.GetSecondWidth();
    gaussExponent = t.GetGaussExponent();
    areaToTop = t.GetAreaToTopRatio();
    inverseTop = t.GetInverseTopPairSum();
    rightToTop2 = t.GetRightToTopRatio();
    topToLeftPair = t.GetTopToLeftPairRatio();
    leftPairToTop = 1.0 / topToLeftPair;
    topToRightPair = t.GetTopToRightPairRatio();
    rightPairToTop = 1.0 / topToRightPair;
    pairOffsets = {options.GetLeftPairOffset0(), options.GetLeftPairOffset1(), options.GetRightPairOffset0(),
                   options.GetRightPairOffset1()};
    // N - P, which is L, the length of sums.
    sumCount = t.GetSampleCount() - points;
    sums = t.GetSums();
    forwardTail0 = t.GetForwardTailFactor(0.0);
    backwardTail0 = t.GetBackwardTailFactor(0.0);
    secondRatio0 = t.GetSecondRatio(0);
    // Read last, because the getters above are what set it.
    error = t.HasError();
}

} // namespace KORU::QOR
