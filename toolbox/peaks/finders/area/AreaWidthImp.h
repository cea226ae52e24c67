// The implementations of the width calculator (AreaWidth.h).
//
// All three share one evaluation of the peaks (CAreaWidthEvaluation):
// the first derivative of the intensities by the sliding-sum derivative
// (filter type 16), start points next to each top, the border search, the
// area between the borders, the split of overlapping neighbours at their
// middle, the half-height points and widths, and the conversion of areas to
// mass units. The versions differ in these steps:
//
//   version 1: start points from the derivative around the top only; half
//     height y[top] / 2; half-height points at the first point at or below
//     half height, walking outwards from the start points; widths by linear
//     interpolation, or from a Gaussian through the top where a point stays
//     above half height;
//   version 2: start points moved one further when the fractional position
//     lies beyond them; half height from the record's absolute intensity;
//     half-height points that walk past shoulders; interpolation over dips
//     and extrapolations bounded to the neighbourhood of the borders, and a
//     width of at least one data point;
//   Level 5: version 2 with the borders where the derivative has fallen to
//     5 % of its extreme on the flank, and half-height points walked inwards
//     from the borders.
//
// Borders, start points and half-height points are data indexes of y. A
// record whose top index lies outside y is left unchanged (and is no
// neighbour of the others in the overlap split).
#pragma once

#include "toolbox/core/PeakRecord.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/peaks/finders/area/Area.h"
#include "toolbox/peaks/finders/area/AreaWidth.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CSlidingSumParameter;

class CAreaWidthEvaluation : public CAreaWidthImp
{
public:
    void Compute(AreaWidthTransformatorPtr transformator, const std::vector<double>& y,
                 CBasePeakFinderResult* result, uint32_t* status, const std::vector<uint32_t>& segmentStarts,
                 const std::vector<uint32_t>& windowWidths, uint32_t baselineMode, uint32_t areaVersion,
                 bool computeArea, bool computeWidth) final;

    // Borders, areas and widths of records in ascending mass order; nothing
    // without a flag, records, intensities or transformator.
    void Evaluate(const AreaWidthTransformatorPtr& transformator, const std::vector<double>& y,
                  const std::vector<uint32_t>& segmentStarts, const std::vector<uint32_t>& windowWidths,
                  std::vector<tagPeakFinderResult>& records, bool computeArea, bool computeWidth);

    // target is replaced by its sliding-sum derivative over the segments
    // (positive where it rises with the index); segments the sliding-sum
    // parameter refuses leave it as it was.
    virtual void Derivative(std::vector<double>& target, const std::vector<uint32_t>& segmentStarts,
                            const std::vector<uint32_t>& windowWidths) = 0;

    // The area between two borders by the area calculator of the current
    // evaluation, on the index axis; the calculator's status. Versions 3 and
    // 4, which integrate a whole curve, get the stretch left .. right of the
    // index axis and of y.
    uint32_t BorderArea(const std::vector<double>& y, int32_t left, int32_t right, double* area);

    // Moves L and R (entering as leftStart and rightStart) to the borders of
    // the peak with top a between its neighbours' tops prev and next; D is
    // the first derivative, E the second, filled here when the rule needs
    // it and secondDerivativeReady is false. The derivative-shape rule:
    // from the inflection outwards to the valley or the zero crossing of
    // the derivative, else halfway to the neighbour. Both borders end in
    // 0 .. n - 1.
    virtual void FindBorders(int32_t a, int32_t next, int32_t prev, int32_t n, const std::vector<double>& D,
                             std::vector<double>& E, const std::vector<uint32_t>& segmentStarts,
                             const std::vector<uint32_t>& windowWidths,
                             const AreaWidthTransformatorPtr& transformator, bool& secondDerivativeReady,
                             int32_t leftStart, int32_t rightStart, int32_t& L, int32_t& R);

    // l and r enter as the start points and return the half-height points.
    virtual void FindHalfHeightPoints(const std::vector<double>& y, int32_t& l, int32_t& r, const double& H,
                                      const int32_t& a, const int32_t& lb, const int32_t& rb) = 0;

    const std::vector<double>& GetDerivative() const { return m_Derivative; }
    const std::vector<double>& GetSecondDerivative() const { return m_SecondDerivative; }

protected:
    CAreaWidthEvaluation();
    // The copy has its own filter handle of the source's type, an area
    // calculator of version 0 and empty derivatives.
    CAreaWidthEvaluation(const CAreaWidthEvaluation& other);
    CAreaWidthEvaluation& operator=(const CAreaWidthEvaluation& other);

    // The steps in which the versions differ.
    virtual bool MovesStartsTowardsPosition() const = 0;
    virtual double HalfHeight(const tagPeakFinderResult& record, const std::vector<double>& y,
                              int32_t a) const = 0;
    virtual uint32_t Width(const AreaWidthTransformatorPtr& transformator, const std::vector<double>& y,
                           double x, double H, int32_t l, int32_t r, int32_t lb, int32_t rb, double* width,
                           bool identity) = 0;

    // Hands the segments to the parameter and runs the filter on target.
    void RunDerivative(CSlidingSumParameter& parameter, std::vector<double>& target,
                       const std::vector<uint32_t>& segmentStarts, const std::vector<uint32_t>& windowWidths);

    std::unique_ptr<CFilter> m_pDerivativeFilter;
    CArea m_Area;
    uint32_t m_BaselineMode = 0;
    std::vector<double> m_Derivative;
    std::vector<double> m_SecondDerivative;

private:
    // The second derivative of the derivative-shape rule: the derivative of
    // D over windows of the points that 0.5 mass units span on average.
    void SecondDerivativeOverHalfMass(int32_t n, const std::vector<double>& D, std::vector<double>& E,
                                      const AreaWidthTransformatorPtr& transformator);

