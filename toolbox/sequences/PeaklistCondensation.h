// The peak-list condensation filter (filter type 25) and its parameter
// (type id 42). The caller runs the filter once per spectrum on its peak
// list (x the masses, ascending; y the intensities); each list is thinned
// to its dominant peaks and fed into an internal sequence operation filter
// (type 19, selector 3, sub-mode 3) that clusters the peaks of all spectra.
// GetResult keeps the clusters found in at least a fraction of the spectra,
// optionally merges close ones, and delivers masses, intensities and
// frequencies in a CPeaklistCondensationResult.
//
// Filter and FilterWithData read x and y; FilterAxis also replaces them by
// the thinned list. Statuses: 1 success, 3071 a parameter of another
// class, 3073 x and y missing or of different lengths, 3074 spectrum data
// that is no spectrum data parameter, 3075 a result asked for before any
// spectrum; the internal filter's codes pass through.
#pragma once

#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/FilterParameter.h"
#include "toolbox/core/parameters/OptionalValue.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/FilterBaseImp.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

inline constexpr uint32_t kCondensationLengthsDiffer = 3073;
inline constexpr uint32_t kCondensationNoSpectrumData = 3074;
inline constexpr uint32_t kCondensationNothingFiltered = 3075;

// CondensationMode (1 thin each list; 1), MergeMode (1 merge neighbouring
// clusters; 1), MinFrequency (in [0, 1]; 0.3), Tolerance (> 0; 0.2) and
// TolerancePpm (> 0, used instead of Tolerance; unset).
class CPeaklistCondensationParameter
    : public CFilterParameterOf<CPeaklistCondensationParameter, CBaseFilterParameter, 42>
{
public:
    CPeaklistCondensationParameter();
    void Reset() override;

    void SetCondensationMode(uint32_t value) { m_CondensationMode.Set(value); }
    void SetMergeMode(uint32_t value) { m_MergeMode.Set(value); }
    bool SetMinFrequency(double value);
    bool SetTolerance(double value);
    bool SetTolerancePpm(double value);
    bool GetCondensationMode(uint32_t& out) const { return m_CondensationMode.Get(out); }
    bool GetMergeMode(uint32_t& out) const { return m_MergeMode.Get(out); }
    bool GetMinFrequency(double& out) const { return m_MinFrequency.Get(out); }
    bool GetTolerance(double& out) const { return m_Tolerance.Get(out); }
    bool GetTolerancePpm(double& out) const { return m_TolerancePpm.Get(out); }

private:
    void StoreResetValues();

    COptionalValue<uint32_t> m_CondensationMode;
    COptionalValue<uint32_t> m_MergeMode;
    COptionalValue<double> m_MinFrequency;
    COptionalValue<double> m_Tolerance;
    COptionalValue<double> m_TolerancePpm;
};

class CPeaklistCondensationImp : public CFilterBaseImp
{
public:
    CPeaklistCondensationImp();
    ~CPeaklistCondensationImp() override;

    void FilterWithData(const std::vector<double>* x, std::vector<double>* y, const CParameter& data,
                        uint32_t* status) override;
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    // The run that also replaces x and y by the thinned list.
    void FilterAxis(std::vector<double>* x, std::vector<double>* y, const CParameter* data,
                    uint32_t* status) override;
    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    void GetResult(CBaseFilterResult& result, uint32_t* status) override;
    // Creates the internal filter with the tolerances of the parameter held
    // now; done once it has succeeded (a failed set-up is tried again at
    // the next spectrum).
    void SetUp(uint32_t* status);

    // The dominant peaks of an ascending peak list: a peak is a shoulder
    // when the next one lies within 1.5 and it has at most 0.3 of the next
    // one's intensity; the last peak is always kept; any other non-shoulder
    // is kept when it lies more than 10.0 above the last kept peak, or
    // replaces that peak when it is more than 4 times as intense.
    static void ThinPeakList(const std::vector<double>& x, const std::vector<double>& y,
                             std::vector<double>& thinnedX, std::vector<double>& thinnedY);

    uint32_t GetSpectrumCount() const { return m_nSpectra; }

private:
    // True when the list was thinned (and handed on); the thinned list is
    // left in thinnedX and thinnedY.
    bool Run(const std::vector<double>* x, const std::vector<double>* y, const CParameter& data,
             std::vector<double>& thinnedX, std::vector<double>& thinnedY, uint32_t* status);
    const CPeaklistCondensationParameter& Parameter() const;

    bool m_bSetUpDone = false;
    uint32_t m_nSpectra = 0;
    std::unique_ptr<CFilter> m_pSequence;
};

} // namespace KORU::QOR
