// The data reduction (filter type id 30): shrinks a spectrum of x values and
// intensities to fewer points, changing both vectors, so it runs through
// CFilter::FilterAxis. Mode 0 drops points whose intensity the mean of their
// neighbours replaces within the local noise (times NoiseFactor), pass after
// pass, the noise profile coming from the median baseline (type 5) of the
// same spectrum. Mode 1 averages every BinningFactor consecutive points into
// one and, for a TOF or TOF2 calibration, hands out in the result the
// calibration of the coarser grid (its time step times the factor). Other
// modes change nothing.
//
// Statuses: 1; 3091 a parameter of another class; 3092 a result of another
// class requested; 3093 x and y of different lengths; 3094 x or y missing,
// or x handed in read-only (Filter and FilterWithData cannot change it);
// 3095 the median baseline failed; 3096 its result or its noise function
// could not be had; 3097 the point reduction failed. x and y are unchanged
// on each of them. 1900 from the handle for an exception.
#pragma once

#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/CalibrationSetting.h"
#include "toolbox/core/parameters/OptionalValue.h"
#include "toolbox/filters/FilterBaseImp.h"
#include "toolbox/filters/FilterResults.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CCalibrator;

inline constexpr uint32_t kReductionResultRefused = 3092;
inline constexpr uint32_t kReductionLengthsDiffer = 3093;
inline constexpr uint32_t kReductionMissingVector = 3094;
inline constexpr uint32_t kReductionBaselineFailed = 3095;
inline constexpr uint32_t kReductionNoNoise = 3096;
inline constexpr uint32_t kReductionFailed = 3097;

// Mode (0 when unset), NoiseFactor (refused below 0 and NaN; 1.0) and
// BinningFactor (refused when 0; 1), beside the calibration of the filter
// parameter.
class CReduceDataParameter : public CFilterParameterOf<CReduceDataParameter, CBaseFilterParameter, 51>
{
public:
    CReduceDataParameter() { CReduceDataParameter::Reset(); }
    void Reset() override;
    bool SetMode(uint32_t value);
    bool SetNoiseFactor(double value);
    bool SetBinningFactor(uint32_t value);
    bool GetMode(uint32_t& out) const { return m_Mode.Get(out); }
    bool GetNoiseFactor(double& out) const { return m_NoiseFactor.Get(out); }
    bool GetBinningFactor(uint32_t& out) const { return m_BinningFactor.Get(out); }

private:
    COptionalValue<uint32_t> m_Mode;
    COptionalValue<double> m_NoiseFactor;
    COptionalValue<uint32_t> m_BinningFactor;
};

// The calibration of the binned grid, when the binning could adjust one.
class CReduceDataResult : public CFilterResultOf<CReduceDataResult, CBaseFilterResult, 12, kReductionResultRefused>
{
public:
    CReduceDataResult() = default;
    CReduceDataResult(const CReduceDataResult& other) : CFilterResultOf(other) { CopyFields(other); }
    CReduceDataResult& operator=(const CReduceDataResult& other)
    {
        Assign(other);
        return *this;
    }

    void Reset() override { m_Calibration.Clear(); }
    void CopyFields(const CReduceDataResult& other);
    std::unique_ptr<CBaseFilterResult> Clone() const { return std::make_unique<CReduceDataResult>(*this); }

    // The flag; when set, out gets the held transformator.
    bool GetCalibrationTransformator(TransformatorPtr& out) const;
    // When a transformator is held, out gets a new facade made from it.
    bool GetCalibrator(std::unique_ptr<CCalibrator>& out) const;
    // An empty pointer drops the calibration (true); otherwise a clone is
    // held (true), or, when cloning fails, the failure goes to the error
    // stream and none is held (false).
    bool SetCalibrationTransformator(const TransformatorPtr& transformator);
    // False for a facade of mode 5 (none); otherwise its transformator is
    // held as above.
    bool SetCalibrator(const CCalibrator& calibrator);

private:
    CCalibrationSlot m_Calibration;
};

class CReduceDataImp : public CFilterBaseImp
{
public:
    CReduceDataImp();

    // The work: reduces x and y in place. The spectrum data are not read.
    void Filter(std::vector<double>* x, std::vector<double>* y, const CParameter& data, uint32_t* status);
    // With a default spectrum data parameter when none is given.
    void FilterAxis(std::vector<double>* x, std::vector<double>* y, const CParameter* data,
                    uint32_t* status) override;
    // x read-only cannot follow y: 3094, nothing changes.
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    void FilterWithData(const std::vector<double>* x, std::vector<double>* y, const CParameter& data,
                        uint32_t* status) override;
    // 3091 for a parameter of another class (the held one stays).
    void SetParameter(const CParameter& parameter, uint32_t* status) override;

    // Mode 0 over the noise profile (one value per point); 1, or 3093 with x
    // and y unchanged when y or the profile is not as long as x.
    static uint32_t ReducePoints(double noiseFactor, std::vector<double>& x, std::vector<double>& y,
                                 const std::vector<double>& noise);
    // Mode 1; 1, or 3093 with nothing changed when x and y differ in
    // length. A calibration that is neither TOF nor TOF2 is
    // released (it cannot follow the grid); a TOF or TOF2 one gets its time
    // step times the points per bin.
    static uint32_t BinPoints(uint32_t k, std::vector<double>& x, std::vector<double>& y,
                              TransformatorPtr& calibration);
    // BinPoints through the facade: the caller's calibrator becomes that of
    // the adjusted transformator.
    static uint32_t BinPointsWithCalibrator(uint32_t k, std::vector<double>& x, std::vector<double>& y,
                                            CCalibrator* calibrator);
};

} // namespace KORU::QOR
