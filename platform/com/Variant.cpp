/*
 * Implements the OLE Automation operations on VARIANT (initialise, clear, copy, convert) and, on
 * top of them, members of the owning wrapper CComVariant. A conversion first takes a non-owning
 * view of the source with Dereference, then lets Convert choose a routine by target type; the
 * numeric routines read the source into a Number and check the target's span before they store.
 * Copies and conversions build the new value in a local VARIANT and clear the destination only
 * when that value is complete, so a failure leaves the destination as it was. Whoever clears a
 * VARIANT must own what it holds, which the views made by Dereference do not.
 */
#include "platform/com/Variant.h"

#include "platform/com/Bstr.h"
#include "platform/com/Interfaces.h"
#include "platform/com/SafeArray.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace KORU::PLATFORM
{

namespace
{

// A type that is not listed, such as VT_DECIMAL, is invalid for the whole layer: clearing, copying
// and converting check the tag through IsValidVariantType and refuse it before they touch the
// value.
bool IsValidBaseType(VARTYPE base)
{
    switch (base)
    {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_VARIANT:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

// Reads the value a by-reference VARIANT points at into a VARIANT that does
// not own it. Fails for a null reference or a type without a by-reference
// form.
HRESULT Dereference(const VARIANT& source, VARIANT& out)
{
    out = VARIANT{};
    // A value that is no reference is copied bit for bit, so out shares its string, array or
    // interface pointer with source and must not be cleared.
    if ((source.vt & VT_BYREF) == 0)
    {
        out = source;
        return S_OK;
    }
    VARTYPE base = source.vt & static_cast<VARTYPE>(~VT_BYREF);
    if (source.byref == nullptr)
        return E_INVALIDARG;
    // Arrays are handled before the switch because base still carries VT_ARRAY here and would
    // match none of its cases.
    if (base & VT_ARRAY)
    {
        out.vt = base;
        out.parray = *source.pparray;
        return S_OK;
    }
    out.vt = base;
    switch (base)
    {
    // Types of equal size share a case: the copy moves raw bits, and out.vt, set above, tells how
    // to read them. A VT_R8 or VT_DATE thus passes through llVal unchanged.
    case VT_I1:
    case VT_UI1:
        out.bVal = *source.pbVal;
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        out.iVal = *source.piVal;
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        out.lVal = *source.plVal;
        break;
    case VT_R4:
        out.fltVal = *source.pfltVal;
        break;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
    case VT_CY:
        out.llVal = *source.pllVal;
        break;
    case VT_BSTR:
        out.bstrVal = *source.pbstrVal;
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        out.punkVal = *source.ppunkVal;
        break;
    case VT_VARIANT:
        // A VARIANT by reference holds the value itself; one more level of
        // reference inside it is not followed.
        if (source.pvarVal->vt & VT_BYREF)
            return DISP_E_TYPEMISMATCH;
        // This replaces the tag as well, so out.vt becomes the type of the inner value and is no
        // longer VT_VARIANT.
        out = *source.pvarVal;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

// A value on its way from one type to another.
struct Number
{
    enum Kind
    {
        Signed,
        Unsigned,
        Real
    } kind = Signed;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0.0;
};

std::u16string_view TrimSpaces(std::u16string_view text)
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
        text.remove_suffix(1);
    return text;
}

// Reads a decimal number in the invariant form. Integers without a point
// or exponent keep all their digits.
HRESULT ParseNumber(BSTR text, Number& out)
{
    std::u16string_view view = TrimSpaces(BstrView(text));
    std::string ascii;
    for (char16_t c : view)
    {
        if (c > 0x7F)
            return DISP_E_TYPEMISMATCH;
        ascii += static_cast<char>(c);
    }
    // std::from_chars accepts a leading minus but no leading plus, so the plus is dropped first.
    if (!ascii.empty() && ascii.front() == '+')
        ascii.erase(0, 1);
    if (ascii.empty())
        return DISP_E_TYPEMISMATCH;
    const char* first = ascii.data();
    const char* last = ascii.data() + ascii.size();
    // The form of the text decides the kind: "42" becomes Unsigned 42, "-42" becomes Signed -42,
    // "42.0" and "1e3" become Real. Integers without a minus are read as uint64_t, so the upper
    // half of the VT_UI8 span is not lost.
    bool integral = ascii.find_first_of(".eE") == std::string::npos;
    if (integral)
    {
        if (ascii.front() == '-')
        {
            int64_t value = 0;
            auto [end, ec] = std::from_chars(first, last, value);
            // The whole text must be used up. "-12abc" stops at the a, fails this test and ends in
            // the type mismatch below, while a number too long for 64 bits is an overflow.
            if (ec == std::errc() && end == last)
            {
                out.kind = Number::Signed;
                out.i = value;
                return S_OK;
            }
            if (ec == std::errc::result_out_of_range)
                return DISP_E_OVERFLOW;
        }
        else
        {
            uint64_t value = 0;
            auto [end, ec] = std::from_chars(first, last, value);
            if (ec == std::errc() && end == last)
            {
                out.kind = Number::Unsigned;
                out.u = value;
                return S_OK;
            }
            if (ec == std::errc::result_out_of_range)
                return DISP_E_OVERFLOW;
        }
        return DISP_E_TYPEMISMATCH;
    }
    double value = 0.0;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        return DISP_E_OVERFLOW;
    // "1.5x" leaves the x unread and is a type mismatch; "1e400" is beyond a double and has
    // already left as an overflow.
    if (ec != std::errc() || end != last || !std::isfinite(value))
        return DISP_E_TYPEMISMATCH;
    out.kind = Number::Real;
    out.d = value;
    return S_OK;
}

bool EqualsWord(BSTR text, std::u16string_view word)
{
    return EqualsIgnoreAsciiCase(TrimSpaces(BstrView(text)), word);
}

// The numeric value of a non-reference source, or a failure when the type
// has none.
HRESULT ToNumber(const VARIANT& v, Number& out)
{
    switch (v.vt)
    {
    case VT_EMPTY:
        out = Number{};
        return S_OK;
    case VT_I1:
        // The cast makes the byte 0xFF read as -1 even where the character type is unsigned.
        out = {Number::Signed, static_cast<signed char>(v.cVal), 0, 0.0};
        return S_OK;
    case VT_UI1:
        out = {Number::Unsigned, 0, v.bVal, 0.0};
        return S_OK;
    case VT_I2:
        out = {Number::Signed, v.iVal, 0, 0.0};
        return S_OK;
    case VT_UI2:
        out = {Number::Unsigned, 0, v.uiVal, 0.0};
        return S_OK;
    case VT_BOOL:
        // Any non-zero boolVal counts as true and gives -1, the numeric value of VARIANT_TRUE.
        out = {Number::Signed, v.boolVal != 0 ? -1 : 0, 0, 0.0};
        return S_OK;
    case VT_I4:
    case VT_INT:
        out = {Number::Signed, v.lVal, 0, 0.0};
        return S_OK;
    case VT_UI4:
    case VT_UINT:
        out = {Number::Unsigned, 0, v.ulVal, 0.0};
        return S_OK;
    case VT_I8:
        out = {Number::Signed, v.llVal, 0, 0.0};
        return S_OK;
    case VT_UI8:
        out = {Number::Unsigned, 0, v.ullVal, 0.0};
        return S_OK;
    case VT_R4:
        out = {Number::Real, 0, 0, v.fltVal};
        return S_OK;
    case VT_R8:
    case VT_DATE:
        out = {Number::Real, 0, 0, v.dblVal};
        return S_OK;
    case VT_BSTR:
        return ParseNumber(v.bstrVal, out);
    // VT_NULL, VT_CY, VT_ERROR and the interface types have no numeric value here.
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// The number as an integer in [low, high]; reals round half to even.
HRESULT ToInteger(const Number& n, long double low, long double high, int64_t& signedOut,
                  uint64_t& unsignedOut, bool wantUnsigned)
{
    long double value = 0;
    switch (n.kind)
    {
    case Number::Signed:
        value = static_cast<long double>(n.i);
        break;
    case Number::Unsigned:
        value = static_cast<long double>(n.u);
        break;
    case Number::Real:
        if (!std::isfinite(n.d))
            return DISP_E_OVERFLOW;
        // Rounding comes before the range check, so for VT_UI1 the value 255.4 becomes 255 and
        // fits, while 255.5 becomes 256 and overflows. std::nearbyint follows the current rounding
        // mode; in the default one 2.5 gives 2 and 3.5 gives 4.
        value = std::nearbyint(static_cast<long double>(n.d));
        break;
    }
    // This check must stay ahead of the casts below. Converting a real outside the target's span
    // to an integer is undefined, and an unsigned value above the signed maximum would turn
    // negative.
    if (value < low || value > high)
        return DISP_E_OVERFLOW;
    // long double holds every 64-bit integer exactly, so the exact integer
    // is recovered below.
    if (wantUnsigned)
        unsignedOut = n.kind == Number::Unsigned ? n.u
                      : n.kind == Number::Signed ? static_cast<uint64_t>(n.i)
                                                 : static_cast<uint64_t>(value);
    else
        signedOut = n.kind == Number::Signed     ? n.i
                    : n.kind == Number::Unsigned ? static_cast<int64_t>(n.u)
                                                 : static_cast<int64_t>(value);
    return S_OK;
}

// Integers beyond 2^53 may lose their low digits here: 9007199254740993 becomes 9007199254740992.
double ToReal(const Number& n)
{
    switch (n.kind)
    {
    case Number::Signed:
        return static_cast<double>(n.i);
    case Number::Unsigned:
        return static_cast<double>(n.u);
    case Number::Real:
        break;
    }
    return n.d;
}

BSTR RealText(double value, int precision)
{
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    if (ec != std::errc())
        return nullptr;
    std::string text(buffer, end);
    for (char& c : text)
        if (c == 'e')
            c = 'E';
    return BstrFromUtf8(text);
}

// An array converts only to its own type, as a copy.
HRESULT ConvertArray(const VARIANT& src, VARTYPE vt, VARIANT& result)
{
    // vt includes the VT_ARRAY bit, so the element types must match too: an array of VT_I4 becomes
    // neither an array of VT_I2 nor a plain VT_I4.
    if (src.vt != vt)
        return DISP_E_TYPEMISMATCH;
    // The tag is set before the copy exists, which relies on the caller having zeroed the value:
    // if the copy fails, the caller clears result under this tag.
    result.vt = vt;
    return SafeArrayCopy(src.parray, &result.parray);
}

// An interface pointer to VT_UNKNOWN or VT_DISPATCH, through QueryInterface;
// a null pointer stays null.
HRESULT ConvertToInterface(const VARIANT& src, VARTYPE vt, VARIANT& result)
{
    if (src.vt != VT_UNKNOWN && src.vt != VT_DISPATCH)
        return DISP_E_TYPEMISMATCH;
    result.vt = vt;
    if (src.punkVal == nullptr)
    {
        result.punkVal = nullptr;
        return S_OK;
    }
    void* out = nullptr;
    // The query also runs when source and target types are equal, because VariantChangeType sends
    // interface types here and not to VariantCopy. The reference that a successful query adds
    // belongs to result.
    HRESULT hr = src.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &out);
    if (FAILED(hr))
    {
        // The tag was set above although no pointer has been stored, so it goes back to VT_EMPTY
        // before the caller clears result.
        result.vt = VT_EMPTY;
        return hr == E_NOINTERFACE ? DISP_E_TYPEMISMATCH : hr;
    }
    result.punkVal = static_cast<IUnknown*>(out);
    return S_OK;
}

// The text of a value: empty for VT_EMPTY, a copy of a text, "True"/"False"
// (VARIANT_ALPHABOOL) or "-1"/"0" for a boolean, the reals with 7 or 15
// digits, integers in full; dates have no text here.
HRESULT ConvertToText(const VARIANT& src, USHORT flags, VARIANT& result)
{
    BSTR text = nullptr;
    switch (src.vt)
    {
    case VT_EMPTY:
        text = SysAllocStringLen(nullptr, 0);
        break;
    case VT_BSTR:
        text = src.bstrVal == nullptr ? SysAllocStringLen(nullptr, 0)
                                      : SysAllocStringByteLen(reinterpret_cast<const char*>(src.bstrVal),
                                                              SysStringByteLen(src.bstrVal));
        break;
    case VT_BOOL:
        text = BstrFromUtf8((flags & VARIANT_ALPHABOOL) ? (src.boolVal ? "True" : "False")
                                                        : (src.boolVal ? "-1" : "0"));
        break;
    case VT_R4:
        text = RealText(src.fltVal, 7);
        break;
    case VT_R8:
        text = RealText(src.dblVal, 15);
        break;
    default:
    {
        // Reals and texts have their own cases above and dates are refused, so a Number that gets
        // this far is Signed or Unsigned and the choice between n.u and n.i covers it.
        Number n;
        if (src.vt == VT_DATE || FAILED(ToNumber(src, n)))
            return DISP_E_TYPEMISMATCH;
        text = BstrFromUtf8(n.kind == Number::Unsigned ? std::to_string(n.u) : std::to_string(n.i));
        break;
    }
    }
    if (text == nullptr)
        return E_OUTOFMEMORY;
    result.vt = VT_BSTR;
    result.bstrVal = text;
    return S_OK;
}

// "true"/"false" in any case, or a number: non-zero is true.
HRESULT ConvertToBool(const VARIANT& src, VARIANT& result)
{
    // The two words are tested before the text is read as a number, since ParseNumber would refuse
    // them. " TRUE " is true, "0" is false, "2" is true, and "yes" is a type mismatch.
    if (src.vt == VT_BSTR && EqualsWord(src.bstrVal, u"true"))
        result.boolVal = VARIANT_TRUE;
    else if (src.vt == VT_BSTR && EqualsWord(src.bstrVal, u"false"))
        result.boolVal = VARIANT_FALSE;
    else
    {
        Number n;
        HRESULT hr = ToNumber(src, n);
        if (FAILED(hr))
            return hr;
        bool nonZero = n.kind == Number::Signed     ? n.i != 0
                       : n.kind == Number::Unsigned ? n.u != 0
                                                    : n.d != 0.0;
        result.boolVal = nonZero ? VARIANT_TRUE : VARIANT_FALSE;
    }
    result.vt = VT_BOOL;
    return S_OK;
}

// VT_R4, VT_R8 and VT_DATE; a float or date out of its span overflows, and
// a text is no date.
HRESULT ConvertToReal(const VARIANT& src, VARTYPE vt, VARIANT& result)
{
    // Without this test ParseNumber would accept a text such as "45000" and it would become a day
    // number.
    if (vt == VT_DATE && src.vt == VT_BSTR)
        return DISP_E_TYPEMISMATCH;
    Number n;
    HRESULT hr = ToNumber(src, n);
    if (FAILED(hr))
        return hr;
    double value = ToReal(n);
    if (vt == VT_R4)
    {
        // A finite value beyond the largest float is refused because narrowing it would be
        // undefined. Infinities and NaN skip the test and stay what they are.
        if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
            return DISP_E_OVERFLOW;
        result.fltVal = static_cast<float>(value);
    }
    else if (vt == VT_DATE)
    {
        // The span of OLE dates: 1 January 100 to 31 December 9999.
        if (!(value >= -657434.0 && value < 2958466.0))
            return DISP_E_OVERFLOW;
        result.date = value;
    }
    else
        result.dblVal = value;
    result.vt = vt;
    return S_OK;
}

// The value span of an integer type; false for a type that is none.
bool IntegerRange(VARTYPE vt, long double& low, long double& high, bool& isUnsigned)
{
    // The unsigned types rely on this zero and set only their upper limit.
    low = 0;
    isUnsigned = false;
    switch (vt)
    {
    case VT_I1:
        low = -128;
        high = 127;
        return true;
    case VT_UI1:
        high = 255;
        isUnsigned = true;
        return true;
    case VT_I2:
        low = -32768;
        high = 32767;
        return true;
    case VT_UI2:
        high = 65535;
        isUnsigned = true;
        return true;
    case VT_I4:
    case VT_INT:
        low = -2147483648.0L;
        high = 2147483647.0L;
        return true;
    case VT_UI4:
    case VT_UINT:
        high = 4294967295.0L;
        isUnsigned = true;
        return true;
    case VT_I8:
        low = -9223372036854775808.0L;
        high = 9223372036854775807.0L;
        return true;
    case VT_UI8:
        high = 18446744073709551615.0L;
        isUnsigned = true;
        return true;
    default:
        return false;
    }
}

// Stores an integer that fits its type into the type's member.
void StoreInteger(VARTYPE vt, int64_t s, uint64_t u, VARIANT& result)
{
    result.vt = vt;
    switch (vt)
    {
    case VT_I1:
        result.cVal = static_cast<CHAR>(s);
        break;
    case VT_UI1:
        result.bVal = static_cast<BYTE>(u);
        break;
    case VT_I2:
        result.iVal = static_cast<SHORT>(s);
        break;
    case VT_UI2:
        result.uiVal = static_cast<USHORT>(u);
        break;
    case VT_I4:
    case VT_INT:
        result.lVal = static_cast<LONG>(s);
        break;
    case VT_UI4:
    case VT_UINT:
        result.ulVal = static_cast<ULONG>(u);
        break;
    case VT_I8:
        result.llVal = s;
        break;
    // Only VT_UI8 is left here, since ConvertToInteger stops at any type that IntegerRange does
    // not know.
    default:
        result.ullVal = u;
        break;
    }
}

// The integer types: a number inside the type's span, reals rounded half to
// even; any other target type is a bad type.
HRESULT ConvertToInteger(const VARIANT& src, VARTYPE vt, VARIANT& result)
{
    long double low = 0;
    long double high = 0;
    bool isUnsigned = false;
    // The target is checked before the source is read, so a bad target type is reported as such
    // even when the source has no number. For the text "70000" and VT_I2, ParseNumber gives
    // Unsigned 70000, which is above 32767, and the result is an overflow.
    if (!IntegerRange(vt, low, high, isUnsigned))
        return DISP_E_BADVARTYPE;
    Number n;
    HRESULT hr = ToNumber(src, n);
    if (FAILED(hr))
        return hr;
    int64_t s = 0;
    uint64_t u = 0;
    hr = ToInteger(n, low, high, s, u, isUnsigned);
    if (FAILED(hr))
        return hr;
    StoreInteger(vt, s, u, result);
    return S_OK;
}

// Converts a dereferenced, valid source to the target type into result,
// which the caller has initialised.
HRESULT Convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& result)
{
    // Arrays and VT_NULL are settled by source type before the switch on the target. VT_NULL
    // therefore never becomes zero, an empty text or false, as VT_EMPTY does.
    if (src.vt & VT_ARRAY)
        return ConvertArray(src, vt, result);
    if (src.vt == VT_NULL)
    {
        if (vt != VT_NULL)
            return DISP_E_TYPEMISMATCH;
        result.vt = VT_NULL;
        return S_OK;
    }

    switch (vt)
    {
    // Any source that gets this far may become VT_EMPTY: its value is dropped and result stays as
    // the caller initialised it.
    case VT_EMPTY:
        return S_OK;
    case VT_NULL:
        if (src.vt != VT_EMPTY)
            return DISP_E_TYPEMISMATCH;
        result.vt = VT_NULL;
        return S_OK;
    case VT_ERROR:
        if (src.vt != VT_ERROR)
            return DISP_E_TYPEMISMATCH;
        result = src;
        return S_OK;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return ConvertToInterface(src, vt, result);
    case VT_BSTR:
        return ConvertToText(src, flags, result);
    case VT_BOOL:
        return ConvertToBool(src, result);
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        return ConvertToReal(src, vt, result);
    // An array type asked of a source that is no array also lands here, and IntegerRange turns it
    // down as a bad type.
    default:
        return ConvertToInteger(src, vt, result);
    }
}

} // namespace

// Accepts a base type with the array and reference bits; any other modifier, such as VT_VECTOR, is
// refused. VT_VARIANT is valid only by reference or as an array element, and VT_EMPTY and VT_NULL
// only on their own.
bool IsValidVariantType(VARTYPE vt)
{
    VARTYPE base = vt & VT_TYPEMASK;
    if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF))
        return false;
    if (!IsValidBaseType(base))
        return false;
    if (vt & VT_ARRAY)
        return base != VT_EMPTY && base != VT_NULL;
    if (base == VT_VARIANT)
        return (vt & VT_BYREF) != 0;
    if ((vt & VT_BYREF) && (base == VT_EMPTY || base == VT_NULL))
        return false;
    return true;
}

extern "C"
{

    // Does not release or read the old content, so it suits raw memory but would leak a value that
    // is still owned. The value union keeps its old bits.
    void VariantInit(VARIANTARG* pvarg)
    {
        if (pvarg != nullptr)
        {
            pvarg->vt = VT_EMPTY;
            pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
        }
    }

    HRESULT VariantClear(VARIANTARG* pvarg)
    {
        if (pvarg == nullptr)
            return E_INVALIDARG;
        if (!IsValidVariantType(pvarg->vt))
            return DISP_E_BADVARTYPE;
        // A reference does not own its target, so only the VARIANT itself is reset and the value
        // pointed at stays as it is.
        if ((pvarg->vt & VT_BYREF) == 0)
        {
            if (pvarg->vt & VT_ARRAY)
            {
                // When the array cannot be destroyed, the call returns with the VARIANT unchanged,
                // so the caller still holds the array.
                HRESULT hr = SafeArrayDestroy(pvarg->parray);
                if (FAILED(hr))
                    return hr;
            }
            else if (pvarg->vt == VT_BSTR)
                SysFreeString(pvarg->bstrVal);
            else if ((pvarg->vt == VT_UNKNOWN || pvarg->vt == VT_DISPATCH) && pvarg->punkVal != nullptr)
                pvarg->punkVal->Release();
        }
        *pvarg = VARIANT{};
        pvarg->vt = VT_EMPTY;
        return S_OK;
    }

    HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc)
    {
        if (pvargDest == nullptr || pvargSrc == nullptr)
            return E_INVALIDARG;
        // Copying a VARIANT onto itself needs no work, and leaving early spares a needless
        // duplicate.
        if (pvargDest == pvargSrc)
            return S_OK;
        if (!IsValidVariantType(pvargSrc->vt))
            return DISP_E_BADVARTYPE;
        // The bitwise copy is enough for plain numbers and for references, which go on pointing at
        // the same target. Arrays, strings and interface pointers get their own copy or reference
        // below.
        VARIANT copy = *pvargSrc;
        if ((pvargSrc->vt & VT_BYREF) == 0)
        {
            if (pvargSrc->vt & VT_ARRAY)
            {
                HRESULT hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
                if (FAILED(hr))
                    return hr;
            }
            else if (pvargSrc->vt == VT_BSTR && pvargSrc->bstrVal != nullptr)
            {
                // The copy goes by byte length, so embedded null characters and an odd number of
                // bytes survive.
                copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(pvargSrc->bstrVal),
                                                     SysStringByteLen(pvargSrc->bstrVal));
                if (copy.bstrVal == nullptr)
                    return E_OUTOFMEMORY;
            }
            else if ((pvargSrc->vt == VT_UNKNOWN || pvargSrc->vt == VT_DISPATCH) &&
                     pvargSrc->punkVal != nullptr)
                pvargSrc->punkVal->AddRef();
        }
        // The destination is cleared only after the copy holds its own resources. Clearing first
        // could release the last reference that keeps the source's object alive.
        HRESULT hr = VariantClear(pvargDest);
        if (FAILED(hr))
        {
            VariantClear(&copy);
            return hr;
        }
        *pvargDest = copy;
        return S_OK;
    }

    HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc)
    {
        if (pvarDest == nullptr || pvargSrc == nullptr)
            return E_INVALIDARG;
        if (!IsValidVariantType(pvargSrc->vt))
            return DISP_E_BADVARTYPE;
        if ((pvargSrc->vt & VT_BYREF) == 0)
            return VariantCopy(pvarDest, pvargSrc);
        // value is only a view and is never cleared. The owned copy is made before pvarDest is
        // cleared, so the reference may point into the destination, or the destination may be the
        // source itself.
        VARIANT value;
        HRESULT hr = Dereference(*pvargSrc, value);
        if (FAILED(hr))
            return hr;
        // value does not own what it holds; copying it makes the owned copy.
        VARIANT copy;
        VariantInit(&copy);
        // VariantCopy also checks the tag, which matters after a VT_VARIANT reference, where the
        // inner type has not been validated yet.
        hr = VariantCopy(&copy, &value);
        if (FAILED(hr))
            return hr;
        hr = VariantClear(pvarDest);
        if (FAILED(hr))
        {
            VariantClear(&copy);
            return hr;
        }
        *pvarDest = copy;
        return S_OK;
    }

    HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt)
    {
        if (pvargDest == nullptr || pvarSrc == nullptr)
            return E_INVALIDARG;
        if (!IsValidVariantType(pvarSrc->vt))
            return DISP_E_BADVARTYPE;
        const bool plainVariant = (vt & VT_TYPEMASK) == VT_VARIANT && (vt & VT_ARRAY) == 0;
        // VT_CY is valid as a stored type but is refused as a target, even for a source that is
        // already VT_CY.
        if ((vt & VT_BYREF) || !IsValidVariantType(vt) || vt == VT_CY || plainVariant)
            return DISP_E_BADVARTYPE;
        VARIANT source;
        HRESULT hr = Dereference(*pvarSrc, source);
        if (FAILED(hr))
            return hr;
        VARIANT result;
        VariantInit(&result);
        // VariantInit leaves the value bits undefined. Zeroing them means that clearing result
        // after a failed conversion finds a null pointer under the tag and not a stray one.
        result.llVal = 0;
        // Equal types need only a copy, which also keeps a null BSTR null. Interface types are
        // left out because they must go through QueryInterface, and arrays because ConvertArray
        // copies them.
        if (source.vt == vt && (vt & VT_ARRAY) == 0 && vt != VT_UNKNOWN && vt != VT_DISPATCH)
            hr = VariantCopy(&result, &source);
        else
            hr = Convert(source, wFlags, vt, result);
        if (FAILED(hr))
        {
            VariantClear(&result);
            return hr;
        }
        // The source may be the destination: clear it only once the result
        // no longer needs it.
        hr = VariantClear(pvargDest);
        if (FAILED(hr))
        {
            VariantClear(&result);
            return hr;
        }
        *pvargDest = result;
        return S_OK;
    }

    // The locale has no effect: numbers are read and written in the invariant form, with a point
    // as the decimal sign.
    HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID /*lcid*/,
                                USHORT wFlags, VARTYPE vt)
    {
        return VariantChangeType(pvargDest, pvarSrc, wFlags, vt);
    }

} // extern "C"

