/*
 * Runs the lifecycle, calibration, constants, serialization and adaptation of a CCalibrator by
 * forwarding to the one implementation it owns. Two pieces of state steer nearly every path:
 * m_pImp, which can be null, and m_nStatus, where 100 refuses most calls even if an implementation
 * exists. Calibrate and SetCalibConstants lift a facade out of 100 by setting the status to 1
 * before they forward. After a change of constants the implementation's own validation replaces
 * the status, so callers read the outcome there. The Create functions rebuild a facade from stored
 * bytes by passing through its constants.
 */
#include "toolbox/calibration/Calibrator.h"

#include "toolbox/calibration/CalibratorModes.h"
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/QORException.h"

#include <cstdio>
#include <limits>
#include <sstream>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationErrors;
using namespace CalibrationStatus;

// Marks "no calibration" in the binary forms. The writers store these bytes and
// CreateFromBinaryState compares its input with them, so both sides must use this one definition.
// The local static is built once, on first use.
const std::vector<uint8_t>& EmptyBinaryState()
{
    static const std::vector<uint8_t> empty{0xFF, 0xFF, 0xFF, 0xFF};
    return empty;
}

} // namespace

// --- Lifecycle -------------------------------------------------------------------

CCalibrator::CCalibrator(uint32_t mode)
    : m_nMode(mode), m_nStatus(kNotCalibrated), m_bIndexBounds(false),
      m_nLowerIndexBound(std::numeric_limits<int32_t>::min()),
      m_nUpperIndexBound(std::numeric_limits<int32_t>::max()), m_nDefaultIndex(0), m_dDefaultValue(0.0)
{
    // Creating the implementation does not touch the status, which stays at the 100 from the
    // initializer list. A new facade of mode 1 therefore holds an implementation but counts as not
    // calibrated until it is calibrated or given constants.
    SetCalibrationMode(static_cast<int32_t>(mode));
    ResetIndexBounds();
}

// Starts as mode 5, which holds no implementation, and lets SetCalibConstants find the mode of the
// constants and create the matching one. Whether the constants were accepted shows only in the
// status.
CCalibrator::CCalibrator(const CCalibrationConstants& constants) : CCalibrator(5u)
{
    SetCalibConstants(constants);
    ResetIndexBounds();
}

CCalibrator::CCalibrator(const CCalibrator& other)
    : m_pImp(other.m_pImp ? other.m_pImp->Clone() : nullptr), m_nMode(other.m_nMode),
      m_nStatus(other.m_nStatus), m_bIndexBounds(false),
      m_nLowerIndexBound(std::numeric_limits<int32_t>::min()),
      m_nUpperIndexBound(std::numeric_limits<int32_t>::max()), m_nDefaultIndex(other.m_nDefaultIndex),
      m_dDefaultValue(other.m_dDefaultValue)
{
    // The bounds go through SetIndexBounds so that m_bIndexBounds is derived again. Open sides
    // survive the cast: a lower bound of INT32_MIN is negative and an upper bound of 2147483647 is
    // not below the limit, so both stay open.
    SetIndexBounds(other.m_nLowerIndexBound, static_cast<uint32_t>(other.m_nUpperIndexBound));
}

CCalibrator& CCalibrator::operator=(const CCalibrator& other)
{
    // The reset below destroys the own implementation before the source is cloned. On
    // self-assignment both are the same object, so without this check there would be nothing left
    // to clone.
    if (this == &other)
    {
        return *this;
    }
    m_pImp.reset();
    m_pImp = other.m_pImp ? other.m_pImp->Clone() : nullptr;
    m_nMode = other.m_nMode;
    m_nStatus = other.m_nStatus;
    m_nDefaultIndex = other.m_nDefaultIndex;
    m_dDefaultValue = other.m_dDefaultValue;
    SetIndexBounds(other.m_nLowerIndexBound, static_cast<uint32_t>(other.m_nUpperIndexBound));
    return *this;
}

CCalibrator::~CCalibrator() = default;

