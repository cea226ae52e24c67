// The analysis object through the test server: the state before Open, the
// opening with its failures, the cached properties, the instrument family,
// the per-spectrum summary arrays, and objects that outlive the analysis.
#include "NuvoTestSupport.h"

#include "platform/com/OleDate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace KORU::NUVOTEST;

// Drives a single analysis object through its life: closed, failed open, open, and released while
// its children are still held. The tests write a short key=value text as an analysis folder, open
// it, then compare the HRESULT, the output value and the error information, calling either the
// interface directly or by name through IDispatch. Error information belongs to the last failing
// call, so TakeError runs right after the call it is about. Output variables start with a value
// the call must overwrite, or must leave alone.
class AnalysisObject : public CTestServer
{
};

// The sample for the tests that need an ordinary analysis. It has no quick. line, and the test of
// the data methods without quick information depends on that.
const char* const kDescribed = R"(name=Run 7
operator=Ada
date=2010-05-03T10:20:30+02:00
sample=Serum A
method=Peptides.m
description=Second run of the day
instrument=ICR 7T
family=6
spectrum
rt=1.5
spectrum
rt=2.5
)";

// A closed object has three ways to refuse: the properties fail with error information, Refresh
// fails without it, and the data methods return the success code S_FALSE.
TEST_F(AnalysisObject, PropertiesBeforeOpenFailAndNameTheInterface)
{
    CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
    ASSERT_TRUE(analysis);
    // The names are resolved through IDispatch, so the refusal is checked on the path a script
    // takes.
    for (const char* property : {"OperatorName", "AnalysisName", "AnalysisDateTime",
                                 "AnalysisDateTimeIsoString", "SampleName", "MethodName", "InstrumentFamily",
                                 "InstrumentDescription", "AnalysisDescription", "MSSpectrumCollection"})
    {
        // A new variant for each property lets the VT_EMPTY check below show that the failing
        // getter stored nothing.
        CComVariant result;
        EXPECT_EQ(GetByName(analysis.Get(), property, &result), E_FAIL) << property;
        const CErrorDetails error = TakeError();
        EXPECT_EQ(error.description, "Open() must be called first") << property;
        // The error names IMSAnalysis although the call came through an IMSAnalysis2 pointer.
        EXPECT_EQ(error.guid, IID_IMSAnalysis) << property;
        EXPECT_EQ(error.source, "NUVO.MSAnalysis.1") << property;
        EXPECT_EQ(result.vt, VT_EMPTY) << property;
    }

    // The loop has taken its last error, so finding none after this call shows that Refresh itself
    // reports nothing.
    EXPECT_EQ(analysis->Refresh(), E_POINTER);
    EXPECT_FALSE(TakeError().present);

    CComBSTR name("RetentionTime");
    // The data methods take the address of a BSTR, so a local holds the pointer. The string still
    // belongs to name, which has to live as long as text is used.
    BSTR text = name.Get();
    // Starts as true, so the false found below must have been written by the call.
    VARIANT_BOOL has = VARIANT_TRUE;
    EXPECT_EQ(analysis->HasAnalysisData(&text, &has), S_FALSE);
    EXPECT_EQ(has, VARIANT_FALSE);
    // Type and value must both survive. SUCCEEDED() accepts S_FALSE, so a caller has to compare
    // with S_OK before it reads the variant.
    CComVariant untouched(LONG{5});
    EXPECT_EQ(analysis->GetAnalysisData(&text, &untouched), S_FALSE);
    EXPECT_EQ(untouched.vt, VT_I4);
    EXPECT_EQ(untouched.lVal, 5);
}

