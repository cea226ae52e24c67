// Finding blocks by type and keys, reading them by identifier, and the
// summary cache.
#include "TamrinTestSupport.h"

#include "foundation/TaggedRecord.h"

#include <gtest/gtest.h>

using namespace Tamrin;
using namespace Tamrin::TEST;

namespace
{

// Builds a search for one type. The given keys fill the front of the block and the rest stay
// empty, which demands an empty key in the entry rather than ignoring it. At most five keys fit.
// With matchKeys false the keys play no part.
CTamrin::CSearchOptions Options(uint32_t type, std::initializer_list<CKey> keys, bool matchKeys = true)
{
    CTamrin::CSearchOptions options;
    options.m_bMatchType = true;
    options.m_bMatchKeys = matchKeys;
    options.m_Type = type;
    CKeys all = EmptyKeys();
    size_t i = 0;
    for (const CKey& key : keys)
    {
        all[i++] = key;
    }
    options.m_Keys = CKeyBlock::FromKeys(all);
    return options;
}

// Returns the identifiers in the order found, so that tests can compare the order as well as the
// set.
std::vector<uint32_t> AllIds(CTamrin& tamrin, const CTamrin::CSearchOptions& options)
{
    std::vector<uint32_t> ids;
    tamrin.FindAllIDsOf(options, ids);
    return ids;
}

class ContainerLookupTest : public ::testing::Test
{
protected:
    // Returns just the path; opening is left to CAcquired. Build fills in the identifiers and
    // positions of the blocks, so a test may read them from the writer only after this call.
    std::string Open(CFixtureWriter& writer, const std::string& name = "analysis.kez")
    {
        return WriteFileBytes(m_Dir, name, writer.Build());
    }

