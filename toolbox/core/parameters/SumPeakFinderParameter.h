// Parameters of the sum, ion-noise sum and correlation-enhanced peak finders
// (type id 26).
#pragma once

#include "toolbox/core/parameters/FinderParameter.h"
#include "toolbox/core/parameters/NoiseParameter.h"

#include <cstdint>
#include <memory>

namespace KORU::QOR
{

class CSumPeakFinderParameter : public CBaseFinderParameter
{
public:
    static constexpr uint32_t kTypeId = 26;

    // Area version 0, area-width version 1 and area baseline mode 0, all
    // set; the resolution pair (10000.0, 2), the width-range triple, the
    // post-threshold switch and the multi-pass option unset; noise floor
    // true, detector and sum-intensity switches false; a new default noise
    // parameter.
    CSumPeakFinderParameter();
    // Copy and assignment copy every value and flag and share the other's
    // noise parameter object.
    CSumPeakFinderParameter(const CSumPeakFinderParameter& other) = default;
    CSumPeakFinderParameter& operator=(const CSumPeakFinderParameter& other) = default;

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override;
    // From another sum parameter set everything; from other finder
    // parameters the base part only.
    void Assign(const CBaseFinderParameter& other) override;
    // The base reset and the own options unset (the stored values stay).
    void Reset() override;

    // The base's Option5 (a noise level, double) and Option7 (double) stay
    // callable beside this class's switches of the same names, so that a
    // level is never taken for a switch.
    using CBaseFinderParameter::GetOption5;
    using CBaseFinderParameter::GetOption7;
    using CBaseFinderParameter::SetOption5;
    using CBaseFinderParameter::SetOption7;

    // The resolution pair: peak width = mass / resolution, and the smallest
    // half window in points.
    void SetOption1(double resolution, uint32_t points);
    bool GetOption1(double& resolution, uint32_t& points) const;
    bool HasOption1() const { return m_bHasOption1; }
    // The area version; 2 switches the area calculation off.
    void SetOption3(uint32_t value) { m_Option3.Set(value); }
    bool GetOption3(uint32_t& out) const { return m_Option3.Get(out); }
    // The baseline mode of the area integration.
    void SetOption4(uint32_t value) { m_Option4.Set(value); }
    bool GetOption4(uint32_t& out) const { return m_Option4.Get(out); }
    void SetAreaWidthVersion(uint32_t value) { m_AreaWidthVersion.Set(value); }
    bool GetAreaWidthVersion(uint32_t& out) const { return m_AreaWidthVersion.Get(out); }
    // The post-threshold switch.
    void SetOption5(bool value) { m_Option5.Set(value); }
    bool GetOption5(bool& out) const { return m_Option5.Get(out); }
    // The width-range triple: peak width at the start and at the end of the
    // searched range (mass units) and a segment count.
    void SetOption6(double startWidth, double endWidth, uint32_t segments);
    bool GetOption6(double& startWidth, double& endWidth, uint32_t& segments) const;
    bool HasOption6() const { return m_bHasOption6; }
    // The noise-floor switch, a plain boolean.
    void SetOption7(bool value) { m_bOption7 = value; }
    bool HasOption7() const { return m_bOption7; }
    void SetParabolicDetection(bool value) { m_bParabolicDetection = value; }
    bool GetParabolicDetection() const { return m_bParabolicDetection; }
    bool GetUseSumIntensity() const { return m_bUseSumIntensity; }
    void SetMultiPass(uint32_t value) { m_MultiPass.Set(value); }
    bool GetMultiPass(uint32_t& out) const { return m_MultiPass.Get(out); }
    // Set and not 0.
    bool IsMultiPassSet() const { return m_MultiPass.IsSet() && m_MultiPass.Value() != 0; }

    // The noise parameter object, shared with copies of this parameter set.
    const std::shared_ptr<INoiseParameter>& GetNoiseParameter() const { return m_pNoiseParameter; }
    void SetNoiseParameter(std::shared_ptr<INoiseParameter> noise) { m_pNoiseParameter = std::move(noise); }

protected:
    // The sum-intensity switch has no public setter: the finders only read
    // it, and a class derived from this one sets it.
    void SetUseSumIntensity(bool value) { m_bUseSumIntensity = value; }

private:
    double m_dResolution = 10000.0;
    uint32_t m_nResolutionPoints = 2;
    bool m_bHasOption1 = false;
    COptionalValue<uint32_t> m_Option3;
    COptionalValue<uint32_t> m_AreaWidthVersion;
    COptionalValue<uint32_t> m_Option4;
    COptionalValue<bool> m_Option5;
    double m_dStartWidth = 0.0;
    double m_dEndWidth = 0.0;
    uint32_t m_nWidthSegments = 0;
    bool m_bHasOption6 = false;
    bool m_bOption7 = true;
    bool m_bParabolicDetection = false;
    bool m_bUseSumIntensity = false;
    COptionalValue<uint32_t> m_MultiPass;
    std::shared_ptr<INoiseParameter> m_pNoiseParameter;
};

} // namespace KORU::QOR
