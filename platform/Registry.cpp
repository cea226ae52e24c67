/*
 * Serves registry-style calls on keys and values from a store file, through handles that hold only
 * a root index, a path of names and the rights asked for. A call that works on a key turns its
 * handle into such a reference, then either reads the store into a local copy or edits it inside a
 * ModifyStore callback, and looks the key up by path again. A key removed in the meantime
 * therefore shows up as ERROR_KEY_DELETED, not as a dangling pointer. The handle table is the
 * state that threads share here, and its lock is not held during store access. Failures come back
 * as result codes, since the calls that can throw run their bodies inside Guarded.
 */
#include "platform/Registry.h"

#include "platform/RegistryFile.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <unistd.h>

namespace KORU::PLATFORM
{

namespace detail
{
// Only the addresses of these elements matter: the position of an element is its root index, so
// the array needs at least REGSTORE::kRootCount elements for PredefinedIndex to walk.
HKEY__ g_PredefinedKeys[7] = {};
} // namespace detail

namespace
{

using REGSTORE::FindKey;
using REGSTORE::IsHeldRoot;
using REGSTORE::ModifyStore;
using REGSTORE::ReadStore;
using REGSTORE::Store;
using REGSTORE::StoredKey;

// What a handle stands for. A handle names its key by root and path rather
// than holding a part of the tree: every call reads the current store file,
// so changes of other processes are seen at once.
struct KeyRef
{
    // Index of the predefined root, as PredefinedIndex returns it; -1 until Resolve has filled the
    // reference in.
    int root = -1;
    // Key names from the root downwards; empty for the root itself.
    std::vector<std::string> path;
    // The rights as asked for at opening, kept unchanged and tested by ResolveWithAccess on later
    // calls.
    REGSAM access = 0;
};

// One entry of the handle table. Erasing the entry frees the token and with it the address that
// served as the handle.
struct OpenHandle
{
    // Must live as long as the entry: while it is allocated, no other handle can get the same
    // address.
    std::unique_ptr<HKEY__> token; // gives the handle a unique address
    KeyRef ref;
};

// The table of open handles, shared by all threads of the process. It is
// never destroyed, so that handles closed by destructors of other static
// objects at exit still find it.
struct HandleTable
{
    // Guards handles. It is held for a lookup, an insertion or a removal, not while the store file
    // is read or written.
    std::mutex mutex;
    std::map<HKEY, OpenHandle> handles;
};

HandleTable& Handles()
{
    // The first call creates the table; the language makes this initialisation happen once even
    // when several threads arrive together.
    static HandleTable* table = new HandleTable;
    return *table;
}

// Compares addresses without dereferencing the key, so a pointer of unknown origin can be passed.
// Returns -1 for anything but a predefined root.
int PredefinedIndex(HKEY key)
{
    for (int i = 0; i < REGSTORE::kRootCount; ++i)
    {
        if (key == &detail::g_PredefinedKeys[i])
            return i;
    }
    return -1;
}

// Turns a handle into a copy of its reference. Whether the key still exists in the store is not
// checked here; callers find that out with FindKey.
LONG Resolve(HKEY key, KeyRef& out)
{
    if (key == nullptr)
        return ERROR_INVALID_HANDLE;
    int index = PredefinedIndex(key);
    if (index >= 0)
    {
        // A predefined root that the store does not hold is refused like an unknown handle.
        if (!IsHeldRoot(index))
            return ERROR_INVALID_HANDLE;
        // Predefined roots are never opened with chosen rights, so they get full access and pass
        // the later right checks.
        out = KeyRef{index, {}, KEY_ALL_ACCESS};
        return ERROR_SUCCESS;
    }
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.mutex);
    auto it = table.handles.find(key);
    if (it == table.handles.end())
        return ERROR_INVALID_HANDLE;
    // Copied under the lock, so that another thread closing the handle during the rest of the call
    // cannot pull the path away.
    out = it->second.ref;
    return ERROR_SUCCESS;
}

// Resolves a handle and checks that it was opened with the given right.
LONG ResolveWithAccess(HKEY key, REGSAM right, KeyRef& out)
{
    LONG rc = Resolve(key, out);
    if (rc != ERROR_SUCCESS)
        return rc;
    // One shared bit is enough to pass. Callers therefore ask for a single right; a mask of
    // several would pass with just one of them granted.
    return (out.access & right) == 0 ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

// Registers a reference under a fresh handle, which stays valid until RegCloseKey erases it. If
// the insertion runs out of memory, the token is freed with the unfinished entry and the exception
// reaches Guarded.
HKEY NewHandle(KeyRef ref)
{
    auto token = std::make_unique<HKEY__>();
    // Read before the token is moved into the table; afterwards the local pointer is empty.
    HKEY key = token.get();
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.mutex);
    table.handles.emplace(key, OpenHandle{std::move(token), std::move(ref)});
    return key;
}

// Splits a sub-key path at its '\' separators. Empty names (a leading,
// doubled or trailing separator), over-long names and paths deeper than the
// store allows are refused.
LONG SplitSubKey(const char* subKey, size_t baseDepth, std::vector<std::string>& out)
{
    out.clear();
    // No sub-key means the base key itself: success with an empty list.
    if (subKey == nullptr || *subKey == '\0')
        return ERROR_SUCCESS;
    std::string_view rest = subKey;
    while (true)
    {
        size_t sep = rest.find('\\');
        // Without a further separator this takes the whole rest. "A\B" gives "A", then "B"; "A\"
        // gives "A", then an empty name, which is refused.
        std::string_view name = rest.substr(0, sep);
        if (name.empty() || name.size() > kMaxKeyNameLength)
            return ERROR_INVALID_PARAMETER;
        out.emplace_back(name);
        // Checked after the name is added, so the sum is the depth of that name; a key at exactly
        // kMaxKeyDepth is still accepted.
        if (baseDepth + out.size() > kMaxKeyDepth)
            return ERROR_INVALID_PARAMETER;
        if (sep == std::string_view::npos)
            return ERROR_SUCCESS;
        rest.remove_prefix(sep + 1);
    }
}

std::vector<std::string> Join(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<std::string> all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

std::string ValueName(const char* name)
{
    // Null and the empty string name the same value, and a std::string must not be built from
    // null.
    return name == nullptr ? std::string() : std::string(name);
}

// The calls never let an exception out: running out of memory, the only
// one the store raises, becomes its error code.
template <class F> LONG Guarded(F&& body) noexcept
{
    try
    {
        return body();
    }
    catch (const std::bad_alloc&)
    {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    catch (...)
    {
        return ERROR_GEN_FAILURE;
    }
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return REGSTORE::EqualNoCase(a, b);
}

// Only the local machine can be reached: its name, with or without a
// leading "\\", or "localhost".
bool IsLocalMachine(const char* machine)
{
    if (machine == nullptr)
        return true;
    std::string_view name = machine;
    // Strips two backslashes. A name of nothing else becomes empty and counts as local.
    if (name.starts_with("\\\\"))
        name.remove_prefix(2);
    if (name.empty() || EqualNoCase(name, "localhost"))
        return true;
    // Zero-filled and offered one byte short, so the name is terminated whatever gethostname
    // writes.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        return false;
    std::string_view full = host;
    // The part before the first dot: "lab7.site" matches as "lab7.site" and as "lab7". Without a
    // dot both views are the full name.
    std::string_view shortName = full.substr(0, full.find('.'));
    return EqualNoCase(name, full) || EqualNoCase(name, shortName);
}

} // namespace

// Opens an existing key and creates nothing. The result is cleared before anything else can fail,
// so an error leaves a null handle. The requested rights are recorded without being compared with
// those of the base handle.
LONG RegOpenKeyEx(HKEY hKey, const char* lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult)
{
    return Guarded(
        [&]() -> LONG
        {
            if (phkResult == nullptr)
                return ERROR_INVALID_PARAMETER;
            *phkResult = nullptr;
            KeyRef base;
            LONG rc = Resolve(hKey, base);
            if (rc != ERROR_SUCCESS)
                return rc;
            std::vector<std::string> sub;
            if ((rc = SplitSubKey(lpSubKey, base.path.size(), sub)) != ERROR_SUCCESS)
                return rc;
            Store store;
            if ((rc = ReadStore(store)) != ERROR_SUCCESS)
                return rc;
            // Looked up separately from the target to tell a base key that has gone
            // (ERROR_KEY_DELETED) from a sub-key that is not there (ERROR_FILE_NOT_FOUND).
            if (FindKey(store, base.root, base.path) == nullptr)
                return ERROR_KEY_DELETED;
            // With an empty sub-key this is a second handle to the same key, with rights of its
            // own.
            KeyRef ref{base.root, Join(base.path, sub), samDesired};
            if (FindKey(store, ref.root, ref.path) == nullptr)
                return ERROR_FILE_NOT_FOUND;
            *phkResult = NewHandle(std::move(ref));
            return ERROR_SUCCESS;
        });
}

// Opens a key or creates it with its missing parents. The lookup in a plain read decides whether a
// modification is needed at all; the callback then repeats the work on the current store.
LONG RegCreateKeyEx(HKEY hKey, const char* lpSubKey, DWORD Reserved, const char* /*lpClass*/, DWORD dwOptions,
                    REGSAM samDesired, const SECURITY_ATTRIBUTES* /*lpSecurityAttributes*/, PHKEY phkResult,
                    DWORD* lpdwDisposition)
{
    return Guarded(
        [&]() -> LONG
        {
            if (phkResult == nullptr || lpSubKey == nullptr)
                return ERROR_INVALID_PARAMETER;
            *phkResult = nullptr;
            // Every key is kept in the file: volatile keys are not supported.
            if (Reserved != 0 || dwOptions != REG_OPTION_NON_VOLATILE)
                return ERROR_INVALID_PARAMETER;
            KeyRef base;
            LONG rc = Resolve(hKey, base);
            if (rc != ERROR_SUCCESS)
                return rc;
            std::vector<std::string> sub;
            if ((rc = SplitSubKey(lpSubKey, base.path.size(), sub)) != ERROR_SUCCESS)
                return rc;
            KeyRef ref{base.root, Join(base.path, sub), samDesired};

            // Opening an existing key needs no lock and no write.
            Store store;
            if ((rc = ReadStore(store)) != ERROR_SUCCESS)
                return rc;
            if (FindKey(store, base.root, base.path) == nullptr)
                return ERROR_KEY_DELETED;
            bool created = false;
            if (FindKey(store, ref.root, ref.path) == nullptr)
            {
                // The right to create matters only when the key is missing; opening an existing
                // one passes without it.
                if ((base.access & KEY_CREATE_SUB_KEY) == 0)
                    return ERROR_ACCESS_DENIED;
                rc = ModifyStore(
                    [&](Store& current, bool& changed) -> LONG
                    {
                        // Found anew, because the store may have changed since the read above and
                        // pointers into that copy do not belong to this tree.
                        StoredKey* key = FindKey(current, base.root, base.path);
                        if (key == nullptr)
                            return ERROR_KEY_DELETED;
                        for (const std::string& name : sub)
                        {
                            // Indexing inserts an empty pointer for a missing name, which is
                            // filled at once. For "A\B\C" with only A present, the loop steps
                            // through A and creates B and C.
                            auto& slot = key->subkeys[name];
                            if (!slot)
                            {
                                slot = std::make_unique<StoredKey>();
                                created = true;
                            }
                            key = slot.get();
                        }
                        // Stays false when someone else created the whole path after the read; the
                        // key then counts as opened, not created.
                        changed = created;
                        return ERROR_SUCCESS;
                    });
                if (rc != ERROR_SUCCESS)
                    return rc;
            }
            if (lpdwDisposition != nullptr)
                *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
            *phkResult = NewHandle(std::move(ref));
            return ERROR_SUCCESS;
        });
}

// Reads a value, its type or just its size. With lpData null nothing is copied and the size goes
// to lpcbData, so a caller can ask for the size first and allocate then.
LONG RegQueryValueEx(HKEY hKey, const char* lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                     DWORD* lpcbData)
{
    return Guarded(
        [&]() -> LONG
        {
            if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr))
                return ERROR_INVALID_PARAMETER;
            KeyRef ref;
            LONG rc = ResolveWithAccess(hKey, KEY_QUERY_VALUE, ref);
            if (rc != ERROR_SUCCESS)
                return rc;
            Store store;
            if ((rc = ReadStore(store)) != ERROR_SUCCESS)
                return rc;
            StoredKey* key = FindKey(store, ref.root, ref.path);
            if (key == nullptr)
                return ERROR_KEY_DELETED;
            auto it = key->values.find(ValueName(lpValueName));
            if (it == key->values.end())
                return ERROR_FILE_NOT_FOUND;
            const std::vector<BYTE>& data = it->second.data;
            // The store never holds a value above the 32-bit size range.
            const DWORD size = static_cast<DWORD>(data.size());
            if (lpType != nullptr)
                *lpType = it->second.type;
            // Nothing is copied in part. For a value of 10 bytes and a buffer of 4, the caller
            // gets 10 in *lpcbData, the type if asked for, and an untouched buffer.
            if (lpData != nullptr && *lpcbData < size)
            {
                *lpcbData = size;
                return ERROR_MORE_DATA;
            }
            // An empty value skips the copy, since the data pointer of an empty vector may be
            // null.
            if (lpData != nullptr && size > 0)
                std::memcpy(lpData, data.data(), size);
            if (lpcbData != nullptr)
                *lpcbData = size;
            return ERROR_SUCCESS;
        });
}

