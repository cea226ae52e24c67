/*
 * Prepares a spectrum for the peak search: Find turns the parameter into a noise model, a
 * derivative width in points and two derivatives, which SearchPeaks then scans. The spectrum has
 * to be set before Find, and Find has to run before SearchPeaks, because setting, clearing or
 * assigning data does not renew the derivatives. Noise and width depend on each other: the
 * histogram level is measured on the second derivative, so each new width brings a new level, and
 * that level decides which peaks count in the next width estimate. The two descriptor functions at
 * the end are static and use none of this state.
 */
#include "toolbox/peaks/finders/StandardPeakFinder.h"

#include "toolbox/core/Function.h"
#include "toolbox/core/TransformatorClone.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/FilterResults.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kIonTrapHistogramFilter = 8;
// The constant noise function of Option5 spans the whole axis.
constexpr uint32_t kConstantFunctionKind = 1;
constexpr double kWholeAxis = 8.98846567431158e307;
// Every noise value of the baseline-and-noise object is at least this.
constexpr double kMinimumSegmentNoise = 1.0;
// The width cap: above this mid-range position a peak width is at most
// kWidthCapFraction of it.
constexpr double kWidthCapFrom = 20.0;
constexpr double kWidthCapFraction = 0.4;
// Peak width in x units to derivative width in points, given and estimated.
constexpr double kGivenWidthFactor = 0.7;
constexpr double kEstimatedWidthFactor = 0.8;
// The width estimate can swing between two values without settling, so the number of rounds is
// bounded.
constexpr int kMaxWidthRounds = 10;

// trunc(value) as a width in points of a spectrum of n points: clamped in
// double into [1, n] first, so that neither a huge nor a NaN value reaches
// the integer.
int32_t WidthInPoints(double value, size_t n)
{
    const double cap = static_cast<double>(std::min<size_t>(n, std::numeric_limits<int32_t>::max()));
    // Written as a negation because NaN fails every comparison and so ends here with width 1.
    if (!(value >= 1.0))
    {
        return 1;
    }
    return static_cast<int32_t>(std::trunc(std::min(value, cap)));
}

} // namespace

CPeakFinder::CPeakFinder() = default;

// Assignment leaves the calibration alone, so the clone has to be made here. The copy has no
// derivatives and needs its own Find before a search.
CPeakFinder::CPeakFinder(const CPeakFinder& other)
    : CDataFinder(), m_Calibration(CloneCalibrationTransformator(other.m_Calibration))
{
    *this = other;
}

// The target's derivatives still describe its earlier spectrum afterwards, so Find must run again
// before SearchPeaks.
CPeakFinder& CPeakFinder::operator=(const CPeakFinder& other)
{
    if (this != &other)
    {
        CDataFinder::operator=(other);
        m_dPointsPerUnit = other.m_dPointsPerUnit;
        m_PeakList = other.m_PeakList;
        m_iSmoothWidth = other.m_iSmoothWidth;
        m_Area = other.m_Area;
        m_BaseLineNoise = other.m_BaseLineNoise;
        m_dNoiseLevel = other.m_dNoiseLevel;
        m_bUseNoiseLevel = other.m_bUseNoiseLevel;
        m_dNoiseFloor = other.m_dNoiseFloor;
    }
    return *this;
}

CPeakFinder::~CPeakFinder() = default;

void CPeakFinder::AssignWithoutPeaks(const CPeakFinder& other)
{
    *this = other;
    m_PeakList.Clear();
}

void CPeakFinder::Clear()
{
    CDataFinder::Clear();
    m_PeakList.Clear();
}

void CPeakFinder::SetData(const std::vector<double>& intensities)
{
    CDataFinder::SetData(intensities);
}

void CPeakFinder::SetData(const std::vector<double>& positions, const std::vector<double>& intensities,
                          double pointsPerUnit)
{
    CDataFinder::SetData(positions, intensities);
    // Find replaces this value only while it is not above 0. A density computed there therefore
    // lasts until the next call of this overload or an assignment.
    m_dPointsPerUnit = pointsPerUnit;
}

void CPeakFinder::FindPeaks(const CStandardFinderParameter& parameter)
{
    Find(parameter);
    SearchPeaks(parameter);
    DropDerivatives();
}

void CPeakFinder::DropDerivatives()
{
    m_FirstDerivative.Clear();
    m_SecondDerivative.Clear();
}

