// The QEL instrument information, analysis condition and segment condition:
// text assignment, typed value tables, keyed tables with wildcard lookup,
// the key indexes rebuilt from a stored block, and the block round trip.
#include "LayoutTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/objects/AnalysisCondition.h"
#include "formats/qel/objects/InstrumentInfo.h"
#include "formats/qel/objects/SegmentCondition.h"

#include <gtest/gtest.h>

using namespace KORU::OMRA;
using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;

namespace
{

// The wildcard key: 254 in one of the first three fields matches any value there, and the 0 in the
// last field matched request 5 in the tests below. It equals a default-constructed
// SpectrumTypeKey.
const SpectrumTypeKey kAny(254, 254, 254, 0);

// Moves the list into a shared constant object, the form in which the conditions take their
// definitions. An empty list is not the same as a null pointer: it means that no id is defined.
VarTabTypeListPtr Types(VarTabTypeList list)
{
    return std::make_shared<const VarTabTypeList>(std::move(list));
}

} // namespace

// The first text passed to Assign becomes text 3, and the other two move up: "a", "b", "c" are
// read back as "b", "c", "a" in the order text 1, 2, 3. Passing them in getter order would store
// them under the wrong numbers.
TEST(InstrumentInfo, AssignPutsTheTextsInTheirStoredOrder)
{
    CInstrumentInfoImpl info;
    info.Assign({3, 4, "a", "b", "c"});
    std::string text;
    info.GetText1(text);
    EXPECT_EQ(text, "b");
    info.GetText2(text);
    EXPECT_EQ(text, "c");
    info.GetText3(text);
    EXPECT_EQ(text, "a");
    uint32_t number = 0;
    EXPECT_EQ(info.GetNumber1(number), 3u);
    EXPECT_EQ(info.GetNumber2(number), 4u);
    EXPECT_EQ(number, 4u);

    // An emptied text must keep its place in the written block. If it were dropped, text 3 would
    // be read back from the wrong position.
    info.SetText2("");
    CInstrumentInfoImpl back;
    const std::vector<uint8_t> bytes = Written(info.GetRecord());
    CBlockReader in(bytes);
    back.ReadBlock(in);
    back.GetText1(text);
    EXPECT_EQ(text, "b");
    back.GetText2(text);
    EXPECT_EQ(text, "");
    back.GetText3(text);
    EXPECT_EQ(text, "a");
    EXPECT_EQ(back.GetNumber1(number), 3u);
    // A text of 65535 characters is too long for its stored form and is refused with a content
    // exception instead of being cut.
    EXPECT_THROW(info.SetText1(std::string(65535, 't')), COMRAContentException);
}

TEST(AnalysisCondition, TypedValuesAreAppendedAndResetEmptiesUsedTables)
{
    CAnalysisConditionImpl condition;
    // The list starts with a marker entry, so that a getter that leaves it alone can be told from
    // one that empties it. No integer table exists yet, so the marker has to survive.
    IntValues ints{{1, 1}};
    condition.GetIntValues(ints);
    EXPECT_EQ(ints, (IntValues{{1, 1}}));

    // Two adds with the same id 3 give two entries in the order of the calls; the second neither
    // replaces nor merges with the first.
    condition.AddIntValues({{3, 7}});
    condition.AddIntValues({{3, 8}});
    condition.AddStringVectorValues({{5, {"x", ""}}});
    condition.GetIntValues(ints);
    EXPECT_EQ(ints, (IntValues{{3, 7}, {3, 8}}));
    // Single and vector integers share one table. It exists since the adds above but holds no
    // vector entry, so the marker is cleared here, whereas a missing table would have left it.
    IntListValues intVectors{{9, {9}}};
    condition.GetIntVectorValues(intVectors);
    EXPECT_TRUE(intVectors.empty());

    // The block goes through bytes into a second object, which shows that the order of equal ids
    // and the empty string inside a vector survive storage.
    CAnalysisConditionImpl back;
    const std::vector<uint8_t> bytes = Written(condition.GetRecord());
    CBlockReader in(bytes);
    back.ReadBlock(in);
    back.GetIntValues(ints);
    EXPECT_EQ(ints, (IntValues{{3, 7}, {3, 8}}));
    StringListValues texts;
    back.GetStringVectorValues(texts);
    EXPECT_EQ(texts, (StringListValues{{5, {"x", ""}}}));

    // Reset empties the tables in use without removing them. The integer getter therefore clears
    // the list, while the double getter, whose table was never created, leaves its marker in
    // place.
    condition.Reset();
    EXPECT_EQ(condition.GetRecord().m_Head, BlockHead(0x2003));
    condition.GetIntValues(ints);
    EXPECT_TRUE(ints.empty());
    DoubleValues doubles{{1, 1.0}};
    condition.GetDoubleValues(doubles);
    EXPECT_EQ(doubles, (DoubleValues{{1, 1.0}}));
}

