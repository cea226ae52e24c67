// The WISP finder's parameters, stored spectrum, result hand-out and copy;
// the search itself is in WispFinderSearch.cpp.
#include "toolbox/peaks/finders/wisp/WispFinderImp.h"

#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/peaks/finders/wisp/WispResultHandOut.h"

#include <cstdlib>
#include <new>
#include <string>

namespace KORU::QOR
{

namespace
{

// The default building block is the average one of the WISP-2 parameters.
constexpr const char* kAverageBuildingBlock = CWisp2Parameter::kDefaultBuildingBlock;
constexpr double kHydrogenMass = 1.0078250321;
// A lower limit, applied to a given threshold as well as to the default.
constexpr double kLowestThreshSN = 1.5;
constexpr double kHighestRelativeThreshold = 99.0;
// Goodness, descending: the records kept when the peak limit cuts.
constexpr uint32_t kDefaultLimitKey = 8;
constexpr double kIonTrapAnalogNoise = 100.0;
constexpr uint32_t kNoCalibrationMode = 5;

// ClassOfMode yields only 5 of these three; 6 and 7 come from a class the caller has set.
bool IsIonTrapClass(uint32_t c)
{
    return c == 5 || c == 6 || c == 7;
}

// The spectrum class of a calibration mode; 0 for a mode without class.
uint32_t ClassOfMode(int32_t mode, bool highCharges)
{
    switch (mode)
    {
    case 1:
    case 12:
        return highCharges ? 8 : 1;
    case 2:
        return 5;
    case 3:
    case 11:
        return 9;
    case 4:
    case 6:
        return 4;
    case 7:
    case 10:
        return 10;
    case 8:
    case 9:
    case 13:
        return 8;
    default:
        return 0;
    }
}

} // namespace

CWispFinderImp::CWispFinderImp() = default;

// A source in state 1 hands on deep copies of its stored vectors, so the two finders share no
// spectrum. In any other state the copy keeps the state but holds no workspace and no spectrum.
CWispFinderImp::CWispFinderImp(const CWispFinderImp& other)
    : CFinderBaseImp(other), CWispRunContext(other), m_State(other.m_State)
{
    // The run context copied the workspace; a source that is not in order
    // hands on neither it nor its spectrum.
    if (other.m_State != 1)
    {
        m_pWorkspace.reset();
        return;
    }
    try
    {
        if (other.m_pStoredX)
        {
            m_pStoredX = std::make_unique<std::vector<double>>(*other.m_pStoredX);
        }
        if (other.m_pStoredY)
        {
            m_pStoredY = std::make_unique<std::vector<double>>(*other.m_pStoredY);
        }
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory does not leave the constructor as an exception but as the copy's
        // state; a further copy of this object then drops workspace and spectrum too.
        m_State = kWispObjectMissing;
    }
}

CWispFinderImp::~CWispFinderImp() = default;

void CWispFinderImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    // The cast alone would also accept a class derived from CWispParameter; the type id must match
    // as well. A refusal here leaves the current parameters untouched, while the later ones come
    // after they have been replaced.
    const auto* wisp = dynamic_cast<const CWispParameter*>(&parameter);
    if (wisp == nullptr || parameter.GetType() != CWispParameter::kTypeId)
    {
        *status = kWispWrongParameter;
        return;
    }
    m_Parameter.Reset();
    m_Parameter.CopyFrom(*wisp);

