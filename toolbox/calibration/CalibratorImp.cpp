/*
 * Implements the behaviour shared by calibrators that convert between data indices, raw values and
 * masses, while derived classes supply the scalar conversions and the actual fit. The calibration
 * entry points reduce records, weights, options and indices step by step to the one pure virtual
 * Calibrate on raw values and masses, and its result ends up in m_bValid. The vector conversions
 * run the scalar ones element by element and report GetStatus, which the RMS and standard
 * deviation methods test before they use the masses. The HPC correction depends on SetHPCData
 * having built its function: the forward direction evaluates that function, and the backward
 * direction inverts it numerically inside a bracket.
 */
#include "toolbox/calibration/CalibratorImp.h"

#include "toolbox/calibration/CalibrateData.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/QORException.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationErrors;

// Fills out with f applied to each element of in. The two must be different vectors, because out
// is overwritten with default values before in is read. The loop does not stop on a failed
// element, and the returned 0 is no status code: the callers drop it and return GetStatus instead.
template <class In, class Out, class F>
uint32_t ConvertEach(const std::vector<In>& in, std::vector<Out>& out, F f)
{
    out.assign(in.size(), Out{});
    for (size_t i = 0; i < in.size(); ++i)
    {
        out[i] = f(in[i]);
    }
    return 0;
}

// Rejects the infinity that std::tgamma yields on overflow or at zero, as well as NaN.
bool GammaOk(double value)
{
    return std::isfinite(value);
}

} // namespace

CCalibratorImp::CCalibratorImp()
    : m_nStatus(100), m_bValid(false), m_nIndexOffset(0), m_dMinBracketHalfWidth(1.0)
{
}

// The correction function is cloned, not shared, so each calibrator owns its own and may rebuild
// it without touching the other.
CCalibratorImp::CCalibratorImp(const CCalibratorImp& other)
    : IRefCalibKey(other), m_nStatus(other.m_nStatus), m_bValid(other.m_bValid),
      m_nIndexOffset(other.m_nIndexOffset), m_HPCData(other.m_HPCData),
      m_pHPCFunction(other.m_pHPCFunction ? std::make_unique<CFunction>(*other.m_pHPCFunction) : nullptr),
      m_dMinBracketHalfWidth(1.0)
{
}

CCalibratorImp::~CCalibratorImp() = default;

void CCalibratorImp::AssignBase(const CCalibratorImp& other)
{
    if (this == &other)
    {
        return;
    }
    // The clone is complete before the old function is released, so if cloning throws, this object
    // still has its former function and record.
    m_pHPCFunction = other.m_pHPCFunction ? std::make_unique<CFunction>(*other.m_pHPCFunction) : nullptr;
    m_HPCData = other.m_HPCData;
}

uint8_t CCalibratorImp::GetRefCalibKeyPart1() const
{
    throw CQORBaseException(kNoRefCalibKey);
}

uint8_t CCalibratorImp::GetRefCalibKeyPart2() const
{
    throw CQORBaseException(kNoRefCalibKey);
}

uint8_t CCalibratorImp::GetRefCalibKeyPart3() const
{
    throw CQORBaseException(kNoRefCalibKey);
}

uint8_t CCalibratorImp::GetRefCalibKeyPart4() const
{
    throw CQORBaseException(kNoRefCalibKey);
}

// --- Calibration chain ------------------------------------------------------

void CCalibratorImp::CalcErrorInPPM(CCalibrator&, const std::vector<CBaseCalibrateData*>& records)
{
    for (CBaseCalibrateData* record : records)
    {
        if (record == nullptr)
        {
            continue;
        }
        std::vector<double> raws, masses, errors;
        record->GetRawPositions(raws);
        record->GetReferenceMasses(masses);
        CalcErrorInPPM(raws, masses, errors);
        record->SetMassDeviations(errors);
    }
}