TEST_F(AnalysisObject, OpenByNameCachesTheProperties)
{
    CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
    ASSERT_TRUE(analysis);
    CArguments open{Text(WriteAnalysis("run", kDescribed))};
    CComVariant none;
    // Names are found without regard to case.
    ASSERT_EQ(CallByName(analysis.Get(), "open", open, &none, DISPATCH_METHOD), S_OK)
        << TakeError().description;
    // Clients bound early to the dispatch interface call by number without asking for it, so Open
    // has to keep the identifier 2.
    DISPID id = 0;
    ASSERT_EQ(DispIdOf(analysis.Get(), "OPEN", id), S_OK);
    EXPECT_EQ(id, 2);

    const struct
    {
        const char* property;
        const char* expected;
    } texts[] = {
        {"AnalysisName", "Run 7"},
        {"OperatorName", "Ada"},
        {"AnalysisDateTimeIsoString", "2010-05-03T10:20:30+02:00"},
        {"SampleName", "Serum A"},
        {"MethodName", "Peptides.m"},
        {"InstrumentDescription", "ICR 7T"},
        {"AnalysisDescription", "Second run of the day"},
    };
    for (const auto& t : texts)
    {
        CComVariant value;
        ASSERT_EQ(GetByName(analysis.Get(), t.property, &value), S_OK) << t.property;
        // Stops the test on a wrong type, since bstrVal shares its storage with the other members
        // of the variant.
        ASSERT_EQ(value.vt, VT_BSTR) << t.property;
        EXPECT_EQ(Utf8FromBstr(value.bstrVal), t.expected) << t.property;
    }

    // The wall-clock time as written, whole seconds.
    DATE expected = 0.0;
    // The offset in the text is not applied: 10:20:30+02:00 stays 10:20:30 and does not become
    // 08:20:30.
    ASSERT_TRUE(DateFromParts(2010, 5, 3, 10, 20, 30, expected));
    DATE date = 0.0;
    ASSERT_EQ(analysis->get_AnalysisDateTime(&date), S_OK);
    EXPECT_DOUBLE_EQ(date, expected);

    // A null output pointer writes nothing and succeeds.
    EXPECT_EQ(analysis->get_AnalysisName(nullptr), S_OK);
    // This tolerance is per property: get_InstrumentFamily answers a null pointer with E_POINTER
    // and get_MSSpectrumCollection with E_UNEXPECTED.
    EXPECT_EQ(analysis->get_AnalysisDateTime(nullptr), S_OK);
}

// The second folder is a readable analysis with another name, so the refusal comes from the object
// being open already, and the name shows which analysis it still serves.
TEST_F(AnalysisObject, OpenTwiceKeepsTheFirstAnalysis)
{
    CComPtr<IMSAnalysis2> analysis = OpenAnalysis("first", kDescribed);
    ASSERT_TRUE(analysis);
    CComBSTR other(WriteAnalysis("second", "name=Other\n"));
    EXPECT_EQ(analysis->Open(other.Get()), E_FAIL);
    const CErrorDetails error = TakeError();
    EXPECT_EQ(error.description, "Data file is already open");
    EXPECT_EQ(error.guid, IID_IMSAnalysis);
    CComBSTR name;
    ASSERT_EQ(analysis->get_AnalysisName(name.Receive()), S_OK);
    EXPECT_EQ(name.Utf8(), "Run 7");
}

TEST_F(AnalysisObject, FailedOpenReportsTheAdapterMessageAndMayBeRepeated)
{
    const std::string corrupt = WriteAnalysis("corrupt", "fail.open=133\n");
    const std::string foreign = WriteAnalysis("foreign", "fail.open=131\n");
    // Only a path is formed here; nothing is written there, so the open meets a folder that does
    // not exist.
    const std::string missing = m_Dir.File("missing");
    const struct
    {
        std::string path;
        // The path is part of the expected text for the missing and the corrupt analysis, the
        // latter naming the file inside the folder. The third failure has a general text without a
        // path.
        std::string description;
    } cases[] = {
        {missing, "The analysis " + missing + " does not exist."},
        {corrupt, "The analysis file " + corrupt + "/analysis.kez is corrupt."},
        {foreign, "Something unexpected happened."},
    };
    // One object goes through the three failures and then the good open, so state left behind by a
    // failed attempt would show.
    CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
    ASSERT_TRUE(analysis);
    for (const auto& c : cases)
    {
        CComBSTR path(c.path);
        EXPECT_EQ(analysis->Open(path.Get()), E_FAIL) << c.path;
        const CErrorDetails error = TakeError();
        EXPECT_EQ(error.description, c.description);
        EXPECT_EQ(error.guid, IID_IMSAnalysis);
        // The object stays closed.
        CComBSTR name;
        EXPECT_EQ(analysis->get_AnalysisName(name.Receive()), E_FAIL);
        // Discards the error of the getter above, so the next pass reads only what its own Open
        // reported.
        TakeError();
    }
    CComBSTR good(WriteAnalysis("good", kDescribed));
    ASSERT_EQ(analysis->Open(good.Get()), S_OK);
    CComBSTR name;
    ASSERT_EQ(analysis->get_AnalysisName(name.Receive()), S_OK);
    EXPECT_EQ(name.Utf8(), "Run 7");
}

