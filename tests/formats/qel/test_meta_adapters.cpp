#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "formats/qel/adapters/QelReadMetaAdapters.h"

#include <gtest/gtest.h>

#include <functional>

namespace KORU::OMRA::QEL
{
namespace
{

// Returns 0 when nothing is thrown, which matches no expected code, and leaves the text empty.
// Exceptions of other classes pass through to the test framework.
uint32_t RefusalCode(const std::function<void()>& make, std::string& text)
{
    try
    {
        make();
    }
    catch (const COMRAContentException& e)
    {
        text = e.what();
        return e.GetCode();
    }
    return 0;
}

TEST(QelMetaAdapters, EmptyObjectsAreRefusedWithTheConstructorsName)
{
    const struct
    {
        std::function<void()> make;
        uint32_t code;
        const char* text;
    } cases[] = {
        {[] { CQelReadAcqDataMetaInfo a(nullptr); }, 144, "CQelReadAcqDataMetaInfo::CQelReadAcqDataMetaInfo"},
        {[] { CQelReadInstrumentInfo a(nullptr); }, 147, "CQelReadInstrumentInfo::CQelReadInstrumentInfo"},
        {[] { CQelReadAcquiredDataParameter a(nullptr); }, 148,
         "CQelReadAcquiredDataParameter::CQelReadAcquiredDataParameter"},
        {[] { CQelReadSegment a(nullptr); }, 145, "CQelReadSegment::CQelReadSegment"},
    };
    for (const auto& c : cases)
    {
        std::string text;
        EXPECT_EQ(RefusalCode(c.make, text), c.code);
        EXPECT_EQ(text, c.text);
    }
}

TEST(QelMetaAdapters, TimeStampFrequencyFromTheBase)
{
    // The ticks are 1000000 divided by the base without remainder: 3 gives 333333 and 999999 gives
    // 1. Base 0 and base 1000000 are answered with all bits set and status 0.
    const struct
    {
        uint32_t base;
        uint32_t ticks;
        uint32_t status;
    } cases[] = {
        {0, 0xFFFFFFFFu, 0}, {1, 1000000, 2}, {3, 333333, 2}, {999999, 1, 2}, {1000000, 0xFFFFFFFFu, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.base);
        CQelReadAcqDataMetaInfo meta(std::make_shared<CAnalysisMetaInfoImpl>(c.base));
        // The preset 5 must be overwritten in the status 0 cases too.
        uint32_t ticks = 5;
        EXPECT_EQ(meta.GetTimeStampsPerSecond(ticks), c.status);
        EXPECT_EQ(ticks, c.ticks);
    }
}

TEST(QelMetaAdapters, TextsDateAndFamilyFollowTheStatusRule)
{
    // The test keeps the object and changes it after the adapter is built. The adapter shares it,
    // so the new values are seen at once.
    auto object = std::make_shared<CAnalysisMetaInfoImpl>(1);
    CQelReadAcqDataMetaInfo meta(object);
    std::string text = "kept";
    // The two calls differ on a missing value: the date call leaves the text alone, the name call
    // empties it.
    EXPECT_EQ(meta.GetAcquisitionDateTime(text), 0u);
    EXPECT_EQ(text, "kept") << "no acquisition date";
    EXPECT_EQ(meta.GetAnalysisName(text), 0u);
    EXPECT_TRUE(text.empty());
    object->SetAnalysisName("x");
    EXPECT_EQ(meta.GetAnalysisName(text), 2u);
    EXPECT_EQ(text, "x");

    ASSERT_TRUE(object->SetAcquisitionDateTime("2024-03-05T10:20:30.250+01:00"));
    EXPECT_EQ(meta.GetAcquisitionDateTime(text), 2u);
    // Only the first 23 characters are compared, up to the milliseconds, so the form of the UTC
    // offset does not matter here.
    EXPECT_EQ(text.substr(0, 23), "2024-03-05T10:20:30.250");

    InstrumentFamilyRecord family;
    // The low 16 bits decide the status. With 0 there the family counts as not given, although the
    // upper half is set; with 3 the status becomes 2.
    family.m_First = 0x00050000u; // second code set, type code 0
    object->SetInstrumentFamily(family);
    InstrumentFamilyRecord out;
    EXPECT_EQ(meta.GetInstrumentFamily(out), 0u);
    family.m_First = 0x00050003u;
    object->SetInstrumentFamily(family);
    EXPECT_EQ(meta.GetInstrumentFamily(out), 2u);
    EXPECT_EQ(out.m_First & 0xFFFFu, 3u);
}

// A segment that holds int values for one spectrum type.
class CKeyedSegment : public CSegmentConditionImpl
{
public:
    CKeyedSegment() : CSegmentConditionImpl(nullptr) {}
    void GetKeyedIntValues(IntValues& out, const SpectrumTypeKey& key) override
    {
        // Clears first, so an unknown key yields an empty collection and not the old one.
        out.clear();
        if (key == kKey)
        {
            out = {{7, 42}};
        }
    }
    void GetSpectrumTypeKeys(std::vector<SpectrumTypeKey>& out) override { out = {kKey}; }

    const SpectrumTypeKey kKey{0, 1, 2, 1};
};

TEST(QelMetaAdapters, SegmentValuesWithAndWithoutSpectrumType)
{
    CQelReadSegment plain(std::make_shared<CSegmentConditionImpl>(nullptr));
    std::vector<SpectrumTypeKey> keys;
    EXPECT_EQ(plain.GetSegmentEntries(keys), 0u);
    IntValues values{{1, 1}};
    EXPECT_EQ(plain.GetIntValuesFor(values, SpectrumTypeKey(0, 1, 2, 1)), 0u);
    EXPECT_TRUE(values.empty()) << "no block of the key: the collection is emptied";

    CQelReadSegment keyed(std::make_shared<CKeyedSegment>());
    EXPECT_EQ(keyed.GetSegmentEntries(keys), 2u);
    ASSERT_EQ(keyed.GetIntValuesFor(values, SpectrumTypeKey(0, 1, 2, 1)), 2u);
    EXPECT_EQ(values, (IntValues{{7, 42}}));
    // This key differs from the stored one in its first field alone, and that is enough to find
    // nothing.
    EXPECT_EQ(keyed.GetIntValuesFor(values, SpectrumTypeKey(1, 1, 2, 1)), 0u);
}

// A failing object call is logged and reaches the caller as its own class.
class CFailingInstrument : public READ::IInstrumentInfo
{
public:
    void GetText1(std::string&) override { throw COMRAContentException(9, "here", 1, "broken"); }
    void GetText2(std::string& out) override { out = "model"; }
    void GetText3(std::string& out) override { out.clear(); }
    // Returns the number itself, as the output and as the result. The adapter hands that result
    // on, so the test expects 11 and not a status.
    uint32_t GetNumber1(uint32_t& out) override { return out = 11; }
    uint32_t GetNumber2(uint32_t& out) override { return out = 0; }
};

TEST(QelMetaAdapters, InstrumentCallsAreForwarded)
{
    CQelReadInstrumentInfo adapter(std::make_shared<CFailingInstrument>());
    std::string text;
    // The exception has to keep its class on the way through the adapter.
    EXPECT_THROW(adapter.GetText1(text), COMRAContentException);
    EXPECT_EQ(adapter.GetText2(text), 2u);
    EXPECT_EQ(text, "model");
    EXPECT_EQ(adapter.GetText3(text), 0u);
    uint32_t number = 0;
    EXPECT_EQ(adapter.GetNumber1(number), 11u);
    EXPECT_EQ(number, 11u);
}

} // namespace
} // namespace KORU::OMRA::QEL
