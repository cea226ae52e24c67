/*
 * Shrinks a spectrum in place, either by merging points that agree within the noise or by
 * averaging bins of fixed size. The non-const Filter overload does the dispatch: it reads the
 * settings from the held parameter, obtains a noise profile or a cloned calibration, and hands the
 * vectors to one of the static routines. Those routines hold no state and can be called directly,
 * so they repeat the length checks. Binning rescales the clone's time step and leaves it in the
 * held result for the caller to fetch.
 */
#include "toolbox/filters/smoothing/ReduceData.h"

#include "objectmodel/wun/ICalibrationConstants.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/TransformatorClone.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/SpectrumDataParameter.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kMedianBaseLine = 5;
constexpr int32_t kModeTOF = 1;
constexpr int32_t kModeTOF2 = 12;

// Multiplies the time step of the transformator's physical TOF constants.
void ScaleTimeStep(const TransformatorPtr& calibration, double factor)
{
    // The time base is read, multiplied and written back, so a second call compounds the factor:
    // 0.5 scaled by 4 gives 2.0, and by 4 again 8.0. Callers therefore scale an object once per
    // binning.
    Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical> physical;
    calibration->GetPhysicalConstants(physical);
    Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationConstantsPhysicalTOF> tof(physical);
    if (!tof)
        throw std::runtime_error("the calibration has no time-of-flight data window");
    tof->SetTimeBase(tof->GetTimeBase() * factor);
    calibration->SetPhysicalConstants(physical);
}

// One point of the working list of mode 0: value, x value, input index.
struct CPoint
{
    double v;
    double x;
    // Stays with the point through all passes, so that tolerance and input intensity can still be
    // looked up after earlier points have gone.
    size_t o;
};

} // namespace

void CReduceDataParameter::Reset()
{
    CBaseFilterParameter::Reset();
    m_Mode.Store(0);
    m_NoiseFactor.Store(1.0);
    m_BinningFactor.Store(1);
}

bool CReduceDataParameter::SetMode(uint32_t value)
{
    m_Mode.Set(value);
    return true;
}

bool CReduceDataParameter::SetNoiseFactor(double value)
{
    // The negated comparison also refuses NaN, which a plain test for value < 0.0 would let
    // through.
    if (!(value >= 0.0))
        return false;
    m_NoiseFactor.Set(value);
    return true;
}

bool CReduceDataParameter::SetBinningFactor(uint32_t value)
{
    if (value == 0)
        return false;
    m_BinningFactor.Set(value);
    return true;
}

void CReduceDataResult::CopyFields(const CReduceDataResult& other)
{
    // An unset calibration in other does not clear the one held here.
    if (other.m_Calibration.IsSet())
        m_Calibration = other.m_Calibration;
}

bool CReduceDataResult::GetCalibrationTransformator(TransformatorPtr& out) const
{
    return m_Calibration.GetTransformator(out);
}

bool CReduceDataResult::GetCalibrator(std::unique_ptr<CCalibrator>& out) const
{
    return m_Calibration.GetCalibrator(out);
}

bool CReduceDataResult::SetCalibrationTransformator(const TransformatorPtr& transformator)
{
    if (!transformator)
    {
        m_Calibration.Clear();
        return true;
    }
    return m_Calibration.SetTransformator(transformator);
}

bool CReduceDataResult::SetCalibrator(const CCalibrator& calibrator)
{
    return m_Calibration.SetCalibrator(calibrator);
}

CReduceDataImp::CReduceDataImp()
{
    m_pParameter = std::make_unique<CReduceDataParameter>();
    m_pResult = std::make_unique<CReduceDataResult>();
}

void CReduceDataImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    AcceptParameter(parameter, status, kReductionParameterRefused);
}

void CReduceDataImp::Filter(const std::vector<double>*, std::vector<double>*, uint32_t* status)
{
    WriteStatus(status, kReductionMissingVector);
}

