// The KEZ decoders on their own: records by version, the exception
// translation, profile blocks, item lists and precursor forms, and the
// codings of the quick information.
#include "KezTestSupport.h"

#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/DataAccessException.h"
#include "formats/kez/KezHandler.h"
#include "formats/kez/KezReadQuickInfo.h"
#include "formats/kez/KezReadSpectrum.h"
#include "formats/kez/KezRecords.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <functional>

using namespace KORU::OMRA;
using namespace KORU::OMRA::KEZ;
using namespace KORU::OMRA::KEZ::TEST;

namespace
{

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CKezEnvironment);

// The data-access code an exception turns into, 0 for none, 1 for another
// exception.
uint32_t TranslatedCode(const std::function<void()>& fn)
{
    try
    {
        try
        {
            fn();
        }
        catch (...)
        {
            TranslateCurrentException();
        }
    }
    catch (const COMRABaseException& e)
    {
        return e.GetCode();
    }
    catch (...)
    {
        return 1;
    }
    return 0;
}

template <typename Record> Record Decode(const Bytes& bytes)
{
    G::IHeapBinary stream(bytes.data(), bytes.size());
    Record record;
    stream >> record;
    return record;
}

G::CBinary Binary(const Bytes& bytes)
{
    G::CBinary out;
    out.Write(bytes.data(), bytes.size());
    return out;
}

TEST(KezRecordTest, AnalysisRecordFieldsFollowTheVersion)
{
    CKezFixture fixture;
    fixture.analysisVersion = G::CVersionNumber(1, 0);
    const CAnalysisDataEntry old = Decode<CAnalysisDataEntry>(fixture.AnalysisRecord());
    EXPECT_EQ(old.m_AcquisitionState, 10u);
    EXPECT_EQ(old.m_Field18, 0xFFFFFFFFu);
    EXPECT_EQ(old.m_Field32, 0xFFFFFFFFu);
    EXPECT_EQ(old.m_RegistrationRef2, 62u);
    EXPECT_FALSE(old.m_DateTime.IsOffsetKnown());

    fixture.analysisVersion = G::CVersionNumber(2, 1);
    fixture.analysisState = 2;
    const CAnalysisDataEntry current = Decode<CAnalysisDataEntry>(fixture.AnalysisRecord());
    EXPECT_EQ(current.m_AcquisitionState, 2u);
    EXPECT_EQ(current.m_Field18, 0u);
    EXPECT_TRUE(current.m_DateTime.IsOffsetKnown());
}

TEST(KezRecordTest, VersionsOutsideTheAcceptedOnesFailWithTheirCodes)
{
    const auto head = [](const char* name, uint16_t major, uint16_t minor) {
        return Record([&](G::OHeapBinary& out) {
            G::Write(out, G::CMagicNumber(name));
            G::Write(out, G::CVersionNumber(major, minor));
        });
    };
    struct Case
    {
        const char* what;
        std::function<void()> decode;
        uint32_t code;
    };
    const Case cases[] = {
        {"instrument 2.1", [&] { Decode<CInstrumentDataEntry>(head("CInstrumentDataEntry", 2, 1)); }, 6},
        {"method 2.0", [&] { Decode<CMethodDataEntry>(head("CMethodDataEntry", 2, 0)); }, 7},
        {"sample 3.0", [&] { Decode<CSampleDataEntry>(head("CSampleDataEntry", 3, 0)); }, 7},
        {"user with the sample's tag", [&] { Decode<CUserEntry>(head("CSampleDataEntry", 1, 0)); }, 7},
        {"registration cut after its head", [&] { Decode<CRegistrationEntry>(head("CRegistrationEntry", 1, 0)); }, 6},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TranslatedCode(c.decode), c.code) << c.what;
    }
    try
    {
        Decode<CMethodDataEntry>(head("CMethodDataEntry", 2, 0));
    }
    catch (const G::CDrlSuppException& e)
    {
        EXPECT_NE(e.GetMessage().find("Found illegal magic number while reading MethodDataEntryFound"),
                  std::string::npos);
    }
}

