// The file behind the registry store: its in-memory tree, its text form and
// the locked read-modify-write cycle. Used by platform/Registry.cpp only.
//
// Text form, one record a line, fields separated by one blank:
//
//   KORU-REGISTRY 1
//   key HKEY_LOCAL_MACHINE\SOFTWARE\Some%20Key
//   value @ 1 s:default%20text
//   value Count 4 x:2a000000
//   end
//
// A "key" line names a key by its root and path and selects it for the
// "value" lines that follow (keys above it exist implicitly). A value line
// holds the name ("@" for the default value), the type in decimal and the
// data: "s:" and the text for a string that ends in its only zero byte, else
// "x:" and the bytes in hexadecimal. Names and texts escape every byte below
// 0x21 or above 0x7E and the characters '%' and '@' as %XX, so that no field
// holds a blank or a line break. The closing "end" line tells a complete
// file from a truncated one.
#pragma once

#include "platform/Registry.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace KORU::PLATFORM::REGSTORE
{

// Orders names by their ASCII-lower-case form: key and value names are
// case-insensitive, and bytes outside ASCII are compared as they are.
struct CaseLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};

bool EqualNoCase(std::string_view a, std::string_view b);

struct StoredValue
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// The map keys keep the names as first given; lookups ignore case.
struct StoredKey
{
    std::map<std::string, StoredValue, CaseLess> values;
    std::map<std::string, std::unique_ptr<StoredKey>, CaseLess> subkeys;
};

// Root numbers follow the order of the predefined handles.
inline constexpr int kRootCount = 7;
bool IsHeldRoot(int root);
const char* RootName(int root);

struct Store
{
    std::array<StoredKey, kRootCount> roots;
};

// The key at the path below a root, or null.
StoredKey* FindKey(Store& store, int root, const std::vector<std::string>& path);

// The text form of a store, and back. Parse gives ERROR_BADDB for anything
// that is not a complete, well-formed store text.
std::string Serialize(const Store& store);
LONG Parse(std::string_view text, Store& out);

// The path of the store file: $KORU_REGISTRY_FILE, else
// $HOME/.koru/registry.txt; empty when neither can be determined.
std::string StorePath();

// Reads the current store file; a missing file is an empty store.
LONG ReadStore(Store& out);

// Runs change on the current store under the store's exclusive lock and,
// when it succeeds and sets its flag, writes the store back atomically.
using StoreChange = std::function<LONG(Store&, bool& changed)>;
LONG ModifyStore(const StoreChange& change);

} // namespace KORU::PLATFORM::REGSTORE
