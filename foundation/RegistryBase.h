// A registry connection of one root and one open key.
//
// RegistryBase wraps the registry calls of the platform layer. It never
// throws on a registry error: every operation answers true or false, and
// each failing call appends its system error code to the error list for
// inspection. All keys are opened in the 32-bit view.
#pragma once

#include "platform/Registry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KORU::DRL::WINGENERIC
{

class RegistryBase
{
public:
    // The view flag added to every access mask.
    static constexpr KORU::PLATFORM::REGSAM kView32 = KORU::PLATFORM::KEY_WOW64_32KEY;
    // The size of the buffer GetString reads into.
    static constexpr KORU::PLATFORM::DWORD kStringBufferSize = 2048;
    // Recorded when a standard exception leaves a registry call.
    static constexpr uint32_t kExceptionError = 1064;

    RegistryBase() = default;
    RegistryBase(const RegistryBase&) = delete;
    RegistryBase& operator=(const RegistryBase&) = delete;
    virtual ~RegistryBase();

    // Closes what is open, then uses the root: a local predefined root
    // directly when no machine is named, else the root connected on the
    // named machine (or locally). Success empties the error list.
    bool Connect(KORU::PLATFORM::HKEY root, const char* machine = nullptr);

    // Closes the current key, then creates or opens the sub-key below the
    // root. A null sub-key is error 87; a null class counts as empty.
    bool CreateKey(const char* subKey, const char* keyClass, KORU::PLATFORM::DWORD options,
                   KORU::PLATFORM::REGSAM access, const KORU::PLATFORM::SECURITY_ATTRIBUTES* security,
                   KORU::PLATFORM::DWORD* disposition);

    // Closes the current key, then opens the sub-key below the root.
    bool OpenKey(const char* subKey, KORU::PLATFORM::REGSAM access);

    // Reads a value of the current key; type and size are in/out as in
    // RegQueryValueEx. A null name is error 87.
    bool QueryValue(const char* name, KORU::PLATFORM::DWORD* type, KORU::PLATFORM::BYTE* data,
                    KORU::PLATFORM::DWORD* size);

    // Writes a value of the current key. A null name or null data is
    // error 87.
    bool SetValue(const char* name, KORU::PLATFORM::DWORD type, const KORU::PLATFORM::BYTE* data,
                  KORU::PLATFORM::DWORD size);

    // Reads a text of at most 2047 bytes (with its zero, the buffer's size);
    // the text is emptied on failure.
    bool GetString(const char* name, std::string& text);

    // Writes the text as a string value with its terminating zero. A text
    // too long for a 32-bit size throws boost::numeric::positive_overflow.
    bool SetString(const char* name, const std::string& text);

    // Closes the current key (a failure is recorded), forgets it and clears
    // the key path; the result is the system's code (0 when none was open).
    KORU::PLATFORM::LONG CloseKey();

    // CloseKey, then closes the root handle (a failure is recorded).
    void Close();

    const std::vector<uint32_t>& GetErrors() const { return m_Errors; }
    const std::string& GetKeyPath() const { return m_KeyPath; }
    KORU::PLATFORM::HKEY GetRootHandle() const { return m_Root; }
    KORU::PLATFORM::HKEY GetKeyHandle() const { return m_Key; }

private:
    bool Record(KORU::PLATFORM::LONG code);
    template <class F> bool Call(F&& call);

    KORU::PLATFORM::HKEY m_Root = nullptr;
    KORU::PLATFORM::HKEY m_Key = nullptr;
    std::vector<uint32_t> m_Errors;
    std::string m_KeyPath;
};

class CRegistry : public RegistryBase
{
public:
    CRegistry() = default;
    ~CRegistry() override = default;
};

} // namespace KORU::DRL::WINGENERIC
