// The WISP finder's searches: the pipeline run of Find and the search near
// one mass.
#include "toolbox/peaks/finders/wisp/WispFinderImp.h"

#include "toolbox/annotation/wisp/WispTransformator.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/peaks/finders/wisp/WispResultHandOut.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <string>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kChemicalNoiseFilter = 10;
// The history length of the chemical-noise smoothing.
constexpr int32_t kChemicalNoiseHistory = 5;

// FindPeakAtMass: the window reaches kWindowReach to either side of the
// mass; a caller's bound closer than kWindowMinimum to the mass is moved
// out to the full reach; a window shorter than kWindowShortest is not
// searched.
constexpr double kWindowReach = 20.0;
constexpr double kWindowMinimum = 8.0;
constexpr double kWindowShortest = 2.0;
// The highest signal-to-noise threshold of the search near a mass, and its
// peak limit.
constexpr double kNearMassThreshSN = 2.0;
constexpr uint32_t kNearMassMaxPeaks = 50;
// A pattern peak explains the mass within this distance; the pattern's
// first peak competes with eight times its intensity.
constexpr double kPatternPeakReach = 0.6;
constexpr double kFirstPeakWeight = 8.0;

// The last index of n points as the transformator's index type; n > 0.
int32_t LastIndex(size_t n)
{
    return static_cast<int32_t>(
        std::min<size_t>(n - 1, static_cast<size_t>(std::numeric_limits<int32_t>::max())));
}

// The index of a mass bound, clamped into the data [0, n - 1]: a bound
// beyond the data would otherwise name an index outside it.
uint32_t IndexOfBound(const TransformatorPtr& transformator, double mass, size_t n)
{
    const int32_t index = transformator->MassToIndex(mass);
    return static_cast<uint32_t>(std::clamp(index, 0, LastIndex(n)));
}

// Empties the spectrum pointers when Find returns, whichever way.
class CSpectrumPointers
{
public:
    CSpectrumPointers(CWispRunContext& context, const std::vector<double>* x, std::vector<double>* y)
        : m_Context(context)
    {
        m_Context.m_pX = x;
        m_Context.m_pY = y;
    }
    CSpectrumPointers(const CSpectrumPointers&) = delete;
    CSpectrumPointers& operator=(const CSpectrumPointers&) = delete;
    ~CSpectrumPointers()
    {
        m_Context.m_pX = nullptr;
        m_Context.m_pY = nullptr;
    }

private:
    CWispRunContext& m_Context;
};

// Reads an optional value, or `fallback` when it is unset.
template <class T, class Getter> T ValueOr(Getter get, T fallback)
{
    T value = fallback;
    return get(value) ? value : fallback;
}

} // namespace

void CWispFinderImp::Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    const CSearchStatusRecorder recorder(*this, status);
    *status = 1;
    // The stages read one abscissa value per intensity.
    if (x == nullptr || y == nullptr || x->size() != y->size())
    {
        *status = kWispDataMissing;
        return;
    }
    MarkResultReplaced();
    m_Result.ClearWispData();
    const CSpectrumPointers pointers(*this, x, y);
    TransformatorPtr calibration;
    if (!m_Parameter.GetCalibrationTransformator(calibration) || !calibration)
    {
        *status = kWispNoTransformator;
        return;
    }
    // Nothing to search: the stages would read the last index of no data.
    if (y->empty())
    {
        return;
    }
    *status = RunPipeline(*x, *y, calibration);
}

