/*
 * Supplies the noise, the choice of detector and the intensity correction for the search of
 * CSumPeakFinderCore. EstimateNoise fills the search state from the parameter set and the baseline
 * filter; RunDetector and EvaluationNoise read that state, so it has to be filled first.
 * ApplyDetectorCorrection works on the rows in m_Result and therefore belongs after detection.
 */
#include "toolbox/peaks/finders/SumPeakFinder.h"

#include "toolbox/filters/FilterResults.h"
#include "toolbox/peaks/finders/IntensityCorrections.h"

#include <algorithm>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kNoiseSamples = 20;

} // namespace

CSumPeakFinderImp::CSumPeakFinderImp() : CSumPeakFinderCore(kWidthCap) {}

CSumPeakFinderImp::CSumPeakFinderImp(const CSumPeakFinderParameter& parameter) : CSumPeakFinderImp()
{
    m_Parameter.Assign(parameter);
}

CSumPeakFinderImp::CSumPeakFinderImp(const CSumPeakFinderImp& other)
    : CSumPeakFinderCore(other), m_XData(other.m_XData)
{
}

CSumPeakFinderImp& CSumPeakFinderImp::operator=(const CSumPeakFinderImp& other)
{
    if (this != &other)
    {
        CSumPeakFinderCore::operator=(other);
        m_XData = other.m_XData;
    }
    return *this;
}

CSumPeakFinderImp::~CSumPeakFinderImp() = default;

void CSumPeakFinderImp::SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t*)
{
    m_YData = y != nullptr ? *y : std::vector<double>();
    m_XData = x != nullptr ? *x : std::vector<double>();
}

std::unique_ptr<CFinderBaseImp> CSumPeakFinderImp::Clone() const
{
    return CloneFinder(*this);
}

const std::vector<double>* CSumPeakFinderImp::StoredX() const
{
    // An absent x is stored empty and handed on as absent, so that the
    // baseline filter computes the positions from its calibration.
    return m_XData.empty() ? nullptr : &m_XData;
}

// A noise function from the parameter set takes precedence over the filter's, while for the
// constant level the filter wins once it has run. A filter status other than 1 is passed on at
// once, with the state only partly filled.
uint32_t CSumPeakFinderImp::EstimateNoise(const std::vector<double>* x, std::vector<double>& y,
                                          SSumSearchState& state)
{
    // The base's Option5, the constant noise level (the sum parameter's own
    // Option5 is the post-threshold switch).
    if (m_Parameter.CBaseFinderParameter::GetOption5(state.noiseLevel))
    {
        state.hasNoiseLevel = true;
        state.noise = state.noiseLevel;
    }
    else
    {
        state.hasNoiseFunction = m_Parameter.GetOption5Function(state.noiseFunction);
    }

    CBaseLineResult baseline;
    bool ran = false;
    const uint32_t status = RunBaselineFilter(x, y, baseline, ran);
    if (status != 1)
    {
        return status;
    }
    if (ran)
    {
        // The filter's level replaces the parameter's, also when it has none.
        state.hasNoiseLevel = baseline.GetLevel(state.noiseLevel);
        if (!state.hasNoiseFunction)
        {
            state.hasNoiseFunction = baseline.GetNoiseFunction(state.noiseFunction);
        }
        state.hasBaselineFunction = baseline.GetBaselineFunction(state.baselineFunction);
    }

    // The parameter's level may have been withdrawn by the filter above, so the noise copied from
    // it has to be cleared too.
    if (!state.hasNoiseLevel)
    {
        state.noise = 0.0;
    }
    if (state.hasNoiseFunction && state.transformator)
    {
        // The search works with the lowest noise sampled over the whole range, whereas
        // EvaluationNoise takes the mean over the same range.
        state.noise =
            MinimumOverRange(state.noiseFunction, state.transformator, 0, state.n - 1, kNoiseSamples);
    }
    if (state.hasNoiseLevel)
    {
        // With Option7 a noise below 1 is replaced by half the level, without it only a negative
        // one: a noise of 0.4 at a level of 6 becomes 3 in the first case and stays 0.4 in the
        // second.
        const bool floor = m_Parameter.HasOption7();
        if ((floor && state.noise < 1.0) || (!floor && state.noise < 0.0))
        {
            state.noise = 0.5 * state.noiseLevel;
        }
    }
    return 1;
}

uint32_t CSumPeakFinderImp::RunDetector(const std::vector<double>& y, const SWidthSegments& segments,
                                        const SSumSearchState& state)
{
    return m_Parameter.GetParabolicDetection() ? ParabolicSumDetect(y, segments, state, -1)
                                               : SlidingSumDetect(y, segments, state, -1);
}

double CSumPeakFinderImp::EvaluationNoise(const SSumSearchState& state) const
{
    if (state.hasNoiseFunction && state.transformator)
    {
        return MeanOverRange(state.noiseFunction, state.transformator, 0, state.n - 1, kNoiseSamples);
    }
    return state.hasNoiseLevel ? state.noiseLevel : 0.0;
}

uint32_t CSumPeakFinderImp::ApplyDetectorCorrection()
{
    tagIntensityCorrection correction;
    // No correction record, no peaks or no index column counts as success and leaves the result
    // unchanged.
    if (!m_Parameter.GetOption10(correction) || m_Result.GetNumPeaks() == 0 ||
        !m_Result.HoldsColumn(SumColumn::DoubleIndex))
    {
        return 1;
    }
    const TransformatorPtr t = ParameterTransformator();
    if (!t)
    {
        return kSumFinderNoTransformator;
    }
    const std::vector<double>& intensities = m_Result.ColumnValues(SumColumn::AbsIntensity);
    uint32_t status = CorrectPositionsByIntensity(correction, t, intensities,
                                                  m_Result.ColumnValues(SumColumn::DoubleIndex));
    // The factors are worked out only after the positions were corrected successfully; otherwise
    // the failing status is returned and the factor column is not touched.
    if (status == 1)
    {
        std::vector<double>& factors = m_Result.ColumnValues(SumColumn::ExtraIntensity);
        status = IntensityCorrectionFactors(correction, intensities, factors);
        // The column is marked as held as soon as it has values, whatever status the factor
        // calculation returned.
        if (!factors.empty())
        {
            m_Result.SetHoldsColumn(SumColumn::ExtraIntensity, true);
        }
    }
    return status;
}

} // namespace KORU::QOR
