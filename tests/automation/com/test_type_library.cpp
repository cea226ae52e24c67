// The type library as clients meet it through the test server: dispatch
// identifiers found by name without regard to case, the type information of
// each object, the vtable order that a client compiled from the library
// calls, and the interface each class answers ISupportErrorInfo for.
#include "NuvoTestSupport.h"

#include "platform/com/TypeInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace KORU::NUVOTEST;

// Opens one written analysis of two spectra and keeps an object of each kind that the tests ask:
// the analysis, the spectrum collection, a spectrum, its parameter collection, one parameter and
// the two enumerators. The tests read these members and do not replace them.
class TypeLibrary : public CTestServer
{
protected:
    // The steps depend on each other, as each object is fetched from the one before it. A failed
    // ASSERT leaves SetUp with a fatal failure, and GoogleTest then skips the test body, so no
    // test runs on an empty pointer from a later step.
    void SetUp() override
    {
        CTestServer::SetUp();
        m_Analysis = OpenAnalysis("library", R"(spectrum
rt=1.5
line=100:1,200:2
spectrum
rt=2.5
)");
        ASSERT_TRUE(m_Analysis);
        m_Spectra = SpectraOf(m_Analysis.Get());
        // Index 1 is the first spectrum, the one with the two line peaks 100:1 and 200:2. The
        // vtable test relies on this when it expects a count of 2.
        m_Spectrum = SpectrumAt(m_Spectra.Get(), 1);
        ASSERT_TRUE(m_Spectrum);
        ASSERT_EQ(m_Spectrum->get_MSSpectrumParameterCollection(m_Parameters.Receive()), S_OK);
        ASSERT_EQ(m_Parameters->get_Item(I4(1), m_Parameter.Receive()), S_OK);
        CComPtr<IUnknown> unknown;
        ASSERT_EQ(m_Spectra->get__NewEnum(unknown.Receive()), S_OK);
        // get__NewEnum hands out a plain IUnknown, while the tests need the dispatch side of the
        // enumerator, so it is queried for here.
        ASSERT_EQ(unknown.QueryInterface(IID_IDispatch, m_SpectrumEnumerator), S_OK);
        // Gives up the reference to the first enumerator before the same variable receives the
        // second. The enumerator itself lives on through m_SpectrumEnumerator.
        unknown.Release();
        ASSERT_EQ(m_Parameters->get__NewEnum(unknown.Receive()), S_OK);
        ASSERT_EQ(unknown.QueryInterface(IID_IDispatch, m_ParameterEnumerator), S_OK);
    }

    // Every object of the library, with the interface its dispatch serves.
    std::vector<std::pair<IDispatch*, IID>> Objects() const
    {
        // The pointers are borrowed from the fixture's members and add no reference, so they must
        // not be used after the fixture is gone. The analysis and the spectrum are paired with
        // their second interface, because that is the GUID their type information has to report.
        return {{m_Analysis.Get(), IID_IMSAnalysis2},
                {m_Spectra.Get(), IID_IMSSpectrumCollection},
                {m_Spectrum.Get(), IID_IMSSpectrum2},
                {m_SpectrumEnumerator.Get(), IID_IMSSpectrumEnumerator},
                {m_Parameters.Get(), IID_IMSSpectrumParameterCollection},
                {m_Parameter.Get(), IID_IMSSpectrumParameter},
                {m_ParameterEnumerator.Get(), IID_IMSSpectrumParameterEnumerator}};
    }

    CComPtr<IMSAnalysis2> m_Analysis;
    CComPtr<IMSSpectrumCollection> m_Spectra;
    CComPtr<IMSSpectrum2> m_Spectrum;
    CComPtr<IMSSpectrumParameterCollection> m_Parameters;
    CComPtr<IMSSpectrumParameter> m_Parameter;
    // The enumerators are held as IDispatch because their own interface identifiers are refused by
    // QueryInterface, as the identity test below checks. Their dispatch still describes those
    // interfaces.
    CComPtr<IDispatch> m_SpectrumEnumerator;
    CComPtr<IDispatch> m_ParameterEnumerator;
};

