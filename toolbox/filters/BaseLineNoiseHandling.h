// The baseline and noise object of one spectrum for the peak finders: it
// runs a baseline filter over the intensities, keeps the filter's noise and
// baseline functions, evaluates the noise function once per segment of the
// spectrum and answers point queries from that segment table through a
// cursor.
//
// The owner chooses the filter by the baseline parameter's type id
// (SetParameters); a new object has no filter and filters nothing. A noise
// function given by the caller is used for every spectrum; otherwise each
// Compute takes the noise function of that run's filter result, so that
// every spectrum gets its own noise. Every segment value is raised to the
// minimum noise, 0 until SetParameters sets it.
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/Function.h"
#include "toolbox/core/Parameter.h"
#include "toolbox/core/parameters/CalibrationSetting.h"
#include "toolbox/filters/Filter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

// Compute without intensities.
inline constexpr uint32_t kBaseLineNoiseNoIntensities = 1424;
// SetParameters could not create the filter handle.
inline constexpr uint32_t kBaseLineNoiseNoFilter = 1461;

// The baseline filter type that a finder's baseline parameter selects: the
// parameter type ids 2, 3, 4, 5, 6, 7, 9 and 50 give the filter types 4
// (sliding), 5 (median), 18 (hierarchical), 6, 21 and 22 (convex hull
// versions 1 to 3), 8 (ion-trap histogram) and 29 (top hat); any other type
// id gives 0, no filter.
uint32_t BaseLineFilterTypeOf(uint32_t parameterType);

class CBaseLineNoiseHandling
{
public:
    CBaseLineNoiseHandling();
    // Copies the functions with their flags, the segment table, the cursor
    // and the minimum noise; the copy gets a filter handle of its own, of
    // the same filter type with the same parameter.
    CBaseLineNoiseHandling(const CBaseLineNoiseHandling& other);
    CBaseLineNoiseHandling& operator=(const CBaseLineNoiseHandling& other);
    virtual ~CBaseLineNoiseHandling();

    // Status 1 and the minimum noise stored. Without a baseline parameter
    // the filter goes. A parameter of type id 2, 3, 4, 5, 6, 7, 9 or 50
    // selects the filter type 4, 5, 18, 6, 21, 22, 8 or 29: a filter of that
    // type already held receives the parameter, otherwise a new one is made
    // with it (1461 when no handle can be made); the filter's own status is
    // passed on. Any other type id keeps the filter. A given noise function
    // is copied and used from then on; without one the object has none
    // until a Compute takes the filter's.
    void SetParameters(const CParameter* baseLineParameter, const CFunction* noiseFunction, double minNoise,
                       uint32_t* status);
    bool HasNoiseFunction() const { return m_bHaveNoiseFunction; }
    bool HasBaselineFunction() const { return m_bHaveBaselineFunction; }

    // 1424 without intensities, nothing changed. Otherwise the filter (when
    // one is held) runs on y in place without abscissa, and its result gives
    // the level, the baseline function and, unless the caller gave one, the
    // noise function; a failing filter or result leaves its status, which is
    // returned, and the run goes on. Without a noise function the table is
    // one segment at 0 with the level (1.0 without level); otherwise
    // segments of max(n / 100, 10) points, each valued by the noise function
    // at its midpoint min(start + length / 2, n), as a mass through the
    // transformator when one is given. The cursor is loaded with the first
    // segment.
    uint32_t Compute(std::vector<double>* y, TransformatorPtr transformator);
    // Compute over the calibrator's transformator.
    uint32_t ComputeWithCalibrator(std::vector<double>* y, const CCalibrator& calibrator);

    // The noise of a point index. Queries in ascending order move the cursor
    // forward: an index gets the value of the first segment whose start is
    // not below it, the last segment's beyond the last start. A query at or
    // below the start of the segment before the loaded one restarts from
    // the first segment, so that it gets the same value as in ascending
    // order. 0 before any Compute.
    double GetSegmentValue(uint32_t index);
    // Loads the first segment, when there is one.
    void ResetCursor();

    double GetMinNoise() const { return m_dMinNoise; }
    const std::vector<double>& GetSegmentValues() const { return m_vSegmentValues; }
    const std::vector<uint32_t>& GetSegmentStarts() const { return m_vSegmentStarts; }
    // The filter type id of the held filter; false without filter.
    bool GetFilterType(uint32_t& out) const;

private:
    void Load(size_t segment);
    void BuildSegments(size_t n, const TransformatorPtr& transformator, double level, bool haveLevel);

    std::unique_ptr<CFilter> m_pFilter;
    CFunction m_NoiseFunction;
    bool m_bHaveNoiseFunction = false;
    // The noise function came from SetParameters, not from a filter result.
    bool m_bNoiseFunctionGiven = false;
    CFunction m_BaselineFunction;
    bool m_bHaveBaselineFunction = false;
    double m_dMinNoise = 0.0;
    std::vector<double> m_vSegmentValues;
    std::vector<uint32_t> m_vSegmentStarts;
    uint32_t m_nCursorStart = 0;
    uint32_t m_nCursor = 0;
    double m_dCursorValue = 0.0;
};

} // namespace KORU::QOR