// Only the first record is used. With no records, or a null first one, the empty vectors are still
// passed on, so the decision about missing data falls to the derived Calibrate. m_bValid is set
// further down the chain, in CalibrateWithOption.
bool CCalibratorImp::Calibrate(CCalibrator& owner, uint32_t option,
                               const std::vector<CBaseCalibrateData*>& records)
{
    std::vector<double> raws, masses;
    if (!records.empty() && records.front() != nullptr)
    {
        records.front()->GetRawPositions(raws);
        records.front()->GetReferenceMasses(masses);
    }
    return CalibrateWithOption(owner, static_cast<int32_t>(option), raws, masses);
}

bool CCalibratorImp::CalibrateWithOptionWeighted(CCalibrator& owner, int32_t option,
                                                 const std::vector<double>& raws,
                                                 const std::vector<double>& masses,
                                                 const std::vector<double>&)
{
    // Every link from here down stores the result itself, so m_bValid agrees with the returned
    // value even if a derived class overrides the next link.
    m_bValid = CalibrateWithOption(owner, option, raws, masses);
    return m_bValid;
}

bool CCalibratorImp::CalibrateWithOption(CCalibrator& owner, int32_t, const std::vector<double>& raws,
                                         const std::vector<double>& masses)
{
    m_bValid = Calibrate(owner, raws, masses);
    return m_bValid;
}

bool CCalibratorImp::Calibrate(CCalibrator& owner, const std::vector<uint32_t>& indices,
                               const std::vector<double>& masses)
{
    std::vector<double> raws;
    raws.reserve(indices.size());
    for (uint32_t index : indices)
    {
        // The cast selects the scalar IndexToRaw overload, which takes a signed index, so indices
        // have to fit into int32_t.
        raws.push_back(IndexToRaw(static_cast<int32_t>(index)));
    }
    m_bValid = Calibrate(owner, raws, masses);
    return m_bValid;
}

bool CCalibratorImp::CalibrateDIndex(CCalibrator& owner, const std::vector<double>& dindices,
                                     const std::vector<double>& masses)
{
    std::vector<double> raws;
    raws.reserve(dindices.size());
    for (double d : dindices)
    {
        raws.push_back(DIndexToRaw(d));
    }
    m_bValid = Calibrate(owner, raws, masses);
    return m_bValid;
}

// Neither facade is changed; the modes only decide which of the two refusal codes is returned.
uint32_t CCalibratorImp::CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t)
{
    return owner.GetCalibrationMode() == source.GetCalibrationMode() ? CalibrationStatus::kCopyNotImplemented
                                                                     : CalibrationStatus::kCopyBetweenModes;
}

// --- Vector conversions ------------------------------------------------------

uint32_t CCalibratorImp::IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out)
{
    ConvertEach(in, out, [this](uint32_t i) { return IndexToRaw(static_cast<int32_t>(i)); });
    // The status is read after the loop, so it reflects what the scalar calls left in it, not only
    // the state before the conversion.
    return GetStatus();
}

uint32_t CCalibratorImp::RawToIndex(const std::vector<double>& in, std::vector<int32_t>& out)
{
    ConvertEach(in, out, [this](double v) { return RawToIndex(v); });
    return GetStatus();
}

uint32_t CCalibratorImp::ShiftedIndicesToMasses(const uint32_t* indices, size_t count, double shift,
                                                std::vector<double>& out)
{
    // out serves twice: first it holds the shifted indices, later the masses. Index 10 with shift
    // 0.5 is stored as 10.5 here.
    out.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<double>(indices[i]) + shift;
    }
    // The raw values are a working vector of the thread, reused from call
    // to call.
    thread_local std::vector<double> raws;
    // A separate vector is needed between the two steps because the vector conversions clear their
    // output before reading their input. If this step fails, the second is left out and out still
    // holds the shifted indices, not masses, so callers must check the status.
    uint32_t status = DIndexToRaw(out, raws);
    if (status == 1)
    {
        status = RawToMass(raws, out);
    }
    return status;
}

