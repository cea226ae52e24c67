// A small reader of the data-access read interfaces for the tests of the
// generic layer: every object holds plain data that a test sets, and
// counts the calls that a test wants to watch.
#pragma once

#include "calibrationfiles/CalibratorAmiInterface.h"
#include "dataaccess/DataAccessException.h"
#include "dataaccess/read/AcquiredData.h"
#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace KORU::TEST
{

namespace READ = KORU::OMRA::READ;
using KORU::OMRA::CalibrationTransformatorPtr;

// Converts raw axis values into masses as raw * factor + offset.
class CLinearTransformator final : public Koru::ZOP::CObjectBase, public Koru::WUN::ICalibrationTransformator
{
public:
    // The mode is only reported by GetCalibrationMode; it has no influence on the conversion in
    // RawToMasses.
    CLinearTransformator(double factor, double offset, int32_t mode = 1)
        : m_Factor(factor), m_Offset(offset), m_Mode(mode)
    {
    }
    // The copy is built from the three constructor values. That is the whole state, because the
    // setters of this class change nothing.
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        return Koru::ZOP::NewZOPObject<CLinearTransformator>(m_Factor, m_Offset, m_Mode);
    }
    void GetText(std::string& text) const override { text = "linear"; }
    double GetIndexOffset() const override { return 0.0; }
    // The four getters with an empty body leave the caller's pointer as it was, so a caller must
    // not take it as filled after the call.
    void
    GetFunctionalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) const override
    {
    }
    void
    SetFunctionalConstants(const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) override
    {
    }
    void GetPhysicalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>&) const override {}
    void GetAdditionalParameter(Koru::ZOP::CZOPPtr<Koru::WUN::IAdditionalParameter>&) const override {}
    int32_t GetCalibrationTypeCode() const override { return 1; }
    int32_t GetCalibrationMode() const override { return m_Mode; }
    void SetIndexOffset(double) override {}
    // The result replaces what masses held. The two arguments must be different vectors, because
    // masses is cleared before raw is read. With factor 2 and offset 1, raw values 10 and 20
    // become 21 and 41.
    void RawToMasses(const std::vector<double>& raw, std::vector<double>& masses) const override
    {
        masses.clear();
        for (const double value : raw)
        {
            masses.push_back(value * m_Factor + m_Offset);
        }
    }

private:
    double m_Factor;
    double m_Offset;
    int32_t m_Mode;
};

// Hands the converter out as the interface pointer that the m_Transformator member of
// CFakeParameter takes, so a test needs no cast.
inline CalibrationTransformatorPtr MakeLinear(double factor, double offset, int32_t mode = 1)
{
    return Koru::ZOP::NewZOPObject<CLinearTransformator>(factor, offset, mode);
}

// Raises the data-access content exception with the given code.
[[noreturn]] inline void ThrowContent(uint32_t code)
{
    throw KORU::OMRA::COMRAContentException(code, "fake", 1, "fake reader failure");
}

// The part that raw and reduced spectrum data have in common. TBase must declare all the methods
// below as virtual, or the overrides do not compile. A getter answers 0 when it has nothing to
// give and 2 otherwise.
template <typename TBase> class CFakeData : public TBase
{
public:
    // Agrees with GetIntensity, the only intensity getter here that delivers values; the three
    // getters for other number types answer 0 and leave their vector alone.
    uint32_t GetDataType() override { return READ::IntensityReal64; }
    uint32_t GetIntensity(std::vector<double>& values) override
    {
        // The exception comes before values is touched, so a caller's vector is unchanged after a
        // failure.
        if (m_FailCode != 0)
        {
            ThrowContent(m_FailCode);
        }
        // The values are appended, and the status looks at the whole vector afterwards. A vector
        // that already holds 3 values therefore gives 2 even when m_Intensities is empty; a test
        // of the absent case has to pass an empty vector.
        values.insert(values.end(), m_Intensities.begin(), m_Intensities.end());
        return values.empty() ? 0 : 2;
    }
    uint32_t GetIntensityReal32(std::vector<float>&) override { return 0; }
    uint32_t GetIntensityOther(std::vector<uint32_t>&) override { return 0; }
    uint32_t GetIntensityInt32(std::vector<int32_t>&) override { return 0; }
    uint32_t GetMZ(std::vector<double>& values) override
    {
        values.insert(values.end(), m_Masses.begin(), m_Masses.end());
        return values.empty() ? 0 : 2;
    }
    uint32_t GetRawAxis(std::vector<double>& values) override
    {
        values.insert(values.end(), m_RawAxis.begin(), m_RawAxis.end());
        return values.empty() ? 0 : 2;
    }
    // Answers 2 even for the default range 0 to 0; unlike the lists, a range cannot be made
    // absent.
    uint32_t GetRange(double& first, double& last) override
    {
        first = m_Range.first;
        last = m_Range.second;
        return 2;
    }

    // The three lists are independent of each other. Nothing here compares their lengths, so a
    // test that needs matching points must fill them to the same size itself.
    std::vector<double> m_Intensities;
    std::vector<double> m_Masses;
    std::vector<double> m_RawAxis;
    std::pair<double, double> m_Range{0.0, 0.0};
    // Nonzero makes GetIntensity throw a content exception with this code. Masses, raw axis and
    // range can still be read.
    uint32_t m_FailCode = 0;
};

