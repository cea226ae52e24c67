/*
 * Implements the analysis object through which a COM client opens a data folder and reads from it.
 * Open builds the adapter, the quick information and the spectrum collection in that order, marks
 * the object open and then caches the descriptive texts. The property getters test the open flag,
 * while the two data queries depend on the quick information alone. Calls that go to the adapter
 * or the reader catch exceptions and turn them into COM error information under one shared origin.
 */
#include "automation/com/MSAnalysis.h"

#include "automation/com/ComErrors.h"
#include "automation/com/ComValues.h"
#include "automation/com/MSSpectrumCollection.h"
#include "automation/generic/Analysis.h"
#include "foundation/DateTime.h"
#include "platform/com/OleDate.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KORU::NUVO
{

namespace
{

namespace HA = KORU::HALBERDACCESS;
namespace READ = KORU::OMRA::READ;

const CErrorOrigin kOrigin{CLSID_MSAnalysis, IID_IMSAnalysis};

// The kinds of per-spectrum data of the quick information.
enum class DataKind
{
    FirstLineIntensity,
    HighResolutionMass,
    IonPolarity,
    MaxIntensity,
    MSLevel,
    MSPrecursor,
    MZMeasurementIntervalEnd,
    MZMeasurementIntervalStart,
    RetentionTime,
    SumIntensity
};

struct CDataName
{
    std::u16string_view name;
    DataKind kind;
};

// In the order of comparison; the first equal name wins.
constexpr CDataName kDataNames[] = {
    {u"FirstLineIntensity", DataKind::FirstLineIntensity},
    {u"HighResolutionMass", DataKind::HighResolutionMass},
    {u"IonPolarity", DataKind::IonPolarity},
    {u"MaxIntensity", DataKind::MaxIntensity},
    {u"MSLevel", DataKind::MSLevel},
    {u"MSPrecursor", DataKind::MSPrecursor},
    {u"MZMeasurementIntervalEnd", DataKind::MZMeasurementIntervalEnd},
    {u"MZMeasurementIntervalStart", DataKind::MZMeasurementIntervalStart},
    {u"RetentionTime", DataKind::RetentionTime},
    {u"SumIntensity", DataKind::SumIntensity},
};

// A linear search through kDataNames, ignoring ASCII case, so "mslevel" finds MSLevel. When no
// name matches, kind keeps its old value and the callers answer S_FALSE.
bool FindDataKind(BSTR name, DataKind& kind)
{
    for (const CDataName& entry : kDataNames)
    {
        if (EqualsIgnoreAsciiCase(BstrView(name), entry.name))
        {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

// The presence query of the data kind; start and end of the m/z interval
// share one.
uint32_t Presence(READ::IQuickInfo& info, DataKind kind)
{
    // There is no default case, so a compiler can warn when a new DataKind is not handled here.
    // The return after the switch covers values outside the enumeration.
    switch (kind)
    {
    case DataKind::FirstLineIntensity:
        return info.HasFirstLineIntensities();
    case DataKind::HighResolutionMass:
        return info.HasHighResolutionMasses();
    case DataKind::IonPolarity:
        return info.HasIonPolarities();
    case DataKind::MaxIntensity:
        return info.HasMaxIntensities();
    case DataKind::MSLevel:
        return info.HasMSLevels();
    case DataKind::MSPrecursor:
        return info.HasMSPrecursors();
    case DataKind::MZMeasurementIntervalEnd:
    case DataKind::MZMeasurementIntervalStart:
        return info.HasMZMeasurementIntervals();
    case DataKind::RetentionTime:
        return info.HasRetentionTimes();
    case DataKind::SumIntensity:
        return info.HasSumIntensities();
    }
    return 0;
}

// Keeps the low eight bits of each code, because the client receives VT_UI1 elements: 2 stays 2,
// 257 becomes 1 and -1 becomes 255.
std::vector<uint8_t> LowBytes(const std::vector<int32_t>& codes)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(codes.size());
    for (const int32_t code : codes)
        bytes.push_back(static_cast<uint8_t>(code & 0xFF));
    return bytes;
}

// One element per spectrum in the list's order: VT_R8, or VT_UI1 for the
// polarity codes and MS levels.
void FillData(READ::IQuickInfo& info, DataKind kind, VARIANT* target)
{
    // Shared by all kinds delivered as VT_R8: their cases fill it and break to the StoreArray at
    // the end. The byte kinds return from inside the switch and leave it unused.
    std::vector<double> doubles;
    switch (kind)
    {
    case DataKind::FirstLineIntensity:
        info.GetFirstLineIntensities(doubles);
        break;
    case DataKind::HighResolutionMass:
        info.GetHighResolutionMasses(doubles);
        break;
    case DataKind::MaxIntensity:
        info.GetMaxIntensities(doubles);
        break;
    case DataKind::RetentionTime:
        info.GetRetentionTimes(doubles);
        break;
    case DataKind::SumIntensity:
        info.GetSumIntensities(doubles);
        break;
    case DataKind::MZMeasurementIntervalEnd:
    case DataKind::MZMeasurementIntervalStart:
    {
        std::vector<READ::ValueInterval> intervals;
        // The reader delivers both ends of the interval together, so the start and end kinds make
        // the same call and differ only in which half of each pair they keep.
        info.GetMZMeasurementIntervals(intervals);
        doubles.reserve(intervals.size());
        for (const READ::ValueInterval& interval : intervals)
            doubles.push_back(kind == DataKind::MZMeasurementIntervalStart ? interval.first
                                                                           : interval.second);
        break;
    }
    case DataKind::MSPrecursor:
    {
        // Per record the last mass of its list, 0.0 for an empty list.
        std::vector<READ::MSPrecursorRecord> records;
        info.GetMSPrecursors(records);
        // A record's second member is its mass list. Lists of {500.2}, {} and {500.2, 251.1} give
        // 500.2, 0.0 and 251.1, so the result still has one element per record.
        doubles.reserve(records.size());
        for (const READ::MSPrecursorRecord& record : records)
            doubles.push_back(record.second.empty() ? 0.0 : record.second.back());
        break;
    }
    case DataKind::IonPolarity:
    case DataKind::MSLevel:
    {
        std::vector<int32_t> codes;
        if (kind == DataKind::IonPolarity)
            info.GetIonPolarities(codes);
        else
            info.GetMSLevels(codes);
        StoreArray(target, VT_UI1, VectorOfBytes(LowBytes(codes)));
        return;
    }
    }
    StoreArray(target, VT_R8, VectorOfDoubles(doubles));
}

// Translates the adapter's family code into the enumeration of the COM interface. A code not
// listed becomes InstrumentFamily_Unknown instead of an error, so a new family needs a case here
// before clients can see it.
InstrumentFamily FamilyOf(uint32_t code)
{
    switch (code)
    {
    case PELO::FamilyAlder:
        return InstrumentFamily_Alder;
    case PELO::FamilyBirch:
        return InstrumentFamily_Birch;
    case PELO::FamilyBirchQ:
        return InstrumentFamily_BirchQ;
    case PELO::FamilySorrel:
        return InstrumentFamily_Sorrel;
    case PELO::FamilySorrelQ:
        return InstrumentFamily_SorrelQ;
    case PELO::FamilyLarch:
        return InstrumentFamily_Larch;
    case PELO::FamilyRowan:
        return InstrumentFamily_Rowan;
    case PELO::FamilyVireo:
        return InstrumentFamily_Vireo;
    default:
        return InstrumentFamily_Unknown;
    }
}

} // namespace

// The three dispatch interfaces all lead to the same IMSAnalysis2 base, so one vtable serves old
// and new clients. The empty entry ends the table and must stay last.
const CInterfaceEntry* CMSAnalysis::GetInterfaceMap()
{
    static const CInterfaceEntry map[] = {
        InterfaceEntry<CMSAnalysis, IMSAnalysis2>(IID_IMSAnalysis),
        InterfaceEntry<CMSAnalysis, IMSAnalysis2>(IID_IMSAnalysis2),
        InterfaceEntry<CMSAnalysis, IMSAnalysis2>(IID_IDispatch),
        InterfaceEntry<CMSAnalysis, ISupportErrorInfo>(IID_ISupportErrorInfo),
        {}};
    return map;
}

// Each step needs the result of the one before, and a failing step resets what the earlier ones
// stored. The object is then as it was before the call, which is what allows Open to be tried
// again.
HRESULT CMSAnalysis::Open(BSTR DataFilePath)
{
    if (m_Open)
        return ReportError(kOrigin, IDS_ERROR_ALREADY_OPEN, E_FAIL);
    try
    {
        m_pAdapter = HA::CreateAccess(Utf8FromBstr(DataFilePath));
    }
    catch (...)
    {
        m_pAdapter.reset();
        return ReportCaughtException(kOrigin, {IDS_ERROR_POINTER_ACCESS, true, true});
    }
    // CreateAccess can also return null without throwing; that case is reported under the same
    // error id as an exception.
    if (!m_pAdapter)
        return ReportError(kOrigin, IDS_ERROR_POINTER_ACCESS, E_FAIL);
    try
    {
        m_pQuickInfo = m_pAdapter->GetQuickInfo();
    }
    catch (...)
    {
        // The adapter already exists at this point, so it is dropped here to keep a failed Open
        // from leaving half the state behind.
        m_pAdapter.reset();
        return ReportCaughtException(kOrigin, {IDS_ERROR_POINTER_ACCESS, false, false});
    }

    CComObject<CMSSpectrumCollection>* collection = nullptr;
    if (FAILED(CComObject<CMSSpectrumCollection>::CreateInstance(&collection)))
    {
        // The quick information must go as well, since HasAnalysisData and GetAnalysisData test
        // only that pointer and would otherwise answer for an analysis that was never opened.
        m_pQuickInfo.reset();
        m_pAdapter.reset();
        return ReportError(kOrigin, IDS_ERROR_CREATE_SPECTRA, E_FAIL);
    }
    // The new object starts without a reference. This smart pointer takes the first one, so that
    // from here on releasing it destroys the collection.
    CComPtr<IMSSpectrumCollection> held(collection);
    const HRESULT hr = collection->Initialize(m_pAdapter);
    if (FAILED(hr))
    {
        // The collection has left its error information; the object stays
        // closed and lets go of the analysis.
        held.Release();
        m_pQuickInfo.reset();
        m_pAdapter.reset();
        return hr;
    }
    // The member takes over the reference from held. The raw pointer beside it carries no
    // reference of its own and is valid only as long as m_SpectrumCollection keeps the object
    // alive; it exists because Refresh is called on the class, not through the interface.
    m_SpectrumCollection = std::move(held);
    m_pCollectionObject = collection;
    m_Open = true;
    // A property that cannot be read leaves its error information but does
    // not fail the opening.
    FillPropertyCache();
    return S_OK;
}

// Reads the texts one after another inside a single try block, so the first exception ends the
// filling. If GetOperatorName throws, the method, sample and analysis names are already cached,
// while the operator name and everything after it keep their initial values. The getters still
// return S_OK for those. Open ignores the result.
HRESULT CMSAnalysis::FillPropertyCache()
{
    try
    {
        m_MethodName = NarrowToBstr(m_pAdapter->GetMethodName());
        m_SampleName = NarrowToBstr(m_pAdapter->GetSampleName());
        m_AnalysisName = NarrowToBstr(m_pAdapter->GetAnalysisName());
        m_OperatorName = NarrowToBstr(m_pAdapter->GetOperatorName());
        m_AnalysisDescription = NarrowToBstr(m_pAdapter->GetAnalysisDescription());
        m_IsoDate = NarrowToBstr(m_pAdapter->GetAnalysisDateTimeIsoString());
        m_InstrumentDescription = NarrowToBstr(m_pAdapter->GetInstrumentDescription());

        // The wall-clock time as written in the text, whole seconds; a text
        // that does not parse throws. An analysis without an acquisition
        // date (a TORVE tree has none; a writer may leave it unset) gives an
        // empty text: the date stays unset, and nothing has failed.
        const std::string isoText = m_pAdapter->GetAnalysisDateTimeIsoString();
        if (isoText.empty())
            return S_OK;
        // Only the local date and time parts are used; the time zone of the parsed text does not
        // reach the DATE.
        const auto parsed = KORU::DRL::GENERIC::CDateTimeTZI::FromIsoString(isoText);
        const KORU::DRL::GENERIC::CDateTime local = parsed.GetLocalDateTime();
        DATE date = 0.0;
        // The member is assigned only when the parts form a valid DATE; otherwise it keeps its
        // initial 0.0 and the function still succeeds.
        if (DateFromParts(local.GetYear(), local.GetMonth(), local.GetDay(), local.GetHour(),
                          local.GetMinute(), local.GetSecond(), date))
            m_AcquisitionDate = date;
        return S_OK;
    }
    catch (...)
    {
        return ReportCaughtException(kOrigin);
    }
}

// Gives up the object's shares in the collection, adapter and quick information. It also copes
// with an object that was never opened, where the pointers are already empty.
void CMSAnalysis::FinalRelease()
{
    if (m_Open)
    {
        // Cleared before the reference is released, because that release may destroy the
        // collection and leave the raw pointer dangling.
        m_pCollectionObject = nullptr;
        m_SpectrumCollection.Release();
        // Objects that a client still holds keep their share of the adapter.
        m_pAdapter.reset();
        m_Open = false;
    }
    m_pQuickInfo.reset();
}

// Hands out the one collection made by Open, so every call returns the same object. The added
// reference belongs to the caller. An open object always has a collection, so the pointer needs no
// null test.
HRESULT CMSAnalysis::get_MSSpectrumCollection(IMSSpectrumCollection** pVal)
{
    if (!m_Open)
        return ReportError(kOrigin, IDS_ERROR_NOT_OPEN, E_FAIL);
    if (pVal == nullptr)
        return ReportError(kOrigin, IDS_ERROR_UNEXPECTED, E_UNEXPECTED);
    *pVal = m_SpectrumCollection.Get();
    (*pVal)->AddRef();
    return S_OK;
}

// Common body of the text getters. The caller gets a BSTR of its own to free, and the cached one
// stays in place for the next call. A null pVal is accepted: nothing is written and the result is
// S_OK.
HRESULT CMSAnalysis::CachedText(const CComBSTR& cached, BSTR* pVal) const
{
    if (!m_Open)
        return ReportError(kOrigin, IDS_ERROR_NOT_OPEN, E_FAIL);
    if (pVal != nullptr)
        *pVal = cached.Copy();
    return S_OK;
}

HRESULT CMSAnalysis::get_OperatorName(BSTR* pVal)
{
    return CachedText(m_OperatorName, pVal);
}

HRESULT CMSAnalysis::get_AnalysisName(BSTR* pVal)
{
    return CachedText(m_AnalysisName, pVal);
}

HRESULT CMSAnalysis::get_AnalysisDateTimeIsoString(BSTR* pVal)
{
    return CachedText(m_IsoDate, pVal);
}

HRESULT CMSAnalysis::get_SampleName(BSTR* pVal)
{
    return CachedText(m_SampleName, pVal);
}

HRESULT CMSAnalysis::get_MethodName(BSTR* pVal)
{
    return CachedText(m_MethodName, pVal);
}

HRESULT CMSAnalysis::get_InstrumentDescription(BSTR* pVal)
{
    return CachedText(m_InstrumentDescription, pVal);
}

HRESULT CMSAnalysis::get_AnalysisDescription(BSTR* pVal)
{
    return CachedText(m_AnalysisDescription, pVal);
}

// Follows the same rules as CachedText, including the accepted null pointer. An analysis without
// an acquisition date yields 0.0 with S_OK.
HRESULT CMSAnalysis::get_AnalysisDateTime(DATE* pVal)
{
    if (!m_Open)
        return ReportError(kOrigin, IDS_ERROR_NOT_OPEN, E_FAIL);
    if (pVal != nullptr)
        *pVal = m_AcquisitionDate;
    return S_OK;
}

HRESULT CMSAnalysis::get_InstrumentFamily(InstrumentFamily* pVal)
{
    if (!m_Open)
        return ReportError(kOrigin, IDS_ERROR_NOT_OPEN, E_FAIL);
    if (pVal == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    // Unlike the cached properties this one calls the adapter, which may throw, and no exception
    // may cross the COM boundary.
    try
    {
        *pVal = FamilyOf(m_pAdapter->GetInstrumentFamily());
        return S_OK;
    }
    catch (...)
    {
        return ReportCaughtException(kOrigin);
    }
}

HRESULT CMSAnalysis::Refresh()
{
    // The raw pointer doubles as the test for an open object: it is null before a successful Open
    // and again after FinalRelease.
    if (m_pCollectionObject == nullptr)
        return E_POINTER;
    m_pCollectionObject->Refresh();
    return S_OK;
}

HRESULT CMSAnalysis::HasAnalysisData(BSTR* pIn, VARIANT_BOOL* bReturn)
{
    if (bReturn == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    // Without quick information the answer is a definite false, with S_FALSE to tell it from a
    // real lookup. This comes before the test of pIn, so a null name gives S_FALSE here too.
    if (!m_pQuickInfo)
    {
        *bReturn = VARIANT_FALSE;
        return S_FALSE;
    }
    if (pIn == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    DataKind kind{};
    if (!FindDataKind(*pIn, kind))
        return S_FALSE;
    // The presence queries return a number; anything above 0 counts as present.
    try
    {
        *bReturn = Presence(*m_pQuickInfo, kind) > 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    catch (...)
    {
        return ReportCaughtException(kOrigin);
    }
}

HRESULT CMSAnalysis::GetAnalysisData(BSTR* pIn, VARIANT* pReturn)
{
    // Tested before the arguments, so without quick information even null pointers give S_FALSE
    // instead of E_POINTER.
    if (!m_pQuickInfo)
        return S_FALSE;
    if (pIn == nullptr || pReturn == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    DataKind kind{};
    if (!FindDataKind(*pIn, kind))
        return S_FALSE;
    try
    {
        // The data is built in a local variant first. If reading or allocating throws, the
        // caller's VARIANT has not been touched and the local one cleans up after itself.
        CComVariant data;
        FillData(*m_pQuickInfo, kind, &data);
        // [out]: the caller's VARIANT is initialised, not cleared.
        VariantInit(pReturn);
        *pReturn = data;
        // The assignment above copied only the array pointer, so both variants now name the same
        // array. Marking the local one empty keeps its destructor from destroying what the caller
        // owns.
        data.vt = VT_EMPTY;
        return S_OK;
    }
    catch (...)
    {
        return ReportCaughtException(kOrigin);
    }
}

} // namespace KORU::NUVO
