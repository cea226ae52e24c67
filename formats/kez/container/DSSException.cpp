/*
 * Builds the container's exceptions and keeps the texts of recent ones in a process-wide store.
 * Constructing a CDSSException files its texts under a slot, packs slot and code into a handle,
 * then makes the message by looking that handle up again. The store's mutex is not recursive, so
 * no method may call another that locks it while holding it. CMFCException bypasses the store and
 * copies from a CFileError.
 */
#include "formats/kez/container/DSSException.h"

#include <cinttypes>
#include <cstdio>
#include <map>
#include <mutex>

namespace Tamrin
{

CFileError::CFileError(std::error_code error, CString path) : m_Error(error), m_Path(std::move(path))
{
    // Reads m_Path, since the parameter path has already been moved from.
    m_Message = m_Path.empty() ? m_Error.message() : m_Path + ": " + m_Error.message();
}

CFileError InvalidArgument(const CString& what)
{
    return CFileError(std::make_error_code(std::errc::invalid_argument), what);
}

namespace
{

constexpr uint32_t kSlotCount = 127;

// The text store and its slot counter, shared by every thread.
struct TextStore
{
    std::mutex mutex;
    std::map<uint32_t, CDSSException::STexts> records;
    uint32_t next = 1;
};

TextStore& Store()
{
    static TextStore store;
    return store;
}

} // namespace

CDSSException::CDSSException(uint32_t code, const CString& m1, const CString& m2, const CString& m3,
                             const CString& m4, const CString& m5, const KORU::DRL::GENERIC::SourceLocation& where)
    : CDrlException("CDSSException", code, where)
{
    STexts texts{m1, m2, m3, m4, m5, where};
    m_MessageHandle = StoreTexts(code, texts);
    m_Message = GetMessageText(m_MessageHandle);
}

uint32_t CDSSException::StoreTexts(uint32_t code, const STexts& texts)
{
    TextStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    const uint32_t n = store.next;
    store.next = n + 1 > kSlotCount ? 1 : n + 1;
    // The slot that is forgotten trails the counter; below 30 the rule is
    // 97 - n (not 97 + n), which is kept as the stored exceptions show it.
    const uint32_t forget = n < 30 ? 97 - n : n - 30;
    // Slot 0 is never handed out, so n = 30 erases nothing; n = 31 erases slot 1.
    store.records.erase(forget);
    store.records[n] = texts;
    // Bits 9 to 15 carry the slot, so the code must leave them clear. Slot 5 with code 0xC4000038
    // gives 0xC4000A38.
    return (n << 9) | code;
}

CDSSException::STexts CDSSException::GetTexts(uint32_t handle)
{
    const uint32_t slot = (handle >> 9) & kSlotCount;
    TextStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (slot != 0)
    {
        const auto found = store.records.find(slot);
        if (found != store.records.end())
        {
            // Returned as a copy, because another thread may erase the record once the lock is
            // released.
            return found->second;
        }
    }
    return STexts{};
}

bool CDSSException::HasSlot(uint32_t slot)
{
    TextStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.records.count(slot) != 0;
}

uint32_t CDSSException::PeekNextSlot()
{
    TextStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.next;
}

CString CDSSException::GetMessageText(uint32_t handle)
{
    const STexts texts = GetTexts(handle);
    char code[16];
    // Strips the slot bits, so 0xC4000A38 prints as C4000038.
    std::snprintf(code, sizeof code, "%X", (handle & ~0xFE00u) | 0xC4000000u);
    return CString("code: ") + code + ", m1: '" + texts.m1 + "', m2: '" + texts.m2 + "', m3: '" + texts.m3 +
           "', m4: '" + texts.m4 + "', m5: '" + texts.m5 + "'";
}

CMFCException::CMFCException(const CFileError* e, const KORU::DRL::GENERIC::SourceLocation& where)
    : CDrlException("MFCException", 0xFFFFFFFFu, where)
{
    // Null is allowed here: GetMFCMessage gives a fixed text, and error and path keep their
    // defaults.
    m_Message = GetMFCMessage(e);
    if (e != nullptr)
    {
        m_Error = e->GetError();
        m_Path = e->GetPath();
    }
}

CString CMFCException::GetMFCMessage(const CFileError* e)
{
    if (e == nullptr)
    {
        return "<MFCException: NULL>";
    }
    if (e->GetErrorMessage().empty())
    {
        return "<unable to retrieve message text from MFC-Exception>";
    }
    return e->GetErrorMessage();
}

} // namespace Tamrin