class CFakeRawData final : public CFakeData<READ::IMSSpectrumRawData>
{
public:
    // The count is not derived from the lists: with 5 intensities set and m_PointCount left alone
    // it still reports 0. It is written whatever the status is, so a status of 0 can be combined
    // with a nonzero count.
    uint32_t GetPointCount(uint32_t& count) override
    {
        count = m_PointCount;
        return m_PointCountStatus;
    }
    uint32_t m_PointCount = 0;
    uint32_t m_PointCountStatus = 2;
};

// Only the lists and the range inherited from CFakeData carry data; everything about lines and
// positions is absent.
class CFakeReducedData final : public CFakeData<READ::IMSSpectrumReducedData>
{
public:
    uint32_t GetLineLayout(uint32_t&) override { return 0; }
    uint32_t GetLineValuesA(std::vector<double>&) override { return 0; }
    uint32_t GetLineValuesB(std::vector<double>&) override { return 0; }
    uint32_t GetLineValuesC(std::vector<double>&) override { return 0; }
    uint32_t GetLineValuesD(std::vector<double>&) override { return 0; }
    uint32_t GetPositionRange(double&, double&) override { return 0; }
};

// The parameters of one spectrum. The value lists, the precursor masses and the retention time go
// through CheckFail first; the transformator, the three codes and the key stay readable when
// m_FailCode is set.
class CFakeParameter final : public READ::IMSSpectrumParameter
{
public:
    uint32_t GetStringListValues(KORU::OMRA::StringListValues&) override { return 0; }
    uint32_t GetDoubleListValues(KORU::OMRA::DoubleListValues&) override { return 0; }
    uint32_t GetIntListValues(KORU::OMRA::IntListValues&) override { return 0; }
    uint32_t GetStringValues(KORU::OMRA::StringValues& values) override
    {
        CheckFail();
        // Appends like CFakeData::GetIntensity, so the status also counts entries that the caller
        // already had in the container. The double and int variants do the same.
        values.insert(values.end(), m_Strings.begin(), m_Strings.end());
        return values.empty() ? 0 : 2;
    }
    uint32_t GetDoubleValues(KORU::OMRA::DoubleValues& values) override
    {
        CheckFail();
        values.insert(values.end(), m_Doubles.begin(), m_Doubles.end());
        return values.empty() ? 0 : 2;
    }
    uint32_t GetIntValues(KORU::OMRA::IntValues& values) override
    {
        CheckFail();
        values.insert(values.end(), m_Ints.begin(), m_Ints.end());
        return values.empty() ? 0 : 2;
    }
    uint32_t GetCalibrationTransformator(CalibrationTransformatorPtr& transformator) override
    {
        // The pointer is assigned without a call to Clone. A null one is assigned too, which
        // clears what the caller passed in and gives status 0.
        transformator = m_Transformator;
        return transformator ? 2 : 0;
    }
    uint32_t GetPrecursorMasses(std::vector<double>& masses) override
    {
        CheckFail();
        // Assignment replaces the caller's list here, so the status depends on m_Precursors alone.
        masses = m_Precursors;
        return masses.empty() ? 0 : 2;
    }
    uint32_t GetRetentionTime(double& seconds) override
    {
        CheckFail();
        // With status 0 the caller's variable keeps its old value, which lets a test notice code
        // that uses the time without looking at the status.
        if (m_RetentionTimeStatus != 0)
        {
            seconds = m_RetentionTime;
        }
        return m_RetentionTimeStatus;
    }
    uint32_t GetSpectrumList1(std::vector<double>&) override { return 0; }
    // The value 255 makes a code absent: the status is then 0, although 255 is still written to
    // the caller's variable. The default 0 is a present code with status 2. Scan mode and
    // acquisition mode follow the same rule.
    uint32_t GetPolarity(uint32_t& code) override
    {
        code = m_Polarity;
        return code == 255 ? 0 : 2;
    }
    uint32_t GetScanModeCode(uint32_t& code) override
    {
        code = m_ScanMode;
        return code == 255 ? 0 : 2;
    }
    uint32_t GetAcquisitionModeCode(uint32_t& code) override
    {
        code = m_AcquisitionMode;
        return code == 255 ? 0 : 2;
    }
    uint32_t GetSpectrumKey(KORU::OMRA::SpectrumTypeKey& key) override
    {
        // The key is copied before it is checked, so an invalid key reaches the caller together
        // with status 0.
        key = m_Key;
        return key.IsValid() ? 2 : 0;
    }
    uint32_t GetSpectrumList2(std::vector<double>&) override { return 0; }
    uint32_t GetSpectrumList3(std::vector<double>&) override { return 0; }
    uint32_t GetSpectrumList4(std::vector<double>&) override { return 0; }