LONG RegSetValueEx(HKEY hKey, const char* lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                   DWORD cbData)
{
    return Guarded(
        [&]() -> LONG
        {
            if (Reserved != 0 || (lpData == nullptr && cbData != 0))
                return ERROR_INVALID_PARAMETER;
            std::string name = ValueName(lpValueName);
            if (name.size() > kMaxValueNameLength)
                return ERROR_INVALID_PARAMETER;
            KeyRef ref;
            LONG rc = ResolveWithAccess(hKey, KEY_SET_VALUE, ref);
            if (rc != ERROR_SUCCESS)
                return rc;
            // The caller's bytes are copied before the store is modified, so the callback only has
            // to move them in.
            REGSTORE::StoredValue value;
            value.type = dwType;
            if (cbData > 0)
                value.data.assign(lpData, lpData + cbData);
            return ModifyStore(
                [&](Store& store, bool& changed) -> LONG
                {
                    StoredKey* key = FindKey(store, ref.root, ref.path);
                    if (key == nullptr)
                        return ERROR_KEY_DELETED;
                    // Three cases: a new name is added, a differing type or content is replaced,
                    // and an identical value leaves changed unset.
                    auto it = key->values.find(name);
                    if (it == key->values.end())
                    {
                        key->values.emplace(name, std::move(value));
                        changed = true;
                    }
                    else if (it->second.type != value.type || it->second.data != value.data)
                    {
                        // An existing value keeps the spelling of its name.
                        it->second = std::move(value);
                        changed = true;
                    }
                    return ERROR_SUCCESS;
                });
        });
}

