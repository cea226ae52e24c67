/*
 * Searches a spectrum for peaks by passing positions and intensities to a CPeakFinder core and
 * turning the core's peak list into records in m_Result. SetParameter comes first, since every
 * search reads m_Parameter. Find then searches a whole spectrum with a temporary core, while
 * SetData keeps a spectrum in m_Core for later FindPeakAtMass calls. Where no positions are given,
 * the calibration computes them from the data indexes, and an optional correction by intensity
 * shifts the masses last. GetResult copies m_Result out, and RefinePeaks overwrites its masses,
 * widths and heights with fitted values.
 */
#include "toolbox/peaks/finders/StandardFinderImp.h"

#include "objectmodel/ZopException.h"
#include "toolbox/peaks/finders/GaussRefit.h"
#include "toolbox/peaks/finders/IntensityCorrections.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace KORU::QOR
{

namespace
{

// The defaults that SetParameter completes the parameter with.
constexpr double kDefaultMaximumIntensity = 8.98846567431158e307;
constexpr double kDefaultCentroidLevel = 80.0;
constexpr uint32_t kDefaultPeakMode = 0;
constexpr uint32_t kDefaultAreaBaselineMode = 1;
// The sort key of the peak limit when none is given: absolute intensity,
// descending.
constexpr uint32_t kDefaultLimitKey = 4;
// Mass, descending.
constexpr uint32_t kDescendingMass = 0;
// The search window of FindPeakAtMass around the neighbouring points: a
// fixed margin and a share of the mass, widened further by Flag1, and the
// margin added to the search bounds.
constexpr double kWindowMargin = 0.15;
constexpr double kWindowShare = 0.01;
// Comes on top of kWindowShare, so with Flag1 the window reaches 5 percent of the mass to each
// side, for example 50 at mass 1000.
constexpr double kWideWindowShare = 0.04;

// The masses of the data indexes 0 .. count - 1. False when the
// transformator throws or gives another count.
bool MassesOfIndexes(const TransformatorPtr& calibration, size_t count, std::vector<double>& masses)
{
    masses.clear();
    // Without this return, count - 1 below would wrap around for an empty spectrum.
    if (count == 0)
    {
        return true;
    }
    // IndexRangeToMasses is given its last index as int32_t, so a larger count would not survive
    // the cast.
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        return false;
    }
    // Two kinds of exception can arrive here: standard ones, and object model ones thrown as a
    // smart pointer, which a handler for std::exception does not catch. Both become false, so
    // callers only have a status to set.
    try
    {
        calibration->IndexRangeToMasses(0, static_cast<int32_t>(count - 1), masses);
    }
    catch (const std::exception&)
    {
        return false;
    }
    catch (const Koru::ZOP::CZOPPtr<Koru::ZOP::IException>&)
    {
        return false;
    }
    return masses.size() == count;
}

} // namespace

CStandardFinderImp::CStandardFinderImp() = default;

// The initializer copies the base part; the assignment operator then fills the members of this
// class.
CStandardFinderImp::CStandardFinderImp(const CStandardFinderImp& other) : CFinderBaseImp(other)
{
    *this = other;
}

CStandardFinderImp& CStandardFinderImp::operator=(const CStandardFinderImp& other)
{
    if (this != &other)
    {
        m_nDataCount = other.m_nDataCount;
        m_bDataStored = other.m_bDataStored;
        m_vStoredIntensities = other.m_vStoredIntensities;
        m_Core = other.m_Core;
        m_Result = other.m_Result;
        m_Parameter.Assign(other.m_Parameter);
    }
    return *this;
}

CStandardFinderImp::~CStandardFinderImp() = default;

// True only if the parameter holds a calibration and the pointer is not null, so callers may
// dereference out after true.
bool CStandardFinderImp::Calibration(TransformatorPtr& out) const
{
    return m_Parameter.GetCalibrationTransformator(out) && out;
}

