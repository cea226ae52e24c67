/*
 * Exercises the VARIANT functions, their owning wrapper and the OLE date arithmetic. The first
 * tests fix who owns what: copies of texts and arrays are deep, interfaces are counted, and values
 * held by reference belong to someone else. Conversions run mostly from a table, where each case
 * builds its own source and the shared test body checks either the converted value or that the
 * destination was left alone. Small builder functions make the sources, and the tests clear
 * whatever owns memory.
 */
#include "platform/com/Bstr.h"
#include "platform/com/Interfaces.h"
#include "platform/com/OleDate.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>

using namespace KORU::PLATFORM;

namespace
{

// The payload starts at byte 8 whichever member is used, behind the type tag and its reserved
// fields; the record member consists of two pointers and fills 16 bytes.
static_assert(offsetof(VARIANT, bstrVal) == 8 && offsetof(VARIANT, parray) == 8 &&
              offsetof(VARIANT, brecVal) == 8);
static_assert(sizeof(VARIANT::brecVal) == 16);

// Counts its references; never deleted through Release.
class CountingUnknown final : public IUnknown
{
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // Only IUnknown is answered. Refusing every other interface is what lets a test see a
        // conversion to VT_DISPATCH fail.
        if (riid == IID_IUnknown)
        {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // Starts at 1 for the test that owns the object, so a count back at 1 means that every variant
    // has given up its reference.
    ULONG refs = 1;
};

// The empty braces zero the payload, so a fresh VT_BSTR or VT_UNKNOWN variant holds a null pointer
// until the caller sets one.
VARIANT Make(VARTYPE vt)
{
    VARIANT v{};
    v.vt = vt;
    return v;
}

// The returned variant owns its BSTR; the caller has to clear it or convert it in place.
VARIANT Text(std::u16string_view text)
{
    VARIANT v = Make(VT_BSTR);
    v.bstrVal = BstrFromUtf16(text);
    return v;
}

TEST(Variant, CopyIsDeepAndClearFreesWhatItOwns)
{
    CountingUnknown unknown;
    VARIANT items[3] = {Text(u"text"), Make(VT_UNKNOWN), Make(VT_ARRAY | VT_BSTR)};
    items[1].punkVal = &unknown;
    // Counts the reference that items[1] now holds, because assigning the raw pointer counts
    // nothing and VariantClear will release one.
    unknown.AddRef();
    items[2].parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
    LONG index = 0;
    BSTR element = SysAllocString(u"inside");
    ASSERT_EQ(SafeArrayPutElement(items[2].parray, &index, element), S_OK);
    // The array stored its own copy of the text, so the local one is still the test's to free.
    SysFreeString(element);

    for (VARIANT& item : items)
    {
        VARIANT copy;
        VariantInit(&copy);
        ASSERT_EQ(VariantCopy(&copy, &item), S_OK);
        EXPECT_EQ(copy.vt, item.vt);
        if (item.vt == VT_BSTR)
        {
            EXPECT_NE(copy.bstrVal, item.bstrVal);
            EXPECT_EQ(BstrView(copy.bstrVal), u"text");
        }
        if (item.vt == (VT_ARRAY | VT_BSTR))
        {
            EXPECT_NE(copy.parray, item.parray);
        }
        EXPECT_EQ(VariantClear(&copy), S_OK);
        EXPECT_EQ(copy.vt, VT_EMPTY);
        EXPECT_EQ(VariantClear(&item), S_OK);
    }
    // The count went from 1 to 2 for the item and to 3 for its copy, then back down with the two
    // clears.
    EXPECT_EQ(unknown.refs, 1u);
}

TEST(Variant, ByReferenceValuesAreNotOwned)
{
    BSTR text = SysAllocString(u"kept");
    VARIANT ref = Make(VT_BYREF | VT_BSTR);
    ref.pbstrVal = &text;
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &ref), S_OK);
    // A plain copy of a by-reference variant copies the address, so both variants point at the
    // same BSTR variable.
    EXPECT_EQ(copy.pbstrVal, &text);
    // This copy follows the reference instead and ends with a BSTR of its own. The address that
    // the destination held before is dropped without freeing the text behind it.
    ASSERT_EQ(VariantCopyInd(&copy, &ref), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, text);
    VariantClear(&copy);
    VariantClear(&ref);
    EXPECT_EQ(BstrView(text), u"kept");
    SysFreeString(text);
}