// The reader's codes are neither contiguous nor in the order of the public families, so they need
// a mapping and not a cast. A code without an entry, here 99, gives Unknown and the open still
// succeeds.
TEST_F(AnalysisObject, InstrumentFamilyIsMappedFromTheReaderFamily)
{
    const struct
    {
        int readerCode;
        InstrumentFamily expected;
    } cases[] = {
        {768, InstrumentFamily_Alder}, {1, InstrumentFamily_Birch},   {2, InstrumentFamily_BirchQ},
        {4, InstrumentFamily_Sorrel},  {5, InstrumentFamily_SorrelQ}, {256, InstrumentFamily_Larch},
        {512, InstrumentFamily_Rowan}, {6, InstrumentFamily_Vireo},   {99, InstrumentFamily_Unknown},
    };
    for (const auto& c : cases)
    {
        const std::string name = "family" + std::to_string(c.readerCode);
        CComPtr<IMSAnalysis2> analysis = OpenAnalysis(name, "family=" + std::to_string(c.readerCode) + "\n");
        ASSERT_TRUE(analysis);
        CComVariant family;
        ASSERT_EQ(GetByName(analysis.Get(), "InstrumentFamily", &family), S_OK);
        // Automation carries an enumeration as a 32-bit integer, so the variant holds the number
        // of the family in lVal.
        EXPECT_EQ(family.vt, VT_I4);
        EXPECT_EQ(family.lVal, c.expected) << c.readerCode;
    }
}

TEST_F(AnalysisObject, UnparsableDateGivesZeroWhileOpenSucceeds)
{
    CComPtr<IMSAnalysis2> analysis = OpenAnalysis("date", "date=yesterday\nname=After the date\n");
    ASSERT_TRUE(analysis);
    // A start value other than zero proves that the getter writes the 0.0.
    DATE date = 1.0;
    ASSERT_EQ(analysis->get_AnalysisDateTime(&date), S_OK);
    EXPECT_EQ(date, 0.0);
    CComBSTR text;
    ASSERT_EQ(analysis->get_AnalysisDateTimeIsoString(text.Receive()), S_OK);
    // The text property returns what the analysis holds, parsed or not, so a client can still show
    // a date that the DATE property gives as zero.
    EXPECT_EQ(text.Utf8(), "yesterday");
    // The properties read before the date are cached.
    CComBSTR name;
    ASSERT_EQ(analysis->get_AnalysisName(name.Receive()), S_OK);
    EXPECT_EQ(name.Utf8(), "After the date");
}

// An analysis that holds no acquisition date has nothing that failed: the
// open leaves no error information. A date text that does not parse is a
// failure, reported although the open succeeds.
TEST_F(AnalysisObject, OnlyADateThatDoesNotParseLeavesErrorInformationAfterTheOpen)
{
    CComPtr<IMSAnalysis2> analysis = OpenAnalysis("no date", "name=Without a date\n");
    ASSERT_TRUE(analysis);
    // Taken straight after the open, before another call on the object could set or clear the
    // error information.
    const CErrorDetails none = TakeError();
    EXPECT_FALSE(none.present) << none.description;
    DATE date = 1.0;
    ASSERT_EQ(analysis->get_AnalysisDateTime(&date), S_OK);
    EXPECT_EQ(date, 0.0);
    CComBSTR name;
    ASSERT_EQ(analysis->get_AnalysisName(name.Receive()), S_OK);
    EXPECT_EQ(name.Utf8(), "Without a date");

    CComPtr<IMSAnalysis2> unparsable = OpenAnalysis("bad date", "date=yesterday\n");
    ASSERT_TRUE(unparsable);
    // The open returned an object and error information is present all the same, so a client must
    // judge Open by its HRESULT and not by whether an error object exists.
    const CErrorDetails reported = TakeError();
    EXPECT_TRUE(reported.present);
    EXPECT_EQ(reported.description, "Error accessing Trap data file");
}

