/*
 * Runs every conversion and fit in m_Facade, which works only with effective constants; m_cc keeps
 * those constants together with the temperatures, factors and reference values behind them. The
 * effective constants thus exist twice, and a change on one side has to be carried to the other:
 * new constants go from m_cc to the facade, a fit goes from the facade to m_cc and back. Masses
 * pass the HPC step before they enter the facade and after they leave it. Mass conversions also
 * need m_bValid, which SetCalibConstants sets and a fit does not.
 */
#include "toolbox/calibration/TemperatureCompensatedCalibImp.h"

#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/NumericCast.h"

#include <cmath>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

} // namespace

template <class T> CTemperatureCompensatedCalibImp<T>::CTemperatureCompensatedCalibImp() : m_Facade(5u)
{
    m_Facade.SetCalibrationMode(1);
}

// The facade is copied along with the constants because it does the converting; without it the
// target would go on converting with its old constants.
template <class T>
void CTemperatureCompensatedCalibImp<T>::AssignFrom(const CTemperatureCompensatedCalibImp& other)
{
    CConstantsCalibImp<T>::AssignFrom(other);
    m_Facade = other.m_Facade;
    this->AssignKey(other);
}

// --- Status and data window --------------------------------------------------------------

template <class T> uint32_t CTemperatureCompensatedCalibImp<T>::GetStatus() const
{
    // The own status wins: own 103 with facade 1 gives 103, own 1 with facade 109 gives 109.
    return m_nStatus != CalibrationStatus::kSuccess ? m_nStatus : m_Facade.GetCalibrationError();
}

// The offset is kept here as well as in the facade, because SetCalibConstants hands it to the
// facade again after new constants.
template <class T> void CTemperatureCompensatedCalibImp<T>::SetIndexOffset(int32_t offset)
{
    m_nIndexOffset = offset;
    m_Facade.SetIndexOffset(offset);
}

// Moves delay by whole timebases to the last position not after start. With delay 100, timebase
// 0.5 and start 110.2, the quotient 20.4 gives 20 steps and a delay of 110.
template <class T> int32_t CTemperatureCompensatedCalibImp<T>::AlignDataWindow(double start, double)
{
    TEffective& e = m_cc.effective;
    const double tb = e.m_timebase;
    // Tested before the facade is touched, so that a refusal cannot leave the two delays
    // different. The timebase is also the divisor below.
    if (tb == 0.0 || !std::isfinite(tb) || !std::isfinite(start))
    {
        m_nStatus = kImpossible;
        return 0;
    }
    // The facade moves only its own delay; the copy in m_cc has to follow in the lines below.
    m_Facade.AlignDataWindow(start);
    const int32_t k = TruncateToInt32((start - e.delay) / tb);
    e.delay += k * tb;
    // The tolerance of 1e-8 keeps rounding noise from adding a step when start lies practically on
    // the next position.
    if (start - 1e-8 > e.delay + tb)
    {
        e.delay += tb;
    }
    // Needed when start lies before delay, since truncation goes towards zero: delay 100, timebase
    // 0.5 and start 99.8 give 0 steps, and this step brings delay to 99.5.
    if (e.delay > start + 1e-8)
    {
        e.delay -= tb;
    }
    return k;
}

// --- Conversions --------------------------------------------------------------------------

template <class T> bool CTemperatureCompensatedCalibImp<T>::TimebaseUnusable()
{
    // The embedded calibrators refuse a timebase of 0 themselves; one that
    // is not finite would give positions that are not numbers.
    if (!std::isfinite(m_cc.effective.m_timebase))
    {
        m_nStatus = kImpossible;
        return true;
    }
    return false;
}

// A refused scalar mass conversion gives its status as its value: 100.0 for
// an invalid calibrator, 103.0 for c1 = 0.
template <class T> double CTemperatureCompensatedCalibImp<T>::MassToRaw(double mass)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return static_cast<double>(GetStatus());
    }
    // The facade knows nothing of the HPC correction, so the mass is corrected before the call.
    const double t = m_Facade.MassToRaw(HPCMassToRawMass(mass));
    // The scalar facade call returns a value and no status, so its error has to be fetched
    // separately.
    Refresh();
    return t;
}

