/*
 * Implements one spectrum of an analysis as a COM object: a shared spectra adapter plus the index
 * of the spectrum in it. Data is read from the adapter at each call through ReadSpectra, which
 * handles a missing adapter and turns exceptions into COM errors. Arrays are held by guards until
 * all of a call's results exist and are then passed to the caller. The object may also be listed
 * in a shared table of live spectra, and its release code removes it from there under the table's
 * mutex.
 */
#include "automation/com/MSSpectrum.h"

#include "automation/adapter/SIVAException.h"
#include "automation/com/ComErrors.h"
#include "automation/com/ComValues.h"
#include "automation/com/MSSpectrumParameterCollection.h"
#include "platform/com/MessageText.h"
#include "platform/com/SafeArray.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace KORU::NUVO
{

namespace
{

namespace HA = KORU::HALBERDACCESS;

const CErrorOrigin kOrigin{CLSID_MSSpectrum, IID_IMSSpectrum};

// Frees an array that has not been handed out yet.
struct CArrayDestroyer
{
    void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};
using ArrayGuard = std::unique_ptr<SAFEARRAY, CArrayDestroyer>;

// The data kind of the adapter for a spectrum type, or false for a type
// that is neither line nor profile.
bool DataKindOf(SpectrumTypes type, uint32_t& kind)
{
    // On false, kind is left as it was, so callers must test the result before using it.
    switch (type)
    {
    case SpectrumType_Line:
        kind = HA::SpectrumDataLine;
        return true;
    case SpectrumType_Profile:
        kind = HA::SpectrumDataProfile;
        return true;
    }
    return false;
}

// COM counts are signed 32-bit values. A larger size is reported as 2147483647 instead of wrapping
// to a negative number.
LONG CountOf(size_t size)
{
    return static_cast<LONG>(std::min<size_t>(size, std::numeric_limits<LONG>::max()));
}

// Builds the detail text of the exception, such as "SafeArrayPutElement failed for row 2 column 0
// with " followed by the system's message for hr. The fixed part and two integers fit the buffer
// easily; the system message has no fixed length and is therefore appended as a string.
std::string PutElementFailure(LONG row, LONG column, HRESULT hr)
{
    const std::string message = FormatSystemMessage(hr);
    char text[128];
    std::snprintf(text, sizeof text, "SafeArrayPutElement failed for row %d column %d with ",
                  static_cast<int>(row), static_cast<int>(column));
    return text + message;
}

// The precursor records as a two-dimensional VT_R8 array: bounds rows
// (records) then columns (the most masses of any record), element (r, c)
// mass c of record r or -1.0 when the record has fewer masses. A failing
// store throws SIVAAnalysisCorruptException with message 4.
SAFEARRAY* CopyVectorToVariant(const PELO::PrecursorMasses& records)
{
    // The longest record sets the width for all rows. Records {500.2} and {500.2, 251.1} give a 2
    // by 2 array in which element (0, 1) is -1.0.
    size_t columns = 0;
    for (const std::vector<double>& record : records)
        columns = std::max(columns, record.size());
    // Element indexes are passed as LONG below, so neither dimension may exceed the range of that
    // type.
    if (records.size() > static_cast<size_t>(std::numeric_limits<LONG>::max()) ||
        columns > static_cast<size_t>(std::numeric_limits<LONG>::max()))
        throw std::bad_alloc();
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(records.size()), 0}, {static_cast<ULONG>(columns), 0}};
    ArrayGuard array(SafeArrayCreate(VT_R8, 2, bounds));
    if (!array)
        throw std::bad_alloc();
    for (size_t r = 0; r < records.size(); ++r)
    {
        for (size_t c = 0; c < columns; ++c)
        {
            double value = c < records[r].size() ? records[r][c] : -1.0;
            // The indexes stand in the same order as the bounds: record first, then mass.
            LONG index[2] = {static_cast<LONG>(r), static_cast<LONG>(c)};
            const HRESULT hr = SafeArrayPutElement(array.get(), index, &value);
            if (FAILED(hr))
                throw HA::SIVAAnalysisCorruptException(HA::MessageVectorCopy,
                                                       "`anonymous-namespace'::CopyVectorToVariant",
                                                       PutElementFailure(index[0], index[1], hr));
        }
    }
    // Ownership passes to the caller. Until this line the guard destroys the array if a store
    // fails and throws.
    return array.release();
}

