#include "platform/RegistryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KORU::PLATFORM::REGSTORE
{

namespace
{

constexpr std::string_view kHeader = "KORU-REGISTRY 1";
constexpr std::string_view kEnd = "end";
constexpr std::string_view kTempInfix = ".tmp-";

const char* const kRootNames[kRootCount] = {
    "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};

unsigned char Lower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// ---------------------------------------------------------------- escaping

bool NeedsEscape(unsigned char c)
{
    return c <= 0x20 || c >= 0x7F || c == '%' || c == '@';
}

void AppendEscaped(std::string& out, std::string_view text)
{
    static const char digits[] = "0123456789ABCDEF";
    for (const char ch : text)
    {
        const auto c = static_cast<unsigned char>(ch);
        if (NeedsEscape(c))
        {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        }
        else
        {
            out += static_cast<char>(c);
        }
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool Unescape(std::string_view token, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < token.size(); ++i)
    {
        if (token[i] != '%')
        {
            out += token[i];
            continue;
        }
        if (i + 2 >= token.size())
            return false; // a '%' needs two hex digits after it
        int hi = HexDigit(token[i + 1]);
        int lo = HexDigit(token[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>((hi << 4) | lo);
        i += 2;
    }
    return true;
}

bool DecodeHex(std::string_view hex, std::vector<BYTE>& out)
{
    if (hex.size() % 2 != 0)
        return false;
    out.clear();
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        int hi = HexDigit(hex[i]);
        int lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<BYTE>((hi << 4) | lo));
    }
    return true;
}

// A string value is written as text when it is text followed by its only
// zero byte; anything else keeps its exact bytes in hexadecimal.
bool IsPlainString(const StoredValue& value)
{
    if (value.type != REG_SZ && value.type != REG_EXPAND_SZ)
        return false;
    if (value.data.empty() || value.data.back() != 0)
        return false;
    for (size_t i = 0; i + 1 < value.data.size(); ++i)
    {
        if (value.data[i] == 0)
            return false;
    }
    return true;
}

// ----------------------------------------------------------- serialising

void SerializeKey(std::string& out, const std::string& keyName, const StoredKey& key, bool always)
{
    if (always || !key.values.empty())
    {
        out += "key ";
        out += keyName;
        out += '\n';
        for (const auto& [name, value] : key.values)
        {
            out += "value ";
            if (name.empty())
                out += '@';
            else
                AppendEscaped(out, name);
            out += ' ';
            out += std::to_string(value.type);
            if (IsPlainString(value))
            {
                out += " s:";
                AppendEscaped(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                                    value.data.size() - 1));
            }
            else
            {
                static const char digits[] = "0123456789abcdef";
                out += " x:";
                for (BYTE b : value.data)
                {
                    out += digits[b >> 4];
                    out += digits[b & 0x0F];
                }
            }
            out += '\n';
        }
    }
    for (const auto& [name, sub] : key.subkeys)
    {
        std::string subName = keyName;
        subName += '\\';
        AppendEscaped(subName, name);
        SerializeKey(out, subName, *sub, true);
    }
}

// --------------------------------------------------------------- parsing

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true)
    {
        size_t blank = line.find(' ', start);
        fields.push_back(
            line.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
        if (blank == std::string_view::npos)
            break;
        start = blank + 1;
    }
    return fields;
}

bool ParseType(std::string_view text, DWORD& type)
{
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t v = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFull)
        return false;
    type = static_cast<DWORD>(v);
    return true;
}

// Selects (creating as needed) the key named by a "key" line's path field.
StoredKey* ParseKeyPath(Store& store, std::string_view path)
{
    size_t sep = path.find('\\');
    std::string_view rootName = path.substr(0, sep);
    int root = -1;
    for (int i = 0; i < kRootCount; ++i)
    {
        if (IsHeldRoot(i) && EqualNoCase(rootName, kRootNames[i]))
            root = i;
    }
    if (root < 0)
        return nullptr;
    StoredKey* key = &store.roots[static_cast<size_t>(root)];
    size_t depth = 0;
    std::string name;
    while (sep != std::string_view::npos)
    {
        size_t start = sep + 1;
        sep = path.find('\\', start);
        std::string_view token =
            path.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
        if (!Unescape(token, name) || name.empty() || name.size() > kMaxKeyNameLength ||
            name.find('\\') != std::string::npos || ++depth > kMaxKeyDepth)
            return nullptr;
        auto& slot = key->subkeys[name];
        if (!slot)
            slot = std::make_unique<StoredKey>();
        key = slot.get();
    }
    return key;
}

bool ParseValue(StoredKey& key, const std::vector<std::string_view>& fields)
{
    std::string name;
    if (fields[1] != "@")
    {
        if (!Unescape(fields[1], name) || name.empty() || name.size() > kMaxValueNameLength)
            return false;
    }
    StoredValue value;
    if (!ParseType(fields[2], value.type))
        return false;
    std::string_view data = fields[3];
    if (data.starts_with("s:"))
    {
        std::string text;
        if (!Unescape(data.substr(2), text) || text.find('\0') != std::string::npos)
            return false;
        value.data.assign(text.begin(), text.end());
        value.data.push_back(0);
    }
    else if (data.starts_with("x:"))
    {
        if (!DecodeHex(data.substr(2), value.data))
            return false;
    }
    else
    {
        return false;
    }
    if (value.data.size() > 0xFFFFFFFFull)
        return false;
    return key.values.emplace(std::move(name), std::move(value)).second;
}

// ------------------------------------------------------------ file access

LONG ErrnoToCode(int err, LONG fallback)
{
    switch (err)
    {
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return fallback;
    }
}

// Closes a descriptor when it goes out of scope.
class CFd
{
public:
    explicit CFd(int fd = -1) : m_Fd(fd) {}
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    ~CFd()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    int Get() const { return m_Fd; }
    int Release()
    {
        int fd = m_Fd;
        m_Fd = -1;
        return fd;
    }

private:
    int m_Fd;
};

// Reads the whole file. found is false (and the result success) when there
// is no file at the path.
LONG ReadWholeFile(const std::string& path, std::string& out, bool& found, mode_t& mode)
{
    found = false;
    out.clear();
    CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
    {
        if (errno == ENOENT || errno == ENOTDIR)
            return ERROR_SUCCESS;
        return ErrnoToCode(errno, ERROR_READ_FAULT);
    }
    struct stat st
    {
    };
    if (::fstat(fd.Get(), &st) != 0)
        return ErrnoToCode(errno, ERROR_READ_FAULT);
    // Something other than a plain file at the store's path is not a store.
    if (!S_ISREG(st.st_mode))
        return ERROR_BADDB;
    found = true;
    mode = st.st_mode & 07777;
    // The size is a hint only; the loop reads until the end of the file, so
    // a file that changes size meanwhile is still read as it is.
    out.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    while (true)
    {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return ErrnoToCode(errno, ERROR_READ_FAULT);
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return ERROR_SUCCESS;
}

LONG LoadFrom(const std::string& path, Store& out, mode_t& mode)
{
    std::string text;
    bool found = false;
    LONG rc = ReadWholeFile(path, text, found, mode);
    if (rc != ERROR_SUCCESS)
        return rc;
    out = Store();
    if (!found)
        return ERROR_SUCCESS; // a missing file is an empty registry
    return Parse(text, out);
}

void SplitPath(const std::string& path, std::string& dir, std::string& base)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        dir = ".";
        base = path;
    }
    else
    {
        dir = slash == 0 ? "/" : path.substr(0, slash);
        base = path.substr(slash + 1);
    }
}

