// SAFEARRAY, the self-describing array of OLE Automation, with the 64-bit
// Windows layout.
//
// Index order, stated once for the whole layer. Dimensions are numbered
// from 1 in the order in which their bounds are handed to SafeArrayCreate,
// and an index vector (SafeArrayPutElement, SafeArrayGetElement,
// SafeArrayPtrOfIndex) lists the indexes in that same order: element
// (i, j) of an array created with the bounds {rows, columns} is written
// with the index vector {i, j} and read in a client as a(i, j).
// SafeArrayGetLBound and SafeArrayGetUBound take the same 1-based dimension
// number. In memory the first dimension varies fastest (element (i, j)
// lies at i + j * rows), and the descriptor's rgsabound holds the bounds in
// reverse: rgsabound[0] describes the last dimension, as on Windows.
//
// Supported element types: VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4,
// VT_INT, VT_UINT, VT_I8, VT_UI8, VT_R4, VT_R8, VT_DATE, VT_BOOL, VT_ERROR,
// VT_BSTR, VT_VARIANT, VT_UNKNOWN and VT_DISPATCH. An array owns its BSTRs,
// VARIANTs and interface references and frees them when destroyed.
#pragma once

#include "platform/com/ComTypes.h"

#include <vector>

namespace KORU::PLATFORM
{

struct SAFEARRAYBOUND
{
    ULONG cElements;
    LONG lLbound;
};
static_assert(sizeof(SAFEARRAYBOUND) == 8);

struct SAFEARRAY
{
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    PVOID pvData;
    // cDims bounds, the last dimension first.
    SAFEARRAYBOUND rgsabound[1];
};
static_assert(sizeof(SAFEARRAY) == 32, "SAFEARRAY must have the Windows 64-bit layout");

// Feature flags.
inline constexpr USHORT FADF_AUTO = 0x0001;
inline constexpr USHORT FADF_STATIC = 0x0002;
inline constexpr USHORT FADF_EMBEDDED = 0x0004;
inline constexpr USHORT FADF_FIXEDSIZE = 0x0010;
inline constexpr USHORT FADF_RECORD = 0x0020;
inline constexpr USHORT FADF_HAVEIID = 0x0040;
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;

extern "C"
{
    // A new array with zeroed (empty) elements; null for an unsupported
    // element type, no dimensions, a null bound list, a total size that does
    // not fit in memory, or when memory runs out.
    SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound);
    // A one-dimensional array.
    SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
    // Frees the elements, the data and the descriptor. A locked array gives
    // DISP_E_ARRAYISLOCKED and stays; a null array S_OK.
    HRESULT SafeArrayDestroy(SAFEARRAY* psa);
    // A deep copy (new BSTRs, added references, copied VARIANTs).
    HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);

    UINT SafeArrayGetDim(SAFEARRAY* psa);
    UINT SafeArrayGetElemsize(SAFEARRAY* psa);
    HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
    // Bounds of dimension nDim (1-based, see the index order above);
    // DISP_E_BADINDEX outside 1 to cDims.
    HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
    HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);

    // Stores a copy of the value at pv (for VT_BSTR a BSTR, for VT_VARIANT a
    // VARIANT*, for interfaces the pointer itself) at the element that the
    // index vector names; an index outside its bounds gives DISP_E_BADINDEX.
    HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
    // Copies the element into pv; the caller owns the copy.
    HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
    // The address of the element inside the data.
    HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData);

    HRESULT SafeArrayLock(SAFEARRAY* psa);
    HRESULT SafeArrayUnlock(SAFEARRAY* psa);
    // Locks the array and hands out its data; undone by SafeArrayUnaccessData.
    HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
    HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
}

// A one-dimensional array like SafeArrayCreateVector whose elements are
// left uninitialised, for a caller that writes every element before the
// array is used: the zero fill of a large array is not paid for twice.
// Element types that own what they hold (BSTR, VARIANT, interfaces) are
// zeroed all the same.
SAFEARRAY* SafeArrayCreateVectorForOverwrite(VARTYPE vt, LONG lLbound, ULONG cElements);

// A one-dimensional VT_R8 array over the memory of values, which the array
// takes over: nothing is copied or zeroed, and SafeArrayDestroy frees the
// vector. Null (values left as they are) when the count does not fit the
// bounds or memory runs out. A copy of the array is an ordinary array.
SAFEARRAY* SafeArrayCreateVectorOver(std::vector<double>&& values, LONG lLbound = 0);

// An empty vector for values that are to become an array's through
// SafeArrayCreateVectorOver. It holds the memory of such an array that the
// calling thread destroyed last, when there is one: a loop that makes an
// array, hands it out and destroys it reuses the same memory instead of
// allocating it anew. Each thread keeps the memory of at most a few
// destroyed arrays, none larger than a few MiB.
std::vector<double> TakeArrayValues();

} // namespace KORU::PLATFORM