    KORU::TEST::CScratchDir m_Dir{"tamrin-lookup"};
    // Collects the container's reports during one test. GoogleTest builds a new fixture object for
    // each test, so reports of one test do not reach the next.
    CRecordingProxy m_Proxy;
};

TEST(ContainerKeyMatchTest, EachKeyKindMatchesItsOwnEntryKeys)
{
    struct Case
    {
        CKey wanted;
        CKey entry;
        bool matches;
    };
    // Empty and zero are different keys: a wanted 0 does not match an empty entry key. The
    // wildcard accepts any value, 0xFFFFFFFF included, but still requires that there is one.
    const Case cases[] = {
        {CKey::Empty(), CKey::Empty(), true},      {CKey::Empty(), CKey::Value(3), false},
        {CKey::Value(3), CKey::Value(3), true},    {CKey::Value(3), CKey::Value(4), false},
        {CKey::Value(0), CKey::Empty(), false},    {WildcardKey, CKey::Value(9), true},
        {WildcardKey, CKey::Empty(), false},       {WildcardKey, CKey::Value(0xFFFFFFFF), true},
    };
    for (const Case& c : cases)
    {
        CTamrin::CSearchOptions options;
        options.m_bMatchKeys = true;
        // The other four keys are empty on both sides and therefore match, which leaves the result
        // to the first key alone.
        options.m_Keys = CKeyBlock::FromKeys({c.wanted, CKey::Empty(), CKey::Empty(), CKey::Empty(), CKey::Empty()});
        const CKeyBlock entry =
            CKeyBlock::FromKeys({c.entry, CKey::Empty(), CKey::Empty(), CKey::Empty(), CKey::Empty()});
        EXPECT_EQ(options.KeysMatch(entry), c.matches)
            << c.wanted.m_bEmpty << c.wanted.m_bWildcard << c.wanted.m_Value << " vs " << c.entry.m_bEmpty
            << c.entry.m_Value;
    }
    // A key block turns back into the keys it was made of; wildcards keep
    // their bit and the default block has all five keys empty.
    const CKeys keys = {CKey::Value(1), CKey::Empty(), WildcardKey, CKey::Value(0), CKey::Empty()};
    EXPECT_EQ(CKeyBlock::FromKeys(keys).GetKeys(), keys);
    // Empty keys set bits 0 to 4 by index and wildcards set bits from 8 on. Keys 1 and 4 are
    // empty, giving 0x12, and key 2 is a wildcard, giving 0x400. Key 3 holds the value 0 and sets
    // nothing.
    EXPECT_EQ(CKeyBlock::FromKeys(keys).m_Flags, 0x412u);
    EXPECT_EQ(CKeyBlock().m_Flags, 0x1Fu);
}

TEST_F(ContainerLookupTest, SearchesWalkEveryMatchOnceInDirectoryAndSessionOrder)
{
    CFixtureWriter writer = StandardFixture();
    CAcquired tamrin(Open(writer));
    const auto& s0 = writer.sessions[0].blocks;
    const auto& s1 = writer.sessions[1].blocks;
    // No type, no keys, no marked entries: every unmarked block.
    const CTamrin::CSearchOptions none;
    // Session 0 comes before session 1, each in directory order. The second block of session 1 is
    // marked and appears only when marked entries are asked for, which makes five.
    EXPECT_EQ(AllIds(*tamrin, none), (std::vector<uint32_t>{s0[0].id, s0[1].id, s0[2].id, s1[0].id}));
    CTamrin::CSearchOptions marked;
    marked.m_bIncludeMarked = true;
    EXPECT_EQ(AllIds(*tamrin, marked).size(), 5u);
    EXPECT_EQ(AllIds(*tamrin, Options(316, {CKey::Value(7), CKey::Value(1), WildcardKey})),
              (std::vector<uint32_t>{s0[1].id, s0[2].id}));
    // The third key is left empty here, while both entries have a value in it, so the search that
    // matched two blocks with a wildcard now finds none.
    EXPECT_TRUE(AllIds(*tamrin, Options(316, {CKey::Value(7), CKey::Value(1)})).empty());
    // With key matching off the empty key block is ignored, and the type alone selects both
    // blocks.
    EXPECT_EQ(AllIds(*tamrin, Options(316, {}, false)).size(), 2u);

    const CTamrin::CDirectory& directory = tamrin->GetSession(0).m_Directory;
    const auto options = Options(316, {CKey::Value(7), WildcardKey, WildcardKey});
    uint32_t id = 0;
    const size_t first = directory.FindFirst(options, nullptr, &id);
    // Places count from 1, which leaves 0 free to mean not found: the block with index 1 is
    // reported as 2.
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(id, s0[1].id);
    const size_t second = directory.FindNext(options, first, nullptr, &id);
    EXPECT_EQ(second, 3u);
    EXPECT_EQ(id, s0[2].id);
    EXPECT_EQ(directory.FindNext(options, second), 0u);
    // Going on from 0 gives 0 and does not start over, so a loop that feeds each result back in
    // comes to an end.
    EXPECT_EQ(directory.FindNext(options, 0), 0u);
}

TEST_F(ContainerLookupTest, SameTypeAndKeysTwiceInOneSession)
{
    CFixtureWriter writer;
    FixtureSession& session = writer.AddSession();
    // Both blocks have the same type and keys; just their identifiers and contents tell them
    // apart, so the search has to have a rule for which one it returns.
    session.blocks.push_back({262, 0, Keys({1}), TextBytes("older"), false, 0});
    session.blocks.push_back({262, 0, Keys({1}), TextBytes("newer"), false, 0});
    CAcquired tamrin(Open(writer));
    const auto exact = Options(262, {CKey::Value(1)});
    // With exact keys the later entry of a session wins, in the directory lookup as well as in the
    // search over the container.
    EXPECT_EQ(tamrin->GetSession(0).m_Directory.LookupKey(exact), session.blocks[1].id);
    EXPECT_EQ(tamrin->FindSingleIDOf(exact, true), session.blocks[1].id);
    // A wildcard search sees both entries and raises for the ambiguity. The last argument decides
    // only what happens when nothing is found, so passing false changes nothing here.
    EXPECT_EQ(CodeOf([&] { tamrin->FindSingleIDOf(Options(262, {WildcardKey}), true); }), 0xC4000039u);
    EXPECT_EQ(CodeOf([&] { tamrin->FindSingleIDOf(Options(262, {WildcardKey}), false); }), 0xC4000039u);
}

TEST_F(ContainerLookupTest, ExactKeysPreferTheOlderSession)
{
    CFixtureWriter writer;
    writer.AddSession().blocks.push_back({262, 0, Keys({1}), TextBytes("first session"), false, 0});
    writer.AddSession().blocks.push_back({262, 0, Keys({1}), TextBytes("second session"), false, 0});
    CAcquired tamrin(Open(writer));
    // Across sessions the order is the reverse of that inside one session: the older session
    // answers first. Whoever changes the lookup has to keep both rules apart.
    EXPECT_EQ(tamrin->FindSingleIDOf(Options(262, {CKey::Value(1)}), true), writer.sessions[0].blocks[0].id);
    EXPECT_EQ(CodeOf([&] { tamrin->FindSingleIDOf(Options(262, {WildcardKey}), true); }), 0xC4000039u);
}

TEST_F(ContainerLookupTest, AbsentBlocks)
{
    CFixtureWriter writer = StandardFixture();
    CAcquired tamrin(Open(writer));
    // With false as the last argument an absent block gives 0, with true it raises 0xC4000038. No
    // block may therefore have the identifier 0.
    EXPECT_EQ(tamrin->FindSingleIDOf(Options(262, {CKey::Value(8)}), false), 0u);
    EXPECT_EQ(CodeOf([&] { tamrin->FindSingleIDOf(Options(262, {CKey::Value(8)}), true); }), 0xC4000038u);
    EXPECT_EQ(tamrin->FindSingleIDOf(Options(281, {WildcardKey}), false), 0u);
    // Reading by identifier has no soft form: 0 and an unknown number raise the same code as a
    // failed search.
    EXPECT_EQ(CodeOf([&] { ContentOf(*tamrin, 0); }), 0xC4000038u);
    EXPECT_EQ(CodeOf([&] { ContentOf(*tamrin, 999); }), 0xC4000038u);
    // A type number this far out is not treated as merely absent. It raises code 1 even though the
    // caller asked for 0 instead of an exception.
    EXPECT_EQ(CodeOf([&] { tamrin->FindSingleIDOf(Options(400, {WildcardKey}), false); }), 1u);
}

TEST_F(ContainerLookupTest, BlockReadsGiveContentRoomAndDigestFlag)
{
    CFixtureWriter writer = StandardFixture();
    Bytes bytes = writer.Build();
    const FixtureBlock& marked = writer.sessions[1].blocks[1];
    const FixtureBlock& text = writer.sessions[0].blocks[0];
    // One stored byte of the first block changed.
    bytes[text.position + 48] ^= 0x20;
    CAcquired tamrin(WriteFileBytes(m_Dir, "flip.kez", bytes));

    // The position goes in as the start of the block and comes back as the start of whatever
    // follows it, so a caller can walk from block to block.
    uint64_t position = marked.position;
    uint32_t type = 0, id = 0, flags = 0, room = 0;
    CKeys keys;
    CBinary content, digest;
    bool ok = false;
    tamrin->GetSession(1).m_Owner.FindSessionFor(marked.id).ReadDataBlockDirect(position, type, id, flags, keys,
                                                                                content, &digest, &ok, &room);
    // After the block's start come 48 header bytes, the 6 bytes of "marked", a 16-byte digest and
    // 100 reserve bytes: 170 bytes in all.
    EXPECT_EQ(position, marked.position + 48 + 6 + 16 + 100u);
    // The room is what the content could grow to in place: 6 bytes used and 100 in reserve.
    EXPECT_EQ(room, 106u);
    EXPECT_EQ(flags, 1u << 27);
    EXPECT_TRUE(ok);

    // The compressed block is inflated; its digest covers the stored bytes.
    EXPECT_EQ(ContentOf(*tamrin, writer.sessions[0].blocks[2].id, &ok), Bytes(3000, 'a'));
    EXPECT_TRUE(ok);

    // Reports made while opening or by the reads above must not enter the count of three below.
    m_Proxy.errors.clear();
    // The changed bit turns the leading a into A. The content is still returned, and only the flag
    // and the reports tell that its digest no longer holds, so callers have to look at the flag.
    EXPECT_EQ(ContentOf(*tamrin, text.id, &ok), TextBytes("Analysis record"));
    EXPECT_FALSE(ok);
    ASSERT_EQ(m_Proxy.errors.size(), 3u);
    EXPECT_EQ(m_Proxy.errors[0], "CTamrin::CSession::ReadDataBlockDirect(): Checksum mismatch for block starting at " +
                                     std::to_string(text.position) + " having type DATABLOCK_DS_ANALYSIS in Tamrin " +
                                     tamrin->GetPath());
    // The two digests follow the message as reports of their own. Just their labels are compared,
    // because the digest bytes come after them.
    EXPECT_EQ(m_Proxy.errors[1].rfind("Read Checksum:     ", 0), 0u);
    EXPECT_EQ(m_Proxy.errors[2].rfind("Calc'ed Checksum:  ", 0), 0u);
}

TEST_F(ContainerLookupTest, SplitReadsCheckTheHeadLength)
{
    CFixtureWriter writer;
    FixtureSession& session = writer.AddSession();
    session.blocks.push_back({3, 0, Keys({}), Bytes{1, 2, 3}, false, 0});
    session.blocks.push_back({3, 0, Keys({1}), Bytes{1, 2, 3, 4}, false, 0});
    session.blocks.push_back({3, 0, Keys({2}), Bytes(500, 9), true, 0});
    CAcquired tamrin(Open(writer));
    uint32_t type = 0, flags = 0;
    CKeys keys;
    CBinary head, tail;
    // A content of 3 bytes cannot fill a head of 4, so the read raises instead of returning a
    // short head.
    EXPECT_EQ(CodeOf([&] { tamrin->ReadDataBlockSplit(session.blocks[0].id, type, flags, keys, head, 4, tail); }),
              0xC4000064u);
    // Exactly 4 bytes is the smallest content allowed: the head takes it all and the tail is
    // empty, which is no error.
    tamrin->ReadDataBlockSplit(session.blocks[1].id, type, flags, keys, head, 4, tail);
    EXPECT_EQ(head.GetCount(), 4u);
    EXPECT_TRUE(tail.IsEmpty());
    // Of 500 bytes 4 go to the head and 496 to the tail. The tail is reused from the read before,
    // so this also shows that it is filled anew.
    tamrin->ReadDataBlockSplit(session.blocks[2].id, type, flags, keys, head, 4, tail);
    EXPECT_EQ(tail.GetCount(), 496u);
    EXPECT_EQ(keys[0], CKey::Value(2));
}

TEST_F(ContainerLookupTest, DamagedBlocksRaiseTheirCodes)
{
    struct Case
    {
        const char* name;
        // Changes the file of the standard fixture.
        std::function<void(Bytes&, const CFixtureWriter&)> damage;
        uint32_t code;
        const char* m1;
    };
    // The codes fall into two groups. 0xC400003C means that the directory entry does not lead to
    // the right block: wrong identifier, failed read or wrong magic. 0xC400003D means that the
    // block was found but its content could not be taken out.
    const Case cases[] = {
        {"entry names another block's position",
         [](Bytes& b, const CFixtureWriter& w) {
             // The first directory entry's position field points at the second block.
             const size_t entries = w.sessions[0].directoryPosition + 48 + 12;
             // The entries start behind the 48-byte block header and 12 bytes of tag, version and
             // count. The entry keeps its identifier while the block at the new position has
             // another, so the read has to compare the two or it would return a different block's
             // content.
             SetU32(b, entries + 4, w.sessions[0].blocks[1].position);
         },
         0xC400003C, "uniqueID mismatch"},
        {"entry points into nothing",
         [](Bytes& b, const CFixtureWriter& w) {
             // The position lies far behind the end of the file. Opening does not follow it, so
             // the error appears only when the block is read.
             SetU32(b, w.sessions[0].directoryPosition + 48 + 12 + 4, 0x7FFFFFFF);
         },
         0xC400003C, "read error"},
        {"block magic broken",
         [](Bytes& b, const CFixtureWriter& w) { SetU32(b, w.sessions[0].blocks[0].position, 0); },
         0xC400003C, "magic mismatch"},
        {"stored length beyond the file",
         [](Bytes& b, const CFixtureWriter& w) { SetU32(b, w.sessions[0].blocks[0].position + 4, 0xFFFFFFFF); },
         0xC400003D, ""},
        {"compressed magic on plain bytes",
         [](Bytes& b, const CFixtureWriter& w) { SetU32(b, w.sessions[0].blocks[0].position, 0xDBDB0BFA); },
         0xC400003D, "decompression failed"},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh writer and file image, so the damage of one case cannot
        // carry over to the next.
        CFixtureWriter writer = StandardFixture();
        Bytes bytes = writer.Build();
        c.damage(bytes, writer);
        // The open stands outside the try block because it has to succeed with every one of these
        // damages.
        CAcquired tamrin(WriteFileBytes(m_Dir, "damaged.kez", bytes));
        try
        {
            ContentOf(*tamrin, writer.sessions[0].blocks[0].id);
            ADD_FAILURE() << c.name << ": no exception";
        }
        catch (const CDSSException& e)
        {
            EXPECT_EQ(e.GetCode(), c.code) << c.name;
            // The text is looked up by handle in the store of the process, which forgets old
            // records as new exceptions are raised, so it is read right here in the handler.
            EXPECT_EQ(CDSSException::GetTexts(e.GetMessageHandle()).m1, c.m1) << c.name;
        }
        // The other blocks stay readable.
        EXPECT_EQ(ContentOf(*tamrin, writer.sessions[1].blocks[0].id), TextBytes("line quick")) << c.name;
    }
}

TEST_F(ContainerLookupTest, SummariesComeFromACollectionBlockOrAreGathered)
{
    CFixtureWriter writer;
    FixtureSession& session = writer.AddSession();
    Bytes collection;
    // A collection is a count followed by its records, each a length and that many bytes: here 2
    // records, "x" with length 1 and "yz" with length 2.
    PutU32(collection, 2);
    PutU32(collection, 1);
    collection.push_back('x');
    PutU32(collection, 2);
    collection.insert(collection.end(), {'y', 'z'});
    // Type 34 holds the ready collection that answers a search for type 32 with the same key. Key
    // 6 has only a single block of type 32, so its summaries have to be gathered.
    session.blocks.push_back({34, 0, Keys({5}), collection, false, 0});
    session.blocks.push_back({32, 0, Keys({6}), TextBytes("single"), false, 0});
    session.blocks.push_back({316, 0, Keys({1, 2, 10}), TextBytes("s10"), false, 0});
    session.blocks.push_back({316, 0, Keys({1, 2, 11}), TextBytes("s11"), false, 0});
    session.blocks.push_back({316, 0, Keys({1, 3, 12}), TextBytes("other"), false, 0});
    CAcquired tamrin(Open(writer));

    // Compares a whole stream: a fixed first word, the number of records, then the records.
    // Comparing all bytes also catches anything left over at the end.
    const auto expectStream = [](const KORU::DRL::GENERIC::CBinary& out, uint32_t count, const Bytes& tail) {
        Bytes expected;
        PutU32(expected, 0xBFA00001);
        PutU32(expected, count);
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(Bytes(out.Data(), out.Data() + out.GetCount()), expected);
    };
    // Starts as true so that the false expected after the first call can only have been written by
    // that call.
    bool filled = true;
    KORU::DRL::GENERIC::CBinary fromCollection;
    EXPECT_EQ(tamrin->GetSummaries(Options(32, {CKey::Value(5)}), fromCollection, filled), 2u);
    EXPECT_FALSE(filled);
    // The first 4 bytes of the collection are its own count. The stream writes the count itself
    // and takes over the records unchanged.
    expectStream(fromCollection, 2, Bytes(collection.begin() + 4, collection.end()));

    KORU::DRL::GENERIC::CBinary gathered;
    EXPECT_EQ(tamrin->GetSummaries(Options(32, {CKey::Value(6)}), gathered, filled), 1u);
    EXPECT_TRUE(filled);
    Bytes single;
    // The length of "single", in the same record form as in a collection; the key of the block is
    // 6 only by coincidence.
    PutU32(single, 6);
    const Bytes text = TextBytes("single");
    single.insert(single.end(), text.begin(), text.end());
    expectStream(gathered, 1, single);

    // Released summaries are gathered again, to the same bytes.
    tamrin->ReleaseSummaries(Options(32, {CKey::Value(6)}));
    KORU::DRL::GENERIC::CBinary again;
    EXPECT_EQ(tamrin->GetSummaries(Options(32, {CKey::Value(6)}), again, filled), 1u);
    EXPECT_TRUE(filled);
    expectStream(again, 1, single);
    // The gathered summaries are now in the cache, so the same search gives the same count without
    // filling anything.
    EXPECT_EQ(tamrin->GetSummaries(Options(32, {CKey::Value(6)}), again, filled), 1u);
    EXPECT_FALSE(filled);

    KORU::DRL::GENERIC::CBinary byKey2;
    // The third key is empty in this search, yet the blocks with 10 and 11 there are both found.
    // Unlike a directory search, summaries of type 316 go by the first two keys, and the block
    // with 3 as second key stays out.
    EXPECT_EQ(tamrin->GetSummaries(Options(316, {CKey::Value(1), CKey::Value(2)}), byKey2, filled), 2u);
    EXPECT_TRUE(filled);

    KORU::DRL::GENERIC::CBinary none;
    // Finding nothing is no error: the stream still has its first word and a count of 0, so a
    // reader needs no special case.
    EXPECT_EQ(tamrin->GetSummaries(Options(32, {CKey::Value(99)}), none, filled), 0u);
    EXPECT_FALSE(filled);
    expectStream(none, 0, {});

    // Type 3 has no summaries, and asking for them raises instead of giving an empty result.
    EXPECT_EQ(CodeOf([&] { tamrin->FillSummaryContainerWith(Options(3, {})); }), 0xC4000002u);
}

TEST_F(ContainerLookupTest, SummariesTellWhetherEveryGatheredDigestHeld)
{
    CFixtureWriter writer;
    FixtureSession& session = writer.AddSession();
    session.blocks.push_back({32, 0, Keys({6}), TextBytes("first"), false, 0});
    session.blocks.push_back({32, 0, Keys({6}), TextBytes("second"), false, 0});
    session.blocks.push_back({32, 0, Keys({7}), TextBytes("third"), false, 0});
    Bytes bytes = writer.Build();
    // Offset 48 is the first content byte, so the block keeps its length and stays readable, but
    // its digest no longer matches.
    bytes[session.blocks[1].position + 48] ^= 0x01;
    CAcquired tamrin(WriteFileBytes(m_Dir, "digests.kez", bytes));
    bool filled = false;
    bool ok = true;
    KORU::DRL::GENERIC::CBinary out;
    // The damaged record is counted and delivered with the other one; one failed digest is enough
    // to clear the flag for the whole call.
    EXPECT_EQ(tamrin->GetSummaries(Options(32, {CKey::Value(6)}), out, filled, &ok), 2u);
    EXPECT_FALSE(ok);
    // The flag is set anew by each call and does not stay false from the damaged key before.
    EXPECT_EQ(tamrin->GetSummaries(Options(32, {CKey::Value(7)}), out, filled, &ok), 1u);
    EXPECT_TRUE(ok);
}

TEST_F(ContainerLookupTest, CollectionCountBeyondItsRecordsIsRefused)
{
    CFixtureWriter writer;
    Bytes collection;
    // The count promises 0x7FFFFFFF records where 5 bytes follow, so it has to be held against the
    // bytes present before anything is sized or looped by it.
    PutU32(collection, 0x7FFFFFFF);
    PutU32(collection, 1);
    collection.push_back('x');
    writer.AddSession().blocks.push_back({34, 0, Keys({5}), collection, false, 0});
    CAcquired tamrin(Open(writer));
    bool filled = false;
    KORU::DRL::GENERIC::CBinary out;
    EXPECT_EQ(CodeOf([&] { tamrin->GetSummaries(Options(32, {CKey::Value(5)}), out, filled); }), 0xC400003Du);
}

TEST(ContainerLayoutTest, PlannedDirectorySizesAndTypeNames)
{
    // The directory gets half its size again as room to grow, but at least 5000 bytes. Both rules
    // meet at 10000, and the half is rounded down: 10001 gets 5000 more and becomes 15001.
    const std::pair<uint64_t, uint64_t> sizes[] = {{0, 5000}, {9998, 14998}, {9999, 14999}, {10000, 15000},
                                                   {10001, 15001}, {20000, 30000}};
    for (const auto& [encoded, stored] : sizes)
    {
        EXPECT_EQ(PlannedDirectorySize(encoded), stored) << encoded;
    }
    // The numbers 26, 266 and 318 each lie one past a named type, so a range that reaches too far
    // shows up here. 0xFFFFFFFF has a name of its own, while 0 is unknown.
    const std::pair<uint32_t, const char*> names[] = {
        {0xFFFFFFFF, "DATABLOCK_NONE"},
        {1, "DATABLOCK_CONTENTS"},
        {5, "DATABLOCK_COMMENT"},
        {25, "DATABLOCK_OLD_STOPMEASUREMENT"},
        {35, "DATABLOCK_OLD_SCANSPECQUICKCOLLECTION"},
        {48, "DATABLOCK_RESULTFILE"},
        {265, "DATABLOCK_DS_ANALYSIS_EXTENSION"},
        {281, "DATABLOCK_DS_METHOD"},
        {297, "DATABLOCK_DS_SAMPLE_VALUE"},
        {317, "DATABLOCK_ANALYSIS_DATA_SUMMARY_COLLECTION"},
        {0, "UNKNOWN (0)"},
        {26, "UNKNOWN (26)"},
        {266, "UNKNOWN (266)"},
        {318, "UNKNOWN (318)"},
    };
    for (const auto& [type, name] : names)
    {
        EXPECT_EQ(BlockTypeName(type), name);
    }
}

} // namespace
