/*
 * Finds peaks in an intensity vector by scanning sliding window sums and rating the crests against
 * a noise estimate made for the same search. EstimateNoise runs the baseline filter and lets
 * CreateNoiseResult place one noise result in the search state; RunDetector then passes that state
 * on to IonNoiseSumDetect, which collects the accepted crests and moves them into m_Result. The
 * noise step therefore has to come before the detector, and EvaluationNoise reads the same result
 * for its mean. Both readers accept an absent result and then work with a noise of 0.
 */
#include "toolbox/peaks/finders/SumPeakFinderIonNoise.h"

#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/noise/IonNoiseEstimate.h"
#include "toolbox/filters/noise/NoiseResults.h"
#include "toolbox/filters/noise/SingleIonProperties.h"
#include "toolbox/peaks/finders/SumPeakFinderScan.h"

#include <algorithm>
#include <limits>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kNoiseSamples = 20;
constexpr double kMissing = CSumPeakFinderResult::kMissing;

} // namespace

CSumPeakFinderImpIonNoise::CSumPeakFinderImpIonNoise() : CSumPeakFinderCore(kWidthCap) {}

CSumPeakFinderImpIonNoise::CSumPeakFinderImpIonNoise(const CSumPeakFinderParameter& parameter)
    : CSumPeakFinderImpIonNoise()
{
    // The delegated constructor has already passed the width cap to the core, so the parameter set
    // is assigned to a fully built base.
    m_Parameter.Assign(parameter);
}

CSumPeakFinderImpIonNoise::CSumPeakFinderImpIonNoise(const CSumPeakFinderImpIonNoise& other) = default;

CSumPeakFinderImpIonNoise& CSumPeakFinderImpIonNoise::operator=(const CSumPeakFinderImpIonNoise& other)
{
    CSumPeakFinderCore::operator=(other);
    return *this;
}

CSumPeakFinderImpIonNoise::~CSumPeakFinderImpIonNoise() = default;

void CSumPeakFinderImpIonNoise::SetData(const std::vector<double>* /*x*/, const std::vector<double>* y,
                                        uint32_t* /*status*/)
{
    // The intensities are copied, so the caller's vector need not outlive the call. A null y
    // clears data left from an earlier call instead of keeping it.
    m_YData = y != nullptr ? *y : std::vector<double>();
}

std::unique_ptr<CFinderBaseImp> CSumPeakFinderImpIonNoise::Clone() const
{
    return CloneFinder(*this);
}

uint32_t CSumPeakFinderImpIonNoise::EstimateNoise(const std::vector<double>* /*x*/, std::vector<double>& y,
                                                  SSumSearchState& state)
{
    CBaseLineResult baseline;
    bool ran = false;
    // A status other than 1 does not stop the method. Whether the result may be read depends on
    // ran, and the status is handed back unchanged after the noise result exists.
    const uint32_t status = RunBaselineFilter(nullptr, y, baseline, ran);
    if (ran)
    {
        state.hasBaselineFunction = baseline.GetBaselineFunction(state.baselineFunction);
    }
    // The noise result is made whatever the filter did: an empty baseline
    // result gives a noise of 0.
    CreateNoiseResult(y, state, ran ? baseline : CBaseLineResult());
    return status;
}

