// The registration of a type library: the identity of a library of
// interface tables and the registry keys through which clients find it.
//
// Registration writes, below HKEY_CLASSES_ROOT:
//   TypeLib\{libid}\<major>.<minor> = help string (the name when it has none)
//     0\win64 = the path of the library file (the layouts are those of
//               64-bit Windows, whose platform key this is)
//     FLAGS = "0"
//     HELPDIR = the folder of the library file
//   Interface\{iid} = interface name, for each interface
//     ProxyStubClsid and ProxyStubClsid32 = the dual-interface marshaller
//     TypeLib = {libid}, with the value Version = "<major>.<minor>"
// Version numbers are written in hexadecimal, as type-library keys are.
// Unregistration removes the version key (and the library key when no
// other version is left) and the interface keys.
#pragma once

#include "platform/com/ComTypes.h"

#include <string>
#include <vector>

namespace KORU::PLATFORM
{

class CInterfaceTable;

struct CTypeLibraryInfo
{
    GUID libid{};
    std::string name;
    WORD majorVersion = 1;
    WORD minorVersion = 0;
    std::string helpString;
    // The dual interfaces of the library; the tables must outlive the
    // description.
    std::vector<const CInterfaceTable*> interfaces;
};

HRESULT RegisterTypeLibrary(const CTypeLibraryInfo& library, const std::string& modulePath);
HRESULT UnregisterTypeLibrary(const CTypeLibraryInfo& library);

} // namespace KORU::PLATFORM
