// The test server: one creatable, aggregatable class with a dual interface
// described by interface tables, registered by a registrar script.
#include "TestInterfaces.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComClient.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/server/ComModule.h"
#include "platform/com/server/ComObject.h"
#include "platform/com/server/DispatchImpl.h"
#include "platform/com/server/ServerExports.h"

namespace KORU::TESTSERVER
{

namespace
{

// Built on first use, so Calculator2Table and TypeLibrary can call it during static initialisation
// without depending on the order of definitions. The returned reference stays valid until the
// program's statics are destroyed. Identifier 2 appears twice, which is allowed because one entry
// reads the property and the other writes it.
const CInterfaceTable& CalculatorTable()
{
    static const CInterfaceTable table(
        "ITestCalculator", IID_ITestCalculator, "ITestCalculator Interface",
        {
            DispMember<&ITestCalculator::Add>(1, INVOKE_FUNC, "Add",
                                              {In(VT_I4, "a"), In(VT_I4, "b"), RetVal(VT_I4, "result")},
                                              "method Add"),
            DispMember<&ITestCalculator::get_Name>(2, INVOKE_PROPERTYGET, "Name", {RetVal(VT_BSTR, "pVal")},
                                                   "property Name"),
            DispMember<&ITestCalculator::put_Name>(2, INVOKE_PROPERTYPUT, "Name", {In(VT_BSTR, "newVal")},
                                                   "property Name"),
            DispMember<&ITestCalculator::HasName>(3, INVOKE_FUNC, "HasName",
                                                  {InRef(VT_BSTR, "pName"), RetVal(VT_BOOL, "result")}),
            DispMember<&ITestCalculator::Range>(4, INVOKE_FUNC, "Range",
                                                {In(VT_I4, "count"), Out(VT_VARIANT, "pValues"),
                                                 Out(VT_ARRAY | VT_I4, "pSquares"), RetVal(VT_I4, "total")}),
            DispMember<&ITestCalculator::Fail>(5, INVOKE_FUNC, "Fail",
                                               {In(VT_BSTR, "description"), In(VT_I4, "code")}),
            DispMember<&ITestCalculator::get_Self>(6, INVOKE_PROPERTYGET, "Self",
                                                   {RetVal(VT_DISPATCH, "pVal")}),
            DispMember<&ITestCalculator::Echo>(
                DISPID_VALUE, INVOKE_FUNC, "Echo",
                {In(VT_VARIANT, "value"), Out(VT_I4, "pType"), RetVal(VT_VARIANT, "pResult")}),
        });
    return table;
}

// Lists just the added method and takes the rest from the base table. Identifiers given here must
// not clash with those of the base for the same kind of call, or the constructor throws
// CComTableError.
const CInterfaceTable& Calculator2Table()
{
    static const CInterfaceTable table(
        "ITestCalculator2", IID_ITestCalculator2, "ITestCalculator2 Interface",
        {DispMember<&ITestCalculator2::Twice>(7, INVOKE_FUNC, "Twice",
                                              {In(VT_R8, "value"), RetVal(VT_R8, "result")}, "method Twice")},
        &CalculatorTable());
    return table;
}

// The calculator object itself. It implements the vtable methods directly, while IDispatchImpl is
// given Calculator2Table as the description of the same methods for calls by identifier. A change
// to a signature therefore needs a matching change in the table.
class CTestCalculator : public CComObjectRootBase,
                        public ISupportErrorInfoImpl<&IID_ITestCalculator>,
                        public IDispatchImpl<ITestCalculator2, &Calculator2Table>
{
public:
    // The first three identifiers lead to the same ITestCalculator2 base, because ITestCalculator
    // and IDispatch are the leading parts of its vtable. The map is returned as a bare pointer
    // without a length, so the empty entry at the end has to stay last.
    static const CInterfaceEntry* GetInterfaceMap()
    {
        static const CInterfaceEntry map[] = {
            InterfaceEntry<CTestCalculator, ITestCalculator2>(IID_ITestCalculator2),
            InterfaceEntry<CTestCalculator, ITestCalculator2>(IID_ITestCalculator),
            InterfaceEntry<CTestCalculator, ITestCalculator2>(IID_IDispatch),
            InterfaceEntry<CTestCalculator, ISupportErrorInfo>(IID_ISupportErrorInfo),
            {}};
        return map;
    }

    HRESULT Add(LONG a, LONG b, LONG* result) override
    {
        // The sum is formed in 64 bits because overflow of a signed 32-bit addition is undefined.
        // Narrowed again it wraps: 2147483647 + 1 becomes -2147483648.
        if (result == nullptr)
            return E_POINTER;
        *result = static_cast<LONG>(static_cast<int64_t>(a) + b);
        return S_OK;
    }

    HRESULT get_Name(BSTR* pVal) override
    {
        // The caller receives a string of its own and has to free it.
        if (pVal == nullptr)
            return E_POINTER;
        *pVal = m_name.Copy();
        return S_OK;
    }

    HRESULT put_Name(BSTR newVal) override
    {
        // The text is copied, so the caller keeps ownership of newVal.
        m_name = CComBSTR(BstrView(newVal));
        return S_OK;
    }

    HRESULT HasName(BSTR* pName, VARIANT_BOOL* result) override
    {
        // Both pointers are checked before either is used. VARIANT_TRUE is -1 and not 1, so the
        // result of the comparison is mapped and not assigned directly.
        if (pName == nullptr || result == nullptr)
            return E_POINTER;
        *result = BstrView(*pName) == m_name.View() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    HRESULT Range(LONG count, VARIANT* pValues, SAFEARRAY** pSquares, LONG* total) override
    {
        if (pValues == nullptr || pSquares == nullptr || total == nullptr)
            return E_POINTER;
        // This has to come before the casts to ULONG below, where -1 would turn into a request for
        // 4294967295 elements.
        if (count < 0)
            return Report(u"count must not be negative", E_INVALIDARG);
        SAFEARRAY* values = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(count));
        SAFEARRAY* squares = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(count));
        if (values == nullptr || squares == nullptr)
        {
            // Either creation may have failed alone. Destroying a null array succeeds, so both can
            // be passed without asking which one exists.
            SafeArrayDestroy(values);
            SafeArrayDestroy(squares);
            return E_OUTOFMEMORY;
        }
        // A count of 3 gives the values 0.5, 1.5, 2.5 and the squares 0, 1, 4. A count of 0 skips
        // the loop and hands out two empty arrays.
        for (LONG i = 0; i < count; ++i)
        {
            double value = i + 0.5;
            LONG square = i * i;
            SafeArrayPutElement(values, &i, &value);
            SafeArrayPutElement(squares, &i, &square);
        }
        // pValues is a pure output, so its old content is not released but overwritten. From here
        // both arrays belong to the caller.
        VariantInit(pValues);
        pValues->vt = VT_ARRAY | VT_R8;
        pValues->parray = values;
        *pSquares = squares;
        *total = count;
        return S_OK;
    }

