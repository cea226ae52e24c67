// The single-ion signal model of the ion-noise peak finder and the noise
// parameter that selects the single-ion noise estimation (noise kind 1).
//
// Of the eight reals of the properties only the first two are read: the
// single-ion floor a + b * t over the block index t. The other six are
// constructed, copied and serialised with them.
//
// Binary form (72 bytes, little-endian): the tag of "CSingleIonProperties",
// version 1.0 (two 16-bit numbers), the eight reals in order. Reading a
// wrong tag throws the foundation's code 25; a version other than 1.0
// throws the plain integer 42. A stream that ends early fails as the
// foundation stream does, and the object keeps every field it had.
#pragma once

#include "foundation/BinaryStream.h"
#include "toolbox/core/parameters/NoiseParameter.h"
#include "toolbox/core/Parameter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace KORU::QOR
{

inline constexpr int kSingleIonVersionRefused = 42;

class CSingleIonProperties : public CResult
{
public:
    static constexpr uint32_t kTypeId = 15;

    CSingleIonProperties() = default;
    CSingleIonProperties(double intercept, double slope);
    CSingleIonProperties(double p1, double p2, double p3, double p4, double p5, double p6, double p7, double p8);
    CSingleIonProperties(const CSingleIonProperties&) = default;
    CSingleIonProperties& operator=(const CSingleIonProperties&) = default;

    uint32_t GetType() const override { return kTypeId; }

    // The floor at block index 0 and its increase per block.
    double GetIntercept() const { return m_Values[0]; }
    double GetSlope() const { return m_Values[1]; }
    const std::array<double, 8>& GetValues() const { return m_Values; }

    friend KORU::DRL::GENERIC::OBinaryBase& operator<<(KORU::DRL::GENERIC::OBinaryBase& stream,
                                                       const CSingleIonProperties& properties);
    friend KORU::DRL::GENERIC::IBinaryBase& operator>>(KORU::DRL::GENERIC::IBinaryBase& stream,
                                                       CSingleIonProperties& properties);

private:
    std::array<double, 8> m_Values{};
};

// The settings of the single-ion estimation beside the properties.
struct SIonNoiseSettings
{
    // 1: median and mean absolute deviation with the band [lower rank, 0.9
    // quantile]; 2: the same over the quartile band widened by
    // m_dWidening; 0: the running maximum; others: nothing is estimated.
    uint32_t m_Variant = 1;
    // Turns the mean absolute deviation into the noise level. 3/sqrt(2/pi)
    // would be three standard deviations of Gaussian noise over the whole
    // distribution; the band of variant 1 cuts the top 10 %, so there it
    // comes to about 2.62 standard deviations (about 2.95 for variant 2).
    double m_dDeviationFactor = 3.0 / std::sqrt(0.6366197723675814);
    double m_dUnnamed = 3.0; // carried and copied only
    double m_dWidening = 1.5;
    double m_dBinWidth = 1.0;
    // Consecutive points that form one block; only a block's first point is
    // sampled, and its results go to all its points.
    uint64_t m_BlockLength = 1;
};

class CIonNoiseParameter : public INoiseParameterAdapter
{
public:
    CIonNoiseParameter() = default;
    explicit CIonNoiseParameter(const CSingleIonProperties& properties);
    CIonNoiseParameter(const CSingleIonProperties& properties, const SIonNoiseSettings& settings);
    CIonNoiseParameter(const CIonNoiseParameter&) = default;
    CIonNoiseParameter& operator=(const CIonNoiseParameter&) = default;

    std::unique_ptr<CParameter> Clone() const override { return std::make_unique<CIonNoiseParameter>(*this); }
    int32_t GetNoiseKind() const override { return 1; }
    // Copies every field of the other parameter, the noise factor included.
    void Assign(const CIonNoiseParameter& other);

    const CSingleIonProperties& GetProperties() const { return m_Properties; }
    const SIonNoiseSettings& GetSettings() const { return m_Settings; }

private:
    CSingleIonProperties m_Properties;
    SIonNoiseSettings m_Settings;
};

} // namespace KORU::QOR
