// IDispatch and ISupportErrorInfo for the classes of a server.
//
// IDispatchImpl<Itf, Table> implements the four IDispatch members of the
// dual interface Itf from the interface table that Table returns (see
// Dispatch.h): one type information (index 0), names looked up without
// regard to case, Invoke through the table. ISupportErrorInfoImpl<&iid>
// answers S_OK for exactly one interface identifier and S_FALSE for every
// other.
#pragma once

#include "platform/com/Dispatch.h"

namespace KORU::PLATFORM
{

template <class Itf, const CInterfaceTable& (*Table)()> class IDispatchImpl : public Itf
{
    static_assert(std::is_base_of_v<IDispatch, Itf>, "a dual interface derives from IDispatch");

public:
    HRESULT GetTypeInfoCount(UINT* pctinfo) override
    {
        if (pctinfo == nullptr)
            return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }

    HRESULT GetTypeInfo(UINT iTInfo, LCID /*lcid*/, ITypeInfo** ppTInfo) override
    {
        if (ppTInfo == nullptr)
            return E_POINTER;
        *ppTInfo = nullptr;
        if (iTInfo != 0)
            return DISP_E_BADINDEX;
        return Table().GetTypeInfo(ppTInfo);
    }

    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID /*lcid*/,
                          DISPID* rgDispId) override
    {
        if (riid != IID_NULL)
            return DISP_E_UNKNOWNINTERFACE;
        return Table().GetIDsOfNames(rgszNames, cNames, rgDispId);
    }

    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID /*lcid*/, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override
    {
        if (riid != IID_NULL)
            return DISP_E_UNKNOWNINTERFACE;
        return Table().Invoke(static_cast<Itf*>(this), dispIdMember, wFlags, pDispParams, pVarResult,
                              pExcepInfo, puArgErr);
    }

protected:
    ~IDispatchImpl() = default;
};

template <const IID* Iid> class ISupportErrorInfoImpl : public ISupportErrorInfo
{
public:
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return riid == *Iid ? S_OK : S_FALSE; }

protected:
    ~ISupportErrorInfoImpl() = default;
};

} // namespace KORU::PLATFORM