TEST(KezRecordTest, OlderMethodAndSampleRecordsKeepTheirDefaults)
{
    const Bytes method30 = Record([](G::OHeapBinary& out) {
        G::Write(out, G::CMagicNumber("CMethodDataEntry"));
        G::Write(out, G::CVersionNumber(3, 0));
        for (int i = 0; i < 3; ++i)
            G::Write(out, uint32_t{1});
        G::Write(out, std::string());
        G::Write(out, std::string("M"));
        G::Write(out, G::CDateTime());
        for (int i = 0; i < 4; ++i)
            G::Write(out, uint32_t{1});
        G::Write(out, std::string());
        G::Write(out, uint32_t{1});
        for (int i = 0; i < 4; ++i) // three, then field 17
            G::Write(out, true);
        for (int i = 0; i < 6; ++i)
            G::Write(out, uint32_t{6});
    });
    const CMethodDataEntry method = Decode<CMethodDataEntry>(method30);
    EXPECT_FALSE(method.m_Flag16);
    EXPECT_TRUE(method.m_Flag17);
    EXPECT_EQ(method.m_Fields18To23[5], 6u);

    const Bytes sample20 = Record([](G::OHeapBinary& out) {
        G::Write(out, G::CMagicNumber("CSampleDataEntry"));
        G::Write(out, G::CVersionNumber(2, 0));
        G::Write(out, uint32_t{1});
        G::Write(out, uint32_t{2});
        G::Write(out, std::string("S"));
        for (int i = 0; i < 4; ++i)
            G::Write(out, uint32_t{9});
    });
    const CSampleDataEntry sample = Decode<CSampleDataEntry>(sample20);
    EXPECT_EQ(sample.m_Name, "S");
    EXPECT_FALSE(sample.m_DateTime.IsValid());
    EXPECT_EQ(sample.m_Fields8To11[0], 0xFFFFFFFFu);
    EXPECT_EQ(sample.m_Field13, 9u);
}

TEST(KezTranslationTest, ExceptionsBecomeDataAccessCodes)
{
    struct Case
    {
        const char* what;
        std::function<void()> raise;
        uint32_t code;
    };
    const Case cases[] = {
        {"wrong magic", [] { throw G::CDrlSuppException(25, "x"); }, 7},
        {"other support code", [] { throw G::CDrlSuppException(32, "x"); }, 6},
        {"not a container", [] { throw Tamrin::CDSSException(0xC4000040, "p", KORU_DRL_HERE); }, 133},
        {"other container code", [] { throw Tamrin::CDSSException(0xC4000038, KORU_DRL_HERE); }, 6},
        {"instrument information", [] { throw KORU::CInstrumentInformationException(1, "bad"); }, 304},
        {"file failure", [] { throw Tamrin::CMFCException(nullptr, KORU_DRL_HERE); }, 6},
        {"data-access exception passes", [] { throw COMRAContentException(144, "f", 1, "t"); }, 144},
        {"other standard exception passes", [] { throw std::runtime_error("x"); }, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TranslatedCode(c.raise), c.code) << c.what;
    }
}

TEST(KezProfileTest, ZeroRunAndPlainBlocks)
{
    struct Case
    {
        const char* what;
        bool zeroRun;
        int32_t first, last;
        std::vector<int32_t> words;
        std::vector<double> intensities;
    };
    const Case cases[] = {
        {"runs", true, 100, 103, {5, -102, 7}, {5, 0, 7, 0}},
        {"words end early", true, 100, 104, {1, 2}, {1, 2, 0, 0, 0}},
        {"jump back only moves", true, 100, 103, {1, 2, -100, 9}, {9, 2, 0, 0}},
        {"jump beyond the last point is clamped", true, 100, 103, {1, -5000, -100, 4}, {4, 0, 0, 0}},
        {"jump before the first point is clamped", true, 100, 102, {-1, 6}, {6, 0, 0}},
        {"plain", false, 0, 2, {4, 5, 6, 7}, {4, 5, 6}},
    };
    for (const Case& c : cases)
    {
        KezSpectrum s;
        s.zeroRun = c.zeroRun;
        s.first = c.first;
        s.last = c.last;
        s.words = c.words;
        const G::CBinary block = Binary(ProfileBytes(s));
        const ProfileLayout layout = CheckProfileBlock(block);
        std::vector<double> masses;
        std::vector<double> intensities;
        ProfileMasses(layout, masses);
        DecodeProfileIntensities(block, layout, intensities);
        EXPECT_EQ(intensities, c.intensities) << c.what;
        EXPECT_EQ(masses.size(), c.intensities.size()) << c.what;
        EXPECT_EQ(layout.m_First, c.first) << c.what;
    }
}