// The returned pointer is not owned by the caller and dies with the next mode change, assignment
// or mode conversion. The old implementation is released in every case, also for a mode outside 1
// to 13. A created implementation leaves the status as it was; only its absence forces 100.
CCalibratorImp* CCalibrator::SetCalibrationMode(int32_t mode)
{
    m_pImp.reset();
    if (mode >= 1 && mode <= 13)
    {
        m_nMode = static_cast<uint32_t>(mode);
        m_pImp = CalibratorModes::CreateImplementation(m_nMode);
        // Mode 5, and a mode whose calibrator is not available, hold none.
        if (!m_pImp)
        {
            m_nStatus = kNotCalibrated;
        }
    }
    else
    {
        m_nStatus = kNotCalibrated;
    }
    return m_pImp.get();
}

// Turns a missing implementation into status 100 as well, which is why m_nStatus is mutable. Other
// failure codes, such as 101, pass: the guard asks only whether there is something to forward to.
bool CCalibrator::Ready() const
{
    if (NotCalibrated())
    {
        m_nStatus = kNotCalibrated;
        return false;
    }
    return true;
}

void CCalibrator::Revalidate()
{
    // The two failure codes are included so that better constants can lift the facade out of an
    // earlier failed validation. A status such as 101 does not come from validation and must
    // outlast a change of constants.
    if (m_pImp && (m_nStatus == CalibrationStatus::kSuccess || m_nStatus == CalibrationStatus::kImpossible ||
                   m_nStatus == CalibrationStatus::kInvalidConstants))
    {
        m_nStatus = m_pImp->CheckCalibConstants();
    }
}

void CCalibrator::SetStatus(uint32_t status)
{
    if (NotCalibrated())
    {
        m_nStatus = kNotCalibrated;
        return;
    }
    // Facade and implementation must hold the same code, because GetCalibrationError replaces a
    // facade status of 1 by the implementation's.
    m_pImp->SetStatus(status);
    m_nStatus = status;
}

uint32_t CCalibrator::GetCalibrationError() const
{
    // Only a status of 1 is refreshed. An error code already held by the facade stays until
    // ClearCalibrationError, a new calibration or new constants replace it. The call is const but
    // may still change the stored status.
    if (m_nStatus == CalibrationStatus::kSuccess)
    {
        m_nStatus = m_pImp ? m_pImp->GetStatus() : kNotCalibrated;
    }
    return m_nStatus;
}

void CCalibrator::ClearCalibrationError()
{
    if (NotCalibrated())
    {
        m_nStatus = kNotCalibrated;
        return;
    }
    // Both copies are set to 1. If the implementation kept its old error, the next
    // GetCalibrationError would bring it straight back.
    m_nStatus = 1;
    m_pImp->SetStatus(1);
}

bool CCalibrator::IsValid()
{
    return Ready() && m_pImp->IsValid();
}

std::unique_ptr<CCalibratorImp> CCalibrator::CloneImplementation()
{
    return Ready() ? m_pImp->Clone() : nullptr;
}

// Each side is judged alone, and one bounded side is enough to set the flag. With lower -1 and
// upper 500 the window runs from INT32_MIN to 500 and the flag is true; with -1 and 0xFFFFFFFF
// both sides are open and it is false. The limit on upper also guarantees that the cast to int32_t
// fits.
void CCalibrator::SetIndexBounds(int32_t lower, uint32_t upper)
{
    m_bIndexBounds = false;
    if (lower >= 0)
    {
        m_bIndexBounds = true;
        m_nLowerIndexBound = lower;
    }
    else
    {
        m_nLowerIndexBound = std::numeric_limits<int32_t>::min();
    }
    if (upper < 2147483647u)
    {
        m_bIndexBounds = true;
        m_nUpperIndexBound = static_cast<int32_t>(upper);
    }
    else
    {
        m_nUpperIndexBound = std::numeric_limits<int32_t>::max();
    }
}

bool CCalibrator::GetIndexBounds(int32_t& lower, int32_t& upper) const
{
    // Without a window the two outputs keep the caller's values, so the return value has to be
    // checked first.
    if (m_bIndexBounds)
    {
        lower = m_nLowerIndexBound;
        upper = m_nUpperIndexBound;
    }
    return m_bIndexBounds;
}

void CCalibrator::SetIndexOffset(int32_t offset)
{
    // Asks only for an implementation and not for Ready, so the offset can be set before the first
    // calibration. Success leaves the status alone; an exception leaves 101 and is passed on.
    if (!m_pImp)
    {
        m_nStatus = kNotCalibrated;
        return;
    }
    Guarded(
        [&]
        {
            m_pImp->SetIndexOffset(offset);
            return 0;
        });
}