// Only the off and on codes pass through; every other value becomes IsolMode_Unknown, so clients
// see no code outside the enumeration.
int32_t IsolationModeOf(uint32_t code)
{
    return code == IsolMode_Off || code == IsolMode_On ? static_cast<int32_t>(code) : IsolMode_Unknown;
}

// Passes codes by range, from 0 up to FragMode_PTR. A mode added after FragMode_PTR is reported as
// unknown until this limit is raised.
int32_t FragmentationModeOf(uint32_t code)
{
    return code <= FragMode_PTR ? static_cast<int32_t>(code) : FragMode_Unknown;
}

// Runs a read on the spectra adapter: without an adapter the call fails
// with IDS_ERROR_POINTER_ACCESS; whatever the read throws is reported by the
// given rules.
template <typename TRead>
HRESULT ReadSpectra(const std::shared_ptr<HA::ISpectra>& spectra, TRead read,
                    const CCatchRules& rules = kReadRules)
{
    if (!spectra)
        return ReportError(kOrigin, IDS_ERROR_POINTER_ACCESS, E_FAIL);
    try
    {
        read(*spectra);
        return S_OK;
    }
    catch (...)
    {
        return ReportCaughtException(kOrigin, rules);
    }
}

// Hands the precursor data of a spectrum to the caller: masses, modes (each
// code mapped by map) and their count.
template <typename TMode>
HRESULT ReadPrecursors(const std::shared_ptr<HA::ISpectra>& spectra, int32_t index, int32_t (*map)(uint32_t),
                       VARIANT* pMasses, SAFEARRAY** pModi, LONG* pDataCount)
{
    // All three outputs are required and are tested before anything is read, so the code below can
    // write them without further tests.
    if (pMasses == nullptr || pModi == nullptr || pDataCount == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    return ReadSpectra(spectra,
                       [&](HA::ISpectra& source)
                       {
                           PELO::PrecursorMasses records;
                           std::vector<TMode> modes;
                           // Fills the mass records and the modes in one call, so both describe
                           // the same spectrum.
                           source.GetParents(index, records, modes);
                           // The guard is needed because building the mode list and its array can
                           // still throw.
                           ArrayGuard masses(CopyVectorToVariant(records));
                           std::vector<int32_t> codes;
                           codes.reserve(modes.size());
                           for (const TMode mode : modes)
                               codes.push_back(map(static_cast<uint32_t>(mode)));
                           ArrayGuard modeArray(VectorOfLongs(codes));
                           // Both arrays exist now and nothing after this can throw, so the caller
                           // gets either all three results or none. The count is the number of
                           // records, not of masses: the records {500.2} and {500.2, 251.1} give
                           // 2.
                           StoreArray(pMasses, VT_R8, masses.release());
                           *pModi = modeArray.release();
                           *pDataCount = CountOf(records.size());
                       });
}

} // namespace

// IMSSpectrum, IMSSpectrum2 and IDispatch all resolve to the IMSSpectrum2 base. The empty entry
// ends the table.
const CInterfaceEntry* CMSSpectrum::GetInterfaceMap()
{
    static const CInterfaceEntry map[] = {
        InterfaceEntry<CMSSpectrum, IMSSpectrum2>(IID_IMSSpectrum),
        InterfaceEntry<CMSSpectrum, IMSSpectrum2>(IID_IMSSpectrum2),
        InterfaceEntry<CMSSpectrum, IMSSpectrum2>(IID_IDispatch),
        InterfaceEntry<CMSSpectrum, ISupportErrorInfo>(IID_ISupportErrorInfo),
        {}};
    return map;
}

// Must run before the object is used: without an adapter the reading methods fail. The index
// serves both as the spectrum's number in the adapter and as its key in the held table. The table
// may be null, and the object is then released without any locking.
void CMSSpectrum::Initialize(std::shared_ptr<HA::ISpectra> spectra, uint32_t index,
                             std::shared_ptr<CHeldSpectra> held)
{
    m_pSpectra = std::move(spectra);
    m_Index = index;
    m_pHeld = std::move(held);
}

