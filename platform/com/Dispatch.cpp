#include "platform/com/Dispatch.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

#include <cstring>
#include <new>
#include <string_view>

namespace KORU::PLATFORM
{

namespace
{

constexpr VARTYPE kNoRef = static_cast<VARTYPE>(~VT_BYREF);

std::u16string_view NameView(LPCOLESTR text)
{
    if (text == nullptr)
        return {};
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return {text, n};
}

bool SameName(const std::string& ours, LPCOLESTR theirs)
{
    return EqualsIgnoreAsciiCase(Utf8ToUtf16(ours), NameView(theirs));
}

// A missing optional argument as OLE Automation passes it.
bool IsMissing(const VARIANT& v)
{
    return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND;
}

// The work of one Invoke: the prepared arguments, the temporaries that must
// be freed and the by-reference VARIANTs that receive [out] values.
class CInvocation
{
public:
    // A call with up to kInline parameters, the usual one, keeps them in
    // the object itself: a call allocates nothing for its arguments.
    explicit CInvocation(size_t count) : m_count(count)
    {
        if (count > kInline)
        {
            m_heapArgs.resize(count);
            m_heapTemps.resize(count);
            m_heapWriteBack.resize(count);
            m_args = m_heapArgs.data();
            m_temps = m_heapTemps.data();
            m_writeBack = m_heapWriteBack.data();
        }
        for (size_t i = 0; i < count; ++i)
        {
            m_args[i] = VARIANT{};
            m_temps[i] = VARIANT{};
            m_writeBack[i] = nullptr;
        }
        m_result = VARIANT{};
    }
    CInvocation(const CInvocation&) = delete;
    CInvocation& operator=(const CInvocation&) = delete;

    ~CInvocation()
    {
        for (size_t i = 0; i < m_count; ++i)
            VariantClear(&m_temps[i]);
        VariantClear(&m_result);
    }

    VARIANT* Args() { return m_args; }

    // Prepares parameter i from the caller's argument.
    HRESULT Prepare(size_t i, const CDispParam& param, VARIANT& arg)
    {
        const bool pointer = (param.type & VT_BYREF) != 0;
        const VARTYPE base = param.type & kNoRef;
        if (IsMissing(arg))
            return DISP_E_PARAMNOTOPTIONAL;
        if (!pointer)
            return PrepareValue(i, base, arg);
        return PreparePointer(i, param, base, arg);
    }

    // The [retval] parameter i points into the result VARIANT.
    void PrepareResult(size_t i, VARTYPE base)
    {
        m_resultType = base;
        m_args[i].byref =
            base == VT_VARIANT ? static_cast<void*>(&m_result) : static_cast<void*>(&m_result.llVal);
    }

    // After a successful call: the [out] values go to the caller's
    // VARIANTs, the result to pVarResult.
    void Finish(VARIANT* pVarResult, bool succeeded)
    {
        for (size_t i = 0; i < m_count; ++i)
        {
            if (m_writeBack[i] == nullptr)
                continue;
            if (succeeded && VariantClear(m_writeBack[i]) == S_OK)
            {
                *m_writeBack[i] = m_temps[i];
                m_temps[i] = VARIANT{};
            }
        }
        // A member without a [retval] leaves pVarResult alone.
        if (!succeeded || m_resultType == VT_EMPTY)
            return;
        if (m_resultType != VT_VARIANT)
            m_result.vt = m_resultType;
        if (pVarResult != nullptr)
        {
            *pVarResult = m_result;
            m_result = VARIANT{};
        }
    }

private:
    HRESULT PrepareValue(size_t i, VARTYPE base, VARIANT& arg)
    {
        // A VARIANT parameter receives the argument as the caller built it,
        // by-reference forms included; an argument of the declared type is
        // passed without a copy (the caller keeps ownership).
        if (base == VT_VARIANT || arg.vt == base)
        {
            m_args[i] = arg;
            return S_OK;
        }
        HRESULT hr = VariantChangeType(&m_temps[i], &arg, 0, base);
        if (FAILED(hr))
            return hr;
        m_args[i] = m_temps[i];
        return S_OK;
    }

