// Parameters of the enhanced sum peak finder (type id 27): the
// finder-parameter base plus a second baseline parameter, a shape function,
// the optional numbers that describe the expected peak shape in mass units
// and the peak-shape options in points that the finder's scan reads.
// ConfigurePeakShapeOptions turns the mass-unit values into the options for
// one index range through the calibration.
#pragma once

#include "toolbox/core/parameters/FinderParameter.h"
#include "toolbox/functions/PeakShapeOptions.h"

#include <cstdint>
#include <memory>

namespace KORU::QOR
{

class CEnhSumPeakFinderParameter : public CBaseFinderParameter
{
public:
    static constexpr uint32_t kTypeId = 27;

    CEnhSumPeakFinderParameter() = default;
    CEnhSumPeakFinderParameter(const CEnhSumPeakFinderParameter& other);
    CEnhSumPeakFinderParameter& operator=(const CEnhSumPeakFinderParameter& other);
    ~CEnhSumPeakFinderParameter() override;

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override;
    // From another parameter set of this class everything; from other
    // finder parameters the base part only, the own values unset.
    void Assign(const CBaseFinderParameter& other) override;
    // The base reset, the second baseline parameter removed and every own
    // flag cleared; the shape function and the peak-shape options keep
    // their contents.
    void Reset() override;

    // Stores a clone (null removes it). Without a calibration in this
    // parameter the clone is stored but reported unset; with one, a clone
    // without its own calibration gets this one.
    void SetSecondBaseLineParameter(const CBaseFilterParameter* parameter);
    // The owned object itself.
    bool GetSecondBaseLineParameter(CBaseFilterParameter*& out) const;

    // The base's constant noise level and its function form, and the shape
    // function as the same constant (set only when it could be made).
    void SetOption5(double value);
    using CBaseFinderParameter::GetOption5;

    void SetShapeFunction(const CFunction& function) { m_ShapeFunction.Set(function); }
    bool GetShapeFunction(CFunction& out) const { return m_ShapeFunction.Get(out); }
    void SetShapePoints(uint32_t value) { m_ShapePoints.Set(value); }
    bool GetShapePoints(uint32_t& out) const { return m_ShapePoints.Get(out); }
    // Mass units.
    void SetSecondIntegerWidth(double value) { m_SecondIntegerWidth.Set(value); }
    bool GetSecondIntegerWidth(double& out) const { return m_SecondIntegerWidth.Get(out); }
    void SetShapeExtraValue1(double value) { m_ShapeExtraValue1.Set(value); }
    bool GetShapeExtraValue1(double& out) const { return m_ShapeExtraValue1.Get(out); }
    void SetShapeSecondWidth(double value) { m_ShapeSecondWidth.Set(value); }
    bool GetShapeSecondWidth(double& out) const { return m_ShapeSecondWidth.Get(out); }
    void SetShapeExtraValue3(double value) { m_ShapeExtraValue3.Set(value); }
    bool GetShapeExtraValue3(double& out) const { return m_ShapeExtraValue3.Get(out); }
    // Only copying sets it.
    bool GetTripleOption(double& first, double& second, uint32_t& third) const;
    bool HasTripleOption() const { return m_bTriple; }

    // The peak-shape options of the range first .. last: the peak width as
    // half width in points, the points per window, the margin in points and
    // the three shape values. Nothing happens without a calibration.
    void ConfigurePeakShapeOptions(int32_t first, int32_t last);
    const tagPeakShapeOptions& GetPeakShapeOptions() const { return m_PeakShapeOptions; }
    tagPeakShapeOptions& PeakShapeOptions() { return m_PeakShapeOptions; }

protected:
    // The width segments (start width, end width in mass units, count);
    // no setter reaches them.
    double m_dTriple1 = 0.0;
    double m_dTriple2 = 0.0;
    uint32_t m_Triple3 = 0;
    bool m_bTriple = false;

private:
    void CopyOwn(const CEnhSumPeakFinderParameter& other);

    std::unique_ptr<CBaseFilterParameter> m_pSecondBaseLine;
    bool m_bSecondBaseLine = false;
    COptionalValue<CFunction> m_ShapeFunction;
    COptionalValue<uint32_t> m_ShapePoints;
    COptionalValue<double> m_SecondIntegerWidth;
    COptionalValue<double> m_ShapeExtraValue1;
    COptionalValue<double> m_ShapeSecondWidth;
    COptionalValue<double> m_ShapeExtraValue3;
    tagPeakShapeOptions m_PeakShapeOptions;
};

} // namespace KORU::QOR
