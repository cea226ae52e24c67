// The correlation-enhanced peak finder (finder type 7). It detects nothing
// itself: a fixed chain of filters (convex-hull baseline, autocorrelation,
// convex-hull baseline with its histogram noise, Gaussian smoothing)
// enhances the spectrum, the sum peak finder (type 4) searches the enhanced
// intensities against the noise of the second baseline, and the peaks then
// take their intensities from the lightly smoothed unfiltered spectrum (or
// from the enhanced one, with the parameter's switch) and a Gaussian area.
//
// Statuses: 1300 FindPeakAtMass without a calibration; 1440 Find without a
// calibration; 1442 a parameter of another type than 46; 1443 a result that
// is neither a peak list nor a sum result; 1444 no intensities. Filter
// statuses do not stop the search; the sum finder's pass through.
//
// Positions: the given x when it holds one value per intensity, else the
// calibration's masses of the indexes. FindPeakAtMass searches a copy of
// the stored intensities once and answers from that search until the next
// SetParameter, SetData or Find.
#pragma once

#include "toolbox/core/parameters/CorrEnhPeakFinderParameter.h"
#include "toolbox/filters/baselines/ConvexHullBaseLine.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderBaseImp.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

inline constexpr uint32_t kCorrEnhPeakFinderType = 7;

inline constexpr uint32_t kCorrEnhNoTransformatorAtMass = 1300;
inline constexpr uint32_t kCorrEnhNoTransformator = 1440;
inline constexpr uint32_t kCorrEnhWrongParameter = 1442;
inline constexpr uint32_t kCorrEnhWrongResult = 1443;
inline constexpr uint32_t kCorrEnhNoIntensities = 1444;

// The chain's filter types and fixed settings.
struct SCorrEnhChain
{
    static constexpr uint32_t kHullType = 21;
    static constexpr uint32_t kAutoCorrType = 15;
    static constexpr uint32_t kGaussType = 2;
    static constexpr int32_t kAutoCorrWidth = 3;
    static constexpr double kAutoCorrMassWidth = 0.3;
    static constexpr uint64_t kNoiseSegments = 8;
    static constexpr int32_t kEnhancingSigma = 10;
    static constexpr int32_t kEnhancingWidthFactor = 10;
    static constexpr double kEnhancingRangeEnd = 200.0;
    static constexpr int32_t kFinalSigma = 4;
    static constexpr int32_t kFinalWidthFactor = 4;
    static constexpr double kSearchPeakWidth = 0.25;
    static constexpr uint32_t kSearchAreaVersion = 1;
};

class CCorrEnhPeakFinderImp : public CFinderBaseImp
{
public:
    CCorrEnhPeakFinderImp() = default;
    explicit CCorrEnhPeakFinderImp(const CCorrEnhPeakFinderParameter& parameter);
    CCorrEnhPeakFinderImp(const CCorrEnhPeakFinderImp& other) = default;
    CCorrEnhPeakFinderImp& operator=(const CCorrEnhPeakFinderImp& other) = default;
    ~CCorrEnhPeakFinderImp() override;

    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    // Stores x and y when given and forgets the search of the stored data.
    void SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status) override;
    // The caller's y holds the enhanced intensities afterwards.
    void Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    // The peak nearest the mass within 0.15 + 1 % of it on either side (the
    // earlier record on ties).
    bool FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status) override;
    void GetResult(CBasePeakFinderResult& result, uint32_t* status) override;
    std::unique_ptr<CFinderBaseImp> Clone() const override { return CloneFinder(*this); }

    const CPeakFinderResult& GetPeakList() const { return m_Result; }

protected:
    uint32_t CopyOut(const CPeakFinderResult& peaks, CBasePeakFinderResult& out) const;

    // Arrays of the chain kept from one search to the next, so that their
    // memory is reused; a copy of the finder starts without them.
    struct SWork
    {
        SWork() = default;
        SWork(const SWork&) {}
        SWork& operator=(const SWork&) { return *this; }

        SHullBaseLineWork hull; // both hull baselines, one after the other
        std::vector<double> unfiltered;
        std::vector<double> positions;
        // The sum finder of the search, when the finder table makes the
        // library's own class for its type.
        std::unique_ptr<CFinder> search;
    };

    CCorrEnhPeakFinderParameter m_Parameter;
    CPeakFinderResult m_Result;
    SWork m_Work;
    std::vector<double> m_YData;
    std::vector<double> m_XData;
    bool m_SearchDone = false;
};

} // namespace KORU::QOR