LONG RegDeleteValue(HKEY hKey, const char* lpValueName)
{
    return Guarded(
        [&]() -> LONG
        {
            KeyRef ref;
            LONG rc = ResolveWithAccess(hKey, KEY_SET_VALUE, ref);
            if (rc != ERROR_SUCCESS)
                return rc;
            const std::string name = ValueName(lpValueName);
            return ModifyStore(
                [&](Store& store, bool& changed) -> LONG
                {
                    StoredKey* key = FindKey(store, ref.root, ref.path);
                    if (key == nullptr)
                        return ERROR_KEY_DELETED;
                    // Erase returns the number of values removed, so 0 means there was no such
                    // value and the store is left as it was.
                    if (key->values.erase(name) == 0)
                        return ERROR_FILE_NOT_FOUND;
                    changed = true;
                    return ERROR_SUCCESS;
                });
        });
}

namespace
{

// Removes a sub-key below the key of ref; with whole false only a key
// without sub-keys of its own. Keys have no security of their own here, so
// removing one needs no right on the parent handle.
LONG DeleteSubKey(HKEY hKey, const char* lpSubKey, bool whole)
{
    // The key of the handle itself cannot be removed this way. The check also ensures that the
    // split list holds at least one name for sub.back() below.
    if (lpSubKey == nullptr || *lpSubKey == '\0')
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    LONG rc = Resolve(hKey, ref);
    if (rc != ERROR_SUCCESS)
        return rc;
    std::vector<std::string> sub;
    if ((rc = SplitSubKey(lpSubKey, ref.path.size(), sub)) != ERROR_SUCCESS)
        return rc;
    return ModifyStore(
        [&](Store& store, bool& changed) -> LONG
        {
            StoredKey* key = FindKey(store, ref.root, ref.path);
            if (key == nullptr)
                return ERROR_KEY_DELETED;
            // Parts the path into parent and last name: "A\B" leaves A as the way to the parent
            // and B to erase. For a single name the list becomes empty and the parent is the
            // handle's own key.
            const std::string last = sub.back();
            sub.pop_back();
            StoredKey* parent = FindKey(store, ref.root, Join(ref.path, sub));
            if (parent == nullptr)
                return ERROR_FILE_NOT_FOUND;
            auto it = parent->subkeys.find(last);
            if (it == parent->subkeys.end())
                return ERROR_FILE_NOT_FOUND;
            if (!whole && !it->second->subkeys.empty())
                return ERROR_ACCESS_DENIED;
            // A key owns its sub-keys, so this drops the whole branch. Handles open on keys in it
            // stay in the table and report ERROR_KEY_DELETED while their path is missing.
            parent->subkeys.erase(it);
            changed = true;
            return ERROR_SUCCESS;
        });
}

} // namespace

