/*
 * Registers and unregisters a type library by building one registry script and handing it to
 * RunRegistrarScript. Both public calls go through RunScript, which gathers the replacement
 * values, appends one Interface block for each table and passes on the direction as a flag. The
 * registry is touched only after the whole script is ready.
 */
#include "platform/com/TypeLibrary.h"

#include "platform/com/Dispatch.h"
#include "platform/com/GuidText.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Registrar.h"

#include <cstdio>
#include <map>

namespace KORU::PLATFORM
{

namespace
{

// Major 10 and minor 0 give "a.0". The longest text, "ffff.ffff", takes 10 bytes with its
// terminator.
std::string VersionText(const CTypeLibraryInfo& library)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x.%x", static_cast<unsigned>(library.majorVersion),
                  static_cast<unsigned>(library.minorVersion));
    return text;
}

// The script of the library's keys. Every text that comes from the
// description or the path enters as a replacement, so none of it can alter
// the script.
HRESULT RunScript(const CTypeLibraryInfo& library, const std::string& modulePath, bool doRegister)
{
    std::map<std::string, std::string> values;
    values["LIBID"] = GuidToString(library.libid);
    values["VERSION"] = VersionText(library);
    values["HELP"] = library.helpString.empty() ? library.name : library.helpString;
    values["MODULE"] = modulePath;
    size_t slash = modulePath.find_last_of('/');
    // "/opt/app/x.tlb" gives "/opt/app", "/x.tlb" keeps the root "/", and a bare file name gives
    // an empty folder.
    values["HELPDIR"] =
        slash == std::string::npos ? std::string() : modulePath.substr(0, slash == 0 ? 1 : slash);
    values["PROXY"] = GuidToString(CLSID_PSOAInterface);

    std::string script =
        "HKCR {\n NoRemove TypeLib {\n '%LIBID%' {\n ForceRemove '%VERSION%' = s '%HELP%' {\n"
        "  '0' { 'win64' = s '%MODULE%' }\n  'FLAGS' = s '0'\n  'HELPDIR' = s '%HELPDIR%'\n"
        " }\n }\n }\n NoRemove Interface {\n";
    // The index makes the placeholders unique, as in IID0 and NAME0 for the first table. A null
    // table ends the call before any key changes.
    for (size_t i = 0; i < library.interfaces.size(); ++i)
    {
        const CInterfaceTable* table = library.interfaces[i];
        if (table == nullptr)
            return E_INVALIDARG;
        std::string n = std::to_string(i);
        values["IID" + n] = GuidToString(table->Iid());
        values["NAME" + n] = table->Name();
        script += " ForceRemove '%IID" + n + "%' = s '%NAME" + n +
                  "%' {\n  'ProxyStubClsid' = s '%PROXY%'\n  'ProxyStubClsid32' = s '%PROXY%'\n"
                  "  'TypeLib' = s '%LIBID%' { val 'Version' = s '%VERSION%' }\n }\n";
    }
    script += " }\n}\n";
    return RunRegistrarScript(script, values, doRegister);
}

} // namespace

// Running out of memory while the script is built comes back as a result code, not as an
// exception.
HRESULT RegisterTypeLibrary(const CTypeLibraryInfo& library, const std::string& modulePath)
{
    try
    {
        return RunScript(library, modulePath, true);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

HRESULT UnregisterTypeLibrary(const CTypeLibraryInfo& library)
{
    try
    {
        return RunScript(library, std::string(), false);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

} // namespace KORU::PLATFORM
