// What the sum peak finders share: a spectrum is searched on its index axis
// by comparing the intensity sums of two sliding windows of w points left
// and right of a centre point, and the peaks found are measured (borders,
// areas, widths) and delivered column-wise in a CSumPeakFinderResult.
//
// CSumPeakFinderCore holds the finder's parameter set, its last result and
// every operation that does not depend on where the noise comes from: the
// seven slots of the finder base except SetData, the
// search sequence (one pass, or several over falling peak widths or rising
// resolutions merged into one result), the search limits, the window
// widths and width segments, the common part of detection, the four
// evaluations with their corrections and the copy-out into peak lists and
// sum results.
//
// Two points vary between the finders built on it, and the core leaves
// them to the derived class:
//   - the noise source: EstimateNoise fills the noise part of the search
//     state (a noise level and a noise function for the sum finder, a noise
//     estimation result for the ion-noise finder), RunDetector rates each
//     crest against it, and EvaluationNoise hands the noise to the
//     calibrated evaluations. These run once per search pass, never per
//     data point.
//   - the width cap: the largest peak width a mass width may give, as a
//     fraction of the spectrum's middle mass, fixed at construction (0.4 for
//     the sum finder).
// The choice of a base with virtual hooks over a template keeps one copy of
// the search code in the library; the hot loops (the window scan) are
// templates inside each detector and call nothing virtual per point.
//
// Status codes (1 is success): 1300 no calibration transformator where one
// is needed, 1302 a parameter of another type than 26, 1303 a result of
// another type than 1 or 4, 1304 no intensities, an empty or inverted index
// range, or width segments that do not fit the data. The statuses of the
// services called (baseline filters, width calculators, width segments)
// pass through unchanged.
//
// In the result columns -1.0 marks a value that was not determined; the
// copy into a peak list leaves such a field unset, and no correction or
// limit treats it as a number.
#pragma once

