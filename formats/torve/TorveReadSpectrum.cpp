/*
 * Presents one spectrum folder through three objects: the spectrum hands out a parameter view and
 * a profile view, and both draw on the same CTorveSpectrumSource. Point count, calibration and
 * intensities come from that source at each request; the views keep no results of their own. Calls
 * that reach the source run inside Guarded, while those with fixed answers return directly. A
 * missing calibration is an ordinary status for the transformator and the range, but an error for
 * the mass axis.
 */
#include "formats/torve/TorveReadSpectrum.h"

#include "dataaccess/CallGuard.h"
#include "dataaccess/IndexSequence.h"
#include "formats/torve/TorveFiles.h"
#include "toolbox/core/NumericCast.h"


namespace KORU::OMRA::TORVE
{

using namespace KORU::OMRA::READ;

namespace
{

// A code the format does not hold: 255 with 0.
uint32_t UnknownCode(uint32_t& code)
{
    code = CodeUnknown;
    return StatusNotAvailable;
}

// Gives a transformator that is never null. Where the source has none, the exception names the raw
// folder and the source's own account of the problem, so the caller learns which spectrum failed
// and why.
CalibrationTransformatorPtr RequireTransformator(CTorveSpectrumSource& source)
{
    CalibrationTransformatorPtr transformator = source.GetTransformator();
    if (!transformator)
    {
        throw COMRACalibrationException(kErrorNoCalibration, __FILE__, __LINE__,
                                        "CTorveReadProfileData::GetMZ: spectrum " + source.GetRawFolder() +
                                            ": " + source.GetCalibrationProblem());
    }
    return transformator;
}

} // namespace

// --- Spectrum parameters -----------------------------------------------------

CTorveReadSpectrumParameter::CTorveReadSpectrumParameter(std::shared_ptr<CTorveSpectrumSource> source)
    : m_Source(std::move(source))
{
}

// The format keeps no generic value lists. This query and the five after it leave their output
// untouched and report only the status.
uint32_t CTorveReadSpectrumParameter::GetStringListValues(StringListValues&)
{
    return StatusNotAvailable;
}

uint32_t CTorveReadSpectrumParameter::GetDoubleListValues(DoubleListValues&)
{
    return StatusNotAvailable;
}

uint32_t CTorveReadSpectrumParameter::GetIntListValues(IntListValues&)
{
    return StatusNotAvailable;
}

uint32_t CTorveReadSpectrumParameter::GetStringValues(StringValues&)
{
    return StatusNotAvailable;
}

uint32_t CTorveReadSpectrumParameter::GetDoubleValues(DoubleValues&)
{
    return StatusNotAvailable;
}

uint32_t CTorveReadSpectrumParameter::GetIntValues(IntValues&)
{
    return StatusNotAvailable;
}

uint32_t CTorveReadSpectrumParameter::GetCalibrationTransformator(CalibrationTransformatorPtr& transformator)
{
    return Guarded(
        [&]
        {
            // A missing calibration reaches the caller as a null pointer with StatusNotAvailable,
            // so the status has to be checked before the pointer is used.
            transformator = m_Source->GetTransformator();
            return transformator ? StatusComplete : StatusNotAvailable;
        });
}

uint32_t CTorveReadSpectrumParameter::GetPrecursorMasses(std::vector<double>& masses)
{
    // Cleared although nothing is available, so no masses of another spectrum remain in the
    // caller's vector.
    masses.clear();
    return StatusNotAvailable;
}

uint32_t CTorveReadSpectrumParameter::GetRetentionTime(double& seconds)
{
    // A plain 0 with the default status, which marks it as a filler and not as a measured time.
    seconds = 0.0;
    return StatusDefaultValue;
}

uint32_t CTorveReadSpectrumParameter::GetSpectrumList1(std::vector<double>&)
{
    return StatusNotAvailable;
}

uint32_t CTorveReadSpectrumParameter::GetPolarity(uint32_t& code)
{
    return UnknownCode(code);
}

uint32_t CTorveReadSpectrumParameter::GetScanModeCode(uint32_t& code)
{
    return UnknownCode(code);
}

uint32_t CTorveReadSpectrumParameter::GetAcquisitionModeCode(uint32_t& code)
{
    return UnknownCode(code);
}

uint32_t CTorveReadSpectrumParameter::GetSpectrumKey(SpectrumTypeKey& key)
{
    // Every part of the key is set to its invalid value, so a caller that overlooks the status
    // cannot take an old key for this spectrum's.
    key = SpectrumTypeKey(SpectrumTypeKey::InvalidCode, SpectrumTypeKey::InvalidCode, SpectrumTypeKey::InvalidCode,
                          SpectrumTypeKey::InvalidValue);
    return StatusNotAvailable;
}

uint32_t CTorveReadSpectrumParameter::GetSpectrumList2(std::vector<double>&)
{
    return StatusNotAvailable;
}

uint32_t CTorveReadSpectrumParameter::GetSpectrumList3(std::vector<double>&)
{
    return StatusNotAvailable;
}

uint32_t CTorveReadSpectrumParameter::GetSpectrumList4(std::vector<double>&)
{
    return StatusNotAvailable;
}

// --- Profile data --------------------------------------------------------------

CTorveReadProfileData::CTorveReadProfileData(std::shared_ptr<CTorveSpectrumSource> source)
    : m_Source(std::move(source))
{
}

uint32_t CTorveReadProfileData::GetDataType()
{
    // Fixed for the format and answered without touching the source. It holds although
    // GetIntensity delivers doubles.
    return IntensityInt32;
}

uint32_t CTorveReadProfileData::GetIntensity(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            // The source fills the caller's vector directly, which spares the intermediate copy
            // that the two narrower variants need.
            m_Source->ReadIntensities(values);
            return StatusComplete;
        });
}

