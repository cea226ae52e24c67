// Helpers of the NUVO server tests: a scratch registry store with the
// server registered, analysis folders for the test server's reader, calls
// through IDispatch by name and the error information a call left.
#pragma once

#include "automation/com/NuvoInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComClient.h"
#include "platform/com/ComPtr.h"
#include "platform/DynamicLibrary.h"
#include "platform/com/ErrorInfo.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace KORU::NUVOTEST
{

using namespace KORU::NUVO;
using KORU::TEST::CScratchDir;

inline std::string RealPath(const char* path)
{
    char resolved[PATH_MAX];
    return ::realpath(path, resolved) != nullptr ? resolved : path;
}

// The entry points of a server library, loaded once for the whole test
// program as the client side keeps a server loaded.
struct CServerEntries
{
    explicit CServerEntries(const std::string& path)
    {
        std::string error;
        EXPECT_TRUE(library.Load(path, error)) << error;
        canUnloadNow = reinterpret_cast<PFN_DllCanUnloadNow>(library.GetSymbol("DllCanUnloadNow"));
        getClassObject = reinterpret_cast<PFN_DllGetClassObject>(library.GetSymbol("DllGetClassObject"));
        registerServer = reinterpret_cast<PFN_DllRegisterServer>(library.GetSymbol("DllRegisterServer"));
        unregisterServer = reinterpret_cast<PFN_DllUnregisterServer>(library.GetSymbol("DllUnregisterServer"));
    }
    ~CServerEntries() { library.Keep(); }

    CDynamicLibrary library;
    PFN_DllCanUnloadNow canUnloadNow = nullptr;
    PFN_DllGetClassObject getClassObject = nullptr;
    PFN_DllRegisterServer registerServer = nullptr;
    PFN_DllUnregisterServer unregisterServer = nullptr;
};

// The error information of the last failing call.
struct CErrorDetails
{
    bool present = false;
    GUID guid{};
    std::string source;
    std::string description;
};

inline CErrorDetails TakeError()
{
    CErrorDetails details;
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Receive()) != S_OK || !info)
        return details;
    details.present = true;
    info->GetGUID(&details.guid);
    CComBSTR source;
    info->GetSource(source.Receive());
    details.source = source.Utf8();
    CComBSTR description;
    info->GetDescription(description.Receive());
    details.description = description.Utf8();
    return details;
}

// The helpers shared by the fixtures: analysis objects made by ProgID and
// a scratch folder for analyses.
class CServerTest : public ::testing::Test
{
protected:
    CComPtr<IMSAnalysis2> CreateAnalysis()
    {
        CComPtr<IMSAnalysis2> analysis;
        EXPECT_EQ(CreateInstanceByProgID(kProgIdMSAnalysis, IID_IMSAnalysis2, analysis.ReceiveVoid()), S_OK);
        return analysis;
    }

    // An analysis folder whose "analysis.csv" holds the description, for
    // the test server's reader.
    std::string WriteAnalysis(const std::string& name, const std::string& description)
    {
        m_Dir.Write(name + "/analysis.csv", description);
        return m_Dir.File(name);
    }

    CScratchDir m_Dir{"nuvo"};
};

// A scratch registry store of its own for each test, with the server
// library registered in it.
class CRegisteredServer : public CServerTest
{
protected:
    // The server library of the test program.
    virtual CServerEntries& Server() = 0;

    void SetUp() override
    {
        ::setenv("KORU_REGISTRY_FILE", m_Dir.File("registry.txt").c_str(), 1);
        ASSERT_NE(Server().registerServer, nullptr);
        ASSERT_EQ(Server().registerServer(), S_OK);
        SetErrorInfo(0, nullptr);
    }
    void TearDown() override
    {
        SetErrorInfo(0, nullptr);
        ::unsetenv("KORU_REGISTRY_FILE");
    }
};

// The test build of the server, whose reader serves the analyses that a
// test describes (see server/TestReader.cpp).
inline CServerEntries& TestServerEntries()
{
    static CServerEntries entries(RealPath(KORU_NUVO_TEST_SERVER));
    return entries;
}

