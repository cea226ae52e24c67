// MSSpectrumParameterCollection: the parameters of one spectrum, served by
// 1-based number or by name and through an enumerator.
//
// The list is built on first use from the single parameters that the
// spectra adapter delivers, followed by a derived "CurrPeakList" parameter
// for each "CurrSpecFile" parameter. The collection keeps the spectra
// adapter alive by shared ownership, so it stays usable after the analysis
// and its spectrum collection are gone. A collection created by a client
// through its registered class has no spectrum: it counts 0 parameters.
#pragma once

#include "automation/adapter/SIVASpectra.h"
#include "automation/com/NuvoInterfaces.h"
#include "automation/com/NuvoTypeLibrary.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/server/ComObject.h"
#include "platform/com/server/DispatchImpl.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::NUVO
{

class CMSSpectrumParameterCollection
    : public CComObjectRootBase,
      public ISupportErrorInfoImpl<&IID_IMSSpectrumParameterCollection>,
      public IDispatchImpl<IMSSpectrumParameterCollection, &IMSSpectrumParameterCollectionTable>
{
public:
    static const CInterfaceEntry* GetInterfaceMap();

    // The spectrum with the 0-based index; an empty spectra adapter gives
    // string 102 with E_FAIL.
    HRESULT Initialize(uint32_t index, std::shared_ptr<KORU::HALBERDACCESS::ISpectra> spectra);

    // Builds the list when it is empty; then its size and S_OK.
    HRESULT get_Count(LONG* pVal) override;
    HRESULT get__NewEnum(IUnknown** pVal) override;
    // By name (VT_BSTR, also by reference; case counts, the first of equal
    // names) or by 1-based number (any other type coerced to a 32-bit
    // integer).
    HRESULT get_Item(VARIANT index, IMSSpectrumParameter** pVal) override;

    void FinalRelease();

protected:
    CMSSpectrumParameterCollection() = default;
    ~CMSSpectrumParameterCollection() = default;

private:
    HRESULT BuildList();
    // Creates a parameter from the three values and appends it to both
    // lists; string 114 with the failing step's result otherwise.
    HRESULT AppendParameter(BSTR group, BSTR name, const VARIANT& value);
    void AddPeakListParameters();
    HRESULT FindByName(BSTR name, LONG& number) const;

    std::vector<CComPtr<IMSSpectrumParameter>> m_Parameters;
    std::vector<CComBSTR> m_Names;
    std::shared_ptr<KORU::HALBERDACCESS::ISpectra> m_pSpectra;
    bool m_Released = true;
    uint32_t m_Index = 0;
};

} // namespace KORU::NUVO
