// The noise parameters that the sum-peak finders and the noise estimators
// share: the abstract interface, its adapter with the noise factor (type id
// 56) and the default noise parameter (noise kind 0).
#pragma once

#include "toolbox/core/Parameter.h"

#include <cstdint>
#include <memory>

namespace KORU::QOR
{

class INoiseParameter : public CParameter
{
public:
    // 0 estimates the noise from a noise function, 1 from single ions.
    virtual int32_t GetNoiseKind() const = 0;
    virtual double GetNoiseFactor() const = 0;
    virtual void SetNoiseFactor(double factor) = 0;
};

class INoiseParameterAdapter : public INoiseParameter
{
public:
    static constexpr uint32_t kTypeId = 56;

    uint32_t GetType() const override { return kTypeId; }
    double GetNoiseFactor() const override { return m_dNoiseFactor; }
    void SetNoiseFactor(double factor) override { m_dNoiseFactor = factor; }

protected:
    INoiseParameterAdapter() = default;
    INoiseParameterAdapter(const INoiseParameterAdapter&) = default;
    INoiseParameterAdapter& operator=(const INoiseParameterAdapter&) = default;

private:
    double m_dNoiseFactor = 3.0;
};

class CNoiseParameterDefault : public INoiseParameterAdapter
{
public:
    CNoiseParameterDefault() = default;
    CNoiseParameterDefault(const CNoiseParameterDefault&) = default;
    CNoiseParameterDefault& operator=(const CNoiseParameterDefault&) = default;

    std::unique_ptr<CParameter> Clone() const override { return std::make_unique<CNoiseParameterDefault>(*this); }
    int32_t GetNoiseKind() const override { return 0; }
};

} // namespace KORU::QOR
