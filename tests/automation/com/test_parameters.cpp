// The spectrum parameter collection, its parameters and its enumerator
// through the test server: the list in the adapter's order with the derived
// peak-list parameter, look-up by number and by name, the coercion of the
// index, failures while building, client-created objects, and enumeration.
#include "NuvoTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace KORU::NUVOTEST;

// Each test describes an analysis as text, opens it through the server and reads the parameter
// collection of its first spectrum over the COM interfaces. ParametersOf does the set-up and parks
// the analysis in the fixture, while ItemAt, NameOf and GroupOf record a failed call and carry on,
// so tests assert on a pointer before they use it. A list built from kDefinitions opens with the
// instrument type, which puts the described parameters at number 2 onwards. Where a failure is
// expected, TakeError has to follow that call before another one can leave its own error.
class Parameters : public CTestServer
{
protected:
    // An analysis of one spectrum with the parameter lines given, and the
    // parameter collection of that spectrum.
    CComPtr<IMSSpectrumParameterCollection> ParametersOf(const std::string& name,
                                                         const std::string& spectrumLines)
    {
        // The pieces are joined as they are, so kDefinitions must end in a newline for "spectrum"
        // to stand on a line of its own. A second call in one test replaces the analysis held by
        // the fixture, even while the test still holds the first collection.
        m_Analysis = OpenAnalysis(name, std::string(kDefinitions) + "spectrum\n" + spectrumLines);
        if (!m_Analysis)
            return {};
        CComPtr<IMSSpectrum2> spectrum = SpectrumAt(SpectraOf(m_Analysis.Get()).Get(), 1);
        CComPtr<IMSSpectrumParameterCollection> parameters;
        if (spectrum)
        {
            // An EXPECT, because the fatal ASSERT macros of GoogleTest only compile in functions
            // that return void. On failure the caller gets a null pointer and has to check for it.
            EXPECT_EQ(spectrum->get_MSSpectrumParameterCollection(parameters.Receive()), S_OK);
        }
        return parameters;
    }

    // Takes a VARIANT so that callers can pass a number or a name. A failed look-up is recorded as
    // a test failure and the pointer comes back null; it is not for look-ups that are meant to
    // fail.
    static CComPtr<IMSSpectrumParameter> ItemAt(IMSSpectrumParameterCollection* parameters,
                                                const VARIANT& index)
    {
        CComPtr<IMSSpectrumParameter> parameter;
        EXPECT_EQ(parameters->get_Item(index, parameter.Receive()), S_OK);
        return parameter;
    }

    // The pointer is used unchecked, so callers must have made sure that it is not null. The BSTR
    // from the server is received by the local CComBSTR and only a UTF-8 copy leaves the function.
    static std::string NameOf(IMSSpectrumParameter* parameter)
    {
        CComBSTR name;
        EXPECT_EQ(parameter->get_ParameterName(name.Receive()), S_OK);
        return name.Utf8();
    }

    static std::string GroupOf(IMSSpectrumParameter* parameter)
    {
        CComBSTR group;
        EXPECT_EQ(parameter->get_GroupName(group.Receive()), S_OK);
        return group.Utf8();
    }

    // Each definition reads number|name|group|values, and the int, double and text lines of a
    // spectrum refer to it by that number. For example "int=1:1" picks definition 1 with the value
    // 1, which its list "0:Off;1:On" turns into "On". Temperature has no such list and stays a
    // number.
    static constexpr const char* kDefinitions = R"(instrument=ICR 7T
definition=1|Scan Mode|Acquisition|0:Off;1:On
definition=2|Temperature|Instrument|
definition=3|CurrSpecFile|Acquisition Misc|
definition=4|Comment|Misc|
)";

    // Holds the analysis until the test ends, since ParametersOf hands back only the collection.
    CComPtr<IMSAnalysis2> m_Analysis;
};

