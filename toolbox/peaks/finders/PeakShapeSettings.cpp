#include "toolbox/peaks/finders/PeakShapeSettings.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"

#include <algorithm>
#include <cmath>
#include <new>

// The scan's quantities of the shape model, by their letters in the scan's
// description and the model field that holds each. c is the model's centre,
// A = P / 2, B = P - A, W the margin (second integer option), r = trunc(w +
// 0.5); T(k) the model's window sums, T' those of the Gaussian half a point
// to the left:
//
//   D   T(c-P-B-W) / T(c-B-W)               marginLeftToMiddle
//   E   T(c-B-W) / T(c+A-W)                 marginMiddleToRight
//   F   T(c-P-B) / T(c-B)                   leftToMiddle
//   G   T(c-B) / T(c+A)                     middleToRight
//   H   curvature of ln T at c+A            effectiveExponent
//   I   ln(T(c+A+1) / T(c+A))               logSlope
//   J   half-shift gain of T(c-B) + T(c-A)  halfShiftCorrection
//   K   ln of the one-point symmetry ratio  logSymmetry
//   L   (T(c-B) + T(c-A)) / T(c+A)          topToRight
//   M   lower bound of the fitted ratio     symmetryCorrected
//   N   upper bound of the fitted ratio     symmetrySquared
//   Z   1 / (T(c-B) + T(c-A))               inverseTop
//   U   T(c+A) / (T(c-B) + T(c-A))          rightToTop
//   Q0  top pair over the left pair         topToLeftPair
//   Q1  1 / Q0                              leftPairToTop
//   Q2  top pair over the right pair        topToRightPair
//   Q3  1 / Q2                              rightPairToTop
//   X   threshold on the pair-sum scale     flankThreshold
//   Gr  T(c+A+1) / T(c+A)                   forwardTail0
//   Gl  T(c+A-1) / T(c+A)                   backwardTail0
//   Gt  T(c+A+1) T(c+A-1) / T(c+A)^2        secondRatio0
//   T   the window sums, T(c-A+j), T(c-B+j) sums, centreLessHalf, centreLessUpperHalf
//   f   the overlap fraction                secondWidth
//   fit                                     fitPoints
//   unusable                                error
namespace KORU::QOR
{

tagPeakShapeSettings::tagPeakShapeSettings(const tagPeakShapeSettings& other) : m_Options(other.m_Options) {}

tagPeakShapeSettings& tagPeakShapeSettings::operator=(const tagPeakShapeSettings& other)
{
    if (this != &other)
    {
        m_Options = other.m_Options;
    }
    return *this;
}

tagPeakShapeSettings::~tagPeakShapeSettings()
{
    Release();
}

void tagPeakShapeSettings::Release()
{
    std::vector<double>().swap(m_Sums);
    m_SumsLength = 0;
    m_pModel.reset();
}

void tagPeakShapeSettings::SetOptions(const tagPeakShapeOptions& options)
{
    m_Options = options;
    ResetModel();
}

void tagPeakShapeSettings::ResetModel()
{
    m_LastPosition = -10000.0;
    m_LastHeight = 0.0;
    if (!m_pModel)
    {
        m_pModel = std::make_unique<PeakShapeModel>(m_Options);
    }
    else
    {
        m_pModel->Update(m_Options);
    }
}

double tagPeakShapeSettings::ModelSum(int64_t k) const
{
    const PeakShapeModel& m = *m_pModel;
    if (m.sums == nullptr || m.sumCount <= 0)
    {
        return 0.0;
    }
    return m.sums[std::clamp<int64_t>(k, 0, m.sumCount - 1)];
}

int32_t tagPeakShapeSettings::InitRunningSums(const double* y, int64_t count, uint32_t* status)
{
    const int32_t length = m_Options.GetFirstIntegerOption() + 1;
    if (m_SumsLength != length)
    {
        std::vector<double>().swap(m_Sums);
        m_SumsLength = 0;
    }
    if (m_Sums.empty())
    {
        try
        {
            m_Sums.resize(static_cast<size_t>(length));
        }
        catch (const std::bad_alloc&)
        {
            *status = kEnhSumNoBuffer;
            return -1;
        }
        m_SumsLength = length;
    }
    std::fill(m_Sums.begin(), m_Sums.end(), 0.0);
    m_Mask = length - 1;

    // A range shorter than one window: the intensities past it count as 0.
    const auto at = [y, count](int64_t j) { return j >= 0 && j < count ? y[j] : 0.0; };
    const int64_t P = m_Options.GetPoints();
    const int64_t fit = m_Options.GetFitPoints();
    double s = 0.0;
    for (int64_t j = 0; j < P; ++j)
    {
        Sum(length - P + j) = s;
        s += at(j);
    }
    Sum(0) = s;
    for (int64_t j = 1; j <= fit; ++j)
    {
        s = s + at(P + j - 1) - at(j - 1);
        Sum(j) = s;
    }
    return fit > 0 ? static_cast<int32_t>(fit) : 0;
}

uint32_t tagPeakShapeSettings::Scan(const double* y, int64_t count, int32_t first,
                                    CSumPeakFinderResult& result, const SPeakShapeScanInput& input,
                                    double& basePeak)
{
    if (!m_pModel)
    {
        ResetModel();
    }
    uint32_t status = 1;
    const int64_t k0 = InitRunningSums(y, count, &status);
    if (status != 1)
    {
        return status;
    }
    if (!(input.noise > 0.0))
    {
        return kEnhSumNoNoise;
    }
    const PeakShapeModel& m = *m_pModel;
    const int64_t P = m_Options.GetPoints();
    const int64_t fit = m_Options.GetFitPoints();
    const int64_t len = m_Options.GetRangeLength();
    const int64_t n = len - P - fit - 1;
    const double t = static_cast<double>(P + 1) * input.noise * input.s / 4.0;
    if (m.error)
    {
        return kEnhSumModelUnusable;
    }
    if (n <= 0)
    {
        return 1;
    }
    const int64_t A = P / 2;
    const int64_t B = P - A;
    const int64_t C = 2 * P - A;
    // The model fit reads the sum A ahead of the one under test and the
    // subtraction one further: both must exist, or the fit would read a sum
    // of the previous lap of the ring and the next step would overwrite the
    // subtraction.
    if (A + 1 > fit)
    {
        return kEnhSumModelUnusable;
    }
    const double D = m.marginLeftToMiddle;
    const double E = m.marginMiddleToRight;
    const double F = m.leftToMiddle;
    const double G = m.middleToRight;
    const double H = m.effectiveExponent;
    const double I = m.logSlope;
    const double J = m.halfShiftCorrection;
    const double K = m.logSymmetry;
    const double L = m.topToRight;
    const double M = m.symmetryCorrected;
    const double N = m.symmetrySquared;

    int64_t k = k0;
    double S = Sum(k0);
    int64_t i = 0;
    double h = 0.0;
    const auto advance = [&]
    {
        S = S + y[k + P] - y[k];
        ++k;
        Sum(k) = S;
        ++i;
    };

    while (true)
    {
        advance();
        double d = Sum(i) - Sum(i - P - 1);
        if (d > t)
        {
            double fraction = 0.0;
            int64_t index = i - 1;
            if (i < n)
            {
                while (true)
                {
                    advance();
                    const double dprev = d;
                    d = Sum(i) - Sum(i - P - 1);
                    if (d <= 0.0)
                    {
                        fraction = d - dprev < 0.0 ? d / (d - dprev) : 0.0;
                        index = i - 1;
                        h = (Sum(i - 1 - B) + Sum(i - 1 - A)) / (1.0 - J * fraction * (fraction - 1.0));
                        break;
                    }
                    const double u = Sum(i - C);
                    const double v = Sum(i - B);
                    const double p = Sum(i + A);
                    const double e = v - E * p;
                    bool fitted = false;
                    if (u > t && e > t && p > t)
                    {
                        const double rho = (u - D * v) / e;
                        if (M < rho && rho < N)
                        {
                            const double qa = (E * p - v) * G * F;
                            const double qb = (u - E * D * p) * G;
                            const double qc = (D * v - u) * E;
                            const double discriminant = qb * qb - 4.0 * qa * qc;
                            const double q =
                                discriminant > 0.0 ? (-qb - std::sqrt(discriminant)) / (2.0 * qa) : 0.0;
                            // The offset is ln q / K: only a finite q > 0
                            // gives one; otherwise the candidate is followed
                            // on to its crest.
                            if (std::isfinite(q) && q > 0.0)
                            {
                                const double h0 = e / (q * G - E);
                                if (h0 > 0.0)
                                {
                                    fraction = std::log(q) / K;
                                    index = i;
                                    h = std::exp(fraction * ((1.0 - fraction) * H - I)) * h0 * L;
                                    fitted = true;
                                }
                            }
                        }
                    }
                    if (fitted)
                    {
                        break;
                    }
                    if (i >= n)
                    {
                        fraction = 0.0;
                        break;
                    }
                }
            }
            if (AcceptPeak(h, index, fraction))
            {
                status = RecordPeak(h, index, fraction, result, first, input, basePeak);
                if (status != 1 && status != kEnhSumRejected)
                {
                    return status;
                }
                status = SubtractPeak(index, fraction, h);
                if (status != 1)
                {
                    return status;
                }
            }
        }
        if (i >= n)
        {
            return status;
        }
    }
}

bool tagPeakShapeSettings::AcceptPeak(double h, int64_t index, double fraction)
{
    const double position = static_cast<double>(index) - fraction;
    const double j = std::trunc(position - m_LastPosition + 0.5);
    const auto fit = static_cast<double>(m_Options.GetFitPoints());
    if (j < fit)
    {
        if (j < 0.0)
        {
            return false;
        }
        const auto jj = static_cast<int64_t>(j);
        const PeakShapeModel& m = *m_pModel;
        const double tail = m.secondWidth * m_LastHeight *
                            (ModelSum(m.centreLessHalf + jj) + ModelSum(m.centreLessUpperHalf + jj));
        if (tail > h || h <= 0.0)
        {
            return false;
        }
    }
    m_LastHeight = h;
    m_LastPosition = position;
    return true;
}

uint32_t tagPeakShapeSettings::RecordPeak(double h, int64_t index, double fraction,
                                          CSumPeakFinderResult& result, int32_t first,
                                          const SPeakShapeScanInput& input, double& basePeak) const
{
    const double intensity = h * m_pModel->inverseTop;
    const double position = static_cast<double>(index) - fraction + static_cast<double>(first);
    const auto& t = input.transformator;
    const double mass = t ? t->DIndexToMass(position) : -1.0;
    double sn = -1.0;
    bool snSet = false;
    if (input.hasNoiseFunction && t)
    {
        const double v = input.noiseFunction.GetValue(mass, 1);
        if (v != 0.0)
        {
            sn = intensity / v;
            snSet = true;
        }
    }
    if (!snSet && input.hasLevel && input.level != 0.0)
    {
        sn = intensity / input.level;
        snSet = true;
    }
    basePeak = std::max(basePeak, intensity);
    if ((snSet && sn <= input.s) || mass < input.massLow || mass > input.massHigh ||
        intensity < input.minIntensity || intensity > input.maxIntensity ||
        std::trunc(position + 0.5) <= static_cast<double>(input.previousEnd))
    {
        return kEnhSumRejected;
    }
    constexpr double kMissing = CSumPeakFinderResult::kMissing;
    result.ColumnValues(SumColumn::DoubleIndex).push_back(position);
    result.ColumnValues(SumColumn::AbsIntensity).push_back(intensity);
    result.ColumnValues(SumColumn::Mass).push_back(mass);
    result.ColumnValues(SumColumn::SignalToNoise).push_back(sn);
    for (const SumColumn column :
         {SumColumn::Area, SumColumn::Fwhm, SumColumn::LeftIndex, SumColumn::RightIndex, SumColumn::Goodness})
    {
        result.ColumnValues(column).push_back(kMissing);
    }
    result.ColumnValues(SumColumn::AuxIntensity).push_back(0.0);
    return 1;
}

uint32_t tagPeakShapeSettings::SubtractPeak(int64_t index, double fraction, double h)
{
    const PeakShapeModel& m = *m_pModel;
    const int64_t P = m_Options.GetPoints();
    const int64_t A = P / 2;
    const int64_t B = P - A;
    const int64_t fit = m_Options.GetFitPoints();
    const double H = m.effectiveExponent;
    const double I = m.logSlope;
    const double J = m.halfShiftCorrection;
    const double X = m.flankThreshold;

    const double nl = Sum(index - B - 1) + Sum(index - A - 1);
    const double nr = Sum(index + 1 - B) + Sum(index + 1 - A);
    const double gain = fraction * J * (fraction - 1.0);
    double a = (1.0 - gain) * h;
    if (a * m.leftPairToTop - nl > X)
    {
        a = nl * m.topToLeftPair;
    }
    if (a * m.rightPairToTop - nr > X)
    {
        a = nr * m.topToRightPair;
    }
    const double amp =
        std::exp(fraction * H * (fraction - 1.0) + fraction * I) * a / (1.0 - gain) * m.rightToTop;
    const int64_t pk = index + A;
    if (!(Sum(pk + 1) > 0.0 && Sum(pk - 1) > 0.0))
    {
        return 1;
    }
    // Every entry is clamped at 0: a window sum of intensities that are not
    // negative never is.
    const auto lower = [this](int64_t j, double value)
    {
        double& entry = Sum(j);
        entry = entry >= value ? entry - value : 0.0;
    };
    lower(pk, amp);
    double value = amp;
    double r = m.forwardTail0 * std::exp(2.0 * H * fraction);
    for (int64_t j = pk + 1; j <= index + fit; ++j)
    {
        value *= r;
        r *= m.secondRatio0;
        lower(j, value);
    }
    value = amp;
    r = m.backwardTail0 * std::exp(-2.0 * H * fraction);
    for (int64_t j = pk - 1; j >= index - 2 * P; --j)
    {
        value *= r;
        r *= m.secondRatio0;
        lower(j, value);
    }
    return 1;
}

uint32_t tagPeakShapeSettings::ScanWithCalibrator(const double* y, int64_t count, int32_t first,
                                                  CSumPeakFinderResult& result, const CCalibrator& calibrator,
                                                  const SPeakShapeScanInput& input, double& basePeak)
{
    SPeakShapeScanInput converted = input;
    converted.transformator = Koru::WUN::Transformation::ToTransformator(calibrator);
    return Scan(y, count, first, result, converted, basePeak);
}

uint32_t tagPeakShapeSettings::RecordPeakWithCalibrator(double h, int64_t index, double fraction,
                                                        CSumPeakFinderResult& result, int32_t first,
                                                        const CCalibrator& calibrator,
                                                        const SPeakShapeScanInput& input,
                                                        double& basePeak) const
{
    SPeakShapeScanInput converted = input;
    converted.transformator = Koru::WUN::Transformation::ToTransformator(calibrator);
    return RecordPeak(h, index, fraction, result, first, converted, basePeak);
}

} // namespace KORU::QOR