void CSumPeakFinderImpIonNoise::CreateNoiseResult(const std::vector<double>& y, SSumSearchState& state,
                                                  const CBaseLineResult& baseline) const
{
    const TransformatorPtr& t = state.transformator;
    const auto n = static_cast<uint32_t>(y.size());
    // Last valid index for the sampling below. The test keeps an empty y from wrapping 0 - 1 round
    // to the largest uint32_t.
    const uint32_t last = n > 0 ? n - 1 : 0;
    CFunction f;
    if (m_Parameter.GetOption5Function(f))
    {
        // numeric_limits<double>::min() is the smallest positive normal double, not a negative
        // number. It stays in place when a constant level is set or no transformator exists, so
        // the test for a minimum below 0 does not fire on it, while the test below 1 does.
        double minimum = std::numeric_limits<double>::min();
        double mean = 0.0;
        double level = 0.0;
        // A constant level becomes the mean directly and the function is not sampled, so this
        // branch needs no transformator.
        if (m_Parameter.CBaseFinderParameter::GetOption5(level))
        {
            mean = level;
        }
        else if (t)
        {
            minimum = MinimumOverRange(f, t, 0, last, kNoiseSamples);
            mean = MeanOverRange(f, t, 0, last, kNoiseSamples);
        }
        const bool floor = m_Parameter.HasOption7();
        // Option 7 raises the limit under which the minimum is replaced from 0 to 1. With a mean
        // of 4 and a minimum of 0.3, option 7 gives 2, while without it 0.3 stays; a minimum of
        // -0.3 becomes 2 either way.
        if ((floor && minimum < 1.0) || (!floor && minimum < 0.0))
        {
            minimum = 0.5 * mean;
        }
        auto result = std::make_unique<CNoiseResultByCFunction>();
        result->SetNoise(f, mean, minimum);
        state.noiseResult = std::move(result);
        return;
    }

    const std::shared_ptr<INoiseParameter>& noise = m_Parameter.GetNoiseParameter();
    // The kind is tested before the cast, and the cast still yields null when an object reports
    // kind 1 but has another type. Both cases fall through to the baseline noise below.
    const auto* ion =
        noise && noise->GetNoiseKind() == 1 ? dynamic_cast<const CIonNoiseParameter*>(noise.get()) : nullptr;
    if (ion != nullptr)
    {
        SingleIonNoiseEstimator work;
        auto result = std::make_unique<CNoiseResultByVector>();
        IonNoiseEstimate(work, y, t, *ion, *result);
        state.noiseResult = std::move(result);
        return;
    }
    // Kind 0, and every noise parameter the estimation cannot use.
    CFunction baselineNoise;
    baseline.GetNoiseFunction(baselineNoise);
    double minimum = 0.0;
    double mean = 0.0;
    // Sampling needs the transformator; without one the mean and the minimum both stay 0, and the
    // function is stored all the same.
    if (t)
    {
        minimum = MinimumOverRange(baselineNoise, t, 0, last, kNoiseSamples);
        mean = MeanOverRange(baselineNoise, t, 0, last, kNoiseSamples);
    }
    auto result = std::make_unique<CNoiseResultByCFunction>();
    result->SetNoise(baselineNoise, mean, minimum);
    state.noiseResult = std::move(result);
}

uint32_t CSumPeakFinderImpIonNoise::RunDetector(const std::vector<double>& y, const SWidthSegments& segments,
                                                const SSumSearchState& state)
{
    // The point is an unsigned index, so a lower limit of -1 lets every position pass, index 0
    // included.
    return IonNoiseSumDetect(y, segments, state, -1);
}

double CSumPeakFinderImpIonNoise::EvaluationNoise(const SSumSearchState& state) const
{
    return state.noiseResult ? state.noiseResult->GetMeanNoise() : 0.0;
}

