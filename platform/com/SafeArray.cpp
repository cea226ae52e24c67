/*
 * Builds, reads and frees SAFEARRAYs, each held in one heap block of 16 hidden bytes, the
 * descriptor with its bounds, and optional trailing room; the element data is a separate
 * allocation. CreateArray lays this out for the creating functions and SafeArrayDestroy takes it
 * apart. The feature flags set at creation tell the later steps whether an element is a string, an
 * interface, a VARIANT or plain bytes. Indexed access goes through ElementAddress. An array made
 * by SafeArrayCreateVectorOver uses the memory of a vector instead, and destroying it can pass
 * that memory to a small per-thread pool that TakeArrayValues draws from.
 */
#include "platform/com/SafeArray.h"

#include "platform/com/Bstr.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Variant.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace KORU::PLATFORM
{

namespace
{

// Bytes kept in front of each descriptor, as on Windows: the element type at
// offset -4, an interface identifier at offset -16.
constexpr size_t kHiddenBytes = 16;

// Zero doubles as the mark of an unsupported type: CreateArray refuses such a type and TypeOf
// reports failure for it. A type added here that owns what it holds also needs a feature flag in
// CreateArray and a branch in ClearElements, CopyElementInto and SafeArrayPutElement, or it would
// be copied and dropped as plain bytes.
size_t ElementSize(VARTYPE vt)
{
    switch (vt)
    {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
        return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(void*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// rgsabound is declared with one element, but the block has room for cDims of them. The address is
// therefore computed from the start of the descriptor. Callers must stay below cDims.
SAFEARRAYBOUND* Bounds(SAFEARRAY* psa)
{
    return reinterpret_cast<SAFEARRAYBOUND*>(reinterpret_cast<char*>(psa) + offsetof(SAFEARRAY, rgsabound));
}

// This is also the address that calloc returned in CreateArray, so it, and not psa, is what has to
// be passed to free.
char* HiddenBlock(SAFEARRAY* psa)
{
    return reinterpret_cast<char*>(psa) - kHiddenBytes;
}

// An array made over a vector's memory keeps the address of the vector,
// which lives behind the descriptor, in its hidden block's first bytes
// (number arrays keep only their element type, in the last four); the
// vector is destroyed, with the memory, instead of freeing pvData.
std::vector<double>* AdoptedValues(SAFEARRAY* psa)
{
    std::vector<double>* values = nullptr;
    std::memcpy(&values, HiddenBlock(psa), sizeof values);
    return values;
}

// The value vectors of arrays over values that the thread destroyed, kept
// for TakeArrayValues. Set once the thread's pool is gone (at thread exit),
// after which vectors are freed: an array may be destroyed by the
// destructor of a static object after the thread's own objects.
thread_local bool t_ValuePoolGone = false;

// A stack of spare vectors: the slots below m_Count hold memory to reuse, the slots from m_Count
// on hold empty vectors. The last one given back is the first one taken.
struct CValuePool
{
    static constexpr size_t kVectors = 4;
    static constexpr size_t kLargestBytes = size_t{2} << 20;
    std::vector<double> m_Values[kVectors];
    size_t m_Count = 0;
    // The flag is a plain thread_local bool without a destructor, so it can still be read after
    // the pool itself is gone.
    ~CValuePool() { t_ValuePoolGone = true; }
};

CValuePool& ValuePool()
{
    thread_local CValuePool pool;
    return pool;
}

// Keeps the memory of values for a later TakeArrayValues when there is room
// for it; otherwise it is freed with the vector.
void GiveBackValues(std::vector<double>& values)
{
    // The test uses the capacity, not the size, because the capacity is what would stay allocated.
    // 2 MiB divided by 8 bytes allows up to 262144 doubles.
    if (t_ValuePoolGone || values.capacity() > CValuePool::kLargestBytes / sizeof(double))
    {
        return;
    }
    CValuePool& pool = ValuePool();
    if (pool.m_Count < CValuePool::kVectors)
    {
        // The slot holds an empty vector, so the swap leaves the caller with nothing to free. When
        // all four slots are taken the swap is skipped and values keeps its memory, which its
        // destructor then frees.
        pool.m_Values[pool.m_Count++].swap(values);
    }
}

// The number of elements; false when the product overflows.
bool ElementCount(UINT cDims, const SAFEARRAYBOUND* storedBounds, size_t& count)
{
    count = 1;
    for (UINT d = 0; d < cDims; ++d)
    {
        size_t n = storedBounds[d].cElements;
        // Dividing first tests for overflow without causing one: count * n fits exactly when count
        // is at most max / n. The test for zero avoids a division by zero; a dimension of zero
        // elements makes the whole count 0. Bounds of 3 and 4 elements give 1 * 3 * 4 = 12.
        if (n != 0 && count > std::numeric_limits<size_t>::max() / n)
            return false;
        count *= n;
    }
    return true;
}

size_t ElementCount(SAFEARRAY* psa)
{
    size_t count = 0;
    // An overflowing product counts as no elements, so loops over the array then touch nothing.
    return ElementCount(psa->cDims, Bounds(psa), count) ? count : 0;
}

bool TypeOf(SAFEARRAY* psa, VARTYPE& vt)
{
    // The interface flag has to be tested first: an IID fills all 16 hidden bytes, so the last
    // four are then part of the identifier and not an element type.
    if (psa->fFeatures & FADF_HAVEIID)
    {
        vt = (psa->fFeatures & FADF_DISPATCH) ? VT_DISPATCH : VT_UNKNOWN;
        return true;
    }
    if (psa->fFeatures & FADF_HAVEVARTYPE)
    {
        DWORD stored = 0;
        std::memcpy(&stored, reinterpret_cast<char*>(psa) - sizeof stored, sizeof stored);
        vt = static_cast<VARTYPE>(stored);
        return ElementSize(vt) != 0;
    }
    // Reached by descriptors that carry neither hidden entry, where only the ownership flags can
    // tell the type. Plain numbers have no such flag, so their type stays unknown and the result
    // is false.
    if (psa->fFeatures & FADF_BSTR)
        vt = VT_BSTR;
    else if (psa->fFeatures & FADF_VARIANT)
        vt = VT_VARIANT;
    else if (psa->fFeatures & FADF_DISPATCH)
        vt = VT_DISPATCH;
    else if (psa->fFeatures & FADF_UNKNOWN)
        vt = VT_UNKNOWN;
    else
        return false;
    return true;
}

// Frees what the elements own and, when zero is set, zeroes them.
void ClearElements(SAFEARRAY* psa, bool zero = true)
{
    if (psa->pvData == nullptr)
        return;
    size_t count = ElementCount(psa);
    char* data = static_cast<char*>(psa->pvData);
    // Number arrays own nothing in their elements, so the loop is skipped for them and at most the
    // memset remains.
    const bool owning = (psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT)) != 0;
    for (size_t i = 0; owning && i < count; ++i)
    {
        void* element = data + i * psa->cbElements;
        if (psa->fFeatures & FADF_BSTR)
        {
            // Pointers are moved in and out of the untyped data with memcpy, which needs neither
            // alignment nor an object of that type at the address.
            BSTR text = nullptr;
            std::memcpy(&text, element, sizeof text);
            SysFreeString(text);
        }
        else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH))
        {
            IUnknown* unknown = nullptr;
            std::memcpy(&unknown, element, sizeof unknown);
            if (unknown != nullptr)
                unknown->Release();
        }
        else if (psa->fFeatures & FADF_VARIANT)
            VariantClear(static_cast<VARIANT*>(element));
    }
    if (zero)
        std::memset(data, 0, count * psa->cbElements);
}

// The address of the element that the index vector names, or null when an
// index lies outside its bounds.
void* ElementAddress(SAFEARRAY* psa, const LONG* rgIndices)
{
    // Turns the indexes into one element offset with the first dimension varying fastest. With
    // bounds of 3 and 4 elements, both starting at 0, the index vector {1, 2} adds 1 * 1, raises
    // the stride to 3, then adds 2 * 3, which gives element 7.
    const SAFEARRAYBOUND* stored = Bounds(psa);
    size_t offset = 0;
    size_t stride = 1;
    for (UINT d = 0; d < psa->cDims; ++d)
    {
        // Index d belongs to dimension d + 1, which is stored last-first.
        const SAFEARRAYBOUND& bound = stored[psa->cDims - 1 - d];
        // Widened to 64 bits because the difference of two LONGs can overflow: index 2147483647
        // with lower bound -1 gives 2147483648, which is then compared correctly with the element
        // count.
        int64_t position = static_cast<int64_t>(rgIndices[d]) - bound.lLbound;
        if (position < 0 || position >= static_cast<int64_t>(bound.cElements))
            return nullptr;
        offset += static_cast<size_t>(position) * stride;
        stride *= bound.cElements;
    }
    if (psa->pvData == nullptr)
        return nullptr;
    return static_cast<char*>(psa->pvData) + offset * psa->cbElements;
}

// Copies one element value into a zeroed or cleared slot.
HRESULT CopyElementInto(USHORT features, void* slot, const void* source, size_t size)
{
    // The slot's former content is overwritten and not released, so it must not own anything when
    // this is called.
    if (features & FADF_BSTR)
    {
        BSTR text = nullptr;
        std::memcpy(&text, source, sizeof text);
        BSTR copy = nullptr;
        if (text != nullptr)
        {
            // Copying by byte length keeps embedded null characters and an odd number of bytes. A
            // null string stays null and is no error.
            copy = SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
            if (copy == nullptr)
                return E_OUTOFMEMORY;
        }
        std::memcpy(slot, &copy, sizeof copy);
        return S_OK;
    }
    if (features & (FADF_UNKNOWN | FADF_DISPATCH))
    {
        IUnknown* unknown = nullptr;
        std::memcpy(&unknown, source, sizeof unknown);
        if (unknown != nullptr)
            unknown->AddRef();
        std::memcpy(slot, &unknown, sizeof unknown);
        return S_OK;
    }
    if (features & FADF_VARIANT)
    {
        // The slot may be raw memory from a caller of SafeArrayGetElement, so it is made a valid
        // empty VARIANT before VariantCopy replaces its value.
        VariantInit(static_cast<VARIANT*>(slot));
        return VariantCopy(static_cast<VARIANT*>(slot), static_cast<const VARIANT*>(source));
    }
    std::memcpy(slot, source, size);
    return S_OK;
}

// The bytes of a descriptor of that many dimensions in its block, rounded
// up so that what follows it in the block is aligned for any object.
size_t DescriptorRoom(UINT cDims)
{
    // Two dimensions need 24 + 2 * 8 = 40 bytes, which becomes 48 where the strictest alignment is
    // 16; one dimension needs exactly 32. The maximum with sizeof(SAFEARRAY) keeps the full
    // structure inside the block.
    const size_t descriptorSize = offsetof(SAFEARRAY, rgsabound) + cDims * sizeof(SAFEARRAYBOUND);
    const size_t room = std::max(descriptorSize, sizeof(SAFEARRAY));
    return (room + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
}

// The room of trailing bytes that CreateArray made behind the descriptor.
void* TrailingRoom(SAFEARRAY* psa)
{
    // Depends on cDims, which therefore must not change once something has been placed here.
    return reinterpret_cast<char*>(psa) + DescriptorRoom(psa->cDims);
}

// A new array; its elements are zeroed when zeroed is set or when they own
// what they hold. The descriptor's block has room for trailing bytes
// behind the descriptor.
SAFEARRAY* CreateArray(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound, bool zeroed,
                       size_t trailing = 0)
{
    size_t elementSize = ElementSize(vt);
    // The upper limit on cDims is what its USHORT field can hold; a larger number would be cut off
    // when stored.
    if (elementSize == 0 || cDims == 0 || cDims > 0xFFFF || rgsabound == nullptr)
        return nullptr;
    size_t count = 0;
    // Both products are checked here, the number of elements and their size in bytes, so the
    // multiplication passed to malloc below cannot wrap around.
    if (!ElementCount(cDims, rgsabound, count) || count > std::numeric_limits<size_t>::max() / elementSize)
        return nullptr;

    // Zeroed memory matters: the lock count starts at 0, pvData at null, and the hidden bytes read
    // as a null vector address until SafeArrayCreateVectorOver stores one.
    char* block = static_cast<char*>(std::calloc(1, kHiddenBytes + DescriptorRoom(cDims) + trailing));
    if (block == nullptr)
        return nullptr;
    auto* psa = reinterpret_cast<SAFEARRAY*>(block + kHiddenBytes);
    psa->cDims = static_cast<USHORT>(cDims);
    psa->cbElements = static_cast<ULONG>(elementSize);
    SAFEARRAYBOUND* stored = Bounds(psa);
    for (UINT d = 0; d < cDims; ++d)
        stored[d] = rgsabound[cDims - 1 - d];

    switch (vt)
    {
    case VT_BSTR:
        psa->fFeatures = FADF_BSTR;
        break;
    case VT_VARIANT:
        psa->fFeatures = FADF_VARIANT;
        break;
    case VT_UNKNOWN:
        psa->fFeatures = FADF_UNKNOWN;
        break;
    case VT_DISPATCH:
        psa->fFeatures = FADF_DISPATCH;
        break;
    default:
        break;
    }
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH)
    {
        psa->fFeatures |= FADF_HAVEIID;
        const IID& iid = vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
        // The identifier is 16 bytes long and fills the hidden block from its start, which puts it
        // at offset -16 from the descriptor.
        std::memcpy(block, &iid, sizeof iid);
    }
    else
    {
        psa->fFeatures |= FADF_HAVEVARTYPE;
        DWORD stored32 = vt;
        std::memcpy(block + kHiddenBytes - sizeof stored32, &stored32, sizeof stored32);
    }

    // An array without elements keeps a null pvData and is still a valid array. The other
    // functions have to expect that.
    if (count != 0)
    {
        // Owning elements are zeroed even when the caller did not ask for it, because
        // ClearElements and SafeArrayPutElement release whatever pointer a slot holds, and a
        // random one would be followed.
        const bool owning = (psa->fFeatures & (FADF_BSTR | FADF_VARIANT | FADF_UNKNOWN | FADF_DISPATCH)) != 0;
        psa->pvData = zeroed || owning ? std::calloc(count, elementSize) : std::malloc(count * elementSize);
        if (psa->pvData == nullptr)
        {
            std::free(block);
            return nullptr;
        }
    }
    return psa;
}

} // namespace

SAFEARRAY* SafeArrayCreateVectorForOverwrite(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    const SAFEARRAYBOUND bound{cElements, lLbound};
    return CreateArray(vt, 1, &bound, false);
}

SAFEARRAY* SafeArrayCreateVectorOver(std::vector<double>&& values, LONG lLbound)
{
    // cElements is a ULONG, so a longer vector could not be described by the bounds.
    if (values.size() > std::numeric_limits<ULONG>::max())
        return nullptr;
    // Created with no elements, so that CreateArray allocates no data of its own. The real count
    // is entered once the vector is in place.
    const SAFEARRAYBOUND empty{0, lLbound};
    // The vector itself lives behind the descriptor, in the same block.
    SAFEARRAY* psa = CreateArray(VT_R8, 1, &empty, false, values.empty() ? 0 : sizeof(std::vector<double>));
    if (psa == nullptr || values.empty())
        return psa;
    // The move happens only after the block exists, which is why a failure above leaves the
    // caller's vector untouched. The array now owns the vector, and its size must not change,
    // since pvData and cElements describe its present memory.
    auto* owned = new (TrailingRoom(psa)) std::vector<double>(std::move(values));
    // This fills the first eight hidden bytes; the element type in the last four stays as
    // CreateArray wrote it.
    std::memcpy(HiddenBlock(psa), &owned, sizeof owned);
    Bounds(psa)[0].cElements = static_cast<ULONG>(owned->size());
    psa->pvData = owned->data();
    return psa;
}

std::vector<double> TakeArrayValues()
{
    std::vector<double> values;
    if (t_ValuePoolGone)
    {
        return values;
    }
    CValuePool& pool = ValuePool();
    if (pool.m_Count > 0)
    {
        // The slot gets the fresh empty vector in exchange, which keeps the free slots empty for
        // GiveBackValues.
        values.swap(pool.m_Values[--pool.m_Count]);
        // Drops the old values but keeps the capacity, which is the memory to be reused.
        values.clear();
    }
    return values;
}

extern "C"
{

    SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound)
    {
        return CreateArray(vt, cDims, rgsabound, true);
    }

    SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
    {
        SAFEARRAYBOUND bound{cElements, lLbound};
        return SafeArrayCreate(vt, 1, &bound);
    }

    HRESULT SafeArrayDestroy(SAFEARRAY* psa)
    {
        if (psa == nullptr)
            return S_OK;
        // Tested before anything is released, so a refused call leaves the array fully usable.
        if (psa->cLocks > 0)
            return DISP_E_ARRAYISLOCKED;
        // With any of these flags the memory of descriptor and data is not freed here. Only what
        // the elements own is released, and the slots are zeroed so that no stale pointer remains
        // in memory that lives on.
        const USHORT borrowed = FADF_AUTO | FADF_STATIC | FADF_EMBEDDED;
        // Data that is freed right away need not be zeroed first.
        ClearElements(psa, (psa->fFeatures & borrowed) != 0);
        if ((psa->fFeatures & borrowed) == 0)
        {
            // The type flag is tested first because in an interface array the same hidden bytes
            // hold the identifier and would be mistaken for an address.
            if ((psa->fFeatures & FADF_HAVEVARTYPE) != 0 && AdoptedValues(psa) != nullptr)
            {
                std::vector<double>* adopted = AdoptedValues(psa);
                GiveBackValues(*adopted);
                // The vector was built by placement inside the block, so its destructor is called
                // by hand, before the block that holds it is freed. It frees the values unless the
                // pool took them.
                adopted->~vector();
            }
            else
                std::free(psa->pvData);
            std::free(HiddenBlock(psa));
        }
        return S_OK;
    }

    HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
    {
        if (ppsaOut == nullptr)
            return E_INVALIDARG;
        *ppsaOut = nullptr;
        if (psa == nullptr)
            return S_OK;
        VARTYPE vt = VT_EMPTY;
        // Equal element sizes are required because source and copy are walked in step, each with
        // its own cbElements.
        if (!TypeOf(psa, vt) || ElementSize(vt) != psa->cbElements)
            return E_INVALIDARG;
        std::vector<SAFEARRAYBOUND> bounds(psa->cDims);
        // The bounds are put back into creation order, since SafeArrayCreate reverses them again.
        // Stored {4, 3} becomes {3, 4} here.
        const SAFEARRAYBOUND* stored = Bounds(psa);
        for (UINT d = 0; d < psa->cDims; ++d)
            bounds[d] = stored[psa->cDims - 1 - d];
        SAFEARRAY* copy = SafeArrayCreate(vt, psa->cDims, bounds.data());
        if (copy == nullptr)
            return E_OUTOFMEMORY;
        size_t count = ElementCount(psa);
        // A source without data gives a copy with the same bounds whose elements stay zeroed.
        if (count != 0 && psa->pvData != nullptr)
        {
            const char* from = static_cast<const char*>(psa->pvData);
            char* to = static_cast<char*>(copy->pvData);
            for (size_t i = 0; i < count; ++i)
            {
                HRESULT hr = CopyElementInto(copy->fFeatures, to + i * copy->cbElements,
                                             from + i * psa->cbElements, psa->cbElements);
                if (FAILED(hr))
                {
                    // The slots not reached yet are still zero, so destroying the half-filled copy
                    // releases only what was copied so far.
                    SafeArrayDestroy(copy);
                    return hr;
                }
            }
        }
        *ppsaOut = copy;
        return S_OK;
    }

    UINT SafeArrayGetDim(SAFEARRAY* psa)
    {
        return psa == nullptr ? 0 : psa->cDims;
    }

    UINT SafeArrayGetElemsize(SAFEARRAY* psa)
    {
        return psa == nullptr ? 0 : psa->cbElements;
    }

    HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
    {
        if (psa == nullptr || pvt == nullptr)
            return E_INVALIDARG;
        VARTYPE vt = VT_EMPTY;
        if (!TypeOf(psa, vt))
            return E_INVALIDARG;
        *pvt = vt;
        return S_OK;
    }

    HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
    {
        if (psa == nullptr || plLbound == nullptr)
            return E_INVALIDARG;
        if (nDim < 1 || nDim > psa->cDims)
            return DISP_E_BADINDEX;
        *plLbound = Bounds(psa)[psa->cDims - nDim].lLbound;
        return S_OK;
    }

    HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
    {
        if (psa == nullptr || plUbound == nullptr)
            return E_INVALIDARG;
        if (nDim < 1 || nDim > psa->cDims)
            return DISP_E_BADINDEX;
        // Dimension 1 is stored last: with two dimensions it is found at 2 - 1 = 1, and dimension
        // 2 at 0.
        const SAFEARRAYBOUND& bound = Bounds(psa)[psa->cDims - nDim];
        // Lower bound 1 with 3 elements gives 1 + 3 - 1 = 3. An empty dimension ends one below its
        // lower bound, so 0 with no elements gives -1.
        int64_t upper = static_cast<int64_t>(bound.lLbound) + static_cast<int64_t>(bound.cElements) - 1;
        if (upper > std::numeric_limits<LONG>::max() || upper < std::numeric_limits<LONG>::min())
            return DISP_E_OVERFLOW;
        *plUbound = static_cast<LONG>(upper);
        return S_OK;
    }

    HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData)
    {
        if (psa == nullptr || rgIndices == nullptr || ppvData == nullptr)
            return E_INVALIDARG;
        // The address points into the array's own data and takes no lock, so it is valid only as
        // long as the array exists.
        void* element = ElementAddress(psa, rgIndices);
        if (element == nullptr)
            return DISP_E_BADINDEX;
        *ppvData = element;
        return S_OK;
    }

    HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
    {
        if (psa == nullptr || rgIndices == nullptr)
            return E_INVALIDARG;
        void* element = ElementAddress(psa, rgIndices);
        if (element == nullptr)
            return DISP_E_BADINDEX;
        if (psa->fFeatures & FADF_BSTR)
        {
            // For strings and interfaces pv is the value itself and not its address, so null is
            // accepted and empties the slot.
            BSTR text = static_cast<BSTR>(pv);
            BSTR copy = nullptr;
            if (text != nullptr)
            {
                // The copy is made before the old string is freed: the call then works when text
                // is the very string in the slot, and running out of memory leaves the element as
                // it was.
                copy = SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
                if (copy == nullptr)
                    return E_OUTOFMEMORY;
            }
            BSTR old = nullptr;
            std::memcpy(&old, element, sizeof old);
            SysFreeString(old);
            std::memcpy(element, &copy, sizeof copy);
            return S_OK;
        }
        if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH))
        {
            auto* unknown = static_cast<IUnknown*>(pv);
            // The new reference is taken before the old one is released. If both are the same
            // object and the slot held its last reference, the other order would destroy it.
            if (unknown != nullptr)
                unknown->AddRef();
            IUnknown* old = nullptr;
            std::memcpy(&old, element, sizeof old);
            std::memcpy(element, &unknown, sizeof unknown);
            if (old != nullptr)
                old->Release();
            return S_OK;
        }
        // For the remaining types pv is an address to read from, so here null is an error.
        if (pv == nullptr)
            return E_INVALIDARG;
        if (psa->fFeatures & FADF_VARIANT)
            return VariantCopy(static_cast<VARIANT*>(element), static_cast<const VARIANT*>(pv));
        std::memcpy(element, pv, psa->cbElements);
        return S_OK;
    }

    HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
    {
        if (psa == nullptr || rgIndices == nullptr || pv == nullptr)
            return E_INVALIDARG;
        void* element = ElementAddress(psa, rgIndices);
        if (element == nullptr)
            return DISP_E_BADINDEX;
        // Whatever pv held before is overwritten without being released, so the caller should pass
        // an empty variable.
        return CopyElementInto(psa->fFeatures, pv, element, psa->cbElements);
    }

    HRESULT SafeArrayLock(SAFEARRAY* psa)
    {
        if (psa == nullptr)
            return E_INVALIDARG;
        // Locks are counted, so each one needs its own SafeArrayUnlock before SafeArrayDestroy
        // accepts the array.
        if (psa->cLocks >= 0xFFFF)
            return E_UNEXPECTED;
        ++psa->cLocks;
        return S_OK;
    }

    HRESULT SafeArrayUnlock(SAFEARRAY* psa)
    {
        if (psa == nullptr)
            return E_INVALIDARG;
        if (psa->cLocks == 0)
            return E_UNEXPECTED;
        --psa->cLocks;
        return S_OK;
    }

    HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
    {
        if (psa == nullptr || ppvData == nullptr)
            return E_INVALIDARG;
        // The lock is taken before the pointer is handed out, so the data cannot be destroyed
        // while it is in use. The pointer is null for an array without elements.
        HRESULT hr = SafeArrayLock(psa);
        if (FAILED(hr))
            return hr;
        *ppvData = psa->pvData;
        return S_OK;
    }

    HRESULT SafeArrayUnaccessData(SAFEARRAY* psa)
    {
        return SafeArrayUnlock(psa);
    }

} // extern "C"

} // namespace KORU::PLATFORM