#include "toolbox/core/Function.h"
#include "toolbox/core/parameters/CalibrationSetting.h"
#include "toolbox/core/parameters/NoiseEstimation.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/peaks/finders/FinderBaseImp.h"
#include "toolbox/peaks/finders/area/Area.h"
#include "toolbox/peaks/finders/area/AreaWidth.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace KORU::QOR
{

inline constexpr uint32_t kSumFinderNoTransformator = 1300;
inline constexpr uint32_t kSumFinderWrongParameter = 1302;
inline constexpr uint32_t kSumFinderWrongResult = 1303;
inline constexpr uint32_t kSumFinderNoData = 1304;

// Everything one search pass needs besides the peak widths, fixed before
// detection and handed to detection and evaluation.
struct SSumSearchState
{
    static constexpr double kLargest = std::numeric_limits<double>::max();

    TransformatorPtr transformator;
    uint32_t n = 0;

    // The sum finder's noise: the level given by the parameter set or the
    // baseline filter, the noise used for thresholds, a noise function of
    // mass.
    bool hasNoiseLevel = false;
    double noiseLevel = 0.0;
    double noise = 0.0;
    bool hasNoiseFunction = false;
    CFunction noiseFunction;
    // The ion-noise finder's noise: its estimation result, made once per
    // search and used by every pass.
    std::unique_ptr<INoiseEstimationResult> noiseResult;

    bool hasBaselineFunction = false;
    CFunction baselineFunction;

    uint32_t first = 0;
    uint32_t last = 0;
    double massLow = -kLargest;
    double massHigh = kLargest;
    double minIntensity = -kLargest;
    double maxIntensity = kLargest;
    double snThreshold = 0.0;
};

// The segments of a searched index range: boundaries holds k + 1 data
// indexes (first to last), widths k half-windows in points.
struct SWidthSegments
{
    std::vector<uint32_t> boundaries;
    std::vector<uint32_t> widths;
};

class CSumPeakFinderCore : public CFinderBaseImp
{
public:
    CSumPeakFinderCore& operator=(const CSumPeakFinderCore& other);
    ~CSumPeakFinderCore() override;

    // 1302, nothing changed, for a parameter of another type id than 26;
    // else the parameter set is assigned through its assignment slot (the
    // noise parameter object is then shared with the caller's).
    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    void Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    // The stored spectrum is searched as a copy, so that a baseline filter
    // does not change it from one call to the next.
    bool FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status) override;
    void GetResult(CBasePeakFinderResult& result, uint32_t* status) override;
    // 1304 without x or y.
    void RefinePeaks(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status) override;

    // data[first] .. data[last] become the stored intensities and are
    // searched once with the two switches (flagA forced false by area
    // version 2). 1304 when first > last or last lies beyond the data.
    void SearchIntegerData(const std::vector<uint32_t>& data, uint32_t first, uint32_t last, uint32_t* status,
                           bool flagA, bool flagB);

    const CSumPeakFinderParameter& GetParameterSet() const { return m_Parameter; }
    const CSumPeakFinderResult& GetSumResult() const { return m_Result; }

    // --- The internal operations, public so that tests can run them one by
    // one on a finder whose parameter set they chose.

    // The two detection switches, then one pass or the multi-pass search.
    void RunSearch(const std::vector<double>* x, std::vector<double>* y, uint32_t* status,
                   CFunction* noiseOut);
    // PrepareSearch, DetectPeaks, EvaluatePeaks; the noise function goes to
    // noiseOut when given.
    void SearchOnce(const std::vector<double>* x, std::vector<double>* y, uint32_t* status, bool flagA,
                    bool flagB, CFunction* noiseOut);
    void SearchMultiPass(const std::vector<double>* x, std::vector<double>* y, uint32_t* status, bool flagA,
                         bool flagB, CFunction* noiseOut);

    // 1304 for no intensities (or more than a signed 32-bit index reaches);
    // else the transformator, the noise (EstimateNoise) and the limits.
    uint32_t PrepareSearch(const std::vector<double>* x, std::vector<double>* y, SSumSearchState& state,
                           bool flagA, bool flagB);
    void ApplySearchLimits(const std::vector<double>& y, SSumSearchState& state, bool flagA,
                           bool flagB) const;
    // The smallest and the mean of `samples` (at least 2) values of f at
    // equally spaced masses from that of index first to that of last; f at
    // the mass of first when first equals last.
    static double MinimumOverRange(const CFunction& f, const TransformatorPtr& t, uint32_t first,
                                   uint32_t last, uint32_t samples);
    static double MeanOverRange(const CFunction& f, const TransformatorPtr& t, uint32_t first, uint32_t last,
                                uint32_t samples);

    // A mass width as a half-window in points over the mean point spacing
    // of the spectrum, the width first capped at the width-cap fraction of
    // the middle mass; at least 1 and at most n / 2 + 1. Without a
    // transformator the width counts as points.
    uint32_t MassWidthToPoints(const TransformatorPtr& t, uint32_t n, double width) const;
    // Stores the peak width in points in the parameter set unless one is
    // set: from the resolution pair, the width-range triple or the peak
    // width (each scaled by factor, each needing a transformator), else 2.
    void DerivePeakWidthPoints(const TransformatorPtr& t, uint32_t n, double factor);
    // The width-range triple (0.1, 0.1, 2 when unset) cut into its segments
    // over first .. last; the stored peak width in points replaces every
    // segment's own. Status 1.
    uint32_t BuildWidthSegments(const TransformatorPtr& t, uint32_t first, uint32_t last, uint32_t n,
                                double factor, SWidthSegments& segments) const;

    // Clears the result, derives the width in points, builds the segments
    // over the searched range and runs the detector; then the baseline
    // function fills the baseline column.
    uint32_t DetectPeaks(const std::vector<double>& y, const SSumSearchState& state);

    // Conversions through the parameter set's transformator: 1, or 1300
    // without one (the output unchanged).
    uint32_t PositionToMass(double position, double& mass) const;
    uint32_t MassToPosition(double mass, double& position) const;
    // The mass column from the index column in one conversion.
    uint32_t FillMassColumn(CSumPeakFinderResult& result) const;

    uint32_t EvaluatePeaks(const std::vector<double>& y, const SSumSearchState& state, bool flagA,
                           bool flagB);
    uint32_t EvaluateAreaWidth(CSumPeakFinderResult& result, const std::vector<double>& y,
                               const TransformatorPtr& t, bool flagA, bool flagB);
    uint32_t EvaluateAtCentroidLevel(CSumPeakFinderResult& result, const TransformatorPtr& t,
                                     const std::vector<double>& y, bool flagA, bool flagB);
    uint32_t EvaluateCalibrated(CSumPeakFinderResult& result, const TransformatorPtr& t,
                                const std::vector<double>& y, double noise, bool flagA, bool flagB);
    uint32_t EvaluateCalibratedFlag2(CSumPeakFinderResult& result, const TransformatorPtr& t,
                                     const std::vector<double>& y, double noise, bool flagA, bool flagB);
    // Step 2 and 3 after the evaluation: the border-baseline correction
    // (area baseline modes 1 and 2) and the Gaussian height limit with the
    // signal-to-noise filter (the post threshold).
    void CorrectBorderBaseline(const std::vector<double>& y, const TransformatorPtr& t);
    void LimitToGaussianHeight();
    // The index area between two data indexes in mass units (times the mass
    // span of one point at the middle); 0.0 without a transformator.
    double PeakArea(const std::vector<double>& y, const TransformatorPtr& t, uint32_t left, uint32_t right);

    // Merges the peaks of `current` that the accumulated peaks do not cover
    // into `accumulated` (in ascending mass order, built in one pass), then
    // lets overlapping neighbours share a border.
    void MergeResults(CSumPeakFinderResult& accumulated, CSumPeakFinderResult& current,
                      const TransformatorPtr& t, const std::vector<double>& y, bool withAreas,
                      bool withWidths, bool withGoodness);

    // Rows first .. last of `source` into a peak list or a sum result; 1303
    // for any other result (left unchanged). Bounds are clamped to the rows
    // there are; an empty source copies no row.
    static uint32_t CopyRows(const CSumPeakFinderResult& source, int64_t first, int64_t last,
                             CBasePeakFinderResult& out);
    static void CopyRowsToPeakList(const CSumPeakFinderResult& source, int64_t first, int64_t last,
                                   CPeakFinderResult& out);
    static void CopyRowsToSumResult(const CSumPeakFinderResult& source, int64_t first, int64_t last,
                                    CSumPeakFinderResult& out);
    // The area, FWHM and border indexes an area-and-width record holds into
    // `row` of the result's columns, which must already hold the row; a
    // field the record lacks leaves its value as it is.
    static void StoreAreaWidth(const tagPeakFinderResult& record, size_t row, CSumPeakFinderResult& result);

    // The five pass values of a multi-pass search: resolutions R, 1.5 R, 2 R,
    // 3 R, 4 R when the resolution pair is set, else peak widths W, 0.66 W,
    // 0.5 W, 0.33 W, 0.25 W; empty when neither is set.
    static std::vector<double> MultiPassValues(const CSumPeakFinderParameter& parameter);

protected:
    explicit CSumPeakFinderCore(double widthCap);
    CSumPeakFinderCore(const CSumPeakFinderCore& other);

    // --- The noise source.
    // Fills the noise of the state (and the baseline function); may run the
    // baseline filter on y. Returns a status.
    virtual uint32_t EstimateNoise(const std::vector<double>* x, std::vector<double>& y,
                                   SSumSearchState& state) = 0;
    // Appends one row per accepted peak to m_Result; returns a status.
    virtual uint32_t RunDetector(const std::vector<double>& y, const SWidthSegments& segments,
                                 const SSumSearchState& state) = 0;
    // The noise handed to the calibrated evaluations.
    virtual double EvaluationNoise(const SSumSearchState& state) const = 0;
    // With flagB the calibrated evaluations keep the width that the
    // area-and-width calculator wrote instead of the analysed one.
    virtual bool KeepsCalculatedWidth() const { return false; }
    // The x vector stored by SetData, or null.
    virtual const std::vector<double>* StoredX() const { return nullptr; }

    // Runs the baseline filter that the parameter set's baseline parameter
    // selects (none for other types: status 1, result untouched), creating
    // the handle or reusing one of the same filter type.
    uint32_t RunBaselineFilter(const std::vector<double>* x, std::vector<double>& y, CBaseLineResult& result,
                               bool& ran);

    // The parameter set's calibration transformator; empty without one.
    TransformatorPtr ParameterTransformator() const;

    // The peak top near a row's peak position: the first largest intensity
    // within the half-window h of points, when p - h is not negative.
    static int32_t TopNear(const std::vector<double>& y, uint32_t position, uint32_t h);

    CSumPeakFinderParameter m_Parameter;
    CSumPeakFinderResult m_Result;
    // The peak tops of the sum-intensity mode, which stand in the intensity
    // column while the area-and-width calculator runs; empty otherwise.
    std::vector<double> m_PeakTops;
    std::vector<double> m_YData;
    // Null until a search needs a baseline filter; a copy starts without.
    std::unique_ptr<CFilter> m_pBaselineFilter;
    std::unique_ptr<CAreaWidth> m_pAreaWidth;
    CArea m_Area;

private:
    // What the centroid evaluations share: the analysis level, the
    // half-window of the top search, the number of points and whether the
    // calculated width stays.
    struct SCentroidSettings
    {
        double level = 0.0;
        uint32_t halfWindow = 1;
        uint32_t n = 0;
        bool keepWidth = false;
    };
    SCentroidSettings CentroidSettings(const std::vector<double>& y, bool flagB) const;
    // An analysed peak into a row: the mass of its centroid, its height, its
    // borders, the area between them (flagA) and the mass span of its width
    // in points (flagB; left as it is with keepWidth).
    void StoreAnalysedPeak(CSumPeakFinderResult& result, size_t row, double centroid, double height,
                           double left, double right, double widthPoints, const TransformatorPtr& t,
                           const std::vector<double>& y, bool flagA, bool flagB, bool keepWidth);

    // The segments that the resolution pair (its resolution times
    // resolutionScale) or else the width-range triple (its widths times
    // widthFactor) give over first .. last, with the status of the tool
    // that cut them; 0 when neither is set.
    uint32_t SegmentsFromSettings(const TransformatorPtr& t, uint32_t first, uint32_t last, uint32_t n,
                                  double resolutionScale, double widthFactor, SWidthSegments& segments) const;
    // One segment first .. last of the stored width in points (2 when it is
    // unset or below 1).
    SWidthSegments StoredWidthSegment(uint32_t first, uint32_t last) const;
    // The evaluation's segments over the whole spectrum: twice the
    // resolution, the width range at factor 0.5, else one segment of half
    // the peak width.
    SWidthSegments EvaluationSegments(const TransformatorPtr& t, uint32_t n) const;
    // Recomputes the area of a row between its borders (index area times the
    // span of one point at its mass).
    void RecomputeArea(CSumPeakFinderResult& result, size_t row, const TransformatorPtr& t,
                       const std::vector<double>& y);

    double m_dWidthCap;
};

} // namespace KORU::QOR