// Removes one key with its values; a key that still has sub-keys is refused with
// ERROR_ACCESS_DENIED.
LONG RegDeleteKey(HKEY hKey, const char* lpSubKey)
{
    return Guarded([&]() -> LONG { return DeleteSubKey(hKey, lpSubKey, false); });
}

// With a sub-key, removes that key and everything below it. Without one, empties the key of the
// handle, which itself remains and stays usable.
LONG RegDeleteTree(HKEY hKey, const char* lpSubKey)
{
    return Guarded(
        [&]() -> LONG
        {
            if (lpSubKey != nullptr && *lpSubKey != '\0')
                return DeleteSubKey(hKey, lpSubKey, true);
            // Emptying the handle's own key removes its values too.
            KeyRef ref;
            // Unlike the removal of a named sub-key, this needs a right on the handle, because it
            // deletes values of the handle's own key.
            LONG rc = ResolveWithAccess(hKey, KEY_SET_VALUE, ref);
            if (rc != ERROR_SUCCESS)
                return rc;
            return ModifyStore(
                [&](Store& store, bool& changed) -> LONG
                {
                    StoredKey* key = FindKey(store, ref.root, ref.path);
                    if (key == nullptr)
                        return ERROR_KEY_DELETED;
                    // Has to be worked out before the clearing, after which both are empty; a key
                    // that was empty already reports no change.
                    changed = !key->values.empty() || !key->subkeys.empty();
                    key->values.clear();
                    key->subkeys.clear();
                    return ERROR_SUCCESS;
                });
        });
}