    std::vector<double> m_SliceX;
    std::vector<double> m_SliceY;
};

class CAreaWidthV1Imp : public CAreaWidthEvaluation
{
public:
    CAreaWidthV1Imp() = default;
    CAreaWidthV1Imp(const CAreaWidthV1Imp&) = default;
    CAreaWidthV1Imp& operator=(const CAreaWidthV1Imp&) = default;

    // A failure while the derivative is set up or run is raised as
    // COutOfMemory ("CAreaWidthV1Imp") with the size of the parameter or of
    // the filter handle.
    void Derivative(std::vector<double>& target, const std::vector<uint32_t>& segmentStarts,
                    const std::vector<uint32_t>& windowWidths) override;
    // From the start points outwards to the first point at or below H, else
    // the border.
    void FindHalfHeightPoints(const std::vector<double>& y, int32_t& l, int32_t& r, const double& H,
                              const int32_t& a, const int32_t& lb, const int32_t& rb) override;
    // The full width at half maximum from the half-height points l and r of
    // the peak at fractional position x with half height H; 1 in every case.
    uint32_t HalfHeightWidth(const AreaWidthTransformatorPtr& transformator, const std::vector<double>& y,
                             double x, double H, int32_t l, int32_t r, double* width, bool identity) const;

protected:
    bool MovesStartsTowardsPosition() const override { return false; }
    double HalfHeight(const tagPeakFinderResult& record, const std::vector<double>& y,
                      int32_t a) const override;
    uint32_t Width(const AreaWidthTransformatorPtr& transformator, const std::vector<double>& y, double x,
                   double H, int32_t l, int32_t r, int32_t lb, int32_t rb, double* width,
                   bool identity) override;
};

class CAreaWidthV2Imp : public CAreaWidthEvaluation
{
public:
    CAreaWidthV2Imp() = default;
    CAreaWidthV2Imp(const CAreaWidthV2Imp&) = default;
    CAreaWidthV2Imp& operator=(const CAreaWidthV2Imp&) = default;

    // Exceptions pass unchanged.
    void Derivative(std::vector<double>& target, const std::vector<uint32_t>& segmentStarts,
                    const std::vector<uint32_t>& windowWidths) override;
    // From the start points outwards: a monotonic flank stops at the first
    // point below H; a flank with a shoulder goes on until the derivative
    // has passed its turning point or the intensity is below H / 2.
    void FindHalfHeightPoints(const std::vector<double>& y, int32_t& l, int32_t& r, const double& H,
                              const int32_t& a, const int32_t& lb, const int32_t& rb) override;
    // As version 1 with the borders lb and rb bounding the crossings; at
    // least one data point; 1 in every case.
    uint32_t HalfHeightWidth(const AreaWidthTransformatorPtr& transformator, const std::vector<double>& y,
                             double x, double H, int32_t l, int32_t r, int32_t lb, int32_t rb, double* width,
                             bool identity) const;
    // The calibrator's transformator; without one (a facade without
    // calibration) the width is not written and the result is 904.
    uint32_t HalfHeightWidth(const CCalibrator& calibrator, const std::vector<double>& y, double x, double H,
                             int32_t l, int32_t r, int32_t lb, int32_t rb, double* width,
                             bool identity) const;

protected:
    bool MovesStartsTowardsPosition() const override { return true; }
    double HalfHeight(const tagPeakFinderResult& record, const std::vector<double>& y,
                      int32_t a) const override;
    uint32_t Width(const AreaWidthTransformatorPtr& transformator, const std::vector<double>& y, double x,
                   double H, int32_t l, int32_t r, int32_t lb, int32_t rb, double* width,
                   bool identity) override;
};

class CAreaWidthV2_StartEnd_Level5_Imp : public CAreaWidthV2Imp
{
public:
    CAreaWidthV2_StartEnd_Level5_Imp() = default;
    CAreaWidthV2_StartEnd_Level5_Imp(const CAreaWidthV2_StartEnd_Level5_Imp&) = default;
    CAreaWidthV2_StartEnd_Level5_Imp& operator=(const CAreaWidthV2_StartEnd_Level5_Imp&) = default;

    // The Level-5 rule: from the inflection of each flank outwards until the
    // derivative has fallen to 5 % of its largest magnitude on that flank,
    // then on while the second derivative stays large; E is the derivative
    // of D over the caller's own windows. Start points and transformator
    // are not used.
    void FindBorders(int32_t a, int32_t next, int32_t prev, int32_t n, const std::vector<double>& D,
                     std::vector<double>& E, const std::vector<uint32_t>& segmentStarts,
                     const std::vector<uint32_t>& windowWidths,
                     const AreaWidthTransformatorPtr& transformator, bool& secondDerivativeReady,
                     int32_t leftStart, int32_t rightStart, int32_t& L, int32_t& R) override;
    // The Level-5 rule without transformator and start points.
    void FindBordersWithoutCalibration(int32_t a, int32_t next, int32_t prev, int32_t n,
                                       const std::vector<double>& D, std::vector<double>& E,
                                       const std::vector<uint32_t>& segmentStarts,
                                       const std::vector<uint32_t>& windowWidths, bool& secondDerivativeReady,
                                       int32_t& L, int32_t& R);
    // From the borders inwards to the last point below H before the top.
    void FindHalfHeightPoints(const std::vector<double>& y, int32_t& l, int32_t& r, const double& H,
                              const int32_t& a, const int32_t& lb, const int32_t& rb) override;
};

} // namespace KORU::QOR
