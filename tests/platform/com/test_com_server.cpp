// Drives the test server as a client would: registration through the
// registration tool and the exported entry points, creation by ProgID and
// class identifier through the registry store, calls through the vtable and
// through IDispatch by name, error information, type information, the
// unload rule and aggregation.
#include "ComTestSupport.h"
#include "test_server/TestInterfaces.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComClient.h"
#include "platform/com/ComPtr.h"
#include "platform/DynamicLibrary.h"
#include "platform/Registry.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TypeInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// POSIX leaves this declaration to the program. Handing the environment to the child passes on
// KORU_REGISTRY_FILE, so the tool works on the same scratch store that the test reads.
extern char** environ;

using namespace KORU::PLATFORM;
using namespace KORU::TESTSERVER;
using KORU::COMTEST::KeyExists;
using KORU::COMTEST::ReadString;
using KORU::COMTEST::WriteString;

namespace
{

// Gives the absolute path with links resolved, because the tests compare it as text with the path
// found in the registry. If it cannot be resolved, the configured path is used as it is.
std::string ServerPath()
{
    char resolved[PATH_MAX];
    return ::realpath(KORU_TEST_COM_SERVER, resolved) != nullptr ? resolved : KORU_TEST_COM_SERVER;
}

const std::string kClassKey = "CLSID\\" + GuidToString(CLSID_TestCalculator);

// Runs the registration tool and waits for it. The result is its exit code, or -1 when it could
// not be started or did not exit normally; an exit code lies in 0 to 255, so -1 cannot be mistaken
// for one.
int RunTool(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    std::string tool = KORU_REGSVR_TOOL;
    argv.push_back(tool.data());
    // argv needs writable strings, so the arguments are copied. The pointers stay valid because
    // neither the copies nor the tool string change before the spawn.
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    // The spawned program's argument list ends at a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The server's entry points, reached as the registration tool reaches them.
struct ServerEntries
{
    // A constructor cannot use the ASSERT macros, since they return from the function. A failed
    // load is just recorded here, and ComServer::SetUp stops the test when registerServer is null.
    ServerEntries()
    {
        std::string error;
        EXPECT_TRUE(library.Load(ServerPath(), error)) << error;
        canUnloadNow = reinterpret_cast<PFN_DllCanUnloadNow>(library.GetSymbol("DllCanUnloadNow"));
        getClassObject = reinterpret_cast<PFN_DllGetClassObject>(library.GetSymbol("DllGetClassObject"));
        registerServer = reinterpret_cast<PFN_DllRegisterServer>(library.GetSymbol("DllRegisterServer"));
        unregisterServer = reinterpret_cast<PFN_DllUnregisterServer>(library.GetSymbol("DllUnregisterServer"));
    }
    // Loaded for the whole test program, as the client side keeps it.
    ~ServerEntries() { library.Keep(); }

    CDynamicLibrary library;
    PFN_DllCanUnloadNow canUnloadNow = nullptr;
    PFN_DllGetClassObject getClassObject = nullptr;
    PFN_DllRegisterServer registerServer = nullptr;
    PFN_DllUnregisterServer unregisterServer = nullptr;
};

class ComServer : public KORU::COMTEST::ScratchRegistry
{
protected:
    // The base class must run first: it redirects the registry store, and registering before that
    // would write outside the scratch folder. Clearing the error object last keeps one left on
    // this thread by an earlier test from being read as this test's.
    void SetUp() override
    {
        ScratchRegistry::SetUp();
        ASSERT_NE(m_server.registerServer, nullptr);
        ASSERT_EQ(m_server.registerServer(), S_OK);
        SetErrorInfo(0, nullptr);
    }

    // Creates the object through the ProgID that SetUp registered. As the function returns a value
    // it can only record a failure.
    CComPtr<ITestCalculator2> Create()
    {
        CComPtr<ITestCalculator2> object;
        EXPECT_EQ(CreateInstanceByProgID(kProgId, IID_ITestCalculator2, object.ReceiveVoid()), S_OK);
        return object;
    }

    // Built with the fixture, thus before SetUp runs, so the entry points are already looked up
    // when SetUp calls registerServer.
    ServerEntries m_server;
};

// Arguments of an Invoke, given in call order.
class Arguments
{
public:
    // DISPPARAMS lists arguments last to first, hence the reversal: {I4(40), I4(2)} puts 2 at
    // rgvarg[0] and 40 at rgvarg[1]. m_params points into m_args, so the vector must not be
    // resized afterwards.
    Arguments(std::initializer_list<VARIANT> inOrder) : m_args(inOrder.begin(), inOrder.end())
    {
        std::reverse(m_args.begin(), m_args.end());
        m_params = {m_args.data(), nullptr, static_cast<UINT>(m_args.size()), 0};
    }
    // The variants are owned here, so a string made by Text is freed with them. For a VT_BYREF
    // variant VariantClear leaves the referenced data alone, which stays with the test.
    ~Arguments()
    {
        for (VARIANT& arg : m_args)
            VariantClear(&arg);
    }
    DISPPARAMS* Params() { return &m_params; }
    // Marks the last argument as the value of a property put.
    void AsPropertyPut()
    {
        // Named arguments come first in rgvarg, so this one name applies to rgvarg[0], the last
        // argument in call order. Invoke expects a put value to be marked this way.
        m_params.rgdispidNamedArgs = &m_put;
        m_params.cNamedArgs = 1;
    }

private:
    std::vector<VARIANT> m_args;
    DISPPARAMS m_params{};
    DISPID m_put = DISPID_PROPERTYPUT;
};

VARIANT I4(LONG value)
{
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}
VARIANT R8(double value)
{
    VARIANT v{};
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}
// The new string belongs to the returned variant; somebody has to clear it, which the tests leave
// to Arguments.
VARIANT Text(const char16_t* text)
{
    VARIANT v{};
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}
// The reference owns nothing: the target must outlive the call, and whatever is written into it is
// released by the target's owner.
VARIANT RefTo(VARIANT* target)
{
    VARIANT v{};
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = target;
    return v;
}

// Looks up a single name. The id starts as DISPID_UNKNOWN, and a failed lookup is recorded with
// the name in the message while the test goes on.
DISPID IdOf(IDispatch* object, const char16_t* name)
{
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << Utf16ToUtf8(name);
    return id;
}

// Resolves the name, then invokes the id. Leaving out excep passes null to Invoke, and that
// changes how a failing member is reported: its own code comes back instead of DISP_E_EXCEPTION.
HRESULT CallByName(IDispatch* object, const char16_t* name, WORD flags, Arguments& args, VARIANT* result,
                   EXCEPINFO* excep = nullptr, UINT* argErr = nullptr)
{
    return object->Invoke(IdOf(object, name), IID_NULL, LOCALE_USER_DEFAULT, flags, args.Params(), result,
                          excep, argErr);
}

TEST_F(ComServer, RegistrationToolWritesAndRemovesTheKeys)
{
    // SetUp has already registered the server. Without removing that first, the checks below would
    // pass on keys the tool never wrote.
    ASSERT_EQ(m_server.unregisterServer(), S_OK);
    ASSERT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kProgId));

