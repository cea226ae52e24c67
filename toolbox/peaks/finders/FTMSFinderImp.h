// The FTMS peak finder (finder type 10): the centroid picker of ftms/ run on
// the intensities, its peaks stored column-wise, and, when the parameter
// carries a calibration, their positions and widths converted to masses.
// The x vector of the framework is never read.
//
// The parameter's percentage p (Option1) names the one-sided normal
// probability below the threshold: the picker's factor is the standard
// normal quantile of p / 100 times 1.482 (99 gives about 3.448). Without a
// percentage the signal-to-noise threshold t gives t * 1.482; without either
// the factor is 2.964 and SetParameter reports 1451.
#pragma once

#include "toolbox/core/parameters/FTMSPeakFinderParameter.h"
#include "toolbox/peaks/finders/FinderBaseImp.h"
#include "toolbox/peaks/finders/ftms/FTMSPicker.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

// SetParameter: neither a percentage nor a signal-to-noise threshold (the
// parameter is adopted with the default factor).
inline constexpr uint32_t kFTMSNoThreshold = 1451;
// SetParameter: the parameter is not of type 58.
inline constexpr uint32_t kFTMSWrongParameter = 1452;
// GetResult and FindPeakAtMass: the result is neither a peak list nor a sum
// result.
inline constexpr uint32_t kFTMSWrongResult = 1453;
// SetParameter: the percentage is not a finite number strictly between 0 and
// 100 (nothing adopted, the factor unchanged).
inline constexpr uint32_t kFTMSBadPercentage = 1454;

class CFTMSFinderImp final : public CFinderBaseImp
{
public:
    static constexpr uint32_t kFinderType = 10;
    // The factor of a new picker, and the one without any threshold value.
    static constexpr double kInitialFactor = 2.5;
    static constexpr double kDefaultFactor = 2.964;
    // Converts a standard deviation of a normal variable into the robust
    // spread of the picker.
    static constexpr double kSpreadPerSigma = 1.482;
    // FindPeakAtMass looks this far (mass units) to either side.
    static constexpr double kMassWindow = 0.5;

    CFTMSFinderImp();
    CFTMSFinderImp(const CFTMSPeakFinderParameter& parameter, uint32_t* status);
    // The parameter and the result; the copy's picker is a new one with the
    // initial factor, so a copy uses 2.5 until its next SetParameter.
    CFTMSFinderImp(const CFTMSFinderImp& other);
    CFTMSFinderImp& operator=(const CFTMSFinderImp& other);

    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    // The same search as Find on y; nothing else is stored.
    void SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status) override;
    // An absent or empty y gives an empty result with status 1.
    void Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    // The row of the last search whose mass is nearest to `mass` within
    // 0.5 (the first of equal ones) as a one-peak result. No row there:
    // the caller's result is cleared, false with status 1. A result of
    // another class: 1453, false, untouched.
    bool FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status) override;
    void GetResult(CBasePeakFinderResult& result, uint32_t* status) override;
    std::unique_ptr<CFinderBaseImp> Clone() const override { return CloneFinder(*this); }

    double GetThresholdFactor() const { return m_Picker.GetThresholdFactor(); }
    const CSumPeakFinderResult& GetSumResult() const { return m_Result; }

private:
    void AdoptParameter(const CFTMSPeakFinderParameter& parameter, uint32_t* status);
    void Search(const std::vector<double>* y, uint32_t* status);

    CFTMSPeakFinderParameter m_Parameter;
    CSumPeakFinderResult m_Result;
    MSALGO::CFTMSDoublePicker m_Picker;
};

} // namespace KORU::QOR