    // Getters call this before they touch their output, which leaves the caller's data unchanged
    // when it throws.
    void CheckFail() const
    {
        if (m_FailCode != 0)
        {
            ThrowContent(m_FailCode);
        }
    }

    CalibrationTransformatorPtr m_Transformator;
    std::vector<double> m_Precursors;
    double m_RetentionTime = 0.0;
    // Returned unchanged by GetRetentionTime, so a test can give any status; 0 also withholds the
    // time.
    uint32_t m_RetentionTimeStatus = 2;
    uint32_t m_Polarity = 0;
    uint32_t m_ScanMode = 0;
    uint32_t m_AcquisitionMode = 0;
    KORU::OMRA::SpectrumTypeKey m_Key{0, 1, 0, 1};
    KORU::OMRA::StringValues m_Strings;
    KORU::OMRA::DoubleValues m_Doubles;
    KORU::OMRA::IntValues m_Ints;
    uint32_t m_FailCode = 0;
};

// The parameters of one segment, given out by spectrum key. The getters without a key have
// nothing. The keyed ones return the same values for every key and only record which key was asked
// for, so a test checks the key through m_AskedKeys and not through the values.
class CFakeSegment final : public READ::ISegment
{
public:
    uint32_t GetStringListValues(KORU::OMRA::StringListValues&) override { return 0; }
    uint32_t GetDoubleListValues(KORU::OMRA::DoubleListValues&) override { return 0; }
    uint32_t GetIntListValues(KORU::OMRA::IntListValues&) override { return 0; }
    uint32_t GetStringValues(KORU::OMRA::StringValues&) override { return 0; }
    uint32_t GetDoubleValues(KORU::OMRA::DoubleValues&) override { return 0; }
    uint32_t GetIntValues(KORU::OMRA::IntValues&) override { return 0; }
    uint32_t GetSegmentEntries(std::vector<KORU::OMRA::SpectrumTypeKey>&) override { return 0; }
    // This getter and GetIntListValuesFor neither deliver values nor record the key, so calls to
    // them leave no trace in m_AskedKeys.
    uint32_t GetStringListValuesFor(KORU::OMRA::StringListValues&,
                                    const KORU::OMRA::SpectrumTypeKey&) override
    {
        return 0;
    }
    uint32_t GetDoubleListValuesFor(KORU::OMRA::DoubleListValues& values,
                                    const KORU::OMRA::SpectrumTypeKey& key) override
    {
        // The key is recorded before the answer is known, so a request that ends with status 0 is
        // seen as well.
        m_AskedKeys.push_back(key);
        values.insert(values.end(), m_DoubleLists.begin(), m_DoubleLists.end());
        return values.empty() ? 0 : 2;
    }
    uint32_t GetIntListValuesFor(KORU::OMRA::IntListValues&, const KORU::OMRA::SpectrumTypeKey&) override
    {
        return 0;
    }
    uint32_t GetStringValuesFor(KORU::OMRA::StringValues& values,
                                const KORU::OMRA::SpectrumTypeKey& key) override
    {
        m_AskedKeys.push_back(key);
        values.insert(values.end(), m_Strings.begin(), m_Strings.end());
        return values.empty() ? 0 : 2;
    }
    uint32_t GetDoubleValuesFor(KORU::OMRA::DoubleValues& values,
                                const KORU::OMRA::SpectrumTypeKey& key) override
    {
        m_AskedKeys.push_back(key);
        values.insert(values.end(), m_Doubles.begin(), m_Doubles.end());
        return values.empty() ? 0 : 2;
    }
    uint32_t GetIntValuesFor(KORU::OMRA::IntValues& values, const KORU::OMRA::SpectrumTypeKey& key) override
    {
        m_AskedKeys.push_back(key);
        values.insert(values.end(), m_Ints.begin(), m_Ints.end());
        return values.empty() ? 0 : 2;
    }

