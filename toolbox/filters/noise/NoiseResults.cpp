/*
 * Holds noise estimates in two forms, per data point and as a function of x, with mean and minimum
 * handed in by the caller rather than computed here.
 */
#include "toolbox/filters/noise/NoiseResults.h"

namespace KORU::QOR
{

std::unique_ptr<INoiseEstimationResult> CNoiseResultByVector::Clone() const
{
    return std::make_unique<CNoiseResultByVector>(*this);
}

double CNoiseResultByVector::GetNoiseAtIndex(uint64_t index) const
{
    // With three stored values, index 2 is the last one answered; before the first SetNoise even
    // index 0 gives NaN.
    return index < m_Values.size() ? m_Values[index] : std::numeric_limits<double>::quiet_NaN();
}

double CNoiseResultByVector::GetNoiseAt(double) const
{
    return std::numeric_limits<double>::quiet_NaN();
}

void CNoiseResultByVector::SetNoise(const std::vector<double>& values, double mean, double minimum)
{
    m_Values = values;
    m_dMeanNoise = mean;
    m_dMinimumNoise = minimum;
}

std::unique_ptr<INoiseEstimationResult> CNoiseResultByCFunction::Clone() const
{
    return std::make_unique<CNoiseResultByCFunction>(*this);
}

double CNoiseResultByCFunction::GetNoiseAtIndex(uint64_t) const
{
    return std::numeric_limits<double>::quiet_NaN();
}

double CNoiseResultByCFunction::GetNoiseAt(double x) const
{
    // A missing function reads as zero noise, not NaN, so a NaN test does not detect it.
    return m_Function.HasImplementation() ? m_Function.GetValue(x, 1) : 0.0;
}

void CNoiseResultByCFunction::SetNoise(const CFunction& function, double mean, double minimum)
{
    m_Function = function;
    m_dMeanNoise = mean;
    m_dMinimumNoise = minimum;
}

} // namespace KORU::QOR
