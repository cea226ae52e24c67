/*
 * Answers requests for a spectrum's profile and line data by forwarding them to the scan or line
 * object held by the adapter, and turns each outcome into a status code. Calls run inside one
 * shared wrapper that hands exceptions to the common handler, while a missing scan or line object
 * is already refused at construction, outside that wrapper. Profile intensities are fetched in the
 * requested numeric type, whereas line intensities are fetched as doubles and narrowed here. The
 * only value computed from two sources is the profile's raw axis, which needs the scan's masses
 * and the calibration together. The adapters keep no results, so a repeated request asks the
 * underlying object again.
 */
#include "formats/qel/adapters/QelReadSpectrumData.h"

#include "dataaccess/DataAccessException.h"
#include "toolbox/core/NumericCast.h"

namespace KORU::OMRA::QEL
{

using namespace KORU::OMRA::READ;

namespace
{

// Status for an answered request. List getters give it only for a non-empty list, the range
// getters whenever the call returns without an exception.
constexpr uint32_t kDelivered = 2;
constexpr uint32_t kNone = 0;

// Runs the body and passes its result through, so the body's return type becomes the method's.
// Nothing is returned after the handler, so this relies on HandleCurrentException leaving by an
// exception. Bodies capture by reference, which is sound because they run before the method
// returns.
template <typename Body> auto Guarded(Body body) -> decltype(body())
{
    try
    {
        return body();
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

// Judges by what the container holds after the call: three values give 2, an empty list gives 0.
// An empty list is therefore a normal answer and not an error.
template <typename Container> uint32_t StatusOf(const Container& out)
{
    return out.empty() ? kNone : kDelivered;
}

} // namespace

// --- Profile data -----------------------------------------------------------

CQELReadSpectrumRawData::CQELReadSpectrumRawData(std::shared_ptr<READ::IScanSpectrum> scan,
                                                 CalibrationTransformatorPtr calibration)
    : m_Scan(std::move(scan)), m_Calibration(std::move(calibration))
{
    // Tests the member because the parameter has been moved from by now. The other methods
    // dereference m_Scan without a check and depend on this one; the calibration may be empty and
    // is tested where it is used.
    if (!m_Scan)
    {
        throw COMRAContentException(137, __FILE__, __LINE__,
                                    "CQELReadSpectrumRawData::CQELReadSpectrumRawData");
    }
}

uint32_t CQELReadSpectrumRawData::GetDataType()
{
    return Guarded(
        [&]() -> uint32_t
        {
            switch (m_Scan->GetIntensityType())
            {
            case ScanFlagUInt32:
                return IntensityUInt32;
            case ScanFlagReal32:
                return IntensityReal32;
            case ScanFlagReal64:
                return IntensityReal64;
            case ScanFlagInt64:
                return IntensityInt64;
            case ScanFlagInt32:
                return IntensityInt32;
            default:
                throw COMRAContentException(257, __FILE__, __LINE__, "Unexpected scan data type");
            }
        });
}

// The element type of the vector selects the scan's GetIntensities overload, here and in the three
// getters that follow, so no conversion is done in this adapter.
uint32_t CQELReadSpectrumRawData::GetIntensity(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            m_Scan->GetIntensities(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumRawData::GetIntensityReal32(std::vector<float>& values)
{
    return Guarded(
        [&]
        {
            m_Scan->GetIntensities(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumRawData::GetIntensityOther(std::vector<uint32_t>& values)
{
    return Guarded(
        [&]
        {
            m_Scan->GetIntensities(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumRawData::GetIntensityInt32(std::vector<int32_t>& values)
{
    return Guarded(
        [&]
        {
            m_Scan->GetIntensities(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumRawData::GetMZ(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            m_Scan->GetMasses(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumRawData::GetRawAxis(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            // Cleared before the calibration test, so that a reused vector does not keep an older
            // axis when the status is 0.
            values.clear();
            if (!m_Calibration)
            {
                return kNone;
            }
            std::vector<double> masses;
            m_Scan->GetMasses(masses);
            values.reserve(masses.size());
            // Keeps the order of the masses: entry i is the raw value for mass i, so the axis
            // lines up with the list from GetMZ.
            for (const double mass : masses)
            {
                values.push_back(m_Calibration->MassToRaw(mass));
            }
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumRawData::GetRange(double& first, double& last)
{
    return Guarded(
        [&]
        {
            // The scan reports its range as floats, which are widened afterwards. first and last
            // are assigned only after the call succeeds, so a failure leaves the caller's values
            // as they were.
            float low = 0.0f;
            float high = 0.0f;
            m_Scan->GetIntensityRange(low, high);
            first = low;
            last = high;
            return kDelivered;
        });
}

uint32_t CQELReadSpectrumRawData::GetPointCount(uint32_t& count)
{
    return Guarded(
        [&]
        {
            // Preset so that a scan call that writes nothing counts as no points instead of
            // leaving the caller's old number in place.
            count = 0;
            m_Scan->GetProfileCount(count);
            return count > 0 ? kDelivered : kNone;
        });
}

// --- Line data --------------------------------------------------------------

CQELReadSpectrumLineData::CQELReadSpectrumLineData(std::shared_ptr<READ::ILineSpectrum> line)
    : m_Line(std::move(line))
{
    if (!m_Line)
    {
        throw COMRAContentException(137, __FILE__, __LINE__,
                                    "CQELReadSpectrumLineData::CQELReadSpectrumLineData");
    }
}

uint32_t CQELReadSpectrumLineData::GetDataType()
{
    return Guarded(
        [&]() -> uint32_t
        {
            switch (m_Line->GetLineType())
            {
            case 16:
                return IntensityReal32;
            case 256:
                return IntensityReal64;
            // An unlisted line type is reported as having no intensity type, unlike the profile
            // adapter, which throws for an unknown flag.
            default:
                return IntensityNone;
            }
        });
}

uint32_t CQELReadSpectrumLineData::GetIntensity(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            values.clear();
            m_Line->GetIntensities(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumLineData::GetIntensityReal32(std::vector<float>& values)
{
    return Guarded(
        [&]
        {
            std::vector<double> wide;
            m_Line->GetIntensities(wide);
            values.assign(wide.size(), 0.0f);
            for (size_t i = 0; i < wide.size(); ++i)
            {
                // Narrowing can lose precision: 16777217.0 becomes 16777216.0f, since a float has
                // 24 significant bits.
                values[i] = static_cast<float>(wide[i]);
            }
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumLineData::GetIntensityOther(std::vector<uint32_t>& values)
{
    return Guarded(
        [&]
        {
            std::vector<double> wide;
            m_Line->GetIntensities(wide);
            values.assign(wide.size(), 0u);
            for (size_t i = 0; i < wide.size(); ++i)
            {
                // Goes through 64 bits because converting a negative or too large double directly
                // to uint32_t is undefined in C++. The last cast wraps modulo 2^32: 4294967297.9
                // is cut to 4294967297 and stored as 1, and -1.5 is cut to -1 and stored as
                // 4294967295.
                values[i] = static_cast<uint32_t>(static_cast<uint64_t>(KORU::QOR::TruncateToInt64(wide[i])));
            }
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumLineData::GetIntensityInt32(std::vector<int32_t>& values)
{
    return Guarded(
        [&]
        {
            std::vector<double> wide;
            m_Line->GetIntensities(wide);
            values.assign(wide.size(), 0);
            for (size_t i = 0; i < wide.size(); ++i)
            {
                // The fraction is dropped, not rounded: 2.9 gives 2 and -2.9 gives -2.
                values[i] = KORU::QOR::TruncateToInt32(wide[i]);
            }
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumLineData::GetMZ(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            m_Line->GetMasses(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumLineData::GetRawAxis(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            // Positions are handed on without conversion and no calibration is involved, in
            // contrast to the profile's raw axis.
            m_Line->GetPositions(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumLineData::GetRange(double& first, double& last)
{
    return Guarded(
        [&]
        {
            // Zeroed before the call, so a failure leaves 0 and 0 here, while the profile's
            // GetRange and GetPositionRange leave the caller's values alone.
            first = 0.0;
            last = 0.0;
            float low = 0.0f;
            float high = 0.0f;
            m_Line->GetIntensityRange(low, high);
            first = low;
            last = high;
            return kDelivered;
        });
}

uint32_t CQELReadSpectrumLineData::GetLineLayout(uint32_t& layout)
{
    // The status depends on the value the call returns, not on layout: 255 gives 0, anything else
    // gives 2. Whatever the call wrote to layout stays there in both cases.
    return Guarded([&] { return m_Line->GetLineAttribute(layout) == 255 ? kNone : kDelivered; });
}

uint32_t CQELReadSpectrumLineData::GetLineValuesA(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            m_Line->GetValuesA(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumLineData::GetLineValuesB(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            m_Line->GetValuesB(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumLineData::GetLineValuesC(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            m_Line->GetValuesC(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumLineData::GetLineValuesD(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            m_Line->GetValuesD(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumLineData::GetPositionRange(double& first, double& last)
{
    return Guarded(
        [&]
        {
            float low = 0.0f;
            float high = 0.0f;
            m_Line->GetPositionRange(low, high);
            first = low;
            last = high;
            return kDelivered;
        });
}

} // namespace KORU::OMRA::QEL