    KORU::OMRA::DoubleListValues m_DoubleLists;
    KORU::OMRA::StringValues m_Strings;
    KORU::OMRA::DoubleValues m_Doubles;
    KORU::OMRA::IntValues m_Ints;
    // One log for the four recording getters, in call order and with repeated keys kept. It does
    // not tell which getter was called: reading strings and then doubles for one key leaves that
    // key in it twice.
    std::vector<KORU::OMRA::SpectrumTypeKey> m_AskedKeys;
};

// One spectrum that hands out its parameters, raw data and reduced data as shared objects. A test
// can keep changing those objects after the code under test has fetched them, and both sides see
// the change.
class CFakeSpectrum final : public READ::IMSSpectrum
{
public:
    // The index is written even when the status is set to 0.
    uint32_t GetSegmentIndex(uint32_t& index) override
    {
        index = m_SegmentIndex;
        return m_SegmentIndexStatus;
    }
    uint32_t GetSpectrumParameter(std::shared_ptr<READ::IMSSpectrumParameter>& parameter) override
    {
        if (m_ParameterFailCode != 0)
        {
            ThrowContent(m_ParameterFailCode);
        }
        parameter = m_pParameter;
        return parameter ? 2 : 0;
    }
    uint32_t GetRawData(std::shared_ptr<READ::IMSSpectrumRawData>& data) override
    {
        // Fails on fetching the data object. To let the object be fetched and fail only when its
        // intensities are read, a test sets m_FailCode of the CFakeRawData object instead.
        if (m_FailCode != 0)
        {
            ThrowContent(m_FailCode);
        }
        data = m_pRaw;
        return data ? 2 : 0;
    }
    // Neither fail code affects the reduced data, so it stays readable while raw data or
    // parameters throw.
    uint32_t GetReducedData(std::shared_ptr<READ::IMSSpectrumReducedData>& data) override
    {
        data = m_pReduced;
        return data ? 2 : 0;
    }

    uint32_t m_SegmentIndex = 0;
    uint32_t m_SegmentIndexStatus = 2;
    // Parameters exist from the start, whereas raw and reduced data are null, and so absent with
    // status 0, until a test creates them. Resetting this pointer makes the parameters absent too.
    std::shared_ptr<CFakeParameter> m_pParameter = std::make_shared<CFakeParameter>();
    std::shared_ptr<CFakeRawData> m_pRaw;
    std::shared_ptr<CFakeReducedData> m_pReduced;
    uint32_t m_FailCode = 0;
    // Nonzero: reading the spectrum's parameters (its condition) fails.
    uint32_t m_ParameterFailCode = 0;
};

// The definition of one parameter. Its status values run the other way round from those of the
// reader classes: 0 means that the value was written, while 1 or 3 means that there is none and
// the output is untouched.
class CFakeDefinition final : public KORU::OMRA::IParameterDefinitionEntry
{
public:
    // The display name is built from m_Name because name has already been moved from. This relies
    // on m_Name being declared before m_DisplayName, since members are initialized in declaration
    // order and not in the order of this list. For the name "Mass" the result is "Display Mass".
    CFakeDefinition(int32_t key, std::string name, std::string group, std::string enumeration,
                    std::string format)
        : m_Key(key), m_Name(std::move(name)), m_Group(std::move(group)),
          m_Enumeration(std::move(enumeration)), m_Format(std::move(format)),
          m_DisplayName("Display " + m_Name)
    {
    }
    // The type is fixed, which is why only the double overload of GetDefaultValue can deliver a
    // value.
    int32_t GetType() const override { return KORU::OMRA::ParameterValueTypeDouble; }
    int32_t GetKey() const override { return m_Key; }
    std::string GetName() const override { return m_Name; }
    int32_t GetDisplayName(std::string& value) const override { return Text(value, m_DisplayName); }
    int32_t GetGroup(std::string& value) const override { return Text(value, m_Group); }
    int32_t GetUnit(std::string& value) const override { return Text(value, m_Unit); }
    int32_t GetFormat(std::string& value) const override { return Text(value, m_Format); }
    int32_t GetEnumeration(std::string& value) const override { return Text(value, m_Enumeration); }
    // Only the string overload above can deliver an enumeration; the two list overloads report
    // none, even when m_Enumeration is set.
    int32_t GetEnumeration(std::vector<std::pair<double, std::string>>&) const override { return 1; }
    int32_t GetEnumeration(std::vector<std::pair<int, std::string>>&) const override { return 1; }
    int32_t GetDefaultValue(std::vector<std::string>&) const override { return 3; }
    int32_t GetDefaultValue(std::vector<double>&) const override { return 3; }
    int32_t GetDefaultValue(std::vector<int>&) const override { return 3; }
    int32_t GetDefaultValue(std::string&) const override { return 3; }
    int32_t GetDefaultValue(double& value) const override
    {
        // Tests whether the optional holds a value, not whether that value is nonzero: a default
        // of 0.0 is delivered with status 0.
        if (!m_DefaultValue)
        {
            return 3;
        }
        value = *m_DefaultValue;
        return 0;
    }
    int32_t GetDefaultValue(int&) const override { return 3; }
    int32_t GetDimension(int&) const override { return 1; }
    int32_t GetDescription(std::string&) const override { return 1; }
    int32_t GetDisplayOrder(int&) const override { return 1; }
    // Answers false even when compared with itself, so code that drops equal definitions keeps
    // them all.
    bool IsEqual(const IParameterDefinitionEntry&) const override { return false; }

private:
    // An empty text counts as absent and leaves out as it was, so a caller cannot get an empty
    // string together with status 0.
    static int32_t Text(std::string& out, const std::string& value)
    {
        if (value.empty())
        {
            return 1;
        }
        out = value;
        return 0;
    }

