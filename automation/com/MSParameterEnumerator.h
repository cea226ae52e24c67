// MSSpectrumParameterEnumerator: the enumerator of the spectrum parameter
// collection, made by the collection's _NewEnum.
#pragma once

#include "automation/com/EnumeratorBase.h"
#include "automation/com/NuvoTypeLibrary.h"

namespace KORU::NUVO
{

struct CParameterEnumeratorTraits
{
    using Collection = IMSSpectrumParameterCollection;
    using Item = IMSSpectrumParameter;
    using DispatchInterface = IMSSpectrumParameterEnumerator;
    static constexpr const CLSID* kClsid = &CLSID_MSSpectrumParameterEnumerator;
    static constexpr const IID* kEnumeratorIid = &IID_IMSSpectrumParameterEnumerator;
    // The end of the list names the collection's interface.
    static constexpr const IID* kEndIid = &IID_IMSSpectrumParameterCollection;
    static constexpr const CInterfaceTable& (*kTable)() = &IMSSpectrumParameterEnumeratorTable;
    static constexpr const char* kEndText = "IMSParameterEnumerator::Next: Index out of range.";
    static constexpr const char* kMultipleText = "IMSSpectrumParameterEnumerator::Next: Request for multiple "
                                                 "items without means of report how many returned.";
    static constexpr const char* kItemFailedText =
        "IID_IMSSpectrumParameterEnumerator::Next: call to get_Item failed.";
    static constexpr const char* kInitText = "IID_IMSSpectrumParameterEnumerator::Init: Unexpected error.";

    // The item is asked for with its number as VT_I4.
    static HRESULT GetItem(Collection* collection, LONG number, Item** item)
    {
        VARIANT index{};
        index.vt = VT_I4;
        index.lVal = number;
        return collection->get_Item(index, item);
    }
};

class CMSParameterEnumerator : public CEnumeratorBase<CMSParameterEnumerator, CParameterEnumeratorTraits>
{
protected:
    CMSParameterEnumerator() = default;
    ~CMSParameterEnumerator() = default;
};

} // namespace KORU::NUVO
