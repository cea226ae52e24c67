/*
 * Exercises the SAFEARRAY functions: creation, bounds, element access, locking, copying and
 * destruction. Elements are reached either by index, which copies them in or out, or through the
 * data pointer, which needs a lock while it is in use. An array refuses to be destroyed while
 * locked, so the tests pair their locks before the final destroy. The later tests cover arrays
 * that skip zeroing, arrays that take over a vector's memory, and the per-thread store that lends
 * such memory out again.
 */
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

using namespace KORU::PLATFORM;

namespace
{

// Pins the descriptor to its binary layout on a 64-bit platform, where the data pointer is aligned
// to 8 bytes and so starts at 16. Moving a field stops the build here.
static_assert(offsetof(SAFEARRAY, cDims) == 0 && offsetof(SAFEARRAY, fFeatures) == 2 &&
              offsetof(SAFEARRAY, cbElements) == 4 && offsetof(SAFEARRAY, cLocks) == 8 &&
              offsetof(SAFEARRAY, pvData) == 16 && offsetof(SAFEARRAY, rgsabound) == 24);

TEST(SafeArray, TwoDimensionsUseTheCreationOrderForIndexesAndBounds)
{
    // Three rows from 0, two columns from 10.
    SAFEARRAYBOUND bounds[2] = {{3, 0}, {2, 10}};
    SAFEARRAY* psa = SafeArrayCreate(VT_R8, 2, bounds);
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(psa), 2u);
    EXPECT_EQ(SafeArrayGetElemsize(psa), 8u);

    // Starting from -1 shows a bound that was never written.
    LONG lower = -1, upper = -1;
    ASSERT_EQ(SafeArrayGetLBound(psa, 1, &lower), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(psa, 1, &upper), S_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 2);
    ASSERT_EQ(SafeArrayGetLBound(psa, 2, &lower), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(psa, 2, &upper), S_OK);
    EXPECT_EQ(lower, 10);
    // The upper bound is the lower bound plus the count minus one: 10 + 2 - 1 = 11.
    EXPECT_EQ(upper, 11);
    // The descriptor keeps the bounds last dimension first.
    EXPECT_EQ(psa->rgsabound[0].cElements, 2u);
    EXPECT_EQ(psa->rgsabound[0].lLbound, 10);

    for (LONG r = 0; r < 3; ++r)
    {
        for (LONG c = 10; c < 12; ++c)
        {
            LONG index[2] = {r, c};
            // The value encodes its own index, so a swapped row and column shows at once: row 2,
            // column 11 gives 211.
            double value = r * 100 + c;
            ASSERT_EQ(SafeArrayPutElement(psa, index, &value), S_OK);
        }
    }
    // The first dimension varies fastest in memory.
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);
    const double* values = static_cast<const double*>(data);
    // The offset is r + 3 * (c - 10). The three rows of column 10 come first, as 10, 110 and 210,
    // and row 0 of column 11 follows at offset 3.
    EXPECT_EQ(values[0], 10.0);
    EXPECT_EQ(values[1], 110.0);
    EXPECT_EQ(values[2], 210.0);
    EXPECT_EQ(values[3], 11.0);
    // SafeArrayAccessData holds a lock until SafeArrayUnaccessData, and the refused call must
    // leave the array usable, as the read below relies on it.
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);

    LONG index[2] = {2, 11};
    double read = 0;
    ASSERT_EQ(SafeArrayGetElement(psa, index, &read), S_OK);
    EXPECT_EQ(read, 211.0);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, IndexesOutsideTheBoundsAreRefused)
{
    SAFEARRAYBOUND bounds[2] = {{3, 0}, {2, 10}};
    SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(psa, nullptr);
    LONG value = 1;
    // The valid rows are 0 to 2 and the valid columns 10 to 11. The pairs step just outside each
    // end, and the last one uses the largest LONG as the row, where careless offset arithmetic
    // would overflow.
    for (auto index : {std::pair<LONG, LONG>{3, 10}, {-1, 10}, {0, 9}, {0, 12}, {0x7FFFFFFF, 10}})
    {
        LONG indexes[2] = {index.first, index.second};
        EXPECT_EQ(SafeArrayPutElement(psa, indexes, &value), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayGetElement(psa, indexes, &value), DISP_E_BADINDEX);
    }
    LONG bound = 0;
    // Dimensions are counted from 1, so for two dimensions both 0 and 3 are out of range.
    EXPECT_EQ(SafeArrayGetUBound(psa, 0, &bound), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(psa, 3, &bound), DISP_E_BADINDEX);
    SafeArrayDestroy(psa);
}

