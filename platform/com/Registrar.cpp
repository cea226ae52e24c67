#include "platform/com/Registrar.h"

#include "platform/Registry.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

namespace KORU::PLATFORM
{

namespace
{

// Deeper nesting than this is taken for a malformed script.
constexpr size_t kMaxNesting = 64;

struct Token
{
    std::string text;
    bool quoted = false;
};

struct Value
{
    DWORD type = REG_SZ;
    std::vector<BYTE> data;
};

struct NamedValue
{
    std::string name;
    Value value;
};

struct Key
{
    enum Flag
    {
        Plain,
        NoRemove,
        ForceRemove,
        Delete
    } flag = Plain;
    std::string name;
    std::optional<Value> value;
    std::vector<NamedValue> values;
    std::vector<Key> subkeys;
};

struct Root
{
    HKEY root = nullptr;
    std::vector<Key> keys;
};

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool Substitute(const std::string& raw, const std::map<std::string, std::string>& replacements,
                std::string& out)
{
    out.clear();
    for (size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] != '%')
        {
            out += raw[i];
            continue;
        }
        size_t close = raw.find('%', i + 1);
        if (close == std::string::npos)
            return false;
        if (close == i + 1)
            out += '%';
        else
        {
            auto found = replacements.find(raw.substr(i + 1, close - i - 1));
            if (found == replacements.end())
                return false;
            out += found->second;
        }
        i = close;
    }
    return true;
}