void CPeakFinder::Find(const CStandardFinderParameter& parameter)
{
    const SSearchSettings settings = ReadSearchSettings(parameter);
    double low = settings.low;
    double high = settings.high;
    double peakWidth = 0.0;
    uint32_t widthPoints = 0;
    parameter.GetPeakWidth(peakWidth);
    parameter.GetPeakWidthPoints(widthPoints);
    double floorA = 0.0;
    double floorB = 0.0;
    parameter.GetOption6(floorA);
    parameter.GetOption7(floorB);
    // The larger floor wins; ComputeNoiseLevel raises any histogram level below it. It must be set
    // before the first derivatives are built.
    m_dNoiseFloor = std::max(floorA, floorB);

    // The caller's noise function, else the constant of Option5.
    CFunction noiseFunction;
    bool haveNoiseFunction = parameter.GetOption5Function(noiseFunction);
    double constantNoise = 0.0;
    if (!haveNoiseFunction && parameter.GetOption5(constantNoise))
    {
        uint32_t status = 0;
        // Two points with the same value at both ends of the axis describe a constant. If the
        // function is refused, the search goes on as if no noise had been given.
        CFunction constant(kConstantFunctionKind, {-kWholeAxis, kWholeAxis}, {constantNoise, constantNoise},
                           &status);
        if (status == 1)
        {
            noiseFunction = constant;
            haveNoiseFunction = true;
        }
    }
    CBaseFilterParameter* baseLine = nullptr;
    parameter.GetBaseLineParameter(baseLine);
    uint32_t setupStatus = 1;
    m_BaseLineNoise.SetParameters(baseLine, haveNoiseFunction ? &noiseFunction : nullptr, kMinimumSegmentNoise,
                                  &setupStatus);

    // Every Find starts again from the histogram level and no calibration, so nothing of an
    // earlier parameter survives.
    m_bUseNoiseLevel = true;
    m_Calibration = TransformatorPtr();
    m_bHasCalibration = parameter.GetCalibrationTransformator(m_Calibration);

    const size_t n = Size();
    // Older derivatives are dropped here, otherwise SearchPeaks would scan those of a previous
    // spectrum.
    if (n < 2 || PointsPerUnit() == 0.0)
    {
        DropDerivatives();
        return;
    }

    // Without a calibration the noise function is never consulted: the
    // histogram level of the second derivative serves every position.
    if (m_bHasCalibration)
    {
        // The intensities are passed as mutable and may change here, for example by a baseline
        // removal. This must come before the derivatives take their copy of the spectrum.
        m_BaseLineNoise.Compute(&MutableIntensities(), m_Calibration);
        if (m_BaseLineNoise.HasNoiseFunction())
        {
            m_bUseNoiseLevel = false;
        }
    }
    m_FirstDerivative = static_cast<const CDataFinder&>(*this);

    const std::vector<double>& x = Positions();
    int32_t start = 0;
    int32_t end = static_cast<int32_t>(std::min<size_t>(n - 1, std::numeric_limits<int32_t>::max()));
    // Two zero bounds mean the whole spectrum. The indexes start and end serve only the width
    // estimate below, while low and high also give the middle for the width cap.
    if (low == 0.0 && high == 0.0)
    {
        low = x.front();
        high = x[static_cast<size_t>(end)];
    }
    else
    {
        IndexOf(low, &start);
        IndexOf(high, &end);
    }
    const double mid = (low + high) * 0.5;
    // For a range from 100 to 500 the middle is 300, so a given width of 200 is cut to 120. A
    // range with its middle at 20 or below has no cap.
    if (mid > kWidthCapFrom && peakWidth > kWidthCapFraction * mid)
    {
        peakWidth = kWidthCapFraction * mid;
    }
    if (!(m_dPointsPerUnit > 0.0))
    {
        m_dPointsPerUnit = PointsPerUnit();
    }

    // The estimate runs only when neither form of the width is given.
    if (!(peakWidth > 0.0) && widthPoints < 1)
    {
        m_iSmoothWidth = EstimateSmoothWidth(start, end, settings.threshSN);
        return;
    }
    // A width in points takes precedence over one in x units. A width of 0.5 at 90 points per unit
    // gives 0.5 * 90 * 0.7 = 31.5, so 31 points.
    const double wanted = widthPoints >= 1 ? static_cast<double>(widthPoints)
                                           : std::trunc(peakWidth * m_dPointsPerUnit * kGivenWidthFactor);
    int32_t w = WidthInPoints(wanted, n);
    // The window may cover at most half of the spectrum: 31 points become 25 when there are only
    // 50 data points.
    w = std::min(w, static_cast<int32_t>(std::trunc(static_cast<double>(n) * 0.5)));
    w = std::max(w, 1);
    SetUpDerivatives(w);
    m_iSmoothWidth = w;
}