TEST(SafeArray, EmptyArraysHaveNoElementsAndUpperBoundBelowLower)
{
    // With a lower bound of 0 and no elements, the upper bound is 0 + 0 - 1 = -1, and even index 0
    // is refused.
    SAFEARRAYBOUND bounds[2] = {{0, 0}, {0, 0}};
    SAFEARRAY* psa = SafeArrayCreate(VT_R8, 2, bounds);
    ASSERT_NE(psa, nullptr);
    LONG upper = 0;
    ASSERT_EQ(SafeArrayGetUBound(psa, 1, &upper), S_OK);
    EXPECT_EQ(upper, -1);
    LONG index[2] = {0, 0};
    double value = 0;
    EXPECT_EQ(SafeArrayGetElement(psa, index, &value), DISP_E_BADINDEX);
    SafeArrayDestroy(psa);
}

TEST(SafeArray, ElementCountsThatDoNotFitAreRefused)
{
    // Three such counts multiply to more than 64 bits can hold. Two of them give 2^64 - 2^33 + 1,
    // which still fits, but not once it is multiplied by the size of a VARIANT.
    SAFEARRAYBOUND huge[3] = {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 3, huge), nullptr);
    // The element count fits, its size in bytes does not.
    EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 2, huge), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_R8, 0, huge), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_R8, 1, nullptr), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(0x0FFF, 0, 1), nullptr);
}

TEST(SafeArray, OwnsCopiesOfTextsAndVariants)
{
    // The lower bound is 1 and there are two elements, so the valid indexes are 1 and 2.
    SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 1, 2);
    ASSERT_NE(texts, nullptr);
    VARTYPE vt = VT_EMPTY;
    ASSERT_EQ(SafeArrayGetVartype(texts, &vt), S_OK);
    EXPECT_EQ(vt, VT_BSTR);
    BSTR mine = SysAllocString(u"mine");
    LONG index = 1;
    // A BSTR is passed as the string itself and not as the address of a variable, unlike the
    // numbers above; reading one back does take an address. Storing twice covers an element that
    // already holds a string.
    ASSERT_EQ(SafeArrayPutElement(texts, &index, mine), S_OK);
    ASSERT_EQ(SafeArrayPutElement(texts, &index, mine), S_OK);
    // The caller's string is freed before the element is read, so the array must hold its own
    // copy.
    SysFreeString(mine);
    BSTR got = nullptr;
    ASSERT_EQ(SafeArrayGetElement(texts, &index, &got), S_OK);
    EXPECT_EQ(BstrView(got), u"mine");
    SysFreeString(got);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(texts, &copy), S_OK);
    // Destroying the source first shows that the copy does not share its strings.
    EXPECT_EQ(SafeArrayDestroy(texts), S_OK);
    ASSERT_EQ(SafeArrayGetElement(copy, &index, &got), S_OK);
    EXPECT_EQ(BstrView(got), u"mine");
    SysFreeString(got);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);

    SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    CComVariant text("held");
    index = 0;
    ASSERT_EQ(SafeArrayPutElement(variants, &index, &text), S_OK);
    VARIANT out;
    ASSERT_EQ(SafeArrayGetElement(variants, &index, &out), S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    // Different pointers mean that the text inside the variant was duplicated, so out has to be
    // cleared by the caller.
    EXPECT_NE(out.bstrVal, text.bstrVal);
    VariantClear(&out);
    EXPECT_EQ(SafeArrayDestroy(variants), S_OK);
}

