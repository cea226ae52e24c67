// The container's diagnostic sink: a replaceable process-wide function proxy
// that receives the texts of the conditions the container survives. The
// null proxy discards them; while no proxy is installed reports are
// discarded too.
#pragma once

#include "formats/kez/container/DSSException.h"

#include <cstdint>

namespace Tamrin
{

class CFunctionProxyIF
{
public:
    virtual ~CFunctionProxyIF() = default;
    virtual void* GetContext() = 0;
    virtual uint32_t GetIdentifier() = 0;
    virtual void ReportError(const CString& text) = 0;
    virtual void ReportInfo(const CString& text) = 0;
    virtual bool IsEnabled(uint32_t a, uint32_t b) = 0;
    virtual CString GetMessageText(uint32_t code) = 0;
    virtual CString GetMessageText(uint32_t code, const CString& m1) = 0;
    virtual CString GetMessageText(uint32_t code, const CString& m1, const CString& m2) = 0;
    virtual CString GetMessageText(uint32_t code, const CString& m1, const CString& m2, const CString& m3,
                                   const CString& m4, const CString& m5) = 0;
    virtual CString QueryText(uint32_t key1, uint32_t key2, const CString& defaultText) = 0;
    virtual uint32_t QueryNumber(uint32_t key1, uint32_t key2, uint32_t defaultValue) = 0;
    virtual void Notify(uint32_t value) = 0;
    virtual uint32_t QueryNumber2(uint32_t key1, uint32_t key2, uint32_t defaultValue) = 0;
    virtual void Notify2(uint32_t value) = 0;
};

class CNullFunctionProxy : public CFunctionProxyIF
{
public:
    void* GetContext() override { return nullptr; }
    uint32_t GetIdentifier() override { return 29920200; }
    void ReportError(const CString& text) override { Discard(text); }
    void ReportInfo(const CString& text) override { Discard(text); }
    bool IsEnabled(uint32_t, uint32_t) override { return false; }
    CString GetMessageText(uint32_t code) override;
    CString GetMessageText(uint32_t code, const CString& m1) override;
    CString GetMessageText(uint32_t code, const CString& m1, const CString& m2) override;
    CString GetMessageText(uint32_t code, const CString& m1, const CString& m2, const CString& m3,
                           const CString& m4, const CString& m5) override;
    CString QueryText(uint32_t, uint32_t, const CString& defaultText) override { return defaultText; }
    uint32_t QueryNumber(uint32_t, uint32_t, uint32_t defaultValue) override { return defaultValue; }
    void Notify(uint32_t) override {}
    uint32_t QueryNumber2(uint32_t, uint32_t, uint32_t defaultValue) override { return defaultValue; }
    void Notify2(uint32_t) override {}

private:
    static void Discard(const CString&) {}
};

// The process' one null proxy.
CNullFunctionProxy& GetNullFunctionProxy();

// Makes proxy the current one (not owned; null discards every report) and
// returns the one before. The pointer is guarded, so that a report on one
// thread never meets a half-changed proxy of another.
CFunctionProxyIF* SetFunctionProxy(CFunctionProxyIF* proxy);
void ProxyReportError(const CString& text);
void ProxyReportInfo(const CString& text);

} // namespace Tamrin
