// MSSpectrum: one spectrum of an opened analysis, made by the spectrum
// collection. Every read goes to the spectra adapter with the spectrum's
// 0-based index; the spectrum keeps the adapter alive by shared ownership,
// so a client may go on using it after the collection and the analysis are
// released.
#pragma once

#include "automation/adapter/SIVASpectra.h"
#include "automation/com/NuvoInterfaces.h"
#include "automation/com/NuvoTypeLibrary.h"
#include "platform/com/server/ComObject.h"
#include "platform/com/server/DispatchImpl.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace KORU::NUVO
{

class CMSSpectrum;

// The spectrum objects that clients hold, by 0-based index, without
// holding them: a spectrum leaves the table when its last reference goes.
// The collection then keeps nothing that no client holds, and a spectrum
// that a client holds is handed out again as the same object. A spectrum's
// count reaches zero only under the mutex, so an object found in the table
// is alive until the mutex is let go.
struct CHeldSpectra
{
    std::mutex m_Mutex;
    std::unordered_map<uint32_t, CMSSpectrum*> m_Spectra;
};

class CMSSpectrum : public CComObjectRootBase,
                    public ISupportErrorInfoImpl<&IID_IMSSpectrum>,
                    public IDispatchImpl<IMSSpectrum2, &IMSSpectrum2Table>
{
public:
    // Created only by the collection.
    static constexpr bool kAggregatable = false;

    static const CInterfaceEntry* GetInterfaceMap();

    // held, when given, is the table the spectrum leaves when its last
    // reference goes.
    void Initialize(std::shared_ptr<KORU::HALBERDACCESS::ISpectra> spectra, uint32_t index,
                    std::shared_ptr<CHeldSpectra> held = nullptr);

    // The reference count as the object's Release takes it down: the last
    // reference goes under the table's mutex and takes the spectrum out of
    // the table.
    ULONG InternalRelease();

    // GetRecalibratedMassIntensityValues with recalibrated masses asked for.
    HRESULT GetMassIntensityValues(SpectrumTypes spectrumType, VARIANT* pMasses, VARIANT* pIntensities,
                                   LONG* ElemCount) override;
    HRESULT get_MSMSStage(LONG* pVal) override;
    // A new parameter collection on every call.
    HRESULT get_MSSpectrumParameterCollection(IMSSpectrumParameterCollection** pVal) override;
    HRESULT get_RetentionTime(DOUBLE* pVal) override;
    // Precursor masses as a two-dimensional array (records by masses, padded
    // with -1.0), the modes as VT_I4 and the number of records.
    HRESULT GetIsolationData(VARIANT* pMasses, SAFEARRAY** pIsolationModi, LONG* pDataCount) override;
    HRESULT GetFragmentationData(VARIANT* pMasses, SAFEARRAY** pFragmentationModi, LONG* pDataCount) override;
    HRESULT get_Polarity(SpectrumPolarity* Polarity) override;
    HRESULT HasSpecType(SpectrumTypes spectrumType, VARIANT_BOOL* hasSpectrumType) override;
    // Masses and intensities of the line (0) or profile (1) data as VT_R8
    // arrays; recalibrated masses exactly when accessRecalibratedData is
    // VARIANT_TRUE. ElemCount is the number of intensities.
    HRESULT GetRecalibratedMassIntensityValues(SpectrumTypes spectrumType,
                                               VARIANT_BOOL accessRecalibratedData, VARIANT* pMasses,
                                               VARIANT* pIntensities, LONG* ElemCount) override;
    HRESULT HasRecalibratedData(VARIANT_BOOL* HasRecalibratedData) override;

    void FinalRelease();

protected:
    CMSSpectrum() = default;
    ~CMSSpectrum() = default;

private:
    int32_t Index() const { return static_cast<int32_t>(m_Index); }

    std::shared_ptr<KORU::HALBERDACCESS::ISpectra> m_pSpectra;
    std::shared_ptr<CHeldSpectra> m_pHeld;
    uint32_t m_Index = 0;
};

} // namespace KORU::NUVO
