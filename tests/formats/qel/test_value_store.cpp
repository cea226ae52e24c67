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
    TypedBlockPtr<int> block;
    AddSingleValues(block, IntValues{{3, 7}, {3, 8}});
    AddVectorValues(block, IntListValues{{4, {1}}, {5, {}}, {6, {1, 2}}});
    // An entry with flag 0 but two values is neither single nor vector.
    auto& odd = block->m_Entries.emplace_back();
    odd.m_ParameterId = 9;
    odd.m_Values = {1, 2};

    ASSERT_EQ(block->m_Header.m_Head.m_Type, 17);
    IntValues singles{{99, 99}};
    GetSingleValues(block, singles);
    EXPECT_EQ(singles, (IntValues{{3, 7}, {3, 8}}));
    IntListValues vectors;
    GetVectorValues(block, vectors);
    EXPECT_EQ(vectors, (IntListValues{{4, {1}}, {5, {}}, {6, {1, 2}}}));
}

TEST(TypedValueBlock, GettersOfAMissingBlockLeaveTheCallersList)
{
    TypedBlockPtr<std::string> none;
    StringValues singles{{1, "kept"}};
    GetSingleValues(none, singles);
    StringListValues vectors{{2, {"kept"}}};
    GetVectorValues(none, vectors);
    EXPECT_EQ(singles, (StringValues{{1, "kept"}}));
    EXPECT_EQ(vectors, (StringListValues{{2, {"kept"}}}));

    TypedBlockPtr<double> doubles;
    AddSingleValues(doubles, DoubleValues{});
    ASSERT_TRUE(doubles);
    EXPECT_EQ(doubles->m_Header.m_Head.m_Type, 18);
    DoubleValues out{{1, 1.0}};
    GetSingleValues(doubles, out);
    EXPECT_TRUE(out.empty());
}

