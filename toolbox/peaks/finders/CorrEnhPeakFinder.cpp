#include "toolbox/peaks/finders/CorrEnhPeakFinder.h"

#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/FilterFactory.h"
#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/baselines/ConvexHullVersions.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/filters/smoothing/WindowFilters.h"
#include "toolbox/numerics/PointThreads.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderFactory.h"
#include "toolbox/peaks/finders/NearestPeak.h"
#include "toolbox/peaks/finders/SumPeakFinder.h"
#include "toolbox/peaks/results/PeakKeys.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace KORU::QOR
{

namespace
{

constexpr double kWindowFixed = 0.15;
constexpr double kWindowRelative = 0.01;

// A handle of the type with the parameter; the status of SetParameter.
std::unique_ptr<CFilter> MakeFilter(uint32_t type, const CParameter& parameter, uint32_t* status)
{
    auto filter = std::make_unique<CFilter>(type);
    filter->SetParameter(parameter, status);
    return filter;
}

// The chain's first step: the version-2 hull baseline without its noise
// estimate. The chain reads only the noise of its third step; the first
// one's estimate (local maxima of the whole spectrum, sorted segments) would
// be thrown away.
class CBaseLineOnlyHull final : public CConvexHullBaseLineV2Imp
{
protected:
    uint32_t EstimateNoise(const std::vector<double>&, const std::vector<double>&, double, double,
                           uint32_t workerStatus) override
    {
        return workerStatus;
    }
};

// The object that `make` creates when it is of the library's own class T,
// else none (also when `make` throws).
template <class T, class Make> std::unique_ptr<T> OwnClass(Make make)
{
    decltype(make()) imp;
    try
    {
        imp = make();
    }
    catch (...)
    {
        return nullptr;
    }
    const auto* made = imp.get();
    if (made == nullptr || typeid(*made) != typeid(T))
    {
        return nullptr;
    }
    return std::unique_ptr<T>(static_cast<T*>(imp.release()));
}

// The library's own filter of the type when the filter table makes that
// class for it, else none: a step may then take that class's cheaper form,
// while a filter class registered in its place runs through its handle.
template <class T> std::unique_ptr<T> OwnFilterClass(uint32_t type)
{
    return OwnClass<T>([type] { return CreateFilterImplementation(type); });
}

// The finder that searches the enhanced intensities: the kept one when the
// finder table makes the library's own sum finder for the type (a search
// sets its whole parameter and starts its result afresh, and its arrays are
// reused from one search to the next), else `fresh`, so that a class
// registered in its place runs as it is registered at each search.
CFinder& SearchFinder(std::unique_ptr<CFinder>& kept, CFinder& fresh)
{
    if (!OwnClass<CSumPeakFinderImp>([] { return CreateFinderImplementation(kSumPeakFinderType); }))
    {
        return fresh;
    }
    if (!kept)
    {
        kept = std::make_unique<CFinder>(kSumPeakFinderType);
    }
    return *kept;
}

// The first hull, with the status a filter handle gives: a thrown error is
// the filter's exception status, and the chain goes on. The library's own
// class works in the finder's arrays.
void SubtractFirstHull(const CParameter& parameter, const std::vector<double>* x, std::vector<double>* y,
                       SHullBaseLineWork& work, uint32_t* status)
{
    if (!OwnFilterClass<CConvexHullBaseLineV2Imp>(SCorrEnhChain::kHullType))
    {
        MakeFilter(SCorrEnhChain::kHullType, parameter, status)->Filter(x, y, status);
        return;
    }
    try
    {
        CBaseLineOnlyHull hull;
        hull.SetWork(&work);
        hull.SetParameter(parameter, status);
        hull.Filter(x, y, status);
    }
    catch (...)
    {
        *status = kFilterException;
    }
}

// The third step, the hull with its noise estimate, and its result, with
// the statuses a filter handle gives (made, run, result read). The
// library's own class works in the finder's arrays; another class
// registered for the type runs through its handle.
void SubtractNoiseHull(const CParameter& parameter, const std::vector<double>* x, std::vector<double>* y,
                       SHullBaseLineWork& work, CBaseLineResult& baseline, uint32_t* status)
{
    std::unique_ptr<CConvexHullBaseLineV2Imp> own = OwnFilterClass<CConvexHullBaseLineV2Imp>(SCorrEnhChain::kHullType);
    if (!own)
    {
        const std::unique_ptr<CFilter> third = MakeFilter(SCorrEnhChain::kHullType, parameter, status);
        third->Filter(x, y, status);
        third->GetResult(baseline, status);
        return;
    }
    own->SetWork(&work);
    const auto guarded = [status](const auto& call)
    {
        try
        {
            call();
        }
        catch (...)
        {
            *status = kFilterException;
        }
    };
    guarded([&] { own->SetParameter(parameter, status); });
    guarded([&] { own->Filter(x, y, status); });
    guarded([&] { own->GetResult(baseline, status); });
}

// The light smoothing of the reported intensities, at the points the peak
// records read (centres and borders) alone: there the values are the
// smoothing filter's, and no other point of y is read afterwards. The status
// is the filter's, as a filter handle gives it. Another class registered for
// the smoothing type runs through the chain's handle over the whole of y.
void SmoothAtPeaks(CFilter& handle, const CGaussParameter& parameter, const std::vector<double>* positions,
                   const CPeakFinderResult& peaks, std::vector<double>& y, uint32_t* status)
{
    std::unique_ptr<CGaussSmoothImp> own = OwnFilterClass<CGaussSmoothImp>(SCorrEnhChain::kGaussType);
    if (!own)
    {
        handle.SetParameter(parameter, status);
        handle.Filter(positions, &y, status);
        return;
    }
    std::vector<size_t> points;
    size_t point = 0;
    for (const tagPeakFinderResult& peak : peaks.GetPeaks())
    {
        // Every position a record may be read at, whether its flag is set
        // or not: a point smoothed and not read changes nothing.
        for (const double position : {peak.m_dLeftIndex, peak.m_dRightIndex, peak.m_dIndex})
        {
            if (PointAt(position, y.size(), point))
            {
                points.push_back(point);
            }
        }
        const auto index = static_cast<int32_t>(peak.m_nIndex);
        if (index >= 0 && static_cast<size_t>(index) < y.size())
        {
            points.push_back(static_cast<size_t>(index));
        }
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    std::vector<double> values;
    try
    {
        own->SetParameter(parameter, status);
        own->SmoothedAt(y, points, values, status);
    }
    catch (...)
    {
        *status = kFilterException;
        return;
    }
    for (size_t k = 0; k < points.size(); ++k)
    {
        y[points[k]] = values[k];
    }
}

} // namespace

CCorrEnhPeakFinderImp::CCorrEnhPeakFinderImp(const CCorrEnhPeakFinderParameter& parameter)
{
    m_Parameter.Assign(parameter);
}

CCorrEnhPeakFinderImp::~CCorrEnhPeakFinderImp() = default;

void CCorrEnhPeakFinderImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    *status = 1;
    const auto* finderParameter = ParameterOfType<CBaseFinderParameter>(parameter, CCorrEnhPeakFinderParameter::kTypeId, kCorrEnhWrongParameter, status);
    if (finderParameter == nullptr)
    {
        return;
    }
    m_SearchDone = false;
    m_Parameter.Assign(*finderParameter);
}

void CCorrEnhPeakFinderImp::SetData(const std::vector<double>* x, const std::vector<double>* y,
                                    uint32_t* status)
{
    if (x != nullptr)
    {
        m_XData = *x;
    }
    if (y != nullptr)
    {
        m_YData = *y;
    }
    // New data are searched anew, not answered from the old search.
    m_SearchDone = false;
    *status = 1;
}

void CCorrEnhPeakFinderImp::Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    const CSearchStatusRecorder recorder(*this, status);
    if (x != nullptr && x != &m_XData)
    {
        m_XData = *x;
    }
    if (y == nullptr)
    {
        *status = kCorrEnhNoIntensities;
        return;
    }
    std::vector<double>& y0 = m_Work.unfiltered;
    y0.resize(y->size());
    CopyOnThreads(y->data(), y->size(), y0.data());
    *status = 1;
    MarkResultReplaced();
    m_Result.Resize(0);
    m_Result.SetSorted(false);
    m_SearchDone = false;

    TransformatorPtr t;
    if (!m_Parameter.GetCalibrationTransformator(t) || !t)
    {
        *status = kCorrEnhNoTransformator;
        return;
    }
    // Positions that do not match the intensities one to one are not used.
    // The conversion sizes the kept vector itself (without filling it
    // first when it is long enough already).
    std::vector<double>& computed = m_Work.positions;
    const std::vector<double>* positions = x;
    if (x == nullptr || x->empty() || x->size() != y->size())
    {
        if (y->empty())
        {
            computed.clear();
        }
        else
        {
            t->IndexRangeToMasses(0, static_cast<int32_t>(y->size() - 1), computed);
        }
        positions = &computed;
    }

    CConvexHullV2BaseLineParameter hull;
    hull.SetCalibrationTransformator(t);
    CAutoCorrParameter autoCorr;
    autoCorr.SetCalibrationTransformator(t);
    autoCorr.SetWidth(SCorrEnhChain::kAutoCorrWidth);
    autoCorr.SetPeakWidth(SCorrEnhChain::kAutoCorrMassWidth);
    CConvexHullV2BaseLineParameter noiseHull;
    noiseHull.SetCalibrationTransformator(t);
    noiseHull.SetNoiseMaxSegments(SCorrEnhChain::kNoiseSegments);
    noiseHull.SetNoiseLogarithmic(true);
    CGaussParameter gauss;
    gauss.SetCalibrationTransformator(t);
    gauss.SetSigma(SCorrEnhChain::kEnhancingSigma);
    gauss.SetWidthFactor(SCorrEnhChain::kEnhancingWidthFactor);
    gauss.SetRangeEnd(SCorrEnhChain::kEnhancingRangeEnd);

    // No filter status stops the chain: its effect is on the data the sum
    // finder then searches.
    const std::unique_ptr<CFilter> second = MakeFilter(SCorrEnhChain::kAutoCorrType, autoCorr, status);
    CBaseLineResult baseline;
    SubtractFirstHull(hull, positions, y, m_Work.hull, status);
    second->Filter(positions, y, status);
    SubtractNoiseHull(noiseHull, positions, y, m_Work.hull, baseline, status);
    const std::unique_ptr<CFilter> smoothing = MakeFilter(SCorrEnhChain::kGaussType, gauss, status);
    smoothing->Filter(positions, y, status);

    CFunction noise;
    baseline.GetNoiseFunction(noise);

    CSumPeakFinderParameter search;
    search.SetOption5Function(noise);
    search.SetOption3(SCorrEnhChain::kSearchAreaVersion);
    search.SetPeakWidth(SCorrEnhChain::kSearchPeakWidth);
    double threshold = 1.0;
    m_Parameter.GetThreshSN(threshold);
    search.SetThreshSN(threshold);
    search.SetCalibrationTransformator(t);

    CFinder fresh(kSumPeakFinderType);
    CFinder& finder = SearchFinder(m_Work.search, fresh);
    finder.SetParameter(search, status);
    if (*status == 1)
    {
        finder.Find(positions, y, status);
    }
    if (*status == 1)
    {
        finder.GetResult(m_Result, status);
    }
    if (*status != 1)
    {
        return;
    }

    bool enhanced = false;
    m_Parameter.GetSwitch1(enhanced);
    if (!enhanced)
    {
        gauss.SetSigma(SCorrEnhChain::kFinalSigma);
        gauss.SetWidthFactor(SCorrEnhChain::kFinalWidthFactor);
        gauss.SetRangeEnd(positions->empty() ? 0.0 : positions->back());
        SmoothAtPeaks(*smoothing, gauss, positions, m_Result, y0, status);
        m_Result.FillBorderIntensities(&y0);
        m_Result.SetIntensitiesFromData(&y0);
    }
    else
    {
        m_Result.FillBorderIntensities(y);
        m_Result.SetIntensitiesFromData(y);
    }
    m_Result.ComputeGaussianAreas();
}