    // An empty transformator counts as none: there is no mode to read.
    TransformatorPtr calibration;
    if (!m_Parameter.GetCalibrationTransformator(calibration) || !calibration)
    {
        *status = kWispNoTransformator;
        return;
    }
    uint32_t spectrumClass = 0;
    // A class set by the caller wins: the calibration mode is then not read, so mode 5 is not
    // refused either.
    if (!m_Parameter.GetOption1(spectrumClass))
    {
        const int32_t mode = calibration->GetCalibrationMode();
        if (mode == static_cast<int32_t>(kNoCalibrationMode))
        {
            *status = kWispNoTransformator;
            m_State = kWispNoTransformator;
            return;
        }
        int32_t chargeLimit = 0;
        // Mode 1 with a charge limit of 3 gives class 8; with a limit of 2, a negative one or none
        // it gives class 1.
        const bool highCharges = m_Parameter.GetChargeLimit(chargeLimit) && chargeLimit > 2;
        // A mode without a class leaves option 1 unset, and CompleteDefaults then works without
        // one.
        if (const uint32_t c = ClassOfMode(mode, highCharges); c != 0)
        {
            m_Parameter.SetOption1(c);
        }
    }
    *status = CompleteDefaults();
    // Reached whatever CompleteDefaults returns: an odd interval list shows in the status only. It
    // also brings a finder back in order after an earlier refusal.
    m_State = 1;
}