    ASSERT_EQ(RunTool({ServerPath()}), 0);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kProgId), "Calculator Class");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, std::string(kProgId) + "\\CurVer"), kVersionedProgId);
    // The identifier is spelled out here so that the stored text itself is checked, rather than
    // the output of GuidToString against itself.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, std::string(kVersionedProgId) + "\\CLSID"),
              "{81FE4659-97A6-45b3-9005-BB17345C883A}");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kClassKey + "\\InprocServer32"), ServerPath());
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kClassKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kClassKey + "\\ProgID"), kVersionedProgId);
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kClassKey + "\\Programmable"));

    const std::string libraryKey = "TypeLib\\" + GuidToString(LIBID_TestLibrary) + "\\1.0";
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, libraryKey), "KoruTest 1.0 Type Library");
    // The type library is registered with the server's own path, not with a separate file.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, libraryKey + "\\0\\win64"), ServerPath());
    const std::string interfaceKey = "Interface\\" + GuidToString(IID_ITestCalculator2);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, interfaceKey), "ITestCalculator2");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, interfaceKey + "\\TypeLib", "Version"), "1.0");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, interfaceKey + "\\ProxyStubClsid32"),
              GuidToString(CLSID_PSOAInterface));

    // The same path with -u takes the keys away again.
    ASSERT_EQ(RunTool({"-u", ServerPath()}), 0);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kProgId));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kVersionedProgId));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
    // Unregistering removes the class's own key, but the CLSID key that classes share has to stay.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "TypeLib\\" + GuidToString(LIBID_TestLibrary)));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, interfaceKey));
}

TEST_F(ComServer, RegistrationToolReportsUsageAndLoadErrors)
{
    // Exit code 2 covers three cases: no argument, a library that cannot be loaded, and two paths
    // after -u.
    EXPECT_EQ(RunTool({}), 2);
    EXPECT_EQ(RunTool({(Dir() / "missing.so").string()}), 2);
    EXPECT_EQ(RunTool({"-u", "a", "b"}), 2);
}

TEST_F(ComServer, CreatedByProgIdAndCalledThroughTheVtable)
{
    CComPtr<ITestCalculator2> calculator = Create();
    ASSERT_TRUE(calculator);
    LONG sum = 0;
    ASSERT_EQ(calculator->Add(40, 2, &sum), S_OK);
    EXPECT_EQ(sum, 42);
    CComBSTR name("Kolbe");
    ASSERT_EQ(calculator->put_Name(name.Get()), S_OK);
    CComBSTR read;
    ASSERT_EQ(calculator->get_Name(read.Receive()), S_OK);
    EXPECT_EQ(read.Utf8(), "Kolbe");

    LPOLESTR progId = nullptr;
    // Creation used kProgId, yet the reverse lookup gives the versioned ProgID. The string is
    // allocated for the caller, who frees it with CoTaskMemFree.
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestCalculator, &progId), S_OK);
    EXPECT_EQ(Utf16ToUtf8(progId), kVersionedProgId);
    CoTaskMemFree(progId);

    CComPtr<ITestCalculator> byClass;
    // Here the class identifier is given directly, so no ProgID lookup takes part.
    ASSERT_EQ(CoCreateInstance(CLSID_TestCalculator, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCalculator,
                               byClass.ReceiveVoid()),
              S_OK);
    // Identity: both interfaces of one object give the same IUnknown.
    CComPtr<IUnknown> a, b;
    ASSERT_EQ(calculator.QueryInterface(IID_IUnknown, a), S_OK);
    // b is typed as IUnknown but was obtained for ITestCalculator, so its address is not the
    // object's identity. COM promises equal pointers just for queries of IID_IUnknown, which is
    // why c is fetched through b and compared with a.
    ASSERT_EQ(calculator.QueryInterface(IID_ITestCalculator, b), S_OK);
    CComPtr<IUnknown> c;
    ASSERT_EQ(b.QueryInterface(IID_IUnknown, c), S_OK);
    EXPECT_EQ(a.Get(), c.Get());
    CComPtr<IUnknown> none;
    // A refused query must also leave the receiving pointer empty.
    EXPECT_EQ(calculator.QueryInterface(IID_IClassFactory, none), E_NOINTERFACE);
    EXPECT_FALSE(none);
}

