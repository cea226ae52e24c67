// The two implementations of the calibration information and their records.
//
// Record of CalibrationInformationBaseImpl: tag "CalibrationInformationBaseImpl",
// version 1.0, Text1 to Text3, Number1, Number2 (32-bit), Text4, Text5,
// OptionalReal1 to 3, Text6 to Text8, Guid1, Guid2 (16 raw bytes each), the
// polarity, further-mode, acquisition-mode codes and the key value (optional
// 32-bit). Record of CalibrationInformationCommonImpl: its own tag
// "CalibrationInformationCommonImpl" and version 1.0, the complete base
// record, RealArray1 to 3, TextArray, RealArray4 to 6 (optional arrays).
// The transformators are not part of the records.
//
// Both records set the optional-tag bit of the stream's flags word before
// they write or read anything and leave it set, so every optional value in
// them carries the tag "Optional".
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "foundation/BinaryStream.h"

#include <optional>

namespace KORU::OMRA
{

// Stores the basic calibration values and reads and writes them as a record. The interface is a
// virtual base because CalibrationInformationCommonImpl reaches it twice, through this class and
// through ICalibrationInformationCommon. Sharing one copy lets the overrides below serve both
// paths; otherwise the derived class would stay abstract and its conversion to the interface would
// be ambiguous.
class CalibrationInformationBaseImpl : public virtual ICalibrationInformationBase
{
public:
    CalibrationInformationBaseImpl() = default;
    // A copy gets its own texts and numbers but refers to the same transformator objects as the
    // source.
    CalibrationInformationBaseImpl(const CalibrationInformationBaseImpl&) = default;
    CalibrationInformationBaseImpl& operator=(const CalibrationInformationBaseImpl&) = default;
    ~CalibrationInformationBaseImpl() override = default;

    // Writes the record of the most derived implementation. Every length is
    // checked against its field before the first byte is written.
    virtual void WriteRecord(KORU::DRL::GENERIC::OBinaryBase& stream) const;
    // Reads the record of the most derived implementation; on failure the
    // object keeps the values it had.
    virtual void ReadRecord(KORU::DRL::GENERIC::IBinaryBase& stream);

    // Identifies the base record and lets ReadCalibrationInformation choose the class to create.
    // Being static, it is hidden, not overridden, by the function of the same name in the derived
    // class.
    static const KORU::DRL::GENERIC::CMagicNumber& RecordTag();

    bool HasTransformator() const override { return static_cast<bool>(m_Transformator); }
    // Copies the smart pointer, so the caller shares the transformator with this object and gets
    // no duplicate of it.
    CalibrationTransformatorPtr GetTransformator() const override { return m_Transformator; }
    void SetTransformator(const CalibrationTransformatorPtr& transformator) override
    {
        // An empty pointer is accepted and makes HasTransformator return false again.
        m_Transformator = transformator;
    }

    // Texts are returned by value, so the caller's string stays valid after a later Set call.
    // Setters accept any length; a text too long for its length field is noticed only by the
    // checks in WriteRecord.
    std::string GetText1() const override { return m_Fields.text1; }
    void SetText1(const std::string& text) override { m_Fields.text1 = text; }
    std::string GetText2() const override { return m_Fields.text2; }
    void SetText2(const std::string& text) override { m_Fields.text2 = text; }
    std::string GetText3() const override { return m_Fields.text3; }
    void SetText3(const std::string& text) override { m_Fields.text3 = text; }
    // The two numbers have no absent state: they read as 0 until set and are written in every
    // record.
    uint32_t GetNumber1() const override { return m_Fields.number1; }
    void SetNumber1(uint32_t number) override { m_Fields.number1 = number; }
    uint32_t GetNumber2() const override { return m_Fields.number2; }
    void SetNumber2(uint32_t number) override { m_Fields.number2 = number; }
    std::string GetText4() const override { return m_Fields.text4; }
    void SetText4(const std::string& text) override { m_Fields.text4 = text; }
    std::string GetText5() const override { return m_Fields.text5; }
    void SetText5(const std::string& text) override { m_Fields.text5 = text; }

    bool HasOptionalReal1() const override { return m_Fields.real1.has_value(); }
    // An absent value and a stored 0.0 give the same result here; only HasOptionalReal1 tells them
    // apart.
    double GetOptionalReal1() const override { return m_Fields.real1.value_or(0.0); }
    // Assigning marks the value present, even for 0.0. No setter makes it absent again; that takes
    // replacing the fields as a whole, by ReadRecord or by assigning another object.
    void SetOptionalReal1(double value) override { m_Fields.real1 = value; }
    bool HasOptionalReal2() const override { return m_Fields.real2.has_value(); }
    double GetOptionalReal2() const override { return m_Fields.real2.value_or(0.0); }
    void SetOptionalReal2(double value) override { m_Fields.real2 = value; }
    bool HasOptionalReal3() const override { return m_Fields.real3.has_value(); }
    double GetOptionalReal3() const override { return m_Fields.real3.value_or(0.0); }
    void SetOptionalReal3(double value) override { m_Fields.real3 = value; }

