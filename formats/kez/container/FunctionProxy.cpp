/*
 * Passes diagnostic texts to one process-wide proxy pointer and formats message texts for the null
 * proxy. The pointer starts as null, so reports are dropped until SetFunctionProxy installs a
 * proxy. Replacing and reporting share one mutex, so reports from several threads reach the proxy
 * one at a time.
 */
#include "formats/kez/container/FunctionProxy.h"

#include <cstdio>
#include <mutex>

namespace Tamrin
{

namespace
{

CString CodeText(uint32_t code)
{
    char text[24];
    std::snprintf(text, sizeof text, "code: %X", code);
    return text;
}

struct ProxySlot
{
    std::mutex mutex;
    CFunctionProxyIF* proxy = nullptr;
};

ProxySlot& Slot()
{
    static ProxySlot slot;
    return slot;
}

} // namespace

CString CNullFunctionProxy::GetMessageText(uint32_t code)
{
    return CodeText(code);
}

CString CNullFunctionProxy::GetMessageText(uint32_t code, const CString& m1)
{
    return CodeText(code) + ", m1: '" + m1 + "'";
}

CString CNullFunctionProxy::GetMessageText(uint32_t code, const CString& m1, const CString& m2)
{
    // Each longer form extends the shorter one, so code 0xC4000038 with "a" and "b" gives "code:
    // C4000038, m1: 'a', m2: 'b'".
    return GetMessageText(code, m1) + ", m2: '" + m2 + "'";
}

CString CNullFunctionProxy::GetMessageText(uint32_t code, const CString& m1, const CString& m2, const CString& m3,
                                           const CString& m4, const CString& m5)
{
    return GetMessageText(code, m1, m2) + ", m3: '" + m3 + "', m4: '" + m4 + "', m5: '" + m5 + "'";
}

CNullFunctionProxy& GetNullFunctionProxy()
{
    static CNullFunctionProxy proxy;
    return proxy;
}

CFunctionProxyIF* SetFunctionProxy(CFunctionProxyIF* proxy)
{
    std::lock_guard<std::mutex> lock(Slot().mutex);
    CFunctionProxyIF* previous = Slot().proxy;
    Slot().proxy = proxy;
    return previous;
}

// The report runs under the slot's lock, so that a proxy being replaced is
// never called after SetFunctionProxy has returned it to its owner.
void ProxyReportError(const CString& text)
{
    // The mutex is not recursive: a proxy must not report or call SetFunctionProxy from within its
    // own ReportError or ReportInfo.
    std::lock_guard<std::mutex> lock(Slot().mutex);
    if (Slot().proxy != nullptr)
    {
        Slot().proxy->ReportError(text);
    }
}

void ProxyReportInfo(const CString& text)
{
    std::lock_guard<std::mutex> lock(Slot().mutex);
    if (Slot().proxy != nullptr)
    {
        Slot().proxy->ReportInfo(text);
    }
}

} // namespace Tamrin
