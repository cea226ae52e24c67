/*
 * Describes the nine dual interfaces as data, so that calls by name or dispatch identifier can be
 * matched to the C++ methods. Each table ties an interface identifier to entries that join a
 * method pointer with its identifier, call kind, name, parameter types and help text. Tables of
 * extended interfaces point to the table of their base, and the two enumerators share one member
 * template. NuvoTypeLibrary gathers all tables under the library's identity, and the server hands
 * that object to the COM module while it loads. Everything is built on first call and then only
 * read, so the returned references can be kept.
 */
#include "automation/com/NuvoTypeLibrary.h"

#include "automation/com/NuvoInterfaces.h"

namespace KORU::NUVO
{

// In each entry the descriptors follow the C++ parameters one for one and name the pointed-to type
// for outputs: Open(BSTR) has one VT_BSTR input, and get_OperatorName(BSTR*) a VT_BSTR result.
// RetVal marks the pointer that a script receives as the value of the call. Renaming a method in
// the interface breaks the build here, but the name text is a separate literal and has to be kept
// in step by hand.
const CInterfaceTable& IMSAnalysisTable()
{
    // A function-local static is needed because the server's global application object asks for
    // the tables while the library loads. A namespace-scope table in this file might not be
    // constructed yet at that moment, as the order between source files is not fixed. The language
    // also makes the first call thread-safe.
    static const CInterfaceTable table(
        "IMSAnalysis", IID_IMSAnalysis, "IMSAnalysis Interface",
        {
            DispMember<&IMSAnalysis::get_MSSpectrumCollection>(1, INVOKE_PROPERTYGET, "MSSpectrumCollection",
                                                               {RetVal(VT_DISPATCH, "pVal")},
                                                               "property MSSpectrumCollection"),
            DispMember<&IMSAnalysis::Open>(2, INVOKE_FUNC, "Open", {In(VT_BSTR, "DataFilePath")},
                                           "method Open"),
            DispMember<&IMSAnalysis::get_OperatorName>(3, INVOKE_PROPERTYGET, "OperatorName",
                                                       {RetVal(VT_BSTR, "pVal")}, "property OperatorName"),
            DispMember<&IMSAnalysis::get_AnalysisName>(4, INVOKE_PROPERTYGET, "AnalysisName",
                                                       {RetVal(VT_BSTR, "pVal")}, "property AnalysisName"),
            DispMember<&IMSAnalysis::get_AnalysisDateTime>(5, INVOKE_PROPERTYGET, "AnalysisDateTime",
                                                           {RetVal(VT_DATE, "pVal")},
                                                           "property AnalysisDateTime"),
            DispMember<&IMSAnalysis::get_AnalysisDateTimeIsoString>(
                6, INVOKE_PROPERTYGET, "AnalysisDateTimeIsoString", {RetVal(VT_BSTR, "pVal")},
                "property AnalysisDateTimeIsoString"),
            DispMember<&IMSAnalysis::get_SampleName>(7, INVOKE_PROPERTYGET, "SampleName",
                                                     {RetVal(VT_BSTR, "pVal")}, "property SampleName"),
            DispMember<&IMSAnalysis::get_MethodName>(8, INVOKE_PROPERTYGET, "MethodName",
                                                     {RetVal(VT_BSTR, "pVal")}, "property MethodName"),
            DispMember<&IMSAnalysis::get_InstrumentFamily>(9, INVOKE_PROPERTYGET, "InstrumentFamily",
                                                           {RetVal(VT_I4, "pVal")},
                                                           "property InstrumentFamily"),
            DispMember<&IMSAnalysis::get_InstrumentDescription>(
                10, INVOKE_PROPERTYGET, "InstrumentDescription", {RetVal(VT_BSTR, "pVal")},
                "property InstrumentDescription"),
            DispMember<&IMSAnalysis::Refresh>(11, INVOKE_FUNC, "Refresh", {}, "method Refresh"),
        });
    return table;
}

// Identifiers continue at 12 because the base table uses 1 to 11 and both sets answer through one
// IDispatch. A repeated number would make a call by identifier ambiguous. Calling
// IMSAnalysisTable() for the last argument completes the base table before this one is
// constructed, so the stored pointer refers to a finished object that is also destroyed later.
const CInterfaceTable& IMSAnalysis2Table()
{
    // The two data methods are described as properties in the library.
    static const CInterfaceTable table(
        "IMSAnalysis2", IID_IMSAnalysis2, "IMSAnalysis2 Interface",
        {
            DispMember<&IMSAnalysis2::get_AnalysisDescription>(12, INVOKE_PROPERTYGET, "AnalysisDescription",
                                                               {RetVal(VT_BSTR, "pVal")},
                                                               "property AnalysisDescription"),
            DispMember<&IMSAnalysis2::HasAnalysisData>(13, INVOKE_FUNC, "HasAnalysisData",
                                                       {InRef(VT_BSTR, "pIn"), RetVal(VT_BOOL, "bReturn")},
                                                       "property HasAnalysisData"),
            DispMember<&IMSAnalysis2::GetAnalysisData>(14, INVOKE_FUNC, "GetAnalysisData",
                                                       {InRef(VT_BSTR, "pIn"), RetVal(VT_VARIANT, "pReturn")},
                                                       "property GetAnalysisData"),
        },
        &IMSAnalysisTable());
    return table;
}

// Item carries DISPID_VALUE (0), which makes it the default member: a script may write spectra(3)
// for spectra.Item(3). Count and _NewEnum take no input, and none of the three has a property-put
// entry, so the collection is read-only to clients.
const CInterfaceTable& IMSSpectrumCollectionTable()
{
    static const CInterfaceTable table(
        "IMSSpectrumCollection", IID_IMSSpectrumCollection, "IMSSpectrumCollection Interface",
        {
            DispMember<&IMSSpectrumCollection::get_Count>(1, INVOKE_PROPERTYGET, "Count",
                                                          {RetVal(VT_I4, "pVal")}, "property Count"),
            DispMember<&IMSSpectrumCollection::get__NewEnum>(DISPID_NEWENUM, INVOKE_PROPERTYGET, "_NewEnum",
                                                             {RetVal(VT_UNKNOWN, "pVal")},
                                                             "property _NewEnum"),
            DispMember<&IMSSpectrumCollection::get_Item>(DISPID_VALUE, INVOKE_PROPERTYGET, "Item",
                                                         {In(VT_I4, "index"), RetVal(VT_DISPATCH, "pVal")},
                                                         "property Item"),
        });
    return table;
}

// Methods with several outputs give their element count as the result and the arrays through the
// Out parameters. A script thus writes n = s.GetMassIntensityValues(0, masses, intensities), with
// three arguments for a C++ method of four.
const CInterfaceTable& IMSSpectrumTable()
{
    // Help strings are descriptive text and need not match the member: "method GetXYValues"
    // belongs to GetMassIntensityValues. Clients look members up by the name in the third
    // argument, so changing that text breaks scripts, while the help string does not take part in
    // a call. VT_ARRAY | VT_I4 stands for the SAFEARRAY** parameters, whose elements are 32-bit
    // integers.
    static const CInterfaceTable table(
        "IMSSpectrum", IID_IMSSpectrum, "IMSSpectrum Interface",
        {
            DispMember<&IMSSpectrum::GetMassIntensityValues>(
                1, INVOKE_FUNC, "GetMassIntensityValues",
                {In(VT_I4, "spectrumType"), Out(VT_VARIANT, "pMasses"), Out(VT_VARIANT, "pIntensities"),
                 RetVal(VT_I4, "ElemCount")},
                "method GetXYValues"),
            DispMember<&IMSSpectrum::get_MSMSStage>(2, INVOKE_PROPERTYGET, "MSMSStage",
                                                    {RetVal(VT_I4, "pVal")}, "property MSMSStage"),
            DispMember<&IMSSpectrum::get_MSSpectrumParameterCollection>(
                3, INVOKE_PROPERTYGET, "MSSpectrumParameterCollection", {RetVal(VT_DISPATCH, "pVal")},
                "property MSSpectrumParameterCollection"),
            DispMember<&IMSSpectrum::get_RetentionTime>(4, INVOKE_PROPERTYGET, "RetentionTime",
                                                        {RetVal(VT_R8, "pVal")}, "property RetentionTime"),
            DispMember<&IMSSpectrum::GetIsolationData>(5, INVOKE_FUNC, "GetIsolationData",
                                                       {Out(VT_VARIANT, "pMasses"),
                                                        Out(VT_ARRAY | VT_I4, "pIsolationModi"),
                                                        RetVal(VT_I4, "pDataCount")},
                                                       "method Isolation Data"),
            DispMember<&IMSSpectrum::GetFragmentationData>(6, INVOKE_FUNC, "GetFragmentationData",
                                                           {Out(VT_VARIANT, "pMasses"),
                                                            Out(VT_ARRAY | VT_I4, "pFragmentationModi"),
                                                            RetVal(VT_I4, "pDataCount")},
                                                           "method Fragmentation Data"),
            DispMember<&IMSSpectrum::get_Polarity>(7, INVOKE_PROPERTYGET, "Polarity",
                                                   {RetVal(VT_I4, "Polarity")}, "property Polarity"),
        });
    return table;
}

// Identifiers 8 to 10 follow the 1 to 7 of IMSSpectrumTable, which is linked as the base. Without
// that link the table would describe only the three added methods, and the inherited ones could
// not be found through it.
const CInterfaceTable& IMSSpectrum2Table()
{
    // GetRecalibratedMassIntensityValues repeats the layout of GetMassIntensityValues with one
    // Boolean input in second place. The descriptors have to keep that position, because they are
    // matched to the C++ parameters by order and not by name.
    static const CInterfaceTable table(
        "IMSSpectrum2", IID_IMSSpectrum2, "IMSSpectrum2 Interface",
        {
            DispMember<&IMSSpectrum2::HasSpecType>(
                8, INVOKE_FUNC, "HasSpecType",
                {In(VT_I4, "spectrumType"), RetVal(VT_BOOL, "hasSpectrumType")}, "method Has Spectrum Type"),
            DispMember<&IMSSpectrum2::GetRecalibratedMassIntensityValues>(
                9, INVOKE_FUNC, "GetRecalibratedMassIntensityValues",
                {In(VT_I4, "spectrumType"), In(VT_BOOL, "accessRecalibratedData"), Out(VT_VARIANT, "pMasses"),
                 Out(VT_VARIANT, "pIntensities"), RetVal(VT_I4, "ElemCount")},
                "method GetRecalibratedXYValues"),
            DispMember<&IMSSpectrum2::HasRecalibratedData>(10, INVOKE_FUNC, "HasRecalibratedData",
                                                           {RetVal(VT_BOOL, "HasRecalibratedData")},
                                                           "method HasRecalibratedData"),
        },
        &IMSSpectrumTable());
    return table;
}

namespace
{

// The four members shared by both enumerators. In Next the middle
// parameter is [out] and the third carries no direction attribute.
template <class Itf> std::vector<PLATFORM::CDispMember> EnumeratorMembers()
{
    // The identifiers start at 2, so 1 stays unassigned in both enumerators. Clone is described as
    // VT_DISPATCH for either interface, since both derive from IDispatch, although the C++ pointer
    // types differ. The vector is returned by value and its entries are copied from the braced
    // list, so CDispMember has to stay copyable.
    return {
        DispMember<&Itf::Next>(2, INVOKE_FUNC, "Next",
                               {In(VT_UI4, "celt"), Out(VT_VARIANT, "rgelt"), Ref(VT_UI4, "pceltFetched")},
                               "method Next"),
        DispMember<&Itf::Skip>(3, INVOKE_FUNC, "Skip", {In(VT_UI4, "celt")}, "method Skip"),
        DispMember<&Itf::Reset>(4, INVOKE_FUNC, "Reset", {}, "method Reset"),
        DispMember<&Itf::Clone>(5, INVOKE_FUNC, "Clone", {RetVal(VT_DISPATCH, "ppEnum")}, "method Clone"),
    };
}

} // namespace

// Both enumerator tables have equal names and identifiers and differ in the method pointers bound
// by the template argument. An edit to EnumeratorMembers therefore changes the two interfaces
// together.
const CInterfaceTable& IMSSpectrumEnumeratorTable()
{
    static const CInterfaceTable table("IMSSpectrumEnumerator", IID_IMSSpectrumEnumerator,
                                       "IMSSpectrumEnumerator Interface",
                                       EnumeratorMembers<IMSSpectrumEnumerator>());
    return table;
}

// Unlike the spectrum collection, Item takes its index as VT_VARIANT, so a string reaches the
// method unconverted and can be used as a name. Describing it as VT_I4 would contradict the
// by-value VARIANT in the C++ signature.
const CInterfaceTable& IMSSpectrumParameterCollectionTable()
{
    static const CInterfaceTable table(
        "IMSSpectrumParameterCollection", IID_IMSSpectrumParameterCollection,
        "IMSSpectrumParameterCollection Interface",
        {
            DispMember<&IMSSpectrumParameterCollection::get_Count>(1, INVOKE_PROPERTYGET, "Count",
                                                                   {RetVal(VT_I4, "pVal")}, "property Count"),
            DispMember<&IMSSpectrumParameterCollection::get__NewEnum>(
                DISPID_NEWENUM, INVOKE_PROPERTYGET, "_NewEnum", {RetVal(VT_UNKNOWN, "pVal")},
                "property _NewEnum"),
            DispMember<&IMSSpectrumParameterCollection::get_Item>(
                DISPID_VALUE, INVOKE_PROPERTYGET, "Item",
                {In(VT_VARIANT, "index"), RetVal(VT_DISPATCH, "pVal")}, "property Item"),
        });
    return table;
}

// All four members are property reads, so a parameter cannot be changed through this interface.
// ParameterValue is the one typed VT_VARIANT, because its type may differ from parameter to
// parameter, while the other three are strings.
const CInterfaceTable& IMSSpectrumParameterTable()
{
    static const CInterfaceTable table(
        "IMSSpectrumParameter", IID_IMSSpectrumParameter, "IMSSpectrumParameter Interface",
        {
            DispMember<&IMSSpectrumParameter::get_GroupName>(1, INVOKE_PROPERTYGET, "GroupName",
                                                             {RetVal(VT_BSTR, "pVal")}, "property GroupName"),
            DispMember<&IMSSpectrumParameter::get_ParameterName>(
                2, INVOKE_PROPERTYGET, "ParameterName", {RetVal(VT_BSTR, "pVal")}, "property ParameterName"),
            DispMember<&IMSSpectrumParameter::get_ParameterUnit>(
                3, INVOKE_PROPERTYGET, "ParameterUnit", {RetVal(VT_BSTR, "pVal")}, "property ParameterUnit"),
            DispMember<&IMSSpectrumParameter::get_ParameterValue>(4, INVOKE_PROPERTYGET, "ParameterValue",
                                                                  {RetVal(VT_VARIANT, "pVal")},
                                                                  "property ParameterValue"),
        });
    return table;
}

const CInterfaceTable& IMSSpectrumParameterEnumeratorTable()
{
    // The template argument has to name the same interface as the identifier beside it. The other
    // enumerator would also compile here, but the entries would then carry method pointers of an
    // unrelated class.
    static const CInterfaceTable table("IMSSpectrumParameterEnumerator", IID_IMSSpectrumParameterEnumerator,
                                       "IMSSpectrumParameterEnumerator Interface",
                                       EnumeratorMembers<IMSSpectrumParameterEnumerator>());
    return table;
}

// The first call builds all nine tables. The server makes it inside the constructor of its
// application object, so this static is finished before that object is, and by the language's
// reverse order of destruction it outlives the object's destructor, which shuts the COM module
// down.
const CTypeLibraryInfo& NuvoTypeLibrary()
{
    // The two numbers after the name are the major and minor version, 1.0. The library stores
    // addresses and not copies of the tables, which is sound because each is a static that was
    // completed before this object. An interface added to the header also needs its table listed
    // here, or the library will not describe it.
    static const CTypeLibraryInfo library{
        LIBID_NUVO,
        "NUVO",
        1,
        0,
        "Koru.TarvelRexo.MS 1.0 Type Library",
        {&IMSAnalysisTable(), &IMSAnalysis2Table(), &IMSSpectrumCollectionTable(), &IMSSpectrumTable(),
         &IMSSpectrum2Table(), &IMSSpectrumEnumeratorTable(), &IMSSpectrumParameterCollectionTable(),
         &IMSSpectrumParameterTable(), &IMSSpectrumParameterEnumeratorTable()}};
    return library;
}

} // namespace KORU::NUVO
