// The two noise results a peak finder takes its signal-to-noise decisions
// from: one noise value per data point (type id 16), or the noise as a
// function of the x axis (type id 17). Each answers the other kind of
// question with a quiet NaN.
#pragma once

#include "toolbox/core/Function.h"
#include "toolbox/core/parameters/NoiseEstimation.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CNoiseResultByVector : public INoiseEstimationResult
{
public:
    CNoiseResultByVector() = default;
    CNoiseResultByVector(const CNoiseResultByVector&) = default;
    CNoiseResultByVector& operator=(const CNoiseResultByVector&) = default;

    uint32_t GetType() const override { return kByVectorTypeId; }
    std::unique_ptr<INoiseEstimationResult> Clone() const override;
    // NaN past the end of the stored values.
    double GetNoiseAtIndex(uint64_t index) const override;
    double GetNoiseAt(double x) const override;
    double GetMeanNoise() const override { return m_dMeanNoise; }
    double GetMinimumNoise() const override { return m_dMinimumNoise; }

    // Stores a copy of the values and the two summary values as given.
    void SetNoise(const std::vector<double>& values, double mean, double minimum);
    void Set(const std::vector<double>& values, double mean, double minimum) { SetNoise(values, mean, minimum); }
    const std::vector<double>& GetNoiseValues() const { return m_Values; }

private:
    std::vector<double> m_Values;
    double m_dMeanNoise = std::numeric_limits<double>::quiet_NaN();
    double m_dMinimumNoise = std::numeric_limits<double>::quiet_NaN();
};

class CNoiseResultByCFunction : public INoiseEstimationResult
{
public:
    CNoiseResultByCFunction() = default;
    CNoiseResultByCFunction(const CNoiseResultByCFunction&) = default;
    CNoiseResultByCFunction& operator=(const CNoiseResultByCFunction&) = default;

    uint32_t GetType() const override { return kByFunctionTypeId; }
    std::unique_ptr<INoiseEstimationResult> Clone() const override;
    double GetNoiseAtIndex(uint64_t index) const override;
    // The function's value at x (value option 1); 0.0 without a function.
    double GetNoiseAt(double x) const override;
    double GetMeanNoise() const override { return m_dMeanNoise; }
    double GetMinimumNoise() const override { return m_dMinimumNoise; }

    void SetNoise(const CFunction& function, double mean, double minimum);
    void Set(const CFunction& function, double mean, double minimum) { SetNoise(function, mean, minimum); }
    const CFunction& GetNoiseFunction() const { return m_Function; }

private:
    CFunction m_Function;
    double m_dMeanNoise = std::numeric_limits<double>::quiet_NaN();
    double m_dMinimumNoise = std::numeric_limits<double>::quiet_NaN();
};

} // namespace KORU::QOR