// Stores the given parameter, then fills in whatever it left unset, so the searches find these
// options present. A parameter of the wrong type returns before Assign and leaves the stored one
// as it was.
void CStandardFinderImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    *status = 1;
    const auto* given = ParameterOfType<CStandardFinderParameter>(parameter, CStandardFinderParameter::kTypeId, kStandardWrongParameter, status);
    if (given == nullptr)
    {
        return;
    }
    m_Parameter.Assign(*given);

    // real and count only receive what the getters write; the code uses just their return values,
    // which tell whether an option is set.
    double real = 0.0;
    uint32_t count = 0;
    if (!m_Parameter.GetPeakWidth(real))
    {
        m_Parameter.SetPeakWidth(0.0);
    }
    if (!m_Parameter.GetRelativeThresholdBasePeak(real))
    {
        m_Parameter.SetRelativeThresholdBasePeak(0.0);
    }
    if (!m_Parameter.GetMinimumIntensity(real))
    {
        m_Parameter.SetMinimumIntensity(0.0);
    }
    if (!m_Parameter.GetMaximumIntensity(real))
    {
        m_Parameter.SetMaximumIntensity(kDefaultMaximumIntensity);
    }
    if (!m_Parameter.GetCentroidLevelPercent(real))
    {
        m_Parameter.SetCentroidLevelPercent(kDefaultCentroidLevel);
    }
    if (!m_Parameter.GetOption2(count))
    {
        m_Parameter.SetOption2(kDefaultPeakMode);
    }
    std::vector<double> descriptor;
    double floorA = 0.0;
    double floorB = 0.0;
    // A descriptor that converts successfully takes precedence: its two floors overwrite any
    // Option6 and Option7 the caller gave.
    if (m_Parameter.GetOption8(descriptor) && CPeakFinder::NoiseFloorFromDescriptor(descriptor, &floorA, &floorB) == 1)
    {
        m_Parameter.SetOption6(floorA);
        m_Parameter.SetOption7(floorB);
    }
    if (!m_Parameter.GetOption1(count))
    {
        m_Parameter.SetOption1(kDefaultAreaBaselineMode);
    }
    uint32_t key = 0;
    // The sort key is completed only when a peak limit exists, because Find applies the limit only
    // if both are set. Without a limit the result is sorted by mass instead.
    if (m_Parameter.GetMaxNumberOfPeaks(count) && !m_Parameter.GetOption9(key))
    {
        m_Parameter.SetOption9(kDefaultLimitKey);
    }
}

// Stores a spectrum for FindPeakAtMass. The core works with the parameter as it stands at this
// call, so SetParameter has to come before it.
void CStandardFinderImp::SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status)
{
    *status = 1;
    if (y == nullptr)
    {
        *status = kStandardNoIntensities;
        return;
    }
    TransformatorPtr calibration;
    const bool calibrated = Calibration(calibration);
    std::vector<double> computed;
    if (x == nullptr)
    {
        if (!calibrated || !MassesOfIndexes(calibration, y->size(), computed))
        {
            *status = kStandardNoCalibration;
            return;
        }
        // computed is declared outside this block because x points to it until the core has taken
        // the data.
        x = &computed;
    }
    // The core takes one point per index that both vectors hold.
    m_Core.SetData(*x, *y, 0.0);
    const size_t stored = m_Core.Size();
    m_nDataCount = static_cast<int32_t>(std::min<size_t>(stored, std::numeric_limits<int32_t>::max()));
    // Cut to the core's size so that a peak's border indexes fit this vector too: with 90
    // positions and 100 intensities, 90 are kept.
    m_vStoredIntensities.assign(y->begin(), y->begin() + static_cast<std::ptrdiff_t>(stored));
    m_bDataStored = true;
    m_Core.GetPeakList().Clear();
    m_Core.Find(m_Parameter);
}

void CStandardFinderImp::Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    const CSearchStatusRecorder recorder(*this, status);
    *status = 1;
    if (y == nullptr)
    {
        *status = kStandardNoIntensities;
        return;
    }
    TransformatorPtr calibration;
    const bool calibrated = Calibration(calibration);
    if (!calibrated && x == nullptr)
    {
        *status = kStandardNoCalibration;
        return;
    }
    const size_t count = y->size();
    std::vector<double> computed;
    const std::vector<double>* positions = x;
    // Positions of the wrong length are replaced rather than cut: with 100 positions, 120
    // intensities and a calibration, 120 masses are computed and x is ignored. An x of matching
    // length is used even if a calibration exists.
    if (x == nullptr || x->size() != count)
    {
        if (!calibrated)
        {
            // Unlike the earlier error returns, which leave m_Result alone, a length mismatch
            // without a calibration empties it.
            MarkResultReplaced();
            m_Result.Clear();
            *status = kStandardLengthMismatch;
            return;
        }
        if (!MassesOfIndexes(calibration, count, computed))
        {
            *status = kStandardNoCalibration;
            return;
        }
        positions = &computed;
    }
    // An empty spectrum is a successful search without peaks: the status stays 1 and the result is
    // cleared.
    if (count == 0)
    {
        MarkResultReplaced();
        m_Result.Clear();
        return;
    }

    // A local core leaves the spectrum that SetData stored in m_Core untouched, so FindPeakAtMass
    // still works on it after a Find.
    CPeakFinder core;
    core.SetData(*positions, *y, 0.0);
    core.FindPeaks(m_Parameter);
    m_Result.SetPeakList(Records(core.GetPeakList()));

    uint32_t key = 0;
    uint32_t limit = 0;
    if (m_Parameter.GetOption9(key) && m_Parameter.GetMaxNumberOfPeaks(limit))
    {
        // With the default key 4, a limit of 10 keeps the ten most intense peaks.
        m_Result.KeepFirstByKey(key, limit);
    }
    else
    {
        m_Result.SetSorted(false);
        m_Result.SortByKey(kDescendingMass);
    }
    // Limiting and sorting are done by now, on uncorrected masses; CorrectMasses then changes
    // masses only and does not sort again.
    m_Result.FillBorderIntensities(y);
    *status = CorrectMasses(m_Result);
}