// The test server registered once for a whole test suite, in a scratch
// registry store of the suite (registration writes many keys).
class CTestServer : public CServerTest
{
protected:
    static void SetUpTestSuite()
    {
        s_Registry = std::make_unique<CScratchDir>("nuvo-registry");
        ::setenv("KORU_REGISTRY_FILE", s_Registry->File("registry.txt").c_str(), 1);
        ASSERT_NE(TestServerEntries().registerServer, nullptr);
        ASSERT_EQ(TestServerEntries().registerServer(), S_OK);
    }
    static void TearDownTestSuite()
    {
        ::unsetenv("KORU_REGISTRY_FILE");
        s_Registry.reset();
    }
    void SetUp() override { SetErrorInfo(0, nullptr); }
    void TearDown() override { SetErrorInfo(0, nullptr); }

    static inline std::unique_ptr<CScratchDir> s_Registry;

    // A new analysis object with the described analysis opened.
    CComPtr<IMSAnalysis2> OpenAnalysis(const std::string& name, const std::string& description)
    {
        CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
        if (!analysis)
            return analysis;
        CComBSTR path(WriteAnalysis(name, description));
        EXPECT_EQ(analysis->Open(path.Get()), S_OK) << TakeError().description;
        return analysis;
    }

    static CComPtr<IMSSpectrumCollection> SpectraOf(IMSAnalysis2* analysis)
    {
        CComPtr<IMSSpectrumCollection> spectra;
        EXPECT_EQ(analysis->get_MSSpectrumCollection(spectra.Receive()), S_OK);
        return spectra;
    }

    static CComPtr<IMSSpectrum2> SpectrumAt(IMSSpectrumCollection* spectra, LONG number)
    {
        CComPtr<IMSSpectrum> spectrum;
        EXPECT_EQ(spectra->get_Item(number, spectrum.Receive()), S_OK) << number;
        CComPtr<IMSSpectrum2> spectrum2;
        if (spectrum)
        {
            EXPECT_EQ(spectrum.QueryInterface(IID_IMSSpectrum2, spectrum2), S_OK);
        }
        return spectrum2;
    }
};

// Arguments of an Invoke, given in call order; owned and cleared here.
class CArguments
{
public:
    CArguments(std::initializer_list<VARIANT> inOrder) : m_Args(inOrder.begin(), inOrder.end())
    {
        std::reverse(m_Args.begin(), m_Args.end());
        m_Params = {m_Args.data(), nullptr, static_cast<UINT>(m_Args.size()), 0};
    }
    ~CArguments()
    {
        for (VARIANT& arg : m_Args)
            VariantClear(&arg);
    }
    CArguments(const CArguments&) = delete;
    CArguments& operator=(const CArguments&) = delete;
    DISPPARAMS* Params() { return &m_Params; }

private:
    std::vector<VARIANT> m_Args;
    DISPPARAMS m_Params{};
};

inline VARIANT I4(LONG value)
{
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}
inline VARIANT R8(double value)
{
    VARIANT v{};
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}
inline VARIANT Text(const std::string& utf8)
{
    VARIANT v{};
    v.vt = VT_BSTR;
    v.bstrVal = BstrFromUtf8(utf8);
    return v;
}
// A by-reference VARIANT argument, for [out] parameters.
inline VARIANT RefTo(VARIANT* target)
{
    VARIANT v{};
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = target;
    return v;
}

inline HRESULT DispIdOf(IDispatch* object, const std::string& name, DISPID& id)
{
    const std::u16string wide = Utf8ToUtf16(name);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(wide.c_str())};
    return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
}

// Invokes the member by name as a script does: a property get or method
// call with the arguments; the result goes to result (may be null).
inline HRESULT CallByName(IDispatch* object, const std::string& name, CArguments& args, VARIANT* result,
                          WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET)
{
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = DispIdOf(object, name, id);
    if (FAILED(hr))
        return hr;
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, args.Params(), result, nullptr, nullptr);
}

inline HRESULT GetByName(IDispatch* object, const std::string& name, VARIANT* result)
{
    CArguments none{};
    return CallByName(object, name, none, result);
}

// The elements of a one-dimensional array of T.
template <typename T> std::vector<T> ArrayValues(SAFEARRAY* array)
{
    std::vector<T> values;
    if (array == nullptr)
        return values;
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    for (LONG i = lower; i <= upper; ++i)
    {
        T value{};
        SafeArrayGetElement(array, &i, &value);
        values.push_back(value);
    }
    return values;
}

} // namespace KORU::NUVOTEST