    int32_t m_Key;
    std::string m_Name;
    std::string m_Group;
    std::string m_Enumeration;
    std::string m_Format;

public:
    // "Display " and the name unless a test sets another; an empty unit or
    // no default value reads as absent.
    std::string m_DisplayName;
    // Present by default like the default value below; a test of a missing unit or default has to
    // clear the member first.
    std::string m_Unit = "Da";
    std::optional<double> m_DefaultValue = 2.5;
};

// Descriptive data of the analysis. The names of operator, instrument, method and sample are fixed
// texts; the maps, the family, the analysis name and the description can be set by a test.
class CFakeMetaInfo final : public READ::IAcquiredDataMetaInfo
{
public:
    uint32_t GetParameterKeys(READ::ParameterKeyMap& keys) override
    {
        // The caller's map is replaced, even by an empty one, so entries from an earlier call do
        // not survive. The definitions are handled in the same way.
        keys = m_Keys;
        return keys.empty() ? 0 : 2;
    }
    uint32_t GetParameterDefinitions(READ::ParameterDefinitionMap& definitions) override
    {
        definitions = m_Definitions;
        return definitions.empty() ? 0 : 2;
    }
    uint32_t GetTimeStampsPerSecond(uint32_t&) override { return 0; }
    uint32_t GetAnalysisName(std::string& text) override { return Text(text, m_AnalysisName); }
    uint32_t GetOperatorName(std::string& text) override { return Text(text, "operator"); }
    // The empty text makes the date absent: status 0, and the caller's string is unchanged.
    uint32_t GetAcquisitionDateTime(std::string& text) override { return Text(text, ""); }
    uint32_t GetInstrumentFamily(KORU::OMRA::InstrumentFamilyRecord& family) override
    {
        // Answers 2 even when the test has not set a family; the caller then receives the
        // default-constructed record.
        family = m_Family;
        return 2;
    }
    uint32_t GetInstrumentDescription(std::string& text) override { return Text(text, "instrument"); }
    uint32_t GetFormatText1(std::string&) override { return 0; }
    uint32_t GetFormatNumber1(uint32_t&) override { return 0; }
    uint32_t GetFormatText2(std::string&) override { return 0; }
    uint32_t GetFormatText3(std::string&) override { return 0; }
    uint32_t GetMethodName(std::string& text) override { return Text(text, "method"); }
    uint32_t GetSampleName(std::string& text) override { return Text(text, "sample"); }
    uint32_t GetAnalysisDescription(std::string& text) override { return Text(text, m_Description); }
    uint32_t GetFormatNumber2(uint32_t&) override { return 0; }
    uint32_t GetFormatList(std::vector<KORU::OMRA::SpectrumTypeKey>&) override { return 0; }
    uint32_t GetFormatMap(KORU::OMRA::CalibrationInformationMap&) override { return 0; }

    // Appends to out, unlike the function of the same name in CFakeDefinition. Reading the
    // analysis name twice into one string gives "analysisanalysis". The status depends only on
    // value, not on what out held before.
    static uint32_t Text(std::string& out, const std::string& value)
    {
        out += value;
        return value.empty() ? 0 : 2;
    }

    READ::ParameterKeyMap m_Keys;
    READ::ParameterDefinitionMap m_Definitions;
    KORU::OMRA::InstrumentFamilyRecord m_Family;
    std::string m_AnalysisName = "analysis";
    std::string m_Description = "description";
};