void CReduceDataImp::FilterWithData(const std::vector<double>*, std::vector<double>*, const CParameter&,
                                    uint32_t* status)
{
    WriteStatus(status, kReductionMissingVector);
}

void CReduceDataImp::FilterAxis(std::vector<double>* x, std::vector<double>* y, const CParameter* data,
                                uint32_t* status)
{
    if (data != nullptr)
        Filter(x, y, *data, status);
    else
        Filter(x, y, CSpectrumDataParameter(), status);
}

void CReduceDataImp::Filter(std::vector<double>* x, std::vector<double>* y, const CParameter&, uint32_t* status)
{
    WriteStatus(status, 1);
    if (x == nullptr || y == nullptr)
    {
        WriteStatus(status, kReductionMissingVector);
        return;
    }
    if (x->size() != y->size())
    {
        WriteStatus(status, kReductionLengthsDiffer);
        return;
    }
    // The cast to a reference throws std::bad_cast should the held parameter be of another class.
    const auto& p = dynamic_cast<const CReduceDataParameter&>(*m_pParameter);
    uint32_t mode = 0, binning = 1;
    double noiseFactor = 1.0;
    p.GetMode(mode);
    p.GetNoiseFactor(noiseFactor);
    p.GetBinningFactor(binning);
    TransformatorPtr calibration;
    const bool calibrated = p.GetCalibrationTransformator(calibration);

    if (mode == 0)
    {
        CMedianBaseLineParameter baseline;
        if (calibrated)
            baseline.SetCalibrationTransformator(calibration);
        // One status variable serves construction, run and result; it is tested after each step
        // because a later call may overwrite it.
        uint32_t s = 1;
        CFilter median(kMedianBaseLine, baseline, &s);
        // The baseline filter changes only its copy of y.
        std::vector<double> ys = *y;
        if (s == 1)
            median.Filter(x, &ys, &s);
        if (s != 1)
        {
            WriteStatus(status, kReductionBaselineFailed);
            return;
        }
        CBaseLineResult result;
        CFunction noise;
        median.GetResult(result, &s);
        if (s != 1 || !result.GetNoiseFunction(noise))
        {
            WriteStatus(status, kReductionNoNoise);
            return;
        }
        std::vector<double> profile;
        noise.GetValues(*x, profile);
        // The length test comes first and short-circuits, so ReducePoints sees only a profile with
        // one value per point.
        if (profile.size() != x->size() || ReducePoints(noiseFactor, *x, *y, profile) != 1)
        {
            WriteStatus(status, kReductionFailed);
            return;
        }
        // Points may have been dropped, so the spare capacity is offered back.
        x->shrink_to_fit();
        y->shrink_to_fit();
    }
    else if (mode == 1)
    {
        // BinPoints rescales its calibration in place; working on a clone keeps the parameter's
        // own calibration fit for the next call.
        TransformatorPtr adjusted = calibrated && calibration ? CloneCalibrationTransformator(calibration) : nullptr;
        // Must be taken before BinPoints, which changes the length of x.
        const bool binned = binning >= 2 && x->size() >= 2;
        BinPoints(binning, *x, *y, adjusted);
        auto& result = static_cast<CReduceDataResult&>(*m_pResult);
        // A calibration left from an earlier call describes another grid:
        // once points were binned, the result holds the adjusted one or none.
        if (adjusted || binned)
            result.SetCalibrationTransformator(adjusted);
    }
}

