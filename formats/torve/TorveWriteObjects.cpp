/*
 * Holds what a caller sets for one spectrum until a flush device visits it: the parameters keep a
 * calibration, the profile data one array of doubles. The other setters answer 1 and leave that
 * state alone, so a caller can offer a full set of values and only the supported ones stay.
 */
#include "formats/torve/TorveWriteObjects.h"

#include "dataaccess/write/FlushDevice.h"

namespace KORU::OMRA::TORVE
{

namespace
{

constexpr uint32_t kDone = 2;
constexpr uint32_t kNotSupported = 1;

} // namespace

// --- Spectrum parameters ----------------------------------------------------------

uint32_t CTorveWriteSpectrumParameter::AddStringListValues(const StringListValues&)
{
    return kNotSupported;
}

uint32_t CTorveWriteSpectrumParameter::AddDoubleListValues(const DoubleListValues&)
{
    return kNotSupported;
}

uint32_t CTorveWriteSpectrumParameter::AddIntListValues(const IntListValues&)
{
    return kNotSupported;
}

uint32_t CTorveWriteSpectrumParameter::AddStringValues(const StringValues&)
{
    return kNotSupported;
}

uint32_t CTorveWriteSpectrumParameter::AddDoubleValues(const DoubleValues&)
{
    return kNotSupported;
}

uint32_t CTorveWriteSpectrumParameter::AddIntValues(const IntValues&)
{
    return kNotSupported;
}

uint32_t CTorveWriteSpectrumParameter::SetSpectrumList1(const std::vector<double>&)
{
    return kNotSupported;
}

uint32_t CTorveWriteSpectrumParameter::SetCalibrationTransformator(const CalibrationTransformatorPtr& transformator)
{
    // A later call replaces the earlier calibration. An empty pointer is also taken with 2; the
    // lack of a calibration shows only in AddSpectrum.
    m_Calibration = transformator;
    return kDone;
}

uint32_t CTorveWriteSpectrumParameter::SetPrecursorMasses(const std::vector<double>&)
{
    return kNotSupported;
}

uint32_t CTorveWriteSpectrumParameter::SetRetentionTime(const double&)
{
    // The time is dropped; a reader of the written spectrum gets 0.0 with 1.
    return kNotSupported;
}

uint32_t CTorveWriteSpectrumParameter::SetPolarity(const uint32_t&)
{
    return kNotSupported;
}

uint32_t CTorveWriteSpectrumParameter::SetScanModeCode(const uint32_t&)
{
    return kNotSupported;
}

uint32_t CTorveWriteSpectrumParameter::SetAcquisitionModeCode(const uint32_t&)
{
    return kNotSupported;
}

uint32_t CTorveWriteSpectrumParameter::SetSpectrumList2(const std::vector<double>&)
{
    return kNotSupported;
}

uint32_t CTorveWriteSpectrumParameter::SetSpectrumList3(const std::vector<double>&)
{
    return kNotSupported;
}

uint32_t CTorveWriteSpectrumParameter::SetSpectrumList4(const std::vector<double>&)
{
    return kNotSupported;
}

void CTorveWriteSpectrumParameter::Accept(KORU::OMRA::WRITE::FlushDevice& device)
{
    // The static type of *this selects the Visit overload, which is why each class has its own
    // Accept with the same text.
    device.Visit(*this);
}

// --- Profile data ------------------------------------------------------------------

uint32_t CTorveWriteProfileData::SetIntensity(const std::vector<double>& values)
{
    // The three intensity setters fill the same array, and each replaces values and length: five
    // values followed by a call with three leave three.
    m_Intensities = values;
    return kDone;
}

uint32_t CTorveWriteProfileData::SetIntensityReal32(const std::vector<float>& values)
{
    // Widening to double is exact, so the float nearest to 0.1 stays about 0.100000001 and is not
    // rounded back to 0.1.
    m_Intensities.assign(values.begin(), values.end());
    return kDone;
}

uint32_t CTorveWriteProfileData::SetIntensityOther(const std::vector<uint32_t>& values)
{
    // Each 32-bit value, up to 4294967295, fits a double without loss.
    m_Intensities.assign(values.begin(), values.end());
    return kDone;
}

uint32_t CTorveWriteProfileData::SetProfileValue(const double&)
{
    return kNotSupported;
}

uint32_t CTorveWriteProfileData::SetRange(const double&, const double&)
{
    return kNotSupported;
}

uint32_t CTorveWriteProfileData::SetPointCount(const uint32_t&)
{
    // The length of the array is the only count held: after three intensities, a count of 5 set
    // here still leaves three.
    return kNotSupported;
}

void CTorveWriteProfileData::Accept(KORU::OMRA::WRITE::FlushDevice& device)
{
    device.Visit(*this);
}

} // namespace KORU::OMRA::TORVE