// A constructor has no result code, so a failed allocation shows up as VT_ERROR with E_OUTOFMEMORY
// in scode, and a caller who cares must look at vt.
CComVariant::CComVariant(std::string_view utf8) : CComVariant()
{
    BSTR text = BstrFromUtf8(utf8);
    if (text == nullptr)
    {
        vt = VT_ERROR;
        scode = E_OUTOFMEMORY;
        return;
    }
    vt = VT_BSTR;
    bstrVal = text;
}

// The default constructor runs first because VariantCopy clears its destination, which must hold a
// valid tag by then. A failed copy leaves the error code in scode.
CComVariant::CComVariant(const CComVariant& other) : CComVariant()
{
    HRESULT hr = VariantCopy(this, &other);
    if (FAILED(hr))
    {
        vt = VT_ERROR;
        scode = hr;
    }
}

CComVariant& CComVariant::operator=(const CComVariant& other)
{
    if (this != &other)
    {
        HRESULT hr = VariantCopy(this, &other);
        if (FAILED(hr))
        {
            // VariantCopy keeps the old value when it fails, so that value is cleared before the
            // error takes its place.
            VariantClear(this);
            vt = VT_ERROR;
            scode = hr;
        }
    }
    return *this;
}

// Takes over the value without copying it. The source is then reset without being cleared, so the
// string, array or reference has one owner. A null source just empties this object, and source
// must not be this object, since its value is cleared first.
void CComVariant::Attach(VARIANT* source)
{
    VariantClear(this);
    if (source != nullptr)
    {
        static_cast<VARIANT&>(*this) = *source;
        VariantInit(source);
    }
}

void CComVariant::Detach(VARIANT* target)
{
    if (target == nullptr)
        return;
    // target must be an initialised VARIANT, because its old value is released here. With a null
    // target the call has already returned and this object keeps its value.
    VariantClear(target);
    *target = static_cast<VARIANT&>(*this);
    // Resets the tag without releasing anything, as the value now belongs to target; VariantClear
    // here would free it under the new owner.
    VariantInit(this);
}

} // namespace KORU::PLATFORM
