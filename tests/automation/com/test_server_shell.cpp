// The product server library koru_nuvo driven through its four entry points
// and the client side, as a client and the registration tool reach it:
// registry keys, class factories, the unload rule, and a creatable class
// over a folder that no format recognises.
#include "tests/automation/com/ClientTestSupport.h"

#include "automation/com/NuvoInterfaces.h"
#include "platform/Registry.h"
#include "platform/com/GuidText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{

using namespace KORU::NUVOTEST;

// Registers the server library and checks the outcome from three sides: the registry, the
// library's entry points, and separate programs that use it. Product holds the one set of entry
// points that the fixture's Server returns, so the tests in a process share it. Registration is
// already in place when a test body starts, which is why some tests begin by undoing it. KeyExists
// and ReadString read the registry directly and do not rely on the server's own answers.
CServerEntries& Product()
{
    static CServerEntries entries(RealPath(KORU_NUVO_SERVER));
    return entries;
}

// Any failure to open the key counts as absent, not only a missing one.
bool KeyExists(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Reads a string value below HKEY_CLASSES_ROOT; a null name means the key's default value. A
// missing key, a missing value, another type than REG_SZ and data of no length all give nullopt,
// so comparing with an expected text fails cleanly in each case.
std::optional<std::string> ReadString(const std::string& path, const char* name = nullptr)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    // A value longer than this makes the query fail and so reads as absent.
    char buffer[4096];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    const LONG error = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    // Closed before the result is judged, so that both ways out have released the key.
    RegCloseKey(key);
    if (error != ERROR_SUCCESS || type != REG_SZ || size == 0)
        return std::nullopt;
    // The size counts the terminating null, which is dropped: "Apartment" is stored in 10 bytes
    // and 9 are kept. The check for 0 above keeps this subtraction from wrapping round.
    return std::string(buffer, size - 1);
}

// Its one override tells the base class which library to work on.
class ServerShell : public CRegisteredServer
{
protected:
    CServerEntries& Server() override { return Product(); }
};

// What registration writes for one class. The progId is the form without a version; the tests
// append ".1" for the versioned one.
struct CRegisteredClass
{
    const char* progId;
    const char* description;
    const char* clsid;
};

// The class IDs are compared as text, so the mix of upper and lower case is part of what is
// checked.
const CRegisteredClass kClasses[] = {
    {"NUVO.MSAnalysis", "MSAnalysis Class", "{012A4BEB-99EC-4a65-A4AF-7D09A20B5034}"},
    {"NUVO.MSSpectrumParameters", "MSSpectrumParameters Class", "{39913B26-A61D-472f-945F-932F24736CE5}"},
    {"NUVO.MSSpectrumParameter", "MSSpectrumParameter Class", "{510C30E5-C631-4dc6-9183-4115B59FD462}"},
};

