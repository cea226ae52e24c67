// The parameter value blocks of the QEL conditions: typed single and vector
// values, definition-typed values matched against the definition type list,
// keyed blocks and the refusal of values the stored form cannot hold.
#include "dataaccess/DataAccessException.h"
#include "formats/qel/objects/ValueStore.h"

#include <gtest/gtest.h>

using namespace KORU::OMRA;
using namespace KORU::OMRA::QEL;

namespace
{

VarTabTypeListPtr Types(VarTabTypeList list)
{
    return std::make_shared<const VarTabTypeList>(std::move(list));
}

// Expects the content exception with code 5. The failure recorded after the call does not throw,
// and an exception of another type passes through to the calling test.
template <typename F> void ExpectDoesNotFit(F&& f)
{
    try
    {
        f();
        ADD_FAILURE() << "no exception";
    }
    catch (const COMRAContentException& e)
    {
        EXPECT_EQ(e.GetCode(), 5u);
    }
}

} // namespace

TEST(TypedValueBlock, SingleAndVectorGettersSplitByArrayFlagAndCount)
{
    // The block starts out missing and is created by the first add.
    std::optional<TypedBlock<int>> block;
    AddSingleValues(block, IntValues{{3, 7}, {3, 8}});
    // Entry 4 has one value and entry 5 none. Both are vectors because of how they were added, so
    // the number of values alone cannot decide what an entry is.
    AddVectorValues(block, IntListValues{{4, {1}}, {5, {}}, {6, {1, 2}}});
    // An entry with flag 0 but two values is neither single nor vector.
    auto& odd = block->m_Entries.emplace_back();
    // The array flag keeps its default of 0 here. A single value needs flag 0 and exactly one
    // value, so this entry must appear in neither result.
    odd.m_Id = 9;
    odd.m_Values = {1, 2};

    ASSERT_EQ(block->m_Header.m_Head.m_Type, 17);
    // The marker has to disappear: when the block exists, the getter replaces the list.
    IntValues singles{{99, 99}};
    GetSingleValues(BlockOf(block), singles);
    EXPECT_EQ(singles, (IntValues{{3, 7}, {3, 8}}));
    IntListValues vectors;
    GetVectorValues(BlockOf(block), vectors);
    EXPECT_EQ(vectors, (IntListValues{{4, {1}}, {5, {}}, {6, {1, 2}}}));
}

TEST(TypedValueBlock, GettersOfAMissingBlockLeaveTheCallersList)
{
    std::optional<TypedBlock<std::string>> none;
    StringValues singles{{1, "kept"}};
    GetSingleValues(BlockOf(none), singles);
    StringListValues vectors{{2, {"kept"}}};
    GetVectorValues(BlockOf(none), vectors);
    EXPECT_EQ(singles, (StringValues{{1, "kept"}}));
    EXPECT_EQ(vectors, (StringListValues{{2, {"kept"}}}));

    std::optional<TypedBlock<double>> doubles;
    // Adding an empty list still creates the block. The getter then clears the caller's list,
    // where a missing block would have left it alone.
    AddSingleValues(doubles, DoubleValues{});
    ASSERT_TRUE(doubles);
    EXPECT_EQ(doubles->m_Header.m_Head.m_Type, 18);
    DoubleValues out{{1, 1.0}};
    GetSingleValues(BlockOf(doubles), out);
    EXPECT_TRUE(out.empty());
}