TEST(KezProfileTest, InconsistentBlocksAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(KezSpectrum&, Bytes&)> change;
        uint32_t code;
    };
    const auto setAt = [](Bytes& b, size_t at, uint32_t v) { Tamrin::TEST::SetU32(b, at, v); };
    const Case cases[] = {
        {"plain with too few words", [](KezSpectrum&, Bytes& b) { Tamrin::TEST::SetU32(b, 4, 0); }, 100},
        {"last before first", [&](KezSpectrum&, Bytes& b) { setAt(b, 84, 99); }, 100},
        {"more points than allowed", [&](KezSpectrum&, Bytes& b) { setAt(b, 84, 100 + (1u << 25)); }, 100},
        {"total beyond the block", [&](KezSpectrum&, Bytes& b) { setAt(b, 0, 0x7FFFFFFF); }, 100},
        {"negative variable length", [&](KezSpectrum&, Bytes& b) { setAt(b, 48, 0xFFFFFFFF); }, 100},
        {"variable part beyond the total", [&](KezSpectrum&, Bytes& b) { setAt(b, 48, 1000); }, 100},
        {"cut header", [&](KezSpectrum&, Bytes& b) { b.resize(60); }, 100},
        {"more words than points", [&](KezSpectrum&, Bytes& b) { setAt(b, 84, 100); }, 100},
        {"calibration argument 0", [&](KezSpectrum&, Bytes& b) { setAt(b, 72, 0); }, 66},
        {"negative calibration argument", [&](KezSpectrum&, Bytes& b) { setAt(b, 72, 0xFFFFFF00); }, 66},
    };
    for (const Case& c : cases)
    {
        KezSpectrum s;
        s.first = 100;
        s.last = 103;
        s.words = {1, 2, 3};
        Bytes bytes = ProfileBytes(s);
        c.change(s, bytes);
        EXPECT_EQ(TranslatedCode([&] { CheckProfileBlock(Binary(bytes)); }), c.code) << c.what;
    }
}

TEST(KezItemTest, ValueItemsPrecursorFormsAndFraming)
{
    const ParameterTypeMap types = {{1, ParameterFloat}, {2, ParameterInteger}};
    FloatValueList floats;
    IntValueList integers;
    const Bytes values = ValueItem({{1, 0x3F800000}, {2, 7}, {3, 9}});
    ReadVariableValues(CKezBlock(values.data(), values.size(), "t"), floats, integers, types);
    EXPECT_EQ(floats, (FloatValueList{{1, 1.0}}));
    EXPECT_EQ(integers, (IntValueList{{2, 7}}));

    Bytes zeroFirst = values;
    zeroFirst[0] = 0;
    zeroFirst[1] = 0;
    ReadVariableValues(CKezBlock(zeroFirst.data(), zeroFirst.size(), "t"), floats, integers, types);
    EXPECT_TRUE(floats.empty() && integers.empty());

    Bytes hugeCount = values;
    Tamrin::TEST::SetU32(hugeCount, 8, 0x7FFFFFFF);
    EXPECT_EQ(TranslatedCode([&] {
                  ReadVariableValues(CKezBlock(hugeCount.data(), hugeCount.size(), "t"), floats, integers, types);
              }),
              100u);

    struct Case
    {
        const char* what;
        uint16_t form;
        std::vector<float> floats;
        int32_t count;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"four with zeros", 0xBFA0, {500.5f, 0.0f, 700.0f, 0.0f}, -1, {500.5}},
        {"four full", 0xBFA0, {1, 2, 3, 4}, -1, {1, 2, 3, 4}},
        {"counted, none", 0xBFA1, {}, 0, {}},
        {"counted", 0xBFA1, {300.25f, 400.5f}, 2, {300.25, 400.5}},
        {"other form", 0xBFA2, {1, 2, 3, 4}, -1, {}},
    };
    for (const Case& c : cases)
    {
        Bytes body;
        PutU16(body, 0);
        PutU16(body, c.form);
        if (c.count >= 0)
        {
            PutU32(body, 0);
            PutI32(body, c.count);
        }
        for (const float f : c.floats)
        {
            PutF32(body, f);
        }
        const Bytes item = Item(10, body);
        EXPECT_EQ(ReadPrecursorItem(CKezBlock(item.data(), item.size(), "t")), c.expected) << c.what;
    }
    Bytes overCount;
    PutU16(overCount, 0);
    PutU16(overCount, 0xBFA1);
    PutU32(overCount, 0);
    PutI32(overCount, 1000);
    const Bytes bad = Item(10, overCount);
    EXPECT_EQ(TranslatedCode([&] { ReadPrecursorItem(CKezBlock(bad.data(), bad.size(), "t")); }), 100u);
}