std::vector<tagPeakFinderResult> CStandardFinderImp::Records(const CMSPeakList& list)
{
    std::vector<tagPeakFinderResult> records;
    records.reserve(list.size());
    for (const CMSPeakEntry& entry : list)
    {
        tagPeakFinderResult record;
        record.SetMass(entry.m_dPosition);
        record.SetAbsoluteIntensity(entry.m_dIntensity);
        record.SetSignalToNoise(entry.m_dSignalToNoise);
        record.SetFwhm(entry.m_dWidth);
        // An area that is NaN or infinite is never passed to SetArea, so the record keeps the area
        // state it was constructed with.
        if (std::isfinite(entry.m_dArea))
        {
            record.SetArea(entry.m_dArea);
        }
        record.SetLeftIndex(static_cast<double>(entry.m_iLeft));
        record.SetRightIndex(static_cast<double>(entry.m_iRight));
        records.push_back(record);
    }
    return records;
}

// Converts the masses to fractional data indexes, shifts these depending on intensity and converts
// them back. Without a correction in Option10 it succeeds and changes nothing. Every failure
// returns before the first write, so the peaks are either all corrected or all unchanged.
uint32_t CStandardFinderImp::CorrectMasses(CPeakFinderResult& result) const
{
    tagIntensityCorrection correction;
    if (!m_Parameter.GetOption10(correction))
    {
        return 1;
    }
    TransformatorPtr calibration;
    if (!Calibration(calibration))
    {
        return kStandardNoCalibration;
    }
    std::vector<tagPeakFinderResult>& peaks = result.GetPeaks();
    std::vector<double> masses;
    std::vector<double> intensities;
    masses.reserve(peaks.size());
    intensities.reserve(peaks.size());
    for (const tagPeakFinderResult& peak : peaks)
    {
        masses.push_back(peak.m_dMass);
        intensities.push_back(peak.m_dAbsIntensity);
    }
    std::vector<double> positions;
    calibration->MassesToDIndices(masses, positions);
    const uint32_t status = CorrectPositionsByIntensity(correction, calibration, intensities, positions);
    if (status != 1)
    {
        return status;
    }
    std::vector<double> corrected;
    calibration->DIndicesToMasses(positions, corrected);
    // Checked before the loop, which reads one corrected mass for each peak.
    if (corrected.size() != peaks.size())
    {
        return kStandardNoCalibration;
    }
    for (size_t i = 0; i < peaks.size(); ++i)
    {
        peaks[i].SetMass(corrected[i]);
    }
    return 1;
}

