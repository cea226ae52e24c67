/*
 * Subtracts a baseline found by a morphological opening whose width changes with mass, then
 * estimates the noise of what remains. Filter settles calibration, index range and mass axis,
 * gives a copy of y to the virtual RunBaselineEstimate, subtracts the returned baseline and stores
 * functions and level in the result. The default estimate goes through Estimate, which cuts the
 * range into segments, takes each width from WidthModel and opens the values in place. Estimate
 * depends on m_Transformator, so Filter sets it before the call and releases it at the end when it
 * belongs to this run alone.
 */
#include "toolbox/filters/baselines/TopHatBaseLine.h"

#include "platform/LargePages.h"
#include "toolbox/core/LargeVector.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/baselines/BaseLineSupport.h"
#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/filters/estimators/IonNoiseProfiles.h"
#include "toolbox/numerics/OrderStatistics.h"
#include "toolbox/numerics/RunningMinMax.h"
#include "toolbox/numerics/RunningPercentile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kLinearFunction = 2;
// Above this mass the width model is taken at it.
constexpr double kModelMassLimit = 129720.0;
// The pre-filter: the running lower quartile over at most this many points.
constexpr size_t kPreFilterWindow = 300;

} // namespace

CTopHatBaseLineImp::CTopHatBaseLineImp()
{
    m_pParameter = std::make_unique<CTopHatBaseLineParameter>();
}

CTopHatBaseLineImp::~CTopHatBaseLineImp() = default;

double CTopHatBaseLineImp::WidthModel(double mass, uint32_t presetMode, double minimumRelativeWidth,
                                      bool clamped)
{
    // The negative square term bends the curve down from about this mass on, so the cap keeps the
    // width from shrinking for heavier masses. The preset and minimum rules below still use the
    // uncapped mass.
    const double m = clamped ? std::min(mass, kModelMassLimit) : mass;
    double w = 2.2787 * std::log(m) - 11.142 + 0.00063716 * m - 2.52365e-9 * m * m;
    // Small masses give a low or negative value, and a negative mass one that is not a number; the
    // negated test turns them all into 1.
    if (!(w > 1.0))
    {
        w = 1.0;
    }
    w *= 10.0;
    if (presetMode == 1)
    {
        // At mass 1000 the model gives 5.233, so w is 52.33. Preset 1 makes that 209.3 in the
        // clamped form; the unclamped form reaches 523.3 and is cut to 1000 / 4 = 250.
        w = std::min((clamped ? 4.0 : 10.0) * w, mass / 4.0);
    }
    // The minimum relative width comes last, so it can lift the width above the preset's quarter
    // of the mass.
    return std::max(w, mass * minimumRelativeWidth);
}

