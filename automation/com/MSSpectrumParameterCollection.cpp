#include "automation/com/MSSpectrumParameterCollection.h"

#include "automation/com/ComErrors.h"
#include "automation/com/ComValues.h"
#include "automation/com/MSParameterEnumerator.h"
#include "automation/com/MSSpectrumParameter.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <string>

namespace KORU::NUVO
{

namespace
{

namespace HA = KORU::HALBERDACCESS;

const CErrorOrigin kOrigin{CLSID_MSSpectrumParameterCollection, IID_IMSSpectrumParameterCollection};

constexpr std::u16string_view kSpectrumFileName = u"CurrSpecFile";
constexpr const char* kPeakListGroup = "Acquisition Misc";
constexpr const char* kPeakListName = "CurrPeakList";
// Appended to the spectrum file's folder; built with the native separator.
constexpr const char* kPeakListSuffix = "/pdata/1/peaklist.xml";

// The path of the peak list below the spectrum file's folder when a file or
// folder exists there, otherwise the empty text. Stored paths may use '\'.
std::string PeakListPath(const std::string& spectrumFile)
{
    std::string path = spectrumFile + kPeakListSuffix;
    std::replace(path.begin(), path.end(), '\\', '/');
    return KORU::PLATFORM::CheckPathExists(path) ? std::string() : path;
}

} // namespace

const CInterfaceEntry* CMSSpectrumParameterCollection::GetInterfaceMap()
{
    static const CInterfaceEntry map[] = {
        InterfaceEntry<CMSSpectrumParameterCollection, IMSSpectrumParameterCollection>(
            IID_IMSSpectrumParameterCollection),
        InterfaceEntry<CMSSpectrumParameterCollection, IMSSpectrumParameterCollection>(IID_IDispatch),
        InterfaceEntry<CMSSpectrumParameterCollection, ISupportErrorInfo>(IID_ISupportErrorInfo),
        {}};
    return map;
}

HRESULT CMSSpectrumParameterCollection::Initialize(uint32_t index, std::shared_ptr<HA::ISpectra> spectra)
{
    m_Index = index;
    m_pSpectra = std::move(spectra);
    if (!m_pSpectra)
        return ReportError(kOrigin, IDS_ERROR_POINTER_ACCESS, E_FAIL);
    m_Released = false;
    return S_OK;
}

HRESULT CMSSpectrumParameterCollection::get_Count(LONG* pVal)
{
    if (pVal == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    // A failed build has left its error information; the count is what it
    // built.
    if (m_Parameters.empty())
        BuildList();
    *pVal = static_cast<LONG>(m_Parameters.size());
    return S_OK;
}

HRESULT CMSSpectrumParameterCollection::get_Item(VARIANT index, IMSSpectrumParameter** pVal)
{
    if (pVal == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    *pVal = nullptr;
    LONG count = 0;
    get_Count(&count);
    if (count < 1)
    {
        BuildList();
        count = static_cast<LONG>(m_Parameters.size());
    }

    // A copy with any reference resolved: a name passed by reference is a
    // name, a number of any numeric type is coerced to a 32-bit integer.
    CComVariant copy;
    HRESULT hr = VariantCopyInd(&copy, &index);
    if (FAILED(hr))
    {
        if ((index.vt & VT_BYREF) != 0 && index.byref == nullptr)
            return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
        return ReportError(kOrigin, IDS_ERROR_INDEX, E_INVALIDARG);
    }
    LONG number = 0;
    if (copy.vt == VT_BSTR)
    {
        hr = FindByName(copy.bstrVal, number);
        if (FAILED(hr))
            return hr;
    }
    else
    {
        if (FAILED(copy.ChangeType(VT_I4)))
            return ReportError(kOrigin, IDS_ERROR_INDEX, E_INVALIDARG);
        number = copy.lVal;
    }
    if (number < 1 || number > count || static_cast<size_t>(number) > m_Parameters.size())
        return ReportError(kOrigin, IDS_ERROR_INDEX, E_INVALIDARG);
    hr = m_Parameters[static_cast<size_t>(number) - 1]->QueryInterface(IID_IMSSpectrumParameter,
                                                                       reinterpret_cast<void**>(pVal));
    if (FAILED(hr))
        return ReportError(kOrigin, IDS_ERROR_GET_PARAMETER, hr);
    return S_OK;
}

HRESULT CMSSpectrumParameterCollection::get__NewEnum(IUnknown** pVal)
{
    return NewCollectionEnumerator<CMSParameterEnumerator>(this, kOrigin, pVal);
}

void CMSSpectrumParameterCollection::FinalRelease()
{
    if (!m_Released)
    {
        while (!m_Parameters.empty())
            m_Parameters.pop_back();
        m_Released = true;
    }
    m_pSpectra.reset();
}

HRESULT CMSSpectrumParameterCollection::BuildList()
{
    // A collection without a spectrum has no parameters.
    if (!m_pSpectra)
        return S_OK;
    try
    {
        HA::SingleParameterList singles = m_pSpectra->GetSpectrumParameters(static_cast<int32_t>(m_Index));
        for (std::unique_ptr<HA::ISingleParameter>& single : singles)
        {
            CComVariant value;
            switch (single->GetType())
            {
            case HA::SingleParameterNumber:
            {
                double number = 0.0;
                single->GetValue(number);
                value = CComVariant(number);
                break;
            }
            case HA::SingleParameterText:
            {
                std::string text;
                single->GetText(text);
                value.vt = VT_BSTR;
                value.bstrVal = NarrowToBstr(text).Detach();
                break;
            }
            default:
                return ReportError(kOrigin, IDS_ERROR_GET_PARAMETER, E_FAIL);
            }
            const CComBSTR name = NarrowToBstr(single->GetName());
            const CComBSTR group = NarrowToBstr(single->GetGroup());
            const HRESULT hr = AppendParameter(group.Get(), name.Get(), value);
            if (FAILED(hr))
                return hr;
            single.reset();
        }
        AddPeakListParameters();
        m_Released = false;
        return S_OK;
    }
    catch (...)
    {
        return ReportCaughtException(kOrigin);
    }
}

void CMSSpectrumParameterCollection::AddPeakListParameters()
{
    const CComBSTR group = NarrowToBstr(kPeakListGroup);
    const CComBSTR name = NarrowToBstr(kPeakListName);
    const size_t existing = m_Parameters.size();
    for (size_t i = 0; i < existing; ++i)
    {
        if (m_Names[i].View() != kSpectrumFileName)
            continue;
        CComVariant stored;
        m_Parameters[i]->get_ParameterValue(&stored);
        std::string spectrumFile;
        if (SUCCEEDED(stored.ChangeType(VT_BSTR)))
            spectrumFile = Utf8FromBstr(stored.bstrVal);
        CComVariant value;
        value.vt = VT_BSTR;
        value.bstrVal = NarrowToBstr(PeakListPath(spectrumFile)).Detach();
        if (FAILED(AppendParameter(group.Get(), name.Get(), value)))
            return;
    }
}

HRESULT CMSSpectrumParameterCollection::AppendParameter(BSTR group, BSTR name, const VARIANT& value)
{
    // Room in both lists first, so that they stay parallel.
    m_Parameters.reserve(m_Parameters.size() + 1);
    m_Names.reserve(m_Names.size() + 1);
    CComBSTR storedName(BstrView(name));

    CComObject<CMSSpectrumParameter>* object = nullptr;
    HRESULT hr = CComObject<CMSSpectrumParameter>::CreateInstance(&object);
    if (FAILED(hr))
        return ReportError(kOrigin, IDS_ERROR_CREATE_PARAMETER, hr);
    hr = object->Initialize(group, name, value);
    CComPtr<IMSSpectrumParameter> parameter;
    if (SUCCEEDED(hr))
        hr = object->QueryInterface(IID_IMSSpectrumParameter, parameter.ReceiveVoid());
    if (FAILED(hr))
    {
        delete object;
        return ReportError(kOrigin, IDS_ERROR_CREATE_PARAMETER, hr);
    }
    m_Parameters.push_back(std::move(parameter));
    m_Names.push_back(std::move(storedName));
    return S_OK;
}

HRESULT CMSSpectrumParameterCollection::FindByName(BSTR name, LONG& number) const
{
    const std::u16string_view wanted = BstrView(name);
    for (size_t i = 0; i < m_Names.size(); ++i)
    {
        if (m_Names[i].View() == wanted)
        {
            number = static_cast<LONG>(i + 1);
            return S_OK;
        }
    }
    return ReportError(kOrigin, IDS_ERROR_PARAMETER_NOT_FOUND, E_INVALIDARG);
}

} // namespace KORU::NUVO