    std::string GetText6() const override { return m_Fields.text6; }
    void SetText6(const std::string& text) override { m_Fields.text6 = text; }
    std::string GetText7() const override { return m_Fields.text7; }
    void SetText7(const std::string& text) override { m_Fields.text7 = text; }
    std::string GetText8() const override { return m_Fields.text8; }
    void SetText8(const std::string& text) override { m_Fields.text8 = text; }

    KORU::DRL::GENERIC::CGuid GetGuid1() const override { return m_Fields.guid1; }
    void SetGuid1(const KORU::DRL::GENERIC::CGuid& guid) override { m_Fields.guid1 = guid; }
    KORU::DRL::GENERIC::CGuid GetGuid2() const override { return m_Fields.guid2; }
    void SetGuid2(const KORU::DRL::GENERIC::CGuid& guid) override { m_Fields.guid2 = guid; }

    bool HasPolarityCode() const override { return m_Fields.polarity.has_value(); }
    // The fallback is 0, not the key's wildcard 254, so building a key from this getter without
    // asking HasPolarityCode would turn "any polarity" into code 0. GetSpectrumTypeKey makes that
    // distinction.
    uint32_t GetPolarityCode() const override { return m_Fields.polarity.value_or(0); }
    // Stores the code as given, wildcard included: SetPolarityCode(254) leaves a present 254,
    // whereas polarity 254 in a key passed to SetSpectrumTypeKey removes the code. The two other
    // mode codes behave alike.
    void SetPolarityCode(uint32_t code) override { m_Fields.polarity = code; }
    bool HasFurtherModeCode() const override { return m_Fields.furtherMode.has_value(); }
    uint32_t GetFurtherModeCode() const override { return m_Fields.furtherMode.value_or(0); }
    void SetFurtherModeCode(uint32_t code) override { m_Fields.furtherMode = code; }
    bool HasAcquisitionModeCode() const override { return m_Fields.acquisitionMode.has_value(); }
    uint32_t GetAcquisitionModeCode() const override { return m_Fields.acquisitionMode.value_or(0); }
    void SetAcquisitionModeCode(uint32_t code) override { m_Fields.acquisitionMode = code; }
    bool HasKeyValue() const override { return m_Fields.keyValue.has_value(); }
    uint32_t GetKeyValue() const override { return m_Fields.keyValue.value_or(0); }
    // A 0 stored here counts as present and is written as such, while a key value of 0 passed to
    // SetSpectrumTypeKey makes the field absent.
    void SetKeyValue(uint32_t value) override { m_Fields.keyValue = value; }

    bool HasSecondTransformator() const override { return static_cast<bool>(m_SecondTransformator); }
    // Independent of the first transformator; either can be set without the other.
    CalibrationTransformatorPtr GetSecondTransformator() const override { return m_SecondTransformator; }
    void SetSecondTransformator(const CalibrationTransformatorPtr& transformator) override
    {
        m_SecondTransformator = transformator;
    }

    // The only setter that can make one of the four codes absent again. It replaces all four at
    // once, so codes set earlier do not survive a key with wildcards.
    void SetSpectrumTypeKey(const SpectrumTypeKey& key) override;
    SpectrumTypeKey GetSpectrumTypeKey() const override;

    // The serialised values, in record order.
    struct Fields
    {
        // The stream order comes from the calls in WriteBaseRecord and ReadBaseRecord, not from
        // this declaration. A new member needs a line in both, and a text also one in
        // CheckBaseLengths.
        std::string text1, text2, text3;
        // The explicit zero matters, since a plain integer member would otherwise start with an
        // indeterminate value.
        uint32_t number1 = 0;
        uint32_t number2 = 0;
        std::string text4, text5;
        std::optional<double> real1, real2, real3;
        std::string text6, text7, text8;
        KORU::DRL::GENERIC::CGuid guid1, guid2;
        // Empty means "matches any", which keeps a code of 0 usable as a real value.
        std::optional<uint32_t> polarity, furtherMode, acquisitionMode, keyValue;
    };

protected:
    // The base record alone, whatever the most derived class.
    void WriteBaseRecord(KORU::DRL::GENERIC::OBinaryBase& stream) const;
    // Static, so it cannot touch the object; a failed read leaves no half-filled fields behind.
    static Fields ReadBaseRecord(KORU::DRL::GENERIC::IBinaryBase& stream);
    // Has to run before WriteBaseRecord, and in the extended class together with the array checks,
    // before the first byte goes out.
    void CheckBaseLengths(const KORU::DRL::GENERIC::BinaryBase& stream) const;