// Quick information that has nothing: every list is absent. The fakes of
// the tests derive from it and answer only what they hold.
class CQuickInfoStub : public READ::IQuickInfo
{
public:
    // No method here writes to its output, so a caller's variables keep their old values. A
    // derived fake that overrides only a Get method still answers 0 from the matching Has method.
    uint32_t Refresh() override { return 0; }
    uint32_t GetNumberOfEntries() override { return 0; }
    uint32_t HasRetentionTimes() override { return 0; }
    uint32_t GetRetentionTimes(std::vector<double>&) override { return 0; }
    uint32_t HasSegmentIndexes() override { return 0; }
    uint32_t GetSegmentIndexes(std::vector<uint32_t>&) override { return 0; }
    uint32_t HasSpectrumKinds() override { return 0; }
    uint32_t GetSpectrumKinds(std::vector<uint32_t>&) override { return 0; }
    uint32_t HasMeasurementIntervals() override { return 0; }
    uint32_t GetMeasurementIntervals(std::vector<READ::ValueInterval>&) override { return 0; }
    uint32_t HasMZMeasurementIntervals() override { return 0; }
    uint32_t GetMZMeasurementIntervals(std::vector<READ::ValueInterval>&) override { return 0; }
    uint32_t HasFirstLineIntensities() override { return 0; }
    uint32_t GetFirstLineIntensities(std::vector<double>&) override { return 0; }
    uint32_t HasMaxIntensities() override { return 0; }
    uint32_t GetMaxIntensities(std::vector<double>&) override { return 0; }
    uint32_t HasSumIntensities() override { return 0; }
    uint32_t GetSumIntensities(std::vector<double>&) override { return 0; }
    uint32_t HasIonPolarities() override { return 0; }
    uint32_t GetIonPolarities(std::vector<int32_t>&) override { return 0; }
    uint32_t HasScanModes() override { return 0; }
    uint32_t GetScanModes(std::vector<int32_t>&) override { return 0; }
    uint32_t HasHighResolutionMasses() override { return 0; }
    uint32_t GetHighResolutionMasses(std::vector<double>&) override { return 0; }
    uint32_t HasMSLevels() override { return 0; }
    uint32_t GetMSLevels(std::vector<int32_t>&) override { return 0; }
    uint32_t HasMSPrecursors() override { return 0; }
    uint32_t GetMSPrecursors(std::vector<READ::MSPrecursorRecord>&) override { return 0; }
    uint32_t HasCalibrations() override { return 0; }
    uint32_t GetCalibrations(std::vector<CalibrationTransformatorPtr>&) override { return 0; }
    // CFakeQuickInfo does not override this, so it answers 0 there even when precursor lists are
    // set.
    uint32_t HasMsMsRecords() override { return 0; }
    uint32_t GetMsMsHeader(int32_t&, KORU::OMRA::MsMsCodePair&, KORU::OMRA::MsMsCodePair&, uint32_t) override
    {
        return 0;
    }
    uint32_t GetIsolationModes(std::vector<int32_t>&, uint32_t) override { return 0; }
    uint32_t GetIsolationMasses(std::vector<std::vector<float>>&, uint32_t) override { return 0; }
    uint32_t GetFragmentationModes(std::vector<int32_t>&, uint32_t) override { return 0; }
    uint32_t GetFragmentationMasses(std::vector<std::vector<float>>&, uint32_t) override { return 0; }
    uint32_t GetThirdModeCodes(std::vector<int32_t>&, uint32_t) override { return 0; }
    uint32_t GetThirdValues(std::vector<std::vector<float>>&, uint32_t) override { return 0; }
    uint32_t GetFloatPairs(std::vector<KORU::OMRA::MsMsFloatPair>&, uint32_t) override { return 0; }
    uint32_t HasParameter(int32_t) override { return 0; }
    uint32_t GetDoubleVectorParameter(std::vector<double>&, int32_t, const uint32_t&) override { return 0; }
    uint32_t GetDoubleParameter(double&, int32_t, const uint32_t&) override { return 0; }
    uint32_t GetIntParameter(int32_t&, int32_t, const uint32_t&) override { return 0; }
};

// Quick information with the precursor lists of each spectrum index.
class CFakeQuickInfo final : public CQuickInfoStub
{
public:
    // The lists for one spectrum index. Nothing checks that the four have the same length, so a
    // test can also set up lists that do not match.
    struct CPrecursors
    {
        std::vector<int32_t> m_IsolationModes;
        std::vector<std::vector<float>> m_IsolationMasses;
        std::vector<int32_t> m_FragmentationModes;
        std::vector<std::vector<float>> m_FragmentationMasses;
    };