// The vtable as a C client declares it from the type library: IUnknown's
// three slots, IDispatch's four, then the members in order, each a plain
// function taking the object first.
struct CalculatorVtbl
{
    // Three slots of IUnknown and four of IDispatch make 7, so Add is in slot 7, counted from 0.
    void* unknownAndDispatch[7];
    HRESULT (*Add)(void* self, LONG a, LONG b, LONG* result);
    // Six slots: Name's get and put, HasName, Range, Fail and Self. They are skipped by count,
    // which puts Echo in slot 14 and Twice in slot 15; a member added or moved in the interface
    // must be followed here.
    void* nameAndHasNameAndRangeAndFailAndSelf[6];
    HRESULT (*Echo)(void* self, VARIANT value, LONG* pType, VARIANT* pResult);
    HRESULT (*Twice)(void* self, DOUBLE value, DOUBLE* result);
};
struct CalculatorObject
{
    const CalculatorVtbl* lpVtbl;
};

TEST_F(ComServer, VtableIsCallableAsFromC)
{
    CComPtr<ITestCalculator2> calculator = Create();
    // The first word of the object is its vtable pointer, so it can be read through a plain
    // struct. The calls then pass the object explicitly where C++ would pass this.
    auto* object = reinterpret_cast<CalculatorObject*>(calculator.Get());
    LONG sum = 0;
    ASSERT_EQ(object->lpVtbl->Add(object, 20, 22, &sum), S_OK);
    EXPECT_EQ(sum, 42);
    DOUBLE twice = 0;
    ASSERT_EQ(object->lpVtbl->Twice(object, 1.5, &twice), S_OK);
    EXPECT_EQ(twice, 3.0);

    // A VARIANT passed by value arrives whole.
    VARIANT value{};
    // A VARIANT is larger than a register, so caller and server must agree on how such a structure
    // is passed. The type and the number are both checked to show that neither half is lost.
    value.vt = VT_R8;
    value.dblVal = 6.25;
    LONG type = 0;
    VARIANT result{};
    ASSERT_EQ(object->lpVtbl->Echo(object, value, &type, &result), S_OK);
    EXPECT_EQ(type, VT_R8);
    EXPECT_EQ(result.vt, VT_R8);
    EXPECT_EQ(result.dblVal, 6.25);
}

TEST(ComRuntime, ExportsTheAutomationCallsUnderTheirCNames)
{
    CDynamicLibrary runtime;
    std::string error;
    // The runtime library is located through the address of one of its own functions, so the test
    // needs no configured path. The loop then looks for plain, unmangled names, which a C++
    // linkage of these functions would not provide.
    ASSERT_TRUE(runtime.Load(ModulePathOfAddress(reinterpret_cast<const void*>(&SysAllocString)), error))
        << error;
    for (const char* name :
         {"SysAllocString",      "SysAllocStringLen",   "SysAllocStringByteLen", "SysFreeString",
          "SysStringLen",        "SysStringByteLen",    "SafeArrayCreate",       "SafeArrayCreateVector",
          "SafeArrayDestroy",    "SafeArrayGetLBound",  "SafeArrayGetUBound",    "SafeArrayPutElement",
          "SafeArrayGetElement", "SafeArrayAccessData", "SafeArrayUnaccessData", "VariantInit",
          "VariantClear",        "VariantCopy",         "VariantChangeType",     "SetErrorInfo",
          "GetErrorInfo",        "CreateErrorInfo",     "CoCreateInstance",      "CLSIDFromProgID"})
        EXPECT_NE(runtime.GetSymbol(name), nullptr) << name;
    runtime.Keep();
}

