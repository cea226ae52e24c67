// The convex-hull baselines: the lower convex hull of the smoothed
// intensities, arched and reduced to anchors (ConvexHull.h), subtracted from
// y in place.
//   version 1  type 6, parameter type id 5: stiffness Option1 (0.8), a box
//              smoothing of half-width trunc(10 s^2 + 1.01) over the whole
//              spectrum, a natural cubic spline through the anchors; the
//              result is never written;
//   version 2  type 21, parameter type id 6: stiffness 0.8, interval ends
//              moved off zero runs, box smoothing of half-width 4 over the
//              interval, thinned anchors, an Akima baseline function kept
//              in the result with the noise of the first histogram noise
//              estimator;
//   version 3  type 22, parameter type id 7: as version 2 with the
//              stiffness Option1, the hull refined from a segment stack, the
//              thinning's 0.99999999 rule and the estimator that the
//              histogram-noise settings choose.
// A refusal inside the worker (the box smoothing's 1902 for a range of no
// more points than its half-width, a function, Akima slope or evaluation
// status) restores y from the worker's input copy; version 1 reports that
// status, versions 2 and 3 go on with their noise estimate.
#pragma once

#include "toolbox/filters/FilterBaseImp.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/filters/baselines/ConvexHull.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// y missing.
inline constexpr uint32_t kHullMissingY = 1903;
// Fewer than three points, x and y of different lengths, a range that
// starts at or beyond the data or not before its end, or an x axis without
// a linear calibration.
inline constexpr uint32_t kHullBadRange = 1904;

// The arrays of one hull baseline run: the hull's and the input copy. A
// caller that runs hull baselines again and again may keep them (SetWork),
// so that their memory is reused.
struct SHullBaseLineWork
{
    SHullWork hull;
    std::vector<double> input;
};

class CConvexHullBaseLineBase : public CBaseLineFilterImp
{
public:
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;

    // The arrays to work in from now on (the filter's own with null); they
    // must outlive every later run.
    void SetWork(SHullBaseLineWork* work)
    {
        m_pWork = work != nullptr ? work : &m_OwnWork;
        m_Hull.SetWork(&m_pWork->hull);
    }

    double GetCurvatureDivisor() const { return m_Hull.GetCurvatureDivisor(); }
    int32_t GetLongSegmentLimit() const { return m_Hull.GetLongSegmentLimit(); }
    const LinearTransformatorPtr& GetTransformator() const { return m_Transformator; }

protected:
    CConvexHullBaseLineBase() = default;

    // The stiffness the version reads (0.8 unless Option1 is set).
    virtual double Stiffness() const;
    // Corrects y over start .. start + count - 1; returns 1 or the refusal
    // (y restored).
    virtual uint32_t SubtractBaseLine(const std::vector<double>& x, std::vector<double>& y, int32_t start,
                                      int32_t count) = 0;
    // The noise estimate on the corrected spectrum over the range's x values;
    // returns the filter's status. Version 1 has none.
    virtual uint32_t EstimateNoise(const std::vector<double>& x, const std::vector<double>& y, double startValue,
                                   double endValue, uint32_t workerStatus);

    CConvexHullConstruction m_Hull;
    LinearTransformatorPtr m_Transformator;
    SHullBaseLineWork m_OwnWork;
    SHullBaseLineWork* m_pWork = &m_OwnWork;
};

class CConvexHullBaseLineImp : public CConvexHullBaseLineBase
{
public:
    CConvexHullBaseLineImp();

protected:
    uint32_t SubtractBaseLine(const std::vector<double>& x, std::vector<double>& y, int32_t start,
                              int32_t count) override;
};

// The worker that versions 2 and 3 share.
class CConvexHullBaseLineExtended : public CConvexHullBaseLineBase
{
public:
    // Moves an interval end that sits on an exact 0.0 in direction d (+1 or
    // -1) past the zero run and up the first rise to the next local maximum,
    // never beyond limit.
    static int32_t MoveOffZeroRun(const std::vector<double>& y, int32_t i, int32_t limit, int32_t d);

protected:
    uint32_t SubtractBaseLine(const std::vector<double>& x, std::vector<double>& y, int32_t start,
                              int32_t count) override;
    virtual void ReadOptions(bool& clipNegative, double& minAnchorDistance) const = 0;
    virtual EHullForm Form() const = 0;
};

} // namespace KORU::QOR
