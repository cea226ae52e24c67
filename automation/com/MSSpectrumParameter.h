// MSSpectrumParameter: one named spectrum parameter in a named group with
// its value, as the parameter collection hands it out. Created by the
// collection, or by a client through its registered class (then with empty
// names and an empty value).
#pragma once

#include "automation/com/NuvoInterfaces.h"
#include "automation/com/NuvoTypeLibrary.h"
#include "platform/com/Bstr.h"
#include "platform/com/server/ComObject.h"
#include "platform/com/server/DispatchImpl.h"

namespace KORU::NUVO
{

class CMSSpectrumParameter : public CComObjectRootBase,
                             public ISupportErrorInfoImpl<&IID_IMSSpectrumParameter>,
                             public IDispatchImpl<IMSSpectrumParameter, &IMSSpectrumParameterTable>
{
public:
    static const CInterfaceEntry* GetInterfaceMap();

    // Stores copies of the names and of the value. When the value cannot be
    // copied the stored value is VT_ERROR with the copy's result, which is
    // returned.
    HRESULT Initialize(BSTR group, BSTR name, const VARIANT& value);

    // A copy of the stored name (null for null); a null output pointer
    // writes nothing. S_OK.
    HRESULT get_GroupName(BSTR* pVal) override;
    HRESULT get_ParameterName(BSTR* pVal) override;
    // Units are not served: S_OK, nothing written.
    HRESULT get_ParameterUnit(BSTR* pVal) override;
    // The caller's VARIANT is cleared and receives a copy of the value.
    HRESULT get_ParameterValue(VARIANT* pVal) override;

protected:
    CMSSpectrumParameter() = default;
    ~CMSSpectrumParameter() = default;

private:
    CComBSTR m_GroupName;
    CComBSTR m_ParameterName;
    CComVariant m_Value;
};

} // namespace KORU::NUVO