// Creates the folder of the store and any missing folder above it, readable
// by the user only: the store holds the user's settings.
LONG EnsureDirectory(const std::string& dir)
{
    struct stat st
    {
    };
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
    size_t slash = dir.rfind('/');
    if (slash != std::string::npos && slash > 0)
    {
        LONG rc = EnsureDirectory(dir.substr(0, slash));
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return ErrnoToCode(errno, ERROR_PATH_NOT_FOUND);
    return ERROR_SUCCESS;
}

// Temporary files are only made while the lock is held, so one found while
// holding it was left by a writer that died before its rename: remove it.
void RemoveLeftoverTemps(const std::string& dir, const std::string& base)
{
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        return;
    const std::string prefix = base + std::string(kTempInfix);
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(d))
    {
        std::string_view name = entry->d_name;
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix))
            leftovers.emplace_back(name);
    }
    ::closedir(d);
    for (const std::string& name : leftovers)
        ::unlink((dir + "/" + name).c_str());
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the store to a temporary file in the store's folder, flushes it to
// disk and renames it over the store, so that the store file is at every
// moment either the old or the new complete text.
LONG WriteAtomically(const std::string& path, const std::string& dir, const std::string& base,
                     const Store& store, mode_t mode)
{
    const std::string text = Serialize(store);
    std::string temp = dir + "/" + base + std::string(kTempInfix) + "XXXXXX";
    CFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        return ErrnoToCode(errno, ERROR_WRITE_FAULT);
    LONG rc = ERROR_SUCCESS;
    if (::fchmod(fd.Get(), mode) != 0 || !WriteAll(fd.Get(), text) || ::fsync(fd.Get()) != 0)
        rc = ErrnoToCode(errno, ERROR_WRITE_FAULT);
    if (::close(fd.Release()) != 0 && rc == ERROR_SUCCESS)
        rc = ErrnoToCode(errno, ERROR_WRITE_FAULT);
    if (rc == ERROR_SUCCESS && ::rename(temp.c_str(), path.c_str()) != 0)
        rc = ErrnoToCode(errno, ERROR_WRITE_FAULT);
    if (rc != ERROR_SUCCESS)
    {
        ::unlink(temp.c_str());
        return rc;
    }
    // Make the rename itself durable. The new text is in place already, so a
    // folder that cannot be synced does not turn the change into a failure.
    CFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.Get() >= 0)
        ::fsync(dirFd.Get());
    return ERROR_SUCCESS;
}

} // namespace