TEST_F(Parameters, ListFollowsTheAdapterAndEndsWithThePeakList)
{
    // The file has to be there before the parameters are read: the value of CurrPeakList depends
    // on whether it exists, as the next test shows.
    m_Dir.Write("data/spectrum7/pdata/1/peaklist.xml", "<peaks/>");
    const std::string spectrumFolder = m_Dir.File("data/spectrum7");
    // Definition 3 carries the spectrum folder, from which the peak-list path is derived.
    // Definition 4 is used twice to show that parameters of the same name are both kept, in the
    // order given.
    CComPtr<IMSSpectrumParameterCollection> parameters = ParametersOf(
        "listed", "int=1:1\ndouble=2:21.5\ntext=3:" + spectrumFolder + "\ntext=4:first\ntext=4:second\n");
    ASSERT_TRUE(parameters);
    LONG count = 0;
    ASSERT_EQ(parameters->get_Count(&count), S_OK);
    // One instrument type, five described lines and the derived peak list make 7. The check is
    // fatal because the loop below uses the count to index a table of seven rows.
    ASSERT_EQ(count, 7);

    // One row for each expected parameter, in list order. Only one of the last two columns is
    // compared, text for VT_BSTR and number otherwise; the other is a filler.
    const struct
    {
        const char* name;
        const char* group;
        VARTYPE type;
        std::string text;
        double number;
    } expected[] = {
        {"Instrument Type", "Other", VT_BSTR, "ICR 7T", 0},
        // An enumerated integer becomes its text.
        {"Scan Mode", "Acquisition", VT_BSTR, "On", 0},
        {"Temperature", "Instrument", VT_R8, "", 21.5},
        {"CurrSpecFile", "Acquisition Misc", VT_BSTR, spectrumFolder, 0},
        {"Comment", "Misc", VT_BSTR, "first", 0},
        {"Comment", "Misc", VT_BSTR, "second", 0},
        {"CurrPeakList", "Acquisition Misc", VT_BSTR, spectrumFolder + "/pdata/1/peaklist.xml", 0},
    };
    for (LONG number = 1; number <= count; ++number)
    {
        // The collection counts from 1 and the table from 0, so parameter 7 is checked against row
        // 6.
        const auto& e = expected[number - 1];
        CComPtr<IMSSpectrumParameter> parameter = ItemAt(parameters.Get(), I4(number));
        ASSERT_TRUE(parameter) << number;
        EXPECT_EQ(NameOf(parameter.Get()), e.name) << number;
        EXPECT_EQ(GroupOf(parameter.Get()), e.group) << number;
        CComVariant value;
        ASSERT_EQ(parameter->get_ParameterValue(&value), S_OK);
        // Fatal, because the type decides which member of the VARIANT's union may be read: taking
        // bstrVal from a VT_R8 would use the bits of a number as a pointer.
        ASSERT_EQ(value.vt, e.type) << number;
        if (e.type == VT_BSTR)
            EXPECT_EQ(Utf8FromBstr(value.bstrVal), e.text) << number;
        else
            EXPECT_EQ(value.dblVal, e.number) << number;
    }

    // Two parameters of one name: the first is found.
    CComVariant comment("Comment");
    CComPtr<IMSSpectrumParameter> first = ItemAt(parameters.Get(), comment);
    CComVariant value;
    ASSERT_EQ(first->get_ParameterValue(&value), S_OK);
    EXPECT_EQ(Utf8FromBstr(value.bstrVal), "first");
}