// Looks up names object by object and compares the identifier found with the fixed number. Clients
// may have these numbers compiled in, so a changed number breaks them even if the name still
// resolves.
TEST_F(TypeLibrary, MembersAreFoundByNameWithoutRegardToCase)
{
    const struct
    {
        IDispatch* object;
        // The spellings differ in case from one entry to the next: "open" must give 2 and
        // "OPERATORNAME" must give 3. The collections use the standard identifiers DISPID_VALUE
        // for Item and DISPID_NEWENUM for _NewEnum instead of numbers of their own.
        std::vector<std::pair<const char*, DISPID>> members;
    } cases[] = {
        {m_Analysis.Get(),
         {{"MSSpectrumCollection", 1},
          {"open", 2},
          {"OPERATORNAME", 3},
          {"AnalysisName", 4},
          {"AnalysisDateTime", 5},
          {"AnalysisDateTimeIsoString", 6},
          {"SampleName", 7},
          {"MethodName", 8},
          {"InstrumentFamily", 9},
          {"InstrumentDescription", 10},
          {"refresh", 11},
          {"AnalysisDescription", 12},
          {"HasAnalysisData", 13},
          {"getanalysisdata", 14}}},
        {m_Spectra.Get(), {{"count", 1}, {"_NewEnum", DISPID_NEWENUM}, {"ITEM", DISPID_VALUE}}},
        {m_Spectrum.Get(),
         {{"GetMassIntensityValues", 1},
          {"msmsstage", 2},
          {"MSSpectrumParameterCollection", 3},
          {"RetentionTime", 4},
          {"GetIsolationData", 5},
          {"GetFragmentationData", 6},
          {"Polarity", 7},
          {"HasSpecType", 8},
          {"GetRecalibratedMassIntensityValues", 9},
          {"HasRecalibratedData", 10}}},
        {m_SpectrumEnumerator.Get(), {{"Next", 2}, {"skip", 3}, {"Reset", 4}, {"CLONE", 5}}},
        {m_Parameters.Get(), {{"Count", 1}, {"_newenum", DISPID_NEWENUM}, {"Item", DISPID_VALUE}}},
        {m_Parameter.Get(),
         {{"GroupName", 1}, {"ParameterName", 2}, {"parameterunit", 3}, {"ParameterValue", 4}}},
        {m_ParameterEnumerator.Get(), {{"next", 2}, {"Skip", 3}, {"reset", 4}, {"Clone", 5}}},
    };
    for (const auto& c : cases)
    {
        for (const auto& [name, expected] : c.members)
        {
            // Starts at a value that no entry of the table expects. Starting at 0 would hide a
            // lookup that succeeds without writing, since DISPID_VALUE is 0.
            DISPID id = DISPID_UNKNOWN;
            EXPECT_EQ(DispIdOf(c.object, name, id), S_OK) << name;
            EXPECT_EQ(id, expected) << name;
        }
        // Here the return code alone is checked, not what the lookup leaves in the identifier.
        DISPID id = 0;
        EXPECT_EQ(DispIdOf(c.object, "NoSuchMember", id), DISP_E_UNKNOWNNAME);
    }
}

// Checks the answers for index and pointer errors first, then that the type information at index 0
// describes the paired interface.
TEST_F(TypeLibrary, EveryObjectHasOneTypeInformation)
{
    for (const auto& [object, iid] : Objects())
    {
        const std::string which = GuidToString(iid);
        UINT count = 0;
        EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK) << which;
        EXPECT_EQ(count, 1u) << which;
        EXPECT_EQ(object->GetTypeInfoCount(nullptr), E_POINTER) << which;
        CComPtr<ITypeInfo> none;
        // With a count of 1 the valid index is 0, so 1 is already out of range.
        EXPECT_EQ(object->GetTypeInfo(1, LOCALE_USER_DEFAULT, none.Receive()), DISP_E_BADINDEX) << which;
        EXPECT_EQ(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, nullptr), E_POINTER) << which;

        CComPtr<ITypeInfo> info;
        ASSERT_EQ(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Receive()), S_OK) << which;
        // The structure belongs to the type information and has to go back through ReleaseTypeAttr
        // on the same object. The checks in between are EXPECTs, which carry on after a failure,
        // so the release is still reached; an ASSERT there would skip it.
        TYPEATTR* attributes = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK) << which;
        EXPECT_EQ(attributes->guid, iid) << which;
        // The dual flag says that the interface can be called both through Invoke and through its
        // vtable, which the C-style test below depends on.
        EXPECT_NE(attributes->wTypeFlags & TYPEFLAG_FDUAL, 0) << which;
        info->ReleaseTypeAttr(attributes);

        CComBSTR name;
        CComBSTR help;
        // MEMBERID_NIL asks for the documentation of the interface itself instead of one of its
        // members. The help context and help file are not wanted, which the two null pointers say.
        ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, name.Receive(), help.Receive(), nullptr, nullptr),
                  S_OK);
        EXPECT_EQ(help.Utf8(), name.Utf8() + " Interface") << which;
    }
}

