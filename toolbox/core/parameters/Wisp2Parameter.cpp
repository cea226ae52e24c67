/*
 * Copies, resets and completes the settings of the WISP-2 finder. The own options sit in one value
 * struct that a reset replaces as a whole, while the periodic table is kept beside it and
 * survives. Validation first settles the spectrum class from the calibration, because the later
 * defaults for charge, tolerance and intensity options depend on it. Values the caller has set are
 * mostly kept; a few are raised to a lower bound or repaired.
 */
#include "toolbox/core/parameters/Wisp2Parameter.h"

#include "toolbox/core/PerioTabSource.h"
#include "toolbox/core/parameters/WispParameter.h"

namespace KORU::QOR
{

namespace
{

constexpr double kDefaultChargeCarrierMass = 1.0072764521889999;
constexpr double kLowestSearchMass = 10.0;
constexpr uint32_t kDefaultMaxPeaks = 1000;
constexpr uint32_t kDefaultPeakLimitKey = 8;
constexpr double kDefaultThreshSN = 3.0;
constexpr double kLowestThreshSN = 0.1;
constexpr double kLargestIntensity = 8.98846567431158e307; // 2^1023
// The calibration mode that means no calibration.
constexpr int32_t kNoCalibrationMode = 5;

bool IsClass5To7(uint32_t spectrumClass)
{
    return spectrumClass >= 5 && spectrumClass <= 7;
}

} // namespace

CWisp2Parameter::CWisp2Parameter()
{
    CWisp2Parameter::Reset();
}

// Delegating to the default constructor leaves the table pointer null, which is what makes
// CopyFields fetch the built-in table instead of taking the other's.
CWisp2Parameter::CWisp2Parameter(const CWisp2Parameter& other) : CWisp2Parameter()
{
    CopyFields(other);
}

CWisp2Parameter& CWisp2Parameter::operator=(const CWisp2Parameter& other)
{
    if (&other != this)
    {
        CBaseFinderParameter::Assign(other);
        m_Values = other.m_Values;
        m_pPeriodicTable = other.m_pPeriodicTable;
    }
    return *this;
}

std::unique_ptr<CParameter> CWisp2Parameter::Clone() const
{
    return std::make_unique<CWisp2Parameter>(*this);
}

void CWisp2Parameter::Assign(const CBaseFinderParameter& other)
{
    if (&other == this)
    {
        return;
    }
    // Runs before the copy because CopyFields skips the values of unset options; without it, old
    // values would stay stored behind cleared flags. The table is kept, so CopyFields fetches one
    // only if this object has none.
    Reset();
    if (const auto* wisp2 = dynamic_cast<const CWisp2Parameter*>(&other))
    {
        CopyFields(*wisp2);
        return;
    }
    CBaseFinderParameter::Assign(other);
}

void CWisp2Parameter::Reset()
{
    CBaseFinderParameter::Reset();
    m_Values = SValues();
}

void CWisp2Parameter::CopyFields(const CWisp2Parameter& other)
{
    CBaseFinderParameter::Assign(other);
    if (!m_pPeriodicTable)
    {
        m_pPeriodicTable = GetSourcedPerioTab();
    }
    SValues& v = m_Values;
    const SValues& o = other.m_Values;
    // Copies the pointer only: both objects then refer to the same container of the caller.
    v.option1 = o.option1;
    if (o.option2.IsSet())
    {
        v.option2 = o.option2;
    }
    else
    {
        v.option2.Store(nullptr);
    }
    v.option3.CopySetFrom(o.option3);
    v.option4.CopySetFrom(o.option4);
    v.option5.CopySetFrom(o.option5);
    v.buildingBlocks.CopySetFrom(o.buildingBlocks);
    v.pairList.CopySetFrom(o.pairList);
    v.option8.CopySetFrom(o.option8);
    v.spectrumClass.CopySetFrom(o.spectrumClass);
    v.chargeLimit.CopySetFrom(o.chargeLimit);
    v.option11.CopySetFrom(o.option11);
    v.option12.CopySetFrom(o.option12);
    v.option13.CopySetFrom(o.option13);
    v.chargeCarrierMass.CopySetFrom(o.chargeCarrierMass);
    v.option15.CopySetFrom(o.option15);
    v.widthDefinition.CopySetFrom(o.widthDefinition);
    v.option17.CopySetFrom(o.option17);
    v.optionalSwitch.CopySetFrom(o.optionalSwitch);
    v.switch19.CopySetFrom(o.switch19);
    v.switch20.CopySetFrom(o.switch20);
    v.switch21.CopySetFrom(o.switch21);
    v.switch22.CopySetFrom(o.switch22);
    v.switch23.CopySetFrom(o.switch23);
    v.switch24.CopySetFrom(o.switch24);
    v.option25.CopySetFrom(o.option25);
    v.minPatternQuality.CopySetFrom(o.minPatternQuality);
    v.reestimateNoise.CopySetFrom(o.reestimateNoise);
}

bool CWisp2Parameter::GetPeriodicTable(std::shared_ptr<const CPerioTab>& out) const
{
    if (m_pPeriodicTable)
    {
        out = m_pPeriodicTable;
    }
    return m_pPeriodicTable != nullptr;
}

void CWisp2Parameter::SetWidthDefinition(const WidthDefinition<double>& value)
{
    m_Values.widthDefinition.Set(value);
}

bool CWisp2Parameter::GetWidthDefinition(WidthDefinition<double>& out) const
{
    return m_Values.widthDefinition.Get(out);
}

// A class that is already set wins and the kind is not looked at, so kNoCalibrationMode is refused
// only while the class is unset. A class filled in by an earlier Validate counts as set too, and
// stays until Reset even if the calibration changes.
void CWisp2Parameter::CompleteSpectrumClass(int32_t kind, bool& refused)
{
    refused = false;
    if (m_Values.spectrumClass.IsSet())
    {
        return;
    }
    switch (kind)
    {
    case 1:
    case 12:
    {
        uint32_t limit = 0;
        // Sees only a limit set beforehand, since Validate fills the default limit later. A limit
        // of 3 gives class 8; a limit of 2, or none, gives class 1.
        const bool high = m_Values.chargeLimit.Get(limit) && limit >= 3;
        m_Values.spectrumClass.Set(high ? 8 : 1);
        break;
    }
    case 2:
        m_Values.spectrumClass.Set(5);
        break;
    case 3:
        m_Values.spectrumClass.Set(9);
        break;
    case 4:
    case 6:
        m_Values.spectrumClass.Set(4);
        break;
    case 7:
    case 10:
        m_Values.spectrumClass.Set(10);
        break;
    case 8:
    case 9:
    case 13:
        m_Values.spectrumClass.Set(8);
        break;
    case kNoCalibrationMode:
        refused = true;
        break;
    default:
        // Other kinds leave the class unset; the later defaults then take
        // their values for "any other class".
        break;
    }
}

bool CWisp2Parameter::Validate()
{
    TransformatorPtr transformator;
    if (!GetCalibrationTransformator(transformator) || !transformator)
    {
        return false;
    }
    SValues& v = m_Values;
    // Filled ahead of the class step, so both stay set even when the calibration is refused.
    v.switch24.Fill(true);
    v.option25.Fill(0);

    bool refused = false;
    CompleteSpectrumClass(transformator->GetCalibrationMode(), refused);
    if (refused)
    {
        return false;
    }
    // 0 stands for an unset class: it falls under "any other class" below.
    uint32_t spectrumClass = 0;
    v.spectrumClass.Get(spectrumClass);

    double low = 0.0;
    if (!GetMassRangeLow(low))
    {
        low = transformator->IndexToMass(0);
        SetMassRangeLow(low);
    }
    // Applies to a caller's limit as well as to the one just derived: 4.0 becomes 10.0, 50.0
    // stays.
    if (low < kLowestSearchMass)
    {
        SetMassRangeLow(kLowestSearchMass);
    }

    // Must precede option 11, which may take over this limit. With a limit of 6, class 8 gives
    // option 11 the value 6, while class 4 gives it 1.
    v.chargeLimit.Fill(DefaultChargeLimitOfClass(spectrumClass));
    uint32_t chargeLimit = 0;
    v.chargeLimit.Get(chargeLimit);
    const bool singlyCharged = (spectrumClass >= 1 && spectrumClass <= 4) || spectrumClass == 10;
    v.option11.Fill(singlyCharged ? 1 : chargeLimit);
    v.chargeCarrierMass.Fill(kDefaultChargeCarrierMass);

    if (!v.buildingBlocks.IsSet())
    {
        v.buildingBlocks.Set({kDefaultBuildingBlock, ""});
    }
    else
    {
        // Works on a copy, as the stored list is only readable. The result has at least two
        // entries: an empty list gets the default pair, a single entry gets a second one appended,
        // and longer lists stay as they are.
        std::vector<std::string> blocks = v.buildingBlocks.Value();
        if (blocks.empty())
        {
            blocks = {kDefaultBuildingBlock, ""};
        }
        else if (blocks.size() == 1)
        {
            blocks.emplace_back();
        }
        v.buildingBlocks.Set(std::move(blocks));
    }

    uint32_t count = 0;
    if (!GetMaxNumberOfPeaks(count))
    {
        SetMaxNumberOfPeaks(kDefaultMaxPeaks);
    }
    if (!GetOption9(count))
    {
        SetOption9(kDefaultPeakLimitKey);
    }
    // A list of odd length cannot be split into pairs and is dropped whole: three values leave an
    // empty list that still counts as set.
    if (v.pairList.IsSet() && v.pairList.Value().size() % 2 != 0)
    {
        v.pairList.Set({});
    }
    double value = 0.0;
    // Either of the two base options being set suppresses this default, so a caller's option 7 is
    // not joined by an option 6 the caller never gave.
    if (!GetOption6(value) && !GetOption7(value) && IsClass5To7(spectrumClass))
    {
        SetOption6(100.0);
    }
    v.option12.Fill(IsClass5To7(spectrumClass) ? 0.05 : 0.01);

    // Starts at the default, which remains when no threshold is set. The result is written back in
    // both cases: unset gives 3.0, and 0.05 is raised to 0.1.
    double threshold = kDefaultThreshSN;
    GetThreshSN(threshold);
    SetThreshSN(threshold < kLowestThreshSN ? kLowestThreshSN : threshold);
    if (!GetMinimumIntensity(value))
    {
        SetMinimumIntensity(0.0);
    }
    if (!GetMaximumIntensity(value))
    {
        SetMaximumIntensity(kLargestIntensity);
    }
    if (!GetRelativeThresholdBasePeak(value))
    {
        SetRelativeThresholdBasePeak(0.0);
    }
    // Defaults to false only when options 3, 4 and 5 are all set; one missing value is enough for
    // true.
    v.switch23.Fill(!v.option3.IsSet() || !v.option4.IsSet() || !v.option5.IsSet());
    v.option15.Fill(0.75);
    v.switch19.Fill(true);
    v.switch20.Fill(true);
    return true;
}

} // namespace KORU::QOR