uint32_t CTorveReadProfileData::GetIntensityReal32(std::vector<float>& values)
{
    return Guarded(
        [&]
        {
            std::vector<double> intensities;
            m_Source->ReadIntensities(intensities);
            // Each double is narrowed to float, which holds whole numbers exactly only up to
            // 16777216; 16777217, for example, arrives as 16777216. GetIntensity or
            // GetIntensityInt32 avoids that loss.
            values.assign(intensities.begin(), intensities.end());
            return StatusComplete;
        });
}

uint32_t CTorveReadProfileData::GetIntensityOther(std::vector<uint32_t>& values)
{
    // There is no third intensity form, so the vector is emptied and not filled with converted
    // values.
    values.clear();
    return StatusNotAvailable;
}

uint32_t CTorveReadProfileData::GetIntensityInt32(std::vector<int32_t>& values)
{
    return Guarded(
        [&]
        {
            std::vector<double> intensities;
            m_Source->ReadIntensities(intensities);
            // Sized before the loop because the elements are written by index. The values are the
            // same doubles GetIntensity delivers, each passed through TruncateToInt32.
            values.resize(intensities.size());
            for (size_t i = 0; i < intensities.size(); ++i)
            {
                values[i] = KORU::QOR::TruncateToInt32(intensities[i]);
            }
            return StatusComplete;
        });
}

uint32_t CTorveReadProfileData::GetMZ(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            // The count is asked for first, so a problem with the points surfaces before one with
            // the calibration.
            const uint32_t count = m_Source->GetPointCount();
            const CalibrationTransformatorPtr transformator = RequireTransformator(*m_Source);
            // The point count is a positive 32-bit value (TD or SI).
            transformator->IndexRangeToMasses(0, static_cast<int32_t>(count - 1), values);
            return StatusComplete;
        });
}

uint32_t CTorveReadProfileData::GetRawAxis(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            // The axis depends on the point count alone, so it is available for a spectrum without
            // calibration, where GetMZ throws.
            FillIndexSequence(values, m_Source->GetPointCount());
            return StatusComplete;
        });
}

uint32_t CTorveReadProfileData::GetRange(double& first, double& last)
{
    return Guarded(
        [&]
        {
            // Both ends are zeroed before anything can fail, so the caller never sees leftovers
            // when the calibration is missing.
            first = 0.0;
            last = 0.0;
            const uint32_t count = m_Source->GetPointCount();
            const CalibrationTransformatorPtr transformator = m_Source->GetTransformator();
            if (!transformator)
            {
                return StatusNotAvailable;
            }
            // These are the masses of the first and the last index, in that order and not sorted
            // by size. A spectrum of one point gives the same mass twice.
            first = transformator->IndexToMass(0);
            last = transformator->IndexToMass(static_cast<int32_t>(count - 1));
            return StatusComplete;
        });
}

uint32_t CTorveReadProfileData::GetPointCount(uint32_t& count)
{
    return Guarded(
        [&]
        {
            // Passes on the same count that sizes the raw axis and the mass axis.
            count = m_Source->GetPointCount();
            return StatusComplete;
        });
}

// --- Spectrum -------------------------------------------------------------------

CTorveReadSpectrum::CTorveReadSpectrum(std::shared_ptr<CTorveSpectrumSource> source)
    : m_Parameter(std::make_shared<CTorveReadSpectrumParameter>(source)),
      m_Profile(std::make_shared<CTorveReadProfileData>(std::move(source)))
{
}

uint32_t CTorveReadSpectrum::GetSegmentIndex(uint32_t& index)
{
    // A folder belongs to no segment, so the 0 is only a defined value and the status marks it as
    // not available.
    index = 0;
    return StatusNotAvailable;
}

uint32_t CTorveReadSpectrum::GetSpectrumParameter(std::shared_ptr<READ::IMSSpectrumParameter>& parameter)
{
    // Both views are made once in the constructor and shared, so repeated calls return the same
    // object. A caller may keep it longer than the spectrum, because the view holds its own share
    // of the source.
    parameter = m_Parameter;
    return StatusComplete;
}

uint32_t CTorveReadSpectrum::GetRawData(std::shared_ptr<READ::IMSSpectrumRawData>& data)
{
    data = m_Profile;
    return StatusComplete;
}

uint32_t CTorveReadSpectrum::GetReducedData(std::shared_ptr<READ::IMSSpectrumReducedData>& data)
{
    // Reset so that no peak object of another spectrum stays behind in the caller's pointer.
    data.reset();
    return StatusNotAvailable;
}

} // namespace KORU::OMRA::TORVE