int32_t CCalibrator::GetIndexOffset() const
{
    // A refused call also returns 0, so an offset of 0 alone does not tell the two cases apart.
    if (!Ready())
    {
        return 0;
    }
    return Guarded([&] { return m_pImp->GetIndexOffset(); });
}

int32_t CCalibrator::AlignDataWindow(double start)
{
    if (!Ready())
    {
        return 0;
    }
    return Guarded([&] { return m_pImp->AlignDataWindow(start, 0.0); });
}

// --- Calibration -------------------------------------------------------------------

bool CCalibrator::ApplyCalibrationRule(bool result, bool failureClearsStatus)
{
    if (!result)
    {
        // The plain calibrations drop to 100 on failure, which makes the facade refuse further
        // use. The forms with an explicit option pass false here and keep the status that the fit
        // left.
        if (failureClearsStatus)
        {
            m_nStatus = kNotCalibrated;
        }
        return false;
    }
    if (m_nStatus != CalibrationStatus::kSuccess && m_nStatus != CalibrationStatus::kImpossible &&
        m_nStatus != CalibrationStatus::kInvalidConstants)
    {
        return true;
    }
    m_nStatus = m_pImp->CheckCalibConstants();
    return m_nStatus == CalibrationStatus::kSuccess;
}

bool CCalibrator::Calibrate(const std::vector<double>& raws, const std::vector<double>& masses)
{
    // Setting 1 first lets a facade that was never calibrated take part; Ready would refuse it at
    // 100. It also discards the error of an earlier attempt. The fit runs before
    // ApplyCalibrationRule is entered, so the rule sees the status as the fit left it.
    m_nStatus = 1;
    if (!m_pImp)
    {
        m_nStatus = kNotCalibrated;
        return false;
    }
    return ApplyCalibrationRule(m_pImp->Calibrate(*this, raws, masses), true);
}

bool CCalibrator::Calibrate(const std::vector<uint32_t>& indices, const std::vector<double>& masses)
{
    m_nStatus = 1;
    if (!m_pImp)
    {
        m_nStatus = kNotCalibrated;
        return false;
    }
    return ApplyCalibrationRule(m_pImp->Calibrate(*this, indices, masses), true);
}

bool CCalibrator::CalibrateDIndex(const std::vector<double>& dindices, const std::vector<double>& masses)
{
    m_nStatus = 1;
    if (!m_pImp)
    {
        m_nStatus = kNotCalibrated;
        return false;
    }
    return ApplyCalibrationRule(m_pImp->CalibrateDIndex(*this, dindices, masses), true);
}

bool CCalibrator::Calibrate(const std::vector<double>& raws, const std::vector<double>& masses,
                            int32_t option)
{
    // The option is stored by writing the current coefficients back with it, which is refused at
    // status 100. This form therefore needs a facade that already has a calibration or constants.
    // A failed validation of the old coefficients under the new option does not stop the call,
    // since the fit sets the status to 1 again.
    SetCalibOption(option);
    if (m_nStatus == kNotCalibrated)
    {
        return false;
    }
    return Calibrate(raws, masses);
}

bool CCalibrator::Calibrate(const std::vector<uint32_t>& indices, const std::vector<double>& masses,
                            int32_t option)
{
    SetCalibOption(option);
    if (m_nStatus == kNotCalibrated)
    {
        return false;
    }
    return Calibrate(indices, masses);
}

bool CCalibrator::CalibrateDIndex(const std::vector<double>& dindices, const std::vector<double>& masses,
                                  int32_t option)
{
    // Has the same precondition as the other forms that store an option first: at status 100 it
    // returns false before any fit.
    SetCalibOption(option);
    if (m_nStatus == kNotCalibrated)
    {
        return false;
    }
    return CalibrateDIndex(dindices, masses);
}

bool CCalibrator::CalibrateWithOption(int32_t option, const std::vector<double>& raws,
                                      const std::vector<double>& masses)
{
    // Hands the option directly to the fit instead of storing it first, so this form also works on
    // a facade at status 100 as long as it has an implementation.
    m_nStatus = 1;
    if (!m_pImp)
    {
        m_nStatus = kNotCalibrated;
        return false;
    }
    return ApplyCalibrationRule(m_pImp->CalibrateWithOption(*this, option, raws, masses), false);
}