TEST(SegmentCondition, KeyedValuesFollowTheirDefinitionsAndWildcards)
{
    // Id 7 is defined as a 32-bit integer. The table is stored under first field 1 with wildcards
    // behind it, so the request (1, 2, 3, 5) finds it.
    CSegmentConditionImpl defined(Types({{7, VarDataType::Int32}}));
    defined.AddKeyedIntValues({{7, 42}}, SpectrumTypeKey(1, 254, 254, 0));
    IntValues out;
    defined.GetKeyedIntValues(out, SpectrumTypeKey(1, 2, 3, 5));
    EXPECT_EQ(out, (IntValues{{7, 42}}));

    // The same table and request, but without a definition for id 7. The key matches and the entry
    // is still dropped, since a definition-typed value is returned just when its id is in the type
    // list.
    CSegmentConditionImpl undefined(Types({}));
    undefined.AddKeyedIntValues({{7, 42}}, SpectrumTypeKey(1, 254, 254, 0));
    out = {{1, 1}};
    undefined.GetKeyedIntValues(out, SpectrumTypeKey(1, 2, 3, 5));
    EXPECT_TRUE(out.empty());

    // No compatible keyed table at all clears the caller's list.
    out = {{1, 1}};
    // The stored first field is 1 and no wildcard, so a request with 0 there finds nothing,
    // although the other three fields would match.
    defined.GetKeyedIntValues(out, SpectrumTypeKey(0, 2, 3, 5));
    EXPECT_TRUE(out.empty());
}

TEST(SegmentCondition, TheMostSpecificCompatibleKeyServesARequest)
{
    // Both tables below carry id 1, so the value returned tells which table was chosen.
    CSegmentConditionImpl segment(Types({{1, VarDataType::Real64}}));
    segment.AddKeyedDoubleValues({{1, 0.5}}, kAny);
    segment.AddKeyedDoubleValues({{1, 1.5}}, SpectrumTypeKey(1, 254, 254, 0));
    struct Case
    {
        SpectrumTypeKey request;
        double expected;
    };
    // Request (1, 2, 3, 4) matches both tables and takes the one with fewer wildcards, 1.5.
    // Request (2, 2, 3, 4) fits the all-wildcard table alone, 0.5. A wildcard in the request
    // matches too, so kAny also reaches the more specific table and gets 1.5, not the table stored
    // under kAny itself.
    const Case cases[] = {
        {SpectrumTypeKey(1, 2, 3, 4), 1.5}, {SpectrumTypeKey(2, 2, 3, 4), 0.5}, {kAny, 1.5}};
    for (const Case& c : cases)
    {
        DoubleValues out;
        segment.GetKeyedDoubleValues(out, c.request);
        // A single entry is expected: the values come from the chosen table alone and are not
        // merged with those of other compatible tables.
        EXPECT_EQ(out, (DoubleValues{{1, c.expected}})) << c.request.PolarityCode;
    }
}

TEST(SegmentCondition, KeyedTypedValuesServeWhenNoDefinedTableMatches)
{
    CSegmentConditionImpl segment(Types({}));
    // Vectors go to the keyed typed table, which needs no definitions. Entry 2 has one value but
    // was added as a vector, and it must stay a vector when read.
    segment.AddKeyedIntVectorValues({{2, {5}}, {3, {1, 2}}}, SpectrumTypeKey(0, 254, 254, 0));
    IntValues singles;
    segment.GetKeyedIntValues(singles, SpectrumTypeKey(0, 1, 1, 1));
    // Vector entries are no single values.
    EXPECT_TRUE(singles.empty());
    IntListValues vectors;
    segment.GetKeyedIntVectorValues(vectors, SpectrumTypeKey(0, 1, 1, 1));
    EXPECT_EQ(vectors, (IntListValues{{2, {5}}, {3, {1, 2}}}));
    // With no compatible table the vector getter leaves the caller's list as it is. This differs
    // from the keyed single integer getter, which clears the list in the same situation.
    vectors = {{9, {}}};
    segment.GetKeyedIntVectorValues(vectors, SpectrumTypeKey(1, 1, 1, 1));
    EXPECT_EQ(vectors, (IntListValues{{9, {}}}));
}