TEST_F(ServerShell, RegistrationWritesTheKeysOfTheThreeCreatableClasses)
{
    const std::string library = RealPath(KORU_NUVO_SERVER);
    for (const CRegisteredClass& c : kClasses)
    {
        // For example "NUVO.MSAnalysis.1". The keys refer to each other: CurVer leads from the
        // plain name to this one, both names lead to the class ID, and the class key leads back to
        // both.
        const std::string versioned = std::string(c.progId) + ".1";
        EXPECT_EQ(ReadString(c.progId), c.description) << c.progId;
        EXPECT_EQ(ReadString(std::string(c.progId) + "\\CLSID"), c.clsid) << c.progId;
        EXPECT_EQ(ReadString(std::string(c.progId) + "\\CurVer"), versioned) << c.progId;
        EXPECT_EQ(ReadString(versioned), c.description) << c.progId;
        EXPECT_EQ(ReadString(versioned + "\\CLSID"), c.clsid) << c.progId;

        const std::string classKey = std::string("CLSID\\") + c.clsid;
        EXPECT_EQ(ReadString(classKey), c.description) << c.progId;
        EXPECT_EQ(ReadString(classKey + "\\ProgID"), versioned) << c.progId;
        EXPECT_EQ(ReadString(classKey + "\\VersionIndependentProgID"), c.progId) << c.progId;
        // Only the presence of this key counts, so no value is read.
        EXPECT_TRUE(KeyExists(classKey + "\\Programmable")) << c.progId;
        EXPECT_EQ(ReadString(classKey + "\\InprocServer32"), library) << c.progId;
        EXPECT_EQ(ReadString(classKey + "\\InprocServer32", "ThreadingModel"), "Apartment") << c.progId;
        EXPECT_EQ(ReadString(classKey + "\\TypeLib"), "{8E79B9A2-107E-4E91-A0FF-01F2591103F3}") << c.progId;
    }
    // The classes made only by their parents are not registered.
    for (const char* absent :
         {"NUVO.MSSpectrum", "NUVO.MSSpectrum.1", "NUVO.MSSpectra", "NUVO.MSSpectrumEnumerator",
          "NUVO.MSParameterEnumerator", "NUVO.MSSpectrumCollection"})
        EXPECT_FALSE(KeyExists(absent)) << absent;
    // Absent by class ID as well as by name, so a client cannot reach the spectrum class through
    // CoCreateInstance either.
    EXPECT_FALSE(KeyExists("CLSID\\" + GuidToString(CLSID_MSSpectrum)));

    const std::string libraryKey = "TypeLib\\" + GuidToString(LIBID_NUVO) + "\\1.0";
    EXPECT_EQ(ReadString(libraryKey), "Koru.TarvelRexo.MS 1.0 Type Library");
    EXPECT_EQ(ReadString(libraryKey + "\\0\\win64"), library);
    // The interface keys cover the objects made only by their parents too, unlike the class keys
    // above.
    for (const IID& iid : {IID_IMSAnalysis, IID_IMSAnalysis2, IID_IMSSpectrumCollection, IID_IMSSpectrum,
                           IID_IMSSpectrum2, IID_IMSSpectrumEnumerator, IID_IMSSpectrumParameterCollection,
                           IID_IMSSpectrumParameter, IID_IMSSpectrumParameterEnumerator})
        EXPECT_TRUE(KeyExists("Interface\\" + GuidToString(iid))) << GuidToString(iid);
}

TEST_F(ServerShell, UnregistrationRemovesWhatRegistrationWrote)
{
    ASSERT_EQ(Server().unregisterServer(), S_OK);
    for (const CRegisteredClass& c : kClasses)
    {
        EXPECT_FALSE(KeyExists(c.progId)) << c.progId;
        EXPECT_FALSE(KeyExists(std::string(c.progId) + ".1")) << c.progId;
        EXPECT_FALSE(KeyExists(std::string("CLSID\\") + c.clsid)) << c.progId;
    }
    // The parent key is shared by all registered classes, so removal may take only the server's
    // own keys below it.
    EXPECT_TRUE(KeyExists("CLSID"));
    EXPECT_FALSE(KeyExists("TypeLib\\" + GuidToString(LIBID_NUVO)));
    EXPECT_FALSE(KeyExists("Interface\\" + GuidToString(IID_IMSAnalysis)));
    CComPtr<IDispatch> none;
    // Any failure will do; the point is that the name no longer leads to an object.
    EXPECT_NE(CreateInstanceByProgID(kProgIdMSAnalysis, IID_IDispatch, none.ReceiveVoid()), S_OK);
}

TEST_F(ServerShell, RegistrationToolRegistersAndUnregistersTheLibrary)
{
    // Clears what the fixture registered, so that the key found after the tool has run can only
    // come from the tool. It runs as a separate program, so this also shows that its changes reach
    // this process.
    ASSERT_EQ(Server().unregisterServer(), S_OK);
    ASSERT_EQ(RunProgram(KORU_REGSVR_TOOL, {RealPath(KORU_NUVO_SERVER)}), 0);
    EXPECT_EQ(ReadString("NUVO.MSSpectrumParameters\\CLSID"), "{39913B26-A61D-472f-945F-932F24736CE5}");
    ASSERT_EQ(RunProgram(KORU_REGSVR_TOOL, {"-u", RealPath(KORU_NUVO_SERVER)}), 0);
    EXPECT_FALSE(KeyExists("NUVO.MSAnalysis"));
}