bool CCalibrator::CalibrateWithOptionWeighted(int32_t option, const std::vector<double>& raws,
                                              const std::vector<double>& masses,
                                              const std::vector<double>& weights)
{
    m_nStatus = 1;
    if (!m_pImp)
    {
        m_nStatus = kNotCalibrated;
        return false;
    }
    return ApplyCalibrationRule(m_pImp->CalibrateWithOptionWeighted(*this, option, raws, masses, weights),
                                false);
}

bool CCalibrator::Calibrate(uint32_t option, const std::vector<CBaseCalibrateData*>& records)
{
    m_nStatus = 1;
    if (!m_pImp)
    {
        m_nStatus = kNotCalibrated;
        return false;
    }
    const bool fitted = m_pImp->Calibrate(*this, option, records);
    // Must be evaluated before ApplyCalibrationRule, which overwrites the status it reads. It
    // remembers whether the rule is going to validate the constants.
    const bool revalidated =
        fitted && (m_nStatus == CalibrationStatus::kSuccess || m_nStatus == CalibrationStatus::kImpossible ||
                   m_nStatus == CalibrationStatus::kInvalidConstants);
    const bool result = ApplyCalibrationRule(fitted, false);
    // The deviations are skipped only when validation ran and failed. After a fit that returned
    // false, revalidated is false and the error calculation is still called. Its return code is
    // dropped; the caller gets the outcome of the fit, saved in result beforehand.
    if (!(revalidated && m_nStatus != CalibrationStatus::kSuccess))
    {
        CalcErrorInPPM(records);
    }
    return result;
}

// --- Constants -----------------------------------------------------------------------

void CCalibrator::SetCalibConstants(const CCalibrationConstants& constants)
{
    // Lifts the facade out of 100, since NotCalibrated below would otherwise refuse the constants.
    m_nStatus = 1;
    const uint32_t mode = CalibratorModes::FacadeModeOfConstants(constants.GetCalibrationMode());
    // A change of mode replaces the implementation, and with it everything it held, and opens the
    // index window. Constants of the same mode keep both. The mode is stored here already because
    // SetCalibrationMode does not record one outside 1 to 13.
    if (mode != m_nMode)
    {
        m_nMode = mode;
        m_nStatus = kNotCalibrated;
        SetCalibrationMode(static_cast<int32_t>(mode));
        ResetIndexBounds();
        // Undoes the 100 set for the switch. If no implementation was created, the next check
        // still catches the null pointer and puts 100 back.
        m_nStatus = 1;
    }
    if (NotCalibrated())
    {
        m_nStatus = kNotCalibrated;
        return;
    }
    m_pImp->SetCalibConstants(constants);
    Revalidate();
}

// When refused, the caller's object stays as it was and only the status tells; the same holds for
// the saved constants below.
void CCalibrator::GetCalibConstants(CCalibrationConstants& constants) const
{
    if (Ready())
    {
        m_pImp->GetCalibConstants(constants);
    }
}

void CCalibrator::GetSavedCalibConstants(CCalibrationConstants& constants) const
{
    if (Ready())
    {
        m_pImp->GetSavedCalibConstants(constants);
    }
}

std::unique_ptr<CCalibrationConstants> CCalibrator::GetCalibConstants() const
{
    return Ready() ? m_pImp->CloneCalibConstants() : nullptr;
}

// Gives a view of the implementation's object, while GetCalibConstants above returns a clone that
// the caller owns. The pointer must not be kept across a mode change, an assignment or an
// adaptation, which can destroy the implementation.
const CCalibrationConstants* CCalibrator::GetCalibConstantsRef() const
{
    return Ready() ? m_pImp->GetCalibConstantsRef() : nullptr;
}

void CCalibrator::SaveCalibConstants()
{
    if (Ready())
    {
        m_pImp->SaveCalibConstants();
    }
}

void CCalibrator::RestoreCalibConstants()
{
    if (Ready())
    {
        m_pImp->RestoreCalibConstants();
        // Other constants are current now, so the status found for the previous ones no longer
        // applies.
        Revalidate();
    }
}

void CCalibrator::SwitchCalibConstants()
{
    if (Ready())
    {
        m_pImp->SwitchCalibConstants();
        Revalidate();
    }
}

void CCalibrator::SetMainCalibConstants(double c0, double c1, double c2, int32_t option)
{
    if (Ready())
    {
        m_pImp->SetCoefficients(c0, c1, c2, static_cast<uint32_t>(option));
        Revalidate();
    }
}