    HRESULT PreparePointer(size_t i, const CDispParam& param, VARTYPE base, VARIANT& arg)
    {
        const bool out = (param.flags & PARAMFLAG_FOUT) != 0;
        const bool in = (param.flags & PARAMFLAG_FIN) != 0 || param.flags == PARAMFLAG_NONE;
        if (arg.vt == (base | VT_BYREF))
        {
            if (arg.byref == nullptr)
                return E_POINTER;
            m_args[i].byref = arg.byref;
            return S_OK;
        }
        if (arg.vt == (VT_VARIANT | VT_BYREF))
        {
            if (arg.pvarVal == nullptr)
                return E_POINTER;
            VARIANT& target = m_temps[i];
            const VARIANT& current = *arg.pvarVal;
            bool filled = false;
            if (in && current.vt != VT_EMPTY)
            {
                HRESULT hr = VariantChangeType(&target, &current, 0, base);
                if (FAILED(hr) && !out)
                    return hr;
                filled = SUCCEEDED(hr);
            }
            if (!filled)
            {
                target = VARIANT{};
                target.vt = base;
            }
            m_args[i].byref = &target.llVal;
            if (out || param.flags == PARAMFLAG_NONE)
                m_writeBack[i] = arg.pvarVal;
            return S_OK;
        }
        // An [out] pointer needs a place to write to.
        if (out)
            return DISP_E_TYPEMISMATCH;
        // An [in] pointer given a value: pass the address of a copy of the
        // declared type.
        if (base == VT_VARIANT)
        {
            HRESULT hr = VariantCopyInd(&m_temps[i], &arg);
            if (FAILED(hr))
                return hr;
            m_args[i].byref = &m_temps[i];
            return S_OK;
        }
        HRESULT hr = VariantChangeType(&m_temps[i], &arg, 0, base);
        if (FAILED(hr))
            return hr;
        m_args[i].byref = &m_temps[i].llVal;
        return S_OK;
    }