// Fills in what the caller left unset and clamps some values that were given. Getters return
// whether a value is set; d, u and b are mere scratch. The calibration must be present, as
// SetParameter has checked, because the low mass default is read from it.
uint32_t CWispFinderImp::CompleteDefaults()
{
    CWispParameter& p = m_Parameter;
    uint32_t c = 0;
    p.GetOption1(c);
    double d = 0.0;
    uint32_t u = 0;
    bool b = false;

    if (!p.GetSegmentFactor(d))
    {
        p.SetSegmentFactor(0.5);
    }
    if (!p.GetOption9(d))
    {
        p.SetOption9(c == 3 || c == 4 || c == 10 ? 0.1 : 0.5);
    }
    // Set unconditionally, unlike the defaults around it: a start index from the caller is
    // overwritten.
    p.SetFromIndex(0);
    if (!p.GetMassRangeLow(d))
    {
        TransformatorPtr calibration;
        p.GetCalibrationTransformator(calibration);
        p.SetMassRangeLow(calibration->IndexToMass(0));
    }
    // Checked after the default is in place, so a mass from the calibration is raised to the limit
    // just like a given one.
    if (p.GetMassRangeLow(d) && d < kLowestMass)
    {
        p.SetMassRangeLow(kLowestMass);
    }
    // Must be settled before the accepted charge below, which is derived from it.
    int32_t chargeLimit = 0;
    if (!p.GetChargeLimit(chargeLimit))
    {
        chargeLimit = static_cast<int32_t>(DefaultChargeLimitOfClass(c));
        p.SetChargeLimit(chargeLimit);
    }
    if (!p.GetMaxAcceptedCharge(u))
    {
        // The charge limit counts by its magnitude, as the workers read it.
        const bool single = (c >= 1 && c <= 4) || c == 10;
        // A limit of -4 gives 4 in class 5 but 1 in class 1. Widening to 64 bits keeps the
        // magnitude of the lowest 32-bit value defined.
        p.SetMaxAcceptedCharge(single ? 1u
                                      : static_cast<uint32_t>(std::abs(static_cast<int64_t>(chargeLimit))));
    }
    if (!p.GetOption2(d))
    {
        p.SetOption2(kHydrogenMass);
    }
    std::vector<std::string> blocks;
    if (!p.GetBuildingBlockStrings(blocks) || blocks.empty())
    {
        // The list ends up with at least two entries, whether none, one or more were given.
        p.SetBuildingBlockStrings({kAverageBuildingBlock, ""});
    }
    else if (blocks.size() == 1)
    {
        blocks.emplace_back();
        p.SetBuildingBlockStrings(blocks);
    }
    if (!p.GetMaxNumberOfPeaks(u))
    {
        p.SetMaxNumberOfPeaks(kDefaultMaxPeaks);
    }
    // The qualified name reaches the base class's 32-bit option 9, which is a different value from
    // the double set by SetOption9 above.
    if (!p.CBaseFinderParameter::GetOption9(u))
    {
        p.CBaseFinderParameter::SetOption9(kDefaultLimitKey);
    }
    uint32_t status = 1;
    std::vector<double> pairs;
    // The values come in pairs. An odd count changes only the returned status; the remaining
    // defaults are still filled in.
    if (p.GetExcludedMassIntervals(pairs) && pairs.size() % 2 != 0)
    {
        status = kWispOddPairList;
    }
    // Either of the two base options, once given, suppresses this default.
    if (!p.CBaseFinderParameter::GetOption6(d) && !p.CBaseFinderParameter::GetOption7(d) && IsIonTrapClass(c))
    {
        p.CBaseFinderParameter::SetOption6(kIonTrapAnalogNoise);
    }
    if (!p.GetOption11(d))
    {
        p.SetOption11(IsIonTrapClass(c) ? 0.05 : kDefaultPatternParam);
    }
    if (!p.GetThreshSN(d))
    {
        p.SetThreshSN(kDefaultThreshSN);
    }
    if (p.GetThreshSN(d) && d < kLowestThreshSN)
    {
        p.SetThreshSN(kLowestThreshSN);
    }
    if (!p.GetMinimumIntensity(d))
    {
        p.SetMinimumIntensity(0.0);
    }
    if (!p.GetMaximumIntensity(d))
    {
        p.SetMaximumIntensity(kWispHalfMaxDouble);
    }
    if (!p.GetRelativeThresholdBasePeak(d))
    {
        p.SetRelativeThresholdBasePeak(0.0);
    }
    if (p.GetRelativeThresholdBasePeak(d) && d > kHighestRelativeThreshold)
    {
        p.SetRelativeThresholdBasePeak(kHighestRelativeThreshold);
    }
    // The stage vectors are kept unless the caller supplied all three external ones; with only a
    // baseline given the switch becomes true.
    if (!p.GetKeepStageVectors(b))
    {
        std::vector<double>* out = nullptr;
        const bool allExternal =
            p.GetExternalBaseline(out) && p.GetExternalNoise(out) && p.GetExternalDetectionData(out);
        p.SetKeepStageVectors(!allExternal);
    }
    if (!p.GetFwhmThreshold(d))
    {
        p.SetFwhmThreshold(0.75);
    }
    if (!p.GetOption3(b))
    {
        p.SetOption3(true);
    }
    // For the other classes option 8 stays unset, so a reader has to check the getter's return
    // value.
    if ((c == 4 || c == 10) && !p.GetOption8(d))
    {
        p.SetOption8(c == 4 ? 1.3 : 1.4);
    }
    if (!p.GetDetectModeSwitch(b))
    {
        p.SetDetectModeSwitch(true);
    }
    return status;
}

void CWispFinderImp::SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status)
{
    *status = 1;
    if (x == nullptr || y == nullptr)
    {
        *status = kWispDataMissing;
        return;
    }
    // The old spectrum is released before the new one is copied, so the two are not held in memory
    // together. A null argument is refused earlier and leaves the old one in place.
    m_pStoredX.reset();
    m_pStoredY.reset();
    try
    {
        m_pStoredX = std::make_unique<std::vector<double>>(*x);
        m_pStoredY = std::make_unique<std::vector<double>>(*y);
    }
    catch (const std::bad_alloc&)
    {
        // x may already be copied when y fails; dropping both leaves no half spectrum behind.
        m_pStoredX.reset();
        m_pStoredY.reset();
        *status = kWispObjectMissing;
    }
}

void CWispFinderImp::GetResult(CBasePeakFinderResult& result, uint32_t* status)
{
    // When the last search failed this settles result and status itself, and the regular hand-out
    // must not run after it.
    if (RefuseAfterFailedSearch(result, status,
                                [this](CBasePeakFinderResult& out) { return HandOutFailedWispSearch(m_Result, out); }))
    {
        return;
    }
    *status = HandOutWispResult(m_Result, result) ? 1 : kWispWrongResult;
}

} // namespace KORU::QOR