TEST(Variant, UnknownTypesAreRefusedAndLeftAlone)
{
    VARIANT bad = Make(0x0FFF);
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(bad.vt, 0x0FFF);
    VARIANT dest = Make(VT_I4);
    EXPECT_EQ(VariantCopy(&dest, &bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantChangeType(&dest, &bad, 0, VT_I4), DISP_E_BADVARTYPE);
    VARIANT source = Make(VT_I4);
    // VT_VARIANT is valid only together with the by-reference or array flag, so it cannot be a
    // conversion target by itself.
    EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_VARIANT), DISP_E_BADVARTYPE);
}

TEST(Variant, LockedArrayIsNotCleared)
{
    VARIANT v = Make(VT_ARRAY | VT_I4);
    v.parray = SafeArrayCreateVector(VT_I4, 0, 2);
    ASSERT_EQ(SafeArrayLock(v.parray), S_OK);
    // The refused clear has to keep both the type and the array, or the second clear, after
    // unlocking, would have nothing left to free.
    EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
    SafeArrayUnlock(v.parray);
    EXPECT_EQ(VariantClear(&v), S_OK);
}

// One conversion: source built by a function, target type, expected result
// code and, on success, the expected value as text or number.
struct ChangeCase
{
    const char* name;
    // A function instead of a value, so that each run builds its own source and can clear it
    // afterwards.
    VARIANT (*source)();
    VARTYPE target;
    HRESULT expected;
    // Compared only on success and when text is null; the 0 in the failing and the text cases is a
    // filler.
    double number;
    const char16_t* text;
};

VARIANT I4Of(LONG value)
{
    VARIANT v = Make(VT_I4);
    v.lVal = value;
    return v;
}
VARIANT R8Of(double value)
{
    VARIANT v = Make(VT_R8);
    v.dblVal = value;
    return v;
}

// Widens whichever member the type tag selects to a double, so that one comparison serves all
// numeric targets. An unlisted type gives NaN, which equals nothing and so fails the comparison.
double NumberOf(const VARIANT& v)
{
    switch (v.vt)
    {
    case VT_I1:
        return v.cVal;
    case VT_UI1:
        return v.bVal;
    case VT_I2:
        return v.iVal;
    case VT_UI2:
        return v.uiVal;
    case VT_I4:
    case VT_INT:
        return v.lVal;
    case VT_UI4:
    case VT_UINT:
        return v.ulVal;
    case VT_I8:
        return static_cast<double>(v.llVal);
    case VT_UI8:
        return static_cast<double>(v.ullVal);
    case VT_R4:
        return v.fltVal;
    case VT_R8:
    case VT_DATE:
        return v.dblVal;
    case VT_BOOL:
        return v.boolVal;
    default:
        return NAN;
    }
}

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class VariantChangeTypeCases : public ::testing::TestWithParam<ChangeCase>
{
};

TEST_P(VariantChangeTypeCases, Converts)
{
    const ChangeCase& c = GetParam();
    VARIANT source = c.source();
    VARIANT result = Make(VT_I2);
    // The destination starts with a known type and value, so that a failed conversion that writes
    // to it shows up.
    result.iVal = 77;
    HRESULT hr = VariantChangeType(&result, &source, 0, c.target);
    EXPECT_EQ(hr, c.expected);
    if (SUCCEEDED(hr))
    {
        EXPECT_EQ(result.vt, c.target);
        if (c.text != nullptr)
        {
            EXPECT_EQ(BstrView(result.bstrVal), std::u16string_view(c.text));
        }
        else
        {
            EXPECT_EQ(NumberOf(result), c.number);
        }
    }
    else
    {
        // A failed conversion leaves the destination as it was.
        EXPECT_EQ(result.vt, VT_I2);
        EXPECT_EQ(result.iVal, 77);
    }
    VariantClear(&result);
    VariantClear(&source);
}

// Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. The range is
// checked on the rounded value, so 2147483647.5 becomes 2147483648, one past the largest VT_I4,
// and overflows. The date case fails since 3000000 lies beyond 2958465, the day number of 31
// December 9999. An empty variant counts as 0 or as an empty text, but an empty text is not a
// number.
INSTANTIATE_TEST_SUITE_P(
    Coercion, VariantChangeTypeCases,
    ::testing::Values(
        ChangeCase{"r8_rounds_half_to_even_down", [] { return R8Of(2.5); }, VT_I4, S_OK, 2, nullptr},
        ChangeCase{"r8_rounds_half_to_even_up", [] { return R8Of(3.5); }, VT_I4, S_OK, 4, nullptr},
        ChangeCase{"r8_negative_rounds", [] { return R8Of(-1.5); }, VT_I4, S_OK, -2, nullptr},
        ChangeCase{"r8_past_i4_overflows", [] { return R8Of(2147483647.5); }, VT_I4, DISP_E_OVERFLOW, 0,
                   nullptr},
        ChangeCase{"r8_nan_overflows", [] { return R8Of(NAN); }, VT_I4, DISP_E_OVERFLOW, 0, nullptr},
        ChangeCase{"i4_to_ui1_in_range", [] { return I4Of(255); }, VT_UI1, S_OK, 255, nullptr},
        ChangeCase{"i4_to_ui1_overflows", [] { return I4Of(256); }, VT_UI1, DISP_E_OVERFLOW, 0, nullptr},
        ChangeCase{"negative_to_unsigned_overflows", [] { return I4Of(-1); }, VT_UI4, DISP_E_OVERFLOW, 0,
                   nullptr},
        ChangeCase{"i4_to_r8", [] { return I4Of(-7); }, VT_R8, S_OK, -7, nullptr},
        ChangeCase{"i4_to_bool", [] { return I4Of(5); }, VT_BOOL, S_OK, VARIANT_TRUE, nullptr},
        ChangeCase{"bool_to_i4",
                   []
                   {
                       VARIANT v = Make(VT_BOOL);
                       // VARIANT_TRUE is -1 with all bits set, so the number expected from it is
                       // -1 and not 1.
                       v.boolVal = VARIANT_TRUE;
                       return v;
                   },
                   VT_I4, S_OK, -1, nullptr},
        ChangeCase{"i4_to_text", [] { return I4Of(-42); }, VT_BSTR, S_OK, 0, u"-42"},
        ChangeCase{"r8_to_text", [] { return R8Of(0.1); }, VT_BSTR, S_OK, 0, u"0.1"},
        ChangeCase{"large_r8_to_text", [] { return R8Of(1e20); }, VT_BSTR, S_OK, 0, u"1E+20"},
        ChangeCase{"text_to_i4", [] { return Text(u" 12 "); }, VT_I4, S_OK, 12, nullptr},
        ChangeCase{"real_text_to_i4_rounds", [] { return Text(u"2.5"); }, VT_I4, S_OK, 2, nullptr},
        ChangeCase{"text_to_r8", [] { return Text(u"-1.25e2"); }, VT_R8, S_OK, -125, nullptr},
        ChangeCase{"big_text_to_i4_overflows", [] { return Text(u"99999999999"); }, VT_I4, DISP_E_OVERFLOW, 0,
                   nullptr},
        ChangeCase{"word_to_i4_mismatch", [] { return Text(u"twelve"); }, VT_I4, DISP_E_TYPEMISMATCH, 0,
                   nullptr},
        ChangeCase{"empty_text_to_i4_mismatch", [] { return Text(u""); }, VT_I4, DISP_E_TYPEMISMATCH, 0,
                   nullptr},
        ChangeCase{"true_text_to_bool", [] { return Text(u"True"); }, VT_BOOL, S_OK, VARIANT_TRUE, nullptr},
        ChangeCase{"empty_to_i4_is_zero", [] { return Make(VT_EMPTY); }, VT_I4, S_OK, 0, nullptr},
        ChangeCase{"empty_to_text_is_empty", [] { return Make(VT_EMPTY); }, VT_BSTR, S_OK, 0, u""},
        ChangeCase{"null_to_i4_mismatch", [] { return Make(VT_NULL); }, VT_I4, DISP_E_TYPEMISMATCH, 0,
                   nullptr},
        ChangeCase{"date_to_text_mismatch",
                   []
                   {
                       VARIANT v = Make(VT_DATE);
                       v.date = 1.5;
                       return v;
                   },
                   VT_BSTR, DISP_E_TYPEMISMATCH, 0, nullptr},
        ChangeCase{"r8_to_date_out_of_span", [] { return R8Of(3e6); }, VT_DATE, DISP_E_OVERFLOW, 0, nullptr},
        ChangeCase{"r8_to_r4_overflows", [] { return R8Of(1e300); }, VT_R4, DISP_E_OVERFLOW, 0, nullptr},
        ChangeCase{"by_reference_source_is_read",
                   []
                   {
                       // Static because the variant carries only the address, which is read after
                       // this function has returned.
                       static LONG value = 9;
                       VARIANT v = Make(VT_BYREF | VT_I4);
                       v.plVal = &value;
                       return v;
                   },
                   VT_R8, S_OK, 9, nullptr},
        ChangeCase{"by_reference_variant_is_read",
                   []
                   {
                       // Also read after the return. The conversion goes through the pointer to
                       // the inner variant and then converts the VT_I4 found there.
                       static VARIANT inner = I4Of(3);
                       VARIANT v = Make(VT_BYREF | VT_VARIANT);
                       v.pvarVal = &inner;
                       return v;
                   },
                   VT_I2, S_OK, 3, nullptr}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(VariantChangeType, InPlaceConversionFreesTheOldText)
{
    VARIANT v = Text(u"17");
    // Source and destination are the same variant, so the number has to be read from the text
    // before the text is freed.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 17);
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
    EXPECT_EQ(BstrView(v.bstrVal), u"17");
    VariantClear(&v);
}

TEST(VariantChangeType, AlphaBoolGivesWords)
{
    VARIANT v = Make(VT_BOOL);
    v.boolVal = VARIANT_FALSE;
    VARIANT text;
    VariantInit(&text);
    ASSERT_EQ(VariantChangeType(&text, &v, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(BstrView(text.bstrVal), u"False");
    // The destination still owns "False" from the call above; the conversion replaces it, which
    // leaves one text to clear at the end.
    ASSERT_EQ(VariantChangeType(&text, &v, 0, VT_BSTR), S_OK);
    EXPECT_EQ(BstrView(text.bstrVal), u"0");
    VariantClear(&text);
}

TEST(VariantChangeType, InterfacesAreQueried)
{
    CountingUnknown unknown;
    VARIANT v = Make(VT_UNKNOWN);
    // Set without AddRef, so this variant only borrows the object and must not be cleared.
    v.punkVal = &unknown;
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(unknown.refs, 2u);
    VariantClear(&out);
    // The object refuses IDispatch, which is reported as a type mismatch and not as the
    // E_NOINTERFACE it returned. The count of 1 below shows that failed conversions keep no
    // reference.
    EXPECT_EQ(VariantChangeType(&out, &v, 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&out, &v, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(unknown.refs, 1u);
}

TEST(CComVariant, HoldsTextAndClearsOnDestruction)
{
    CComVariant text("Grüße");
    EXPECT_EQ(text.vt, VT_BSTR);
    CComVariant copy = text;
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    ASSERT_EQ(copy.ChangeType(VT_BSTR), S_OK);
    VARIANT out;
    VariantInit(&out);
    // Ownership of the text passes to out and the wrapper becomes empty, so the test has to clear
    // out itself.
    copy.Detach(&out);
    EXPECT_EQ(copy.vt, VT_EMPTY);
    EXPECT_EQ(Utf8FromBstr(out.bstrVal), "Grüße");
    VariantClear(&out);
}

TEST(OleDate, CountsDaysFromTheEpochWithTheTimeAsFraction)
{
    // Day 0 is 30 December 1899. The time is a fraction that adds to the size of the number, even
    // before day 0: 06:00 on 29 December 1899 is one day back and a quarter, written -1.25 and not
    // -0.75. The years 100 and 9999 are the ends of the range.
    struct Case
    {
        int year, month, day, hour, minute, second;
        double expected;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},       {1899, 12, 31, 12, 0, 0, 1.5},
        {1900, 1, 1, 0, 0, 0, 2.0},         {1899, 12, 29, 6, 0, 0, -1.25},
        {2000, 2, 29, 18, 0, 0, 36585.75},  {100, 1, 1, 0, 0, 0, -657434.0},
        {9999, 12, 31, 0, 0, 0, 2958465.0},
    };
    for (const Case& c : cases)
    {
        DATE date = -99;
        ASSERT_TRUE(DateFromParts(c.year, c.month, c.day, c.hour, c.minute, c.second, date)) << c.year;
        EXPECT_DOUBLE_EQ(date, c.expected) << c.year << "-" << c.month << "-" << c.day;
    }
    // Each refused call differs from a valid one in one way: no leap day in 2001, month 13, a year
    // below 100, hour 24, second 60. The output has to keep its 7 through all of them.
    DATE untouched = 7;
    EXPECT_FALSE(DateFromParts(2001, 2, 29, 0, 0, 0, untouched));
    EXPECT_FALSE(DateFromParts(2000, 13, 1, 0, 0, 0, untouched));
    EXPECT_FALSE(DateFromParts(99, 12, 31, 0, 0, 0, untouched));
    EXPECT_FALSE(DateFromParts(2000, 1, 1, 24, 0, 0, untouched));
    EXPECT_FALSE(DateFromParts(2000, 1, 1, 0, 0, 60, untouched));
    EXPECT_EQ(untouched, 7);
}

} // namespace
