// The in-process server shell of NUVO: the application object that sets the
// library up when it is loaded, the COM module with its map of the three
// creatable classes and their registrar scripts, and the four exported entry
// points.
//
// This file is compiled into each server library (the product and the test
// builds) rather than into a static library, so that the entry points are
// always part of the library.
#include "automation/LibraryInit.h"
#include "automation/adapter/FormatLibraries.h"
#include "automation/com/MSAnalysis.h"
#include "automation/com/MSSpectrumParameter.h"
#include "automation/com/MSSpectrumParameterCollection.h"
#include "automation/com/NuvoInterfaces.h"
#include "automation/com/NuvoTypeLibrary.h"
#include "formats/kez/KezLibrary.h"
#include "formats/qel/adapters/QelLibrary.h"
#include "formats/torve/TorveLibrary.h"
#include "platform/com/server/ComModule.h"
#include "platform/com/server/ComObject.h"
#include "platform/com/server/ServerExports.h"

#include <string>
#include <vector>

namespace KORU::NUVO
{

namespace
{

// The registrar script of one class: versioned and version-independent
// ProgID, and the class key with its in-process server, threading model
// and type library. The class identifier is written as the scripts write
// it, with lower-case letters in its second and third groups.
std::string RegistryScript(const std::string& progId, const std::string& description,
                           const std::string& clsid)
{
    const std::string versioned = progId + ".1";
    return "HKCR\n"
           "{\n"
           "    '" +
           versioned + "' = s '" + description +
           "'\n"
           "    {\n"
           "        CLSID = s '" +
           clsid +
           "'\n"
           "    }\n"
           "    '" +
           progId + "' = s '" + description +
           "'\n"
           "    {\n"
           "        CLSID = s '" +
           clsid +
           "'\n"
           "        CurVer = s '" +
           versioned +
           "'\n"
           "    }\n"
           "    NoRemove CLSID\n"
           "    {\n"
           "        ForceRemove " +
           clsid + " = s '" + description +
           "'\n"
           "        {\n"
           "            ProgID = s '" +
           versioned +
           "'\n"
           "            VersionIndependentProgID = s '" +
           progId +
           "'\n"
           "            ForceRemove 'Programmable'\n"
           "            InprocServer32 = s '%MODULE%'\n"
           "            {\n"
           "                val ThreadingModel = s 'Apartment'\n"
           "            }\n"
           "            'TypeLib' = s '{8E79B9A2-107E-4E91-A0FF-01F2591103F3}'\n"
           "        }\n"
           "    }\n"
           "}\n";
}

// The object map: only these classes are creatable by clients.
std::vector<CComClassEntry> ObjectMap()
{
    return {
        {CLSID_MSAnalysis, &CreateComInstance<CMSAnalysis>,
         RegistryScript("NUVO.MSAnalysis", "MSAnalysis Class", "{012A4BEB-99EC-4a65-A4AF-7D09A20B5034}")},
        {CLSID_MSSpectrumParameterCollection, &CreateComInstance<CMSSpectrumParameterCollection>,
         RegistryScript("NUVO.MSSpectrumParameters", "MSSpectrumParameters Class",
                        "{39913B26-A61D-472f-945F-932F24736CE5}")},
        {CLSID_MSSpectrumParameter, &CreateComInstance<CMSSpectrumParameter>,
         RegistryScript("NUVO.MSSpectrumParameter", "MSSpectrumParameter Class",
                        "{510C30E5-C631-4dc6-9183-4115B59FD462}")},
    };
}

// The application object: constructed while the library loads, destroyed
// when it unloads. Loading runs the library's own set-up (format readers,
// data-access core), then starts the COM module.
class CSIVAWrapperApp
{
public:
    CSIVAWrapperApp()
    {
        // The format libraries the server is built with, run by the
        // library's set-up in its order.
        KORU::HALBERDACCESS::RegisterQelInitialiser(&KORU::OMRA::QEL::InitialiseLibrary);
        KORU::HALBERDACCESS::RegisterKezInitialiser(&KORU::OMRA::KEZ::InitialiseLibrary);
        KORU::HALBERDACCESS::RegisterTorveInitialisers(
            static_cast<bool (*)()>(&KORU::OMRA::TORVE::InitialiseLibrary),
            static_cast<bool (*)(const std::string&)>(&KORU::OMRA::TORVE::InitialiseLibrary));
        KORU::HALBERDACCESS::InitialiseLibrary();
        InitInstance();
    }
    ~CSIVAWrapperApp() { ExitInstance(); }
    CSIVAWrapperApp(const CSIVAWrapperApp&) = delete;
    CSIVAWrapperApp& operator=(const CSIVAWrapperApp&) = delete;

    bool InitInstance()
    {
        CComModule::Instance().Init(ObjectMap(), &NuvoTypeLibrary());
        return true;
    }

    int ExitInstance()
    {
        CComModule::Instance().Term();
        return 0;
    }
};

const CSIVAWrapperApp theApp;

} // namespace

} // namespace KORU::NUVO

using KORU::PLATFORM::CComModule;
using KORU::PLATFORM::HRESULT;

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
