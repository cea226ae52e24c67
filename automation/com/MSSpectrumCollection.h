// MSSpectrumCollection: the spectra of an opened analysis, made by the
// analysis object's Open. It counts the spectra, hands out spectrum objects
// by 1-based index and enumerates them. A spectrum object is made when it is
// asked for and lives as long as a client holds it: while one does, the
// collection hands out that same object; the collection itself holds none,
// so a client that walks all spectra and releases each holds no more than
// one at a time.
//
// The spectra adapter is shared by the collection, its spectra and their
// parameter collections; it goes back to the analysis adapter (which it
// keeps alive) when the last of them is released.
#pragma once

#include "automation/adapter/SIVAAccess.h"
#include "automation/com/NuvoInterfaces.h"
#include "automation/com/NuvoTypeLibrary.h"
#include "platform/com/ComPtr.h"
#include "platform/com/server/ComObject.h"
#include "platform/com/server/DispatchImpl.h"

#include <memory>

namespace KORU::NUVO
{

struct CHeldSpectra;

class CMSSpectrumCollection : public CComObjectRootBase,
                              public ISupportErrorInfoImpl<&IID_IMSSpectrumCollection>,
                              public IDispatchImpl<IMSSpectrumCollection, &IMSSpectrumCollectionTable>
{
public:
    // Created only by the analysis object.
    static constexpr bool kAggregatable = false;

    static const CInterfaceEntry* GetInterfaceMap();

    // Takes the spectra adapter from the analysis adapter and creates the
    // spectrum objects.
    HRESULT Initialize(std::shared_ptr<KORU::HALBERDACCESS::IAnalysis> adapter);
    // The spectra adapter forgets its spectrum list; spectrum objects are
    // made for any new spectra when asked for. Always S_OK.
    HRESULT Refresh();

    HRESULT get_Count(LONG* pVal) override;
    HRESULT get__NewEnum(IUnknown** pVal) override;
    HRESULT get_Item(LONG index, IMSSpectrum** pVal) override;

    void FinalRelease();

protected:
    CMSSpectrumCollection() = default;
    ~CMSSpectrumCollection() = default;

private:
    // The spectrum object at the 0-based index: the one a client holds, or
    // a new one.
    HRESULT HeldOrNewSpectrum(uint32_t index, IMSSpectrum** pVal);

    std::shared_ptr<CHeldSpectra> m_pHeld;
    std::shared_ptr<KORU::HALBERDACCESS::IAnalysis> m_pAdapter;
    std::shared_ptr<KORU::HALBERDACCESS::ISpectra> m_pSpectraAdapter;
};

} // namespace KORU::NUVO