template <class T> double CTemperatureCompensatedCalibImp<T>::RawToMass(double time)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return static_cast<double>(GetStatus());
    }
    // Tested on the copy in m_cc, so the facade is not called at all for c1 = 0.
    if (m_cc.effective.c1 == 0.0)
    {
        m_nStatus = kImpossible;
        return static_cast<double>(GetStatus());
    }
    // Reverse order of MassToRaw: the facade converts first, then the HPC step turns the raw mass
    // into the final one.
    const double m = HPCRawMassToMass(m_Facade.RawToMass(time));
    Refresh();
    return m;
}

template <class T> double CTemperatureCompensatedCalibImp<T>::IndexToRaw(int32_t index)
{
    if (TimebaseUnusable())
    {
        return 0.0;
    }
    // The facade takes unsigned indices, so -1 is passed as 4294967295.
    const double t = m_Facade.IndexToRaw(static_cast<uint32_t>(index));
    Refresh();
    return t;
}

template <class T> double CTemperatureCompensatedCalibImp<T>::DIndexToRaw(double dindex)
{
    if (TimebaseUnusable())
    {
        return 0.0;
    }
    const double t = m_Facade.DIndexToRaw(dindex);
    Refresh();
    return t;
}

template <class T> double CTemperatureCompensatedCalibImp<T>::RawToDIndex(double time)
{
    if (TimebaseUnusable())
    {
        return 0.0;
    }
    const double x = m_Facade.RawToDIndex(time);
    Refresh();
    return x;
}

template <class T> int32_t CTemperatureCompensatedCalibImp<T>::RawToIndex(double time)
{
    if (TimebaseUnusable())
    {
        return 0;
    }
    // Counterpart of the cast in IndexToRaw: 4294967295 comes back as -1.
    return static_cast<int32_t>(m_Facade.RawToIndex(time));
}

template <class T>
uint32_t CTemperatureCompensatedCalibImp<T>::MassToRaw(const std::vector<double>& in,
                                                       std::vector<double>& out)
{
    // An invalid calibrator returns here with out untouched.
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return GetStatus();
    }
    std::vector<double> masses;
    HPCMassesToRawMasses(in, masses);
    // The vector calls of the facade return their status, so no Refresh is needed.
    SetStatus(m_Facade.MassToRaw(masses, out));
    return GetStatus();
}

template <class T>
uint32_t CTemperatureCompensatedCalibImp<T>::RawToMass(const std::vector<double>& in,
                                                       std::vector<double>& out)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return GetStatus();
    }
    // Any standing error, own or the facade's, stops the conversion with out untouched. A 103 left
    // by an earlier scalar refusal therefore still blocks this call until the status is reset.
    const uint32_t status = GetStatus();
    if (status != 1)
    {
        return status;
    }
    m_Facade.RawToMass(in, out);
    Refresh();
    // Must follow the facade call, because it rewrites the raw masses in out.
    HPCRawMassesToMassesInPlace(out);
    return GetStatus();
}

template <class T>
uint32_t CTemperatureCompensatedCalibImp<T>::IndexToRaw(const std::vector<uint32_t>& in,
                                                        std::vector<double>& out)
{
    SetStatus(m_Facade.IndexToRaw(in, out));
    return GetStatus();
}

template <class T>
uint32_t CTemperatureCompensatedCalibImp<T>::DIndexToRaw(const std::vector<double>& in,
                                                         std::vector<double>& out)
{
    SetStatus(m_Facade.DIndexToRaw(in, out));
    return GetStatus();
}

template <class T>
uint32_t CTemperatureCompensatedCalibImp<T>::RawToDIndex(const std::vector<double>& in,
                                                         std::vector<double>& out)
{
    if (TimebaseUnusable())
    {
        return kImpossible;
    }
    SetStatus(m_Facade.RawToDIndex(in, out));
    return GetStatus();
}