// The caller provides room for count values; a count of 0 writes nothing. No status is returned,
// so it has to be asked for with GetStatus.
void CCalibratorImp::LeadingIndicesToMasses(size_t count, double* out)
{
    for (size_t i = 0; i < count; ++i)
    {
        out[i] = RawToMass(DIndexToRaw(static_cast<double>(i)));
    }
}

uint32_t CCalibratorImp::DIndexToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    ConvertEach(in, out, [this](double v) { return DIndexToRaw(v); });
    return GetStatus();
}

uint32_t CCalibratorImp::RawToDIndex(const std::vector<double>& in, std::vector<double>& out)
{
    ConvertEach(in, out, [this](double v) { return RawToDIndex(v); });
    return GetStatus();
}

uint32_t CCalibratorImp::RawToMass(const std::vector<double>& in, std::vector<double>& out)
{
    ConvertEach(in, out, [this](double v) { return RawToMass(v); });
    return GetStatus();
}

uint32_t CCalibratorImp::MassToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    ConvertEach(in, out, [this](double v) { return MassToRaw(v); });
    return GetStatus();
}

// The identity for the whole vector. The 1 is returned directly and does not depend on m_nStatus.
uint32_t CCalibratorImp::AppMassToMass(std::vector<double>&)
{
    return 1;
}

uint32_t CCalibratorImp::AppMassToMass(const std::vector<double>& in, std::vector<double>& out)
{
    out = in;
    // Goes through the virtual in-place form, so a derived class that overrides that one changes
    // this form too. MassToAppMass is built the same way.
    return AppMassToMass(out);
}

uint32_t CCalibratorImp::MassToAppMass(std::vector<double>&)
{
    return 1;
}

uint32_t CCalibratorImp::MassToAppMass(const std::vector<double>& in, std::vector<double>& out)
{
    out = in;
    return MassToAppMass(out);
}

// The code is only returned, here and in the related getters and setters below; m_nStatus keeps
// its value.
uint32_t CCalibratorImp::Set_DeCALConstant(double)
{
    return CalibrationStatus::kNotSupported;
}

uint32_t CCalibratorImp::Get_DeCALConstant(double&) const
{
    return CalibrationStatus::kNotSupported;
}

uint32_t CCalibratorImp::Get_DeCALConstantRange(double&, double&) const
{
    return CalibrationStatus::kNotSupported;
}

uint32_t CCalibratorImp::Set_DistCALConstant(double)
{
    return CalibrationStatus::kNotSupported;
}

uint32_t CCalibratorImp::Get_DistCALConstant(double&) const
{
    return CalibrationStatus::kNotSupported;
}

uint32_t CCalibratorImp::Get_DistCALConstantRange(double&, double&) const
{
    return CalibrationStatus::kNotSupported;
}

// --- Constants -----------------------------------------------------------------

uint32_t CCalibratorImp::SetCalibConstants(const CCalibrationConstants& constants)
{
    m_nStatus = constants.CheckConstants();
    if (m_nStatus == CalibrationStatus::kSuccess)
    {
        m_nStatus = m_HPCData.CheckHPCData();
    }
    return m_nStatus;
}

// Works on the given facade alone and reads no member of this object. A range that yields fewer
// than two masses counts as rising, and neither first nor last is modified.
bool CCalibratorImp::CheckIndexRange(uint32_t& first, uint32_t& last, const CCalibrator& facade)
{
    // The conversion runs on a copy because the facade is passed as const and its status is
    // queried again after the conversion.
    CCalibrator copy(facade);
    if (copy.GetCalibrationError() != 1)
    {
        return false;
    }
    std::vector<double> masses;
    if (copy.IndexRangeToMasses(static_cast<int32_t>(first), static_cast<int32_t>(last), masses) != 1 ||
        copy.GetCalibrationError() != 1)
    {
        return false;
    }
    for (size_t i = 1; i < masses.size(); ++i)
    {
        // Written as a negated comparison so that NaN fails as well as equal or falling masses.
        if (!(masses[i] > masses[i - 1]))
        {
            return false;
        }
    }
    return true;
}

