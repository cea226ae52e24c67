// VARIANT, the tagged value of OLE Automation, and the Variant* calls.
//
// The struct is plain and trivially copyable with the 64-bit Windows layout:
// the 2-byte type tag, three reserved words, then a 16-byte union at offset
// 8; 24 bytes in all. A VARIANT passed by value therefore reaches a callee
// exactly as a C client passes it. Ownership follows the tag: a VARIANT owns
// its BSTR, interface reference or SAFEARRAY unless VT_BYREF is set;
// VariantClear frees what it owns.
#pragma once

#include "platform/com/ComTypes.h"

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace KORU::PLATFORM
{

class IUnknown;
class IDispatch;
struct SAFEARRAY;
struct VARIANT;

// The type tags this layer supports.
enum VARENUM : VARTYPE
{
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_USERDEFINED = 29,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

// A currency value: a 64-bit integer scaled by 10,000. Present for the
// layout of the union only; the conversions do not handle VT_CY.
union CY
{
    LONGLONG int64;
};

struct VARIANT
{
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union
    {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        CY* pcyVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        PVOID byref;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        CHAR* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
        // A record value: the record and its description. Sizes the union
        // to 16 bytes as on Windows.
        struct
        {
            PVOID pvRecord;
            PVOID pRecInfo;
        } brecVal;
    };
};
static_assert(sizeof(VARIANT) == 24, "VARIANT must have the 24-byte Windows layout");
static_assert(offsetof(VARIANT, vt) == 0 && offsetof(VARIANT, lVal) == 8 && offsetof(VARIANT, dblVal) == 8);
static_assert(std::is_trivially_copyable_v<VARIANT> && std::is_standard_layout_v<VARIANT>);

// A VARIANT used as an argument; the same type.
using VARIANTARG = VARIANT;

// Flags of VariantChangeType.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;

extern "C"
{
    // Sets the type to VT_EMPTY; nothing is freed.
    void VariantInit(VARIANTARG* pvarg);

    // Frees what the VARIANT owns and sets it to VT_EMPTY. A type this layer
    // does not know gives DISP_E_BADVARTYPE and leaves the VARIANT as it
    // was; a locked array DISP_E_ARRAYISLOCKED.
    HRESULT VariantClear(VARIANTARG* pvarg);

    // Clears the destination, then makes it a deep copy of the source (new
    // BSTR, added reference, copied array). A by-reference source is copied
    // as the reference.
    HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);

    // As VariantCopy, but a by-reference source is copied as the value it
    // refers to.
    HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc);

    // Converts the source (dereferenced when by reference) to the type vt
    // into the destination, which may be the source itself. Supported
    // targets: VT_EMPTY, VT_NULL, the integer types, VT_R4, VT_R8, VT_DATE,
    // VT_BOOL, VT_BSTR, VT_ERROR (from VT_ERROR only), VT_UNKNOWN and
    // VT_DISPATCH (by QueryInterface), and an array type from the same
    // array type. Reals become integers by rounding half to even; a value
    // out of the target's range gives DISP_E_OVERFLOW, a text that is not a
    // number or a pair without a conversion DISP_E_TYPEMISMATCH, an unknown
    // target DISP_E_BADVARTYPE. On failure the destination is unchanged.
    // Texts are read and written in the invariant form ('.' as decimal
    // point). VT_BOOL becomes the text "-1" or "0", or "True" or "False"
    // with VARIANT_ALPHABOOL. Dates have no text form here: VT_DATE to or
    // from VT_BSTR gives DISP_E_TYPEMISMATCH. The locale of the Ex form is
    // not used.
    HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);
    HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags,
                                VARTYPE vt);
}

// True when vt names a type a VARIANT of this layer may hold (with or
// without VT_ARRAY and VT_BYREF).
bool IsValidVariantType(VARTYPE vt);

// Owns one VARIANT and clears it on destruction.
class CComVariant : public VARIANT
{
public:
    CComVariant() : VARIANT{} { vt = VT_EMPTY; }
    explicit CComVariant(LONG value) : CComVariant()
    {
        vt = VT_I4;
        lVal = value;
    }
    explicit CComVariant(double value) : CComVariant()
    {
        vt = VT_R8;
        dblVal = value;
    }
    explicit CComVariant(bool value) : CComVariant()
    {
        vt = VT_BOOL;
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    // A VT_BSTR holding the UTF-16 form of the text (VT_ERROR with
    // E_OUTOFMEMORY when memory runs out).
    explicit CComVariant(std::string_view utf8);
    // Without this a string literal would choose the bool constructor.
    explicit CComVariant(const char* utf8) : CComVariant(std::string_view(utf8 != nullptr ? utf8 : "")) {}
    CComVariant(const CComVariant& other);
    CComVariant& operator=(const CComVariant& other);
    ~CComVariant() { VariantClear(this); }

    // Clears this and takes over the value of a VARIANT, which becomes
    // VT_EMPTY.
    void Attach(VARIANT* source);
    // Hands the value to the caller's VARIANT (cleared first); this becomes
    // VT_EMPTY.
    void Detach(VARIANT* target);
    HRESULT Clear() { return VariantClear(this); }
    HRESULT ChangeType(VARTYPE type, USHORT flags = 0) { return VariantChangeType(this, this, flags, type); }
};

} // namespace KORU::PLATFORM