// Drops one reference and returns how many are left. The last release must also take the object
// out of the held table, and these two steps have to look like one to any thread that uses the
// table under its mutex.
ULONG CMSSpectrum::InternalRelease()
{
    // While other references remain, the count goes down without the
    // mutex; only the last one can make the object leave the table.
    ULONG refs = m_refs.load();
    while (refs > 1)
    {
        // On failure the exchange loads the current count into refs, so the loop decides again
        // with a fresh value. With 3 references it stores 2 and returns 2; if another thread has
        // meanwhile brought the count down to 1, the loop ends and the locked path takes over.
        if (m_refs.compare_exchange_weak(refs, refs - 1))
            return refs - 1;
    }
    if (!m_pHeld)
        return --m_refs;
    // Without this lock, a lookup in the table could find the object after its count reached zero
    // and hand out a pointer to something about to be destroyed.
    std::lock_guard<std::mutex> lock(m_pHeld->m_Mutex);
    // The count may have grown again while this thread waited for the mutex, so the result is
    // tested instead of being taken for zero.
    const ULONG left = --m_refs;
    if (left == 0)
    {
        // The entry is erased only if it still points to this object; the same index may by now
        // belong to another spectrum object, whose entry must stay.
        const auto found = m_pHeld->m_Spectra.find(m_Index);
        if (found != m_pHeld->m_Spectra.end() && found->second == this)
            m_pHeld->m_Spectra.erase(found);
    }
    return left;
}

// The table is let go here and not in InternalRelease, because the lock there still uses the
// table's mutex until that function returns.
void CMSSpectrum::FinalRelease()
{
    m_pSpectra.reset();
    m_pHeld.reset();
}

// The plain form of the call asks for recalibrated masses.
HRESULT CMSSpectrum::GetMassIntensityValues(SpectrumTypes spectrumType, VARIANT* pMasses,
                                            VARIANT* pIntensities, LONG* ElemCount)
{
    return GetRecalibratedMassIntensityValues(spectrumType, VARIANT_TRUE, pMasses, pIntensities, ElemCount);
}