    uint32_t GetIsolationModes(std::vector<int32_t>& modes, uint32_t index) override
    {
        // Only this getter counts, and it does so before the lookup. Reading all four lists of one
        // spectrum therefore adds 1, and asking for an index without lists adds 1 as well.
        ++m_PrecursorRequests;
        // The lookup uses find because operator[] would insert an empty entry for an unknown
        // index, which would turn status 0 into 2 and could raise GetNumberOfEntries.
        const auto found = m_Precursors.find(index);
        if (found == m_Precursors.end())
        {
            return 0;
        }
        // An index that is in the map gives status 2 even when its list is empty; only a missing
        // index gives 0 and leaves modes alone.
        modes = found->second.m_IsolationModes;
        return 2;
    }
    uint32_t GetIsolationMasses(std::vector<std::vector<float>>& masses, uint32_t index) override
    {
        const auto found = m_Precursors.find(index);
        if (found == m_Precursors.end())
        {
            return 0;
        }
        masses = found->second.m_IsolationMasses;
        return 2;
    }
    uint32_t GetFragmentationModes(std::vector<int32_t>& modes, uint32_t index) override
    {
        const auto found = m_Precursors.find(index);
        if (found == m_Precursors.end())
        {
            return 0;
        }
        modes = found->second.m_FragmentationModes;
        return 2;
    }
    uint32_t GetFragmentationMasses(std::vector<std::vector<float>>& masses, uint32_t index) override
    {
        const auto found = m_Precursors.find(index);
        // The flag withholds these masses for every index while the other three lists stay
        // available, which gives a test a partly filled record.
        if (found == m_Precursors.end() || m_WithoutFragmentationMasses)
        {
            return 0;
        }
        masses = found->second.m_FragmentationMasses;
        return 2;
    }

    // One entry per spectrum up to the last that has precursor lists.
    uint32_t GetNumberOfEntries() override
    {
        // The map is ordered, so its last key is the highest index. Lists for indexes 0 and 4 give
        // 5 entries, and indexes 1 to 3 then answer 0 from the list getters. The check for an
        // empty map must come first, since there is no last element to read.
        return m_Precursors.empty() ? 0 : m_Precursors.rbegin()->first + 1;
    }

    std::map<uint32_t, CPrecursors> m_Precursors;
    // Applies to the whole object, not to a single spectrum index.
    bool m_WithoutFragmentationMasses = false;
    int m_PrecursorRequests = 0;
};

// An opened analysis.
class CFakeReader final : public READ::IAcquiredData
{
public:
    uint32_t GetAuxiliaryGuid(KORU::DRL::GENERIC::CGuid&) override { return 0; }
    uint32_t QueryAuxiliaryFlag() override { return 1; }
    uint32_t GetAnalysisGuid(KORU::DRL::GENERIC::CGuid&) override { return 0; }
    bool IsAcquiring() override
    {
        // IsAcquiring is the only method of the reader that looks at this fail code; the lists,
        // the meta information and Refresh still work when it is set.
        if (m_FailCode != 0)
        {
            ThrowContent(m_FailCode);
        }
        return m_Acquiring;
    }
    uint32_t Refresh() override
    {
        // Only counts. To imitate an analysis that grows, a test changes the members itself, and
        // the next read returns the new content without a call to this method.
        ++m_Refreshes;
        return 2;
    }
    uint32_t GetMetaInfo(std::shared_ptr<READ::IAcquiredDataMetaInfo>& metaInfo) override
    {
        metaInfo = m_pMetaInfo;
        return metaInfo ? 2 : 0;
    }
    uint32_t GetInstrumentInfo(std::shared_ptr<READ::IInstrumentInfo>&) override { return 0; }
    uint32_t GetAcquiredDataParameter(std::shared_ptr<READ::IAcquiredDataParameter>&) override { return 0; }
    uint32_t GetQuickInfo(std::shared_ptr<READ::IQuickInfo>& quickInfo) override
    {
        // Counted before the pointer is looked at, so requests that find no quick information are
        // included.
        ++m_QuickInfoRequests;
        quickInfo = m_pQuickInfo;
        return quickInfo ? 2 : 0;
    }
    uint32_t GetAuxiliaryObject(std::shared_ptr<void>&) override { return 0; }
    uint32_t GetCalibrationStates(READ::CalibrationStateList& states) override
    {
        // Answers 2 for an empty list too, unlike GetSegments, which answers 0.
        states = m_States;
        return 2;
    }
    uint32_t GetSegments(READ::SegmentList& segments) override
    {
        // Throws a standard exception and not the content exception of ThrowContent, so a test can
        // see how code treats an error from outside the data-access layer.
        if (m_ForeignFailure)
        {
            throw std::runtime_error("segments unreadable");
        }
        // The iterator form of assign converts each pointer to the element type of the list, which
        // plain assignment between the two containers cannot do. It also replaces what the
        // caller's list held.
        segments.assign(m_Segments.begin(), m_Segments.end());
        return segments.empty() ? 0 : 2;
    }
    // Forwards, so m_ForeignFailure makes this call throw as well.
    uint32_t GetSegmentList(READ::SegmentList& segments) override { return GetSegments(segments); }
    uint32_t GetSpectraOfCalibrationState(READ::SpectrumList& spectra,
                                          const KORU::DRL::GENERIC::CGuid& state) override
    {
        // The state is recorded but does not select anything: each state gets the same
        // m_StateSpectra, and only the last state asked for is kept.
        m_AskedState = state;
        spectra.assign(m_StateSpectra.begin(), m_StateSpectra.end());
        return READ::SeriesWithoutRetentionTimes;
    }
    uint32_t GetSpectra(READ::SpectrumList& spectra) override
    {
        ++m_SpectrumListReads;
        spectra.assign(m_Spectra.begin(), m_Spectra.end());
        // The kind is returned as set, even when the list is empty, so an analysis without spectra
        // still reports a retention time series by default.
        return m_SeriesKind;
    }
    uint32_t GetSpectraRange(READ::SpectrumList&, uint32_t, uint32_t) override { return 0; }
    uint32_t GetSpectraUpToCount(READ::SpectrumList&) override { return 0; }
    uint32_t GetRetentionTimeIndex(READ::RetentionTimeIndex& index) override
    {
        // The index is copied whatever the status is, so the caller's old index is overwritten
        // even when 0 is returned.
        index = m_Index;
        return m_IndexStatus;
    }
    uint32_t GetSpectrumCalibrators(std::map<uint32_t, KORU::DRL::GENERIC::CGuid>&, uint32_t,
                                    uint32_t) override
    {
        return 0;
    }
    READ::AcquisitionKind GetAcquisitionKind() override { return {}; }

