// The enhanced sum peak finder (finder type 5): the peak-shape scan of
// PeakShapeSettings.h over the window sums of the intensities, with the
// noise and baseline from the parameter set's shape function or its second
// baseline parameter, the search limits, optional width segments, areas and
// widths by the area-and-width calculator, a goodness per peak, baseline
// values and the limits on the number and height of peaks. The finder
// never reads an x vector: positions come from the calibration of the
// parameter set.
//
// Statuses: 1304 empty intensities; 1400 no calibration where one is needed
// (FindPeakAtMass, the evaluation, width segments); 1401 the evaluation
// finds no peak width; 1402 a parameter of another type than 27; 1403 a
// result that is neither a peak list nor a sum result; 1404 no intensities;
// 1407, 1409, 1410 from the scan. The statuses of the baseline filter and
// the area-and-width calculator pass through.
//
// Find runs the baseline filter on the caller's vector in place;
// FindPeakAtMass searches a copy of the stored intensities, so that the
// filter does not act on them again at every call.
#pragma once

#include "toolbox/filters/Filter.h"
#include "toolbox/peaks/finders/EnhSumPeakFinderParameter.h"
#include "toolbox/peaks/finders/FinderBaseImp.h"
#include "toolbox/peaks/finders/PeakShapeSettings.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace KORU::QOR
{

inline constexpr uint32_t kEnhSumPeakFinderType = 5;

inline constexpr uint32_t kEnhSumNoTransformator = 1400;
inline constexpr uint32_t kEnhSumNoPeakWidth = 1401;
inline constexpr uint32_t kEnhSumWrongParameter = 1402;
inline constexpr uint32_t kEnhSumWrongResult = 1403;
inline constexpr uint32_t kEnhSumNoIntensities = 1404;
inline constexpr uint32_t kEnhSumEmptyIntensities = 1304;

// What the operations of one search hand each other.
struct SEnhSumSearchState
{
    static constexpr double kLargest = std::numeric_limits<double>::max();

    Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator> transformator;
    uint32_t n = 0;
    bool hasLevel = false;
    double level = 0.0;
    double noise = 0.0;
    bool hasNoiseFunction = false;
    CFunction noiseFunction;
    bool hasBaseline = false;
    CFunction baselineFunction;
    int64_t first = 0;
    int64_t last = 0;
    double massLow = -kLargest;
    double massHigh = kLargest;
    double minIntensity = -kLargest;
    double maxIntensity = kLargest;
    double basePeak = -kLargest;
};

class CEnhSumPeakFinderImp : public CFinderBaseImp
{
public:
    CEnhSumPeakFinderImp() = default;
    explicit CEnhSumPeakFinderImp(const CEnhSumPeakFinderParameter& parameter);
    // The options of the scan (not its buffer and model), the parameter set
    // and the result; the stored intensities and the baseline filter are not
    // copied.
    CEnhSumPeakFinderImp(const CEnhSumPeakFinderImp& other);
    CEnhSumPeakFinderImp& operator=(const CEnhSumPeakFinderImp& other);
    ~CEnhSumPeakFinderImp() override;

    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    // Stores y when given; x and the status are not touched.
    void SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status) override;
    void Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    // A search of the stored intensities, then the peak nearest the mass
    // within 0.15 mass units on either side (the earlier row on ties).
    bool FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status) override;
    // The peaks of the last search into a peak list or a sum result (1403
    // for any other class); before any search status 1 and the caller's
    // object untouched, after a search that found nothing an empty result.
    void GetResult(CBasePeakFinderResult& result, uint32_t* status) override;
    std::unique_ptr<CFinderBaseImp> Clone() const override { return CloneFinder(*this); }

    void AssignParameter(const CEnhSumPeakFinderParameter& parameter) { m_Parameter.Assign(parameter); }
    void CopyParameterTo(CEnhSumPeakFinderParameter& out) const { out.Assign(m_Parameter); }
    const CEnhSumPeakFinderParameter& GetParameter() const { return m_Parameter; }
    const CSumPeakFinderResult& GetSumResult() const { return m_Result; }

    // --- The internal operations, public so that tests can run them.
    uint32_t EstimateNoise(std::vector<double>& y, SEnhSumSearchState& state);
    // The index range from the mass range, both ends clamped into [0, n - 1],
    // and the intensity limits.
    void ApplySearchLimits(SEnhSumSearchState& state) const;
    uint32_t SearchRange(const std::vector<double>& y, int64_t first, int64_t last, SEnhSumSearchState& state,
                         int64_t previousEnd);
    uint32_t SearchWidthSegments(const std::vector<double>& y, SEnhSumSearchState& state);
    uint32_t EvaluateAreaWidth(const std::vector<double>& y, const SEnhSumSearchState& state);
    uint32_t CopyRows(CBasePeakFinderResult& out, int64_t first, int64_t last) const;
    void CopyRowsToPeakList(CPeakFinderResult& out, int64_t first, int64_t last) const;
    void CopyRowsToSumResult(CSumPeakFinderResult& out, int64_t first, int64_t last) const;
    // 0.0 without a calibration.
    double MassToPosition(double mass) const;

protected:
    tagPeakShapeSettings m_PeakShapeSettings;
    CEnhSumPeakFinderParameter m_Parameter;
    CSumPeakFinderResult m_Result;
    std::unique_ptr<CFilter> m_pBaselineFilter;
    std::vector<double> m_YData;
    // Whether a search has replaced the result.
    bool m_bSearched = false;

    uint32_t Search(std::vector<double>& y);
    // Removes the rows below the relative threshold of the base peak.
    void ApplyRelativeThreshold(double basePeak);
    void FillGoodness();
};

} // namespace KORU::QOR