void CCalibrator::SetMainCalibConstants(double c0, double c1, double c2)
{
    if (Ready())
    {
        // The current option is read first so that it can be written back with the new
        // coefficients. With option 2 stored, only c0, c1 and c2 change and the option stays 2.
        double a = 0.0, b = 0.0, c = 0.0;
        uint32_t option = 0;
        m_pImp->GetCoefficients(a, b, c, option);
        m_pImp->SetCoefficients(c0, c1, c2, option);
        Revalidate();
    }
}

void CCalibrator::GetMainCalibConstants(double& c0, double& c1, double& c2, int32_t& option)
{
    if (Ready())
    {
        uint32_t order = 0;
        m_pImp->GetCoefficients(c0, c1, c2, order);
        option = static_cast<int32_t>(order);
    }
}

void CCalibrator::GetMainCalibConstants(double& c0, double& c1, double& c2)
{
    int32_t option = 0;
    GetMainCalibConstants(c0, c1, c2, option);
}

void CCalibrator::SetCalibOption(int32_t option)
{
    // Reads the coefficients and writes them back with the new option. At status 100 both inner
    // calls refuse, so the zeros these variables start with never reach the implementation.
    double c0 = 0.0, c1 = 0.0, c2 = 0.0;
    int32_t old = 0;
    GetMainCalibConstants(c0, c1, c2, old);
    SetMainCalibConstants(c0, c1, c2, option);
    Revalidate();
}

// --- HPC correction record ---------------------------------------------------------------

void CCalibrator::SetHPCData(const CHPCData& data)
{
    // Needs only an implementation, so the correction record can be attached before the facade is
    // calibrated. The status is not validated again here, unlike in SetHPCUse.
    if (!m_pImp)
    {
        m_nStatus = kNotCalibrated;
        return;
    }
    m_pImp->SetHPCData(data);
}

std::unique_ptr<CHPCData> CCalibrator::GetHPCData() const
{
    return Ready() ? m_pImp->CloneHPCData() : nullptr;
}

bool CCalibrator::GetHPCUse() const
{
    // Answers at status 100 too and leaves the status untouched, while GetHPCData and
    // GetHPCDataRef return null in that state.
    return m_pImp ? m_pImp->GetHPCDataRef()->GetUse() : false;
}

const CHPCData* CCalibrator::GetHPCDataRef() const
{
    return Ready() ? m_pImp->GetHPCDataRef() : nullptr;
}

bool CCalibrator::HPC_IsSet() const
{
    return m_pImp ? m_pImp->HPC_IsSet() : false;
}

void CCalibrator::SetHPCUse(bool use)
{
    if (Ready())
    {
        m_pImp->SetHPCUse(use);
        Revalidate();
    }
}

// --- Forwarders -------------------------------------------------------------------------------

int32_t CCalibrator::Set_DeCALConstant(double value)
{
    // The implementation's code goes to the caller and is not stored as the facade's status; only
    // a refusal sets that, to 100. The five forwarders below work the same way.
    return static_cast<int32_t>(Ready() ? m_pImp->Set_DeCALConstant(value)
                                        : CalibrationStatus::kNotCalibrated);
}

int32_t CCalibrator::Get_DeCALConstant(double& value)
{
    return static_cast<int32_t>(Ready() ? m_pImp->Get_DeCALConstant(value)
                                        : CalibrationStatus::kNotCalibrated);
}

int32_t CCalibrator::Get_DeCALConstantRange(double& low, double& high)
{
    return static_cast<int32_t>(Ready() ? m_pImp->Get_DeCALConstantRange(low, high)
                                        : CalibrationStatus::kNotCalibrated);
}

int32_t CCalibrator::Set_DistCALConstant(double value)
{
    return static_cast<int32_t>(Ready() ? m_pImp->Set_DistCALConstant(value)
                                        : CalibrationStatus::kNotCalibrated);
}

int32_t CCalibrator::Get_DistCALConstant(double& value)
{
    return static_cast<int32_t>(Ready() ? m_pImp->Get_DistCALConstant(value)
                                        : CalibrationStatus::kNotCalibrated);
}

int32_t CCalibrator::Get_DistCALConstantRange(double& low, double& high)
{
    return static_cast<int32_t>(Ready() ? m_pImp->Get_DistCALConstantRange(low, high)
                                        : CalibrationStatus::kNotCalibrated);
}