    std::shared_ptr<CFakeMetaInfo> m_pMetaInfo = std::make_shared<CFakeMetaInfo>();
    // Null by default, so GetQuickInfo answers 0 until a test creates the object.
    std::shared_ptr<CFakeQuickInfo> m_pQuickInfo;
    std::vector<std::shared_ptr<CFakeSegment>> m_Segments;
    std::vector<std::shared_ptr<CFakeSpectrum>> m_Spectra;
    std::vector<std::shared_ptr<CFakeSpectrum>> m_StateSpectra;
    uint32_t m_SeriesKind = READ::SeriesRetentionTime;
    READ::RetentionTimeIndex m_Index;
    // The default reports no index. A test that fills m_Index must also set this to a nonzero
    // status, or the index counts as absent.
    uint32_t m_IndexStatus = 0;
    READ::CalibrationStateList m_States;
    KORU::DRL::GENERIC::CGuid m_AskedState;
    bool m_Acquiring = false;
    uint32_t m_FailCode = 0;
    bool m_ForeignFailure = false;
    // The three counters only go up. A test that wants the calls of one step has to compare with
    // the value before it or set the counter to 0.
    int m_Refreshes = 0;
    int m_QuickInfoRequests = 0;
    int m_SpectrumListReads = 0;
};

// A calibration file that records what it is asked and answers with a
// transformator of its own when told to.
class CRecordingCalibrationFile final : public CCalibratorAmiInterface
{
public:
    // GetRecalibration fills these fields by position from a braced list, so their order must
    // match the order there.
    struct CRequest
    {
        uint32_t m_Index;
        bool m_Negative;
        uint32_t m_Mode;
        bool m_HadTransformator;
    };

    // It stands for a loaded file: it is asked for every spectrum.
    bool HasRecalibrations() const override { return true; }

    bool GetRecalibration(uint32_t index, bool negativePolarity, uint32_t mode,
                          TransformatorPtr& transformator) override
    {
        // The request is stored before transformator is overwritten below; otherwise
        // m_HadTransformator would tell about the answer and not about what the caller passed in.
        m_Requests.push_back({index, negativePolarity, mode, static_cast<bool>(transformator)});
        // Without an answer the call returns false and the caller keeps the transformator it came
        // with, but the request has still been recorded.
        if (!m_Answer)
        {
            return false;
        }
        transformator = m_Answer;
        return true;
    }

    std::vector<CRequest> m_Requests;
    // Null by default, which makes the file record only. Once set, the same answer is given for
    // every index, polarity and mode.
    TransformatorPtr m_Answer;
};

} // namespace KORU::TEST