uint32_t CSumPeakFinderImpIonNoise::IonNoiseSumDetect(const std::vector<double>& y,
                                                      const SWidthSegments& segments,
                                                      const SSumSearchState& state, int64_t minPeakPosition)
{
    const INoiseEstimationResult* noise = state.noiseResult.get();
    const double minimumNoise = noise != nullptr ? noise->GetMinimumNoise() : 0.0;
    // The result type decides how noise is looked up for a crest: by data point for the vector
    // kind, by mass for any other.
    const bool perPoint = noise != nullptr && noise->GetType() == INoiseEstimationResult::kByVectorTypeId;

    std::vector<uint32_t> peakPosition;
    std::vector<double> index;
    std::vector<double> mass;
    std::vector<double> intensity;
    std::vector<double> sn;
    // The scan gets one threshold for the whole spectrum, built from the lowest noise; the exact
    // test against local noise follows in the callback. With a threshold of 3 and a minimum noise
    // of 2 the scan receives 6.
    const uint32_t scanned = ScanSlidingSums(y, segments, state.snThreshold * minimumNoise, false,
                                             [&](const SSlidingSumCrest& at)
                                             {
                                                 const auto c = static_cast<size_t>(at.centre);
                                                 const double position = LinearCrestPosition(at);
                                                 // The height is the larger of the two points at the
                                                 // crest, not the window sum. Reading y[c - 1]
                                                 // requires a centre of at least 1 from the scan.
                                                 const double top = std::max(y[c - 1], y[c]);
                                                 if (top < state.minIntensity || top > state.maxIntensity)
                                                 {
                                                     return;
                                                 }
                                                 double m = -1.0;
                                                 const bool haveMass = PositionToMass(position, m) == 1;
                                                 if (!haveMass)
                                                 {
                                                     // A failed conversion may have written to m, so the
                                                     // marker -1 is set again. Such a crest then passes
                                                     // the mass window just when massLow is -1 or less.
                                                     m = -1.0;
                                                 }
                                                 if (m < state.massLow || m > state.massHigh)
                                                 {
                                                     return;
                                                 }
                                                 const uint32_t point = PeakPositionOf(position);
                                                 double value = 0.0;
                                                 bool haveNoise = false;
                                                 if (perPoint)
                                                 {
                                                     value = noise->GetNoiseAtIndex(point);
                                                     haveNoise = true;
                                                 }
                                                 else if (noise != nullptr && haveMass)
                                                 {
                                                     value = noise->GetNoiseAtMass(m);
                                                     haveNoise = true;
                                                 }
                                                 // Zero, absent or negative noise makes the height
                                                 // itself the ratio. A top of 50 gives 5 at a noise
                                                 // of 10, but 50 at a noise of 0 or -10.
                                                 double ratio = haveNoise && value != 0.0 ? top / value : top;
                                                 if (ratio <= 0.0)
                                                 {
                                                     ratio = top;
                                                 }
                                                 // The negated comparison also rejects a NaN ratio,
                                                 // and a ratio equal to the threshold is not enough.
                                                 if (!(ratio > state.snThreshold) ||
                                                     static_cast<int64_t>(point) <= minPeakPosition)
                                                 {
                                                     return;
                                                 }
                                                 peakPosition.push_back(point);
                                                 index.push_back(position);
                                                 mass.push_back(m);
                                                 intensity.push_back(top);
                                                 sn.push_back(ratio);
                                             });
    // Rows gathered so far are dropped on a failed scan, and m_Result is not touched.
    if (scanned != 1)
    {
        return scanned;
    }
    // The count is taken before the moves below, which leave the local vectors without their
    // contents.
    const size_t count = index.size();
    // Finding no crest counts as success. m_Result is left as it was, with no columns filled or
    // marked here.
    if (count == 0)
    {
        return 1;
    }
    m_Result.IndexValues() = std::move(peakPosition);
    m_Result.ColumnValues(SumColumn::DoubleIndex) = std::move(index);
    m_Result.ColumnValues(SumColumn::Mass) = std::move(mass);
    m_Result.ColumnValues(SumColumn::AbsIntensity) = std::move(intensity);
    m_Result.ColumnValues(SumColumn::SignalToNoise) = std::move(sn);
    // These columns get placeholders of matching length so that row indexing works on them. They
    // are not marked as held in the loop below, which covers just the five columns with detected
    // values.
    m_Result.ColumnValues(SumColumn::Area).assign(count, kMissing);
    m_Result.ColumnValues(SumColumn::Fwhm).assign(count, kMissing);
    m_Result.ColumnValues(SumColumn::LeftIndex).assign(count, kMissing);
    m_Result.ColumnValues(SumColumn::RightIndex).assign(count, kMissing);
    m_Result.ColumnValues(SumColumn::AuxIntensity).assign(count, 0.0);
    for (const SumColumn column : {SumColumn::Index, SumColumn::DoubleIndex, SumColumn::Mass,
                                   SumColumn::AbsIntensity, SumColumn::SignalToNoise})
    {
        m_Result.SetHoldsColumn(column, true);
    }
    return 1;
}

} // namespace KORU::QOR