TEST_F(Parameters, PeakListIsEmptyWhenNoFileIsThereAndAbsentWithoutSpectrumFile)
{
    // The folder named here is never created. The derived parameter is still listed, with an empty
    // text in place of a path.
    CComPtr<IMSSpectrumParameterCollection> parameters =
        ParametersOf("nofile", "text=3:" + m_Dir.File("nowhere") + "\n");
    ASSERT_TRUE(parameters);
    CComVariant name("CurrPeakList");
    CComPtr<IMSSpectrumParameter> peakList = ItemAt(parameters.Get(), name);
    ASSERT_TRUE(peakList);
    EXPECT_EQ(GroupOf(peakList.Get()), "Acquisition Misc");
    CComVariant value;
    ASSERT_EQ(peakList->get_ParameterValue(&value), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(Utf8FromBstr(value.bstrVal), "");

    CComPtr<IMSSpectrumParameterCollection> without = ParametersOf("without", "text=4:only a comment\n");
    ASSERT_TRUE(without);
    LONG count = 0;
    ASSERT_EQ(without->get_Count(&count), S_OK);
    // The instrument type and the comment. Without a CurrSpecFile there is nothing to derive a
    // path from, so CurrPeakList is missing altogether and not merely empty.
    EXPECT_EQ(count, 2);
    CComPtr<IMSSpectrumParameter> none;
    EXPECT_EQ(without->get_Item(name, none.Receive()), E_INVALIDARG);
    EXPECT_EQ(TakeError().description, "MSParameter not found");
}

TEST_F(Parameters, IndexIsANameOrANumberOfAnyNumericType)
{
    // Gives three parameters: 1 is Instrument Type, 2 is Scan Mode and 3 is Temperature. The
    // numbers in both tables below rest on this order.
    CComPtr<IMSSpectrumParameterCollection> parameters = ParametersOf("index", "int=1:0\ndouble=2:21.5\n");
    ASSERT_TRUE(parameters);
    LONG second = 2;
    // A plain BSTR that the by-reference row only points to, so it must outlive the loop and is
    // freed by hand after it. The text in the CComVariant below needs no such call.
    BSTR temperature = BstrFromUtf8("Temperature");
    CComVariant referenced;
    referenced.vt = VT_BSTR;
    referenced.bstrVal = BstrFromUtf8("Scan Mode");

    // Builds a VARIANT of a type that has no helper: it is zeroed first, then the type and the one
    // matching union member are set. The result is a plain structure that frees nothing, so
    // whatever it points to stays with the test.
    auto make = [](VARTYPE vt, auto setter)
    {
        VARIANT v{};
        v.vt = vt;
        setter(v);
        return v;
    };
    const struct
    {
        const char* name;
        VARIANT index;
        const char* found;
    } cases[] = {
        {"i4", I4(2), "Scan Mode"},
        {"i2", make(VT_I2, [](VARIANT& v) { v.iVal = 3; }), "Temperature"},
        {"ui1", make(VT_UI1, [](VARIANT& v) { v.bVal = 1; }), "Instrument Type"},
        {"r8", R8(2.0), "Scan Mode"},
        {"r4", make(VT_R4, [](VARIANT& v) { v.fltVal = 3.0f; }), "Temperature"},
        {"i4_by_reference", make(VT_BYREF | VT_I4, [&](VARIANT& v) { v.plVal = &second; }), "Scan Mode"},
        {"name", Text("Temperature"), "Temperature"},
        {"name_by_reference", make(VT_BYREF | VT_BSTR, [&](VARIANT& v) { v.pbstrVal = &temperature; }),
         "Temperature"},
        {"variant_by_reference", RefTo(&referenced), "Scan Mode"},
    };
    // By-value and by-reference indexes take the same path here, and each must lead to the
    // parameter of the expected name. The reals are whole numbers, so the table says nothing about
    // rounding.
    for (const auto& c : cases)
    {
        CComPtr<IMSSpectrumParameter> parameter;
        ASSERT_EQ(parameters->get_Item(c.index, parameter.Receive()), S_OK) << c.name;
        EXPECT_EQ(NameOf(parameter.Get()), c.found) << c.name;
    }
    // Row 6 is "name", the one row here whose BSTR was made by Text inside the table. The position
    // is fixed, so a row added above it means changing this number.
    SysFreeString(cases[6].index.bstrVal);
    SysFreeString(temperature);

    // With three parameters, 0 and 4 are the nearest numbers outside the range. A value that
    // cannot become a LONG, such as 1e12, gives the same range message and not a conversion error.
    // Names have a message of their own, and a null reference is the one row that gives E_POINTER.
    const struct
    {
        const char* name;
        VARIANT index;
        HRESULT hr;
        const char* description;
    } refused[] = {
        {"zero", I4(0), E_INVALIDARG, "Index out of range"},
        {"past_the_end", I4(4), E_INVALIDARG, "Index out of range"},
        {"negative", R8(-1.0), E_INVALIDARG, "Index out of range"},
        {"too_large_to_coerce", R8(1e12), E_INVALIDARG, "Index out of range"},
        {"empty", VARIANT{}, E_INVALIDARG, "Index out of range"},
        {"null", make(VT_NULL, [](VARIANT&) {}), E_INVALIDARG, "Index out of range"},
        {"name_in_another_case", Text("temperature"), E_INVALIDARG, "MSParameter not found"},
        // A text is always a name, also when it reads as a number.
        {"digits_are_a_name", Text("2"), E_INVALIDARG, "MSParameter not found"},
        {"null_reference", make(VT_BYREF | VT_I4, [](VARIANT& v) { v.plVal = nullptr; }), E_POINTER,
         "Pointer Error"},
    };
    for (const auto& c : refused)
    {
        CComPtr<IMSSpectrumParameter> parameter;
        EXPECT_EQ(parameters->get_Item(c.index, parameter.Receive()), c.hr) << c.name;
        EXPECT_FALSE(parameter) << c.name;
        // Taken inside the loop, straight after the call, so that the details belong to this row.
        // They name the collection's interface and its versioned ProgID, whichever way the look-up
        // failed.
        const CErrorDetails error = TakeError();
        EXPECT_EQ(error.description, c.description) << c.name;
        EXPECT_EQ(error.guid, IID_IMSSpectrumParameterCollection) << c.name;
        EXPECT_EQ(error.source, "NUVO.MSSpectrumParameters.1") << c.name;
    }
    // Rows 6 and 7 are the two made with Text. As above, the numbers follow the order of the rows.
    SysFreeString(refused[6].index.bstrVal);
    SysFreeString(refused[7].index.bstrVal);
}

TEST_F(Parameters, ParameterValueAndUnitAsACallerSeesThem)
{
    CComPtr<IMSSpectrumParameterCollection> parameters = ParametersOf("values", "double=2:21.5\n");
    ASSERT_TRUE(parameters);
    // Number 2, because the instrument type comes first although the test describes only the
    // temperature.
    CComPtr<IMSSpectrumParameter> temperature = ItemAt(parameters.Get(), I4(2));
    ASSERT_TRUE(temperature);

    // The unit is not served: the caller's BSTR stays as it was.
    BSTR unit = BstrFromUtf8("kept");
    BSTR before = unit;
    EXPECT_EQ(temperature->get_ParameterUnit(&unit), S_OK);
    // Compares the pointers, not the texts: the call returns S_OK yet must not put another string
    // in place. The BSTR therefore still belongs to the caller, which frees it.
    EXPECT_EQ(unit, before);
    SysFreeString(unit);

    // The value replaces what the caller's VARIANT held (which is freed).
    CComVariant value("old text");
    ASSERT_EQ(temperature->get_ParameterValue(&value), S_OK);
    EXPECT_EQ(value.vt, VT_R8);
    EXPECT_EQ(value.dblVal, 21.5);
    // Reading again gives the stored value again.
    CComVariant again;
    ASSERT_EQ(temperature->get_ParameterValue(&again), S_OK);
    EXPECT_EQ(again.dblVal, 21.5);

    // Null outputs are accepted with S_OK on a parameter, whereas the collection's methods answer
    // them with E_POINTER.
    EXPECT_EQ(temperature->get_ParameterName(nullptr), S_OK);
    EXPECT_EQ(temperature->get_ParameterValue(nullptr), S_OK);

    // By name through IDispatch.
    CComVariant name;
    // The member name is given in lower case on purpose: look-up through IDispatch ignores case,
    // while a parameter name passed to get_Item has to match exactly.
    ASSERT_EQ(GetByName(temperature.Get(), "parametername", &name), S_OK);
    EXPECT_EQ(Utf8FromBstr(name.bstrVal), "Temperature");
}

TEST_F(Parameters, EachCallMakesANewCollection)
{
    m_Analysis = OpenAnalysis("fresh", std::string(kDefinitions) + "spectrum\ndouble=2:1\n");
    ASSERT_TRUE(m_Analysis);
    CComPtr<IMSSpectrum2> spectrum = SpectrumAt(SpectraOf(m_Analysis.Get()).Get(), 1);
    CComPtr<IMSSpectrumParameterCollection> first;
    CComPtr<IMSSpectrumParameterCollection> second;
    ASSERT_EQ(spectrum->get_MSSpectrumParameterCollection(first.Receive()), S_OK);
    ASSERT_EQ(spectrum->get_MSSpectrumParameterCollection(second.Receive()), S_OK);
    // Both collections are still held here, so two different addresses really mean two objects and
    // not memory used again after a release.
    EXPECT_NE(first.Get(), second.Get());
}

TEST_F(Parameters, FailureWhileBuildingLeavesItsMessageAndAnEmptyList)
{
    // Written and opened in separate steps because the expected message contains the path. The
    // description asks the reader to fail when the parameters are read, so Open itself succeeds.
    const std::string path =
        WriteAnalysis("corrupt", std::string(kDefinitions) + "spectrum\nfail.parameters=133\n");
    CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
    CComBSTR bstrPath(path);
    ASSERT_EQ(analysis->Open(bstrPath.Get()), S_OK);
    CComPtr<IMSSpectrum2> spectrum = SpectrumAt(SpectraOf(analysis.Get()).Get(), 1);
    CComPtr<IMSSpectrumParameterCollection> parameters;
    // The failure does not show in the result: the caller gets S_OK and a usable, empty
    // collection, and learns the reason only from the error details.
    ASSERT_EQ(spectrum->get_MSSpectrumParameterCollection(parameters.Receive()), S_OK);

    // Starts at -1 so that the 0 checked below must have been written by the call.
    LONG count = -1;
    EXPECT_EQ(parameters->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    // Read after get_Count and before get_Item: the message from building has to outlast a
    // successful call, while the failing look-up below leaves its own.
    const CErrorDetails error = TakeError();
    EXPECT_EQ(error.description, "The analysis file " + path + "/analysis.kez is corrupt.");
    EXPECT_EQ(error.guid, IID_IMSSpectrumParameterCollection);
    CComPtr<IMSSpectrumParameter> none;
    EXPECT_EQ(parameters->get_Item(I4(1), none.Receive()), E_INVALIDARG);
    EXPECT_EQ(TakeError().description, "Index out of range");
}

TEST_F(Parameters, EnumeratorReturnsEveryParameterThenFalse)
{
    CComPtr<IMSSpectrumParameterCollection> parameters =
        ParametersOf("enumerated", "int=1:0\ndouble=2:21.5\n");
    ASSERT_TRUE(parameters);
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(parameters->get__NewEnum(unknown.Receive()), S_OK);
    CComPtr<IEnumVARIANT> enumerator;
    // get__NewEnum hands out a plain IUnknown, so the enumerating interface has to be asked for,
    // as a client's For Each does.
    ASSERT_EQ(unknown.QueryInterface(IID_IEnumVARIANT, enumerator), S_OK);

    std::vector<std::string> names;
    for (;;)
    {
        CComVariant item;
        // An arbitrary non-zero start, which shows that the last call sets the count to 0 and does
        // not leave it alone.
        ULONG fetched = 9;
        const HRESULT hr = enumerator->Next(1, &item, &fetched);
        if (hr != S_OK)
        {
            EXPECT_EQ(hr, S_FALSE);
            EXPECT_EQ(fetched, 0u);
            break;
        }
        ASSERT_EQ(item.vt, VT_DISPATCH);
        CComVariant name;
        ASSERT_EQ(GetByName(item.pdispVal, "ParameterName", &name), S_OK);
        names.push_back(Utf8FromBstr(name.bstrVal));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Instrument Type", "Scan Mode", "Temperature"}));
    CErrorDetails error = TakeError();
    // Running off the end is the normal way to finish, yet it leaves error details besides
    // S_FALSE. They carry the collection's interface, while the refusal below carries the
    // enumerator's; clients can see both, so the exact texts are pinned.
    EXPECT_EQ(error.description, "IMSParameterEnumerator::Next: Index out of range.");
    EXPECT_EQ(error.guid, IID_IMSSpectrumParameterCollection);

    VARIANT two[2];
    // A null count is accepted only when one item is requested, as the clone does further down.
    // With two, the caller could not tell how many entries were filled.
    EXPECT_EQ(enumerator->Next(2, two, nullptr), E_INVALIDARG);
    error = TakeError();
    EXPECT_EQ(error.description,
              "IMSSpectrumParameterEnumerator::Next: Request for multiple items without means "
              "of report how many returned.");
    EXPECT_EQ(error.guid, IID_IMSSpectrumParameterEnumerator);

    // The loop left the enumerator at the end, so it is rewound first. After skipping two of the
    // three items the clone must start at the third, Temperature, which shows that it takes over
    // the position and not just the list.
    ASSERT_EQ(enumerator->Reset(), S_OK);
    ASSERT_EQ(enumerator->Skip(2), S_OK);
    CComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(enumerator->Clone(clone.Receive()), S_OK);
    CComVariant last;
    ASSERT_EQ(clone->Next(1, &last, nullptr), S_OK);
    CComVariant name;
    ASSERT_EQ(GetByName(last.pdispVal, "ParameterName", &name), S_OK);
    EXPECT_EQ(Utf8FromBstr(name.bstrVal), "Temperature");
}

TEST_F(Parameters, ClientCreatedObjectsHaveNoSpectrum)
{
    CComPtr<IMSSpectrumParameterCollection> collection;
    // Created directly by the client, so no spectrum ever filled it. It must act as an empty list
    // and not fail: the count is 0, look-ups are out of range and enumeration ends at once.
    ASSERT_EQ(CreateInstanceByProgID(kProgIdMSSpectrumParameters, IID_IMSSpectrumParameterCollection,
                                     collection.ReceiveVoid()),
              S_OK);
    LONG count = -1;
    ASSERT_EQ(collection->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    CComPtr<IMSSpectrumParameter> none;
    EXPECT_EQ(collection->get_Item(I4(1), none.Receive()), E_INVALIDARG);
    EXPECT_EQ(TakeError().description, "Index out of range");
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(collection->get__NewEnum(unknown.Receive()), S_OK);
    CComPtr<IEnumVARIANT> enumerator;
    ASSERT_EQ(unknown.QueryInterface(IID_IEnumVARIANT, enumerator), S_OK);
    CComVariant item;
    EXPECT_EQ(enumerator->Next(1, &item, nullptr), S_FALSE);

    CComPtr<IMSSpectrumParameter> parameter;
    ASSERT_EQ(
        CreateInstanceByProgID(kProgIdMSSpectrumParameter, IID_IMSSpectrumParameter, parameter.ReceiveVoid()),
        S_OK);
    BSTR set = BstrFromUtf8("set");
    // The getter overwrites the pointer with null and does not free the old string, so a second
    // variable keeps the address for SysFreeString. This differs from get_ParameterUnit, which
    // leaves the pointer as it was.
    BSTR group = set;
    ASSERT_EQ(parameter->get_GroupName(&group), S_OK);
    EXPECT_EQ(group, nullptr);
    SysFreeString(set);
    CComVariant value;
    ASSERT_EQ(parameter->get_ParameterValue(&value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST_F(Parameters, NullOutputPointersArePointerErrors)
{
    CComPtr<IMSSpectrumParameterCollection> parameters = ParametersOf("null", "double=2:1\n");
    ASSERT_TRUE(parameters);
    // The error is taken after each call, so every check sees the details of its own failure and
    // not those left by the call before.
    EXPECT_EQ(parameters->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(TakeError().description, "Pointer Error");
    EXPECT_EQ(parameters->get_Item(I4(1), nullptr), E_POINTER);
    EXPECT_EQ(TakeError().description, "Pointer Error");
    EXPECT_EQ(parameters->get__NewEnum(nullptr), E_POINTER);
    EXPECT_EQ(TakeError().guid, IID_IMSSpectrumParameterCollection);
}

} // namespace