// Three entries per list, one for each spectrum. Intervals are start:end pairs. In the precursors
// a bar parts the records and a comma the masses, so the second record is empty. The values 257
// and 258 do not fit a byte: their low bytes are 1 and 2. There is no list for SumIntensity, which
// the test below relies on.
const char* const kQuickInfo = R"(quick.retention=1.5,2.5,3.5
quick.interval=100:900,150:950,200:1000
quick.firstline=11,12,13
quick.max=21,22,23
quick.highres=501.25,502.5,503.75
quick.polarity=0,1,257
quick.mslevel=1,2,258
quick.precursors=400.5,450.25||600.75
spectrum
spectrum
spectrum
)";

TEST_F(AnalysisObject, AnalysisDataArraysFollowTheQuickInformation)
{
    CComPtr<IMSAnalysis2> analysis = OpenAnalysis("quick", kQuickInfo);
    ASSERT_TRUE(analysis);
    const struct
    {
        const char* name;
        VARTYPE type;
        std::vector<double> values;
    } cases[] = {
        {"RetentionTime", VT_R8, {1.5, 2.5, 3.5}},
        {"retentiontime", VT_R8, {1.5, 2.5, 3.5}},
        {"MZMeasurementIntervalStart", VT_R8, {100, 150, 200}},
        {"MZMEASUREMENTINTERVALEND", VT_R8, {900, 950, 1000}},
        {"FirstLineIntensity", VT_R8, {11, 12, 13}},
        {"MaxIntensity", VT_R8, {21, 22, 23}},
        {"HighResolutionMass", VT_R8, {501.25, 502.5, 503.75}},
        // Codes and levels as bytes: the low byte of each.
        {"IonPolarity", VT_UI1, {0, 1, 1}},
        {"MSLevel", VT_UI1, {1, 2, 2}},
        // The last mass of each record; 0.0 for a record without masses.
        {"MSPrecursor", VT_R8, {450.25, 0.0, 600.75}},
    };
    for (const auto& c : cases)
    {
        CComBSTR name(c.name);
        BSTR text = name.Get();
        VARIANT_BOOL has = VARIANT_FALSE;
        EXPECT_EQ(analysis->HasAnalysisData(&text, &has), S_OK) << c.name;
        EXPECT_EQ(has, VARIANT_TRUE) << c.name;

        CComVariant data;
        ASSERT_EQ(analysis->GetAnalysisData(&text, &data), S_OK) << c.name;
        // The element type is compared exactly because the array is read below as raw elements of
        // c.type; a mismatch would misread its memory.
        ASSERT_EQ(data.vt, VT_ARRAY | c.type) << c.name;
        LONG lower = -1;
        // Clients index the array from its lower bound, so a change from zero would shift the
        // values against the spectra.
        ASSERT_EQ(SafeArrayGetLBound(data.parray, 1, &lower), S_OK);
        EXPECT_EQ(lower, 0);
        std::vector<double> values;
        // Bytes are widened to double so that both element types share one table of expected
        // values.
        if (c.type == VT_UI1)
            for (const BYTE b : ArrayValues<BYTE>(data.parray))
                values.push_back(b);
        else
            values = ArrayValues<double>(data.parray);
        // Exact comparison works here because the sample's fractions, such as 450.25, are exact in
        // binary.
        EXPECT_EQ(values, c.values) << c.name;
    }

    // A list the quick information does not hold, and a name that is none
    // of the ten.
    CComBSTR sum("SumIntensity");
    BSTR sumText = sum.Get();
    VARIANT_BOOL has = VARIANT_TRUE;
    // A known name without data gives S_OK and false, an unknown name S_FALSE and false. Only the
    // HRESULT tells the two apart.
    EXPECT_EQ(analysis->HasAnalysisData(&sumText, &has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE);
    CComBSTR unknown("Intensity");
    BSTR unknownText = unknown.Get();
    // Set back to true, as the call before has just written false.
    has = VARIANT_TRUE;
    EXPECT_EQ(analysis->HasAnalysisData(&unknownText, &has), S_FALSE);
    CComVariant untouched(LONG{5});
    EXPECT_EQ(analysis->GetAnalysisData(&unknownText, &untouched), S_FALSE);
    EXPECT_EQ(untouched.vt, VT_I4);
    EXPECT_EQ(untouched.lVal, 5);

    // Through IDispatch, as a script passes the name.
    CArguments args{Text("MaxIntensity")};
    CComVariant result;
    // The output parameter of the interface method becomes the return value here, so the array
    // arrives in result.
    ASSERT_EQ(CallByName(analysis.Get(), "GetAnalysisData", args, &result), S_OK);
    ASSERT_EQ(result.vt, VT_ARRAY | VT_R8);
    EXPECT_EQ(ArrayValues<double>(result.parray), (std::vector<double>{21, 22, 23}));

    EXPECT_EQ(analysis->HasAnalysisData(nullptr, &has), E_POINTER);
    EXPECT_EQ(TakeError().description, "Pointer Error");
    EXPECT_EQ(analysis->GetAnalysisData(&sumText, nullptr), E_POINTER);
}

// The spectra have retention times of their own, yet the name is refused: the arrays come from the
// quick information alone and are not gathered from the spectra. The answer equals that of a
// closed object.
TEST_F(AnalysisObject, WithoutQuickInformationTheDataMethodsAnswerFalse)
{
    CComPtr<IMSAnalysis2> analysis = OpenAnalysis("plain", kDescribed);
    ASSERT_TRUE(analysis);
    CComBSTR name("RetentionTime");
    BSTR text = name.Get();
    VARIANT_BOOL has = VARIANT_TRUE;
    EXPECT_EQ(analysis->HasAnalysisData(&text, &has), S_FALSE);
    EXPECT_EQ(has, VARIANT_FALSE);
}

TEST_F(AnalysisObject, ObjectsHandedOutOutliveTheAnalysisAndItsCollection)
{
    CComPtr<IMSAnalysis2> analysis = OpenAnalysis("outlive", R"(spectrum
rt=1.5
line=100:1,200:2
spectrum
rt=2.5
)");
    ASSERT_TRUE(analysis);
    CComPtr<IMSSpectrumCollection> spectra = SpectraOf(analysis.Get());
    // Spectra count from 1: this is the one with the retention time 1.5.
    CComPtr<IMSSpectrum2> spectrum = SpectrumAt(spectra.Get(), 1);
    ASSERT_TRUE(spectrum);
    CComPtr<IMSSpectrumParameterCollection> parameters;
    ASSERT_EQ(spectrum->get_MSSpectrumParameterCollection(parameters.Receive()), S_OK);

    // From here on the test holds no reference to the analysis or the collection, so the spectrum
    // must itself keep alive whatever it reads from.
    analysis.Release();
    spectra.Release();

    DOUBLE retentionTime = 0.0;
    EXPECT_EQ(spectrum->get_RetentionTime(&retentionTime), S_OK);
    EXPECT_EQ(retentionTime, 1.5);
    CComVariant masses;
    CComVariant intensities;
    LONG count = 0;
    // The peaks are asked for only after the release, so this also covers data that was not
    // fetched before: 100:1,200:2 gives two masses.
    ASSERT_EQ(spectrum->GetMassIntensityValues(SpectrumType_Line, &masses, &intensities, &count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ArrayValues<double>(masses.parray), (std::vector<double>{100, 200}));
    // Goes one level further: the parameter collection must now answer without its spectrum.
    spectrum.Release();

    LONG parameterCount = 0;
    EXPECT_EQ(parameters->get_Count(&parameterCount), S_OK);
    EXPECT_EQ(parameterCount, 1);
}

TEST_F(AnalysisObject, SpectrumCollectionIsOneObjectWithAReferenceForEachCaller)
{
    CComPtr<IMSAnalysis2> analysis = OpenAnalysis("collection", kDescribed);
    ASSERT_TRUE(analysis);
    CComPtr<IMSSpectrumCollection> first = SpectraOf(analysis.Get());
    CComPtr<IMSSpectrumCollection> second = SpectraOf(analysis.Get());
    // Same object, but two references: both pointers release theirs at the end of the test, so a
    // getter that handed out the pointer without AddRef would have it released once too often.
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(analysis->get_MSSpectrumCollection(nullptr), E_UNEXPECTED);
    EXPECT_EQ(TakeError().description, "Unexpected Error");
    EXPECT_EQ(analysis->get_InstrumentFamily(nullptr), E_POINTER);
    EXPECT_EQ(TakeError().description, "Pointer Error");
}

} // namespace