// The table keeps stored records and decodes one when it is asked for: each
// record, of every version and with lists of any length, reads as decoding
// it directly at its position does; decoded records come first.
TEST(KezSpectrumTableTest, StoredRecordsDecodeOnRequestAsDirectDecoding)
{
    for (const uint32_t version : {0xBFA00001u, 0xBFA00003u, 0xBFA00005u})
    {
        std::vector<G::CBinary> records;
        for (uint32_t k = 0; k < 4; ++k)
        {
            KezSpectrum s;
            s.number = 10 + k;
            s.time32 = 1000 * k;
            s.time64 = 7000ull * k;
            s.listA = std::vector<float>(k, 500.5f);
            s.listB = std::vector<float>(k + 2, static_cast<float>(k));
            records.push_back(Binary(SpectrumRecordBytes(s, version)));
        }
        const auto v = static_cast<int32_t>(version);
        SpectrumTable table;
        table.AssignStored(records, v, 5, 6, 7);
        ASSERT_EQ(table.size(), records.size());
        size_t position = 0;
        for (const OMRAQuickInfo record : table)
        {
            const OMRAQuickInfo direct =
                DecodeSpectrumRecord(records[position], v, static_cast<uint32_t>(position), 5, 6, 7);
            EXPECT_EQ(record.m_Values.m_SpectrumNumber, direct.m_Values.m_SpectrumNumber) << position;
            EXPECT_EQ(record.m_Values.m_RetentionTime, direct.m_Values.m_RetentionTime) << position;
            EXPECT_EQ(record.m_Values.m_ListA, direct.m_Values.m_ListA) << position;
            EXPECT_EQ(record.m_Values.m_ListB, direct.m_Values.m_ListB) << position;
            EXPECT_EQ(record.m_Values.m_Value7, direct.m_Values.m_Value7) << position;
            EXPECT_EQ(record.m_ModuleId, 7u);
            EXPECT_EQ(record.m_FlagC, direct.m_FlagC);
            ++position;
        }
        EXPECT_EQ(position, records.size());
    }

    SpectrumTable mixed;
    OMRAQuickInfo decoded;
    decoded.m_Values.m_SpectrumNumber = 99;
    mixed.push_back(decoded);
    KezSpectrum s;
    s.number = 3;
    mixed.AssignStored({Binary(SpectrumRecordBytes(s, 0xBFA00005u))}, static_cast<int32_t>(0xBFA00005u), 0, 0, 0);
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed.front().m_Values.m_SpectrumNumber, 99u);
    EXPECT_EQ(mixed[1].m_Values.m_SpectrumNumber, 3u);
    mixed.clear();
    EXPECT_TRUE(mixed.empty());

    SpectrumTable none;
    none.AssignStored({}, static_cast<int32_t>(0xBFA00005u), 0, 0, 0);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.begin(), none.end());
}

TEST(KezQuickInfoTest, CodingsAndAvailability)
{
    auto table = std::make_shared<SpectrumTable>();
    const std::vector<std::vector<double>> lists = {
        {0, 0, 0.6, 2.7, 1.5}, {0, 0, 1.4, 3.5}, {0, 0, -0.4}, {0, 0, 2.0}, {}};
    for (size_t i = 0; i < lists.size(); ++i)
    {
        OMRAQuickInfo record;
        record.m_Values.m_SpectrumNumber = static_cast<uint32_t>(i + 1);
        record.m_Values.m_ListB = lists[i];
        record.m_Values.m_ListA = std::vector<double>(i % 3, 500.0);
        record.m_FlagsB[1] = 1;
        table->push_back(record);
    }
    CKezReadQuickInfo quick(table, "/nonexistent-folder");
    std::vector<int32_t> polarities, scanModes, levels;
    std::vector<double> conditions;
    quick.GetIonPolarities(polarities);
    quick.GetScanModes(scanModes);
    quick.GetHighResolutionMasses(conditions);
    quick.GetMSLevels(levels);
    EXPECT_EQ(polarities, (std::vector<int32_t>{1, 1, 0, 255, 255}));
    EXPECT_EQ(scanModes, (std::vector<int32_t>{3, 255, 255, 255, 255}));
    EXPECT_EQ(conditions, (std::vector<double>{1.5, 0, 0, 0, 0}));
    EXPECT_EQ(levels, (std::vector<int32_t>{1, 2, 3, 1, 2}));
    EXPECT_EQ(quick.HasMeasurementIntervals(), 0u); // flags A are not set
    EXPECT_EQ(quick.HasMSLevels(), 2u);
    EXPECT_EQ(quick.HasMsMsRecords(), 0u);
    int32_t code = 0;
    MsMsCodePair a, b;
    EXPECT_EQ(quick.GetMsMsHeader(code, a, b, 4), 0u);

    CKezReadQuickInfo empty(std::make_shared<SpectrumTable>(), "/nonexistent-folder");
    EXPECT_EQ(empty.GetNumberOfEntries(), 0u);
    EXPECT_EQ(empty.HasRetentionTimes(), 2u);
    EXPECT_EQ(empty.HasSumIntensities(), 2u);
    EXPECT_EQ(empty.HasIonPolarities(), 0u);
    EXPECT_EQ(empty.HasMSLevels(), 0u);
}

} // namespace
