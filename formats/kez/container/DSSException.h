// Exceptions of the Tamrin container: CDSSException with its 0xC40000xx
// codes and the process-wide store of the texts of recent exceptions, and
// CMFCException, which carries the failure of a file operation into the
// foundation's exception family.
#pragma once

#include "foundation/DrlException.h"

#include <cstdint>
#include <string>
#include <system_error>

namespace Tamrin
{

// Stand-in for the class library's text type.
using CString = std::string;

// Stand-in for the class library's exceptions (file exceptions and the
// invalid-argument exception): the failing system error and the path it
// concerns. The container's handlers turn it into CMFCException.
class CFileError : public std::exception
{
public:
    CFileError(std::error_code error, CString path);
    const char* what() const noexcept override { return m_Message.c_str(); }
    const std::error_code& GetError() const { return m_Error; }
    const CString& GetPath() const { return m_Path; }
    // The text the class library would give: "<path>: <system message>", or
    // the system message alone without a path.
    const CString& GetErrorMessage() const { return m_Message; }

private:
    std::error_code m_Error;
    CString m_Path;
    CString m_Message;
};

// Raised where the directory of a container is given a block type outside
// the 318 types it keeps lists for.
CFileError InvalidArgument(const CString& what);

class CDSSException : public KORU::DRL::GENERIC::CDrlException
{
public:
    struct STexts
    {
        CString m1, m2, m3, m4, m5;
        KORU::DRL::GENERIC::SourceLocation where{"", "", 0};
    };

    CDSSException(uint32_t code, const CString& m1, const CString& m2, const CString& m3, const CString& m4,
                  const CString& m5, const KORU::DRL::GENERIC::SourceLocation& where);
    CDSSException(uint32_t code, const KORU::DRL::GENERIC::SourceLocation& where)
        : CDSSException(code, "", "", "", "", "", where)
    {
    }
    CDSSException(uint32_t code, const CString& m1, const KORU::DRL::GENERIC::SourceLocation& where)
        : CDSSException(code, m1, "", "", "", "", where)
    {
    }
    CDSSException(uint32_t code, const CString& m1, const CString& m2,
                  const KORU::DRL::GENERIC::SourceLocation& where)
        : CDSSException(code, m1, m2, "", "", "", where)
    {
    }
    CDSSException(const CDSSException&) = default;
    CDSSException& operator=(const CDSSException&) = default;
    ~CDSSException() override = default;

    // (slot << 9) | code of this exception.
    uint32_t GetMessageHandle() const { return m_MessageHandle; }

    // Takes the next slot (1 to 127, then 1 again), removes the record of
    // slot 97 - n below 30, else n - 30, stores the record and returns the
    // handle. Guarded: exceptions may be raised on several threads at once.
    static uint32_t StoreTexts(uint32_t code, const STexts& texts);
    // The record of the handle's slot, or empty texts.
    static STexts GetTexts(uint32_t handle);
    static CString GetMessageText(uint32_t handle);
    // Whether the store holds a record for the slot (for tests of the slot
    // rule).
    static bool HasSlot(uint32_t slot);
    // The slot the next exception takes.
    static uint32_t PeekNextSlot();

private:
    uint32_t m_MessageHandle;
};

// A file failure as a foundation exception: class name "MFCException",
// code 0xFFFFFFFF, the failure's text as message.
class CMFCException : public KORU::DRL::GENERIC::CDrlException
{
public:
    CMFCException(const CFileError* e, const KORU::DRL::GENERIC::SourceLocation& where);
    CMFCException(const CMFCException&) = default;
    CMFCException& operator=(const CMFCException&) = default;
    ~CMFCException() override = default;

    static CString GetMFCMessage(const CFileError* e);
    // The failing system error and the path it concerns (none without a
    // failure).
    const std::error_code& GetSystemError() const { return m_Error; }
    const CString& GetPath() const { return m_Path; }

private:
    std::error_code m_Error;
    CString m_Path;
};

// The container's error codes.
namespace Codes
{
inline constexpr uint32_t kBadSummaryKind = 0xC4000002;
inline constexpr uint32_t kChangedOnDisk = 0xC4000032;
inline constexpr uint32_t kWildcardInAdd = 0xC4000033;
inline constexpr uint32_t kNotFound = 0xC4000038;
inline constexpr uint32_t kAmbiguous = 0xC4000039;
inline constexpr uint32_t kSessionHeader = 0xC400003A;
inline constexpr uint32_t kSessionHeaderWrite = 0xC400003B;
inline constexpr uint32_t kBlockHeader = 0xC400003C;
inline constexpr uint32_t kBlockData = 0xC400003D;
inline constexpr uint32_t kBlockWrite = 0xC400003E;
inline constexpr uint32_t kNotTamrin = 0xC4000040;
inline constexpr uint32_t kClassLibrary = 0xC400005F;
inline constexpr uint32_t kIsDirectory = 0xC4000060;
inline constexpr uint32_t kReadOnly = 0xC4000061;
inline constexpr uint32_t kMissing = 0xC4000063;
inline constexpr uint32_t kHeadTooShort = 0xC4000064;
inline constexpr uint32_t kDiskFull = 0xC400007E;
} // namespace Codes

} // namespace Tamrin