// Pins the help texts, some of which cannot be derived from the member's name:
// GetMassIntensityValues is described as "method GetXYValues", and HasSpecType is called a method.
// Tidying such a text to match its name would fail here.
TEST_F(TypeLibrary, MemberHelpStringsAreThoseOfTheLibrary)
{
    const struct
    {
        IDispatch* object;
        DISPID id;
        const char* name;
        const char* help;
    } cases[] = {
        {m_Analysis.Get(), 2, "Open", "method Open"},
        {m_Analysis.Get(), 13, "HasAnalysisData", "property HasAnalysisData"},
        {m_Spectrum.Get(), 1, "GetMassIntensityValues", "method GetXYValues"},
        {m_Spectrum.Get(), 5, "GetIsolationData", "method Isolation Data"},
        {m_Spectrum.Get(), 8, "HasSpecType", "method Has Spectrum Type"},
        {m_Spectrum.Get(), 9, "GetRecalibratedMassIntensityValues", "method GetRecalibratedXYValues"},
        {m_Spectra.Get(), DISPID_NEWENUM, "_NewEnum", "property _NewEnum"},
        {m_ParameterEnumerator.Get(), 5, "Clone", "method Clone"},
    };
    for (const auto& c : cases)
    {
        CComPtr<ITypeInfo> info;
        ASSERT_EQ(c.object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Receive()), S_OK);
        CComBSTR name;
        CComBSTR help;
        // One call by identifier returns name and help together, so the row also ties the number
        // to the name in the library's own spelling.
        ASSERT_EQ(info->GetDocumentation(c.id, name.Receive(), help.Receive(), nullptr, nullptr), S_OK)
            << c.name;
        EXPECT_EQ(name.Utf8(), c.name);
        EXPECT_EQ(help.Utf8(), c.help);
    }
}

// The vtables as a C client declares them from the library: IUnknown's
// three slots, IDispatch's four, then the members in order, each a plain
// function taking the object first.
struct CAnalysisVtbl
{
    // Three slots of IUnknown and four of IDispatch take indexes 0 to 6, so the member with
    // identifier n sits at index 6 + n in both tables. Open, with identifier 2, is at index 8.
    void* unknownAndDispatch[7];
    void* collection;
    HRESULT (*Open)(void* self, BSTR path);
    HRESULT (*get_OperatorName)(void* self, BSTR* value);
    HRESULT (*get_AnalysisName)(void* self, BSTR* value);
    // Holds the place of identifiers 5 to 13, which is nine slots. GetAnalysisData, identifier 14,
    // thereby lands at index 20; a wrong length here would make the test call another member.
    void* members5To13[9];
    HRESULT (*GetAnalysisData)(void* self, BSTR* name, VARIANT* value);
};
struct CSpectrumVtbl
{
    void* unknownAndDispatch[7];
    // Eight slots for identifiers 1 to 8, which put the two recalibration members, 9 and 10, at
    // indexes 15 and 16.
    void* members1To8[8];
    HRESULT (*GetRecalibratedMassIntensityValues)
    (void* self, int32_t type, VARIANT_BOOL recalibrated, VARIANT* masses, VARIANT* intensities, LONG* count);
    HRESULT (*HasRecalibratedData)(void* self, VARIANT_BOOL* value);
};
// An interface pointer as C sees it: the address of a structure whose first field points to the
// function table.
template <typename TVtbl> struct CObjectOf
{
    const TVtbl* lpVtbl;
};