bool Tokenize(std::string_view script, const std::map<std::string, std::string>& replacements,
              std::vector<Token>& tokens)
{
    size_t i = 0;
    while (i < script.size())
    {
        if (std::isspace(static_cast<unsigned char>(script[i])))
        {
            ++i;
            continue;
        }
        Token token;
        std::string raw;
        if (script[i] == '\'')
        {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < script.size())
            {
                if (script[i] == '\'')
                {
                    if (i + 1 < script.size() && script[i + 1] == '\'')
                    {
                        raw += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                raw += script[i++];
            }
            if (!closed)
                return false;
        }
        else
        {
            while (i < script.size() && !std::isspace(static_cast<unsigned char>(script[i])))
                raw += script[i++];
        }
        if (!Substitute(raw, replacements, token.text))
            return false;
        tokens.push_back(std::move(token));
    }
    return true;
}

class CParser
{
public:
    explicit CParser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    bool ParseScript(std::vector<Root>& roots)
    {
        while (m_pos < m_tokens.size())
        {
            Root root;
            if (!ParseRootName(root.root) || !Expect("{"))
                return false;
            while (!IsSymbol("}"))
            {
                Key key;
                if (AtEnd() || !ParseKey(key, 1))
                    return false;
                root.keys.push_back(std::move(key));
            }
            ++m_pos;
            roots.push_back(std::move(root));
        }
        return true;
    }

private:
    bool AtEnd() const { return m_pos >= m_tokens.size(); }

    bool IsSymbol(std::string_view symbol) const
    {
        return !AtEnd() && !m_tokens[m_pos].quoted && m_tokens[m_pos].text == symbol;
    }

    bool IsWord(std::string_view word) const
    {
        return !AtEnd() && !m_tokens[m_pos].quoted && EqualsNoCase(m_tokens[m_pos].text, word);
    }

    bool Expect(std::string_view symbol)
    {
        if (!IsSymbol(symbol))
            return false;
        ++m_pos;
        return true;
    }

    bool ParseRootName(HKEY& root)
    {
        if (AtEnd() || m_tokens[m_pos].quoted)
            return false;
        static const struct
        {
            const char* shortName;
            const char* longName;
            HKEY key;
        } kRoots[] = {
            {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
            {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
            {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
            {"HKU", "HKEY_USERS", HKEY_USERS},
            {"HKCC", "HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
        };
        for (const auto& entry : kRoots)
        {
            if (IsWord(entry.shortName) || IsWord(entry.longName))
            {
                root = entry.key;
                ++m_pos;
                return true;
            }
        }
        return false;
    }

    // A key or value name: any token but the three symbols, without the
    // separator of key paths.
    bool ParseName(std::string& name, bool keyName)
    {
        if (AtEnd() || IsSymbol("{") || IsSymbol("}") || IsSymbol("="))
            return false;
        name = m_tokens[m_pos++].text;
        if (keyName && (name.empty() || name.find('\\') != std::string::npos))
            return false;
        return true;
    }

    bool ParseValue(Value& value)
    {
        if (AtEnd() || m_tokens[m_pos].quoted)
            return false;
        std::string kind = m_tokens[m_pos++].text;
        if (AtEnd())
            return false;
        const std::string& text = m_tokens[m_pos++].text;
        if (EqualsNoCase(kind, "s") || EqualsNoCase(kind, "e"))
        {
            value.type = EqualsNoCase(kind, "s") ? REG_SZ : REG_EXPAND_SZ;
            value.data.assign(text.begin(), text.end());
            value.data.push_back(0);
            return true;
        }
        if (EqualsNoCase(kind, "d"))
        {
            uint32_t number = 0;
            std::string_view digits = text;
            int base = 10;
            if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
            {
                digits.remove_prefix(2);
                base = 16;
            }
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number, base);
            if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
                return false;
            value.type = REG_DWORD;
            value.data.resize(4);
            for (size_t k = 0; k < 4; ++k)
                value.data[k] = static_cast<BYTE>(number >> (8 * k));
            return true;
        }
        if (EqualsNoCase(kind, "b"))
        {
            if (text.size() % 2 != 0)
                return false;
            value.type = REG_BINARY;
            for (size_t k = 0; k < text.size(); k += 2)
            {
                unsigned byte = 0;
                auto [end, ec] = std::from_chars(text.data() + k, text.data() + k + 2, byte, 16);
                if (ec != std::errc() || end != text.data() + k + 2)
                    return false;
                value.data.push_back(static_cast<BYTE>(byte));
            }
            return true;
        }
        return false;
    }

    bool ParseKey(Key& key, size_t depth)
    {
        if (depth > kMaxNesting)
            return false;
        if (IsWord("NoRemove"))
            key.flag = Key::NoRemove;
        else if (IsWord("ForceRemove"))
            key.flag = Key::ForceRemove;
        else if (IsWord("Delete"))
            key.flag = Key::Delete;
        if (key.flag != Key::Plain)
            ++m_pos;
        if (!ParseName(key.name, true))
            return false;
        if (IsSymbol("="))
        {
            ++m_pos;
            Value value;
            if (!ParseValue(value))
                return false;
            key.value = std::move(value);
        }
        if (!IsSymbol("{"))
            return true;
        ++m_pos;
        while (!IsSymbol("}"))
        {
            if (AtEnd())
                return false;
            if (IsWord("val"))
            {
                ++m_pos;
                NamedValue named;
                if (!ParseName(named.name, false) || !Expect("=") || !ParseValue(named.value))
                    return false;
                key.values.push_back(std::move(named));
                continue;
            }
            Key sub;
            if (!ParseKey(sub, depth + 1))
                return false;
            key.subkeys.push_back(std::move(sub));
        }
        ++m_pos;
        return true;
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

// Closes a key handle on every path out of a scope.
class CKeyHandle
{
public:
    CKeyHandle() = default;
    ~CKeyHandle()
    {
        if (m_key != nullptr)
            RegCloseKey(m_key);
    }
    CKeyHandle(const CKeyHandle&) = delete;
    CKeyHandle& operator=(const CKeyHandle&) = delete;
    HKEY* Receive() { return &m_key; }
    HKEY Get() const { return m_key; }
    void Close()
    {
        if (m_key != nullptr)
            RegCloseKey(m_key);
        m_key = nullptr;
    }

private:
    HKEY m_key = nullptr;
};

bool IsGone(LONG error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

LONG SetValue(HKEY key, const char* name, const Value& value)
{
    return RegSetValueEx(key, name, 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
}

LONG RemoveTree(HKEY parent, const std::string& name)
{
    LONG error = RegDeleteTree(parent, name.c_str());
    return IsGone(error) ? ERROR_SUCCESS : error;
}

LONG Register(HKEY parent, const Key& key)
{
    if (key.flag == Key::Delete)
        return RemoveTree(parent, key.name);
    if (key.flag == Key::ForceRemove)
    {
        LONG error = RemoveTree(parent, key.name);
        if (error != ERROR_SUCCESS)
            return error;
    }
    CKeyHandle handle;
    LONG error = RegCreateKeyEx(parent, key.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, handle.Receive(), nullptr);
    if (error != ERROR_SUCCESS)
        return error;
    if (key.value && (error = SetValue(handle.Get(), nullptr, *key.value)) != ERROR_SUCCESS)
        return error;
    for (const NamedValue& named : key.values)
        if ((error = SetValue(handle.Get(), named.name.c_str(), named.value)) != ERROR_SUCCESS)
            return error;
    for (const Key& sub : key.subkeys)
        if ((error = Register(handle.Get(), sub)) != ERROR_SUCCESS)
            return error;
    return ERROR_SUCCESS;
}

LONG Unregister(HKEY parent, const Key& key)
{
    if (key.flag == Key::Delete)
        return ERROR_SUCCESS;
    if (key.flag == Key::ForceRemove)
        return RemoveTree(parent, key.name);
    CKeyHandle handle;
    LONG error = RegOpenKeyEx(parent, key.name.c_str(), 0, KEY_ALL_ACCESS, handle.Receive());
    if (IsGone(error))
        return ERROR_SUCCESS;
    if (error != ERROR_SUCCESS)
        return error;
    for (const NamedValue& named : key.values)
    {
        error = RegDeleteValue(handle.Get(), named.name.c_str());
        if (error != ERROR_SUCCESS && !IsGone(error))
            return error;
    }
    for (const Key& sub : key.subkeys)
        if ((error = Unregister(handle.Get(), sub)) != ERROR_SUCCESS)
            return error;
    if (key.flag == Key::NoRemove)
        return ERROR_SUCCESS;
    char name[kMaxKeyNameLength + 1];
    DWORD length = sizeof name;
    error = RegEnumKeyEx(handle.Get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr);
    handle.Close();
    if (error == ERROR_NO_MORE_ITEMS)
    {
        error = RegDeleteKey(parent, key.name.c_str());
        return IsGone(error) ? ERROR_SUCCESS : error;
    }
    // Sub-keys that the script does not know keep the key.
    return error == ERROR_SUCCESS || error == ERROR_MORE_DATA ? ERROR_SUCCESS : error;
}

} // namespace

HRESULT RunRegistrarScript(std::string_view script, const std::map<std::string, std::string>& replacements,
                           bool doRegister)
{
    std::vector<Root> roots;
    try
    {
        std::vector<Token> tokens;
        if (!Tokenize(script, replacements, tokens))
            return DISP_E_EXCEPTION;
        CParser parser(std::move(tokens));
        if (!parser.ParseScript(roots))
            return DISP_E_EXCEPTION;
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    for (const Root& root : roots)
    {
        for (const Key& key : root.keys)
        {
            LONG error = doRegister ? Register(root.root, key) : Unregister(root.root, key);
            if (error != ERROR_SUCCESS)
                return HRESULT_FROM_WIN32(error);
        }
    }
    return S_OK;
}

} // namespace KORU::PLATFORM