TEST(SegmentCondition, IntegersAndDoublesOfOneKeyShareOneTable)
{
    // The two ids have different types, so that entries in a shared table can be told apart again
    // when they are read.
    CSegmentConditionImpl segment(Types({{1, VarDataType::Int32}, {2, VarDataType::Real64}}));
    const SpectrumTypeKey key(1, 0, 254, 2);
    segment.AddKeyedIntValues({{1, 10}}, key);
    segment.AddKeyedDoubleValues({{2, 2.5}}, key);
    segment.AddKeyedStringValues({{3, "t"}}, SpectrumTypeKey(0, 0, 0, 1));
    // The second add finds the table of the equal key and appends to it. The strings go to a table
    // of their own and do not count here.
    EXPECT_EQ(segment.GetRecord().m_ValueTables.size(), 1u);
    // The marker key must vanish: the list is replaced, not extended.
    std::vector<SpectrumTypeKey> keys{kAny};
    segment.GetSpectrumTypeKeys(keys);
    // The keys of all table kinds come in one list, with fewer wildcards first. The string key has
    // none and precedes the other, which has one 254, although it was added last.
    EXPECT_EQ(keys, (std::vector<SpectrumTypeKey>{SpectrumTypeKey(0, 0, 0, 1), key}));
    IntValues ints;
    // Id 2 stands in the same table but is defined as Real64, so the integer getter skips it.
    segment.GetKeyedIntValues(ints, key);
    EXPECT_EQ(ints, (IntValues{{1, 10}}));
}

TEST(SegmentCondition, PlainValuesPreferTheDefinitionTypedTable)
{
    CSegmentConditionImpl segment(Types({{4, VarDataType::Int32}}));
    // This creates the typed integer table that the code below dereferences. It holds a vector and
    // no single value, so the getter empties the list instead of leaving the marker.
    segment.AddIntVectorValues({{8, {1}}});
    IntValues out{{0, 0}};
    segment.GetIntValues(out);
    EXPECT_EQ(out, (IntValues{}));

    // Typed single integers serve while no definition-typed table exists.
    auto& typed = segment.GetRecord().m_IntTable->m_Entries;
    // The entry is put into the record directly because AddIntValues fills the definition-typed
    // table instead. The second member is the id and the last the values; id 6 has no definition
    // and is still returned.
    typed.push_back({0, 6, 0, 0, 0, {66}});
    segment.GetIntValues(out);
    EXPECT_EQ(out, (IntValues{{6, 66}}));
    // Once the definition-typed table exists it serves alone: the typed entry {6, 66} is still
    // stored but no longer appears in the result.
    segment.AddIntValues({{4, 44}});
    segment.GetIntValues(out);
    EXPECT_EQ(out, (IntValues{{4, 44}}));
}