// --- Serialization -----------------------------------------------------------------------------

void CCalibrator::Serialize(std::string& text)
{
    // The check comes before the text is cleared, so a refused call leaves the caller's string
    // unchanged.
    if (NotCalibrated())
    {
        m_nStatus = kNotCalibrated;
        throw CQORBaseException(kNotInitialized);
    }
    text.clear();
    std::ostringstream os;
    os << *this;
    text = os.str();
}

void CCalibrator::Serialize(std::vector<uint8_t>& bytes)
{
    if (NotCalibrated())
    {
        m_nStatus = kNotCalibrated;
        // Writes the marker instead of raising, so an uncalibrated facade can be stored and read
        // back. Its mode is lost on the way: a facade of mode 1 without calibration returns as
        // mode 5.
        bytes = EmptyBinaryState();
        return;
    }
    m_pImp->WriteBinaryState(bytes);
}

void CCalibrator::SerializeRefCalib(std::vector<uint8_t>& bytes, uint8_t key1, uint8_t key2, uint8_t key3,
                                    uint8_t key4)
{
    if (NotCalibrated())
    {
        m_nStatus = kNotCalibrated;
        bytes = EmptyBinaryState();
        return;
    }
    m_pImp->WriteRefKeyBinaryState(bytes, key1, key2, key3, key4);
}

void CCalibrator::SerializeToSplitState(uint16_t& typeCode, uint16_t& hpcFlag, std::vector<uint8_t>& body)
{
    if (NotCalibrated())
    {
        m_nStatus = kNotCalibrated;
        // The split form has no marker for a missing calibration, so the refusal has to be an
        // exception. The outputs are untouched at that point, as in the three compatibility forms
        // below.
        throw CQORBaseException(kNotInitialized);
    }
    m_pImp->SplitBinaryState(typeCode, hpcFlag, body);
}

void CCalibrator::SerializeToLinearConstants(double& a, double& b)
{
    if (NotCalibrated())
    {
        m_nStatus = kNotCalibrated;
        throw CQORBaseException(kNotInitialized);
    }
    m_pImp->GetLinearParameters(a, b);
}

void CCalibrator::SerializeToTofConstants(double& delay, double& timebase, double& c0, double& c1, double& c2)
{
    if (NotCalibrated())
    {
        m_nStatus = kNotCalibrated;
        throw CQORBaseException(kNotInitialized);
    }
    m_pImp->GetTOFParameters(delay, timebase, c0, c1, c2);
}

void CCalibrator::SerializeToPsdVoltages(double& a, double& b)
{
    if (NotCalibrated())
    {
        m_nStatus = kNotCalibrated;
        throw CQORBaseException(kNotInitialized);
    }
    m_pImp->GetPSDParameters(a, b);
}

// --- Comparison and adaptation --------------------------------------------------------------------

bool CCalibrator::operator==(const CCalibrator& other) const
{
    const bool calibrated = IsCalibrated();
    if (calibrated != other.IsCalibrated())
    {
        return false;
    }
    if (!calibrated)
    {
        return true;
    }
    // GetCalibrationError refreshes a status of 1 from the implementation, so the comparison uses
    // current codes and may change the stored status of either side.
    if (m_nMode != other.m_nMode || GetCalibrationError() != other.GetCalibrationError() ||
        GetIndexOffset() != other.GetIndexOffset())
    {
        return false;
    }
    if (m_bIndexBounds != other.m_bIndexBounds || m_nLowerIndexBound != other.m_nLowerIndexBound ||
        m_nUpperIndexBound != other.m_nUpperIndexBound)
    {
        return false;
    }
    const CHPCData* hpc = GetHPCDataRef();
    const CHPCData* otherHpc = other.GetHPCDataRef();
    // Two missing records count as equal, one missing record as different. The order of the tests
    // ensures that the contents are compared only when both pointers are set.
    if ((hpc == nullptr) != (otherHpc == nullptr) || (hpc && *hpc != *otherHpc))
    {
        return false;
    }
    const CCalibrationConstants* a = GetCalibConstantsRef();
    const CCalibrationConstants* b = other.GetCalibConstantsRef();
    if (a == nullptr || b == nullptr)
    {
        return a == b;
    }
    return CalibratorModes::ConstantsEqual(*a, *b);
}