uint32_t CTopHatBaseLineImp::Estimate(const std::vector<double>& x, std::vector<double>& data, int32_t start,
                                      int32_t count, std::vector<int32_t>& segmentEnds, uint32_t presetMode,
                                      double minimumRelativeWidth, bool preFilter, bool clamped)
{
    // A range of a single point has nothing to open; data and segmentEnds stay untouched.
    if (count == 0)
    {
        return 1;
    }
    const auto size = static_cast<int64_t>(data.size());
    // The last point start + count is read too, so it must itself lie inside the data. The sum is
    // formed in 64 bits because two large int32_t values could overflow.
    if (!m_Transformator || start < 0 || count < 0 || static_cast<int64_t>(start) + count >= size ||
        x.size() < data.size())
    {
        return kTopHatOpeningRefused;
    }
    // The range holds count + 1 values, up to its last point, and the widths
    // must add up to more than that for the opening.
    const int64_t opened = static_cast<int64_t>(count) + 1;
    std::vector<int32_t> widths;
    int64_t previous = 0;
    int64_t pos = 0;
    while (pos <= opened)
    {
        // The width is taken at the mass where the segment begins. The last segment may begin just
        // past the data and then uses the last mass.
        const double m = x[static_cast<size_t>(std::min<int64_t>(start + pos, size - 1))];
        const double w = WidthModel(m, presetMode, minimumRelativeWidth, clamped);
        double points = m_Transformator->MassWidthToIndexWidth(m, w);
        if (clamped && points > static_cast<double>(size - 1))
        {
            points = static_cast<double>(size - 1);
        }
        // Rounds to the nearest odd number, since an odd window has a middle point: 5.8 points
        // become 5, and 6.2 become 7.
        const double rounded = 2.0 * std::trunc((points + 1.0) / 2.0 + 0.5) - 1.0;
        // Both bounds, 1 and 1999999999, are odd and fit an int32_t.
        int64_t width = rounded >= 1.0 && rounded < 2.0e9 ? static_cast<int64_t>(rounded)
                                                          : (rounded < 1.0 ? 1 : 1999999999);
        if (clamped)
        {
            // Rounding up can reach the size again: 6 points in data of size 7 become 7, and this
            // brings them down to 5. Steps of 2 keep the width odd.
            while (width >= size && width > 1)
            {
                width -= 2;
            }
        }
        if (previous > 0)
        {
            // Neighbouring widths may at most about double or halve. After a width of 9 the next
            // lies between 5 and 19: the lower bound (9 - 1) / 2 = 4 is raised to an odd 5.
            if (width > 2 * previous + 1)
            {
                width = 2 * previous + 1;
            }
            else if (width < (previous - 1) / 2)
            {
                width = std::max<int64_t>((previous - 1) / 2, 1);
                if (width % 2 == 0)
                {
                    width += 1;
                }
            }
        }
        widths.push_back(static_cast<int32_t>(width));
        pos += width;
        // The ends count from the start of the range, not of the data, and the last one lies
        // beyond the opened values. They are appended, so the caller should pass an empty vector
        // to get this run's ends alone.
        segmentEnds.push_back(static_cast<int32_t>(std::min<int64_t>(pos, INT32_MAX)));
        previous = width;
    }

    if (preFilter)
    {
        // The pre-filter covers the whole of data, also the points outside the range.
        const uint32_t status = PreFilter(data);
        if (status != 1)
        {
            return status;
        }
    }

    const auto n = static_cast<size_t>(opened);
    int32_t largest = 1;
    for (int32_t w : widths)
    {
        largest = std::max(largest, w);
    }
    // The opening writes every entry of its work arrays before it reads it,
    // so they are not cleared first; a tail takes one segment's width less
    // one entries, at most the largest width, not a whole spectrum's.
    const auto prefix = std::make_unique_for_overwrite<double[]>(n);
    const auto suffix = std::make_unique_for_overwrite<double[]>(n);
    KORU::PLATFORM::AdviseLargePages(prefix.get(), n * sizeof(double));
    KORU::PLATFORM::AdviseLargePages(suffix.get(), n * sizeof(double));
    const auto tailA = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(largest));
    const auto tailB = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(largest));
    double* values = data.data() + start;
    CMorphologyFilter morphology;
    const auto length = static_cast<int32_t>(opened);
    const auto segments = static_cast<int32_t>(widths.size());
    // An opening is a running minimum followed by a running maximum, hence two passes over the
    // same values, told apart by the last argument. The second must start from the output of the
    // first, and is skipped when the first is refused. Data may have changed by then, so a caller
    // that needs the original should pass a copy, as Filter does.
    if (morphology.Apply(values, prefix.get(), suffix.get(), tailA.get(), tailB.get(), widths.data(), length,
                         segments, false) != 0 ||
        morphology.Apply(values, prefix.get(), suffix.get(), tailA.get(), tailB.get(), widths.data(), length,
                         segments, true) != 0)
    {
        return kTopHatOpeningRefused;
    }
    return 1;
}

uint32_t CTopHatBaseLineImp::EstimateBaseline(const std::vector<double>& x, std::vector<double>& data,
                                              int32_t start, int32_t count, std::vector<int32_t>& segmentEnds,
                                              uint32_t presetMode, double minimumRelativeWidth,
                                              bool preFilter)
{
    return Estimate(x, data, start, count, segmentEnds, presetMode, minimumRelativeWidth, preFilter, true);
}

// This form uses the model beyond its mass limit, does not hold widths below the data size and
// runs no pre-filter.
uint32_t CTopHatBaseLineImp::EstimateBaselineUnclamped(const std::vector<double>& x,
                                                       std::vector<double>& data, int32_t start,
                                                       int32_t count, std::vector<int32_t>& segmentEnds,
                                                       uint32_t presetMode, double minimumRelativeWidth)
{
    return Estimate(x, data, start, count, segmentEnds, presetMode, minimumRelativeWidth, false, false);
}