// ------------------------------------------------------------ public part

bool CaseLess::operator()(const std::string& a, const std::string& b) const
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        unsigned char ca = Lower(static_cast<unsigned char>(a[i]));
        unsigned char cb = Lower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (Lower(static_cast<unsigned char>(a[i])) != Lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool IsHeldRoot(int root)
{
    // Performance data (4) and dynamic data (6) are not held by the store.
    return root >= 0 && root < kRootCount && root != 4 && root != 6;
}

const char* RootName(int root)
{
    return (root >= 0 && root < kRootCount) ? kRootNames[root] : "";
}

StoredKey* FindKey(Store& store, int root, const std::vector<std::string>& path)
{
    if (!IsHeldRoot(root))
        return nullptr;
    StoredKey* key = &store.roots[static_cast<size_t>(root)];
    for (const std::string& name : path)
    {
        auto it = key->subkeys.find(name);
        if (it == key->subkeys.end())
            return nullptr;
        key = it->second.get();
    }
    return key;
}

std::string Serialize(const Store& store)
{
    std::string out(kHeader);
    out += '\n';
    for (int root = 0; root < kRootCount; ++root)
    {
        if (IsHeldRoot(root))
            SerializeKey(out, kRootNames[root], store.roots[static_cast<size_t>(root)], false);
    }
    out += kEnd;
    out += '\n';
    return out;
}

LONG Parse(std::string_view text, Store& out)
{
    out = Store();
    StoredKey* current = nullptr;
    bool header = false;
    bool ended = false;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t eol = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        // Tolerate line ends and blank lines of an editor.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (ended)
            return ERROR_BADDB; // text after the end record
        if (!header)
        {
            if (line != kHeader)
                return ERROR_BADDB; // not a store file, or a version this code cannot read
            header = true;
            continue;
        }
        if (line == kEnd)
        {
            ended = true;
            continue;
        }
        std::vector<std::string_view> fields = SplitFields(line);
        if (fields[0] == "key" && fields.size() == 2)
        {
            current = ParseKeyPath(out, fields[1]);
            if (current == nullptr)
                return ERROR_BADDB;
        }
        else if (fields[0] == "value" && fields.size() == 4)
        {
            if (current == nullptr || !ParseValue(*current, fields))
                return ERROR_BADDB;
        }
        else
        {
            return ERROR_BADDB;
        }
    }
    // A file without its end record was cut short.
    if (!ended)
        return ERROR_BADDB;
    return ERROR_SUCCESS;
}

std::string StorePath()
{
    // The store's location is configurable for tests and for users who keep
    // their settings elsewhere; the default is a file in the home folder.
    const char* file = std::getenv("KORU_REGISTRY_FILE");
    if (file != nullptr && *file != '\0')
        return file;
    std::string home;
    const char* env = std::getenv("HOME");
    if (env != nullptr && *env != '\0')
    {
        home = env;
    }
    else
    {
        struct passwd pw
        {
        };
        struct passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
            pw.pw_dir != nullptr)
            home = pw.pw_dir;
    }
    if (home.empty())
        return {};
    return home + "/.koru/registry.txt";
}

LONG ReadStore(Store& out)
{
    // Readers take no lock: a writer renames a complete file into place, so
    // a reader sees either the old or the new store.
    const std::string path = StorePath();
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    mode_t mode = 0600;
    return LoadFrom(path, out, mode);
}

LONG ModifyStore(const StoreChange& change)
{
    const std::string path = StorePath();
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    std::string dir, base;
    SplitPath(path, dir, base);
    if (base.empty())
        return ERROR_PATH_NOT_FOUND;
    LONG rc = EnsureDirectory(dir);
    if (rc != ERROR_SUCCESS)
        return rc;

    // Writers serialise on an exclusive lock of a file beside the store,
    // held from reading the store to renaming the new one into place, so
    // that no change of another process is lost. The lock file is never
    // removed: removing it would let two writers lock two different files.
    CFd lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.Get() < 0)
        return ErrnoToCode(errno, ERROR_WRITE_FAULT);
    while (::flock(lock.Get(), LOCK_EX) != 0)
    {
        if (errno != EINTR)
            return ErrnoToCode(errno, ERROR_WRITE_FAULT);
    }
    RemoveLeftoverTemps(dir, base);

    Store store;
    mode_t mode = 0600;
    // A store that cannot be read is never overwritten: a corrupt file stays
    // as it is for the user to repair, and every change fails.
    rc = LoadFrom(path, store, mode);
    if (rc != ERROR_SUCCESS)
        return rc;
    bool changed = false;
    rc = change(store, changed);
    if (rc != ERROR_SUCCESS || !changed)
        return rc;
    return WriteAtomically(path, dir, base, store, mode);
    // The lock is released when its descriptor closes.
}

} // namespace KORU::PLATFORM::REGSTORE