TEST(TypedValueBlock, ResetKeepsTheTypeAndEmptiesEntries)
{
    TypedBlockExtended<std::string> block;
    AddVectorValues(block, StringListValues{{1, {"a", ""}}}, SpectrumTypeKey(1, 2, 3, 4));
    // Stale size and count are set by hand, so that the comparison with a new head shows that
    // Reset clears them and leaves the type 35 alone.
    block.m_Header.m_Head.m_Size = 77;
    block.m_Header.m_EntryCount = 1;
    ResetValueBlock(block);
    EXPECT_EQ(block.m_Header.m_Head, BlockHead(35));
    EXPECT_EQ(block.m_Header.m_EntryCount, 0);
    EXPECT_EQ(block.m_Header.m_Key, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(block.m_Entries.empty());
}

TEST(KeyedValueBlock, KeyBytesStandInTheOrderPolarityAcquisitionValueFurther)
{
    TypedBlockExtended<double> block;
    AddVectorValues(block, DoubleListValues{{1, {2.0}}}, SpectrumTypeKey(1, 2, 3, 4));
    EXPECT_EQ(block.m_Header.m_Head.m_Type, 34);
    // The last two key fields are stored in exchanged order: key (1, 2, 3, 4) becomes the bytes 1,
    // 2, 4, 3. Reading exchanges them back, so code that touches the bytes directly must do the
    // same.
    EXPECT_EQ(block.m_Header.m_Key, (std::array<uint8_t, 4>{1, 2, 4, 3}));
    SpectrumTypeKey key(9, 9, 9, 9);
    ReadBlockTypeKey(&block, key);
    EXPECT_EQ(key, SpectrumTypeKey(1, 2, 3, 4));

    // A later add writes the key again.
    AddVectorValues(block, DoubleListValues{{2, {}}}, SpectrumTypeKey(254, 254, 254, 0));
    ReadBlockTypeKey(&block, key);
    EXPECT_EQ(key, SpectrumTypeKey());
    // The new key replaces the old one while the entries add up. The key belongs to the whole
    // block, so the first entry now stands under the second key as well.
    EXPECT_EQ(block.m_Entries.size(), 2u);

    // With a null block the key keeps its value. The cast gives the null pointer the block type
    // that the overloaded function needs.
    key = SpectrumTypeKey(5, 5, 5, 5);
    ReadBlockTypeKey(static_cast<const TypedBlockExtended<double>*>(nullptr), key);
    EXPECT_EQ(key, SpectrumTypeKey(5, 5, 5, 5));
}

TEST(DefinedValueBlock, IntegersAreMatchedAgainstTheirDefinitionsAfterSorting)
{
    std::optional<VarTabValueBlock> block;
    // The ids are added in descending order, so the getter has to sort before it can run through
    // entries and definitions together.
    AddDefinedValues(block, IntValues{{3, -30}, {1, 10}});
    // Doubles go into the same block as the integers; the definition of an id tells which type its
    // eight value bytes hold.
    AddDefinedValues(block, DoubleValues{{2, 2.5}});
    ASSERT_EQ(block->m_Header.m_Head.m_Type, 1);
    const auto types = Types({{1, VarDataType::Int32}, {2, VarDataType::Real64}, {3, VarDataType::Int32}});

    IntValues ints;
    GetDefinedValues(BlockOf(block), types, ints);
    EXPECT_EQ(ints, (IntValues{{1, 10}, {3, -30}}));
    DoubleValues doubles;
    GetDefinedValues(BlockOf(block), types, doubles);
    EXPECT_EQ(doubles, (DoubleValues{{2, 2.5}}));
    // The entries were sorted in place.
    EXPECT_EQ(block->m_Entries[0].m_Id, 1);
    // After sorting, id 3 is last. Its value -30 is 0xFFFFFFE2 as a 32-bit number, so the lowest
    // byte 0xE2 comes first and the upper four bytes stay zero.
    EXPECT_EQ(block->m_Entries[2].m_Id, 3);
    // An integer occupies the first four value bytes, little-endian.
    EXPECT_EQ(block->m_Entries[2].m_Value, (std::array<uint8_t, 8>{0xE2, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

// The merge goes on behind entries that no definition carries.
TEST(DefinedValueBlock, UnmatchedEntriesDoNotHideLaterOnes)
{
    struct Case
    {
        std::vector<int32_t> entries;
        VarTabTypeList definitions;
        IntValues expected;
    };
    // In the first case entry 4 has no definition and is passed over, and 5 is still found. In the
    // third, entry 2 is skipped, then definition 5, and 9 matches 9. In the last, both entries
    // with id 5 are returned for one definition, so a match may advance the entry but not the
    // definition.
    const Case cases[] = {
        {{1, 4, 5}, {{1, VarDataType::Int32}, {5, VarDataType::Int32}}, {{1, 1}, {5, 5}}},
        {{7}, {{5, VarDataType::Int32}, {9, VarDataType::Int32}}, {}},
        {{2, 9}, {{5, VarDataType::Int32}, {9, VarDataType::Int32}}, {{9, 9}}},
        {{1, 2, 3}, {}, {}},
        {{5, 5}, {{5, VarDataType::Int32}}, {{5, 5}}},
    };
    for (const Case& c : cases)
    {
        std::optional<VarTabValueBlock> block;
        IntValues values;
        for (int32_t id : c.entries)
        {
            // Each entry's value is its own id, so the expected lists show directly which entries
            // came through.
            values.emplace_back(id, id);
        }
        AddDefinedValues(block, values);
        // The marker must vanish even when nothing matches, as in the cases with an empty expected
        // list.
        IntValues out{{0, 0}};
        GetDefinedValues(BlockOf(block), Types(c.definitions), out);
        EXPECT_EQ(out, c.expected) << "first entry " << c.entries.front();
    }
}

TEST(DefinedValueBlock, MissingBlockOrTypeListLeavesTheCallersList)
{
    std::optional<VarTabValueBlock> none;
    IntValues out{{1, 1}};
    GetDefinedValues(BlockOf(none), Types({{1, VarDataType::Int32}}), out);
    EXPECT_EQ(out, (IntValues{{1, 1}}));

    std::optional<VarTabValueBlock> block;
    AddDefinedValues(block, IntValues{{2, 2}});
    // Without a type list the values cannot be interpreted, so a null pointer is treated like a
    // missing block and the list stays as it was.
    GetDefinedValues(BlockOf(block), VarTabTypeListPtr(), out);
    EXPECT_EQ(out, (IntValues{{1, 1}}));

    std::optional<VarTabStringBlock> texts;
    // The ids are added in descending order on purpose: texts are not sorted, so 9 must still come
    // before 1 when they are read.
    AddDefinedValues(texts, StringValues{{9, "nine"}, {1, "one"}});
    StringValues strings{{0, "x"}};
    GetDefinedValues(BlockOf(texts), VarTabTypeListPtr(), strings);
    EXPECT_EQ(strings, (StringValues{{0, "x"}}));
    // Texts need only a list; they come in stored order, unmatched.
    GetDefinedValues(BlockOf(texts), Types({}), strings);
    // The list passed was empty, and both texts are returned all the same. Its presence matters,
    // not its content.
    EXPECT_EQ(strings, (StringValues{{9, "nine"}, {1, "one"}}));
}

TEST(DefinedValueBlock, KeyedBlocksHaveTheirExtendedTypes)
{
    VarTabValueBlockExtended values;
    AddDefinedValues(values, IntValues{{1, 1}}, SpectrumTypeKey(0, 1, 254, 2));
    // Repeats the key of the first add, since each add writes the key of the whole block anew.
    AddDefinedValues(values, DoubleValues{{2, 2.0}}, SpectrumTypeKey(0, 1, 254, 2));
    VarTabStringBlockExtended texts;
    // 255 in the first field is a value of its own and must come back as 255, not as the wildcard
    // 254.
    AddDefinedValues(texts, StringValues{{3, "t"}}, SpectrumTypeKey(255, 254, 254, 0));
    EXPECT_EQ(values.m_Header.m_Head.m_Type, 13);
    EXPECT_EQ(values.m_Entries.size(), 2u);
    EXPECT_EQ(texts.m_Header.m_Head.m_Type, 14);
    SpectrumTypeKey key;
    ReadBlockTypeKey(&values, key);
    EXPECT_EQ(key, SpectrumTypeKey(0, 1, 254, 2));
    ReadBlockTypeKey(&texts, key);
    EXPECT_EQ(key, SpectrumTypeKey(255, 254, 254, 0));
}

// Values the stored form cannot hold are refused before the block changes.
TEST(ValueBlockRefusals, ValuesThatDoNotFitAreRefusedAndNothingChanges)
{
    std::optional<TypedBlock<int>> ints;
    // The first value would fit and the second id does not. The block must still be missing
    // afterwards, so all values are checked before anything is created.
    ExpectDoesNotFit([&] { AddSingleValues(ints, IntValues{{1, 1}, {0x10000, 2}}); });
    EXPECT_FALSE(ints);
    // The id 0xFFFF is refused although it fits 16 bits, and so are negative ids. The largest one
    // accepted is 0xFFFE.
    ExpectDoesNotFit([&] { AddSingleValues(ints, IntValues{{0xFFFF, 2}}); });
    ExpectDoesNotFit([&] { AddSingleValues(ints, IntValues{{-1, 2}}); });
    AddSingleValues(ints, IntValues{{0xFFFE, 2}});
    EXPECT_EQ(ints->m_Entries.size(), 1u);

    // 8 + 4 * 16382 = 65536 bytes is one too many; 16381 values fit.
    std::optional<TypedBlock<int>> vectors;
    ExpectDoesNotFit([&] { AddVectorValues(vectors, IntListValues{{1, std::vector<int>(16382)}}); });
    // 8 + 4 * 16381 = 65532 bytes, which stays within the 65535 that a 16-bit size can express.
    AddVectorValues(vectors, IntListValues{{1, std::vector<int>(16381)}});

    std::optional<TypedBlock<std::string>> texts;
    // The same sum applies to texts: 8 + 65528 = 65536 is too many, while 8 + 65526 leaves room
    // for one more byte.
    ExpectDoesNotFit([&] { AddSingleValues(texts, StringValues{{1, std::string(65528, 'x')}}); });
    // The explicit length 3 is needed, as the string would otherwise end at the zero character. A
    // text with a zero inside is refused.
    ExpectDoesNotFit([&] { AddSingleValues(texts, StringValues{{1, std::string("a\0b", 3)}}); });
    AddSingleValues(texts, StringValues{{1, std::string(65526, 'x')}});

    // A key field beyond a byte would be stored cut; 254 and 255 fit.
    VarTabValueBlockExtended keyed;
    ExpectDoesNotFit([&] { AddDefinedValues(keyed, IntValues{{1, 1}}, SpectrumTypeKey(1, 2, 3, 300)); });
    ExpectDoesNotFit([&] { AddDefinedValues(keyed, IntValues{{1, 1}}, SpectrumTypeKey(256, 2, 3, 4)); });
    EXPECT_TRUE(keyed.m_Entries.empty());
    AddDefinedValues(keyed, IntValues{{1, 1}}, SpectrumTypeKey(255, 254, 254, 255));
    // The block already has an entry and a key here. A refused add must change neither, so the key
    // is checked before it is written.
    ExpectDoesNotFit([&] { AddDefinedValues(keyed, IntValues{{2, 2}}, SpectrumTypeKey(1, 1, 1, 0x100)); });
    EXPECT_EQ(keyed.m_Entries.size(), 1u);
    // Still the key of the accepted add, (255, 254, 254, 255), with its last two fields exchanged.
    EXPECT_EQ(keyed.m_Header.m_Key, (std::array<uint8_t, 4>{255, 254, 255, 254}));

    // At most 65535 entries in one block.
    std::optional<VarTabValueBlock> many;
    // The parentheses make 65535 copies of one entry. Repeated ids are allowed and count
    // separately towards the limit.
    AddDefinedValues(many, DoubleValues(65535, {1, 1.0}));
    // The limit applies to the entries already stored plus the new ones: 65535 + 1 is refused
    // although the new list holds one value.
    ExpectDoesNotFit([&] { AddDefinedValues(many, DoubleValues{{1, 1.0}}); });
    EXPECT_EQ(many->m_Entries.size(), 65535u);
}
