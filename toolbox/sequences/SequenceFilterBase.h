// The base of the spectra-sequence filters (filter types 19 and 20) and
// their common result (result type id 8).
//
// A sequence filter is fed one spectrum per call: x (the masses) and y (the
// intensities) are both read, never written, and the filter accumulates
// what it computes. The result reflects every spectrum fed so far; feeding
// may go on after a result was taken. Filter without spectrum data runs
// FilterWithData with a default CSpectrumDataParameter (no calibration,
// weight 1.0, no extra columns); spectrum data of another class count as
// such a default.
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/parameters/CalibrationSetting.h"
#include "toolbox/core/parameters/OptionalValue.h"
#include "toolbox/filters/FilterBaseImp.h"
#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/SpectrumDataParameter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

// A sequence filter's result copied into a result of another class.
inline constexpr uint32_t kSequenceResultClassDiffers = 1961;
// A parameter value or a spectrum that the filter refuses (a grid or axis
// that would outgrow the memory budget).
inline constexpr uint32_t kSequenceRefused = 1902;
// A missing x or y vector.
inline constexpr uint32_t kSequenceMissingVector = 1903;
// x and y of different lengths where the worker reports it, or a grid
// without bins.
inline constexpr uint32_t kSequenceBadRange = 1904;

class CSpectraSeqFilterResult
    : public CFilterResultOf<CSpectraSeqFilterResult, CBaseFilterResult, 8, kSequenceResultClassDiffers>
{
public:
    CSpectraSeqFilterResult();
    CSpectraSeqFilterResult(const CSpectraSeqFilterResult& other);
    CSpectraSeqFilterResult& operator=(const CSpectraSeqFilterResult& other)
    {
        Assign(other);
        return *this;
    }

    // Empties every list, clears the flags and releases the calibration;
    // the cached calibrator stays.
    void Reset() override;
    // The lists; the optional ones with their flags when set there; a clone
    // of a non-empty calibration.
    void CopyFields(const CSpectraSeqFilterResult& other);

    void SetXValues(const std::vector<double>& values) { m_XValues = values; }
    void SetYValues(const std::vector<double>& values) { m_YValues = values; }
    void SetOccurrences(const std::vector<double>& values) { m_Occurrences.Set(values); }
    void SetSecondaryValues(const std::vector<double>& values) { m_SecondaryValues = values; }
    void SetCounts(const std::vector<double>& values) { m_Counts = values; }
    void SetReferenceMasses(const std::vector<double>& values) { m_ReferenceMasses.Set(values); }
    void GetXValues(std::vector<double>& out) const { out = m_XValues; }
    void GetYValues(std::vector<double>& out) const { out = m_YValues; }
    bool GetOccurrences(std::vector<double>& out) const { return m_Occurrences.Get(out); }
    void GetSecondaryValues(std::vector<double>& out) const { out = m_SecondaryValues; }
    bool GetReferenceMasses(std::vector<double>& out) const { return m_ReferenceMasses.Get(out); }
    // Each count plus 0.5, truncated; counts at or below -0.5 (or NaN) give
    // 0 and counts beyond the 32-bit range its largest value.
    void GetCountsRounded(std::vector<uint32_t>& out) const;

    // Stores a clone of the transformator (an empty one leaves none).
    void SetCalibrationTransformator(TransformatorPtr transformator);
    // Stores the facade's calibration as a transformator; conversion errors
    // pass to the caller.
    void SetCalibrator(const CCalibrator& calibrator);
    // False without a calibration; otherwise `out` gets a clone.
    bool GetCalibrationTransformator(TransformatorPtr& out) const;
    // False (out untouched) without a calibration; otherwise a facade of the
    // calibration is cached and assigned to `out`.
    bool GetCalibrator(CCalibrator& out) const;

    // A list holding an empty pointer empties and unsets the field: false.
    bool SetExtraColumns(const ExtraColumnList& columns);
    bool GetExtraColumns(ExtraColumnList& out) const { return m_ExtraColumns.Get(out); }

private:
    std::vector<double> m_XValues;
    std::vector<double> m_YValues;
    COptionalValue<std::vector<double>> m_Occurrences;
    std::vector<double> m_SecondaryValues;
    std::vector<double> m_Counts;
    COptionalValue<std::vector<double>> m_ReferenceMasses;
    TransformatorPtr m_pCalibration;
    mutable CCalibrator m_CachedCalibrator;
    COptionalValue<ExtraColumnList> m_ExtraColumns;
};

class CSpectraSeqFilterImp : public CFilterBaseImp
{
public:
    CSpectraSeqFilterImp(const CSpectraSeqFilterImp&) = delete;
    CSpectraSeqFilterImp& operator=(const CSpectraSeqFilterImp&) = delete;

    // Adds one spectrum; `data` carries its calibration, weight and extra
    // columns.
    void FilterWithData(const std::vector<double>* x, std::vector<double>* y, const CParameter& data,
                        uint32_t* status) override = 0;
    // FilterWithData with default spectrum data.
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    // A parameter of the held parameter's class replaces it by a clone
    // (status 1); any other gives 1920 and the held one stays. Neither the
    // prepared flag nor anything accumulated changes.
    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    // Marks the filter prepared for the rest of its life.
    virtual void Prepare(uint32_t* status);
    bool IsPrepared() const { return m_bPrepared; }

protected:
    CSpectraSeqFilterImp();

    // The spectrum data of a call: `data` when it is a spectrum data
    // parameter, else a default one.
    static const CSpectrumDataParameter& SpectrumDataOf(const CParameter& data);
    CSpectraSeqFilterResult& OwnResult() { return static_cast<CSpectraSeqFilterResult&>(*m_pResult); }

    bool m_bPrepared = false;
};

} // namespace KORU::QOR