// Reads masses and intensities as two VT_R8 arrays. The flag is compared with the exact
// VARIANT_TRUE pattern, so a caller that passes 1 gets masses without recalibration.
HRESULT CMSSpectrum::GetRecalibratedMassIntensityValues(SpectrumTypes spectrumType,
                                                        VARIANT_BOOL accessRecalibratedData, VARIANT* pMasses,
                                                        VARIANT* pIntensities, LONG* ElemCount)
{
    if (ElemCount == nullptr || pMasses == nullptr || pIntensities == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    uint32_t kind = 0;
    if (!DataKindOf(spectrumType, kind))
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    // Only VARIANT_TRUE (all 16 bits set) asks for recalibrated masses.
    const bool recalibrated = static_cast<uint16_t>(accessRecalibratedData) == 0xFFFF;
    return ReadSpectra(m_pSpectra,
                       [&](HA::ISpectra& spectra)
                       {
                           // The arrays take over the vectors' memory: the values
                           // are written once, by the reader, and never copied;
                           // the memory is that of arrays the client destroyed.
                           std::vector<double> masses = TakeArrayValues();
                           std::vector<double> intensities = TakeArrayValues();
                           spectra.GetXYValuesForSpectrum(kind, Index(), masses, intensities, recalibrated);
                           // Taken before the vectors are moved into the arrays, since their sizes
                           // can no longer be relied on afterwards.
                           const LONG count = CountOf(intensities.size());
                           // If making the second array throws, this guard frees the first.
                           ArrayGuard massArray(ArrayOver(std::move(masses)));
                           ArrayGuard intensityArray(ArrayOver(std::move(intensities)));
                           // The caller's variants are written only once both arrays exist, so a
                           // failed read leaves them unchanged.
                           StoreArray(pMasses, VT_R8, massArray.release());
                           StoreArray(pIntensities, VT_R8, intensityArray.release());
                           *ElemCount = count;
                       });
}

HRESULT CMSSpectrum::get_MSMSStage(LONG* pVal)
{
    if (pVal == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    // Passes its own catch rules, where the other reads of this class use the default kReadRules.
    return ReadSpectra(
        m_pSpectra, [&](HA::ISpectra& spectra) { *pVal = static_cast<LONG>(spectra.GetMSMSStage(Index())); },
        {IDS_ERROR_READING, true, false});
}

// Makes a new parameter collection at every call; it shares the adapter with this spectrum and
// does not depend on the spectrum object staying alive.
HRESULT CMSSpectrum::get_MSSpectrumParameterCollection(IMSSpectrumParameterCollection** pVal)
{
    if (pVal == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    *pVal = nullptr;
    CComObject<CMSSpectrumParameterCollection>* collection = nullptr;
    if (FAILED(CComObject<CMSSpectrumParameterCollection>::CreateInstance(&collection)))
        return ReportError(kOrigin, IDS_ERROR_UNEXPECTED, E_UNEXPECTED);
    if (FAILED(collection->Initialize(m_Index, m_pSpectra)))
    {
        // No reference has been taken yet, so Release cannot be used and the object is deleted
        // directly.
        delete collection;
        return ReportError(kOrigin, IDS_ERROR_UNEXPECTED, E_UNEXPECTED);
    }
    // A temporary reference for the duration of QueryInterface. After the Release below, the
    // caller's reference is the only one, or, if the query failed, the collection is destroyed.
    collection->AddRef();
    const HRESULT hr =
        collection->QueryInterface(IID_IMSSpectrumParameterCollection, reinterpret_cast<void**>(pVal));
    collection->Release();
    return hr;
}

HRESULT CMSSpectrum::get_RetentionTime(DOUBLE* pVal)
{
    if (pVal == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    return ReadSpectra(m_pSpectra, [&](HA::ISpectra& spectra) { *pVal = spectra.GetRetentionTime(Index()); });
}

HRESULT CMSSpectrum::GetIsolationData(VARIANT* pMasses, SAFEARRAY** pIsolationModi, LONG* pDataCount)
{
    // The template argument selects the mode type read from the adapter, and the function pointer
    // must be the mapping for that same type.
    return ReadPrecursors<PELO::IsolationMode>(m_pSpectra, Index(), &IsolationModeOf, pMasses, pIsolationModi,
                                               pDataCount);
}

HRESULT CMSSpectrum::GetFragmentationData(VARIANT* pMasses, SAFEARRAY** pFragmentationModi, LONG* pDataCount)
{
    return ReadPrecursors<PELO::FragmentationMode>(m_pSpectra, Index(), &FragmentationModeOf, pMasses,
                                                   pFragmentationModi, pDataCount);
}

HRESULT CMSSpectrum::get_Polarity(SpectrumPolarity* Polarity)
{
    if (Polarity == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    return ReadSpectra(m_pSpectra,
                       [&](HA::ISpectra& spectra)
                       {
                           // Code 0 is positive and 1 is negative; any other code is reported as
                           // unknown, not as an error.
                           const uint32_t code = spectra.GetPolarity(Index());
                           *Polarity = code == 0   ? IonPolarity_Positive
                                       : code == 1 ? IonPolarity_Negative
                                                   : IonPolarity_Unknown;
                       });
}

HRESULT CMSSpectrum::HasSpecType(SpectrumTypes spectrumType, VARIANT_BOOL* hasSpectrumType)
{
    if (hasSpectrumType == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    uint32_t kind = 0;
    if (!DataKindOf(spectrumType, kind))
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    // The result is converted explicitly because VARIANT_TRUE is -1, while a C++ true would be
    // stored as 1.
    return ReadSpectra(
        m_pSpectra, [&](HA::ISpectra& spectra)
        { *hasSpectrumType = spectra.HasSpectrumType(kind, Index()) ? VARIANT_TRUE : VARIANT_FALSE; });
}

HRESULT CMSSpectrum::HasRecalibratedData(VARIANT_BOOL* HasRecalibratedData)
{
    if (HasRecalibratedData == nullptr)
        return ReportError(kOrigin, IDS_ERROR_POINTER, E_POINTER);
    // The output parameter has the same name as the method and hides it here; the call inside the
    // lambda goes to the adapter's function.
    return ReadSpectra(
        m_pSpectra, [&](HA::ISpectra& spectra)
        { *HasRecalibratedData = spectra.HasRecalibratedData(Index()) ? VARIANT_TRUE : VARIANT_FALSE; });
}

} // namespace KORU::NUVO
