#include "automation/com/MSSpectrumCollection.h"

#include "automation/com/ComErrors.h"
#include "automation/com/MSSpectrum.h"
#include "automation/com/MSSpectrumEnumerator.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>

namespace KORU::NUVO
{

namespace
{

namespace HA = KORU::HALBERDACCESS;

const CErrorOrigin kOrigin{CLSID_MSSpectrumCollection, IID_IMSSpectrumCollection};

// Hands the spectra adapter back to the analysis adapter once its last user
// lets go of it. That may happen long after the collection is gone, so a
// failure only leaves error information on the thread.
struct CSpectraReleaser
{
    std::shared_ptr<HA::IAnalysis> adapter;

    void operator()(HA::ISpectra* spectra) const noexcept
    {
        std::unique_ptr<HA::ISpectra> owned(spectra);
        try
        {
            if (adapter)
                adapter->ReleaseSpectraInterface(std::move(owned));
        }
        catch (...)
        {
            ReportCaughtException(kOrigin, {IDS_ERROR_RELEASE, false, false});
        }
    }
};

} // namespace

const CInterfaceEntry* CMSSpectrumCollection::GetInterfaceMap()
{
    static const CInterfaceEntry map[] = {
        InterfaceEntry<CMSSpectrumCollection, IMSSpectrumCollection>(IID_IMSSpectrumCollection),
        InterfaceEntry<CMSSpectrumCollection, IMSSpectrumCollection>(IID_IDispatch),
        InterfaceEntry<CMSSpectrumCollection, ISupportErrorInfo>(IID_ISupportErrorInfo),
        {}};
    return map;
}

HRESULT CMSSpectrumCollection::Initialize(std::shared_ptr<HA::IAnalysis> adapter)
{
    m_pAdapter = std::move(adapter);
    if (!m_pAdapter)
        return ReportError(kOrigin, IDS_ERROR_POINTER_ACCESS, E_FAIL);
    try
    {
        std::unique_ptr<HA::ISpectra> spectra = m_pAdapter->GetSpectraInterface();
        if (!spectra)
            return ReportError(kOrigin, IDS_ERROR_POINTER_ACCESS, E_FAIL);
        m_pSpectraAdapter = std::shared_ptr<HA::ISpectra>(spectra.release(), CSpectraReleaser{m_pAdapter});
        m_pHeld = std::make_shared<CHeldSpectra>();
    }
    catch (...)
    {
        return ReportCaughtException(kOrigin, {IDS_ERROR_POINTER_ACCESS, false, false});
    }
    // The count is read once, so that a reader that cannot count fails
    // the opening.
    LONG count = 0;
    return get_Count(&count);
}

HRESULT CMSSpectrumCollection::Refresh()
{
    if (m_pSpectraAdapter)
    {
        try
        {
            m_pSpectraAdapter->Refresh();
        }
        catch (...)
        {
            ReportCaughtException(kOrigin);
        }
    }
    return S_OK;
}

HRESULT CMSSpectrumCollection::get_Count(LONG* pVal)
{
    if (pVal == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    if (!m_pSpectraAdapter)
        return ReportError(kOrigin, IDS_ERROR_POINTER_ACCESS, E_FAIL);
    try
    {
        const int64_t count = m_pSpectraAdapter->GetNumberOfSpectra();
        *pVal = static_cast<LONG>(std::clamp<int64_t>(count, 0, std::numeric_limits<LONG>::max()));
        return S_OK;
    }
    catch (...)
    {
        return ReportCaughtException(kOrigin);
    }
}

HRESULT CMSSpectrumCollection::get_Item(LONG index, IMSSpectrum** pVal)
{
    if (pVal == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    *pVal = nullptr;
    // When the count cannot be read, its error stands.
    LONG count = 0;
    HRESULT hr = get_Count(&count);
    if (FAILED(hr))
        return hr;
    if (index < 1 || index > count)
        return ReportError(kOrigin, IDS_ERROR_INDEX, E_INVALIDARG);
    return HeldOrNewSpectrum(static_cast<uint32_t>(index - 1), pVal);
}

HRESULT CMSSpectrumCollection::get__NewEnum(IUnknown** pVal)
{
    return NewCollectionEnumerator<CMSSpectrumEnumerator>(this, kOrigin, pVal);
}

void CMSSpectrumCollection::FinalRelease()
{
    // Spectra that a client still holds keep the spectra adapter and the
    // table.
    m_pHeld.reset();
    m_pSpectraAdapter.reset();
    m_pAdapter.reset();
}

HRESULT CMSSpectrumCollection::HeldOrNewSpectrum(uint32_t index, IMSSpectrum** pVal)
{
    if (!m_pHeld)
        return ReportError(kOrigin, IDS_ERROR_POINTER_ACCESS, E_FAIL);
    try
    {
        std::lock_guard<std::mutex> lock(m_pHeld->m_Mutex);
        const auto found = m_pHeld->m_Spectra.find(index);
        if (found != m_pHeld->m_Spectra.end())
        {
            // Its count cannot reach zero while the mutex is held.
            IMSSpectrum2* held = found->second;
            const HRESULT hr = held->QueryInterface(IID_IMSSpectrum, reinterpret_cast<void**>(pVal));
            if (FAILED(hr))
                return ReportError(kOrigin, IDS_ERROR_GET_SPECTRUM, hr);
            return S_OK;
        }
        CComObject<CMSSpectrum>* spectrum = nullptr;
        if (FAILED(CComObject<CMSSpectrum>::CreateInstance(&spectrum)))
            return ReportError(kOrigin, IDS_ERROR_CREATE_SPECTRUM, E_FAIL);
        spectrum->Initialize(m_pSpectraAdapter, index, m_pHeld);
        try
        {
            // The entry is there before the first reference: the release of
            // the last one takes it out under the mutex.
            m_pHeld->m_Spectra.emplace(index, spectrum);
        }
        catch (...)
        {
            delete spectrum;
            throw;
        }
        const HRESULT hr = spectrum->QueryInterface(IID_IMSSpectrum, reinterpret_cast<void**>(pVal));
        if (FAILED(hr))
        {
            m_pHeld->m_Spectra.erase(index);
            delete spectrum;
            return ReportError(kOrigin, IDS_ERROR_CREATE_SPECTRUM, E_FAIL);
        }
        return S_OK;
    }
    catch (...)
    {
        return ReportError(kOrigin, IDS_ERROR_CREATE_SPECTRUM, E_FAIL);
    }
}

} // namespace KORU::NUVO
