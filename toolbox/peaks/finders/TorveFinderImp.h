// The folder-format peak finder (finder type 6). It needs no positions: it
// works on the intensities alone and takes masses, search bounds and widths
// from the calibration of its parameter when there is one. A search removes
// the baseline of the caller's intensities in place (when the parameter
// carries a baseline parameter), takes the noise per segment from its
// baseline and noise object, walks the searched range from left to right
// alternating between peak tops and the valleys after them, centroids each
// top by a parabola through its three top points or by the toolbox's peak
// analysis, records the peaks above the thresholds, and then limits the
// list, computes areas and widths, drops peaks below a relative threshold
// and fills the border intensities.
//
// The walk (TorvePeakWalk.cpp) steps past a top once the intensity has
// fallen more than k times the noise below it, and past a valley once it
// has risen more than k times the noise above it; k is the signal-to-noise
// threshold (3 when unset) times the parameter's optional factor.
#pragma once

#include "toolbox/core/CentralService.h"
#include "toolbox/core/parameters/TorvePeakFinderParameter.h"
#include "toolbox/filters/BaseLineNoiseHandling.h"
#include "toolbox/peaks/finders/FinderBaseImp.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace KORU::QOR
{

// FindPeakAtMass: the parameter carries no calibration.
inline constexpr uint32_t kTorveNoCalibration = 1300;
// Find: an intensity correction is set but there is no calibration.
inline constexpr uint32_t kTorveCorrectionWithoutCalibration = 1420;
// SetParameter: the parameter is not of type 30.
inline constexpr uint32_t kTorveWrongParameter = 1422;
// GetResult and FindPeakAtMass: the result is neither a peak list nor a sum
// result.
inline constexpr uint32_t kTorveWrongResult = 1423;
// Find and SetData: no intensities.
inline constexpr uint32_t kTorveNoIntensities = 1424;
// Find: the peak list cannot be grown.
inline constexpr uint32_t kTorveListNotGrown = 1425;

class CTorveFinderImp final : public CFinderBaseImp
{
public:
    static constexpr uint32_t kFinderType = 6;

    CTorveFinderImp();
    // Adopts the parameter without the type check, as SetParameter does.
    CTorveFinderImp(const CTorvePeakFinderParameter& parameter, uint32_t* status);
    CTorveFinderImp(const CTorveFinderImp& other) = default;

    // 1422 for another parameter class. Otherwise the parameter is copied
    // and the baseline and noise object set up from it (1461 when its
    // baseline filter cannot be made); the last result stays.
    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    // Copies of y and, when given, of x for FindPeakAtMass; 1424 without y,
    // the stored vectors then unchanged.
    void SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status) override;
    // Searches y (x is not read); 1424 without y, the last result then
    // unchanged. With a baseline parameter y is baseline-corrected in place.
    void Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    // The peak nearest to the mass within 0.15 + 1 % of it in a search of
    // the stored intensities, made once and reused until SetParameter,
    // SetData or Find; the stored intensities are not changed. 1300 without
    // calibration, 1423 for a result of another class; false with status 1
    // when no peak lies in the window.
    bool FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status) override;
    void GetResult(CBasePeakFinderResult& result, uint32_t* status) override;
    std::unique_ptr<CFinderBaseImp> Clone() const override { return CloneFinder(*this); }

    const CPeakFinderResult& GetPeakList() const { return m_Result; }
    const CTorvePeakFinderParameter& GetParameter() const { return m_Parameter; }

    // --- The walk, by slice index (0 = the first point of the searched
    // range, `from` in the whole spectrum), over the slice y[from] ..
    // y[from + count - 1]. Public so that each rule can be checked alone.
    struct SWalkRange
    {
        const std::vector<double>* y;
        TransformatorPtr transformator;
        size_t from;
        size_t count;
        // The walk factor k.
        double factor;
    };
    // The next top at or after start, or none.
    std::optional<size_t> FindTop(const SWalkRange& range, size_t start);
    // The valley after the top at start, or none.
    std::optional<size_t> FindValley(const SWalkRange& range, size_t start);
    // The vertex of the parabola through three points; the middle point
    // itself when they lie on a line.
    static void ParabolaVertex(double x1, double x2, double x3, double y1, double y2, double y3,
                               double* position, double* height);
    // Slice positions. False when the intensity does not fall to 90 % of the
    // height within 15 points beyond either border, or rises above 105 % of
    // it within 5 points of the centroid.
    bool CheckPeakShape(const SWalkRange& range, double centroid, double height, double left,
                        double right) const;
    // Records one peak; slice positions in, data positions recorded.
    uint32_t AddPeak(const SWalkRange& range, uint32_t peakIndex, double centroid, double height,
                     double leftEnd, double rightEnd, double leftBorder, double rightBorder, bool* added);
    // The first smallest intensity from start to the end of the slice
    // (start itself when it is the last point); none when start lies
    // outside the slice or the slice outside y.
    static std::optional<size_t> MinimumPosition(const SWalkRange& range, size_t start);
    // The number of peaks recorded; `foundTop` false when the range has no
    // top at all (the status then stays as it was).
    uint32_t WalkPeaks(const SWalkRange& range, uint32_t* status, bool* foundTop);

private:
    struct STop
    {
        double centroid = 0.0;
        double height = 0.0;
        // The analysis' cut-level crossings (borders) and half-height
        // crossings (ends); analysis mode only.
        double leftBorder = 0.0;
        double rightBorder = 0.0;
        double leftEnd = 0.0;
        double rightEnd = 0.0;
    };

    // From start on: `moves` (new value, extreme) says when the running
    // extreme moves to the new point, `ends` (extreme, new value, k times
    // the noise, position of the extreme) when the walk stops at it.
    template <class Moves, class Ends>
    std::optional<size_t> Walk(const SWalkRange& range, size_t start, Moves moves, Ends ends);
    void AdoptParameter(const CTorvePeakFinderParameter& parameter, uint32_t* status);
    STop MeasureTop(const SWalkRange& range, size_t top, double base, CCentralService& service) const;
    uint32_t EvaluateAreasAndWidths(const std::vector<double>& y, bool computeArea, bool computeWidth);
    void ApplyRelativeThreshold();
    double Noise(size_t index) { return m_Noise.GetSegmentValue(static_cast<uint32_t>(index)); }

    CTorvePeakFinderParameter m_Parameter;
    CPeakFinderResult m_Result;
    std::vector<double> m_StoredY;
    std::vector<double> m_StoredX;
    std::vector<double> m_Uncorrected;
    bool m_HasBaseline = false;
    CBaseLineNoiseHandling m_Noise;
    bool m_Searched = false;
    // Chosen once per search: the peak analysis for the centroids.
    bool m_bAnalysisMode = false;
};

} // namespace KORU::QOR