TEST_F(ServerShell, ClassFactoriesAreServedOnlyForTheObjectMap)
{
    // A non-null start value that is never used as a pointer: it shows that a refused request sets
    // the output to null.
    void* factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(Server().getClassObject(CLSID_MSAnalysis, IID_IClassFactory, nullptr), E_POINTER);
    EXPECT_EQ(Server().getClassObject(CLSID_MSSpectrum, IID_IClassFactory, &factory),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    EXPECT_EQ(Server().getClassObject(CLSID_MSSpectrumCollection, IID_IClassFactory, &factory),
              CLASS_E_CLASSNOTAVAILABLE);

    CComPtr<IClassFactory> first;
    CComPtr<IClassFactory> second;
    ASSERT_EQ(Server().getClassObject(CLSID_MSAnalysis, IID_IClassFactory, first.ReceiveVoid()), S_OK);
    ASSERT_EQ(Server().getClassObject(CLSID_MSAnalysis, IID_IClassFactory, second.ReceiveVoid()), S_OK);
    // Both requests give the same address while both references are held, so a class has one
    // factory that is handed out again.
    EXPECT_EQ(first.Get(), second.Get());

    // Each registered class creates objects that answer their interface.
    struct Case
    {
        CLSID clsid;
        IID iid;
    } cases[] = {{CLSID_MSAnalysis, IID_IMSAnalysis2},
                 {CLSID_MSSpectrumParameterCollection, IID_IMSSpectrumParameterCollection},
                 {CLSID_MSSpectrumParameter, IID_IMSSpectrumParameter}};
    for (const Case& c : cases)
    {
        CComPtr<IClassFactory> classFactory;
        ASSERT_EQ(Server().getClassObject(c.clsid, IID_IClassFactory, classFactory.ReceiveVoid()), S_OK);
        // Receives a different interface in each round, which relies on all three of them deriving
        // from IDispatch.
        CComPtr<IDispatch> object;
        EXPECT_EQ(classFactory->CreateInstance(nullptr, c.iid, object.ReceiveVoid()), S_OK)
            << GuidToString(c.clsid);
        EXPECT_TRUE(object);
    }
}

TEST_F(ServerShell, CanUnloadOnlyWhenNoObjectLives)
{
    // The starting point for the rest: an object still alive from earlier in the same process
    // would already fail here.
    ASSERT_EQ(Server().canUnloadNow(), S_OK);
    {
        CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
        ASSERT_TRUE(analysis);
        EXPECT_EQ(Server().canUnloadNow(), S_FALSE);
        // A second object of another class, so that releasing the analysis below still leaves one
        // alive. The answer has to depend on all objects and not just on the analysis.
        CComPtr<IMSSpectrumParameter> parameter;
        ASSERT_EQ(CoCreateInstance(CLSID_MSSpectrumParameter, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IMSSpectrumParameter, parameter.ReceiveVoid()),
                  S_OK);
        analysis.Release();
        EXPECT_EQ(Server().canUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(Server().canUnloadNow(), S_OK);

    // A locked factory keeps the library too.
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(Server().getClassObject(CLSID_MSAnalysis, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    // Holding a reference to the factory is enough to keep the library; LockServer is not called
    // here.
    EXPECT_EQ(Server().canUnloadNow(), S_FALSE);
    factory.Release();
    EXPECT_EQ(Server().canUnloadNow(), S_OK);
}

TEST_F(ServerShell, OpeningAFolderThatNoFormatRecognisesFailsWithItsMessage)
{
    m_Dir.Write("unknown/notes.txt", "nothing to read here");
    CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
    ASSERT_TRUE(analysis);
    CComBSTR path(m_Dir.File("unknown"));
    EXPECT_EQ(analysis->Open(path.Get()), E_FAIL);
    const CErrorDetails error = TakeError();
    // Fatal, so that a call which left no error details is reported as such and not as a list of
    // differing texts.
    ASSERT_TRUE(error.present);
    EXPECT_EQ(error.description, "The folder " + m_Dir.File("unknown") + " holds no analysis of a known kind.");
    EXPECT_EQ(error.guid, IID_IMSAnalysis);
    EXPECT_EQ(error.source, "NUVO.MSAnalysis.1");

    // Uses the same object again: a failed Open must not stop a later one from reporting its own
    // reason.
    CComBSTR missing(m_Dir.File("missing"));
    EXPECT_EQ(analysis->Open(missing.Get()), E_FAIL);
    EXPECT_EQ(TakeError().description, "The analysis " + m_Dir.File("missing") + " does not exist.");
}

TEST_F(ServerShell, AnEmptyFolderAndAnEmptyQelFileAreNamedInTheirMessages)
{
    // Writing a file creates the folders above it; removing "sub" afterwards leaves "empty" in
    // place with nothing in it.
    m_Dir.Write("empty/sub/x", "");
    std::filesystem::remove_all(m_Dir.File("empty/sub"));
    // The file name alone decides the kind, so a file of no length is reported as a corrupt
    // analysis and not as an unknown folder.
    m_Dir.Write("qel/analysis.qel", "");
    const struct
    {
        std::string path;
        std::string description;
    } cases[] = {
        {m_Dir.File("empty"), "The folder " + m_Dir.File("empty") + " holds no analysis of a known kind."},
        {m_Dir.File("qel"), "The analysis file " + m_Dir.File("qel") + "/analysis.qel is corrupt."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
        ASSERT_TRUE(analysis);
        CComBSTR path(c.path);
        EXPECT_EQ(analysis->Open(path.Get()), E_FAIL);
        EXPECT_EQ(TakeError().description, c.description);
    }
}

TEST_F(ServerShell, ExampleClientReportsAFolderNoFormatRecognises)
{
    m_Dir.Write("unknown/notes.txt", "nothing to read here");
    const std::string output = m_Dir.File("client.txt");
    // The client's exit code tells the cases apart: 1 when the analysis cannot be opened, 2 when
    // it is called without arguments.
    EXPECT_EQ(RunProgram(KORU_NUVO_CLIENT, {m_Dir.File("unknown")}, output), 1);
    EXPECT_NE(ReadFile(output).find("Open: The folder " + m_Dir.File("unknown") +
                                    " holds no analysis of a known kind."),
              std::string::npos)
        << ReadFile(output);
    EXPECT_EQ(RunProgram(KORU_NUVO_CLIENT, {}, output), 2);
    EXPECT_NE(ReadFile(output).find("usage: nuvo_client"), std::string::npos);
}

TEST_F(ServerShell, ExampleClientPrintsAnAnalysisThatTheServerServes)
{
    // The test build of the server, whose reader serves described analyses,
    // registered in place of the product.
    ASSERT_EQ(RunProgram(KORU_REGSVR_TOOL, {RealPath(KORU_NUVO_TEST_SERVER)}, m_Dir.File("regsvr.txt")), 0);
    // Each "spectrum" line starts a new spectrum and the lines after it belong to that one. The
    // second leaves out polarity and precursors to show the defaults: polarity 0 and stage 1,
    // where the one precursor of the first gives stage 2.
    m_Dir.Write("served/analysis.csv", R"(name=Run 7
operator=Ada
family=6
spectrum
rt=1.5
polarity=1
precursors=500.25
line=100:10,200:20,300:30
spectrum
rt=2.5
profile=90:1,91:2
)");
    const std::string output = m_Dir.File("client.txt");
    // The second argument limits how many values are printed: the three line points appear as "100
    // 200 ...", while the two profile points fit and have no dots.
    ASSERT_EQ(RunProgram(KORU_NUVO_CLIENT, {m_Dir.File("served"), "2"}, output), 0) << ReadFile(output);
    const std::string printed = ReadFile(output);
    // Each text is searched for on its own, so the order of the lines and any further output are
    // not checked. The family is described as 6 and printed as 7.
    for (const char* line :
         {"AnalysisName: Run 7\n", "OperatorName: Ada\n", "InstrumentFamily: 7\n", "spectra: 2\n",
          "spectrum 1: retention time 1.5 s, polarity 1, MS/MS stage 2\n", "  precursors: 1 (500.25)\n",
          "  parameters: 1\n", "  line data: 3 points\n", "    masses:      100 200 ...\n",
          "    intensities: 10 20 ...\n", "spectrum 2: retention time 2.5 s, polarity 0, MS/MS stage 1\n",
          "  profile data: 2 points\n", "    masses:      90 91\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\nin:\n" << printed;
}

} // namespace
