/*
 * Free functions that read and change parts of a calibration constants object without the caller
 * knowing its concrete class. Each finds the class by dynamic cast, in some cases after a switch
 * on the calibration mode, and then reaches either the object's own members or a constants struct
 * embedded in it. Two failure styles coexist: the queries that take a single mode report a
 * mismatch through their result, while the accessors and CopyPhysical throw an argument-invalid
 * exception. For temperature-compensated kinds the data window lives in the effective constants,
 * and Recompensate carries it along when it hands the reference constants and the measured
 * temperatures to SetCompensation. CopyPhysical transfers the window but not the temperatures, so
 * Recompensate has to follow when it reports that they differ.
 */
#include "wun/ConstantsParts.h"

#include "objectmodel/ZopConstants.h"
#include "objectmodel/ZopException.h"
#include "toolbox/calibration/ICRCalibrationConstants.h"
#include "toolbox/calibration/KITECalibrationConstants.h"
#include "toolbox/calibration/Kite2CalibrationConstants.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/PSDCalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"

#include <cmath>
#include <utility>

namespace Koru::WUN::Parts
{

using namespace KORU::QOR::CalibrationModes;

using namespace KORU::QOR;

namespace
{

// Being noreturn lets the value-returning accessors below end with this call instead of a dummy
// return.
[[noreturn]] void ThrowWrongClass(const char* function)
{
    ZOP::ThrowZOPException({"Koru.WUN", __FILE__, __LINE__, function,
                            ZOP::GetZOPConstant("Koru.ZOP.Exception.ArgumentInvalid"), "constants"});
}

// Yields null when the object is not a T, so callers can probe several classes in turn. The
// pointer refers to the caller's object and is valid only as long as that object.
template <class T> const T* As(const CCalibrationConstants& c)
{
    return dynamic_cast<const T*>(&c);
}

template <class T> T* As(CCalibrationConstants& c)
{
    return dynamic_cast<T*>(&c);
}

// The coefficient of the square root of the mass in the TOF time models.
double RootCoefficient(double c1)
{
    // Example: c1 = 2.5e11 gives sqrt(1e12 / 2.5e11) = sqrt(4) = 2. A c1 of 0 gives 0 rather than
    // a division by zero.
    return c1 != 0.0 ? std::sqrt(1e12 / c1) : 0.0;
}

// Coefficients that are not passed stay 0, so a linear calibration becomes degree 1 with
// {intercept, slope, 0, 0}.
CComputationForm Form(int32_t degree, double a0, double a1, double a2 = 0.0, double a3 = 0.0)
{
    CComputationForm form;
    form.degree = degree;
    form.coefficient = {a0, a1, a2, a3};
    return form;
}

// The TOF constants that carry the data window of a kind, or null.
const CTOFCalibrationConstants* TOFWindow(const CCalibrationConstants& c)
{
    // The result points into c itself, either at the object or at a struct embedded in it, so a
    // write through the non-const overload changes c. For the compensated class it is the
    // effective constants that carry the window, not the reference members.
    if (const auto* tof = As<CTOFCalibrationConstants>(c))
    {
        return tof;
    }
    if (const auto* tc = As<CTOFTemperatureCompensatedCalibrationConstants>(c))
    {
        return &tc->effective;
    }
    if (const auto* psd = As<CPSDCalibrationConstants>(c))
    {
        return &psd->tofConstants;
    }
    if (const auto* kite = As<CKITECalibrationConstants>(c))
    {
        return &kite->tofConstants;
    }
    if (const auto* kite2 = As<CKite2CalibrationConstants>(c))
    {
        return &kite2->tofConstants;
    }
    return nullptr;
}

const CTOF2CalibrationConstants* TOF2Window(const CCalibrationConstants& c)
{
    if (const auto* tof2 = As<CTOF2CalibrationConstants>(c))
    {
        return tof2;
    }
    if (const auto* tc2 = As<CTOF2TemperatureCompensatedCalibrationConstants>(c))
    {
        return &tc2->effective;
    }
    return nullptr;
}

CTOFCalibrationConstants* TOFWindow(CCalibrationConstants& c)
{
    // std::as_const selects the const overload; without it this function would call itself without
    // end. Casting const away again is legitimate because the caller passed a modifiable
    // reference.
    return const_cast<CTOFCalibrationConstants*>(TOFWindow(std::as_const(c)));
}

CTOF2CalibrationConstants* TOF2Window(CCalibrationConstants& c)
{
    return const_cast<CTOF2CalibrationConstants*>(TOF2Window(std::as_const(c)));
}

} // namespace

// The mode picks the case and the cast then confirms the class. A mode without a case here, such
// as PSD or KITE, and a class that does not fit the mode both end in the default-constructed form
// instead of an exception.
CComputationForm ComputationOf(int32_t mode, const CCalibrationConstants& constants)
{
    switch (mode)
    {
    case kModeTOF:
        if (const auto* c = As<CTOFCalibrationConstants>(constants))
        {
            return Form(2, c->c0, RootCoefficient(c->c1), c->c2);
        }
        break;
    case kModeTOFTemperatureCompensated:
        if (const auto* c = As<CTOFTemperatureCompensatedCalibrationConstants>(constants))
        {
            // The effective constants are used, so the form follows the last compensation; TOF1Of
            // reads the reference constants instead.
            const CTOFCalibrationConstants& e = c->effective;
            return Form(2, e.c0, RootCoefficient(e.c1), e.c2);
        }
        break;
    case kModeTOF2:
        if (const auto* c = As<CTOF2CalibrationConstants>(constants))
        {
            return Form(3, c->c0, RootCoefficient(c->c1), c->c2, c->c3);
        }
        break;
    case kModeTOF2TemperatureCompensated:
        if (const auto* c = As<CTOF2TemperatureCompensatedCalibrationConstants>(constants))
        {
            const CTOF2CalibrationConstants& e = c->effective;
            return Form(3, e.c0, RootCoefficient(e.c1), e.c2, e.c3);
        }
        break;
    case kModeIonTrap:
        if (const auto* c = As<CHalberdCalibrationConstants>(constants))
        {
            return Form(2, c->c0, c->c1, c->c2);
        }
        break;
    case kModeLinear:
        if (const auto* c = As<CLinearCalibrationConstants>(constants))
        {
            return Form(1, c->intercept, c->slope);
        }
        break;
    case kModeICR:
        if (const auto* c = As<CICRCalibrationConstants>(constants))
        {
            return Form(2, c->A, c->B, c->C);
        }
        break;
    case kModeICRSpaceCharge:
        if (const auto* c = As<CICRSpaceChargeCorrectionCalibrationConstants>(constants))
        {
            // Taken from the effective values, not from the embedded icrConstants, which
            // CopyPhysical writes to.
            return Form(2, c->effectiveA, c->effectiveB, c->effectiveC);
        }
        break;
    default:
        break;
    }
    return CComputationForm{};
}

// Delivers c1 as stored, not converted by RootCoefficient, and drops the c3 of the TOF2 kinds.
// Compensated kinds give their reference constants, which are 0 for a calibration restored from a
// plain binary state. On false, c is left untouched.
bool TOF1Of(int32_t mode, const CCalibrationConstants& constants, std::array<double, 3>& c)
{
    switch (mode)
    {
    case kModeTOF:
        if (const auto* k = As<CTOFCalibrationConstants>(constants))
        {
            c = {k->c0, k->c1, k->c2};
            return true;
        }
        break;
    case kModeTOF2:
        if (const auto* k = As<CTOF2CalibrationConstants>(constants))
        {
            c = {k->c0, k->c1, k->c2};
            return true;
        }
        break;
    case kModeTOFTemperatureCompensated:
        if (const auto* k = As<CTOFTemperatureCompensatedCalibrationConstants>(constants))
        {
            c = {k->c0Ref, k->c1Ref, k->c2Ref};
            return true;
        }
        break;
    case kModeTOF2TemperatureCompensated:
        if (const auto* k = As<CTOF2TemperatureCompensatedCalibrationConstants>(constants))
        {
            c = {k->c0Ref, k->c1Ref, k->c2Ref};
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

// Only the two TOF2 modes have this value. The compensated one supplies the effective dm, although
// TOF1Of supplies reference constants for the same object. On false, dm keeps its former value.
bool EnhancementOf(int32_t mode, const CCalibrationConstants& constants, double& dm)
{
    if (mode == kModeTOF2)
    {
        if (const auto* k = As<CTOF2CalibrationConstants>(constants))
        {
            dm = k->dm;
            return true;
        }
    }
    if (mode == kModeTOF2TemperatureCompensated)
    {
        if (const auto* k = As<CTOF2TemperatureCompensatedCalibrationConstants>(constants))
        {
            dm = k->effective.dm;
            return true;
        }
    }
    return false;
}

// Hands out the member itself, so the caller can edit it in place. An edit alone does not change
// the effective constants; Recompensate has to be called for that, and it uses these temperatures
// only if the object has reference constants.
std::vector<double>& TempCalibOf(CCalibrationConstants& constants)
{
    if (auto* k = As<CTOFTemperatureCompensatedCalibrationConstants>(constants))
    {
        return k->TempCalib;
    }
    if (auto* k = As<CTOF2TemperatureCompensatedCalibrationConstants>(constants))
    {
        return k->TempCalib;
    }
    ThrowWrongClass("Koru::WUN::Parts::TempCalibOf");
}

// Also the live member; Recompensate passes it on whether or not reference constants exist.
std::vector<double>& FactorOf(CCalibrationConstants& constants)
{
    if (auto* k = As<CTOFTemperatureCompensatedCalibrationConstants>(constants))
    {
        return k->Factor;
    }
    if (auto* k = As<CTOF2TemperatureCompensatedCalibrationConstants>(constants))
    {
        return k->Factor;
    }
    ThrowWrongClass("Koru::WUN::Parts::FactorOf");
}

const std::vector<double>& MeasOf(const CCalibrationConstants& constants)
{
    if (const auto* k = As<CTOFTemperatureCompensatedCalibrationConstants>(constants))
    {
        return k->Meas;
    }
    if (const auto* k = As<CTOF2TemperatureCompensatedCalibrationConstants>(constants))
    {
        return k->Meas;
    }
    ThrowWrongClass("Koru::WUN::Parts::MeasOf");
}

// Reports both compensated classes in the numbering of the first. Codes of the TOF2 class are
// mapped 1 to 2, 2 and 3 to 3, and the rest to 0. Since 2 and 3 fall together, the result cannot
// be turned back into the stored code.
int32_t CompensationModeOf(const CCalibrationConstants& constants)
{
    if (const auto* k = As<CTOFTemperatureCompensatedCalibrationConstants>(constants))
    {
        return k->compensationMode;
    }
    if (const auto* k = As<CTOF2TemperatureCompensatedCalibrationConstants>(constants))
    {
        switch (k->compensationMode)
        {
        case 1:
            return 2;
        case 2:
        case 3:
            return 3;
        default:
            return 0;
        }
    }
    ThrowWrongClass("Koru::WUN::Parts::CompensationModeOf");
}

// The reference state of a compensated calibration: its reference
// constants at the calibration temperatures when it has them; a calibration
// restored from a plain binary state has none (they are 0) and is taken as
// valid at the temperatures it was measured at.
template <class TC, class K> void RecompensateAs(TC& k, const std::vector<double>& measured, K reference)
{
    // c1Ref serves as the marker: a value of 0 means that no reference constants are present.
    const bool hasReference = k.c1Ref != 0.0;
    const std::vector<double> tempCalib = hasReference ? k.TempCalib : k.Meas;
    if (!hasReference)
    {
        // The reference passed in holds zeros in this case, so the present effective constants
        // replace it, paired with the stored Meas as calibration temperatures.
        reference = k.effective;
    }
    // Copies: SetCompensation assigns the members it is handed.
    const std::vector<double> meas = measured;
    const std::vector<double> factor = k.Factor;
    // Passes the class's own compensationMode, not the common number from CompensationModeOf,
    // which would be wrong for the TOF2 class.
    k.SetCompensation(reference, false, k.compensationMode, tempCalib, meas, factor);
}

void Recompensate(CCalibrationConstants& constants, const std::vector<double>& measured)
{
    if (auto* k = As<CTOFTemperatureCompensatedCalibrationConstants>(constants))
    {
        // Starting from the effective constants keeps the fields without a reference counterpart,
        // such as delay and m_timebase; only the coefficients are then replaced. A window set by
        // SetDelay or SetTimeBase beforehand is therefore part of what SetCompensation receives.
        CTOFCalibrationConstants reference = k->effective;
        reference.c0 = k->c0Ref;
        reference.c1 = k->c1Ref;
        reference.c2 = k->c2Ref;
        RecompensateAs(*k, measured, reference);
        return;
    }
    if (auto* k = As<CTOF2TemperatureCompensatedCalibrationConstants>(constants))
    {
        CTOF2CalibrationConstants reference = k->effective;
        reference.c0 = k->c0Ref;
        reference.c1 = k->c1Ref;
        reference.c2 = k->c2Ref;
        reference.c3 = k->c3Ref;
        reference.dm = k->dmRef;
        RecompensateAs(*k, measured, reference);
        return;
    }
    ThrowWrongClass("Koru::WUN::Parts::Recompensate");
}

// Must agree with the classes known to TOFWindow and TOF2Window: CopyPhysical relies on this
// answer before it calls the delay and time base accessors, which throw for a class neither of
// them knows.
bool HasTOFWindow(int32_t mode)
{
    switch (mode)
    {
    case kModeTOF:
    case kModePSD:
    case kModeKITE:
    case kModeKite2:
    case kModeTOFTemperatureCompensated:
    case kModeTOF2:
    case kModeTOF2TemperatureCompensated:
        return true;
    default:
        return false;
    }
}

double GetDelay(const CCalibrationConstants& constants)
{
    if (const auto* tof = TOFWindow(constants))
    {
        return tof->delay;
    }
    if (const auto* tof2 = TOF2Window(constants))
    {
        return tof2->delay;
    }
    ThrowWrongClass("Koru::WUN::Parts::GetDelay");
}

// For a compensated kind this writes to the effective constants, from which Recompensate later
// builds its reference.
void SetDelay(CCalibrationConstants& constants, double delay)
{
    if (auto* tof = TOFWindow(constants))
    {
        tof->delay = delay;
        return;
    }
    if (auto* tof2 = TOF2Window(constants))
    {
        tof2->delay = delay;
        return;
    }
    ThrowWrongClass("Koru::WUN::Parts::SetDelay");
}

double GetTimeBase(const CCalibrationConstants& constants)
{
    if (const auto* tof = TOFWindow(constants))
    {
        return tof->m_timebase;
    }
    if (const auto* tof2 = TOF2Window(constants))
    {
        return tof2->m_timebase;
    }
    ThrowWrongClass("Koru::WUN::Parts::GetTimeBase");
}

void SetTimeBase(CCalibrationConstants& constants, double timeBase)
{
    if (auto* tof = TOFWindow(constants))
    {
        tof->m_timebase = timeBase;
        return;
    }
    if (auto* tof2 = TOF2Window(constants))
    {
        tof2->m_timebase = timeBase;
        return;
    }
    ThrowWrongClass("Koru::WUN::Parts::SetTimeBase");
}

// Copies the acquisition settings and leaves the calibration coefficients of the target to it. A
// true result has two meanings: for compensated TOF kinds the temperatures differ and are still to
// be applied, while for ICR with space charge the new value has already been set.
bool CopyPhysical(int32_t fromMode, const CCalibrationConstants& from, int32_t toMode,
                  CCalibrationConstants& to)
{
    // The two modes may differ here, for example TOF to TOF2, because each side's window is found
    // by its own class.
    if (HasTOFWindow(fromMode) && HasTOFWindow(toMode))
    {
        SetDelay(to, GetDelay(from));
        SetTimeBase(to, GetTimeBase(from));
        // The measured temperatures enter through Recompensate.
        return IsTemperatureCompensated(fromMode) && IsTemperatureCompensated(toMode) &&
               MeasOf(from) != MeasOf(to);
    }
    // Outside the TOF family the modes must be identical; even ICR to ICR with space charge is
    // rejected.
    if (fromMode != toMode)
    {
        ThrowWrongClass("Koru::WUN::Parts::CopyPhysical");
    }
    switch (toMode)
    {
    case kModeIonTrap:
    {
        const auto* f = As<CHalberdCalibrationConstants>(from);
        auto* t = As<CHalberdCalibrationConstants>(to);
        if (f == nullptr || t == nullptr)
        {
            ThrowWrongClass("Koru::WUN::Parts::CopyPhysical");
        }
        t->startPoint = f->startPoint;
        t->samplingRate = f->samplingRate;
        return false;
    }
    case kModeICR:
    case kModeICRSpaceCharge:
    {
        const auto* fsc = As<CICRSpaceChargeCorrectionCalibrationConstants>(from);
        auto* tsc = As<CICRSpaceChargeCorrectionCalibrationConstants>(to);
        const CICRCalibrationConstants* f = fsc ? &fsc->icrConstants : As<CICRCalibrationConstants>(from);
        CICRCalibrationConstants* t = tsc ? &tsc->icrConstants : As<CICRCalibrationConstants>(to);
        // Both objects must be of the space charge class or neither. The check comes before the
        // first assignment, so a mismatch leaves the target unchanged.
        if (f == nullptr || t == nullptr || (fsc == nullptr) != (tsc == nullptr))
        {
            ThrowWrongClass("Koru::WUN::Parts::CopyPhysical");
        }
        t->pointCount = f->pointCount;
        t->lowFrequencyMode = f->lowFrequencyMode;
        t->lowFrequency = f->lowFrequency;
        t->bandwidth = f->bandwidth;
        // A source without a space charge value leaves the target's own value in place. If the
        // source holds 5, a target already set to 5 gives false, while an unset target or one set
        // to 4 takes the 5 and gives true.
        if (fsc != nullptr && fsc->spaceChargeSet &&
            (!tsc->spaceChargeSet || tsc->spaceChargeValue != fsc->spaceChargeValue))
        {
            tsc->SetSpaceChargeValue(fsc->spaceChargeValue);
            return true;
        }
        return false;
    }
    // Other kinds, such as linear, have nothing copied and report no change.
    default:
        return false;
    }
}

} // namespace Koru::WUN::Parts