// Returns the name of the sub-key at a position in the map's order. Each call reads the store
// again, so positions shift when keys come or go: after the key at 0 is deleted, the former 1 is
// at 0. A loop that deletes as it goes should keep asking for 0 or count downwards.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName, DWORD* lpReserved, char* lpClass,
                  DWORD* lpcchClass, FILETIME* lpftLastWriteTime)
{
    return Guarded(
        [&]() -> LONG
        {
            if (lpName == nullptr || lpcchName == nullptr || lpReserved != nullptr ||
                (lpClass != nullptr && lpcchClass == nullptr))
                return ERROR_INVALID_PARAMETER;
            KeyRef ref;
            LONG rc = ResolveWithAccess(hKey, KEY_ENUMERATE_SUB_KEYS, ref);
            if (rc != ERROR_SUCCESS)
                return rc;
            Store store;
            if ((rc = ReadStore(store)) != ERROR_SUCCESS)
                return rc;
            StoredKey* key = FindKey(store, ref.root, ref.path);
            if (key == nullptr)
                return ERROR_KEY_DELETED;
            // Must come before the advance below, which may not run past the end of the map.
            if (dwIndex >= key->subkeys.size())
                return ERROR_NO_MORE_ITEMS;
            auto it = key->subkeys.begin();
            std::advance(it, dwIndex);
            const std::string& name = it->first;
            // The buffer also needs room for the terminator: a name of 5 characters takes a size
            // of at least 6, and 5 is reported back. When it is too small, *lpcchName keeps the
            // caller's value.
            if (*lpcchName <= name.size())
                return ERROR_MORE_DATA;
            std::memcpy(lpName, name.c_str(), name.size() + 1);
            *lpcchName = static_cast<DWORD>(name.size());
            if (lpClass != nullptr)
            {
                if (*lpcchClass < 1)
                    return ERROR_MORE_DATA;
                // RegCreateKeyEx ignores the class it is given, so an empty one is reported.
                lpClass[0] = '\0';
                *lpcchClass = 0;
            }
            // The write time is reported as zero, not as a real time.
            if (lpftLastWriteTime != nullptr)
                *lpftLastWriteTime = FILETIME{0, 0};
            return ERROR_SUCCESS;
        });
}