    static constexpr size_t kInline = 8;
    size_t m_count;
    VARIANT m_inlineArgs[kInline];
    VARIANT m_inlineTemps[kInline];
    VARIANT* m_inlineWriteBack[kInline];
    std::vector<VARIANT> m_heapArgs;
    std::vector<VARIANT> m_heapTemps;
    std::vector<VARIANT*> m_heapWriteBack;
    VARIANT* m_args = m_inlineArgs;
    VARIANT* m_temps = m_inlineTemps;
    VARIANT** m_writeBack = m_inlineWriteBack;
    VARIANT m_result;
    VARTYPE m_resultType = VT_EMPTY;
};

// Fills the caller's EXCEPINFO from the thread's error information.
void FillExcepInfo(EXCEPINFO& info, HRESULT hr)
{
    std::memset(&info, 0, sizeof info);
    info.scode = hr;
    CComPtr<IErrorInfo> error;
    if (GetErrorInfo(0, error.Receive()) != S_OK || !error)
        return;
    error->GetSource(&info.bstrSource);
    error->GetDescription(&info.bstrDescription);
    error->GetHelpFile(&info.bstrHelpFile);
    error->GetHelpContext(&info.dwHelpContext);
}

} // namespace

CInterfaceTable::CInterfaceTable(std::string name, const IID& iid, std::string helpString,
                                 std::vector<CDispMember> members, const CInterfaceTable* base)
    : m_name(std::move(name)), m_iid(iid), m_helpString(std::move(helpString)), m_own(std::move(members))
{
    if (base != nullptr)
        m_all = base->m_all;
    for (const CDispMember& member : m_own)
        m_all.push_back(&member);

    for (size_t i = 0; i < m_all.size(); ++i)
    {
        const CDispMember& member = *m_all[i];
        if (member.thunk == nullptr)
            throw CComTableError("member \"" + member.name + "\" of " + m_name + " has no function");
        for (size_t p = 0; p < member.params.size(); ++p)
        {
            const CDispParam& param = member.params[p];
            if ((param.flags & PARAMFLAG_FRETVAL) &&
                (p + 1 != member.params.size() || (param.type & VT_BYREF) == 0))
                throw CComTableError("the [retval] of \"" + member.name +
                                     "\" must be its last pointer parameter");
        }
        for (size_t j = 0; j < i; ++j)
        {
            const CDispMember& other = *m_all[j];
            if (other.dispid == member.dispid && other.kind == member.kind)
                throw CComTableError("two members of " + m_name + " share the identifier of \"" +
                                     member.name + "\"");
            if (other.dispid != member.dispid &&
                EqualsIgnoreAsciiCase(Utf8ToUtf16(other.name), Utf8ToUtf16(member.name)))
                throw CComTableError("the name \"" + member.name + "\" has two identifiers in " + m_name);
        }
    }
}

CInterfaceTable::~CInterfaceTable()
{
    if (m_typeInfo != nullptr)
        m_typeInfo->Release();
}

const CDispMember* CInterfaceTable::Find(DISPID dispid, INVOKEKIND kind) const
{
    for (const CDispMember* member : m_all)
        if (member->dispid == dispid && member->kind == kind)
            return member;
    return nullptr;
}

const CDispMember* CInterfaceTable::FindAny(DISPID dispid) const
{
    for (const CDispMember* member : m_all)
        if (member->dispid == dispid)
            return member;
    return nullptr;
}

HRESULT CInterfaceTable::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const
{
    try
    {
        return LookUpNames(rgszNames, cNames, rgDispId);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

HRESULT CInterfaceTable::LookUpNames(LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const
{
    if (rgszNames == nullptr || rgDispId == nullptr)
        return E_POINTER;
    if (cNames == 0)
        return E_INVALIDARG;
    for (UINT i = 0; i < cNames; ++i)
        rgDispId[i] = DISPID_UNKNOWN;

    const CDispMember* found = nullptr;
    for (const CDispMember* member : m_all)
    {
        if (SameName(member->name, rgszNames[0]))
        {
            found = member;
            break;
        }
    }
    if (found == nullptr)
        return DISP_E_UNKNOWNNAME;
    rgDispId[0] = found->dispid;

    HRESULT hr = S_OK;
    for (UINT i = 1; i < cNames; ++i)
    {
        // Parameter names are looked up among all members of that name
        // (a property's get and put may name their parameters apart).
        bool matched = false;
        for (const CDispMember* member : m_all)
        {
            if (member->dispid != found->dispid)
                continue;
            for (size_t p = 0; p < member->params.size() && !matched; ++p)
            {
                if (SameName(member->params[p].name, rgszNames[i]))
                {
                    rgDispId[i] = static_cast<DISPID>(p);
                    matched = true;
                }
            }
            if (matched)
                break;
        }
        if (!matched)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT CInterfaceTable::Invoke(IDispatch* object, DISPID dispIdMember, WORD wFlags, DISPPARAMS* pDispParams,
                                VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) const
{
    // No exception leaves through IDispatch.
    try
    {
        return InvokeMember(object, dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    catch (...)
    {
        return E_UNEXPECTED;
    }
}

HRESULT CInterfaceTable::InvokeMember(IDispatch* object, DISPID dispIdMember, WORD wFlags,
                                      DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                      UINT* puArgErr) const
{
    if (object == nullptr)
        return E_POINTER;
    if (pDispParams == nullptr || (pDispParams->cArgs != 0 && pDispParams->rgvarg == nullptr) ||
        (pDispParams->cNamedArgs != 0 && pDispParams->rgdispidNamedArgs == nullptr) ||
        pDispParams->cNamedArgs > pDispParams->cArgs)
        return E_INVALIDARG;

    const CDispMember* member = nullptr;
    if (wFlags & DISPATCH_PROPERTYPUT)
        member = Find(dispIdMember, INVOKE_PROPERTYPUT);
    if (member == nullptr && (wFlags & DISPATCH_PROPERTYPUTREF))
        member = Find(dispIdMember, INVOKE_PROPERTYPUTREF);
    if (member == nullptr && (wFlags & DISPATCH_METHOD))
        member = Find(dispIdMember, INVOKE_FUNC);
    if (member == nullptr && (wFlags & DISPATCH_PROPERTYGET))
        member = Find(dispIdMember, INVOKE_PROPERTYGET);
    if (member == nullptr)
        return DISP_E_MEMBERNOTFOUND;

    // Named arguments are supported only for the value of a property put.
    const bool put = member->kind == INVOKE_PROPERTYPUT || member->kind == INVOKE_PROPERTYPUTREF;
    if (pDispParams->cNamedArgs > 1 ||
        (pDispParams->cNamedArgs == 1 && (!put || pDispParams->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
        return DISP_E_NONAMEDARGS;

    const std::vector<CDispParam>& params = member->params;
    const bool hasResult = !params.empty() && (params.back().flags & PARAMFLAG_FRETVAL);
    const size_t positional = params.size() - (hasResult ? 1 : 0);
    if (pDispParams->cArgs != positional)
        return DISP_E_BADPARAMCOUNT;

    CInvocation call(params.size());
    for (size_t i = 0; i < positional; ++i)
    {
        const UINT argIndex = static_cast<UINT>(positional - 1 - i);
        HRESULT hr = call.Prepare(i, params[i], pDispParams->rgvarg[argIndex]);
        if (FAILED(hr))
        {
            if (puArgErr != nullptr)
                *puArgErr = argIndex;
            return hr;
        }
    }
    if (hasResult)
        call.PrepareResult(positional, params.back().type & kNoRef);

    HRESULT hr = member->thunk(object, call.Args());
    call.Finish(pVarResult, SUCCEEDED(hr));
    if (SUCCEEDED(hr))
        return hr;
    if (pExcepInfo == nullptr)
        return hr;
    FillExcepInfo(*pExcepInfo, hr);
    return DISP_E_EXCEPTION;
}

HRESULT CInterfaceTable::GetTypeInfo(ITypeInfo** ppTInfo) const
{
    if (ppTInfo == nullptr)
        return E_POINTER;
    std::call_once(m_typeInfoOnce, [this] { m_typeInfo = CreateTableTypeInfo(*this); });
    *ppTInfo = m_typeInfo;
    if (m_typeInfo == nullptr)
        return E_OUTOFMEMORY;
    m_typeInfo->AddRef();
    return S_OK;
}

} // namespace KORU::PLATFORM
