#include "automation/com/MSSpectrumParameter.h"

namespace KORU::NUVO
{

namespace
{

// A copy of a BSTR the caller keeps, byte for byte (null for null).
CComBSTR CopyOf(BSTR text)
{
    return text == nullptr ? CComBSTR()
                           : CComBSTR::Attach(SysAllocStringByteLen(reinterpret_cast<const char*>(text),
                                                                    SysStringByteLen(text)));
}

} // namespace

const CInterfaceEntry* CMSSpectrumParameter::GetInterfaceMap()
{
    static const CInterfaceEntry map[] = {
        InterfaceEntry<CMSSpectrumParameter, IMSSpectrumParameter>(IID_IMSSpectrumParameter),
        InterfaceEntry<CMSSpectrumParameter, IMSSpectrumParameter>(IID_IDispatch),
        InterfaceEntry<CMSSpectrumParameter, ISupportErrorInfo>(IID_ISupportErrorInfo),
        {}};
    return map;
}

HRESULT CMSSpectrumParameter::Initialize(BSTR group, BSTR name, const VARIANT& value)
{
    m_GroupName = CopyOf(group);
    m_ParameterName = CopyOf(name);
    const HRESULT hr = VariantCopy(&m_Value, &value);
    if (FAILED(hr))
    {
        m_Value.Clear();
        m_Value.vt = VT_ERROR;
        m_Value.scode = hr;
    }
    return hr;
}

HRESULT CMSSpectrumParameter::get_GroupName(BSTR* pVal)
{
    if (pVal != nullptr)
        *pVal = m_GroupName.Copy();
    return S_OK;
}

HRESULT CMSSpectrumParameter::get_ParameterName(BSTR* pVal)
{
    if (pVal != nullptr)
        *pVal = m_ParameterName.Copy();
    return S_OK;
}

HRESULT CMSSpectrumParameter::get_ParameterUnit(BSTR* /*pVal*/)
{
    return S_OK;
}

HRESULT CMSSpectrumParameter::get_ParameterValue(VARIANT* pVal)
{
    if (pVal == nullptr)
        return S_OK;
    VariantClear(pVal);
    return VariantCopy(pVal, &m_Value);
}

} // namespace KORU::NUVO
