/*
 * Turns failures into an HRESULT and a thread error object that a COM caller can fetch.
 * ReportCaughtException rethrows the exception being handled, chooses a table text or the
 * exception's own message, and goes through ReportError or ReportErrorText to the SetComErrorInfo
 * overloads, which leave the error object through SetErrorObject. Texts that start out narrow are
 * converted to UTF-16 on the way.
 */
#include "automation/com/ComErrors.h"

#include "automation/adapter/SIVAException.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComClient.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

#include <new>

namespace KORU::NUVO
{

namespace
{

namespace HA = KORU::HALBERDACCESS;

constexpr UINT kTextBufferSize = 1024;
// Base of the codes made from string identifiers, which fill the low 16 bits.
constexpr HRESULT kItfErrorBase = MakeHResult(0x80040000);

// Builds the error object and makes it the thread's current one. A failure
// to create it leaves nothing set.
void SetErrorObject(REFCLSID clsid, const OLECHAR* description, DWORD helpContext, const OLECHAR* helpFile,
                    REFIID iid)
{
    CComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.Receive())) || !create)
        return;
    create->SetGUID(iid);
    LPOLESTR progId = nullptr;
    // A class without a registered ProgID leaves the source unset; the error object is still
    // published.
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && progId != nullptr)
    {
        create->SetSource(progId);
        // ProgIDFromCLSID allocates the string with the COM task allocator, so it has to be
        // released here.
        CoTaskMemFree(progId);
    }
    if (helpContext != 0 && helpFile != nullptr)
    {
        create->SetHelpContext(helpContext);
        create->SetHelpFile(const_cast<LPOLESTR>(helpFile));
    }
    create->SetDescription(const_cast<LPOLESTR>(description));
    CComPtr<IErrorInfo> info;
    // SetErrorInfo takes its own reference, so the error object outlives the local pointers.
    if (SUCCEEDED(create.QueryInterface(IID_IErrorInfo, info)))
        SetErrorInfo(0, info.Get());
}

} // namespace

const CStringTable& NuvoStringTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const CStringTable table{
        {IDS_PROJNAME, "SIVAWrapper"},
        {IDS_ERROR_READING, "Error accessing Trap data file"},
        {IDS_ERROR_POINTER_ACCESS, "Pointer error accessing Trap data file"},
        {IDS_ERROR_CREATE_SPECTRUM, "Error creating/initializing MSSpectrum object"},
        {IDS_ERROR_CREATE_SPECTRA, "Error creating MSSpectra object"},
        {IDS_ERROR_CREATE_ENUMERATOR, "Error creating/initializing MSSpectrumEnumerator object"},
        {IDS_ERROR_INDEX, "Index out of range"},
        {IDS_ERROR_GET_SPECTRUM, "Error retrieving MSSpectrum object"},
        {IDS_ERROR_NOT_OPEN, "Open() must be called first"},
        {IDS_ERROR_UNEXPECTED, "Unexpected Error"},
        {IDS_ERROR_POINTER, "Pointer Error"},
        {IDS_ERROR_RELEASE, "Error releasing resources"},
        {IDS_ERROR_ALREADY_OPEN, "Data file is already open"},
        {IDS_ERROR_GET_PARAMETER, "Error retrieving MSSpectrumParameter object"},
        {IDS_ERROR_CREATE_PARAMETER, "Error creating/initializing MSSpectrumParameter object"},
        {IDS_ERROR_PARAMETER_NOT_FOUND, "MSParameter not found"},
        {IDS_ERROR_NO_FILE, "Requested Trap Data file does not exist"},
        {IDS_ERROR_CORRUPT_FILE, "Requested Trap data file is corrupt"},
    };
    return table;
}