void CCalibratorImp::GetLinearParameters(double&, double&) const
{
    throw CQORBaseException(kNotImplemented);
}

void CCalibratorImp::GetTOFParameters(double&, double&, double&, double&, double&) const
{
    throw CQORBaseException(kNotImplemented);
}

void CCalibratorImp::GetPSDParameters(double&, double&) const
{
    throw CQORBaseException(kNotImplemented);
}

bool CCalibratorImp::WriteRefKeyState(CByteBufferWriter&, uint8_t, uint8_t, uint8_t, uint8_t) const
{
    throw CQORBaseException(kNotImplemented);
}

uint16_t CCalibratorImp::GetRefKeyCalibrationType() const
{
    throw CQORBaseException(kNoRefCalibKey);
}

void CCalibratorImp::ReadRefKeyState(CByteBufferReader&)
{
    throw CQORBaseException(kNotImplemented);
}

// --- HPC correction --------------------------------------------------------------

double CCalibratorImp::HPCMassToRawMass(double mass) const
{
    if (!m_HPCData.GetUse() || !m_pHPCFunction)
    {
        return mass;
    }
    return m_pHPCFunction->GetValue(mass, 1);
}

// Solves the correction function for the mass that gives value, searching only within the bracket
// from GetHPCInverseBracket. A status of 0 from the solver is treated as no solution, and value is
// returned uncorrected rather than reported as an error.
double CCalibratorImp::HPCRawMassToMass(double value) const
{
    if (!m_HPCData.GetUse() || !m_pHPCFunction)
    {
        return value;
    }
    double lower = 0.0, upper = 0.0;
    GetHPCInverseBracket(value, lower, upper);
    uint32_t status = 0;
    double residual = 0.0;
    const double mass = m_pHPCFunction->GetInverseValue(value, value, lower, upper, &status, &residual);
    return status == 0 ? value : mass;
}

uint32_t CCalibratorImp::HPCMassesToRawMassesInPlace(std::vector<double>& masses) const
{
    // Without a correction every mass stays as it is.
    if (!m_HPCData.GetUse() || !m_pHPCFunction)
    {
        return 1;
    }
    for (double& m : masses)
    {
        m = HPCMassToRawMass(m);
    }
    return 1;
}

// An element for which no inverse is found keeps its value, and the result is 1 all the same.
uint32_t CCalibratorImp::HPCRawMassesToMassesInPlace(std::vector<double>& values) const
{
    // Without a correction every value stays as it is.
    if (!m_HPCData.GetUse() || !m_pHPCFunction)
    {
        return 1;
    }
    for (double& v : values)
    {
        v = HPCRawMassToMass(v);
    }
    return 1;
}

uint32_t CCalibratorImp::HPCMassesToRawMasses(const std::vector<double>& in, std::vector<double>& out) const
{
    // Copying first leaves the input untouched, and passing the same vector as in and out also
    // works.
    out = in;
    return HPCMassesToRawMassesInPlace(out);
}

uint32_t CCalibratorImp::HPCRawMassesToMasses(const std::vector<double>& in, std::vector<double>& out) const
{
    out = in;
    return HPCRawMassesToMassesInPlace(out);
}

// The shift of the correction at both ends of its mass range. Both offsets are 0 while the record
// is not in use or no function exists, since HPCMassToRawMass is then the identity.
void CCalibratorImp::HPCOffsets(double& low, double& high) const
{
    const double lo = m_HPCData.GetMinMass();
    const double hi = m_HPCData.GetMaxMass();
    low = HPCMassToRawMass(lo) - lo;
    high = HPCMassToRawMass(hi) - hi;
}