// Searches the stored spectrum in a window around mass and replaces m_Result with the one nearest
// peak. Finding nothing is not an error: it returns false with status 1.
bool CStandardFinderImp::FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status)
{
    *status = 1;
    if (!m_bDataStored)
    {
        *status = kStandardNoStoredData;
        return false;
    }
    if (result.GetType() != kPeakListResultType && result.GetType() != kSumPeakResultType)
    {
        *status = kStandardWrongResult;
        return false;
    }
    const std::vector<double>& positions = m_Core.Positions();
    if (positions.empty())
    {
        return false;
    }
    int32_t i = 0;
    m_Core.IndexOf(mass, &i);
    // The neighbours are clamped to the data: at index 0 the lower one is 0 itself, at the last
    // index the upper one is that index. The sum is formed in 64 bits so that it cannot overflow.
    const auto lo = static_cast<size_t>(std::max(i - 1, 0));
    const auto hi = static_cast<size_t>(std::min<int64_t>(int64_t{i} + 1, m_nDataCount - 1));
    // For mass 1000 with neighbours at 999.9 and 1000.1 the window is 989.75 to 1010.25, and the
    // bounds set below, with their extra margin, are 989.6 to 1010.4.
    double low = positions[lo] - kWindowMargin - kWindowShare * mass;
    double high = positions[hi] + kWindowMargin + kWindowShare * mass;
    bool wide = false;
    m_Parameter.GetFlag1(wide);
    if (wide)
    {
        low -= kWideWindowShare * mass;
        high += kWideWindowShare * mass;
    }
    m_Parameter.SetMassRangeLow(low - kWindowMargin);
    m_Parameter.SetMassRangeHigh(high + kWindowMargin);
    m_Core.SearchPeaks(m_Parameter);

    CMSPeakList& found = m_Core.GetPeakList();
    if (!found.HasPeaks())
    {
        return false;
    }
    size_t nearest = 0;
    for (size_t k = 1; k < found.size(); ++k)
    {
        // The strict comparison lets the earlier entry win a tie: for mass 500 and peaks at 499.5
        // and 500.5, in that order, the first is kept.
        if (std::fabs(found[k].m_dPosition - mass) < std::fabs(found[nearest].m_dPosition - mass))
        {
            nearest = k;
        }
    }
    CMSPeakList one;
    one.push_back(found[nearest]);
    m_Result.Clear();
    m_Result.AppendPeak(Records(one).front());
    m_Result.FillBorderIntensities(&m_vStoredIntensities);
    *status = CorrectMasses(m_Result);
    // A failed mass correction shows only in the status; the peak is still copied out, with its
    // uncorrected mass, and the method returns true.
    CopyOut(result);
    // found refers to the core's own list, so this empties it; the peak already lives on in
    // m_Result.
    found.Clear();
    return true;
}

// The type id selects the branch and the cast must confirm it. If either does not fit, result
// stays unchanged and the return value is false.
bool CStandardFinderImp::CopyOut(CBasePeakFinderResult& result) const
{
    if (result.GetType() == kPeakListResultType)
    {
        if (auto* list = dynamic_cast<CPeakFinderResult*>(&result); list != nullptr)
        {
            *list = m_Result;
            return true;
        }
    }
    else if (result.GetType() == kSumPeakResultType)
    {
        if (auto* sum = dynamic_cast<CSumPeakFinderResult*>(&result); sum != nullptr)
        {
            sum->AssignFromPeakList(m_Result);
            return true;
        }
    }
    return false;
}

void CStandardFinderImp::GetResult(CBasePeakFinderResult& result, uint32_t* status)
{
    if (RefuseAfterFailedSearch(result, status))
    {
        return;
    }
    *status = CopyOut(result) ? 1 : kStandardWrongResult;
}

// Refits the peaks on the given intensities and writes the fitted values into m_Result, which is
// left sorted by descending mass.
void CStandardFinderImp::RefinePeaks(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status)
{
    *status = 1;
    if (y == nullptr)
    {
        *status = kStandardNoIntensities;
        return;
    }
    std::vector<double> computed;
    if (x == nullptr)
    {
        TransformatorPtr calibration;
        if (!Calibration(calibration) || !MassesOfIndexes(calibration, y->size(), computed))
        {
            *status = kStandardNoCalibration;
            return;
        }
        x = &computed;
    }
    std::vector<double> masses;
    std::vector<double> widths;
    std::vector<double> heights;
    RefinePeaksByGaussFit(*this, *x, *y, masses, widths, heights, status);
    m_Result.SortByKey(kDescendingMass);
    std::vector<tagPeakFinderResult>& peaks = m_Result.GetPeaks();
    const size_t n = peaks.size();
    // If any vector does not have one element per peak, the pairing below would be wrong, so the
    // peaks keep their values and are only sorted.
    if (masses.size() != n || widths.size() != n || heights.size() != n)
    {
        return;
    }
    // Element i of the refit belongs to the record n - 1 - i of the list
    // by descending mass; the flags stay as they are.
    for (size_t i = 0; i < n; ++i)
    {
        // With three peaks, element 0 goes to peaks[2], the lowest mass, and element 2 to
        // peaks[0].
        tagPeakFinderResult& peak = peaks[n - 1 - i];
        peak.m_dMass = masses[i];
        peak.m_dFwhm = widths[i];
        peak.m_dAbsIntensity = heights[i];
    }
}

} // namespace KORU::QOR
