/*
 * Converts between data index, raw value and mass along a straight line, and fits that line to
 * reference pairs. Index conversions only add or subtract m_nIndexOffset, so they work without a
 * calibration. Mass conversions need m_bValid and a usable slope; otherwise they set m_nStatus and
 * return early. The line lives in m_cc, which the fit, the setters, the window alignment and
 * ReadState write. The line itself yields a raw mass, and the HPC functions translate between that
 * and the mass callers see, in the fit as well as in the conversions.
 */
#include "toolbox/calibration/LinearCalibImp.h"

#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/CentralService.h"
#include "toolbox/core/NumericCast.h"

#include <cmath>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

} // namespace

CLinearCalibImp& CLinearCalibImp::operator=(const CLinearCalibImp& other)
{
    if (this != &other)
    {
        AssignFrom(other);
    }
    return *this;
}

std::unique_ptr<CCalibratorImp> CLinearCalibImp::Clone() const
{
    // Goes through the copy constructor, so AssignFrom is not involved.
    return std::make_unique<CLinearCalibImp>(*this);
}

// --- Conversions -------------------------------------------------------------------

double CLinearCalibImp::MassToRaw(double mass)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return 0.0;
    }
    // The negated comparison refuses a NaN slope along with zero and negative ones. RawToMass
    // refuses only a slope of exactly zero, since it does not divide.
    if (!(m_cc.slope > 0.0))
    {
        m_nStatus = kImpossible;
        return 0.0;
    }
    return (HPCMassToRawMass(mass) - m_cc.intercept) / m_cc.slope;
}

double CLinearCalibImp::RawToMass(double raw)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return 0.0;
    }
    if (m_cc.slope == 0.0)
    {
        m_nStatus = kImpossible;
        return 0.0;
    }
    return HPCRawMassToMass(m_cc.slope * raw + m_cc.intercept);
}

uint32_t CLinearCalibImp::RawToMass(const std::vector<double>& in, std::vector<double>& out)
{
    if (!m_bValid)
    {
        m_nStatus = kNotCalibrated;
        return kNotCalibrated;
    }
    if (m_cc.slope == 0.0)
    {
        m_nStatus = kImpossible;
        return kImpossible;
    }
    // Resized only after both checks, so a refused call leaves out as it was.
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        out[i] = in[i] * m_cc.slope + m_cc.intercept;
    }
    // Must follow the loop: the HPC step takes the raw masses the line has just produced.
    HPCRawMassesToMassesInPlace(out);
    return 1;
}

double CLinearCalibImp::RawToDIndex(double raw)
{
    return raw - m_nIndexOffset;
}

double CLinearCalibImp::DIndexToRaw(double dindex)
{
    return m_nIndexOffset + dindex;
}

// Adding as uint32_t makes an overflowing sum wrap; in signed arithmetic it would be undefined.
double CLinearCalibImp::IndexToRaw(int32_t index)
{
    // The 32-bit sum of offset and index.
    return static_cast<double>(
        static_cast<int32_t>(static_cast<uint32_t>(m_nIndexOffset) + static_cast<uint32_t>(index)));
}

int32_t CLinearCalibImp::RawToIndex(double raw)
{
    // Adding 0.5 before truncating picks the nearest index: with offset 10, raw 12.6 gives 2.6,
    // then 3.1, hence 3.
    return TruncateToInt32(RawToDIndex(raw) + 0.5);
}

uint32_t CLinearCalibImp::IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out)
{
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        // Wraps as in the scalar overload: offset 10 and input 0xFFFFFFFF give 9.
        out[i] = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(m_nIndexOffset) + in[i]));
    }
    return 1;
}

uint32_t CLinearCalibImp::DIndexToRaw(const std::vector<double>& in, std::vector<double>& out)
{
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        out[i] = m_nIndexOffset + in[i];
    }
    return 1;
}

int32_t CLinearCalibImp::AlignDataWindow(double start, double)
{
    const int32_t k = TruncateToInt32(start);
    m_cc.intercept = k < 0 ? 0.0 : static_cast<double>(k);
    return k < 0 ? 0 : k;
}

// --- Constants -------------------------------------------------------------------------

void CLinearCalibImp::SetCoefficients(double a, double b, double, uint32_t option)
{
    m_cc.intercept = a;
    m_cc.slope = b;
    m_cc.option = static_cast<int32_t>(option);
    RevalidateCoefficients();
}

void CLinearCalibImp::GetCoefficients(double& a, double& b, double& c, uint32_t& option) const
{
    a = m_cc.intercept;
    b = m_cc.slope;
    c = 0.0;
    option = static_cast<uint32_t>(m_cc.option);
}

void CLinearCalibImp::GetLinearParameters(double& a, double& b) const
{
    a = m_cc.intercept;
    b = m_cc.slope;
}

uint32_t CLinearCalibImp::CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t)
{
    return CopyFrom(owner, source, [](CLinearCalibrationConstants&) {});
}

// --- Fit ------------------------------------------------------------------------------

bool CLinearCalibImp::Calibrate(CCalibrator&, const std::vector<double>& raws,
                                const std::vector<double>& masses)
{
    if (raws.size() != masses.size())
    {
        m_nStatus = kLengthsDiffer;
        return false;
    }
    const size_t n = raws.size();
    if (n == 0)
    {
        return false;
    }
    // Work on local copies so that a failed fit leaves m_cc unchanged. With one reference the
    // present intercept is kept and only the slope is solved.
    double a = m_cc.intercept;
    double b = m_cc.slope;
    bool ok = true;
    if (n == 1)
    {
        ok = raws[0] > 0.0;
        b = (HPCMassToRawMass(masses[0]) - a) / raws[0];
    }
    else if (n == 2)
    {
        const double m0 = HPCMassToRawMass(masses[0]);
        const double m1 = HPCMassToRawMass(masses[1]);
        // Equal raw values have no line through them.
        ok = raws[0] != raws[1];
        // Raws 10 and 20 with raw masses 105 and 205 give slope 100 / 10 = 10 and intercept (2050
        // - 2100) / -10 = 5.
        b = (m1 - m0) / (raws[1] - raws[0]);
        a = (m1 * raws[0] - m0 * raws[1]) / (raws[0] - raws[1]);
    }
    else
    {
        std::vector<double> m(n);
        for (size_t i = 0; i < n; ++i)
        {
            m[i] = HPCMassToRawMass(masses[i]);
        }
        CCentralService service;
        ok = service.FitLine(raws, m, a, b) == 1;
    }
    // The divisions above run before ok is tested, so a zero divisor is caught here, as is any
    // result that is not finite.
    if (!ok || !std::isfinite(a) || !std::isfinite(b))
    {
        m_nStatus = kImpossible;
        return false;
    }
    m_cc.intercept = a;
    m_cc.slope = b;
    AcceptFit();
    return true;
}

// --- Binary state -----------------------------------------------------------------------

bool CLinearCalibImp::WriteState(CByteBufferWriter& writer) const
{
    writer.WriteDouble(m_cc.intercept);
    writer.WriteDouble(m_cc.slope);
    return true;
}

void CLinearCalibImp::ReadState(CByteBufferReader& reader)
{
    // Two doubles of 8 bytes, read in the order WriteState puts them; the option is not part of
    // the record.
    reader.Require(16);
    m_cc.intercept = reader.ReadDouble();
    m_cc.slope = reader.ReadDouble();
}

} // namespace KORU::QOR