LONG RegCloseKey(HKEY hKey)
{
    return Guarded(
        [&]() -> LONG
        {
            if (hKey == nullptr)
                return ERROR_INVALID_HANDLE;
            if (PredefinedIndex(hKey) >= 0)
                return ERROR_SUCCESS; // predefined roots are never closed
            HandleTable& table = Handles();
            std::lock_guard<std::mutex> guard(table.mutex);
            // Erasing the entry frees the handle. A handle that is not in the table removes
            // nothing and is reported as invalid.
            return table.handles.erase(hKey) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
        });
}

// Gives a handle to a predefined root when the named machine is this one. Unlike the predefined
// key passed in, the result is an entry of the handle table and has to be closed with RegCloseKey.
LONG RegConnectRegistry(const char* lpMachineName, HKEY hKey, PHKEY phkResult)
{
    return Guarded(
        [&]() -> LONG
        {
            if (phkResult == nullptr)
                return ERROR_INVALID_PARAMETER;
            *phkResult = nullptr;
            // The store is a file of this machine; no other machine's
            // registry can be reached.
            if (!IsLocalMachine(lpMachineName))
                return ERROR_BAD_NETPATH;
            // Only a predefined root will do; a handle from RegOpenKeyEx has index -1 here and is
            // refused.
            int index = PredefinedIndex(hKey);
            if (index < 0 || !IsHeldRoot(index))
                return ERROR_INVALID_HANDLE;
            *phkResult = NewHandle(KeyRef{index, {}, KEY_ALL_ACCESS});
            return ERROR_SUCCESS;
        });
}

std::string RegistryStorePath()
{
    return REGSTORE::StorePath();
}

} // namespace KORU::PLATFORM
