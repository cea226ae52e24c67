/*
 * Passes spectrum, segment and analysis values from the general write interfaces on to QEL data
 * objects and answers each call with a status number. Constructors take their pointer through
 * Required, so the other methods use m_pObject without testing it again. Setters that forward a
 * value run inside Guarded, by way of Done, AddValues or SetIntensityData, which differ in how
 * they treat empty input. Values collect in the wrapped object call by call; nothing is written to
 * a file here. Accept comes last and hands the filled wrapper to the flush device.
 */
#include "formats/qel/writer/WriteCompanions.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/write/FlushDevice.h"
#include "formats/qel/CallGuard.h"

#include <cmath>
#include <utility>

namespace KORU::OMRA::QEL
{

namespace
{

// Both answers share the type uint32_t because lambdas below return one or the other from separate
// return statements, and their return type can be deduced only when the types match.
constexpr uint32_t kDone = 2;
// Answered for an empty collection or intensity array, for a date text the object does not accept,
// and for the spectrum lists that are ignored.
constexpr uint32_t kNothing = 0;

// Runs in the constructors' initialiser lists, outside Guarded, so its exception goes straight to
// the code creating the wrapper and no wrapper with an empty pointer comes into being. The source
// name and line number are fixed arguments, so moving code does not change what is reported.
template <class T>
std::shared_ptr<T> Required(std::shared_ptr<T> object, uint32_t code, const char* source, uint32_t line,
                            const char* text)
{
    if (!object)
    {
        throw COMRAContentException(code, source, line, text);
    }
    // Returning the by-value parameter moves it, so the reference passes on to the member without
    // another count.
    return object;
}

// Keeps order and length, so an empty list gives an empty list. Precision drops to that of a
// float: between 256 and 512 neighbouring floats lie about 0.00003 apart, so a value such as
// 445.1200251 keeps roughly four decimals.
std::vector<float> Narrow(const std::vector<double>& values)
{
    std::vector<float> out;
    out.reserve(values.size());
    for (const double value : values)
    {
        out.push_back(static_cast<float>(value));
    }
    return out;
}

// Runs one call under the exception policy and answers 2.
template <class F> uint32_t Done(F&& call)
{
    // The answer is produced inside the guarded lambda, after the call, so 2 is reached only when
    // the call returned normally.
    return Guarded(
        [&]
        {
            call();
            return kDone;
        });
}

// Adds a value collection and answers 2 when it held a record.
template <class Values, class F> uint32_t AddValues(const Values& values, F&& add)
{
    return Guarded(
        [&]
        {
            // The add call is made for an empty collection too; only the answer differs. Three
            // records give 2, none gives 0. SetIntensityData, in contrast, skips the call when
            // there is nothing to pass.
            add(values);
            return values.empty() ? kNothing : kDone;
        });
}

// Hands a non-empty intensity array to the scan and answers 2; an empty one
// answers 0 and leaves the scan as it is.
template <class Scan, class Values> uint32_t SetIntensityData(Scan& scan, const Values& values)
{
    return Guarded(
        [&]
        {
            if (values.empty())
            {
                return kNothing;
            }
            // Values keeps the caller's element type, so double, float and uint32_t arrays each
            // reach the scan as they are, without narrowing in this file.
            scan.SetIntensityData(values);
            return kDone;
        });
}

} // namespace

// ---------------------------------------------------------------------------
// Meta information

CQelWriteAcqDataMetaInfo::CQelWriteAcqDataMetaInfo(std::shared_ptr<WRITE::IAnalysisMetaInfo> metaInfo)
    : m_pObject(Required(std::move(metaInfo), 144, "QELWriteAnalysisMetaInfo", 42,
                         "CQelWriteAcqDataMetaInfo::CQelWriteAcqDataMetaInfo"))
{
}

uint32_t CQelWriteAcqDataMetaInfo::SetParameterDefinitionCollection(
    const KORU::OMRA::WRITE::ParameterDefinitionCollectionAllTypes& collection)
{
    return Done([&] { m_pObject->AddParameterDefinitions(collection); });
}

uint32_t CQelWriteAcqDataMetaInfo::SetAnalysisName(const std::string& text)
{
    return Done([&] { m_pObject->SetAnalysisName(text); });
}

uint32_t CQelWriteAcqDataMetaInfo::SetOperatorName(const std::string& text)
{
    return Done([&] { m_pObject->SetOperator(text); });
}

uint32_t CQelWriteAcqDataMetaInfo::SetAcquisitionDateTime(const std::string& text)
{
    // The one setter of this class whose answer depends on the object: a false result becomes 0,
    // so callers should look at the answer before relying on the date.
    return Guarded([&] { return m_pObject->SetAcquisitionDateTime(text) ? kDone : kNothing; });
}

uint32_t CQelWriteAcqDataMetaInfo::SetAcquisitionDateTimeToNow()
{
    return Done([&] { m_pObject->SetAcquisitionDateTimeNow(); });
}

uint32_t CQelWriteAcqDataMetaInfo::SetInstrumentFamily(const InstrumentFamilyRecord& family)
{
    return Done([&] { m_pObject->SetInstrumentFamily(family); });
}

uint32_t CQelWriteAcqDataMetaInfo::SetInstrumentDescription(const std::string& text)
{
    return Done([&] { m_pObject->SetInstrumentDescription(text); });
}

uint32_t CQelWriteAcqDataMetaInfo::SetFormatText1(const std::string& text)
{
    return Done([&] { m_pObject->SetAuxiliaryText(text); });
}

uint32_t CQelWriteAcqDataMetaInfo::SetFormatNumber1(const uint32_t& number)
{
    // Forwarded with all 32 bits, unlike SetFormatNumber2, which keeps a single byte.
    return Done([&] { m_pObject->SetMetaInfoNumber(number); });
}

uint32_t CQelWriteAcqDataMetaInfo::SetFormatText2(const std::string& text)
{
    return Done([&] { m_pObject->SetAcquisitionSoftware(text); });
}

uint32_t CQelWriteAcqDataMetaInfo::SetFormatText3(const std::string& text)
{
    return Done([&] { m_pObject->SetAcquisitionSoftwareVersion(text); });
}

uint32_t CQelWriteAcqDataMetaInfo::SetMethodName(const std::string& text)
{
    return Done([&] { m_pObject->SetMethodName(text); });
}

uint32_t CQelWriteAcqDataMetaInfo::SetSampleName(const std::string& text)
{
    return Done([&] { m_pObject->SetSampleName(text); });
}

uint32_t CQelWriteAcqDataMetaInfo::SetAnalysisDescription(const std::string& text)
{
    return Done([&] { m_pObject->SetAnalysisDescription(text); });
}

uint32_t CQelWriteAcqDataMetaInfo::SetFormatNumber2(uint32_t number)
{
    // The mask makes the narrowing explicit: 257 (0x101) is stored as 1, and the answer is still
    // 2.
    return Done([&] { m_pObject->SetIonSourceType(static_cast<uint8_t>(number & 0xFFu)); });
}

uint32_t CQelWriteAcqDataMetaInfo::AddReferenceCalibrator(
    const std::shared_ptr<ICalibrationInformationBase>& calibrator)
{
    // The shared pointer is forwarded as it comes, with no test for an empty one in this wrapper.
    return Done([&] { m_pObject->AddReferenceCalibrator(calibrator); });
}

void CQelWriteAcqDataMetaInfo::Accept(KORU::OMRA::WRITE::FlushDevice& device)
{
    // The overload of Visit is chosen by the static type of *this, so each wrapper class needs its
    // own Accept. Moved into a common base, the call would be resolved for the base type instead.
    device.Visit(*this);
}

// ---------------------------------------------------------------------------
// Spectrum parameters

CQelWriteSpectrumParameter::CQelWriteSpectrumParameter(std::shared_ptr<WRITE::ISpectrumCondition> condition,
                                                       uint32_t timeStampBase)
    : m_Converter(static_cast<int32_t>(timeStampBase)),
      m_pObject(Required(std::move(condition), 133, "QELWriteSpectrumParameter", 61,
                         "CQelWriteSpectrumParameter::CQelWriteSpectrumParameter"))
{
}

uint32_t CQelWriteSpectrumParameter::AddStringListValues(const StringListValues& values)
{
    // The six Add methods differ only in the record type and the matching call on the condition. A
    // collection is passed on whole, and the answer follows AddValues.
    return AddValues(values, [&](const auto& v) { m_pObject->AddStringVectorValues(v); });
}
uint32_t CQelWriteSpectrumParameter::AddDoubleListValues(const DoubleListValues& values)
{
    return AddValues(values, [&](const auto& v) { m_pObject->AddDoubleVectorValues(v); });
}
uint32_t CQelWriteSpectrumParameter::AddIntListValues(const IntListValues& values)
{
    return AddValues(values, [&](const auto& v) { m_pObject->AddIntVectorValues(v); });
}
uint32_t CQelWriteSpectrumParameter::AddStringValues(const StringValues& values)
{
    return AddValues(values, [&](const auto& v) { m_pObject->AddStringValues(v); });
}
uint32_t CQelWriteSpectrumParameter::AddDoubleValues(const DoubleValues& values)
{
    return AddValues(values, [&](const auto& v) { m_pObject->AddDoubleValues(v); });
}
uint32_t CQelWriteSpectrumParameter::AddIntValues(const IntValues& values)
{
    return AddValues(values, [&](const auto& v) { m_pObject->AddIntValues(v); });
}

uint32_t CQelWriteSpectrumParameter::SetSpectrumList1(const std::vector<double>& /*list*/)
{
    // The list is ignored whether or not it is empty. As no object is called, there is nothing to
    // run under Guarded.
    return kNothing;
}

uint32_t
CQelWriteSpectrumParameter::SetCalibrationTransformator(const CalibrationTransformatorPtr& transformator)
{
    return Done([&] { m_pObject->SetCalibrationTransformator(transformator); });
}

uint32_t CQelWriteSpectrumParameter::SetPrecursorMasses(const std::vector<double>& masses)
{
    // Narrow runs inside the lambda, so a failed allocation falls under the same exception policy
    // as the call itself. An empty mass list is forwarded and answers 2.
    return Done([&] { m_pObject->SetPrecursorMasses(Narrow(masses)); });
}

uint32_t CQelWriteSpectrumParameter::SetRetentionTime(const double& seconds)
{
    // The range check sits inside the guarded lambda, so a refused time is handled by the same
    // policy as an error from the object. The isfinite test is needed besides the comparison
    // because NaN < 0.0 is false.
    return Guarded(
        [&]
        {
            // Negative or non-finite seconds have no tick count; truncating
            // them would store an arbitrary time.
            if (!std::isfinite(seconds) || seconds < 0.0)
            {
                throw COMRAContentException(18, "QELWriteSpectrumParameter", __LINE__,
                                            "invalid retention time");
            }
            // Truncation to whole ticks, as stored analyses have it.
            const uint64_t ticks = m_Converter.ToTimeStamp(seconds);
            // Reached only for finite seconds of 0 or more. With a base of 100 microseconds per
            // tick, 1.50005 s is 15000.5 ticks and is stored as 15000.
            m_pObject->SetTimeStamp(static_cast<int64_t>(ticks));
            return kDone;
        });
}

uint32_t CQelWriteSpectrumParameter::SetPolarity(const uint32_t& code)
{
    // Only the low byte is kept, as for the two mode codes below: 1 stays 1, while 256 becomes 0.
    return Done([&] { m_pObject->SetPolarity(static_cast<uint8_t>(code & 0xFFu)); });
}

uint32_t CQelWriteSpectrumParameter::SetScanModeCode(const uint32_t& code)
{
    return Done([&] { m_pObject->SetScanMode(static_cast<uint8_t>(code & 0xFFu)); });
}

uint32_t CQelWriteSpectrumParameter::SetAcquisitionModeCode(const uint32_t& code)
{
    return Done([&] { m_pObject->SetAcquisitionKind(static_cast<uint8_t>(code & 0xFFu)); });
}

uint32_t CQelWriteSpectrumParameter::SetSpectrumList2(const std::vector<double>& /*list*/)
{
    return kNothing;
}
uint32_t CQelWriteSpectrumParameter::SetSpectrumList3(const std::vector<double>& /*list*/)
{
    return kNothing;
}
uint32_t CQelWriteSpectrumParameter::SetSpectrumList4(const std::vector<double>& /*list*/)
{
    return kNothing;
}

void CQelWriteSpectrumParameter::Accept(KORU::OMRA::WRITE::FlushDevice& device)
{
    device.Visit(*this);
}

// ---------------------------------------------------------------------------
// Raw (profile) data

CQelWriteSpectrumRawData::CQelWriteSpectrumRawData(std::shared_ptr<WRITE::IScanSpectrum> scan)
    : m_pObject(Required(std::move(scan), 133, "QELWriteSpectrumRawData", 37,
                         "CQelWriteSpectrumRawData::CQelWriteSpectrumRawData"))
{
}

uint32_t CQelWriteSpectrumRawData::SetIntensity(const std::vector<double>& values)
{
    // An empty list leaves earlier intensities in place, so this call cannot be used to clear
    // them.
    return SetIntensityData(*m_pObject, values);
}

uint32_t CQelWriteSpectrumRawData::SetIntensityReal32(const std::vector<float>& values)
{
    return SetIntensityData(*m_pObject, values);
}

uint32_t CQelWriteSpectrumRawData::SetIntensityOther(const std::vector<uint32_t>& values)
{
    return SetIntensityData(*m_pObject, values);
}

uint32_t CQelWriteSpectrumRawData::SetProfileValue(const double& value)
{
    return Done([&] { m_pObject->SetProfileValue(static_cast<float>(value)); });
}

uint32_t CQelWriteSpectrumRawData::SetRange(const double& low, const double& high)
{
    // The range comes from the caller; this wrapper does not work it out from the intensity list.
    // Both ends are narrowed to float separately, so limits that differ only beyond float
    // precision become equal.
    return Done([&] { m_pObject->SetIntensityRange(static_cast<float>(low), static_cast<float>(high)); });
}

uint32_t CQelWriteSpectrumRawData::SetPointCount(const uint32_t& count)
{
    // Forwarded on its own, without comparing it with the length of the intensity list.
    return Done([&] { m_pObject->SetProfileCount(count); });
}

void CQelWriteSpectrumRawData::Accept(KORU::OMRA::WRITE::FlushDevice& device)
{
    device.Visit(*this);
}

// ---------------------------------------------------------------------------
// Reduced (line) data

CQelWriteSpectrumLineData::CQelWriteSpectrumLineData(std::shared_ptr<WRITE::ILineSpectrum> line)
    : m_pObject(Required(std::move(line), 133, "QELWriteSpectrumLineData", 37,
                         "CQelWriteSpectrumLineData::CQelWriteSpectrumLineData"))
{
}

uint32_t CQelWriteSpectrumLineData::SetLineLayout(const uint32_t& layout)
{
    // The layout keeps its full 32 bits; no mask is applied as for the spectrum codes.
    return Done([&] { m_pObject->SetLineAttribute(layout); });
}

uint32_t CQelWriteSpectrumLineData::SetSumIntensity(const double& sum)
{
    return Done([&] { m_pObject->SetSumIntensity(static_cast<float>(sum)); });
}

uint32_t CQelWriteSpectrumLineData::SetRange(const double& low, const double& high)
{
    return Done([&] { m_pObject->SetIntensityRange(static_cast<float>(low), static_cast<float>(high)); });
}

uint32_t CQelWriteSpectrumLineData::SetPositionRange(const double& first, const double& last)
{
    return Done([&] { m_pObject->SetPositionRange(static_cast<float>(first), static_cast<float>(last)); });
}

uint32_t CQelWriteSpectrumLineData::SetIntensity(const std::vector<double>& values)
{
    // Goes through Done, so an empty list is forwarded and answers 2, where the raw data's
    // SetIntensity answers 0 and forwards nothing. The doubles are handed over without narrowing
    // here.
    return Done([&] { m_pObject->SetIntensities(values); });
}

uint32_t CQelWriteSpectrumLineData::SetRawAxis(const std::vector<double>& values)
{
    // Positions, intensities and the value lists A to D arrive in separate calls, and this class
    // does not compare their lengths.
    return Done([&] { m_pObject->SetPositions(values); });
}

uint32_t CQelWriteSpectrumLineData::SetLineValuesA(const std::vector<double>& values)
{
    return Done([&] { m_pObject->SetValuesA(values); });
}

uint32_t CQelWriteSpectrumLineData::SetLineValuesB(const std::vector<double>& values)
{
    return Done([&] { m_pObject->SetValuesB(values); });
}

uint32_t CQelWriteSpectrumLineData::SetLineValuesC(const std::vector<double>& values)
{
    return Done([&] { m_pObject->SetValuesC(values); });
}

uint32_t CQelWriteSpectrumLineData::SetLineValuesD(const std::vector<double>& values)
{
    return Done([&] { m_pObject->SetValuesD(values); });
}

void CQelWriteSpectrumLineData::Accept(KORU::OMRA::WRITE::FlushDevice& device)
{
    device.Visit(*this);
}

// ---------------------------------------------------------------------------
// Segment

CQelWriteSegment::CQelWriteSegment(std::shared_ptr<WRITE::ISegmentCondition> segment)
    : m_pObject(
          Required(std::move(segment), 145, "QELWriteSegment", 56, "CQelWriteSegment::CQelWriteSegment"))
{
}

uint32_t CQelWriteSegment::AddStringListValues(const StringListValues& values)
{
    // Same contract as the spectrum parameters' Add methods, but the records go to the segment's
    // condition object: 2 with at least one record, 0 for an empty collection.
    return AddValues(values, [&](const auto& v) { m_pObject->AddStringVectorValues(v); });
}
uint32_t CQelWriteSegment::AddDoubleListValues(const DoubleListValues& values)
{
    return AddValues(values, [&](const auto& v) { m_pObject->AddDoubleVectorValues(v); });
}
uint32_t CQelWriteSegment::AddIntListValues(const IntListValues& values)
{
    return AddValues(values, [&](const auto& v) { m_pObject->AddIntVectorValues(v); });
}
uint32_t CQelWriteSegment::AddStringValues(const StringValues& values)
{
    return AddValues(values, [&](const auto& v) { m_pObject->AddStringValues(v); });
}
uint32_t CQelWriteSegment::AddDoubleValues(const DoubleValues& values)
{
    return AddValues(values, [&](const auto& v) { m_pObject->AddDoubleValues(v); });
}
uint32_t CQelWriteSegment::AddIntValues(const IntValues& values)
{
    return AddValues(values, [&](const auto& v) { m_pObject->AddIntValues(v); });
}

void CQelWriteSegment::Accept(KORU::OMRA::WRITE::FlushDevice& device)
{
    device.Visit(*this);
}

} // namespace KORU::OMRA::QEL