// Repeats measuring and differentiating until the width reproduces itself. Starting from width 1,
// a mean inflection distance of 0.1 at 100 points per unit gives 0.1 * 100 * 0.8 + 0.5 = 8.5, so 8
// points; if the round with width 8 gives 8 again, the estimate ends.
int32_t CPeakFinder::EstimateSmoothWidth(int32_t start, int32_t end, double threshSN)
{
    const size_t n = Size();
    int32_t current = 1;
    int32_t next = 1;
    for (int round = 1;; ++round)
    {
        SetUpDerivatives(current);
        const double width = EstimatePeakWidth(start, end, current, threshSN);
        // An estimate below one point counts as one point: a derivative of
        // width 0 has no window.
        next = width > 0.0 ? WidthInPoints(std::trunc(width * m_dPointsPerUnit * kEstimatedWidthFactor + 0.5), n)
                           : 1;
        if (next == current || round >= kMaxWidthRounds)
        {
            break;
        }
        current = next;
    }
    // The derivatives always belong to the width kept, also when the round
    // limit ended the estimate on a new width.
    if (next != current)
    {
        SetUpDerivatives(next);
    }
    return next;
}

// Differentiate works in place, so each call starts from a fresh copy of the spectrum; otherwise a
// second round would differentiate a derivative. The noise level comes last because it is read
// from the finished second derivative.
void CPeakFinder::SetUpDerivatives(int32_t width)
{
    m_FirstDerivative = static_cast<const CDataFinder&>(*this);
    m_FirstDerivative.Differentiate(width);
    m_SecondDerivative = m_FirstDerivative;
    m_SecondDerivative.Differentiate(width);
    if (m_bUseNoiseLevel)
    {
        ComputeNoiseLevel(width);
    }
}

double CPeakFinder::EstimatePeakWidth(int32_t start, int32_t end, int32_t width, double threshSN)
{
    const std::vector<double>& x = Positions();
    const std::vector<double>& y = Intensities();
    const std::vector<double>& d1 = m_FirstDerivative.Intensities();
    const std::vector<double>& d2 = m_SecondDerivative.Intensities();
    const auto n = static_cast<int64_t>(std::min({x.size(), y.size(), d1.size(), d2.size()}));
    // Derivatives that do not match the spectrum in length, such as empty ones, give no estimate.
    if (n != static_cast<int64_t>(y.size()) || width < 1)
    {
        return 0.0;
    }
    // Starting one point later keeps k - 1 inside the data; last itself is excluded.
    const int64_t first = std::max<int64_t>(start, 0) + 1;
    const int64_t last = std::min<int64_t>(end, n - 1);
    // w * w in 64 bits: a 32-bit product overflows above w = 46340.
    const auto squared = static_cast<double>(int64_t{width} * int64_t{width});
    double sumHeight = 0.0;
    double sumWidth = 0.0;
    size_t count = 0;
    for (int64_t k = first; k < last; ++k)
    {
        const auto uk = static_cast<size_t>(k);
        // A flat top counts once: the step from a positive slope to 0 matches, the following step
        // from 0 does not.
        if (!(d1[uk - 1] > 0.0 && d1[uk] <= 0.0))
        {
            continue;
        }
        const double t = NoiseAt(x[uk]) * threshSN;
        // The curvature limit shrinks with the square of the width. With t = 50 and width 5, the
        // two second-derivative values must add up to less than -0.1 * 50 / 25 = -0.2.
        if (!(d2[uk] + d2[uk - 1] < -0.1 * t / squared))
        {
            continue;
        }
        const double h = std::max(y[uk - 1], y[uk]);
        if (!(h >= t))
        {
            continue;
        }
        // Left inflection: the largest slope on the walk down to where the
        // slope falls to the threshold after the curvature turned.
        size_t left = uk - 1;
        double best = 0.0;
        bool beforeInflection = true;
        // This walk may pass the start of the range and ends at index 1 at the latest. The slope
        // limit can stop it only after the second derivative has become positive, so a small slope
        // close to the top does not end it.
        for (size_t j = uk - 1; j > 0; --j)
        {
            if (!(d1[j] > t) && !beforeInflection)
            {
                break;
            }
            if (beforeInflection && d2[j] > 0.0)
            {
                beforeInflection = false;
            }
            if (d1[j] >= best)
            {
                best = d1[j];
                left = j;
            }
        }
        // Right inflection: the mirror image up to the end of the range.
        size_t right = uk;
        best = 0.0;
        beforeInflection = true;
        for (size_t j = uk; static_cast<int64_t>(j) < last; ++j)
        {
            if (!(d1[j] < -t) && !beforeInflection)
            {
                break;
            }
            if (beforeInflection && d2[j] > 0.0)
            {
                beforeInflection = false;
            }
            // Slopes are negative on this side, so the smallest value is the steepest descent;
            // among equal ones the point farthest from the top is kept.
            if (d1[j] <= best)
            {
                best = d1[j];
                right = j;
            }
        }
        ++count;
        sumHeight += h;
        // High peaks weigh more: widths 0.2 and 0.4 at heights 100 and 300 give (20 + 120) / 400 =
        // 0.35.
        sumWidth += (x[right] - x[left]) * h;
    }
    if (count == 0)
    {
        return 0.0;
    }
    return sumWidth / (sumHeight > 0.0 ? sumHeight : 1.0);
}

