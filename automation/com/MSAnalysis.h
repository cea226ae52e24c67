// MSAnalysis: the client's entry to an analysis. A client creates it, calls
// Open with the path of an analysis folder, then reads the descriptive
// properties (cached at Open), the per-spectrum summary arrays of the
// reader's quick information and the spectrum collection.
//
// The analysis adapter is shared with the spectrum collection, so objects
// that a client still holds stay usable after the analysis object is gone.
// An object opens at most one analysis; a failed Open may be repeated.
#pragma once

#include "automation/adapter/SIVAAccess.h"
#include "automation/com/NuvoInterfaces.h"
#include "automation/com/NuvoTypeLibrary.h"
#include "dataaccess/read/QuickInfo.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/server/ComObject.h"
#include "platform/com/server/DispatchImpl.h"

#include <memory>

namespace KORU::NUVO
{

class CMSSpectrumCollection;

class CMSAnalysis : public CComObjectRootBase,
                    public ISupportErrorInfoImpl<&IID_IMSAnalysis>,
                    public IDispatchImpl<IMSAnalysis2, &IMSAnalysis2Table>
{
public:
    static const CInterfaceEntry* GetInterfaceMap();

    HRESULT get_MSSpectrumCollection(IMSSpectrumCollection** pVal) override;
    HRESULT Open(BSTR DataFilePath) override;
    HRESULT get_OperatorName(BSTR* pVal) override;
    HRESULT get_AnalysisName(BSTR* pVal) override;
    HRESULT get_AnalysisDateTime(DATE* pVal) override;
    HRESULT get_AnalysisDateTimeIsoString(BSTR* pVal) override;
    HRESULT get_SampleName(BSTR* pVal) override;
    HRESULT get_MethodName(BSTR* pVal) override;
    // Asks the adapter every time.
    HRESULT get_InstrumentFamily(InstrumentFamily* pVal) override;
    HRESULT get_InstrumentDescription(BSTR* pVal) override;
    // E_POINTER without error information before Open.
    HRESULT Refresh() override;
    HRESULT get_AnalysisDescription(BSTR* pVal) override;
    // The data names are compared without regard to case; an unknown name,
    // or no quick information, gives S_FALSE.
    HRESULT HasAnalysisData(BSTR* pIn, VARIANT_BOOL* bReturn) override;
    HRESULT GetAnalysisData(BSTR* pIn, VARIANT* pReturn) override;

    void FinalRelease();

protected:
    CMSAnalysis() = default;
    ~CMSAnalysis() = default;

private:
    HRESULT CachedText(const CComBSTR& cached, BSTR* pVal) const;
    HRESULT FillPropertyCache();

    CComPtr<IMSSpectrumCollection> m_SpectrumCollection;
    CMSSpectrumCollection* m_pCollectionObject = nullptr;
    std::shared_ptr<KORU::HALBERDACCESS::IAnalysis> m_pAdapter;
    std::shared_ptr<KORU::OMRA::READ::IQuickInfo> m_pQuickInfo;
    bool m_Open = false;
    CComBSTR m_MethodName;
    CComBSTR m_SampleName;
    CComBSTR m_InstrumentDescription;
    DATE m_AcquisitionDate = 0.0;
    CComBSTR m_AnalysisName;
    CComBSTR m_OperatorName;
    CComBSTR m_AnalysisDescription;
    CComBSTR m_IsoDate;
};

} // namespace KORU::NUVO
