/*
 * Computes areas in four ways behind one interface. CAreaV1Imp and CAreaV2Imp integrate between
 * two indexes: the entry without given levels derives them from y through BaselineLevels, then
 * continues in the entry with levels, which subtracts BaselineTerm from the integral. CAreaV3Imp
 * and CAreaV4Imp take the whole curve, ignore indexes and baseline mode, and answer the other
 * operations with kNotSupported. CAreaV1Imp and CAreaV3Imp keep working buffers as members between
 * calls, so one object must not run two calculations at once.
 */
#include "toolbox/peaks/finders/area/AreaImp.h"

#include "toolbox/core/SplineNumerics.h"
#include "toolbox/numerics/AreaIntegration.h"
#include "toolbox/peaks/finders/area/AreaCodes.h"

#include <cstddef>

namespace KORU::QOR
{

using namespace AREA_CODES;

namespace
{

// Up to this many intensities form a minimum-variance baseline level.
constexpr uint32_t kBaselineRun = 10;
// The strides of the two baseline runs: towards lower and higher indexes.
constexpr uint32_t kTowardsLower = 0xFFFFFFFFu;
// As an unsigned 32-bit addend the value above wraps to one step down: 7 + 0xFFFFFFFF gives 6.
constexpr uint32_t kTowardsHigher = 1;
// The spline of version 3 is sampled this often per knot interval.
constexpr size_t kSplineSamples = 10;
// End slopes that select the natural spline ends.
constexpr double kNaturalEnd = 1e100;

// The sign is tested first, so the cast sees no negative value. The length itself is already
// outside: index 5 fails for length 5, and an empty curve rejects every index.
bool Inside(int32_t index, size_t length)
{
    return index >= 0 && static_cast<size_t>(index) < length;
}

// An index that Inside accepted.
uint32_t At(int32_t index)
{
    return static_cast<uint32_t>(index);
}

} // namespace

// The caller must have checked that start and end lie inside y, because mode 1 reads both
// directly. A mode other than 1 and 2 leaves both levels at 0, which makes the baseline term
// vanish.
void BaselineLevels(const CDistributions& distributions, const std::vector<double>& y, uint32_t start,
                    uint32_t end, uint32_t mode, double& level1, double& level2)
{
    level1 = 0.0;
    level2 = 0.0;
    if (mode == 2)
    {
        uint32_t count = 0;
        // The second run is tried only after the first succeeds. If either fails, mode 1
        // overwrites both levels, so a mean from one side is never paired with a single intensity
        // from the other.
        if (distributions.MinimumVarianceMean(&level1, y, start, kBaselineRun, &count, kTowardsLower,
                                              false) == kSuccess &&
            distributions.MinimumVarianceMean(&level2, y, end, kBaselineRun, &count, kTowardsHigher, false) ==
                kSuccess)
        {
            return;
        }
        mode = 1;
    }
    if (mode == 1)
    {
        level1 = y[start];
        level2 = y[end];
    }
}

// The width keeps its sign. Positions 2 and 6 with levels 1 and 3 give 4 * 2 = 8; the same
// positions swapped give -8, which fits an integral taken backwards.
double BaselineTerm(double pStart, double pEnd, bool sameBaseIndex, double level1, double level2)
{
    // The line through both levels, taken midway between its two points, is
    // their mean; computing it as the mean also holds where the two points
    // share one position (repeated x), where the slope would be 0 / 0.
    const double level = sameBaseIndex ? level1 : 0.5 * (level1 + level2);
    return (pEnd - pStart) * level;
}

// --- Version 1.

void CAreaV1Imp::Area(double* area, const std::vector<double>& x, const std::vector<double>& y, int32_t start,
                      int32_t end, uint32_t baselineMode, uint32_t* status)
{
    if (x.size() != y.size())
    {
        *status = kBadData;
        return;
    }
    // AreaWithBaseline repeats this check, but BaselineLevels reads y at both indexes before that
    // call is reached.
    if (!Inside(start, y.size()) || !Inside(end, y.size()))
    {
        *status = kIndexOutside;
        return;
    }
    double level1 = 0.0;
    double level2 = 0.0;
    BaselineLevels(m_Distributions, y, At(start), At(end), baselineMode, level1, level2);
    AreaWithBaseline(area, x, y, start, end, start, end, level1, level2, status);
}

void CAreaV1Imp::AreaWithBaseline(double* area, const std::vector<double>& x, const std::vector<double>& y,
                                  int32_t start, int32_t end, int32_t baseStart, int32_t baseEnd,
                                  double baseLevel1, double baseLevel2, uint32_t* status)
{
    if (x.size() != y.size())
    {
        *status = kBadData;
        return;
    }
    const size_t n = y.size();
    // The baseline indexes serve only this check and the equality test below. The levels come from
    // the caller, and the width of the baseline term comes from start and end.
    if (!Inside(start, n) || !Inside(end, n) || !Inside(baseStart, n) || !Inside(baseEnd, n))
    {
        *status = kIndexOutside;
        return;
    }
    double integral = 0.0;
    double error = 0.0;
    *status = static_cast<uint32_t>(IntegrateRange(x, y, At(start), At(end), integral, error));
    *area = integral - BaselineTerm(x[At(start)], x[At(end)], baseStart == baseEnd, baseLevel1, baseLevel2);
}

// Keeps the invariant that element i holds i, so only newly added elements need writing. Going
// from 100 points to 60 and then to 80 fills 60 to 79 again, as the shrink dropped them. The
// reference is to the member, so the next call with another length changes what it shows.
const std::vector<double>& CAreaV1Imp::IndexAxisFor(const std::vector<double>& y)
{
    const size_t had = m_IndexAxis.size();
    m_IndexAxis.resize(y.size());
    for (size_t i = had; i < m_IndexAxis.size(); ++i)
    {
        m_IndexAxis[i] = static_cast<double>(i);
    }
    return m_IndexAxis;
}

void CAreaV1Imp::IndexArea(double* area, const std::vector<double>& y, int32_t start, int32_t end,
                           uint32_t baselineMode, uint32_t* status)
{
    // The axis is given the length of y, so the size check in Area cannot fail on this path.
    Area(area, IndexAxisFor(y), y, start, end, baselineMode, status);
}

void CAreaV1Imp::IndexAreaWithBaseline(double* area, const std::vector<double>& y, int32_t start, int32_t end,
                                       int32_t baseStart, int32_t baseEnd, double baseLevel1,
                                       double baseLevel2, uint32_t* status)
{
    AreaWithBaseline(area, IndexAxisFor(y), y, start, end, baseStart, baseEnd, baseLevel1, baseLevel2,
                     status);
}

// --- Version 2.

void CAreaV2Imp::Area(double*, const std::vector<double>&, const std::vector<double>&, int32_t, int32_t,
                      uint32_t, uint32_t* status)
{
    *status = kNotSupported;
}

void CAreaV2Imp::AreaWithBaseline(double*, const std::vector<double>&, const std::vector<double>&, int32_t,
                                  int32_t, int32_t, int32_t, double, double, uint32_t* status)
{
    *status = kNotSupported;
}

void CAreaV2Imp::IndexArea(double* area, const std::vector<double>& y, int32_t start, int32_t end,
                           uint32_t baselineMode, uint32_t* status)
{
    // An index outside y is reported as kBadData here, whereas CAreaV1Imp reports kIndexOutside
    // for the same input.
    if (!Inside(start, y.size()) || !Inside(end, y.size()))
    {
        *status = kBadData;
        return;
    }
    double level1 = 0.0;
    double level2 = 0.0;
    BaselineLevels(m_Distributions, y, At(start), At(end), baselineMode, level1, level2);
    IndexAreaWithBaseline(area, y, start, end, start, end, level1, level2, status);
}

void CAreaV2Imp::IndexAreaWithBaseline(double* area, const std::vector<double>& y, int32_t start, int32_t end,
                                       int32_t baseStart, int32_t baseEnd, double baseLevel1,
                                       double baseLevel2, uint32_t* status)
{
    // baseStart and baseEnd need not lie inside y, as they are only compared with each other and
    // never used to read a value.
    if (!Inside(start, y.size()) || !Inside(end, y.size()))
    {
        *status = kBadData;
        return;
    }
    // start > end gives the negated sum of [end, start] and start = end 0,
    // as version 1 does.
    double integral = 0.0;
    double error = 0.0;
    *status = static_cast<uint32_t>(TrapezoidSum(y, At(start), At(end), integral, error));
    // Points are one unit apart, so the index difference is the width: 3 to 8 gives 5, and levels
    // 2 and 4 then subtract 15. With start above end the span is negative, matching the negated
    // sum.
    const double span = static_cast<double>(static_cast<int64_t>(end) - start);
    *area = integral - BaselineTerm(0.0, span, baseStart == baseEnd, baseLevel1, baseLevel2);
}

// --- Versions 3 and 4.

void CWholeCurveAreaImp::AreaWithBaseline(double*, const std::vector<double>&, const std::vector<double>&,
                                          int32_t, int32_t, int32_t, int32_t, double, double,
                                          uint32_t* status)
{
    *status = kNotSupported;
}

void CWholeCurveAreaImp::IndexArea(double*, const std::vector<double>&, int32_t, int32_t, uint32_t,
                                   uint32_t* status)
{
    *status = kNotSupported;
}

void CWholeCurveAreaImp::IndexAreaWithBaseline(double*, const std::vector<double>&, int32_t, int32_t, int32_t,
                                               int32_t, double, double, uint32_t* status)
{
    *status = kNotSupported;
}

// True means the call is finished and the caller must return: either the sizes differ and the area
// is left alone, or the area has been set. False guarantees at least two points, which the callers
// rely on when they read x[1] and x[n - 2].
bool CWholeCurveAreaImp::IsShortCurve(double* area, const std::vector<double>& x,
                                      const std::vector<double>& y, uint32_t* status)
{
    const size_t n = x.size();
    if (y.size() != n)
    {
        *status = kBadData;
        return true;
    }
    // A single point has no width, so its intensity itself stands as the area. The status keeps
    // the value preset by the caller.
    if (n < 2)
    {
        *area = n == 0 ? 0.0 : y[0];
        return true;
    }
    return false;
}

void CAreaV3Imp::Area(double* area, const std::vector<double>& x, const std::vector<double>& y, int32_t,
                      int32_t, uint32_t, uint32_t* status)
{
    if (IsShortCurve(area, x, y, status))
    {
        return;
    }
    const size_t n = x.size();
    SplineSecondDerivatives(x, y, kNaturalEnd, kNaturalEnd, m_SecondDerivatives);
    // Ten samples for each interval plus the last knot: 3 points give 10 * 2 + 1 = 21.
    const size_t m = kSplineSamples * (n - 1) + 1;
    m_SampleX.resize(m);
    for (size_t i = 0; i + 1 < n; ++i)
    {
        // Each interval contributes its left knot but not its right one, so no position occurs
        // twice. From 2 to 4 the samples are 2.0, 2.2 and so on up to 3.8; 4 opens the next
        // interval.
        const double step = x[i + 1] - x[i];
        for (size_t k = 0; k < kSplineSamples; ++k)
        {
            m_SampleX[kSplineSamples * i + k] =
                x[i] + step * static_cast<double>(k) / static_cast<double>(kSplineSamples);
        }
    }
    // The loop stops one sample short of the last knot, which is copied directly and so carries no
    // rounding from the step.
    m_SampleX[m - 1] = x[n - 1];
    m_SampleY.resize(m);
    SplineInterpolateVector(x, y, m_SecondDerivatives, m_SampleX, m_SampleY);
    double sum = 0.0;
    // A rectangle sum in which every sample holds its value up to the next one.
    for (size_t j = 0; j + 1 < m; ++j)
    {
        // Clipping is done per sample, so dips of the spline below zero add nothing instead of
        // reducing the area. The comparison is also false for NaN, which leaves such samples out.
        if (m_SampleY[j] > 0.0)
        {
            sum += (m_SampleX[j + 1] - m_SampleX[j]) * m_SampleY[j];
        }
    }
    // The last sample has no right neighbour and borrows the width of the step before it. A
    // constant curve of height 1 from 0 to 1 therefore gives 10 * 0.1 + 0.1 = 1.1.
    if (m_SampleY[m - 1] > 0.0)
    {
        sum += (m_SampleX[m - 1] - m_SampleX[m - 2]) * m_SampleY[m - 1];
    }
    *area = sum;
}

void CAreaV4Imp::Area(double* area, const std::vector<double>& x, const std::vector<double>& y, int32_t,
                      int32_t, uint32_t, uint32_t* status)
{
    if (IsShortCurve(area, x, y, status))
    {
        return;
    }
    const size_t n = x.size();
    // The end points carry the whole distance to their one neighbour, not
    // half of it as a trapezoid sum would.
    double sum = (x[1] - x[0]) * y[0] + (x[n - 1] - x[n - 2]) * y[n - 1];
    // For x = 0, 1, 3 and y = 2, 4, 6 the ends give 1 * 2 + 2 * 6 = 14 and the inner point 0.5 * 3
    // * 4 = 6, together 20. With two points this loop does not run, and both ends use the same
    // distance.
    for (size_t i = 1; i + 1 < n; ++i)
    {
        sum += 0.5 * (x[i + 1] - x[i - 1]) * y[i];
    }
    *area = sum;
}

} // namespace KORU::QOR