uint32_t CReduceDataImp::ReducePoints(double f, std::vector<double>& x, std::vector<double>& y,
                                      const std::vector<double>& noise)
{
    // Works on triples that share their outer points. When a triple passes, its middle point is
    // dropped and its intensity is spread over the two outer ones; otherwise the points stay as
    // they are. The surviving points keep their input x values.
    const size_t n = x.size();
    // The filter checks the lengths first; a direct caller gets the same
    // refusal with x and y unchanged.
    if (y.size() != n || noise.size() < n)
        return kReductionLengthsDiffer;
    // Too short for a first triple plus a point behind it; x and y stay as they are.
    if (n < 4)
        return 1;
    std::vector<double> t(n);
    // With a factor of 0 and finite data even an exact match counts as beyond the tolerance, so no
    // point is dropped.
    for (size_t i = 0; i < n; ++i)
        t[i] = f * noise[i];
    std::vector<CPoint> list(n), next;
    for (size_t i = 0; i < n; ++i)
        list[i] = {y[i], x[i], i};
    // A smoothed value may stand in for a point's input intensity only
    // strictly within its tolerance.
    const auto beyond = [&](double tolerance, double value, size_t o) { return tolerance <= std::fabs(value - y[o]); };
    for (;;)
    {
        const size_t m = list.size();
        next.clear();
        next.reserve(m);
        std::vector<CPoint>& v = list;
        // The first triple has no points to its left, so the middle one is tested with the plain
        // mean of three. Here each point is held to its own tolerance, while the later triples use
        // that of their middle point.
        const double s0 = (2.0 * v[0].v + v[1].v) / 3.0;
        const double s1 = (v[0].v + v[1].v + v[2].v) / 3.0;
        const double s2 = (2.0 * v[2].v + v[1].v) / 3.0;
        if (beyond(t[v[0].o], s0, v[0].o) || beyond(t[v[1].o], s1, v[1].o) || beyond(t[v[2].o], s2, v[2].o))
        {
            next.push_back(v[0]);
            next.push_back(v[1]);
        }
        else
        {
            next.push_back({s0, v[0].x, v[0].o});
            // Changes the working list itself, because this point is the left one of the next
            // triple and must enter it with its new value.
            v[2].v = s2;
        }
        // Index of the first point not yet copied to next. Everything from there on is appended
        // after the loop, otherwise the tail would be lost.
        size_t pending = 2;
        // The bound keeps v[q + 2] inside the list. With m = 7 only q = 3 runs, pending becomes 4,
        // and points 4 to 6 are appended; if both triples passed, 5 points remain.
        for (size_t q = 3; q + 2 <= m - 1; q += 2)
        {
            const double a = (2.0 * v[q - 1].v + v[q].v) / 3.0;
            // The average of two three-point means, one ending and one starting at q, which gives
            // the weights 1, 1, 2, 1, 1 over 6.
            const double b = (v[q - 2].v + v[q - 1].v + 2.0 * v[q].v + v[q + 1].v + v[q + 2].v) / 6.0;
            const double c = (2.0 * v[q + 1].v + v[q].v) / 3.0;
            const double tq = t[v[q].o];
            // Compares with the input intensities rather than with those of the previous pass, so
            // small changes cannot add up unnoticed from pass to pass.
            if (beyond(tq, a, v[q - 1].o) || beyond(tq, b, v[q].o) || beyond(tq, c, v[q + 1].o))
            {
                next.push_back(v[q - 1]);
                next.push_back(v[q]);
            }
            else
            {
                next.push_back({a, v[q - 1].x, v[q - 1].o});
                v[q + 1].v = c;
            }
            pending = q + 1;
        }
        next.insert(next.end(), v.begin() + static_cast<std::ptrdiff_t>(pending), v.end());
        // Another pass needs a gain of at least 5 percent and 4 points to work on: from 100 points
        // the loop goes on with 95 but stops with 96.
        const bool again = static_cast<double>(next.size()) <= 0.95 * static_cast<double>(m) && next.size() >= 4;
        list.swap(next);
        if (!again)
            break;
    }
    x.resize(list.size());
    y.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        x[i] = list[i].x;
        y[i] = list[i].v;
    }
    return 1;
}