TEST(TypedValueBlock, ResetKeepsTheTypeAndEmptiesEntries)
{
    TypedBlockExtendedPtr<std::string> block;
    AddVectorValues(block, StringListValues{{1, {"a", ""}}}, SpectrumTypeKey(1, 2, 3, 4));
    block->m_Header.m_Head.m_Size = 77;
    block->m_Header.m_EntryCount = 1;
    block->Reset();
    EXPECT_EQ(block->m_Header.m_Head, BlockHead(35));
    EXPECT_EQ(block->m_Header.m_EntryCount, 0);
    EXPECT_EQ(block->m_Header.m_Key, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(block->m_Entries.empty());
}

TEST(KeyedValueBlock, KeyBytesStandInTheOrderPolarityAcquisitionValueFurther)
{
    TypedBlockExtendedPtr<double> block;
    AddVectorValues(block, DoubleListValues{{1, {2.0}}}, SpectrumTypeKey(1, 2, 3, 4));
    EXPECT_EQ(block->m_Header.m_Head.m_Type, 34);
    EXPECT_EQ(block->m_Header.m_Key, (std::array<uint8_t, 4>{1, 2, 4, 3}));
    SpectrumTypeKey key(9, 9, 9, 9);
    ReadBlockTypeKey(block, key);
    EXPECT_EQ(key, SpectrumTypeKey(1, 2, 3, 4));

    // A later add writes the key again.
    AddVectorValues(block, DoubleListValues{{2, {}}}, SpectrumTypeKey(254, 254, 254, 0));
    ReadBlockTypeKey(block, key);
    EXPECT_EQ(key, SpectrumTypeKey());
    EXPECT_EQ(block->m_Entries.size(), 2u);

    TypedBlockExtendedPtr<double> none;
    ReadBlockTypeKey(none, key = SpectrumTypeKey(5, 5, 5, 5));
    EXPECT_EQ(key, SpectrumTypeKey(5, 5, 5, 5));
}

TEST(DefinedValueBlock, IntegersAreMatchedAgainstTheirDefinitionsAfterSorting)
{
    ValueBlockPtr block;
    AddDefinedValues(block, IntValues{{3, -30}, {1, 10}});
    AddDefinedValues(block, DoubleValues{{2, 2.5}});
    ASSERT_EQ(block->m_Header.m_Head.m_Type, 1);
    const auto types = Types({{1, VAR_DATA_TYPE_INT32}, {2, VAR_DATA_TYPE_REAL64}, {3, VAR_DATA_TYPE_INT32}});

    IntValues ints;
    GetDefinedValues(block, types, ints);
    EXPECT_EQ(ints, (IntValues{{1, 10}, {3, -30}}));
    DoubleValues doubles;
    GetDefinedValues(block, types, doubles);
    EXPECT_EQ(doubles, (DoubleValues{{2, 2.5}}));
    // The entries were sorted in place.
    EXPECT_EQ(block->m_Entries[0].m_ParameterId, 1);
    EXPECT_EQ(block->m_Entries[2].m_ParameterId, 3);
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
    const Case cases[] = {
        {{1, 4, 5}, {{1, VAR_DATA_TYPE_INT32}, {5, VAR_DATA_TYPE_INT32}}, {{1, 1}, {5, 5}}},
        {{7}, {{5, VAR_DATA_TYPE_INT32}, {9, VAR_DATA_TYPE_INT32}}, {}},
        {{2, 9}, {{5, VAR_DATA_TYPE_INT32}, {9, VAR_DATA_TYPE_INT32}}, {{9, 9}}},
        {{1, 2, 3}, {}, {}},
        {{5, 5}, {{5, VAR_DATA_TYPE_INT32}}, {{5, 5}}},
    };
    for (const Case& c : cases)
    {
        ValueBlockPtr block;
        IntValues values;
        for (int32_t id : c.entries)
        {
            values.emplace_back(id, id);
        }
        AddDefinedValues(block, values);
        IntValues out{{0, 0}};
        GetDefinedValues(block, Types(c.definitions), out);
        EXPECT_EQ(out, c.expected) << "first entry " << c.entries.front();
    }
}

TEST(DefinedValueBlock, MissingBlockOrTypeListLeavesTheCallersList)
{
    ValueBlockPtr none;
    IntValues out{{1, 1}};
    GetDefinedValues(none, Types({{1, VAR_DATA_TYPE_INT32}}), out);
    EXPECT_EQ(out, (IntValues{{1, 1}}));

    ValueBlockPtr block;
    AddDefinedValues(block, IntValues{{2, 2}});
    GetDefinedValues(block, VarTabTypeListPtr(), out);
    EXPECT_EQ(out, (IntValues{{1, 1}}));

    StringBlockPtr texts;
    AddDefinedValues(texts, StringValues{{9, "nine"}, {1, "one"}});
    StringValues strings{{0, "x"}};
    GetDefinedValues(texts, VarTabTypeListPtr(), strings);
    EXPECT_EQ(strings, (StringValues{{0, "x"}}));
    // Texts need only a list; they come in stored order, unmatched.
    GetDefinedValues(texts, Types({}), strings);
    EXPECT_EQ(strings, (StringValues{{9, "nine"}, {1, "one"}}));
}

TEST(DefinedValueBlock, KeyedBlocksHaveTheirExtendedTypes)
{
    ValueBlockExtendedPtr values;
    AddDefinedValues(values, IntValues{{1, 1}}, SpectrumTypeKey(0, 1, 254, 2));
    AddDefinedValues(values, DoubleValues{{2, 2.0}}, SpectrumTypeKey(0, 1, 254, 2));
    StringBlockExtendedPtr texts;
    AddDefinedValues(texts, StringValues{{3, "t"}}, SpectrumTypeKey(255, 254, 254, 0));
    EXPECT_EQ(values->m_Header.m_Head.m_Type, 13);
    EXPECT_EQ(values->m_Entries.size(), 2u);
    EXPECT_EQ(texts->m_Header.m_Head.m_Type, 14);
    SpectrumTypeKey key;
    ReadBlockTypeKey(values, key);
    EXPECT_EQ(key, SpectrumTypeKey(0, 1, 254, 2));
    ReadBlockTypeKey(texts, key);
    EXPECT_EQ(key, SpectrumTypeKey(255, 254, 254, 0));
}

// Values the stored form cannot hold are refused before the block changes.
TEST(ValueBlockRefusals, ValuesThatDoNotFitAreRefusedAndNothingChanges)
{
    TypedBlockPtr<int> ints;
    ExpectDoesNotFit([&] { AddSingleValues(ints, IntValues{{1, 1}, {0x10000, 2}}); });
    EXPECT_FALSE(ints);
    ExpectDoesNotFit([&] { AddSingleValues(ints, IntValues{{0xFFFF, 2}}); });
    ExpectDoesNotFit([&] { AddSingleValues(ints, IntValues{{-1, 2}}); });
    AddSingleValues(ints, IntValues{{0xFFFE, 2}});
    EXPECT_EQ(ints->m_Entries.size(), 1u);

    // 8 + 4 * 16382 = 65536 bytes is one too many; 16381 values fit.
    TypedBlockPtr<int> vectors;
    ExpectDoesNotFit([&] { AddVectorValues(vectors, IntListValues{{1, std::vector<int>(16382)}}); });
    AddVectorValues(vectors, IntListValues{{1, std::vector<int>(16381)}});

    TypedBlockPtr<std::string> texts;
    ExpectDoesNotFit([&] { AddSingleValues(texts, StringValues{{1, std::string(65528, 'x')}}); });
    ExpectDoesNotFit([&] { AddSingleValues(texts, StringValues{{1, std::string("a\0b", 3)}}); });
    AddSingleValues(texts, StringValues{{1, std::string(65526, 'x')}});

    // A key field beyond a byte would be stored cut; 254 and 255 fit.
    ValueBlockExtendedPtr keyed;
    ExpectDoesNotFit([&] { AddDefinedValues(keyed, IntValues{{1, 1}}, SpectrumTypeKey(1, 2, 3, 300)); });
    ExpectDoesNotFit([&] { AddDefinedValues(keyed, IntValues{{1, 1}}, SpectrumTypeKey(256, 2, 3, 4)); });
    EXPECT_FALSE(keyed);
    AddDefinedValues(keyed, IntValues{{1, 1}}, SpectrumTypeKey(255, 254, 254, 255));
    ExpectDoesNotFit([&] { AddDefinedValues(keyed, IntValues{{2, 2}}, SpectrumTypeKey(1, 1, 1, 0x100)); });
    EXPECT_EQ(keyed->m_Entries.size(), 1u);
    EXPECT_EQ(keyed->m_Header.m_Key, (std::array<uint8_t, 4>{255, 254, 255, 254}));

    // At most 65535 entries in one block.
    ValueBlockPtr many;
    AddDefinedValues(many, DoubleValues(65535, {1, 1.0}));
    ExpectDoesNotFit([&] { AddDefinedValues(many, DoubleValues{{1, 1.0}}); });
    EXPECT_EQ(many->m_Entries.size(), 65535u);
}