template <class T>
uint32_t CTemperatureCompensatedCalibImp<T>::RawToIndex(const std::vector<double>& in,
                                                        std::vector<int32_t>& out)
{
    if (TimebaseUnusable())
    {
        return kImpossible;
    }
    std::vector<uint32_t> indices;
    SetStatus(m_Facade.RawToIndex(in, indices));
    // The size follows what the facade delivered, not the size of in.
    out.resize(indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
    {
        out[i] = static_cast<int32_t>(indices[i]);
    }
    return GetStatus();
}

// --- Constants ---------------------------------------------------------------------------------

template <class T> void CTemperatureCompensatedCalibImp<T>::Revalidate(bool include103)
{
    // Only these statuses may be replaced; another one, such as 104 from a refused fit order,
    // stays in place.
    if (m_nStatus == CalibrationStatus::kSuccess || m_nStatus == CalibrationStatus::kInvalidConstants ||
        m_nStatus == kNotCalibrated || (include103 && m_nStatus == kImpossible))
    {
        m_nStatus = m_cc.CheckConstants();
    }
    // A 109 from the first step is judged again here by the effective constants alone.
    if (m_nStatus == CalibrationStatus::kSuccess || m_nStatus == CalibrationStatus::kInvalidConstants)
    {
        m_nStatus = m_cc.effective.CheckConstants();
    }
}

template <class T>
uint32_t CTemperatureCompensatedCalibImp<T>::SetCalibConstants(const CCalibrationConstants& constants)
{
    CCalibratorImp::SetCalibConstants(constants);
    // The reference cast throws std::bad_cast for constants of another class, before the facade
    // has received anything.
    m_cc = dynamic_cast<const T&>(constants);
    // Must come before the facade gets the constants, or it would convert with uncorrected ones.
    // Constants already up to date are left alone, so the factor is not applied twice.
    m_cc.UpdateEffectiveConstants();
    m_Facade.SetCalibConstants(m_cc.effective);
    m_Facade.SetIndexOffset(m_nIndexOffset);
    // With true, new constants can also clear an earlier 103.
    Revalidate(true);
    // Set whatever the validation found; bad constants show in the status, not in this flag.
    m_bValid = true;
    return m_nStatus;
}

template <class T>
void CTemperatureCompensatedCalibImp<T>::SetCoefficients(double c0, double c1, double c2, uint32_t order)
{
    // The embedded TOF calibrator takes fit orders up to 2, the TOF2 one up
    // to 3; a refused order changes neither.
    const uint32_t largest = m_Facade.GetCalibrationMode() == CalibrationModes::kModeTOF2 ? 3 : 2;
    // The limit follows the calibrator the facade holds at the moment, so order 3 is refused while
    // a TOF2 variant still has a TOF calibrator inside.
    if (order > largest)
    {
        m_nStatus = kOutOfRange;
        return;
    }
    TEffective& e = m_cc.effective;
    e.option = static_cast<int32_t>(order);
    e.c0 = c0;
    e.c1 = c1;
    e.c2 = c2;
    // The same values go to the facade, which would otherwise convert with the old coefficients.
    // The reference constants are not changed.
    m_Facade.SetMainCalibConstants(c0, c1, c2, static_cast<int32_t>(order));
    this->RevalidateCoefficients();
}

template <class T>
void CTemperatureCompensatedCalibImp<T>::GetCoefficients(double& c0, double& c1, double& c2,
                                                         uint32_t& order) const
{
    // The embedded calibrator's coefficients; nothing while it holds none.
    const CCalibrationConstants* current =
        m_Facade.IsCalibrated() ? m_Facade.GetCalibConstantsRef() : nullptr;
    // The only place that writes the outputs, so the caller's values survive when the facade is
    // not calibrated or its constants match neither class.
    auto take = [&](const auto* cc)
    {
        c0 = cc->c0;
        c1 = cc->c1;
        c2 = cc->c2;
        order = static_cast<uint32_t>(cc->option);
    };
    if (const auto* tof2 = dynamic_cast<const CTOF2CalibrationConstants*>(current))
    {
        take(tof2);
    }
    else if (const auto* tof = dynamic_cast<const CTOFCalibrationConstants*>(current))
    {
        take(tof);
    }
}

template <class T> void CTemperatureCompensatedCalibImp<T>::LoadEffectiveFromFacade()
{
    // The returned object is owned here, so its values must be copied into m_cc before it goes out
    // of scope. A null result fails both casts and leaves the effective constants as they are.
    const std::unique_ptr<CCalibrationConstants> current = m_Facade.GetCalibConstants();
    if (const auto* e = dynamic_cast<const TEffective*>(current.get()))
    {
        m_cc.effective = *e;
        return;
    }
    if constexpr (!std::is_same_v<TEffective, CTOFCalibrationConstants>)
    {
        // The TOF2 variant's facade holds a TOF calibrator until it first
        // receives constants.
        if (const auto* tof = dynamic_cast<const CTOFCalibrationConstants*>(current.get()))
        {
            m_cc.effective = TEffective(*tof);
        }
    }
}

// --- Calibration ----------------------------------------------------------------------------

template <class T>
bool CTemperatureCompensatedCalibImp<T>::CalibrateEmbedded(int32_t option, const std::vector<double>& times,
                                                           const std::vector<double>& masses,
                                                           const std::vector<double>& weights)
{
    std::vector<double> corrected;
    HPCMassesToRawMasses(masses, corrected);
    // The weights are used only for a nonzero option.
    const bool ok = option == 0 ? m_Facade.Calibrate(times, corrected)
                                : m_Facade.CalibrateWithOptionWeighted(option, times, corrected, weights);
    // A failed fit leaves before m_cc is changed, so temperatures and constants stay as they were.
    if (!ok)
    {
        return false;
    }
    // The calibration now belongs to the measured temperatures.
    m_cc.TempCalib = m_cc.Meas;
    LoadEffectiveFromFacade();
    // Calibration and measured temperatures are now equal, so the fitted coefficients serve as
    // effective and as reference constants alike.
    m_cc.c0Ref = m_cc.effective.c0;
    m_cc.c1Ref = m_cc.effective.c1;
    m_cc.c2Ref = m_cc.effective.c2;
    m_cc.UpdateEffectiveConstants();
    // Gives the facade the constants in the variant's own class, also when the fit ran in a TOF
    // calibrator inside the TOF2 variant.
    m_Facade.SetCalibConstants(m_cc.effective);
    // A successful fit lifts 100, and the validation below then decides the status; 103 and 104
    // are not cleared by a fit.
    if (m_nStatus == kNotCalibrated)
    {
        SetStatus(1);
    }
    if (m_nStatus == CalibrationStatus::kSuccess || m_nStatus == CalibrationStatus::kInvalidConstants ||
        m_nStatus == kNotCalibrated)
    {
        m_nStatus = m_cc.CheckConstants();
    }
    return true;
}

template <class T>
bool CTemperatureCompensatedCalibImp<T>::Calibrate(CCalibrator&, const std::vector<double>& times,
                                                   const std::vector<double>& masses)
{
    // Option 0 never reads the weights, so an empty vector is enough.
    return CalibrateEmbedded(0, times, masses, {});
}

template <class T>
bool CTemperatureCompensatedCalibImp<T>::CalibrateWithOption(CCalibrator& owner, int32_t option,
                                                             const std::vector<double>& times,
                                                             const std::vector<double>& masses)
{
    // One weight of 1.0 for each time makes every reference count equally.
    return CalibrateWithOptionWeighted(owner, option, times, masses, std::vector<double>(times.size(), 1.0));
}

template <class T>
bool CTemperatureCompensatedCalibImp<T>::CalibrateWithOptionWeighted(CCalibrator& owner, int32_t option,
                                                                     const std::vector<double>& times,
                                                                     const std::vector<double>& masses,
                                                                     const std::vector<double>& weights)
{
    if (option == 0)
    {
        return Calibrate(owner, times, masses);
    }
    return CalibrateEmbedded(option, times, masses, weights);
}

template <class T>
uint32_t CTemperatureCompensatedCalibImp<T>::CopyCalibration(CCalibrator& owner, const CCalibrator& source,
                                                             int32_t option)
{
    // Refused before anything is taken over, so the target stays unchanged.
    if (owner.GetCalibrationMode() != source.GetCalibrationMode())
    {
        return CalibrationStatus::kCopyBetweenModes;
    }
    const std::unique_ptr<CCalibrationConstants> current = source.GetCalibConstants();
    const auto* constants = dynamic_cast<const T*>(current.get());
    if (constants == nullptr)
    {
        // A source without calibration has nothing to copy.
        return kNotCalibrated;
    }
    // Works on a copy that gets the own delay and timebase, because these belong to the target's
    // data window and not to the calibration.
    T temp = *constants;
    temp.effective.delay = m_cc.effective.delay;
    temp.effective.m_timebase = m_cc.effective.m_timebase;
    // Independent of the option; a source without an HPC record leaves the own one in place.
    if (const std::unique_ptr<CHPCData> hpc = source.GetHPCData())
    {
        SetHPCData(*hpc);
    }
    if (option == 1)
    {
        // The source's calibration, corrected from its temperatures to the
        // own measured ones.
        m_cc.effective = temp.effective;
        m_cc.compensationMode = temp.compensationMode;
        m_cc.Factor = temp.Factor;
        // The source's effective constants hold at its measured temperatures, so they become the
        // references and those temperatures become TempCalib. For a source calibrated at 20 and
        // measured at 25, and an own measurement at 30, the correction runs from 25 to 30.
        m_cc.c0Ref = m_cc.effective.c0;
        m_cc.c1Ref = m_cc.effective.c1;
        m_cc.c2Ref = m_cc.effective.c2;
        m_cc.TempCalib = temp.Meas;
        // Must be cleared before the update, which would otherwise skip the correction and leave
        // the facade with constants for the source's temperatures.
        m_cc.upToDate = false;
        m_cc.UpdateEffectiveConstants();
        m_Facade.SetCalibConstants(m_cc.effective);
    }
    return 1;
}

// The member definitions exist only here and the header declares both instantiations extern, so
// without these two lines users of the classes would not link.
template class CTemperatureCompensatedCalibImp<CTOFTemperatureCompensatedCalibrationConstants>;
template class CTemperatureCompensatedCalibImp<CTOF2TemperatureCompensatedCalibrationConstants>;

// --- The two variants --------------------------------------------------------------------------

CTOFTemperatureCompensatedCalibImp&
CTOFTemperatureCompensatedCalibImp::operator=(const CTOFTemperatureCompensatedCalibImp& other)
{
    if (this != &other)
    {
        AssignFrom(other);
    }
    return *this;
}

// The copy constructor also copies the embedded facade, so the clone converts on its own at once.
std::unique_ptr<CCalibratorImp> CTOFTemperatureCompensatedCalibImp::Clone() const
{
    return std::make_unique<CTOFTemperatureCompensatedCalibImp>(*this);
}

CTOF2TemperatureCompensatedCalibImp&
CTOF2TemperatureCompensatedCalibImp::operator=(const CTOF2TemperatureCompensatedCalibImp& other)
{
    // Self-assignment is caught here because AssignFrom does not test for it.
    if (this != &other)
    {
        AssignFrom(other);
    }
    return *this;
}

std::unique_ptr<CCalibratorImp> CTOF2TemperatureCompensatedCalibImp::Clone() const
{
    return std::make_unique<CTOF2TemperatureCompensatedCalibImp>(*this);
}

} // namespace KORU::QOR
