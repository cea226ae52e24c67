// The registry store of the platform layer, with the Windows call shapes.
//
// Linux has no system registry, so the keys and values live in one text file
// of the user's: the file named by the environment variable
// KORU_REGISTRY_FILE, else "$HOME/.koru/registry.txt". A missing file is an
// empty registry. Every call reads the current file; every change is made
// under an exclusive lock and written to a temporary file that is renamed
// into place, so that readers never see a half-written store and two
// processes writing at once lose no change.
//
// Key and value names are compared without regard to ASCII case and stored
// as first given. Sub-key paths are separated by '\'. There is one view of
// the registry: the 32-bit and 64-bit view flags are accepted and ignored.
//
// The calls never throw; they return ERROR_SUCCESS or a system error code:
// ERROR_FILE_NOT_FOUND for a missing key or value, ERROR_INVALID_PARAMETER
// for a bad argument, ERROR_MORE_DATA for a buffer that is too small,
// ERROR_BAD_NETPATH for another machine, ERROR_BADDB for a corrupt or
// truncated store file, ERROR_KEY_DELETED when the key of a handle was
// removed meanwhile, ERROR_ACCESS_DENIED for a handle opened without the
// right needed, ERROR_INVALID_HANDLE for a handle that is not open.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <string>

namespace KORU::PLATFORM
{

// An open key. Handles are opaque: they are never dereferenced, only looked
// up in the table of open handles, so a stale or foreign handle gives
// ERROR_INVALID_HANDLE instead of undefined behaviour.
struct HKEY__
{
    int unused;
};
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

namespace detail
{
// One object per predefined root; their addresses are the root handles.
extern HKEY__ g_PredefinedKeys[7];
} // namespace detail

// The predefined roots. The store holds the first five listed here; it holds
// no performance data and no dynamic data, so calls on those two roots give
// ERROR_INVALID_HANDLE.
inline constexpr HKEY HKEY_CLASSES_ROOT = &detail::g_PredefinedKeys[0];
inline constexpr HKEY HKEY_CURRENT_USER = &detail::g_PredefinedKeys[1];
inline constexpr HKEY HKEY_LOCAL_MACHINE = &detail::g_PredefinedKeys[2];
inline constexpr HKEY HKEY_USERS = &detail::g_PredefinedKeys[3];
inline constexpr HKEY HKEY_CURRENT_CONFIG = &detail::g_PredefinedKeys[5];
inline constexpr HKEY HKEY_PERFORMANCE_DATA = &detail::g_PredefinedKeys[4];
inline constexpr HKEY HKEY_DYN_DATA = &detail::g_PredefinedKeys[6];

// Access rights.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Key options and the disposition of RegCreateKeyEx.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Value types. A value keeps the type and the bytes it was set with.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Longest key-name component, longest value name, deepest key path.
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxValueNameLength = 16383;
inline constexpr size_t kMaxKeyDepth = 512;

// Opens an existing sub-key of hKey (a null or empty sub-key opens hKey
// again). The new handle has the rights asked for.
LONG RegOpenKeyEx(HKEY hKey, const char* lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);

// Opens the sub-key, creating it and any missing key above it. The class
// text and the security attributes are accepted and not stored. Only the
// non-volatile option is supported. lpdwDisposition, when given, receives
// REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LONG RegCreateKeyEx(HKEY hKey, const char* lpSubKey, DWORD Reserved, const char* lpClass, DWORD dwOptions,
                    REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                    DWORD* lpdwDisposition);

// Reads a value (a null or empty name is the key's default value). With a
// null lpData only the type and size are reported. A buffer smaller than the
// value gives ERROR_MORE_DATA with the size needed in *lpcbData.
LONG RegQueryValueEx(HKEY hKey, const char* lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                     DWORD* lpcbData);

// Writes a value with the given type and bytes (strings include their
// terminating zero). A null or empty name is the key's default value.
LONG RegSetValueEx(HKEY hKey, const char* lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                   DWORD cbData);

// Removes one value.
LONG RegDeleteValue(HKEY hKey, const char* lpValueName);

// Removes a sub-key that has no sub-keys of its own (ERROR_ACCESS_DENIED
// otherwise), with its values.
LONG RegDeleteKey(HKEY hKey, const char* lpSubKey);

// Removes a sub-key with everything below it; with a null sub-key, removes
// the values and sub-keys of hKey itself but keeps hKey.
LONG RegDeleteTree(HKEY hKey, const char* lpSubKey);

// The name of the dwIndex-th sub-key, in case-insensitive order;
// ERROR_NO_MORE_ITEMS past the last one. *lpcchName is the buffer size in
// characters on entry and the name length without the zero on success. Keys
// have no class text and no write time here: the class comes back empty and
// the time zero.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName, DWORD* lpReserved, char* lpClass,
                  DWORD* lpcchClass, FILETIME* lpftLastWriteTime);

// Closes a handle. Closing a predefined root does nothing and succeeds.
LONG RegCloseKey(HKEY hKey);

// A handle to a predefined root of the local machine (a null or empty
// machine name, or the local host's name, with or without a leading "\\").
// Any other machine gives ERROR_BAD_NETPATH.
LONG RegConnectRegistry(const char* lpMachineName, HKEY hKey, PHKEY phkResult);

// The file that holds the store (for diagnostics and tests).
std::string RegistryStorePath();

} // namespace KORU::PLATFORM