// This is the step a derived class replaces to bring its own estimate. The segment ends are of no
// use to Filter and are dropped.
uint32_t CTopHatBaseLineImp::RunBaselineEstimate(const std::vector<double>& x, std::vector<double>& data,
                                                 int32_t start, int32_t count, uint32_t presetMode,
                                                 double minimumRelativeWidth, bool preFilter)
{
    std::vector<int32_t> ends;
    return EstimateBaseline(x, data, start, count, ends, presetMode, minimumRelativeWidth, preFilter);
}

// Follows the lower quartile rather than the mean, so narrow peaks hardly lift the result. Data
// shorter than 300 points uses its own length as window.
uint32_t CTopHatBaseLineImp::PreFilter(std::vector<double>& data)
{
    // The centred filter reads all of its input before it writes its
    // output, and refuses before either: it filters the data in place.
    return RunningPercentileFilter(data, std::min(data.size(), kPreFilterWindow), 0.25, data, true, false);
}

uint32_t CTopHatBaseLineImp::OpenSegment(std::vector<double>& data, int32_t start, int32_t length)
{
    if (start < 0 || length < 2 || static_cast<int64_t>(start) + length > static_cast<int64_t>(data.size()))
    {
        return kTopHatOpeningRefused;
    }
    // This is the largest odd width below the length: 10 gives 9, 11 also gives 9, and the
    // shortest length of 2 gives 1.
    const int32_t width = 2 * (length / 2) - 1;
    return RunningOpening(data.data() + start, length, width) == 0 ? 1 : kTopHatOpeningRefused;
}