TEST_F(ComServer, NamesAreFoundWithoutRegardToCase)
{
    CComPtr<ITestCalculator2> calculator = Create();
    EXPECT_EQ(IdOf(calculator.Get(), u"aDD"), 1);
    EXPECT_EQ(IdOf(calculator.Get(), u"NAME"), 2);
    EXPECT_EQ(IdOf(calculator.Get(), u"twice"), 7);
    // Echo has DISPID_VALUE, which makes it the default member.
    EXPECT_EQ(IdOf(calculator.Get(), u"Echo"), DISPID_VALUE);

    LPOLESTR names[3] = {const_cast<LPOLESTR>(u"range"), const_cast<LPOLESTR>(u"PSQUARES"),
                         const_cast<LPOLESTR>(u"nope")};
    DISPID ids[3] = {};
    // The first name is the member and the rest are its parameters, numbered from 0, so the third
    // parameter pSquares gets 2. One unknown name fails the call, but the names that were found
    // still get their ids.
    EXPECT_EQ(calculator->GetIDsOfNames(IID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 4);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);

    LPOLESTR unknown[1] = {const_cast<LPOLESTR>(u"Subtract")};
    EXPECT_EQ(calculator->GetIDsOfNames(IID_NULL, unknown, 1, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    // The name is unknown here too, but the interface argument, which has to be IID_NULL, decides
    // the error.
    EXPECT_EQ(calculator->GetIDsOfNames(IID_ITestCalculator, unknown, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(ComServer, InvokeCoercesArgumentsAndReturnsTheRetval)
{
    CComPtr<ITestCalculator2> calculator = Create();
    // The rounding case works out as 2.5 to 2 and 39.5 to 40, in total 42. Rounding halves up
    // would give 3 and 40, thus 43, and rounding the sum would not show the difference.
    struct Case
    {
        const char* name;
        VARIANT first;
        VARIANT second;
        LONG expected;
    } cases[] = {
        {"numbers", I4(40), I4(2), 42},
        {"text_is_read_as_number", I4(40), Text(u"2"), 42},
        {"reals_round_half_to_even", R8(2.5), R8(39.5), 42},
    };
    for (Case& c : cases)
    {
        // The variants are copied bit by bit, so args takes over the string of the text case and
        // frees it at the end of the round. The table must not be cleared as well.
        Arguments args{c.first, c.second};
        CComVariant result;
        ASSERT_EQ(CallByName(calculator.Get(), u"Add", DISPATCH_METHOD, args, &result), S_OK) << c.name;
        EXPECT_EQ(result.vt, VT_I4) << c.name;
        EXPECT_EQ(result.lVal, c.expected) << c.name;
    }

    Arguments twice{R8(1.25)};
    CComVariant doubled;
    ASSERT_EQ(CallByName(calculator.Get(), u"Twice", DISPATCH_METHOD, twice, &doubled), S_OK);
    EXPECT_EQ(doubled.vt, VT_R8);
    EXPECT_EQ(doubled.dblVal, 2.5);

    // Without a place for the result the call still runs and frees it.
    Arguments put{Text(u"Kolbe")};
    put.AsPropertyPut();
    ASSERT_EQ(CallByName(calculator.Get(), u"Name", DISPATCH_PROPERTYPUT, put, nullptr), S_OK);
    // A member without a result leaves the caller's result as it was.
    CComVariant untouched(LONG{5});
    // The same arguments serve a second call, so Invoke must leave them usable and still owned by
    // put.
    ASSERT_EQ(CallByName(calculator.Get(), u"Name", DISPATCH_PROPERTYPUT, put, &untouched), S_OK);
    EXPECT_EQ(untouched.vt, VT_I4);
    EXPECT_EQ(untouched.lVal, 5);
    Arguments none{};
    ASSERT_EQ(CallByName(calculator.Get(), u"Name", DISPATCH_PROPERTYGET, none, nullptr), S_OK);
    CComVariant name;
    // Script clients that cannot tell a call without arguments from a property read pass both
    // flags; the getter has to accept that.
    ASSERT_EQ(CallByName(calculator.Get(), u"Name", DISPATCH_METHOD | DISPATCH_PROPERTYGET, none, &name),
              S_OK);
    EXPECT_EQ(name.vt, VT_BSTR);
    EXPECT_EQ(Utf8FromBstr(name.bstrVal), "Kolbe");
}

TEST_F(ComServer, InvokeRefusesWhatDoesNotFitTheMember)
{
    CComPtr<ITestCalculator2> calculator = Create();
    IDispatch* object = calculator.Get();

    // "two" cannot be read as a number, unlike the "2" of the coercion test.
    Arguments word{I4(1), Text(u"two")};
    UINT argErr = 99;
    CComVariant result;
    EXPECT_EQ(CallByName(object, u"Add", DISPATCH_METHOD, word, &result, nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u); // the second argument, at rgvarg[0]

    // 1e12 is beyond the LONG maximum of 2147483647. It is the first of two arguments and thus
    // stands at rgvarg[1], which is the index reported.
    Arguments huge{R8(1e12), I4(1)};
    EXPECT_EQ(CallByName(object, u"Add", DISPATCH_METHOD, huge, &result, nullptr, &argErr), DISP_E_OVERFLOW);
    EXPECT_EQ(argErr, 1u);

    Arguments one{I4(1)};
    EXPECT_EQ(CallByName(object, u"Add", DISPATCH_METHOD, one, &result), DISP_E_BADPARAMCOUNT);

    Arguments none{};
    // Self is a property, so the method flag alone does not find it, although its name resolves.
    EXPECT_EQ(CallByName(object, u"Self", DISPATCH_METHOD, none, &result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(object->Invoke(1234, IID_NULL, 0, DISPATCH_METHOD, none.Params(), &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    // The interface argument of Invoke is reserved as in GetIDsOfNames, and the wrong value is
    // reported although the argument list is empty too.
    EXPECT_EQ(
        object->Invoke(1, IID_ITestCalculator, 0, DISPATCH_METHOD, none.Params(), &result, nullptr, nullptr),
        DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(object->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, &result, nullptr, nullptr),
              E_INVALIDARG);

    Arguments named{I4(1), I4(2)};
    // The put marker serves here to turn one argument of an ordinary method call into a named one.
    named.AsPropertyPut();
    EXPECT_EQ(CallByName(object, u"Add", DISPATCH_METHOD, named, &result), DISP_E_NONAMEDARGS);

    // An [out] parameter needs a reference to write to.
    Arguments byValue{I4(2), I4(0), I4(0)};
    // Of the three arguments the second is the first that fails. Reversed, it stands at rgvarg[1],
    // while the last one, equally unfit, would be 0: the first failure in call order is reported.
    EXPECT_EQ(CallByName(object, u"Range", DISPATCH_METHOD, byValue, &result, nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 1u);

    VARIANT missing{};
    // VT_ERROR with DISP_E_PARAMNOTFOUND is how Automation clients mark an argument they left out.
    // Add has no optional parameter, so this is refused although the count of two is right.
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    Arguments absent{missing, I4(1)};
    EXPECT_EQ(CallByName(object, u"Add", DISPATCH_METHOD, absent, &result), DISP_E_PARAMNOTOPTIONAL);
    // The refused calls above all shared this result, and none of them may have written to it.
    EXPECT_EQ(result.vt, VT_EMPTY);
}

TEST_F(ComServer, InvokePassesPointersAndWritesOutValuesBack)
{
    CComPtr<ITestCalculator2> calculator = Create();
    IDispatch* object = calculator.Get();
    CComBSTR name("Kolbe");
    calculator->put_Name(name.Get());

    // [in] BSTR*: a value is passed through a temporary, a reference as it is.
    Arguments byValue{Text(u"Kolbe")};
    CComVariant same;
    ASSERT_EQ(CallByName(object, u"HasName", DISPATCH_METHOD, byValue, &same), S_OK);
    EXPECT_EQ(same.vt, VT_BOOL);
    EXPECT_EQ(same.boolVal, VARIANT_TRUE);
    // Differs from the stored name in its first letter's case, so the false answer shows that the
    // comparison respects case as well as that the referenced string is read.
    BSTR other = SysAllocString(u"kolbe");
    VARIANT reference{};
    reference.vt = VT_BYREF | VT_BSTR;
    reference.pbstrVal = &other;
    Arguments byReference{reference};
    ASSERT_EQ(CallByName(object, u"HasName", DISPATCH_METHOD, byReference, &same), S_OK);
    EXPECT_EQ(same.boolVal, VARIANT_FALSE);
    // The reference did not take over the string, so it is freed here. Clearing the argument later
    // does not touch it.
    SysFreeString(other);

    // [out] VARIANT* and [out] SAFEARRAY(long)* through variant references.
    CComVariant values;
    // Starts with a number so that writing back has to replace a value of another type, not just
    // fill an empty variant.
    CComVariant squares(LONG{5});
    Arguments outs{I4(3), RefTo(&values), RefTo(&squares)};
    CComVariant total;
    ASSERT_EQ(CallByName(object, u"Range", DISPATCH_METHOD, outs, &total), S_OK);
    EXPECT_EQ(total.lVal, 3);
    ASSERT_EQ(values.vt, VT_ARRAY | VT_R8);
    ASSERT_EQ(squares.vt, VT_ARRAY | VT_I4);
    // With a count of 3 the index 2 is the last element; its square is 2 * 2 = 4.
    LONG index = 2;
    double value = 0;
    LONG square = 0;
    ASSERT_EQ(SafeArrayGetElement(values.parray, &index, &value), S_OK);
    ASSERT_EQ(SafeArrayGetElement(squares.parray, &index, &square), S_OK);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(square, 4);

    // The array reference itself.
    SAFEARRAY* direct = nullptr;
    VARIANT arrayRef{};
    arrayRef.vt = VT_BYREF | VT_ARRAY | VT_I4;
    // The argument refers to the array pointer, which is still null. The call stores a new array
    // there, and the test owns it and destroys it below.
    arrayRef.pparray = &direct;
    CComVariant values2;
    Arguments outs2{I4(1), RefTo(&values2), arrayRef};
    ASSERT_EQ(CallByName(object, u"Range", DISPATCH_METHOD, outs2, &total), S_OK);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(SafeArrayDestroy(direct), S_OK);

    // A VARIANT parameter receives the argument as given, references too.
    LONG referenced = 17;
    VARIANT refI4{};
    refI4.vt = VT_BYREF | VT_I4;
    refI4.plVal = &referenced;
    LONG type = 0;
    VARIANT typeRef{};
    typeRef.vt = VT_BYREF | VT_I4;
    typeRef.plVal = &type;
    // The first argument refers to 17. Echo reports VT_BYREF | VT_I4, so the reference reaches it
    // unresolved, while the value handed back is a plain VT_I4 that no longer depends on the
    // test's variable.
    Arguments echo{refI4, typeRef};
    CComVariant echoed;
    ASSERT_EQ(
        object->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, echo.Params(), &echoed, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(type, VT_BYREF | VT_I4);
    EXPECT_EQ(echoed.vt, VT_I4);
    EXPECT_EQ(echoed.lVal, 17);

    // An interface result.
    Arguments none{};
    CComVariant self;
    ASSERT_EQ(CallByName(object, u"Self", DISPATCH_PROPERTYGET, none, &self), S_OK);
    ASSERT_EQ(self.vt, VT_DISPATCH);
    CComPtr<IUnknown> a, b;
    // The variant holds an IDispatch pointer, so both sides are asked for IID_IUnknown before the
    // addresses are compared.
    ASSERT_EQ(self.pdispVal->QueryInterface(IID_IUnknown, a.ReceiveVoid()), S_OK);
    ASSERT_EQ(calculator.QueryInterface(IID_IUnknown, b), S_OK);
    EXPECT_EQ(a.Get(), b.Get());
}

TEST_F(ComServer, ErrorInformationReachesTheCaller)
{
    CComPtr<ITestCalculator2> calculator = Create();
    CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(calculator.QueryInterface(IID_ISupportErrorInfo, support), S_OK);
    // Error information is announced for ITestCalculator but not for the derived ITestCalculator2.
    // The error object below names the same base interface, although the call goes through a
    // derived pointer.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITestCalculator), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITestCalculator2), S_FALSE);

    // Through the vtable.
    CComBSTR text("Open() must be called first");
    EXPECT_EQ(calculator->Fail(text.Get(), E_FAIL), E_FAIL);
    CComPtr<IErrorInfo> info;
    // GetErrorInfo takes the error object away from the thread, so a second call would find none
    // until another error is set.
    ASSERT_EQ(GetErrorInfo(0, info.Receive()), S_OK);
    GUID guid{};
    info->GetGUID(&guid);
    EXPECT_EQ(guid, IID_ITestCalculator);
    CComBSTR source, description;
    info->GetSource(source.Receive());
    info->GetDescription(description.Receive());
    EXPECT_EQ(source.Utf8(), kVersionedProgId);
    EXPECT_EQ(description.Utf8(), "Open() must be called first");

    // Through IDispatch with an EXCEPINFO.
    Arguments args{Text(u"Index out of range"), I4(E_INVALIDARG)};
    EXCEPINFO excep{};
    CComVariant result;
    // With an EXCEPINFO the outer code is always DISP_E_EXCEPTION here, and the member's own code
    // moves to scode. The strings belong to the caller, who frees them.
    EXPECT_EQ(CallByName(calculator.Get(), u"Fail", DISPATCH_METHOD, args, &result, &excep),
              DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_INVALIDARG);
    EXPECT_EQ(Utf8FromBstr(excep.bstrDescription), "Index out of range");
    EXPECT_EQ(Utf8FromBstr(excep.bstrSource), kVersionedProgId);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    CComPtr<IErrorInfo> consumed;
    // Filling the EXCEPINFO used up the thread's error object, so the same error is not reported
    // twice.
    EXPECT_EQ(GetErrorInfo(0, consumed.Receive()), S_FALSE);

    // Without one: the member's code, and the error stays with the thread.
    Arguments again{Text(u"Pointer Error"), I4(E_POINTER)};
    EXPECT_EQ(CallByName(calculator.Get(), u"Fail", DISPATCH_METHOD, again, &result), E_POINTER);
    CComPtr<IErrorInfo> left;
    ASSERT_EQ(GetErrorInfo(0, left.Receive()), S_OK);
    CComBSTR leftText;
    left->GetDescription(leftText.Receive());
    EXPECT_EQ(leftText.Utf8(), "Pointer Error");

    // A failure in the member's own checks.
    Arguments negative{I4(-1), RefTo(&result), RefTo(&result)};
    CComVariant total;
    EXPECT_EQ(CallByName(calculator.Get(), u"Range", DISPATCH_METHOD, negative, &total, &excep),
              DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_INVALIDARG);
    EXPECT_EQ(Utf8FromBstr(excep.bstrDescription), "count must not be negative");
    EXPECT_EQ(result.vt, VT_EMPTY);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
}

TEST_F(ComServer, TypeInformationDescribesTheTable)
{
    CComPtr<ITestCalculator2> calculator = Create();
    UINT count = 0;
    ASSERT_EQ(calculator->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(calculator->GetTypeInfoCount(nullptr), E_POINTER);
    CComPtr<ITypeInfo> wrong;
    // There is one type information, so 0 is the sole valid index, and a refused request leaves
    // the pointer empty.
    EXPECT_EQ(calculator->GetTypeInfo(1, 0, wrong.Receive()), DISP_E_BADINDEX);
    EXPECT_FALSE(wrong);
    EXPECT_EQ(calculator->GetTypeInfo(0, 0, nullptr), E_POINTER);

    CComPtr<ITypeInfo> info;
    ASSERT_EQ(calculator->GetTypeInfo(0, 0, info.Receive()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, IID_ITestCalculator2);
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    // Counts functions, not names: the eight names give nine entries because Name has a getter and
    // a putter.
    EXPECT_EQ(attr->cFuncs, 9);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
    info->ReleaseTypeAttr(attr);

    // Range is the fifth member: [in] long, [out] VARIANT*, [out]
    // SAFEARRAY(long)*, [out, retval] long*.
    FUNCDESC* desc = nullptr;
    // The index runs over functions from 0, while memid is the dispatch id. Add has index 0 and id
    // 1, but the getter and putter of Name use two indexes for the one id 2, so for Range both are
    // 4.
    ASSERT_EQ(info->GetFuncDesc(4, &desc), S_OK);
    EXPECT_EQ(desc->memid, 4);
    EXPECT_EQ(desc->invkind, INVOKE_FUNC);
    // The retval is not among the parameters; it appears as the function's return type in
    // elemdescFunc.
    EXPECT_EQ(desc->cParams, 3);
    // Seven inherited slots and four members precede Range: 11 slots of 8 bytes each, an offset of
    // 88.
    EXPECT_EQ(desc->oVft, (7 + 4) * 8);
    EXPECT_EQ(desc->elemdescFunc.tdesc.vt, VT_I4);
    EXPECT_EQ(desc->lprgelemdescParam[0].tdesc.vt, VT_I4);
    EXPECT_EQ(desc->lprgelemdescParam[1].tdesc.vt, VT_PTR);
    EXPECT_EQ(desc->lprgelemdescParam[1].tdesc.lptdesc->vt, VT_VARIANT);
    // The array parameter is described as a chain: a pointer, to a SAFEARRAY, of long. Each
    // lptdesc goes one step further.
    EXPECT_EQ(desc->lprgelemdescParam[2].tdesc.lptdesc->vt, VT_SAFEARRAY);
    EXPECT_EQ(desc->lprgelemdescParam[2].tdesc.lptdesc->lptdesc->vt, VT_I4);
    EXPECT_EQ(desc->lprgelemdescParam[2].paramdesc.wParamFlags, PARAMFLAG_FOUT);
    // Descriptors belong to the type information that gave them out and go back through it.
    info->ReleaseFuncDesc(desc);
    // Nine functions have the indexes 0 to 8, so 9 is the first one outside.
    EXPECT_EQ(info->GetFuncDesc(9, &desc), TYPE_E_ELEMENTNOTFOUND);

    BSTR names[5] = {};
    UINT got = 0;
    // This call takes the member id. There is room for five names, and four come back: the member
    // and its three parameters, without the retval. The strings are the caller's to free.
    ASSERT_EQ(info->GetNames(4, names, 5, &got), S_OK);
    ASSERT_EQ(got, 4u);
    EXPECT_EQ(Utf8FromBstr(names[0]), "Range");
    EXPECT_EQ(Utf8FromBstr(names[3]), "pSquares");
    for (UINT i = 0; i < got; ++i)
        SysFreeString(names[i]);

    CComBSTR name, help;
    // MEMBERID_NIL asks about the interface itself; a member id, as in the next call, asks about
    // that member.
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, name.Receive(), help.Receive(), nullptr, nullptr), S_OK);
    EXPECT_EQ(name.Utf8(), "ITestCalculator2");
    EXPECT_EQ(help.Utf8(), "ITestCalculator2 Interface");
    ASSERT_EQ(info->GetDocumentation(1, name.Receive(), help.Receive(), nullptr, nullptr), S_OK);
    EXPECT_EQ(help.Utf8(), "method Add");

    // The type information calls the members too.
    Arguments args{I4(20), I4(22)};
    CComVariant result;
    // Invoke takes the object as an untyped pointer, so the cast settles which interface pointer
    // is passed; the compiler could not correct a wrong one.
    ASSERT_EQ(info->Invoke(static_cast<IDispatch*>(calculator.Get()), 1, DISPATCH_METHOD, args.Params(),
                           &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.lVal, 42);

    // One type information per interface.
    CComPtr<ITypeInfo> second;
    ASSERT_EQ(calculator->GetTypeInfo(0, 0, second.Receive()), S_OK);
    EXPECT_EQ(second.Get(), info.Get());
}

TEST_F(ComServer, CanUnloadOnlyWhenNoObjectLives)
{
    ASSERT_NE(m_server.canUnloadNow, nullptr);
    // The server stays loaded from one test to the next, so this also requires that earlier tests
    // left no object or lock behind.
    ASSERT_EQ(m_server.canUnloadNow(), S_OK);
    {
        CComPtr<ITestCalculator2> calculator = Create();
        EXPECT_EQ(m_server.canUnloadNow(), S_FALSE);
        CComPtr<IDispatch> viaDispatch;
        ASSERT_EQ(calculator.QueryInterface(IID_IDispatch, viaDispatch), S_OK);
        // viaDispatch still holds the object, so dropping one of two pointers must not make the
        // server unloadable. The end of the block drops the other.
        calculator.Release();
        EXPECT_EQ(m_server.canUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(m_server.canUnloadNow(), S_OK);

    CComPtr<IClassFactory> factory;
    // A class object in a client's hands keeps the server loaded just as a calculator does.
    ASSERT_EQ(m_server.getClassObject(CLSID_TestCalculator, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    EXPECT_EQ(m_server.canUnloadNow(), S_FALSE);
    factory.Release();
    EXPECT_EQ(m_server.canUnloadNow(), S_OK);

    ASSERT_EQ(m_server.getClassObject(CLSID_TestCalculator, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    // The lock outlives the factory pointer it was made through. It belongs to the server, so a
    // factory fetched anew can undo it; without that LockServer(0) the server would stay locked
    // for later tests.
    ASSERT_EQ(factory->LockServer(1), S_OK);
    factory.Release();
    EXPECT_EQ(m_server.canUnloadNow(), S_FALSE);
    ASSERT_EQ(m_server.getClassObject(CLSID_TestCalculator, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    ASSERT_EQ(factory->LockServer(0), S_OK);
    factory.Release();
    EXPECT_EQ(m_server.canUnloadNow(), S_OK);
}

TEST_F(ComServer, ClassObjectsAreCachedAndCheckTheirArguments)
{
    CComPtr<IClassFactory> first, second;
    ASSERT_EQ(m_server.getClassObject(CLSID_TestCalculator, IID_IClassFactory, first.ReceiveVoid()), S_OK);
    ASSERT_EQ(m_server.getClassObject(CLSID_TestCalculator, IID_IClassFactory, second.ReceiveVoid()), S_OK);
    // The same pointer for both requests shows that the class object is reused, not made afresh.
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(m_server.getClassObject(CLSID_TestCalculator, IID_IClassFactory, nullptr), E_POINTER);
    CComPtr<IUnknown> none;
    // An interface identifier stands in for a class the server does not offer.
    EXPECT_EQ(m_server.getClassObject(IID_ITestCalculator, IID_IClassFactory, none.ReceiveVoid()),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(none);
    EXPECT_EQ(first->CreateInstance(nullptr, IID_ITestCalculator, nullptr), E_POINTER);
    // The calculator is created for this request but does not have the interface, so the caller
    // gets the error and an empty pointer.
    EXPECT_EQ(first->CreateInstance(nullptr, IID_IClassFactory, none.ReceiveVoid()), E_NOINTERFACE);
    EXPECT_FALSE(none);
}

// A controlling object that aggregates the calculator.
class Outer final : public IUnknown
{
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown)
        {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        // Empty until creation has finished and again after inner is released; other interfaces
        // are refused then.
        return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    // Starts at 1 for the test's own hold on the object, so a value of 1 means that no client
    // pointer is left.
    std::atomic<ULONG> refs{1};
    // The aggregated object's private IUnknown. Its count is its own, separate from refs, and
    // releasing it ends the calculator.
    CComPtr<IUnknown> inner;
};

TEST_F(ComServer, AggregatedObjectDelegatesItsIdentityAndCounts)
{
    Outer outer;
    // An aggregated object must be requested as IUnknown, as this is the one chance to obtain its
    // private IUnknown.
    ASSERT_EQ(CoCreateInstance(CLSID_TestCalculator, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               outer.inner.ReceiveVoid()),
              S_OK);
    // The calculator keeps its pointer to outer without counting it. A counted one would form a
    // cycle, with each object keeping the other alive.
    EXPECT_EQ(outer.refs, 1u);

    ITestCalculator* calculator = nullptr;
    // The query goes through inner, but the pointer it yields counts on outer, so refs rises from
    // 1 to 2.
    ASSERT_EQ(outer.QueryInterface(IID_ITestCalculator, reinterpret_cast<void**>(&calculator)), S_OK);
    EXPECT_EQ(outer.refs, 2u);
    LONG sum = 0;
    ASSERT_EQ(calculator->Add(1, 2, &sum), S_OK);
    EXPECT_EQ(sum, 3);
    IUnknown* identity = nullptr;
    ASSERT_EQ(calculator->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    // Asked through the calculator, IUnknown leads back to the controlling object and not to
    // inner.
    EXPECT_EQ(identity, &outer);
    // Both pointers have to go before inner does, since they lead into the calculator that inner
    // keeps alive.
    identity->Release();
    calculator->Release();
    EXPECT_EQ(outer.refs, 1u);

    EXPECT_EQ(m_server.canUnloadNow(), S_FALSE);
    outer.inner.Release();
    EXPECT_EQ(m_server.canUnloadNow(), S_OK);

    CComPtr<IUnknown> refused;
    // Any interface but IUnknown is refused when a controlling object is given, though
    // ITestCalculator is one the class supports.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalculator, &outer, CLSCTX_INPROC_SERVER, IID_ITestCalculator,
                               refused.ReceiveVoid()),
              CLASS_E_NOAGGREGATION);
}

TEST_F(ComServer, ClientSideReportsWhatIsMissing)
{
    // The runtime library serves below as a file that loads but does not export the class object
    // entry point.
    const std::string runtime = ModulePathOfAddress(reinterpret_cast<const void*>(&SysAllocString));
    ASSERT_FALSE(runtime.empty());
    struct Case
    {
        const char* name;
        std::string progId;
        std::string classId;
        std::string serverPath; // empty: no InprocServer32 key
        HRESULT expected;
    } cases[] = {
        {"unregistered_progid", "Koru.Nothing", "", "", CO_E_CLASSSTRING},
        {"progid_with_bad_clsid", "Koru.Bad", "{not-a-guid}", "", CO_E_CLASSSTRING},
        {"progid_naming_a_key_path", "CLSID\\x", "", "", CO_E_CLASSSTRING},
        {"class_without_server", "Koru.NoServer", "{10000000-0000-0000-0000-000000000001}", "",
         REGDB_E_CLASSNOTREG},
        {"relative_server_path", "Koru.Relative", "{10000000-0000-0000-0000-000000000002}", "libserver.so",
         CO_E_DLLNOTFOUND},
        {"missing_server_file", "Koru.Missing", "{10000000-0000-0000-0000-000000000003}",
         (Dir() / "missing.so").string(), CO_E_DLLNOTFOUND},
        {"library_without_entry", "Koru.NoEntry", "{10000000-0000-0000-0000-000000000004}", runtime,
         CO_E_ERRORINDLL},
    };
    for (const Case& c : cases)
    {
        // The rows without a class identifier stay unregistered on purpose. The ProgID with a
        // backslash is among them, as it would name a path below CLSID instead of a key of its
        // own.
        if (!c.classId.empty() && c.progId.find('\\') == std::string::npos)
        {
            WriteString(HKEY_CLASSES_ROOT, c.progId + "\\CLSID", nullptr, c.classId);
            // Without a path the class key is still written, so the class is known but has no
            // InprocServer32. That separates REGDB_E_CLASSNOTREG from an unknown ProgID.
            if (!c.serverPath.empty())
                WriteString(HKEY_CLASSES_ROOT, "CLSID\\" + c.classId + "\\InprocServer32", nullptr,
                            c.serverPath);
            else
                WriteString(HKEY_CLASSES_ROOT, "CLSID\\" + c.classId, nullptr, "no server");
        }
        // Clears the thread's error object in each round, so the one found below stems from this
        // creation.
        SetErrorInfo(0, nullptr);
        CComPtr<IUnknown> object;
        EXPECT_EQ(CreateInstanceByProgID(c.progId, IID_IUnknown, object.ReceiveVoid()), c.expected) << c.name;
        EXPECT_FALSE(object) << c.name;
        // A ProgID without a class says where it was looked for and how the
        // server is registered; the other failures leave no error object.
        CComPtr<IErrorInfo> info;
        const HRESULT found = GetErrorInfo(0, info.Receive());
        // The three CO_E_CLASSSTRING rows go on to the text check. A ProgID whose stored
        // identifier is malformed gets the same message as one that is missing.
        if (c.expected != CO_E_CLASSSTRING)
        {
            EXPECT_EQ(found, S_FALSE) << c.name;
            continue;
        }
        ASSERT_EQ(found, S_OK) << c.name;
        CComBSTR description;
        info->GetDescription(description.Receive());
        EXPECT_EQ(description.Utf8(), "The ProgID " + c.progId + " is not registered in the registry store " +
                                          RegistryStorePath() +
                                          " named by KORU_REGISTRY_FILE; koru_regsvr registers the server.")
            << c.name;
        CComBSTR source;
        info->GetSource(source.Receive());
        // The source names the ProgID that was asked for, as there is no server that could be
        // named.
        EXPECT_EQ(source.Utf8(), c.progId) << c.name;
    }

    CLSID clsid{};
    // The counterpart to the failures: the class that SetUp registered is found in the same store.
    EXPECT_EQ(CLSIDFromProgID(u"KoruTest.Calculator", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestCalculator);
    CComPtr<IUnknown> object;
    // The class is registered as an in-process server, so a request limited to a local server
    // finds nothing.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalculator, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               object.ReceiveVoid()),
              REGDB_E_CLASSNOTREG);
    LPOLESTR progId = nullptr;
    // An interface identifier is no registered class, and the output pointer must stay null, so
    // there is nothing to free.
    EXPECT_EQ(ProgIDFromCLSID(IID_ITestCalculator, &progId), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(progId, nullptr);
}

} // namespace