bool CCorrEnhPeakFinderImp::FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status)
{
    // The caller's status is not read: every answer sets it.
    *status = 1;
    TransformatorPtr t;
    if (!m_Parameter.GetCalibrationTransformator(t) || !t)
    {
        *status = kCorrEnhNoTransformatorAtMass;
        return false;
    }
    if (!m_SearchDone)
    {
        // A copy: the chain would otherwise enhance the stored intensities
        // again at the next search.
        std::vector<double> y = m_YData;
        Find(&m_XData, &y, status);
        if (*status != 1)
        {
            return false;
        }
        m_SearchDone = true;
    }
    if (m_Result.GetNumPeaks() == 0)
    {
        return false;
    }
    const double half = kWindowFixed + kWindowRelative * mass;
    const std::vector<tagPeakFinderResult>& peaks = m_Result.GetPeaks();
    const int64_t chosen =
        NearestPeakInWindow(t, mass, half, peaks.size(), [&peaks](size_t k) { return peaks[k].m_dIndex; });
    if (chosen < 0)
    {
        return false;
    }
    CPeakFinderResult one;
    one.AppendPeak(peaks[static_cast<size_t>(chosen)]);
    *status = CopyOut(one, result);
    return *status == 1;
}

void CCorrEnhPeakFinderImp::GetResult(CBasePeakFinderResult& result, uint32_t* status)
{
    if (RefuseAfterFailedSearch(result, status))
    {
        return;
    }
    *status = CopyOut(m_Result, result);
}

uint32_t CCorrEnhPeakFinderImp::CopyOut(const CPeakFinderResult& peaks, CBasePeakFinderResult& out) const
{
    switch (out.GetType())
    {
    case kPeakListResultType:
        static_cast<CPeakFinderResult&>(out) = peaks;
        return 1;
    case kSumPeakResultType:
        static_cast<CSumPeakFinderResult&>(out).AssignFromPeakList(peaks);
        return 1;
    default:
        return kCorrEnhWrongResult;
    }
}

} // namespace KORU::QOR