TEST(SafeArray, LocksBalance)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 1);
    // An unlock without a matching lock is an error and must not drive the count below zero, or
    // the lock that follows would not protect the array.
    EXPECT_EQ(SafeArrayUnlock(psa), E_UNEXPECTED);
    ASSERT_EQ(SafeArrayLock(psa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnlock(psa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

} // namespace

// An array made for overwriting has the layout of SafeArrayCreateVector's;
// only its number elements are left unset: strings, variants and interfaces
// are still null, so destroying such an array without writing it frees
// nothing that was never made.
TEST(SafeArray, ArrayForOverwriteZeroesOnlyOwningElements)
{
    // The arguments after the type are the lower bound and the count, so 2 and 3 give the indexes
    // 2 to 4. The element values are not looked at, since they are unset.
    SAFEARRAY* numbers = SafeArrayCreateVectorForOverwrite(VT_R8, 2, 3);
    ASSERT_NE(numbers, nullptr);
    VARTYPE vt = VT_EMPTY;
    ASSERT_EQ(SafeArrayGetVartype(numbers, &vt), S_OK);
    EXPECT_EQ(vt, VT_R8);
    LONG lower = 0, upper = 0;
    SafeArrayGetLBound(numbers, 1, &lower);
    SafeArrayGetUBound(numbers, 1, &upper);
    EXPECT_EQ(lower, 2);
    EXPECT_EQ(upper, 4);
    EXPECT_EQ(SafeArrayDestroy(numbers), S_OK);

    for (const VARTYPE owning : {VARTYPE(VT_BSTR), VARTYPE(VT_VARIANT), VARTYPE(VT_DISPATCH)})
    {
        SAFEARRAY* psa = SafeArrayCreateVectorForOverwrite(owning, 0, 4);
        ASSERT_NE(psa, nullptr) << owning;
        const auto* bytes = static_cast<const unsigned char*>(psa->pvData);
        // Looks at the raw bytes of the four elements, because a stray non-zero pointer would be
        // released by SafeArrayDestroy.
        for (size_t i = 0; i < 4u * psa->cbElements; ++i)
        {
            ASSERT_EQ(bytes[i], 0u) << owning;
        }
        EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
    }
    EXPECT_EQ(SafeArrayCreateVectorForOverwrite(VT_EMPTY, 0, 1), nullptr);
    SAFEARRAY* empty = SafeArrayCreateVectorForOverwrite(VT_R8, 0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SafeArrayDestroy(empty), S_OK);
}

// An array over a vector's memory hands out that very memory, with the
// layout of SafeArrayCreateVector's; it frees the vector when destroyed
// (the sanitizer build reports a leak or a mismatched free), refuses that
// while locked, and a copy of it owns memory of its own.
TEST(SafeArray, ArrayOverVectorTakesItsMemory)
{
    std::vector<double> values{1.5, -2.0, 4.25};
    // The address has to be taken before the move, after which values no longer owns the memory.
    const double* memory = values.data();
    SAFEARRAY* psa = SafeArrayCreateVectorOver(std::move(values), 1);
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(psa->pvData, memory);
    VARTYPE vt = VT_EMPTY;
    ASSERT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
    EXPECT_EQ(vt, VT_R8);
    EXPECT_EQ(SafeArrayGetDim(psa), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(psa), sizeof(double));
    LONG lower = 0, upper = 0;
    SafeArrayGetLBound(psa, 1, &lower);
    SafeArrayGetUBound(psa, 1, &upper);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 3);
    // With a lower bound of 1 the three values have the indexes 1 to 3, so index 3 is 4.25.
    LONG index = 3;
    double last = 0.0;
    ASSERT_EQ(SafeArrayGetElement(psa, &index, &last), S_OK);
    EXPECT_EQ(last, 4.25);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(psa, &copy), S_OK);
    EXPECT_NE(copy->pvData, memory);
    ASSERT_EQ(SafeArrayLock(psa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnlock(psa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
    // The original and the vector memory are gone by now, so this read works only if the copy has
    // its own.
    ASSERT_EQ(SafeArrayGetElement(copy, &index, &last), S_OK);
    EXPECT_EQ(last, 4.25);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);

    // Without a second argument the lower bound is 0, which makes the upper bound of an empty
    // array -1.
    SAFEARRAY* empty = SafeArrayCreateVectorOver(std::vector<double>());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->pvData, nullptr);
    ASSERT_EQ(SafeArrayGetUBound(empty, 1, &upper), S_OK);
    EXPECT_EQ(upper, -1);
    EXPECT_EQ(SafeArrayDestroy(empty), S_OK);
}

// The memory of a destroyed array over values comes back, empty, for the
// next values of the thread; a few arrays' worth is kept, none very large,
// and another thread keeps its own.
TEST(SafeArrayOverValues, DestroyedArraysLendTheirMemoryToTheNextValues)
{
    // Whatever earlier tests of the thread left is taken first.
    while (TakeArrayValues().capacity() != 0)
    {
    }
    std::vector<double> values(1000, 2.5);
    const double* memory = values.data();
    SAFEARRAY* psa = SafeArrayCreateVectorOver(std::move(values));
    ASSERT_NE(psa, nullptr);
    ASSERT_EQ(SafeArrayDestroy(psa), S_OK);
    // What comes back has no elements but keeps its capacity. The equal address shows that it is
    // the same block and not a new one of the same size.
    std::vector<double> again = TakeArrayValues();
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(again.data(), memory);
    EXPECT_GE(again.capacity(), 1000u);
    EXPECT_EQ(TakeArrayValues().capacity(), 0u) << "the memory is lent once";

    // Of many destroyed arrays only a few are kept.
    std::vector<SAFEARRAY*> arrays;
    for (int i = 0; i < 20; ++i)
    {
        arrays.push_back(SafeArrayCreateVectorOver(std::vector<double>(100, 1.0)));
    }
    for (SAFEARRAY* array : arrays)
    {
        ASSERT_EQ(SafeArrayDestroy(array), S_OK);
    }
    size_t kept = 0;
    // The vectors taken here are temporaries and free their memory normally. They do not go back
    // to the store, so the loop ends once it is empty.
    while (TakeArrayValues().capacity() != 0)
    {
        ++kept;
    }
    EXPECT_GT(kept, 0u);
    // The limits leave the exact number open: at least one block is kept, and fewer than the
    // twenty destroyed.
    EXPECT_LT(kept, 20u);

    // A very large array's memory is freed, and the memory of one thread's
    // arrays is not lent to another.
    ASSERT_EQ(SafeArrayDestroy(SafeArrayCreateVectorOver(std::vector<double>(size_t{4} << 20, 1.0))), S_OK);
    // The array held 4 << 20 = 4194304 doubles, which is 32 MiB. The loop above had emptied the
    // store, so a capacity of 0 means that this block was not kept.
    EXPECT_EQ(TakeArrayValues().capacity(), 0u);
    ASSERT_EQ(SafeArrayDestroy(SafeArrayCreateVectorOver(std::vector<double>(10, 1.0))), S_OK);
    // Starting from 1 shows that the 0 came from the other thread. The join in the same statement
    // makes the result ready to read.
    size_t otherThread = 1;
    std::thread([&] { otherThread = TakeArrayValues().capacity(); }).join();
    EXPECT_EQ(otherThread, 0u);
    EXPECT_GE(TakeArrayValues().capacity(), 10u);
}