    // The code is returned unchanged, whether or not it stands for a failure.
    HRESULT Fail(BSTR description, LONG code) override { return Report(description, code); }

    HRESULT get_Self(ITestCalculator** pVal) override
    {
        // The pointer handed out carries a reference of its own, which the caller must release.
        if (pVal == nullptr)
            return E_POINTER;
        *pVal = static_cast<ITestCalculator2*>(this);
        (*pVal)->AddRef();
        return S_OK;
    }

    HRESULT Echo(VARIANT value, LONG* pType, VARIANT* pResult) override
    {
        if (pType == nullptr || pResult == nullptr)
            return E_POINTER;
        *pType = value.vt;
        // VariantCopyInd clears its destination first, so an uninitialised variant could make it
        // free a random pointer. The tag was stored before the copy and keeps its by-reference
        // flag: a VT_BYREF | VT_I4 argument reports that tag, while the result is a plain VT_I4.
        VariantInit(pResult);
        return VariantCopyInd(pResult, &value);
    }

    HRESULT Twice(DOUBLE value, DOUBLE* result) override
    {
        if (result == nullptr)
            return E_POINTER;
        *result = 2 * value;
        return S_OK;
    }

private:
    // Leaves error information for the caller, with the source registered
    // for the class, and returns the code.
    static HRESULT Report(const OLECHAR* description, HRESULT code)
    {
        // Steps that fail here are skipped and the code is returned all the same, so trouble with
        // the description never replaces the original error.
        CComPtr<ICreateErrorInfo> create;
        if (SUCCEEDED(CreateErrorInfo(create.Receive())))
        {
            create->SetGUID(IID_ITestCalculator);
            LPOLESTR progId = nullptr;
            // The name comes from the registration of the class; without one the source stays
            // unset. The string is allocated for the caller and freed right after SetSource.
            if (SUCCEEDED(ProgIDFromCLSID(CLSID_TestCalculator, &progId)))
            {
                create->SetSource(progId);
                CoTaskMemFree(progId);
            }
            create->SetDescription(const_cast<LPOLESTR>(description));
            CComPtr<IErrorInfo> info;
            // The object is filled through ICreateErrorInfo, but the slot of the thread takes an
            // IErrorInfo, hence the query.
            if (SUCCEEDED(create.QueryInterface(IID_IErrorInfo, info)))
                SetErrorInfo(0, info.Get());
        }
        return code;
    }

