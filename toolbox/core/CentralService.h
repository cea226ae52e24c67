// The central service object of the toolbox: least-squares lines, parabolas
// and polynomials, percentiles, spline second derivatives and the analysis of
// one peak. The handle creates its implementation on the first service call,
// without synchronisation: one service object serves one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CCentralServiceImp;

class CCentralService
{
public:
    CCentralService();
    ~CCentralService();
    CCentralService(const CCentralService&) = delete;
    CCentralService& operator=(const CCentralService&) = delete;

    // y = a0 + a1 x. 1; 2400 when the lengths differ (outputs untouched);
    // 2403 when the system is singular (both outputs 0.0).
    uint32_t FitLine(const std::vector<double>& x, const std::vector<double>& y, double& a0, double& a1);

    // y = a0 + a1 x + a2 x^2. 1; 2400 when the lengths differ, 2401 for
    // fewer than three points, 2403 for a singular system; on each failure
    // all three outputs are 0.0.
    uint32_t FitQuadratic(const std::vector<double>& x, const std::vector<double>& y, double& a0, double& a1,
                          double& a2);

    // Least-squares polynomial of degree `order`: `coefficients` receives
    // order + 1 values, that of x^i at index i; `second` the second list of
    // the fit. The fit's status is not returned. The fit is the numerics
    // library's, reached through toolbox/core/PolynomialFitSource.h; in a
    // program without that library it throws CQORBaseException 1108
    // ("Function not implemented") and leaves both lists as they are.
    void FitPolynomial(const std::vector<double>& x, const std::vector<double>& y, uint32_t order,
                       std::vector<double>& coefficients, std::vector<double>& second);

    // The fraction-quantile of the first `count` values: the k-th smallest,
    // k = trunc(count * fraction + 0.5) counted from 1 (k = 0 gives the
    // smallest); the input is not reordered and a count beyond the vector is
    // cut to its length. 1; 1801 for a fraction outside [0, 1], NaN or no
    // values; 2900 when the work copy cannot be allocated. The output is
    // written only on success.
    uint32_t GetPercentile(const std::vector<double>& values, uint32_t count, double& percentile, double fraction);

    // GetPercentile and the mean of |value - percentile| over the same
    // values; statuses as there.
    uint32_t GetPercentileAndDeviation(const std::vector<double>& values, uint32_t count, double& percentile,
                                       double& deviation, double fraction);

    // Second derivatives of the cubic spline through the knots with the given
    // end slopes (a slope above 9.9e9 selects the natural end); one value per
    // knot. Returns the status of the spline routine (SplineNumerics.h).
    uint32_t GetSplineSecondDerivatives(const std::vector<double>& x, const std::vector<double>& y,
                                        double firstSlope, double lastSlope, std::vector<double>& secondDerivatives);

    // Analyses the peak of y around *top between left and right, both first
    // clamped into [0, n - 1] (a right index of n is analysed as n - 1).
    // The top climbs to the local maximum within the range and is written
    // back. With height = y[top] and cut = base + (height - base) *
    // levelPercent / 100: the centroid is the fractional index of the
    // centroid of the points around the top that lie above the cut, each
    // weighted with y - cut; o1 and o2 are the fractional indexes where the
    // peak falls to the cut on the left and on the right, o3 and o4 those
    // where it falls to half its height above base (linear interpolation
    // between the two points around the crossing; the range end when the
    // peak does not fall that far inside the range). Outputs may be null.
    //
    // flagA, flagB, flagC, flagD, the noise and the sub-peak tops change
    // nothing: the peak finders that pass them rely only on what is said
    // above.
    //
    // 1 on success. Failures, one code each: 1000 no values, 1001 left >
    // right after clamping, 1002 no top pointer, 1003 top outside [left,
    // right], 1004 level outside [0, 100] or NaN, 1005 base or top intensity
    // not finite, 1006 top intensity not above base, 1007 no point above the
    // cut level, 1008 an output not finite. On failure the centroid, o1 and
    // o2 are the top index and the height is the top intensity (when the
    // top lies in the data); o3 and o4 are untouched.
    uint32_t AnalysePeak(const std::vector<double>& y, int32_t left, int32_t right, int32_t* top,
                         double levelPercent, double* centroid, double* height, double* o1, double* o2, double* o3,
                         double* o4, double base, bool flagA, bool flagB, double noise,
                         const std::vector<uint32_t>* subPeakTops, bool flagC, bool flagD);
    // The same over the first `count` values of y (cut to its length).
    uint32_t AnalysePeak(const std::vector<double>& y, uint32_t count, int32_t left, int32_t right, int32_t* top,
                         double levelPercent, double* centroid, double* height, double* o1, double* o2, double* o3,
                         double* o4, double base, bool flagA, bool flagB, double noise,
                         const std::vector<uint32_t>* subPeakTops, bool flagC, bool flagD);

private:
    CCentralServiceImp& Imp();

    std::unique_ptr<CCentralServiceImp> m_pImp;
};

} // namespace KORU::QOR