TEST(SegmentCondition, KeysAreRebuiltFromAStoredBlock)
{
    CSegmentConditionImpl writer(Types({{1, VarDataType::Int32}}));
    // Both integer tables match a request for (1, 2, 3, 4). The wildcard one is added first, so a
    // lookup that took the first match in stored order would give 5 instead of 6.
    writer.AddKeyedIntValues({{1, 5}}, SpectrumTypeKey(1, 254, 254, 0));
    writer.AddKeyedIntValues({{1, 6}}, SpectrumTypeKey(1, 2, 3, 4));
    writer.AddKeyedStringVectorValues({{2, {"s"}}}, SpectrumTypeKey(0, 254, 9, 2));
    writer.AddDoubleValues({{1, 1.0}});
    // Numbers are stored one higher than they are set: own number 2 is read back as 3 below.
    SetOwnNumber(writer, 2);
    writer.SetStartNumber(7);
    const std::vector<uint8_t> bytes = Written(writer.GetRecord());

    // The reader is given its definition list through the constructor. Without id 1 in it the
    // integer tables would be read but yield no values.
    CSegmentConditionImpl reader(Types({{1, VarDataType::Int32}}));
    CBlockReader in(bytes);
    reader.ReadBlock(in);
    EXPECT_EQ(reader.ReadNumberField(), 3u);
    EXPECT_EQ(reader.GetRecord().m_StartNumber, 7u);
    std::vector<SpectrumTypeKey> keys;
    reader.GetSpectrumTypeKeys(keys);
    // The rebuilt list is ordered by specificity, not by storage: no wildcard, then one 254, then
    // two. The string key therefore stands between the two integer keys.
    EXPECT_EQ(keys, (std::vector<SpectrumTypeKey>{SpectrumTypeKey(1, 2, 3, 4), SpectrumTypeKey(0, 254, 9, 2),
                                                  SpectrumTypeKey(1, 254, 254, 0)}));
    IntValues out;
    reader.GetKeyedIntValues(out, SpectrumTypeKey(1, 2, 3, 4));
    EXPECT_EQ(out, (IntValues{{1, 6}}));
    // The exact key (1, 2, 3, 4) does not match here, so the lookup falls back to the wildcard
    // table and its 5.
    reader.GetKeyedIntValues(out, SpectrumTypeKey(1, 5, 5, 5));
    EXPECT_EQ(out, (IntValues{{1, 5}}));
    StringListValues texts;
    // The wildcard in the second field covers the 3, while 9 and 2 match exactly.
    reader.GetKeyedStringVectorValues(texts, SpectrumTypeKey(0, 3, 9, 2));
    EXPECT_EQ(texts, (StringListValues{{2, {"s"}}}));
}

TEST(SegmentCondition, ResetEmptiesTablesButKeepsThem)
{
    CSegmentConditionImpl segment(Types({{1, VarDataType::Int32}}));
    segment.AddKeyedIntValues({{1, 5}}, SpectrumTypeKey(1, 254, 254, 0));
    segment.AddIntValues({{1, 1}});
    // Own number 0 is stored as 1, so the stored 0 expected below comes from Reset and not from
    // this call.
    SetOwnNumber(segment, 0);
    segment.Reset();
    const SegmentConditionBlock& r = segment.GetRecord();
    EXPECT_EQ(r.m_Head, BlockHead(0x2001));
    EXPECT_EQ(r.m_SegmentNumber, 0u);
    // Stops the test if the table is gone, since the next lines index into it. The table stays but
    // loses its entries, and its key bytes become zero, not the wildcard key.
    ASSERT_EQ(r.m_ValueTables.size(), 1u);
    EXPECT_TRUE(r.m_ValueTables[0].m_Entries.empty());
    EXPECT_EQ(r.m_ValueTables[0].m_Header.m_Key, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    ASSERT_TRUE(r.m_ValueTable);
    EXPECT_TRUE(r.m_ValueTable->m_Entries.empty());
    // The index still has its one element, in step with the one table that was kept.
    EXPECT_EQ(segment.GetKeyIndex(CSegmentConditionImpl::ListDefinedValues).size(), 1u);
}

TEST(SegmentCondition, KeysThatDoNotFitTheirBytesAreRefused)
{
    CSegmentConditionImpl segment(Types({}));
    // A key field is stored in one byte, so 300 in the last field and 256 in the first are both
    // out of range. One call aims at the definition-typed tables, the other at the typed double
    // tables.
    EXPECT_THROW(segment.AddKeyedIntValues({{1, 5}}, SpectrumTypeKey(1, 2, 3, 300)), COMRAContentException);
    EXPECT_THROW(segment.AddKeyedDoubleVectorValues({{1, {5.0}}}, SpectrumTypeKey(256, 2, 3, 3)),
                 COMRAContentException);
    // The check has to come before a table or index element is created. Otherwise a refused add
    // would leave an empty table behind, and its key would show up in the key list.
    EXPECT_TRUE(segment.GetRecord().m_ValueTables.empty());
    EXPECT_TRUE(segment.GetRecord().m_DoubleTables.empty());
    std::vector<SpectrumTypeKey> keys;
    segment.GetSpectrumTypeKeys(keys);
    EXPECT_TRUE(keys.empty());
}
