// The implementation bases of the filters. A filter owns its parameter and
// its result; the handle (CFilter) drives it through the virtual operations
// below. Spectra are two vectors of doubles passed by pointer: x (read only,
// may be missing for most filters) and y (read and, for filters that change
// the spectrum, overwritten in place). Statuses go through a pointer to the
// caller's value; a null pointer is allowed and receives nothing.
#pragma once

#include "toolbox/core/Parameter.h"
#include "toolbox/filters/FilterResults.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

// Refusal codes of the parameter check, one per filter family.
inline constexpr uint32_t kFeatureParameterRefused = 1200;
inline constexpr uint32_t kSmoothingParameterRefused = 1920;
inline constexpr uint32_t kBaseLineParameterRefused = 1940;
inline constexpr uint32_t kCondensationParameterRefused = 3071;
inline constexpr uint32_t kReductionParameterRefused = 3091;
// An exception escaped a filter.
inline constexpr uint32_t kFilterException = 1900;

inline void WriteStatus(uint32_t* status, uint32_t value)
{
    if (status != nullptr)
    {
        *status = value;
    }
}

class CFilterBaseImp
{
public:
    CFilterBaseImp(const CFilterBaseImp&) = delete;
    CFilterBaseImp& operator=(const CFilterBaseImp&) = delete;
    virtual ~CFilterBaseImp();

    // When the filter holds a filter parameter and `data` is a spectrum data
    // parameter (type id 43) with a calibration, that calibration is handed
    // to the filter's parameter (SetCalibrator; its answer is ignored: a
    // refused calibration leaves the old one), where it stays for later
    // calls. Then Filter runs.
    virtual void FilterWithData(const std::vector<double>* x, std::vector<double>* y, const CParameter& data,
                                uint32_t* status);
    virtual void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) = 0;
    // FilterWithData for spectrum data that the filter may write back to;
    // only the sequence calibration operation does (the spectrum's new
    // calibration). Every other filter runs FilterWithData.
    virtual void FilterWithWritableData(const std::vector<double>* x, std::vector<double>* y, CParameter& data,
                                        uint32_t* status)
    {
        FilterWithData(x, y, data, status);
    }
    // The run of a filter that changes x as well as y (the data reduction
    // drops points of both). Every other filter reads x only: FilterWithData
    // with `data`, or Filter without.
    virtual void FilterAxis(std::vector<double>* x, std::vector<double>* y, const CParameter* data,
                            uint32_t* status);
    virtual void SetParameter(const CParameter& parameter, uint32_t* status) = 0;
    // The held result's CopyTo into the caller's result; nothing without a
    // result.
    virtual void GetResult(CBaseFilterResult& result, uint32_t* status);

    const CParameter* GetParameter() const { return m_pParameter.get(); }
    const CBaseFilterResult* GetFilterResult() const { return m_pResult.get(); }

protected:
    CFilterBaseImp() = default;

    // The parameter check that every family shares: a parameter of the held
    // parameter's type id is accepted as a clone (status 1); any other is
    // refused with `refusal` and the held parameter stays. Returns whether
    // it was accepted. With rethrow set, an exception while the parameter is
    // exchanged writes 1900 and is thrown on.
    bool AcceptParameter(const CParameter& parameter, uint32_t* status, uint32_t refusal, bool rethrow = false);

    std::unique_ptr<CParameter> m_pParameter;
    std::unique_ptr<CBaseFilterResult> m_pResult;
};

// The baseline filters: a CBaseLineResult as result, and parameters of
// another class refused with 1940.
class CBaseLineFilterImp : public CFilterBaseImp
{
public:
    void SetParameter(const CParameter& parameter, uint32_t* status) override;

protected:
    CBaseLineFilterImp();
};

// The feature-extraction filters: parameters of another class refused with
// 1200; after an accepted parameter Prepare runs.
class CFeatureExtractionFilterImp : public CFilterBaseImp
{
public:
    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    // Sets the filter up from a newly accepted parameter; nothing here.
    virtual void Prepare(uint32_t* status);

protected:
    CFeatureExtractionFilterImp() = default;
};

} // namespace KORU::QOR
