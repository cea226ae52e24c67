#include "automation/com/MSSpectrumCollection.h"

#include "automation/com/ComErrors.h"
#include "automation/com/MSSpectrum.h"
#include "automation/com/MSSpectrumEnumerator.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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
    }
    catch (...)
    {
        return ReportCaughtException(kOrigin, {IDS_ERROR_POINTER_ACCESS, false, false});
    }
    return FillCache();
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
        FillCache();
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
    if (m_Spectra.size() < static_cast<size_t>(count))
        FillCache();
    if (index < 1 || static_cast<size_t>(index) > m_Spectra.size())
        return ReportError(kOrigin, IDS_ERROR_INDEX, E_INVALIDARG);
    const auto position = static_cast<size_t>(index) - 1;
    if (!m_Spectra[position])
    {
        hr = CreateSpectrum(static_cast<uint32_t>(position));
        if (FAILED(hr))
            return hr;
    }
    hr = m_Spectra[position]->QueryInterface(IID_IMSSpectrum, reinterpret_cast<void**>(pVal));
    if (FAILED(hr))
        return ReportError(kOrigin, IDS_ERROR_GET_SPECTRUM, hr);
    return S_OK;
}

HRESULT CMSSpectrumCollection::get__NewEnum(IUnknown** pVal)
{
    return NewCollectionEnumerator<CMSSpectrumEnumerator>(this, kOrigin, pVal);
}

void CMSSpectrumCollection::FinalRelease()
{
    if (!m_Released)
    {
        while (!m_Spectra.empty())
            m_Spectra.pop_back();
        m_Released = true;
    }
    // Spectra that a client still holds keep the spectra adapter.
    m_pSpectraAdapter.reset();
    m_pAdapter.reset();
}

// The places of the spectra up to the count; each spectrum object is made
// when it is first asked for, so that opening an analysis makes none.
HRESULT CMSSpectrumCollection::FillCache()
{
    LONG count = 0;
    HRESULT hr = get_Count(&count);
    if (FAILED(hr))
        return hr;
    if (m_Spectra.size() < static_cast<size_t>(count))
    {
        try
        {
            m_Spectra.resize(static_cast<size_t>(count));
        }
        catch (...)
        {
            return ReportError(kOrigin, IDS_ERROR_CREATE_SPECTRUM, E_FAIL);
        }
    }
    m_Released = false;
    return S_OK;
}

HRESULT CMSSpectrumCollection::CreateSpectrum(uint32_t index)
{
    CComObject<CMSSpectrum>* spectrum = nullptr;
    if (FAILED(CComObject<CMSSpectrum>::CreateInstance(&spectrum)))
        return ReportError(kOrigin, IDS_ERROR_CREATE_SPECTRUM, E_FAIL);
    spectrum->Initialize(m_pSpectraAdapter, index);
    CComPtr<IMSSpectrum> cached;
    if (FAILED(spectrum->QueryInterface(IID_IMSSpectrum, cached.ReceiveVoid())))
    {
        delete spectrum;
        return ReportError(kOrigin, IDS_ERROR_CREATE_SPECTRUM, E_FAIL);
    }
    m_Spectra[index] = std::move(cached);
    return S_OK;
}

} // namespace KORU::NUVO