uint32_t CReduceDataImp::BinPoints(uint32_t k, std::vector<double>& x, std::vector<double>& y,
                                   TransformatorPtr& calibration)
{
    const size_t n = x.size();
    if (y.size() != n)
        return kReductionLengthsDiffer;
    if (k < 2 || n < 2)
        return 1;
    if (calibration)
    {
        const int32_t mode = calibration->GetCalibrationMode();
        if (mode != kModeTOF && mode != kModeTOF2)
            calibration = nullptr;
    }
    // Fewer than three full bins collapse to the two end points, both carrying the overall mean.
    // For n = 8 and k = 3 the quotient is 2, so this branch is taken.
    if (n / k < 3)
    {
        double sum = 0.0;
        for (double v : y)
            sum += v;
        const double mean = sum / static_cast<double>(n);
        std::vector<double> ends{x.front(), x.back()};
        if (calibration)
        {
            // The two remaining points lie n - 1 old steps apart, which becomes the new time step.
            ScaleTimeStep(calibration, static_cast<double>(n - 1));
            calibration->IndexRangeToMasses(0, 1, ends);
        }
        y.assign(2, mean);
        x.swap(ends);
        return 1;
    }
    // Bins are centred on multiples of k. An even k has no middle point, so the bin takes k + 1
    // points and counts the outer two half: for k = 4 the bin at 4 covers 2 to 6 with weights 0.5,
    // 1, 1, 1, 0.5. For k = 5 the bin at 5 covers 3 to 7 in full.
    const size_t h = k / 2;
    const double w = k % 2 == 1 ? 1.0 : 0.5;
    std::vector<double> bx, by;
    bx.reserve(n / k + 10);
    by.reserve(n / k + 10);
    // The first bin has only its right half. With k = 4 it is (y[0] + y[1] + 0.5 * y[2]) / 2.5.
    double sum = w * y[h];
    for (size_t i = 0; i < h; ++i)
        sum += y[i];
    bx.push_back(x[0]);
    by.push_back(sum / (static_cast<double>(h) + w));
    size_t j = 1;
    // At least three bins fit, so the unsigned difference starts at 2k or more, and the test keeps
    // it above 0 afterwards. It also leaves more than k points behind the centre, so c + h stays
    // in range.
    for (; n - j * k > k; ++j)
    {
        const size_t c = j * k;
        sum = 0.0;
        for (size_t i = c - h; i <= c + h; ++i)
            sum += y[i];
        if (w < 1.0)
            sum -= 0.5 * (y[c - h] + y[c + h]);
        bx.push_back(x[c]);
        by.push_back(sum / static_cast<double>(k));
    }
    // The last bin takes all that remains and stands at the last x value. For n = 12 and k = 4 the
    // loop ends with j = 2, and points 6 to 11 are averaged with a total weight of 5.5.
    const size_t start = j * k - h;
    if (start < n)
    {
        sum = w * y[start];
        double weight = w;
        for (size_t i = start + 1; i < n; ++i)
        {
            sum += y[i];
            weight += 1.0;
        }
        bx.push_back(x[n - 1]);
        by.push_back(sum / weight);
    }
    if (calibration)
    {
        // Scaled before the masses are computed, since they must come from the coarser grid; they
        // replace the x values picked above.
        ScaleTimeStep(calibration, static_cast<double>(k));
        calibration->IndexRangeToMasses(0, static_cast<int32_t>(bx.size() - 1), bx);
    }
    x.swap(bx);
    y.swap(by);
    return 1;
}

uint32_t CReduceDataImp::BinPointsWithCalibrator(uint32_t k, std::vector<double>& x, std::vector<double>& y,
                                                 CCalibrator* calibrator)
{
    TransformatorPtr transformator;
    if (calibrator != nullptr)
        transformator = Koru::WUN::Transformation::ToTransformator(*calibrator);
    const uint32_t s = BinPoints(k, x, y, transformator);
    // Written back whatever the status, so a calibration released by BinPoints does not survive in
    // the caller's facade.
    if (calibrator != nullptr)
        *calibrator = Koru::WUN::Transformation::ToCalibrator(transformator);
    return s;
}

} // namespace KORU::QOR