// Calls members through the hand-written tables instead of the C++ interfaces. A member inserted,
// removed or moved in the interface shifts the slots, and these calls then reach the wrong
// function.
TEST_F(TypeLibrary, VtablesAreCallableAsFromC)
{
    // Open is called through the table, so the test takes an analysis that has not been opened,
    // not the fixture's.
    CComPtr<IMSAnalysis2> fresh = CreateAnalysis();
    ASSERT_TRUE(fresh);
    // The cast does no pointer adjustment, so it must start from the very interface whose table
    // the structure describes, here IMSAnalysis2.
    auto* analysis = reinterpret_cast<CObjectOf<CAnalysisVtbl>*>(fresh.Get());
    CComBSTR path(WriteAnalysis("from_c", "name=Called from C\nquick.max=7,8\nspectrum\nspectrum\n"));
    ASSERT_EQ(analysis->lpVtbl->Open(analysis, path.Get()), S_OK);
    CComBSTR name;
    ASSERT_EQ(analysis->lpVtbl->get_AnalysisName(analysis, name.Receive()), S_OK);
    EXPECT_EQ(name.Utf8(), "Called from C");
    CComBSTR data("MaxIntensity");
    // GetAnalysisData takes the name by address, hence the separate variable. It borrows the
    // string, which data still owns.
    BSTR text = data.Get();
    CComVariant values;
    ASSERT_EQ(analysis->lpVtbl->GetAnalysisData(analysis, &text, &values), S_OK);
    EXPECT_EQ(ArrayValues<double>(values.parray), (std::vector<double>{7, 8}));

    auto* spectrum = reinterpret_cast<CObjectOf<CSpectrumVtbl>*>(m_Spectrum.Get());
    CComVariant masses;
    CComVariant intensities;
    LONG count = 0;
    ASSERT_EQ(spectrum->lpVtbl->GetRecalibratedMassIntensityValues(spectrum, SpectrumType_Line, VARIANT_FALSE,
                                                                   &masses, &intensities, &count),
              S_OK);
    EXPECT_EQ(count, 2);
    // Starts at the opposite of the expected answer, so a call that succeeds without writing is
    // noticed.
    VARIANT_BOOL has = VARIANT_TRUE;
    ASSERT_EQ(spectrum->lpVtbl->HasRecalibratedData(spectrum, &has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE);
}

// The rows name one interface that must be answered with S_OK and others that must get S_FALSE.
// The analysis and the spectrum report their first interface, not the extended one that their type
// information describes.
TEST_F(TypeLibrary, EachClassSupportsErrorInfoForOneInterface)
{
    const struct
    {
        IUnknown* object;
        IID supported;
        std::vector<IID> others;
    } cases[] = {
        {m_Analysis.Get(), IID_IMSAnalysis, {IID_IMSAnalysis2, IID_IDispatch}},
        {m_Spectra.Get(), IID_IMSSpectrumCollection, {IID_IDispatch}},
        {m_Spectrum.Get(), IID_IMSSpectrum, {IID_IMSSpectrum2}},
        {m_SpectrumEnumerator.Get(), IID_IMSSpectrumEnumerator, {IID_IEnumVARIANT}},
        {m_Parameters.Get(), IID_IMSSpectrumParameterCollection, {IID_IMSSpectrumCollection}},
        {m_Parameter.Get(), IID_IMSSpectrumParameter, {IID_IDispatch}},
        {m_ParameterEnumerator.Get(), IID_IMSSpectrumParameterEnumerator, {IID_IMSSpectrumEnumerator}},
    };
    for (const auto& c : cases)
    {
        CComPtr<ISupportErrorInfo> support;
        ASSERT_EQ(c.object->QueryInterface(IID_ISupportErrorInfo, support.ReceiveVoid()), S_OK);
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.supported), S_OK) << GuidToString(c.supported);
        // S_FALSE is itself a success code, so the exact value is compared; a test for mere
        // success could not tell the two answers apart.
        for (const IID& other : c.others)
            EXPECT_EQ(support->InterfaceSupportsErrorInfo(other), S_FALSE) << GuidToString(other);
    }
}

// Checks the COM identity rule: whichever interface a client holds, asking it for IUnknown must
// give the same pointer.
TEST_F(TypeLibrary, InterfacesOfOneObjectShareItsIdentity)
{
    const struct
    {
        IUnknown* object;
        std::vector<IID> answered;
        // The enumerators refuse the interfaces named in their own type information; clients reach
        // them through IEnumVARIANT or IDispatch.
        std::vector<IID> refused;
    } cases[] = {
        {m_Analysis.Get(), {IID_IMSAnalysis, IID_IMSAnalysis2, IID_IDispatch}, {IID_IMSSpectrum}},
        {m_Spectrum.Get(), {IID_IMSSpectrum, IID_IMSSpectrum2, IID_IDispatch}, {IID_IMSAnalysis}},
        {m_Spectra.Get(), {IID_IMSSpectrumCollection, IID_IDispatch}, {IID_IEnumVARIANT}},
        {m_Parameter.Get(), {IID_IMSSpectrumParameter, IID_IDispatch}, {IID_IMSSpectrumParameterCollection}},
        {m_SpectrumEnumerator.Get(), {IID_IEnumVARIANT, IID_IDispatch}, {IID_IMSSpectrumEnumerator}},
        {m_ParameterEnumerator.Get(),
         {IID_IEnumVARIANT, IID_IDispatch},
         {IID_IMSSpectrumParameterEnumerator}},
    };
    for (const auto& c : cases)
    {
        CComPtr<IUnknown> identity;
        ASSERT_EQ(c.object->QueryInterface(IID_IUnknown, identity.ReceiveVoid()), S_OK);
        for (const IID& iid : c.answered)
        {
            CComPtr<IUnknown> itf;
            ASSERT_EQ(c.object->QueryInterface(iid, itf.ReceiveVoid()), S_OK) << GuidToString(iid);
            CComPtr<IUnknown> back;
            ASSERT_EQ(itf->QueryInterface(IID_IUnknown, back.ReceiveVoid()), S_OK);
            // Pointers to two interfaces of one object may differ, so the comparison is made
            // between the IUnknown pointers and not with itf.
            EXPECT_EQ(back.Get(), identity.Get()) << GuidToString(iid);
        }
        for (const IID& iid : c.refused)
        {
            CComPtr<IUnknown> itf;
            EXPECT_EQ(c.object->QueryInterface(iid, itf.ReceiveVoid()), E_NOINTERFACE) << GuidToString(iid);
        }
    }
}

} // namespace
