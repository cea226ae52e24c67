/*
 * Turns C++ strings and vectors into BSTRs and safe arrays that the caller then owns. Failures of
 * the platform calls become std::bad_alloc, so no helper returns a null result. StoreArray comes
 * last in the chain: it puts a finished array into a VARIANT.
 */
#include "automation/com/ComValues.h"

#include <algorithm>
#include <limits>
#include <new>

namespace KORU::NUVO
{

namespace
{

// T must have exactly the layout of one vt element, because the values are written straight into
// the array's raw memory. An empty vector gives an array of zero elements, not null.
template <typename T> SAFEARRAY* VectorOf(VARTYPE vt, const std::vector<T>& values)
{
    // Every element is written below, so the array is not zero-filled first.
    if (values.size() > std::numeric_limits<ULONG>::max())
        throw std::bad_alloc();
    SAFEARRAY* array = SafeArrayCreateVectorForOverwrite(vt, 0, static_cast<ULONG>(values.size()));
    if (array == nullptr)
        throw std::bad_alloc();
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data)))
    {
        // Nobody else knows the array yet, so it must be destroyed before the throw.
        SafeArrayDestroy(array);
        throw std::bad_alloc();
    }
    std::copy(values.begin(), values.end(), static_cast<T*>(data));
    SafeArrayUnaccessData(array);
    return array;
}

} // namespace

CComBSTR NarrowToBstr(std::string_view text)
{
    CComBSTR result(text);
    if (result.Get() == nullptr)
        throw std::bad_alloc();
    return result;
}

SAFEARRAY* NewVector(VARTYPE vt, size_t count)
{
    if (count > std::numeric_limits<ULONG>::max())
        throw std::bad_alloc();
    SAFEARRAY* array = SafeArrayCreateVector(vt, 0, static_cast<ULONG>(count));
    if (array == nullptr)
        throw std::bad_alloc();
    return array;
}

SAFEARRAY* VectorOfDoubles(const std::vector<double>& values)
{
    return VectorOf(VT_R8, values);
}

SAFEARRAY* ArrayOver(std::vector<double>&& values)
{
    SAFEARRAY* array = SafeArrayCreateVectorOver(std::move(values));
    if (array == nullptr)
        throw std::bad_alloc();
    return array;
}

SAFEARRAY* VectorOfLongs(const std::vector<int32_t>& values)
{
    return VectorOf(VT_I4, values);
}

SAFEARRAY* VectorOfBytes(const std::vector<uint8_t>& values)
{
    return VectorOf(VT_UI1, values);
}

void StoreArray(VARIANT* target, VARTYPE elementType, SAFEARRAY* array)
{
    VariantInit(target);
    target->vt = static_cast<VARTYPE>(VT_ARRAY | elementType);
    // The pointer is stored without a copy, so clearing the VARIANT later destroys the array.
    target->parray = array;
}

} // namespace KORU::NUVO