HRESULT SetComErrorInfo(REFCLSID clsid, UINT stringId, DWORD helpContext, const OLECHAR* helpFile, REFIID iid,
                        HRESULT hr, const CStringTable& resources)
{
    try
    {
        char buffer[kTextBufferSize];
        // Identifier 0, used for a null description, also ends here because the table starts at
        // 100.
        if (resources.Load(stringId, buffer, static_cast<int>(sizeof buffer)) == 0)
        {
            const char unknown[] = "Unknown Error";
            static_assert(sizeof unknown <= sizeof buffer);
            // The count includes the terminating null, which the conversion below needs to find
            // the end of the text.
            for (size_t i = 0; i < sizeof unknown; ++i)
                buffer[i] = unknown[i];
        }
        const std::u16string description = Utf8ToUtf16(buffer);
        // Only a zero result is replaced: identifier 106 (0x6A) gives 0x8004006A. A nonzero result
        // passes through unchanged.
        if (hr == 0)
            hr = kItfErrorBase + static_cast<HRESULT>(stringId & 0xFFFF);
        SetErrorObject(clsid, description.c_str(), helpContext, helpFile, iid);
        return hr;
    }
    catch (...)
    {
        return E_OUTOFMEMORY;
    }
}

HRESULT SetComErrorInfo(REFCLSID clsid, const OLECHAR* text, DWORD helpContext, const OLECHAR* helpFile,
                        REFIID iid, HRESULT hr)
{
    // UINT{0} selects the identifier overload; a plain 0 would also convert to a null text pointer
    // and make the call ambiguous. On this path a zero result becomes 0x80040000, not
    // DISP_E_EXCEPTION.
    if (text == nullptr)
        return SetComErrorInfo(clsid, UINT{0}, helpContext, helpFile, iid, hr);
    try
    {
        SetErrorObject(clsid, text, helpContext, helpFile, iid);
    }
    catch (...)
    {
        // The error object could not be made; the result stays as it is.
    }
    return hr == 0 ? DISP_E_EXCEPTION : hr;
}

HRESULT SetComErrorText(REFCLSID clsid, const char* text, DWORD helpContext, const char* helpFile, REFIID iid,
                        HRESULT hr)
{
    if (text == nullptr)
        return E_POINTER;
    // Declared outside the try block so that the buffers behind c_str() live until the final call
    // returns.
    std::u16string wideText;
    std::u16string wideHelpFile;
    try
    {
        wideText = Utf8ToUtf16(text);
        if (helpFile != nullptr)
            wideHelpFile = Utf8ToUtf16(helpFile);
    }
    catch (...)
    {
        return E_OUTOFMEMORY;
    }
    // An absent help file stays a null pointer, not an empty string, because SetErrorObject tests
    // the pointer.
    return SetComErrorInfo(clsid, wideText.c_str(), helpContext,
                           helpFile != nullptr ? wideHelpFile.c_str() : nullptr, iid, hr);
}

HRESULT ReportError(const CErrorOrigin& origin, UINT stringId, HRESULT hr)
{
    return SetComErrorInfo(origin.clsid, stringId, 0, nullptr, origin.iid, hr);
}

HRESULT ReportErrorText(const CErrorOrigin& origin, const std::string& text, HRESULT hr)
{
    return SetComErrorText(origin.clsid, text.c_str(), 0, nullptr, origin.iid, hr);
}

HRESULT ReportCaughtException(const CErrorOrigin& origin, const CCatchRules& rules) noexcept
{
    // The outer try is needed because an exception thrown inside one handler is not caught by its
    // sibling handlers; with noexcept it would end the process.
    try
    {
        try
        {
            // Rethrows the current exception to sort it by type. With no exception being handled,
            // this calls std::terminate.
            throw;
        }
        catch (const HA::SIVAAnalysisCorruptException& e)
        {
            return ReportErrorText(origin, e.GetMessage(), E_FAIL);
        }
        catch (const HA::SIVAUnexpectedException& e)
        {
            if (rules.unexpectedAsMessage)
                return ReportErrorText(origin, e.GetMessage(), E_FAIL);
            // Uses the fixed identifier 109; otherStringId has no effect on this type.
            return ReportError(origin, IDS_ERROR_UNEXPECTED, E_FAIL);
        }
        catch (const HA::SIVANoAnalysisException& e)
        {
            if (rules.noAnalysisAsMessage)
                return ReportErrorText(origin, e.GetMessage(), E_FAIL);
            // With kReadRules this reports string 101, the same as for an unlisted exception.
            return ReportError(origin, rules.otherStringId, E_FAIL);
        }
        catch (...)
        {
            return ReportError(origin, rules.otherStringId, E_FAIL);
        }
    }
    catch (...)
    {
        // Building the message itself failed (out of memory).
        return E_FAIL;
    }
}

} // namespace KORU::NUVO