int32_t CCalibrator::AdaptToReference(const CCalibrator& reference, int32_t option)
{
    if (!m_pImp)
    {
        m_nStatus = kNotCalibrated;
        return static_cast<int32_t>(kNotCalibrated);
    }
    // A temperature-compensated TOF facade is first converted to the TOF2 variant when the
    // reference uses that one. Any other difference of modes is refused with kCopyBetweenModes,
    // which is returned without being stored as the status.
    if (reference.GetCalibrationMode() == CalibrationModes::kModeTOF2TemperatureCompensated &&
        m_nMode == CalibrationModes::kModeTOFTemperatureCompensated)
    {
        // An own clone is needed because the implementation holding the constants is replaced
        // below. At status 100 the clone is null, and the status test returns before it is used.
        const std::unique_ptr<CCalibrationConstants> own = GetCalibConstants();
        const auto* tof = dynamic_cast<const CTOFTemperatureCompensatedCalibrationConstants*>(own.get());
        if (m_nStatus != CalibrationStatus::kSuccess)
        {
            return static_cast<int32_t>(m_nStatus);
        }
        if (tof == nullptr)
        {
            return static_cast<int32_t>(kNotCalibrated);
        }
        const CTOF2TemperatureCompensatedCalibrationConstants converted(*tof);
        m_pImp = CalibratorModes::CreateImplementation(13);
        // Setting the mode directly means that SetCalibConstants sees no mode change when the
        // converted constants map to 13. It then skips its reset, and the index window survives
        // the conversion.
        m_nMode = 13;
        if (!m_pImp)
        {
            m_nStatus = kNotCalibrated;
        }
        if (m_nStatus != CalibrationStatus::kSuccess)
        {
            return static_cast<int32_t>(m_nStatus);
        }
        SetCalibConstants(converted);
    }
    else if (reference.GetCalibrationMode() != m_nMode)
    {
        return CalibrationStatus::kCopyBetweenModes;
    }
    if (!m_pImp)
    {
        m_nStatus = kNotCalibrated;
        return static_cast<int32_t>(kNotCalibrated);
    }
    m_nStatus = m_pImp->CopyCalibration(*this, reference, option);
    return static_cast<int32_t>(m_nStatus);
}

int32_t CCalibrator::AdaptToReference(const CCalibrator& reference)
{
    if (!m_pImp)
    {
        m_nStatus = kNotCalibrated;
        return static_cast<int32_t>(kNotCalibrated);
    }
    const uint32_t own = m_nMode;
    const uint32_t ref = reference.GetCalibrationMode();
    std::printf("id %d, idRef %d\n", static_cast<int>(own), static_cast<int>(ref));
    // Accepts the pairs own 9 with reference 9, own 13 with reference 9 and own 13 with reference
    // 13. Own 9 with reference 13 is refused, since this form does not convert the own facade.
    if (!((own == 9 && ref == 9) || (own == 13 && (ref == 9 || ref == 13))))
    {
        return CalibrationStatus::kCopyBetweenModes;
    }
    // Both are clones. The own one is edited and handed back through SetCalibConstants at the end,
    // so an early return leaves the current calibration as it was.
    const std::unique_ptr<CCalibrationConstants> ownConstants = GetCalibConstants();
    const std::unique_ptr<CCalibrationConstants> refConstants = reference.GetCalibConstants();
    if (!ownConstants || !refConstants)
    {
        return static_cast<int32_t>(kNotCalibrated);
    }

    // GetCompensation fills all of these, but only mode and factor are carried over. The
    // reference's coefficients and calibration temperatures are not used.
    int32_t mode = 0;
    std::vector<double> tempCalib, factor;
    double r0 = 0.0, r1 = 0.0, r2 = 0.0, r3 = 0.0, rdm = 0.0;
    if (ref == 9)
    {
        const auto* r =
            dynamic_cast<const CTOFTemperatureCompensatedCalibrationConstants*>(refConstants.get());
        if (r == nullptr || !r->GetCompensation(mode, tempCalib, factor, r0, r1, r2))
        {
            return static_cast<int32_t>(kNotCalibrated);
        }
    }
    else
    {
        const auto* r =
            dynamic_cast<const CTOF2TemperatureCompensatedCalibrationConstants*>(refConstants.get());
        if (r == nullptr || !r->GetCompensation(mode, tempCalib, factor, r0, r1, r2, r3, rdm))
        {
            return static_cast<int32_t>(kNotCalibrated);
        }
    }

    if (own == 9)
    {
        auto* cc = dynamic_cast<CTOFTemperatureCompensatedCalibrationConstants*>(ownConstants.get());
        if (cc == nullptr)
        {
            return static_cast<int32_t>(kNotCalibrated);
        }
        // The own effective coefficients become the reference coefficients and the own Meas values
        // become TempCalib. The compensation thus starts from the present state of this facade and
        // takes only its factors and mode from the other one.
        cc->c0Ref = cc->effective.c0;
        cc->c1Ref = cc->effective.c1;
        cc->c2Ref = cc->effective.c2;
        cc->Factor = factor;
        cc->TempCalib = cc->Meas;
        cc->upToDate = true;
        cc->compensationMode = mode;
        SetCalibConstants(*cc);
    }
    else
    {
        // Follows the same steps as the branch above with two more coefficients. The mode is
        // translated when the reference is of the TOF variant: 1 and 3 become 2, and anything else
        // becomes 0, so a TOF mode of 2 ends as 0. A TOF2 reference passes its mode on unchanged.
        auto* cc = dynamic_cast<CTOF2TemperatureCompensatedCalibrationConstants*>(ownConstants.get());
        if (cc == nullptr)
        {
            return static_cast<int32_t>(kNotCalibrated);
        }
        cc->c0Ref = cc->effective.c0;
        cc->c1Ref = cc->effective.c1;
        cc->c2Ref = cc->effective.c2;
        cc->c3Ref = cc->effective.c3;
        cc->dmRef = cc->effective.dm;
        cc->Factor = factor;
        cc->TempCalib = cc->Meas;
        cc->upToDate = true;
        // The sensor modes of the TOF variant name several sensors 1 and 3.
        cc->compensationMode = ref == CalibrationModes::kModeTOFTemperatureCompensated
                                   ? ((mode == 1 || mode == 3) ? 2 : 0)
                                   : mode;
        SetCalibConstants(*cc);
    }
    // Reports that the constants were handed over. The result of their validation is in the
    // status, which SetCalibConstants has just set.
    return 1;
}