// The half width is twice the larger end offset, but at least m_dMinBracketHalfWidth, so the
// interval never collapses when the correction is tiny. Offsets of 0.2 and -0.8 give max(1.0, 1.6,
// 0.4) = 1.6, so a value of 1000 is searched from 998.4 to 1001.6.
void CCalibratorImp::GetHPCInverseBracket(double value, double& lower, double& upper) const
{
    double dlo = 0.0, dhi = 0.0;
    HPCOffsets(dlo, dhi);
    // The offsets are taken by magnitude: a correction that lowers the
    // masses needs as wide a search interval as one that raises them.
    const double w = std::max({m_dMinBracketHalfWidth, 2.0 * std::fabs(dhi), 2.0 * std::fabs(dlo)});
    lower = value - w;
    upper = value + w;
}

void CCalibratorImp::ComputeHPCDecayScale(double& scale) const
{
    double dlo = 0.0, dhi = 0.0;
    HPCOffsets(dlo, dhi);
    const double d = std::max(dlo, dhi);
    // The scale falls with the square of the offset and is capped at 1.0. For d = 2 it is about
    // 0.68 / 4 = 0.17; for d = 0.5 it would be about 2.72 and becomes 1.0. With d = 0 the
    // floating-point division gives infinity, which the cap also turns into 1.0.
    scale = std::exp(1.0) * 0.25 / (d * d);
    if (scale > 1.0)
    {
        scale = 1.0;
    }
}

// Builds the function twice, because the decay scale is derived from offsets that only an existing
// function can supply. The record must be stored first, since the offsets read the mass range and
// the use flag from m_HPCData.
void CCalibratorImp::SetHPCData(const CHPCData& data)
{
    m_HPCData = data;
    // A reference into the stored record, so the changes below alter m_HPCData itself until the
    // last line restores the linear coefficient. For coefficients {0.5, 0.01} the function is
    // built with {0.5, 1.01}, while the record ends as {0.5, 0.01}.
    std::vector<double>& coeff = m_HPCData.m_vCoeff;
    if (coeff.empty())
    {
        return;
    }
    // The third entry is the decay scale; 1.0 is a provisional value for the first build.
    std::vector<double> parameters{m_HPCData.GetMinMass(), m_HPCData.GetMaxMass(), 1.0};
    // The correction is built around the identity: the linear coefficient is
    // raised by 1 for the build and set back afterwards, so a one-entry
    // record keeps a second entry 0.0.
    double remembered = 0.0;
    if (coeff.size() >= 2)
    {
        remembered = coeff[1];
        coeff[1] += 1.0;
    }
    else
    {
        coeff.push_back(1.0);
    }
    uint32_t status = 0;
    m_pHPCFunction.reset();
    m_pHPCFunction = std::make_unique<CFunction>(9, parameters, coeff, &status);
    // Virtual, so a derived calibrator can choose its own scale. It evaluates the function just
    // built, which therefore must not be released before this call.
    ComputeHPCDecayScale(parameters[2]);
    m_pHPCFunction.reset();
    m_pHPCFunction = std::make_unique<CFunction>(9, parameters, coeff, &status);
    coeff[1] = remembered;
}

// Switches the correction without rebuilding its function. The record is validated only if the
// status is success, so an earlier failure such as 100 is not replaced by the result of the HPC
// check.
void CCalibratorImp::SetHPCUse(bool use)
{
    m_HPCData.SetUse(use);
    if (m_nStatus == CalibrationStatus::kSuccess)
    {
        m_nStatus = m_HPCData.CheckHPCData();
    }
}

// --- Errors ------------------------------------------------------------------------

double CCalibratorImp::CalcErrorInPPM(double raw, double reference)
{
    // The negated test also catches a NaN reference, which reference <= 0.0 would let through. A
    // mass of 500.001 against a reference of 500 gives 2 ppm.
    if (!(reference > 0.0))
    {
        return 0.0;
    }
    return (RawToMass(raw) - reference) / reference * 1e6;
}

double CCalibratorImp::CalcErrorInPPM(int32_t index, double reference)
{
    if (!(reference > 0.0))
    {
        return 0.0;
    }
    return (RawToMass(IndexToRaw(index)) - reference) / reference * 1e6;
}