    CComBSTR m_name;
};

// The identifiers repeat CLSID_TestCalculator and LIBID_TestLibrary as text, and the names repeat
// kProgId and kVersionedProgId, so a change has to be made in both places. The different case of
// the hexadecimal digits does not matter. NoRemove protects the CLSID key shared with other
// servers, and MODULE is filled in when the script runs.
const char* const kScript = R"(HKCR
{
    KoruTest.Calculator.1 = s 'Calculator Class'
    {
        CLSID = s '{81FE4659-97A6-45b3-9005-BB17345C883A}'
    }
    KoruTest.Calculator = s 'Calculator Class'
    {
        CLSID = s '{81FE4659-97A6-45b3-9005-BB17345C883A}'
        CurVer = s 'KoruTest.Calculator.1'
    }
    NoRemove CLSID
    {
        ForceRemove {81FE4659-97A6-45b3-9005-BB17345C883A} = s 'Calculator Class'
        {
            ProgID = s 'KoruTest.Calculator.1'
            VersionIndependentProgID = s 'KoruTest.Calculator'
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'TypeLib' = s '{3EBA9F76-5F35-4852-8832-9AC1BA1F6A6D}'
        }
    }
}
)";

// Refers to both interface tables by address, which works because they are statics that outlive
// the call.
const CTypeLibraryInfo& TypeLibrary()
{
    static const CTypeLibraryInfo library{LIBID_TestLibrary,
                                          "KoruTest",
                                          1,
                                          0,
                                          "KoruTest 1.0 Type Library",
                                          {&CalculatorTable(), &Calculator2Table()}};
    return library;
}

// The variable exists to run the lambda during static initialisation, so that the module knows its
// class, script and type library before an exported function is called. This also builds both
// interface tables through TypeLibrary, so a description that does not fit its method throws at
// that point.
const bool g_initialised = []
{
    CComModule::Instance().Init({{CLSID_TestCalculator, &CreateComInstance<CTestCalculator>, kScript}},
                                &TypeLibrary());
    return true;
}();

} // namespace

} // namespace KORU::TESTSERVER

using KORU::PLATFORM::CComModule;
using KORU::PLATFORM::HRESULT;

// The C linkage of the four entry points keeps their names unmangled, so that a loader can find
// them by name. They pass straight on to the module set up by g_initialised.
extern "C" HRESULT DllCanUnloadNow()
{
    return CComModule::Instance().CanUnloadNow();
}

extern "C" HRESULT DllGetClassObject(KORU::PLATFORM::REFCLSID rclsid, KORU::PLATFORM::REFIID riid, void** ppv)
{
    return CComModule::Instance().GetClassObject(rclsid, riid, ppv);
}

extern "C" HRESULT DllRegisterServer()
{
    return CComModule::Instance().RegisterServer();
}

extern "C" HRESULT DllUnregisterServer()
{
    return CComModule::Instance().UnregisterServer();
}