// --- Creation ------------------------------------------------------------------------------------------

std::unique_ptr<CCalibrator> CCalibrator::CreateFromImplementation(const CCalibratorImp& imp)
{
    // Only the current constants and the HPC record are carried into the new facade; saved
    // constants and an index window are not. The record comes second because it needs the
    // implementation that the constants create.
    const CCalibrationConstants* constants = imp.GetCalibConstantsRef();
    if (constants == nullptr)
    {
        return std::make_unique<CCalibrator>(5u);
    }
    auto facade = std::make_unique<CCalibrator>(*constants);
    if (imp.HPC_IsSet())
    {
        facade->SetHPCData(*imp.GetHPCDataRef());
    }
    return facade;
}

std::unique_ptr<CCalibrator> CCalibrator::CreateFromBinaryState(const std::vector<uint8_t>& bytes)
{
    // The marker is recognised before any parsing. Unreadable input for which no implementation
    // comes back also gives a facade of mode 5, so callers test IsCalibrated and not the pointer.
    if (bytes == EmptyBinaryState())
    {
        return std::make_unique<CCalibrator>(5u);
    }
    const std::unique_ptr<CCalibratorImp> imp = CCalibratorImp::CreateFromBinaryState(bytes);
    if (!imp)
    {
        return std::make_unique<CCalibrator>(5u);
    }
    return CreateFromImplementation(*imp);
}

std::unique_ptr<CCalibrator> CCalibrator::CreateFromSplitState(uint16_t typeCode, uint16_t hpcFlag,
                                                               const std::vector<uint8_t>& body)
{
    const std::unique_ptr<CCalibratorImp> imp = CCalibratorImp::CreateFromSplitState(typeCode, hpcFlag, body);
    if (!imp)
    {
        return std::make_unique<CCalibrator>(5u);
    }
    return CreateFromImplementation(*imp);
}

std::vector<uint8_t> CCalibrator::GetEmptyBinaryState()
{
    return EmptyBinaryState();
}

// Serves holders that know the facade only through this interface. Null is allowed. A facade still
// held by a unique_ptr must be released from it first, or it would be deleted twice.
void CCalibrator::DestroyCalibrator(ICalibSerialization* calibrator)
{
    delete calibrator;
}

} // namespace KORU::QOR