void CCalibratorImp::CalcErrorInPPM(const std::vector<double>& raws, const std::vector<double>& references,
                                    std::vector<double>& errors)
{
    const size_t n = std::min(raws.size(), references.size());
    errors.clear();
    errors.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double error =
            references[i] > 0.0 ? (RawToMass(raws[i]) - references[i]) / references[i] * 1e6 : 0.0;
        // Tested after the conversion, because RawToMass is not const and may change the flag.
        // Errors gathered before that point stay in the list, so it can be shorter than the number
        // of pairs.
        if (!m_bValid)
        {
            break;
        }
        errors.push_back(error);
    }
}

void CCalibratorImp::CalcErrorInPPM(const std::vector<uint32_t>& indices,
                                    const std::vector<double>& references, std::vector<double>& errors)
{
    std::vector<double> raws;
    raws.reserve(indices.size());
    for (uint32_t i : indices)
    {
        raws.push_back(IndexToRaw(static_cast<int32_t>(i)));
    }
    CalcErrorInPPM(raws, references, errors);
}

// All raw values are converted, even those without a reference, and the whole result depends on
// the status of that conversion. A pair whose reference is not above 0 adds nothing to the sum but
// still counts in n. Errors of 3 and 4 ppm give sqrt(25 / 1) = 5.
double CCalibratorImp::GetRmsErrorPpm(const std::vector<double>& raws, const std::vector<double>& references)
{
    std::vector<double> masses;
    if (RawToMass(raws, masses) != 1)
    {
        return 0.0;
    }
    const size_t n = std::min(raws.size(), references.size());
    if (n <= 1)
    {
        return 0.0;
    }
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double e = references[i] > 0.0 ? (references[i] - masses[i]) / references[i] * 1e6 : 0.0;
        sum += e * e;
    }
    return std::sqrt(sum / static_cast<double>(n - 1));
}

double CCalibratorImp::GetRmsError(const std::vector<double>& raws, const std::vector<double>& references)
{
    std::vector<double> masses;
    if (RawToMass(raws, masses) != 1)
    {
        return 0.0;
    }
    const size_t n = std::min(raws.size(), references.size());
    if (n <= 1)
    {
        return 0.0;
    }
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        // Nothing is divided by the reference here, so references of 0 or below take part like the
        // others.
        const double d = references[i] - masses[i];
        sum += d * d;
    }
    return std::sqrt(sum / static_cast<double>(n - 1));
}

double CCalibratorImp::GetStandardDeviationPpm(const std::vector<double>& raws,
                                               const std::vector<double>& references,
                                               uint32_t fittedParameters)
{
    std::vector<double> masses;
    if (RawToMass(raws, masses) != 1)
    {
        return -1.0;
    }
    const size_t n = std::min(raws.size(), references.size());
    // Also protects the unsigned subtraction n - fittedParameters below from wrapping around or
    // giving zero.
    if (n <= fittedParameters)
    {
        return -1.0;
    }
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double e = references[i] > 0.0 ? (references[i] - masses[i]) / references[i] * 1e6 : 0.0;
        sum += e * e;
    }
    const double s = std::sqrt(sum / static_cast<double>(n - fittedParameters));
    // Divided by the bias factor of the normal standard deviation.
    const double dn = static_cast<double>(n);
    // The correction matters for short lists: for n = 2 the factor is sqrt(0.5) * 1.772 / 1 =
    // 1.253, and it approaches 1 as n grows.
    const double gammaLow = std::tgamma((dn - 1.0) / 2.0);
    const double gammaHigh = std::tgamma(dn / 2.0);
    // For n = 1 the first argument is 0, where the gamma function has a pole, so the result is
    // -1.0. Long lists end here too: n = 343 still fits into a double, but n = 344 needs
    // tgamma(172), which overflows.
    if (!GammaOk(gammaLow) || !GammaOk(gammaHigh) || gammaHigh == 0.0)
    {
        return -1.0;
    }
    return s * std::sqrt((dn - 1.0) / 2.0) * gammaLow / gammaHigh;
}

} // namespace KORU::QOR
