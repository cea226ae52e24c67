// MSSpectrumEnumerator: the enumerator of the spectrum collection
// (For Each over the spectra), made by the collection's _NewEnum.
#pragma once

#include "automation/com/EnumeratorBase.h"
#include "automation/com/NuvoTypeLibrary.h"

namespace KORU::NUVO
{

struct CSpectrumEnumeratorTraits
{
    using Collection = IMSSpectrumCollection;
    using Item = IMSSpectrum;
    using DispatchInterface = IMSSpectrumEnumerator;
    static constexpr const CLSID* kClsid = &CLSID_MSSpectrumEnumerator;
    static constexpr const IID* kEnumeratorIid = &IID_IMSSpectrumEnumerator;
    // The end of the list names the collection's interface.
    static constexpr const IID* kEndIid = &IID_IMSSpectrumCollection;
    static constexpr const CInterfaceTable& (*kTable)() = &IMSSpectrumEnumeratorTable;
    static constexpr const char* kEndText = "IMSSpectrumEnumerator::Next: Index out of range.";
    static constexpr const char* kMultipleText =
        "IMSSpectrumEnumerator::Next: Request for multiple items without means of report how many returned.";
    static constexpr const char* kItemFailedText = "IMSSpectrumEnumerator::Next: call to get_Item failed.";
    static constexpr const char* kInitText = "IMSSpectrumEnumerator::Init: Unexpected error.";

    static HRESULT GetItem(Collection* collection, LONG number, Item** item)
    {
        return collection->get_Item(number, item);
    }
};

class CMSSpectrumEnumerator : public CEnumeratorBase<CMSSpectrumEnumerator, CSpectrumEnumeratorTraits>
{
protected:
    CMSSpectrumEnumerator() = default;
    ~CMSSpectrumEnumerator() = default;
};

} // namespace KORU::NUVO