void CPeakFinder::ComputeNoiseLevel(int32_t width)
{
    CHalberdHistBaseLineParameter parameter;
    parameter.SetInputDerivativeOrder(2);
    parameter.SetDerivativeOrder(3);
    parameter.SetDerivativeWidth(static_cast<uint32_t>(std::max(width, 1)));
    uint32_t status = 1;
    CFilter filter(kIonTrapHistogramFilter, parameter, &status);
    // The filter gets a copy to work on, because the search still needs the second derivative
    // itself. Reusing the member avoids a new allocation in each round.
    m_vNoiseWork.assign(m_SecondDerivative.Intensities().begin(), m_SecondDerivative.Intensities().end());
    filter.Filter(&m_SecondDerivative.Positions(), &m_vNoiseWork, &status);
    CBaseLineResult result;
    filter.GetResult(result, &status);
    // Preset so that the level of an earlier round cannot remain if the result supplies none.
    m_dNoiseLevel = 1.0;
    result.GetLevel(m_dNoiseLevel);
    if (m_dNoiseLevel < m_dNoiseFloor)
    {
        m_dNoiseLevel = m_dNoiseFloor;
    }
}

double CPeakFinder::NoiseAt(double position)
{
    if (m_bUseNoiseLevel)
    {
        return m_dNoiseLevel;
    }
    double index = 0.0;
    if (m_bHasCalibration && m_Calibration)
    {
        index = static_cast<double>(m_Calibration->MassToIndex(position));
    }
    else
    {
        index = std::trunc(position);
    }
    // Indexes before the data count as its first point.
    const double limit = static_cast<double>(std::numeric_limits<uint32_t>::max());
    // The clamp comes before the cast because converting a double outside the uint32_t range is
    // undefined. NaN fails the comparison and becomes index 0.
    const double clamped = index > 0.0 ? std::min(index, limit) : 0.0;
    return m_BaseLineNoise.GetSegmentValue(static_cast<uint32_t>(clamped));
}

// With d0 = 2, d1 = 4, d3 = 10 and d5 = 5 the floors are 5 / 2.5 * 10 / 4 = 5 and 5 * 2 = 10. As
// Option6 and Option7 of a parameter they reach Find, which uses the larger, here 10.
uint32_t CPeakFinder::NoiseFloorFromDescriptor(const std::vector<double>& descriptor, double* floorA,
                                               double* floorB)
{
    if (descriptor.size() != 6)
    {
        return kNoiseDescriptorRefused;
    }
    *floorA = descriptor[5] / 2.5 * descriptor[3] / descriptor[1];
    *floorB = 5.0 * descriptor[0];
    return 1;
}

uint32_t CPeakFinder::CombineNoiseDescriptors(const std::vector<std::vector<double>>& descriptors,
                                              std::vector<double> weights, std::vector<double>& result)
{
    if (weights.size() != descriptors.size())
    {
        return kNoiseDescriptorRefused;
    }
    // All lengths are checked before anything is computed, since the loops below index up to 5
    // without a test.
    for (const auto& d : descriptors)
    {
        if (d.size() != 6)
        {
            return kNoiseDescriptorRefused;
        }
    }
    double w = 0.0;
    double r1 = 0.0;
    for (size_t i = 0; i < descriptors.size(); ++i)
    {
        w += weights[i];
        // Value 1 is a plain sum without weights; it also serves as a divisor for values 2 to 4.
        r1 += descriptors[i][1];
    }
    double s0 = 0.0;
    double s2 = 0.0;
    double s3 = 0.0;
    double s4 = 0.0;
    double s5 = 0.0;
    for (size_t i = 0; i < descriptors.size(); ++i)
    {
        const std::vector<double>& d = descriptors[i];
        s0 += weights[i] * d[0] * d[0];
        s2 += weights[i] * d[2] * d[1];
        s3 += weights[i] * d[3] * d[1];
        s4 += weights[i] * d[4] * d[4] * d[1] * d[1];
        s5 += weights[i] * d[5];
    }
    result.resize(6);
    // A weighted root mean square: 1 and 7 with equal weights give 5.
    result[0] = std::sqrt(s0 / w);
    result[1] = r1;
    // The divisor holds the summed value 1, not its mean. Two descriptors of weight 1, each with
    // d1 = 4 and d2 = 3, give 24 / (2 * 8) = 1.5.
    result[2] = s2 / (w * r1);
    result[3] = s3 / (w * r1);
    result[4] = std::sqrt(s4 / w) / r1;
    result[5] = s5 / w;
    return 1;
}

} // namespace KORU::QOR