    // Protected because the extended class assigns it in its own ReadRecord, together with its
    // arrays.
    Fields m_Fields;

private:
    // Kept outside Fields because the records do not carry the transformators: ReadRecord leaves
    // both pointers as they were, and a newly read object has none until they are set.
    CalibrationTransformatorPtr m_Transformator;
    CalibrationTransformatorPtr m_SecondTransformator;
};

// Adds the seven optional arrays. The getters and setters of the basic interface come from
// CalibrationInformationBaseImpl through the shared virtual base, so only the array operations and
// the record methods are defined here.
class CalibrationInformationCommonImpl : public CalibrationInformationBaseImpl,
                                         public ICalibrationInformationCommon
{
public:
    CalibrationInformationCommonImpl() = default;
    CalibrationInformationCommonImpl(const CalibrationInformationCommonImpl&) = default;
    CalibrationInformationCommonImpl& operator=(const CalibrationInformationCommonImpl&) = default;
    ~CalibrationInformationCommonImpl() override = default;

    // Overrides the base method, so a caller holding only a base reference still writes the
    // extended record with its arrays.
    void WriteRecord(KORU::DRL::GENERIC::OBinaryBase& stream) const override;
    // Expects the extended tag first; a stream holding a bare base record has to be read by the
    // base class.
    void ReadRecord(KORU::DRL::GENERIC::IBinaryBase& stream) override;

    static const KORU::DRL::GENERIC::CMagicNumber& RecordTag();

    bool HasRealArray1() const override { return m_Arrays.real1.has_value(); }
    std::vector<double> GetRealArray1() const override
    {
        // Returns a copy, so changing the result does not alter the object. An absent array and a
        // present but empty one both come back empty; HasRealArray1 separates them. The other
        // array getters work the same way.
        return m_Arrays.real1.value_or(std::vector<double>{});
    }
    // An empty vector also marks the array present.
    void SetRealArray1(const std::vector<double>& values) override { m_Arrays.real1 = values; }
    bool HasRealArray2() const override { return m_Arrays.real2.has_value(); }
    std::vector<double> GetRealArray2() const override
    {
        return m_Arrays.real2.value_or(std::vector<double>{});
    }
    void SetRealArray2(const std::vector<double>& values) override { m_Arrays.real2 = values; }
    bool HasRealArray3() const override { return m_Arrays.real3.has_value(); }
    std::vector<double> GetRealArray3() const override
    {
        return m_Arrays.real3.value_or(std::vector<double>{});
    }
    void SetRealArray3(const std::vector<double>& values) override { m_Arrays.real3 = values; }
    bool HasTextArray() const override { return m_Arrays.texts.has_value(); }
    std::vector<std::string> GetTextArray() const override
    {
        return m_Arrays.texts.value_or(std::vector<std::string>{});
    }
    void SetTextArray(const std::vector<std::string>& texts) override { m_Arrays.texts = texts; }
    bool HasRealArray4() const override { return m_Arrays.real4.has_value(); }
    std::vector<double> GetRealArray4() const override
    {
        return m_Arrays.real4.value_or(std::vector<double>{});
    }
    void SetRealArray4(const std::vector<double>& values) override { m_Arrays.real4 = values; }
    bool HasRealArray5() const override { return m_Arrays.real5.has_value(); }
    std::vector<double> GetRealArray5() const override
    {
        return m_Arrays.real5.value_or(std::vector<double>{});
    }
    void SetRealArray5(const std::vector<double>& values) override { m_Arrays.real5 = values; }
    bool HasRealArray6() const override { return m_Arrays.real6.has_value(); }
    std::vector<double> GetRealArray6() const override
    {
        return m_Arrays.real6.value_or(std::vector<double>{});
    }
    void SetRealArray6(const std::vector<double>& values) override { m_Arrays.real6 = values; }

    // Grouped like Fields so that ReadRecord can fill a local instance and move it into place in
    // one step.
    struct Arrays
    {
        std::optional<std::vector<double>> real1, real2, real3;
        // Sits between the third and fourth real array in the record too.
        std::optional<std::vector<std::string>> texts;
        std::optional<std::vector<double>> real4, real5, real6;
    };

private:
    Arrays m_Arrays;
};

} // namespace KORU::OMRA