void CTopHatBaseLineImp::Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    WriteStatus(status, 1);
    if (y == nullptr)
    {
        WriteStatus(status, kTopHatMissingY);
        return;
    }
    const size_t count = y->size();
    if (count < 3 || count > static_cast<size_t>(INT32_MAX) || (x != nullptr && x->size() != count))
    {
        WriteStatus(status, kTopHatBadInput);
        return;
    }
    const auto n = static_cast<int32_t>(count);
    const auto& parameter = static_cast<const CTopHatBaseLineParameter&>(*m_pParameter);
    const auto& baseOptions = static_cast<const CBaseLineParameter&>(parameter);

    bool ownCalibration = false;
    // When ownCalibration comes back true, the calibration is held for this run only: the returns
    // after it is stored reset m_Transformator, so a later call cannot use it on another axis.
    const TransformatorPtr transformator = RunTransformator(parameter, x, count, &ownCalibration);
    if (!transformator)
    {
        // An axis without linear calibration: nothing to convert with.
        WriteStatus(status, kTopHatBadInput);
        return;
    }

    double startMass = 0.0;
    double endMass = 0.0;
    int32_t startIndex = 0;
    int32_t endIndex = n - 1;
    if (parameter.GetRangeStart(startMass))
    {
        startIndex = transformator->MassToIndex(startMass);
    }
    else
    {
        // The masses are filled in even without a range option, because the histogram noise
        // estimate below needs both limits.
        startMass = x != nullptr ? (*x)[0] : transformator->IndexToMass(0);
    }
    if (parameter.GetRangeEnd(endMass))
    {
        endIndex = transformator->MassToIndex(endMass);
    }
    else
    {
        endMass = x != nullptr ? (*x)[count - 1] : transformator->IndexToMass(n - 1);
    }
    // An end past the data is cut back to the last point, whereas a start past it is refused
    // below.
    if (endIndex >= n)
    {
        endIndex = n - 1;
    }
    if (startIndex < 0 || startIndex > endIndex)
    {
        // A range that starts outside the data or after its end (an end
        // below the data included: it is not taken for the last index).
        WriteStatus(status, kTopHatBadInput);
        return;
    }
    m_Transformator = transformator;
    // This is one less than the number of points, since endIndex itself belongs to the range;
    // Estimate adds the one again.
    const int32_t rangeCount = endIndex - startIndex;

    std::vector<double> masses;
    if (x == nullptr)
    {
        // Without x the axis is rebuilt from the calibration, as the width model and the baseline
        // function need a mass for every point.
        transformator->IndexRangeToMasses(0, n - 1, masses);
    }
    const std::vector<double>& axis = x != nullptr ? *x : masses;
    // A negative preset counts as 0; the cast alone would turn it into a huge number.
    const auto presetMode = static_cast<uint32_t>(std::max(0, parameter.GetPreset()));
    auto& result = static_cast<CBaseLineResult&>(*m_pResult);

    bool skipBaseline = false;
    if (MaySkipBaseline())
    {
        baseOptions.GetOption4(skipBaseline);
    }
    if (!skipBaseline)
    {
        // A fresh copy of the spectrum's length, taken in large pages where
        // the system offers them.
        std::vector<double> baseline;
        AssignLarge(baseline, y->begin(), y->end());
        double minimumRelativeWidth = 0.0;
        parameter.GetMinimumRelativeWidth(minimumRelativeWidth);
        bool preFilter = true;
        parameter.GetPreFilter(preFilter);
        const uint32_t estimated =
            RunBaselineEstimate(axis, baseline, startIndex, rangeCount, presetMode, minimumRelativeWidth, preFilter);
        if (estimated != 1)
        {
            // A refused opening or pre-filter leaves no baseline to subtract.
            WriteStatus(status, estimated);
            if (ownCalibration)
            {
                m_Transformator = {};
            }
            return;
        }
        bool clip = true;
        parameter.GetClipNegative(clip);
        // The loop includes endIndex. Points outside the range keep their intensities here, though
        // the median offset below shifts them too.
        for (auto i = static_cast<size_t>(startIndex); i <= static_cast<size_t>(endIndex); ++i)
        {
            (*y)[i] -= baseline[i];
            if (clip && (*y)[i] < 0.0)
            {
                baseline[i] -= (*y)[i];
                (*y)[i] = 0.0;
            }
        }
        bool medianOffset = false;
        parameter.GetMedianOffset(medianOffset);
        if (medianOffset && rangeCount > 0)
        {
            // The selection gets a writable array, so it works on a copy and cannot disturb the
            // order of y. The copy leaves out the point at endIndex.
            std::vector<double> values(y->begin() + startIndex, y->begin() + startIndex + rangeCount);
            const double v = SelectKthSmallest(static_cast<uint64_t>(rangeCount) / 2,
                                               static_cast<uint64_t>(rangeCount), values.data());
            // An infinite value or one that is not a number fails this test, and no offset is
            // applied. Otherwise the whole spectrum moves, and values below the median turn
            // negative even after clipping.
            if (v < DBL_MAX)
            {
                for (size_t i = 0; i < count; ++i)
                {
                    (*y)[i] -= v;
                    baseline[i] += v;
                }
            }
        }
        if (parameter.GetKeepBaselineFunction())
        {
            uint32_t built = 1;
            CFunction function;
            function.Init(kLinearFunction, axis, baseline, &built);
            WriteStatus(status, built);
            result.SetBaselineFunction(std::move(function));
        }
        else
        {
            // The status a built linear function over the axis reports, and
            // a handle without implementation in its place.
            WriteStatus(status, 1);
            result.SetBaselineFunction(CFunction());
        }
    }

    bool skipNoise = false;
    baseOptions.GetOption3(skipNoise);
    if (!skipNoise)
    {
        // The noise is estimated from y as it stands now: with the baseline removed, or as it came
        // in when that step was skipped.
        const SHistogramNoiseChoice choice = ChooseHistogramNoise(parameter);
        CFunction noise;
        double level = 0.0;
        // Histogram version 1 takes precedence over the ion noise option.
        if (choice.version != 1 && parameter.GetUseIonNoise())
        {
            if (!m_Transformator)
            {
                WriteStatus(status, kNoCalibration);
            }
            else
            {
                std::vector<std::vector<double>> profiles;
                EstimateIonNoiseProfiles(*y, m_Transformator, noise, level, true, 0.0, profiles);
            }
        }
        else
        {
            // This status replaces the one of the baseline step, so the caller sees the outcome of
            // the noise estimate.
            WriteStatus(status, EstimateHistogramNoise(choice, axis, *y, startMass, endMass, level, noise));
        }
        result.SetNoiseFunction(std::move(noise));
        result.SetLevel(level);
    }
    if (ownCalibration)
    {
        m_Transformator = {};
    }
}

} // namespace KORU::QOR