uint32_t CWispFinderImp::RunPipeline(const std::vector<double>& x, std::vector<double>& y,
                                     const TransformatorPtr& calibration)
{
    const size_t n = y.size();
    const auto last = static_cast<uint32_t>(LastIndex(n));
    // Every conversion of this search goes through the transformator
    // restricted to the data; the parameters keep their own.
    const TransformatorPtr derived = RestrictToIndexRange(calibration, 0, last);

    uint32_t status = SmoothIntensities(x, y, derived);
    if (status != 1)
    {
        return status;
    }

    m_Parameter.SetToIndex(last);
    double high = 0.0;
    if (!m_Parameter.GetMassRangeHigh(high))
    {
        m_Parameter.SetMassRangeHigh(derived->IndexToMass(static_cast<int32_t>(last)));
    }

    m_pWorkspace.reset();
    try
    {
        m_pWorkspace = std::make_unique<CWispWorkspace>(m_Parameter.GetPerioTab(), derived);
    }
    catch (const std::bad_alloc&)
    {
        return kWispObjectMissing;
    }

    m_AbInitioBaseline->SetUp(m_Parameter);
    status = m_AbInitioBaseline->Do_AbInitioBaseline(*this);
    if (status != 1)
    {
        return status;
    }

    const CWispParameter& p = m_Parameter;
    std::vector<double>* detectOut = nullptr;
    p.GetExternalDetectionData(detectOut);
    const auto low = ValueOr<double>([&](double& v) { return p.GetMassRangeLow(v); }, 0.0);
    high = ValueOr<double>([&](double& v) { return p.GetMassRangeHigh(v); }, 0.0);
    status = m_DetectPeaks->SetUp(
        *this, detectOut,
        ValueOr<uint32_t>([&](uint32_t& v) { return p.GetMaxNumberOfPeaks(v); }, kDefaultMaxPeaks),
        ValueOr<double>([&](double& v) { return p.GetRelativeThresholdBasePeak(v); }, 0.0),
        ValueOr<double>([&](double& v) { return p.GetThreshSN(v); }, kDefaultThreshSN),
        ValueOr<double>([&](double& v) { return p.GetMinimumIntensity(v); }, 0.0),
        ValueOr<double>([&](double& v) { return p.GetMaximumIntensity(v); }, kWispHalfMaxDouble),
        IndexOfBound(derived, low, n), IndexOfBound(derived, high, n));
    if (status != 1)
    {
        return status;
    }

    std::vector<std::string> blocks;
    p.GetBuildingBlockStrings(blocks);
    blocks.resize(std::max<size_t>(blocks.size(), 2));
    m_WispPeak->SetBuildingBlocks(
        blocks[0], blocks[1],
        ValueOr<double>([&](double& v) { return p.GetOption11(v); }, kDefaultPatternParam));

    m_Result.ClearWispData();
    status = m_DetectPeaks->Do_DetectPeaks(*this);
    if (ValueOr<bool>([&](bool& v) { return p.GetKeepStageVectors(v); }, false))
    {
        m_Result.SetStageVectors(m_AbInitioBaseline->GetBaseline(), m_AbInitioBaseline->GetNoise(),
                                 m_DetectPeaks->GetDetectOut());
    }
    return status;
}

uint32_t CWispFinderImp::SmoothIntensities(const std::vector<double>& x, std::vector<double>& y,
                                           const TransformatorPtr& derived)
{
    uint32_t spectrumClass = 0;
    m_Parameter.GetOption1(spectrumClass);
    if (spectrumClass != 1 && spectrumClass != 2)
    {
        return 1;
    }
    if (!ValueOr<bool>([&](bool& v) { return m_Parameter.GetSmoothSpectrum(v); }, true))
    {
        return 1;
    }
    CChemNoiseParameter smoothing;
    smoothing.SetHistoryLength(kChemicalNoiseHistory);
    if (!smoothing.SetCalibrationTransformator(derived))
    {
        return 1;
    }
    uint32_t status = 1;
    CFilter filter(kChemicalNoiseFilter);
    filter.SetParameter(smoothing, &status);
    if (status != 1)
    {
        return status;
    }
    // The smoothing's own status does not end the search: the intensities
    // are then as they were.
    uint32_t ignored = 1;
    filter.Filter(&x, &y, &ignored);
    return 1;
}

