/*
 * Presents four QEL reader objects, for meta information, instrument information, acquisition
 * parameters and segments, through the format-neutral read interfaces. The getters forward to the
 * wrapped object and return a status; for texts and containers it is 2 when the result holds
 * something and 0 when it is empty. Two templates apply that rule to the plain and the keyed
 * getters, and the getters written out in full need a step or a test of their own. An adapter
 * shares ownership of its object and refuses null at construction, so its methods use the object
 * untested.
 */
#include "formats/qel/adapters/QelReadMetaAdapters.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/CallGuard.h"
#include "foundation/DateTime.h"

namespace KORU::OMRA::QEL
{

namespace
{

constexpr uint32_t kDelivered = 2;
constexpr uint32_t kNone = 0;
constexpr uint32_t kUnknownFrequency = 0xFFFFFFFFu;

// Judges what out holds after the call, not what the getter did. If a getter leaves out untouched,
// the caller's earlier content decides the status.
template <typename Container> uint32_t StatusOf(const Container& out)
{
    return out.empty() ? kNone : kDelivered;
}

// Forwards to a getter that fills the caller's text or list and applies
// the status rule.
template <typename Object, typename Out>
uint32_t Forward(Object& object, void (Object::*getter)(Out&), Out& out)
{
    // Object and Out are deduced both from the arguments and from the member pointer, so a
    // container type that differs from the wrapped getter's fails to compile instead of being
    // converted.
    return Guarded(
        [&]
        {
            (object.*getter)(out);
            return StatusOf(out);
        });
}

// The keyed form of Forward. An empty result gives 0 whatever the reason, so the status does not
// tell an unknown key from a key without values.
template <typename Object, typename Out>
uint32_t ForwardFor(Object& object, void (Object::*getter)(Out&, const SpectrumTypeKey&), Out& out,
                    const SpectrumTypeKey& key)
{
    return Guarded(
        [&]
        {
            (object.*getter)(out, key);
            return StatusOf(out);
        });
}

// The constructors pass the file name and line as literals, so the place reported in the exception
// does not shift when code in here moves.
template <typename Pointer>
void RequireObject(const Pointer& pointer, uint32_t code, const char* file, uint32_t line, const char* name)
{
    if (!pointer)
    {
        throw COMRAContentException(code, file, line, name);
    }
}

} // namespace

// --- Meta information -------------------------------------------------------

CQelReadAcqDataMetaInfo::CQelReadAcqDataMetaInfo(std::shared_ptr<READ::IAnalysisMetaInfo> metaInfo)
    : m_MetaInfo(std::move(metaInfo))
{
    // The member is tested and not the parameter, which has been moved from by now.
    RequireObject(m_MetaInfo, 144, "QELReadAnalysisMetaInfo", 41,
                  "CQelReadAcqDataMetaInfo::CQelReadAcqDataMetaInfo");
}

uint32_t CQelReadAcqDataMetaInfo::GetParameterKeys(KORU::OMRA::READ::ParameterKeyMap& keys)
{
    return Forward(*m_MetaInfo, &READ::IAnalysisMetaInfo::GetParameterIdentifiers, keys);
}

uint32_t
CQelReadAcqDataMetaInfo::GetParameterDefinitions(KORU::OMRA::READ::ParameterDefinitionMap& definitions)
{
    return Forward(*m_MetaInfo, &READ::IAnalysisMetaInfo::GetParameterDefinitions, definitions);
}

uint32_t CQelReadAcqDataMetaInfo::GetTimeStampsPerSecond(uint32_t& ticks)
{
    return Guarded(
        [&]
        {
            // Set first, so that with status 0 the caller reads 0xFFFFFFFF and not an old value.
            ticks = kUnknownFrequency;
            uint32_t base = 0;
            m_MetaInfo->GetTimeStampBase(base);
            // The base is the length of a tick in microseconds: 100 gives 10000 ticks per second,
            // and 300 gives 3333, as the division drops the remainder. The lower limit keeps 0 out
            // of the division; 1,000,000 and above count as unknown.
            if (base >= 1 && base <= 999999)
            {
                ticks = 1000000u / base;
            }
            // The largest quotient is 1,000,000, for a base of 1, so a computed value can't be
            // mistaken for the unknown mark.
            return ticks == kUnknownFrequency ? kNone : kDelivered;
        });
}

// A name stored as empty text and a missing name look the same to the caller: both give 0 if text
// ends up empty.
uint32_t CQelReadAcqDataMetaInfo::GetAnalysisName(std::string& text)
{
    return Forward(*m_MetaInfo, &READ::IAnalysisMetaInfo::GetAnalysisName, text);
}

uint32_t CQelReadAcqDataMetaInfo::GetOperatorName(std::string& text)
{
    return Forward(*m_MetaInfo, &READ::IAnalysisMetaInfo::GetOperator, text);
}

uint32_t CQelReadAcqDataMetaInfo::GetAcquisitionDateTime(std::string& text)
{
    return Guarded(
        [&]
        {
            KORU::DRL::GENERIC::CDateTimeTZI when;
            m_MetaInfo->GetAcquisitionDateTime(when);
            // An invalid date returns before text is written, so the caller's text stays as it
            // was.
            if (!when.IsValid())
            {
                return kNone;
            }
            text = when.GetIsoString(true);
            return kDelivered;
        });
}

uint32_t CQelReadAcqDataMetaInfo::GetInstrumentFamily(InstrumentFamilyRecord& family)
{
    return Guarded(
        [&]
        {
            // The record is filled before the test, so on status 0 the caller still receives what
            // was read. A first field of 0x00030000, for example, has no low bits set and gives 0.
            m_MetaInfo->GetInstrumentFamily(family);
            // The instrument type code is the low 16 bits of the first field.
            return (family.m_First & 0xFFFFu) > 0 ? kDelivered : kNone;
        });
}

uint32_t CQelReadAcqDataMetaInfo::GetInstrumentDescription(std::string& text)
{
    return Forward(*m_MetaInfo, &READ::IAnalysisMetaInfo::GetInstrumentDescription, text);
}

// The neutral interface only numbers these slots. For QEL, text 1 is the auxiliary text, text 2
// the acquisition software, text 3 its version, and number 2 the ion source type.
uint32_t CQelReadAcqDataMetaInfo::GetFormatText1(std::string& text)
{
    return Forward(*m_MetaInfo, &READ::IAnalysisMetaInfo::GetAuxiliaryText, text);
}

uint32_t CQelReadAcqDataMetaInfo::GetFormatNumber1(uint32_t& number)
{
    // The return value of the wrapped call decides the status; number itself is not tested.
    return Guarded([&] { return m_MetaInfo->GetMetaInfoNumber(number) > 0 ? kDelivered : kNone; });
}

uint32_t CQelReadAcqDataMetaInfo::GetFormatText2(std::string& text)
{
    return Forward(*m_MetaInfo, &READ::IAnalysisMetaInfo::GetAcquisitionSoftware, text);
}

uint32_t CQelReadAcqDataMetaInfo::GetFormatText3(std::string& text)
{
    return Forward(*m_MetaInfo, &READ::IAnalysisMetaInfo::GetAcquisitionSoftwareVersion, text);
}

uint32_t CQelReadAcqDataMetaInfo::GetMethodName(std::string& text)
{
    return Forward(*m_MetaInfo, &READ::IAnalysisMetaInfo::GetMethodName, text);
}

uint32_t CQelReadAcqDataMetaInfo::GetSampleName(std::string& text)
{
    return Forward(*m_MetaInfo, &READ::IAnalysisMetaInfo::GetSampleName, text);
}

uint32_t CQelReadAcqDataMetaInfo::GetAnalysisDescription(std::string& text)
{
    return Forward(*m_MetaInfo, &READ::IAnalysisMetaInfo::GetAnalysisDescription, text);
}

uint32_t CQelReadAcqDataMetaInfo::GetFormatNumber2(uint32_t& number)
{
    return Guarded([&] { return m_MetaInfo->GetIonSourceType(number) != 0 ? kDelivered : kNone; });
}

// The answer lies in the status alone: 2 says that there are reference calibrators, while the list
// is left as the caller passed it.
uint32_t CQelReadAcqDataMetaInfo::GetFormatList(std::vector<SpectrumTypeKey>&)
{
    return Guarded([&] { return m_MetaInfo->HasReferenceCalibrators() ? kDelivered : kNone; });
}

uint32_t CQelReadAcqDataMetaInfo::GetFormatMap(CalibrationInformationMap& map)
{
    return Guarded(
        [&]
        {
            // Needed for the status: StatusOf looks at the content, so entries left from an
            // earlier call would count as delivered if the getter added none.
            map.clear();
            m_MetaInfo->GetCalibrationStates(map);
            return StatusOf(map);
        });
}

// --- Instrument information -------------------------------------------------

CQelReadInstrumentInfo::CQelReadInstrumentInfo(std::shared_ptr<READ::IInstrumentInfo> info)
    : m_Info(std::move(info))
{
    RequireObject(m_Info, 147, "QELReadInstrumentInfo", 35, "CQelReadInstrumentInfo::CQelReadInstrumentInfo");
}

uint32_t CQelReadInstrumentInfo::GetText1(std::string& text)
{
    return Forward(*m_Info, &READ::IInstrumentInfo::GetText1, text);
}

uint32_t CQelReadInstrumentInfo::GetText2(std::string& text)
{
    return Forward(*m_Info, &READ::IInstrumentInfo::GetText2, text);
}

uint32_t CQelReadInstrumentInfo::GetText3(std::string& text)
{
    return Forward(*m_Info, &READ::IInstrumentInfo::GetText3, text);
}

uint32_t CQelReadInstrumentInfo::GetNumber1(uint32_t& number)
{
    // The wrapped object's own return value passes on unchanged, so the rule of 2 or 0 is not
    // applied here or in GetNumber2.
    return Guarded([&] { return m_Info->GetNumber1(number); });
}

uint32_t CQelReadInstrumentInfo::GetNumber2(uint32_t& number)
{
    return Guarded([&] { return m_Info->GetNumber2(number); });
}

// --- Acquisition parameters -------------------------------------------------

CQelReadAcquiredDataParameter::CQelReadAcquiredDataParameter(
    std::shared_ptr<READ::IAnalysisCondition> condition)
    : m_Condition(std::move(condition))
{
    RequireObject(m_Condition, 148, "QELReadAcquiredDataParameter", 59,
                  "CQelReadAcquiredDataParameter::CQelReadAcquiredDataParameter");
}

// The status covers one value type at a time. A condition without text lists gives 0 here while
// GetIntValues may still give 2, so a caller has to ask for the types one by one.
uint32_t CQelReadAcquiredDataParameter::GetStringListValues(StringListValues& values)
{
    return Forward(*m_Condition, &READ::IAnalysisCondition::GetStringVectorValues, values);
}

uint32_t CQelReadAcquiredDataParameter::GetDoubleListValues(DoubleListValues& values)
{
    return Forward(*m_Condition, &READ::IAnalysisCondition::GetDoubleVectorValues, values);
}

uint32_t CQelReadAcquiredDataParameter::GetIntListValues(IntListValues& values)
{
    return Forward(*m_Condition, &READ::IAnalysisCondition::GetIntVectorValues, values);
}

uint32_t CQelReadAcquiredDataParameter::GetStringValues(StringValues& values)
{
    return Forward(*m_Condition, &READ::IAnalysisCondition::GetStringValues, values);
}

uint32_t CQelReadAcquiredDataParameter::GetDoubleValues(DoubleValues& values)
{
    return Forward(*m_Condition, &READ::IAnalysisCondition::GetDoubleValues, values);
}

uint32_t CQelReadAcquiredDataParameter::GetIntValues(IntValues& values)
{
    return Forward(*m_Condition, &READ::IAnalysisCondition::GetIntValues, values);
}

// --- Segments ---------------------------------------------------------------

CQelReadSegment::CQelReadSegment(std::shared_ptr<READ::ISegmentCondition> segment)
    : m_Segment(std::move(segment))
{
    // The four adapters use different codes (144, 147, 148 and 145 here), so the code alone tells
    // which constructor was given null.
    RequireObject(m_Segment, 145, "QELReadSegment", 70, "CQelReadSegment::CQelReadSegment");
}

// The getters without a key ask for values of the segment as a whole; those ending in For, further
// down, narrow the question to one spectrum type.
uint32_t CQelReadSegment::GetStringListValues(StringListValues& values)
{
    return Forward(*m_Segment, &READ::ISegmentCondition::GetStringVectorValues, values);
}

uint32_t CQelReadSegment::GetDoubleListValues(DoubleListValues& values)
{
    return Forward(*m_Segment, &READ::ISegmentCondition::GetDoubleVectorValues, values);
}

uint32_t CQelReadSegment::GetIntListValues(IntListValues& values)
{
    return Forward(*m_Segment, &READ::ISegmentCondition::GetIntVectorValues, values);
}

uint32_t CQelReadSegment::GetStringValues(StringValues& values)
{
    return Forward(*m_Segment, &READ::ISegmentCondition::GetStringValues, values);
}

uint32_t CQelReadSegment::GetDoubleValues(DoubleValues& values)
{
    return Forward(*m_Segment, &READ::ISegmentCondition::GetDoubleValues, values);
}

uint32_t CQelReadSegment::GetIntValues(IntValues& values)
{
    return Forward(*m_Segment, &READ::ISegmentCondition::GetIntValues, values);
}

// The keys listed here have the type that the getters ending in For take, so a caller can list
// them first and then ask key by key.
uint32_t CQelReadSegment::GetSegmentEntries(std::vector<SpectrumTypeKey>& keys)
{
    return Forward(*m_Segment, &READ::ISegmentCondition::GetSpectrumTypeKeys, keys);
}

// Whether the segment lists the key is not checked here. It goes to the wrapped getter as it is,
// and what that leaves in values decides the status.
uint32_t CQelReadSegment::GetStringListValuesFor(StringListValues& values, const SpectrumTypeKey& key)
{
    return ForwardFor(*m_Segment, &READ::ISegmentCondition::GetKeyedStringVectorValues, values, key);
}

uint32_t CQelReadSegment::GetDoubleListValuesFor(DoubleListValues& values, const SpectrumTypeKey& key)
{
    return ForwardFor(*m_Segment, &READ::ISegmentCondition::GetKeyedDoubleVectorValues, values, key);
}

uint32_t CQelReadSegment::GetIntListValuesFor(IntListValues& values, const SpectrumTypeKey& key)
{
    return ForwardFor(*m_Segment, &READ::ISegmentCondition::GetKeyedIntVectorValues, values, key);
}

uint32_t CQelReadSegment::GetStringValuesFor(StringValues& values, const SpectrumTypeKey& key)
{
    return ForwardFor(*m_Segment, &READ::ISegmentCondition::GetKeyedStringValues, values, key);
}

uint32_t CQelReadSegment::GetDoubleValuesFor(DoubleValues& values, const SpectrumTypeKey& key)
{
    return ForwardFor(*m_Segment, &READ::ISegmentCondition::GetKeyedDoubleValues, values, key);
}

// A further keyed getter fits ForwardFor only if the wrapped method is a non-const member of
// ISegmentCondition that returns void and takes the output first and the key second.
uint32_t CQelReadSegment::GetIntValuesFor(IntValues& values, const SpectrumTypeKey& key)
{
    return ForwardFor(*m_Segment, &READ::ISegmentCondition::GetKeyedIntValues, values, key);
}

} // namespace KORU::OMRA::QEL
