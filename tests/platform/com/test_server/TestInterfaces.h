// The interfaces of the test server as a client sees them: the vtable
// layout and identifiers, nothing of the implementation.
#pragma once

#include "platform/com/Interfaces.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

namespace KORU::TESTSERVER
{

using namespace KORU::PLATFORM;

inline constexpr IID IID_ITestCalculator = MakeGuid("52486D75-56E9-45B2-B514-D0B94A23363D");
inline constexpr IID IID_ITestCalculator2 = MakeGuid("CF8D62EA-EFA4-45AD-817C-C219CA706C03");
inline constexpr CLSID CLSID_TestCalculator = MakeGuid("81FE4659-97A6-45B3-9005-BB17345C883A");
inline constexpr GUID LIBID_TestLibrary = MakeGuid("3EBA9F76-5F35-4852-8832-9AC1BA1F6A6D");

inline constexpr const char* kProgId = "KoruTest.Calculator";
inline constexpr const char* kVersionedProgId = "KoruTest.Calculator.1";

class ITestCalculator : public IDispatch
{
public:
    // DISPID 1: the sum.
    virtual HRESULT Add(LONG a, LONG b, LONG* result) = 0;
    // DISPID 2: a text property.
    virtual HRESULT get_Name(BSTR* pVal) = 0;
    virtual HRESULT put_Name(BSTR newVal) = 0;
    // DISPID 3: whether the text pName points at equals the name.
    virtual HRESULT HasName(BSTR* pName, VARIANT_BOOL* result) = 0;
    // DISPID 4: pValues receives 0.5, 1.5, ... as VT_ARRAY of VT_R8,
    // pSquares 0, 1, 4, ... as a SAFEARRAY of VT_I4; the result is count.
    // A negative count fails with E_INVALIDARG and error information.
    virtual HRESULT Range(LONG count, VARIANT* pValues, SAFEARRAY** pSquares, LONG* total) = 0;
    // DISPID 5: sets error information with the description and returns
    // code.
    virtual HRESULT Fail(BSTR description, LONG code) = 0;
    // DISPID 6: the object itself.
    virtual HRESULT get_Self(ITestCalculator** pVal) = 0;
    // DISPID 0: a copy of the value as passed (by-reference forms
    // dereferenced), and its type tag in pType.
    virtual HRESULT Echo(VARIANT value, LONG* pType, VARIANT* pResult) = 0;

protected:
    ~ITestCalculator() = default;
};

class ITestCalculator2 : public ITestCalculator
{
public:
    // DISPID 7: twice the value.
    virtual HRESULT Twice(DOUBLE value, DOUBLE* result) = 0;

protected:
    ~ITestCalculator2() = default;
};

} // namespace KORU::TESTSERVER