bool CWispFinderImp::FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status)
{
    *status = 1;
    // Nothing is searched for a result the finder cannot fill.
    if (!TakesWispResult(result))
    {
        *status = kWispWrongResult;
        return false;
    }
    TransformatorPtr calibration;
    if (!m_Parameter.GetCalibrationTransformator(calibration))
    {
        *status = kWispNoTransformator;
        return false;
    }
    if (!calibration || !m_pStoredX || !m_pStoredY || m_pStoredY->empty())
    {
        *status = kWispObjectMissing;
        return false;
    }

    // Every return gives the parameters back as they were on entry: the
    // threshold, the peak limit and both bounds (also a bound the caller
    // left unset, which the window would otherwise leave behind for the
    // next search).
    CWispParameter entry;
    entry.CopyFrom(m_Parameter);
    bool found = false;
    try
    {
        found = SearchNearMass(mass, result, calibration, status);
    }
    catch (...)
    {
        m_Parameter.CopyFrom(entry);
        throw;
    }
    m_Parameter.CopyFrom(entry);
    return found;
}

bool CWispFinderImp::SearchNearMass(double mass, CBasePeakFinderResult& result,
                                    const TransformatorPtr& calibration, uint32_t* status)
{
    double threshSN = kDefaultThreshSN;
    if (m_Parameter.GetThreshSN(threshSN) && threshSN > kNearMassThreshSN)
    {
        m_Parameter.SetThreshSN(kNearMassThreshSN);
    }
    uint32_t limit = 0;
    if (m_Parameter.GetMaxNumberOfPeaks(limit))
    {
        m_Parameter.SetMaxNumberOfPeaks(kNearMassMaxPeaks);
    }

    const double firstMass = calibration->IndexToMass(0);
    const double lastMass = calibration->IndexToMass(LastIndex(m_pStoredY->size()));
    double low = mass - kWindowReach;
    if (double given = 0.0; m_Parameter.GetMassRangeLow(given))
    {
        low = std::max(given, mass - kWindowReach);
        if (low > mass - kWindowMinimum)
        {
            low = mass - kWindowReach;
        }
    }
    low = std::max(low, firstMass);
    low = std::max(low, kLowestMass);
    if (low > lastMass)
    {
        return false;
    }
    m_Parameter.SetMassRangeLow(low);
    double high = mass + kWindowReach;
    if (double given = 0.0; m_Parameter.GetMassRangeHigh(given))
    {
        high = std::min(given, mass + kWindowReach);
        if (high < mass + kWindowMinimum)
        {
            high = mass + kWindowReach;
        }
    }
    high = std::min(high, lastMass);
    m_Parameter.SetMassRangeHigh(high);
    if (high - low < kWindowShortest)
    {
        return false;
    }

    m_Result.ClearWispData();
    // The stored spectrum stays as it was given: Find may smooth its copy.
    const std::vector<double> x = *m_pStoredX;
    std::vector<double> y = *m_pStoredY;
    Find(&x, &y, status);
    if (*status != 1)
    {
        return false;
    }

    // The first pattern peak competes with eight times its intensity but
    // sets the bar with its plain intensity, so which record wins can
    // depend on the order of the records.
    double best = -kWispHalfMaxDouble;
    const std::vector<tagWispFinderResult>& records = m_Result.GetWispPeaks();
    const tagWispFinderResult* chosen = nullptr;
    for (const tagWispFinderResult& record : records)
    {
        const size_t peaks = std::min(record.m_vPatternMasses.size(), record.m_vPatternIntensities.size());
        for (size_t j = 0; j < peaks; ++j)
        {
            if (!(std::fabs(record.m_vPatternMasses[j] - mass) < kPatternPeakReach))
            {
                continue;
            }
            const double intensity = record.m_vPatternIntensities[j];
            const bool qualifies = j > 0 ? intensity > best : kFirstPeakWeight * intensity > best;
            if (qualifies && record.m_dSignalToNoise >= threshSN)
            {
                best = intensity;
                chosen = &record;
            }
        }
    }
    if (chosen == nullptr)
    {
        return false;
    }
    const tagWispFinderResult taken = *chosen;
    m_Result.ClearWispData();
    m_Result.SetWispPeaks({taken});
    HandOutWispResult(m_Result, result);
    return true;
}

} // namespace KORU::QOR
