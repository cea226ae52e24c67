// The automation interfaces of the NUVO server as a client compiled from the
// type library sees them: identifiers, enumerations and the dual interfaces
// in COM vtable order (IUnknown's three slots, IDispatch's four, then the
// members in dispatch-table order; no virtual destructor). Nothing of the
// implementation is declared here, so the example client and the tests can
// call the server through this header alone.
#pragma once

#include "platform/com/Interfaces.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

namespace KORU::NUVO
{

using namespace KORU::PLATFORM;

// --- Library, classes and interfaces -------------------------------------

inline constexpr GUID LIBID_NUVO = MakeGuid("8E79B9A2-107E-4E91-A0FF-01F2591103F3");

// The object map in the server writes this identifier a second time, as text in the registrar
// script, and does the same for the two parameter classes below. A changed value has to be changed
// there too, or the registry would name a class that the module does not serve.
inline constexpr CLSID CLSID_MSAnalysis = MakeGuid("012A4BEB-99EC-4A65-A4AF-7D09A20B5034");
// This class and the next three have no entry in the server's object map, so a client cannot
// create them and obtains such objects from the methods of other objects.
inline constexpr CLSID CLSID_MSSpectrumCollection = MakeGuid("F26DE45C-B737-4AA1-A941-CB0C66CA8D6C");
inline constexpr CLSID CLSID_MSSpectrum = MakeGuid("82958EC4-2746-44D9-9E1E-8C25B9036294");
inline constexpr CLSID CLSID_MSSpectrumEnumerator = MakeGuid("FCBDF20B-EB66-401E-A06D-CF8CDE38676A");
inline constexpr CLSID CLSID_MSSpectrumParameterEnumerator = MakeGuid("E68E5C68-E05B-4522-9560-4526756FAFF1");
inline constexpr CLSID CLSID_MSSpectrumParameterCollection = MakeGuid("39913B26-A61D-472F-945F-932F24736CE5");
inline constexpr CLSID CLSID_MSSpectrumParameter = MakeGuid("510C30E5-C631-4DC6-9183-4115B59FD462");

// An interface identifier stands for one fixed vtable layout. Compiled clients call by slot
// position, so inserting, removing or reordering methods under an unchanged identifier makes them
// call the wrong function.
inline constexpr IID IID_IMSAnalysis = MakeGuid("401AFF6A-C542-4B50-8723-58C14BBABE06");
inline constexpr IID IID_IMSAnalysis2 = MakeGuid("E7CCD34E-A463-48D2-B2ED-8363968AB6B6");
inline constexpr IID IID_IMSSpectrumCollection = MakeGuid("C2DA5F65-B1C7-4BB8-BFA9-4C422DDCD2F7");
inline constexpr IID IID_IMSSpectrum = MakeGuid("AC28C948-F617-4E6D-A31E-C1A7A4748C23");
inline constexpr IID IID_IMSSpectrum2 = MakeGuid("EC59B9CC-B802-49C6-915D-E43553452D05");
inline constexpr IID IID_IMSSpectrumEnumerator = MakeGuid("1C165D71-133B-4818-A7D3-2F25DE9154DD");
inline constexpr IID IID_IMSSpectrumParameterCollection = MakeGuid("9CC1CD9A-98D0-45B7-B8DF-CA019CEBD314");
inline constexpr IID IID_IMSSpectrumParameter = MakeGuid("F91CE7AF-A338-467D-8E5F-9D1621254F6A");
inline constexpr IID IID_IMSSpectrumParameterEnumerator = MakeGuid("C98EE3DC-F8DD-4AFF-AFD2-1C8D29AF208E");

// ProgIDs of the three registered classes (each also with ".1").
inline constexpr const char* kProgIdMSAnalysis = "NUVO.MSAnalysis";
// This ProgID belongs to CLSID_MSSpectrumParameterCollection although its text lacks the word
// "Collection". The object map passes the ProgIDs to its scripts as separate literals, so an edit
// here alone does not change what gets registered.
inline constexpr const char* kProgIdMSSpectrumParameters = "NUVO.MSSpectrumParameters";
inline constexpr const char* kProgIdMSSpectrumParameter = "NUVO.MSSpectrumParameter";

// --- Enumerations (32-bit values) ----------------------------------------

enum SpectrumTypes : int32_t
{
    SpectrumType_Line = 0,
    SpectrumType_Profile = 1
};

// The fixed 32-bit base matters because get_Polarity writes through a pointer to this type while
// the dispatch table describes the same result as VT_I4. Another width would make the two disagree
// about the size of the caller's variable.
enum SpectrumPolarity : int32_t
{
    IonPolarity_Positive = 0,
    IonPolarity_Negative = 1,
    // Unknown is 255 and not 0, so a variable that was merely zeroed reads as
    // IonPolarity_Positive. Test for this value explicitly.
    IonPolarity_Unknown = 255
};

enum FragmentationModes : int32_t
{
    FragMode_Off = 0,
    FragMode_CID = 1,
    FragMode_ETD = 2,
    // The modes are plain numbers and not bit flags. This 3 equals FragMode_CID | FragMode_ETD
    // only by arithmetic, and 5 is FragMode_ISCID, not a mix of 4 and 1, so compare whole values.
    FragMode_CIDETD_CID = 3,
    FragMode_CIDETD_ETD = 4,
    FragMode_ISCID = 5,
    FragMode_ECD = 6,
    FragMode_IRMPD = 7,
    FragMode_PTR = 8,
    FragMode_Unknown = 255
};

enum InstrumentFamily : int32_t
{
    InstrumentFamily_Alder = 0,
    InstrumentFamily_Birch = 1,
    InstrumentFamily_BirchQ = 2,
    InstrumentFamily_Sorrel = 3,
    InstrumentFamily_SorrelQ = 4,
    InstrumentFamily_Larch = 5,
    InstrumentFamily_Rowan = 6,
    InstrumentFamily_Vireo = 7,
    InstrumentFamily_Unknown = 255
};

// No signature below uses this type. GetIsolationData describes its pIsolationModi array as 32-bit
// integers, so a client compares the elements with these values as numbers.
enum IsolationModes : int32_t
{
    IsolMode_Off = 0,
    IsolMode_On = 1,
    IsolMode_Unknown = 255
};

// --- Interfaces -----------------------------------------------------------

class IMSSpectrumCollection;
class IMSSpectrumParameterCollection;

// The trailing numbers are dispatch identifiers. Seven inherited slots come first, so counting
// from 0 member n sits in slot n + 6: get_MSSpectrumCollection in 7 and Refresh in 17.
class IMSAnalysis : public IDispatch
{
public:
    virtual HRESULT get_MSSpectrumCollection(IMSSpectrumCollection** pVal) = 0; // 1
    virtual HRESULT Open(BSTR DataFilePath) = 0;                                // 2
    virtual HRESULT get_OperatorName(BSTR* pVal) = 0;                           // 3
    virtual HRESULT get_AnalysisName(BSTR* pVal) = 0;                           // 4
    // DATE is a floating-point count of days from 30 December 1899, with the time of day as the
    // fraction: 1.5 is noon on 31 December 1899.
    virtual HRESULT get_AnalysisDateTime(DATE* pVal) = 0;                       // 5
    virtual HRESULT get_AnalysisDateTimeIsoString(BSTR* pVal) = 0;              // 6
    virtual HRESULT get_SampleName(BSTR* pVal) = 0;                             // 7
    virtual HRESULT get_MethodName(BSTR* pVal) = 0;                             // 8
    virtual HRESULT get_InstrumentFamily(InstrumentFamily* pVal) = 0;           // 9
    virtual HRESULT get_InstrumentDescription(BSTR* pVal) = 0;                  // 10
    virtual HRESULT Refresh() = 0;                                              // 11

protected:
    // Being protected and not virtual, the destructor stops clients from deleting through the
    // interface pointer, so they have to call Release, and it adds no slot to the vtable.
    ~IMSAnalysis() = default;
};

// The new members follow the eleven inherited ones, in slots 18 to 20 counted from 0. One more
// virtual method in IMSAnalysis would move all three.
class IMSAnalysis2 : public IMSAnalysis
{
public:
    virtual HRESULT get_AnalysisDescription(BSTR* pVal) = 0;               // 12
    // pIn is input despite being a pointer: the dispatch table marks it as a by-reference input,
    // and the caller keeps ownership of the string.
    virtual HRESULT HasAnalysisData(BSTR* pIn, VARIANT_BOOL* bReturn) = 0; // 13
    virtual HRESULT GetAnalysisData(BSTR* pIn, VARIANT* pReturn) = 0;      // 14

protected:
    ~IMSAnalysis2() = default;
};

class IMSSpectrum;

class IMSSpectrumCollection : public IDispatch
{
public:
    virtual HRESULT get_Count(LONG* pVal) = 0;                    // 1
    // This is the second member in the vtable, yet its identifier is the reserved DISPID_NEWENUM
    // (-4) that For Each loops ask for. Slot order therefore cannot be read from the identifiers.
    virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;            // DISPID_NEWENUM
    virtual HRESULT get_Item(LONG index, IMSSpectrum** pVal) = 0; // DISPID_VALUE

protected:
    ~IMSSpectrumCollection() = default;
};

class IMSSpectrum : public IDispatch
{
public:
    virtual HRESULT GetMassIntensityValues(SpectrumTypes spectrumType, VARIANT* pMasses,
                                           VARIANT* pIntensities,
                                           LONG* ElemCount) = 0;                                          // 1
    virtual HRESULT get_MSMSStage(LONG* pVal) = 0;                                                        // 2
    virtual HRESULT get_MSSpectrumParameterCollection(IMSSpectrumParameterCollection** pVal) = 0;         // 3
    virtual HRESULT get_RetentionTime(DOUBLE* pVal) = 0;                                                  // 4
    // The masses come back in a VARIANT but the modes as a bare array pointer. Under the COM rule
    // for output parameters the caller owns both and frees them with VariantClear and
    // SafeArrayDestroy.
    virtual HRESULT GetIsolationData(VARIANT* pMasses, SAFEARRAY** pIsolationModi, LONG* pDataCount) = 0; // 5
    virtual HRESULT GetFragmentationData(VARIANT* pMasses, SAFEARRAY** pFragmentationModi,
                                         LONG* pDataCount) = 0;   // 6
    virtual HRESULT get_Polarity(SpectrumPolarity* Polarity) = 0; // 7

protected:
    ~IMSSpectrum() = default;
};

class IMSSpectrum2 : public IMSSpectrum
{
public:
    virtual HRESULT HasSpecType(SpectrumTypes spectrumType, VARIANT_BOOL* hasSpectrumType) = 0; // 8
    // A VARIANT_BOOL is true as -1 (VARIANT_TRUE), not 1, so callers should pass that constant for
    // accessRecalibratedData.
    virtual HRESULT GetRecalibratedMassIntensityValues(SpectrumTypes spectrumType,
                                                       VARIANT_BOOL accessRecalibratedData, VARIANT* pMasses,
                                                       VARIANT* pIntensities, LONG* ElemCount) = 0; // 9
    virtual HRESULT HasRecalibratedData(VARIANT_BOOL* HasRecalibratedData) = 0;                     // 10

protected:
    ~IMSSpectrum2() = default;
};

// Identifiers run from 2 to 5 while the methods fill slots 7 to 10, so here the slot is the
// identifier plus 5.
class IMSSpectrumEnumerator : public IDispatch
{
public:
    virtual HRESULT Next(ULONG celt, VARIANT* rgelt, ULONG* pceltFetched) = 0; // 2
    virtual HRESULT Skip(ULONG celt) = 0;                                      // 3
    virtual HRESULT Reset() = 0;                                               // 4
    virtual HRESULT Clone(IMSSpectrumEnumerator** ppEnum) = 0;                 // 5

protected:
    ~IMSSpectrumEnumerator() = default;
};

class IMSSpectrumParameter;

class IMSSpectrumParameterCollection : public IDispatch
{
public:
    virtual HRESULT get_Count(LONG* pVal) = 0;                                // 1
    virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;                        // DISPID_NEWENUM
    // Passing a VARIANT by value lets one member accept a name or a number, where the spectrum
    // collection takes only a LONG.
    virtual HRESULT get_Item(VARIANT index, IMSSpectrumParameter** pVal) = 0; // DISPID_VALUE

protected:
    ~IMSSpectrumParameterCollection() = default;
};

class IMSSpectrumParameter : public IDispatch
{
public:
    virtual HRESULT get_GroupName(BSTR* pVal) = 0;         // 1
    virtual HRESULT get_ParameterName(BSTR* pVal) = 0;     // 2
    virtual HRESULT get_ParameterUnit(BSTR* pVal) = 0;     // 3
    virtual HRESULT get_ParameterValue(VARIANT* pVal) = 0; // 4

protected:
    ~IMSSpectrumParameter() = default;
};

class IMSSpectrumParameterEnumerator : public IDispatch
{
public:
    virtual HRESULT Next(ULONG celt, VARIANT* rgelt, ULONG* pceltFetched) = 0; // 2
    virtual HRESULT Skip(ULONG celt) = 0;                                      // 3
    virtual HRESULT Reset() = 0;                                               // 4
    // Only the pointer type of Clone sets this interface apart from IMSSpectrumEnumerator, which
    // is why one template can describe both in the type library.
    virtual HRESULT Clone(IMSSpectrumParameterEnumerator** ppEnum) = 0;        // 5

protected:
    ~IMSSpectrumParameterEnumerator() = default;
};

} // namespace KORU::NUVO
