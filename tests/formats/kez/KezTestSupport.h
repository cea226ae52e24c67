// Test support of the KEZ reader: a fixture writer that lays out a KEZ
// analysis folder on top of the container fixture writer: data-manager
// records, variable table, acquisition method, spectrum records, profile
// and line blocks, and an "extension.qel" with MS/MS items.
#pragma once

#include "../kez/container/TamrinTestSupport.h"

#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/MsMsPrecursor.h"
#include "formats/qel/AcquisitionFile.h"
#include "formats/qel/BlockView.h"
#include "formats/qel/QELRecords.h"
#include "foundation/DateTime.h"
#include "foundation/TaggedRecord.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace KORU::OMRA::KEZ::TEST
{

using Tamrin::TEST::Bytes;
using Tamrin::TEST::CFixtureWriter;
using Tamrin::TEST::FixtureBlock;
using Tamrin::TEST::FixtureSession;
using Tamrin::TEST::Keys;
using Tamrin::TEST::PutU32;
namespace G = KORU::DRL::GENERIC;

// The calibration-interface classes and the compatibility factory the
// reader makes its transformators with.
class CKezEnvironment : public ::testing::Environment
{
public:
    // Google Test calls this once before the first test, provided that the test program has
    // registered the environment.
    void SetUp() override
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        KORU::OMRA::RegisterInternalTransformatorFactories();
    }
};

// Typed-stream bytes of a record written by fn.
template <typename Fn> Bytes Record(Fn&& fn)
{
    // The bytes are copied into the result because the stream that owns them ends with this
    // function.
    G::OHeapBinary out;
    fn(out);
    return Bytes(out.Data(), out.Data() + out.GetCount());
}

inline void PutF32(Bytes& out, float value)
{
    // The bit pattern is copied, not the number converted: 1.0f is stored as 0x3F800000, not as 1.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

inline void PutI32(Bytes& out, int32_t value)
{
    PutU32(out, static_cast<uint32_t>(value));
}

inline void PutU16(Bytes& out, uint16_t value)
{
    // The low byte comes first, so 0x1234 is stored as 34 12.
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// One tagged item: 16-bit size, 16-bit tag, then the body.
inline Bytes Item(uint16_t tag, const Bytes& body)
{
    Bytes out;
    // The size includes the four bytes of size and tag. A body of 24 bytes gives 28, and a body
    // may have at most 65531 bytes for the size to fit its 16 bits.
    PutU16(out, static_cast<uint16_t>(4 + body.size()));
    PutU16(out, tag);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Item 8: 4 unused bytes, count, pairs {key, value bits}.
inline Bytes ValueItem(const std::vector<std::pair<uint32_t, uint32_t>>& pairs)
{
    // The body takes 8 bytes plus 8 for each pair. Two pairs make a body of 24 bytes and an item
    // of 28; no pairs still make a valid item of 12 bytes with a count of 0.
    Bytes body(4, 0);
    PutI32(body, static_cast<int32_t>(pairs.size()));
    for (const auto& [key, value] : pairs)
    {
        PutU32(body, key);
        PutU32(body, value);
    }
    return Item(8, body);
}

inline uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// One variable of the table. Its key is what the pairs of a value item refer to, both in the
// acquisition method and in a line block.
struct VarTabEntry
{
    uint32_t key;
    uint32_t type; // 1 float, 2 integer, other: no definition
    std::string name;
    std::string secondName;
    std::string group;
    std::string unit;
    // The two lists run in parallel: the text for enumValues[i] is enumTexts[i], so "1" stands for
    // "ESI" in the fixture's first entry.
    std::vector<std::string> enumValues;
    std::vector<std::string> enumTexts;
};

inline Bytes VarTabBytes(const std::vector<VarTabEntry>& entries)
{
    // Collects each group name once, in order of first use. Entries then store the index of their
    // group instead of its name: in the fixture's default table "Source" is 0 and "Other" is 1.
    std::vector<std::string> groups;
    for (const auto& e : entries)
    {
        if (std::find(groups.begin(), groups.end(), e.group) == groups.end())
        {
            groups.push_back(e.group);
        }
    }
    return Record(
        [&](G::OHeapBinary& out)
        {
            G::Write(out, G::CMagicNumber("CGenericVarTab"));
            G::Write(out, G::CVersionNumber(1, 1));
            G::WriteTextArray(out, groups);
            G::Write(out, static_cast<uint32_t>(entries.size()));
            for (const auto& e : entries)
            {
                G::Write(out, e.key);
                G::Write(out, e.type);
                // The second name is written ahead of the name, the reverse of their order in
                // VarTabEntry.
                G::Write(out, e.secondName);
                G::Write(out, e.name);
                // The search cannot fail, because the loop above has put the group of each entry
                // into the list.
                G::Write(out, static_cast<uint16_t>(std::find(groups.begin(), groups.end(), e.group) - groups.begin()));
                G::Write(out, e.unit);
                G::Write(out, std::string("%.2f"));
                G::Write(out, std::string());
                G::WriteTextArray(out, e.enumValues);
                G::WriteTextArray(out, e.enumTexts);
                // Each entry closes with four variable-value records that hold a code and no value
                // after it. They belong to the entry's layout, so leaving them out would shift the
                // entries that follow.
                for (int i = 0; i < 4; ++i)
                {
                    G::Write(out, G::CMagicNumber("CVariableVal"));
                    G::Write(out, G::CVersionNumber(1, 1));
                    G::Write(out, uint32_t{5});
                }
            }
        });
}

// One spectrum as the fixture sees it. It always yields a spectrum record, a profile block if
// words is not empty and a line block if hasLine is set, so a test picks its combination by
// filling in fields.
struct KezSpectrum
{
    uint32_t number = 1;
    uint32_t time32 = 0;
    uint64_t time64 = 0;
    // How many of these reach the record depends on its version: the first in each version, those
    // at 1 to 4 from 0xBFA00002 on, and the one at 5 from 0xBFA00003 on.
    float values[7] = {10, 100, 900, 0, 55, 44, 0};
    uint32_t value7 = 3;
    std::vector<float> listA;
    std::vector<float> listB;
    // Profile: empty words means no profile block.
    bool zeroRun = true;
    // Both ends count: a plain profile from 0 to 2 has three words.
    int32_t first = 1000;
    int32_t last = 1003;
    int32_t profileArgument = 1000000000;
    std::vector<int32_t> words;
    // Number of zero bytes placed between the 96-byte head of the profile block and its words.
    uint32_t variableLength = 8;
    // Line: no block when hasLine is false.
    bool hasLine = false;
    float lineArgument = 1e9f;
    std::vector<std::pair<float, float>> peaks;
    Bytes lineItems;
};

// A spectrum record of version v (0xBFA00001 to 0xBFA00005).
inline Bytes SpectrumRecordBytes(const KezSpectrum& s, uint32_t v)
{
    // Later versions mostly extend the earlier layout. The record takes 8 bytes in 0xBFA00001, 32
    // in 0xBFA00002, 52 plus the lists in 0xBFA00003 and 0xBFA00004, and 4 more in 0xBFA00005. The
    // order of the calls is the layout, so a new field has to go exactly where its version expects
    // it.
    Bytes out;
    PutU32(out, s.time32);
    PutF32(out, s.values[0]);
    if (v >= 0xBFA00002)
    {
        PutU32(out, s.number);
        for (int i = 1; i <= 4; ++i)
        {
            PutF32(out, s.values[i]);
        }
    }
    // This word exists in that one version; later versions have values[5] in its place, hence the
    // test for equality.
    if (v == 0xBFA00002)
    {
        PutU32(out, 0);
    }
    if (v >= 0xBFA00003)
    {
        PutF32(out, s.values[5]);
        // The 64-bit time is stored as two words, the low half first. Earlier versions carry
        // time32 alone.
        PutU32(out, static_cast<uint32_t>(s.time64));
        PutU32(out, static_cast<uint32_t>(s.time64 >> 32));
        PutU32(out, 0);
        // Lists are preceded by their length in bytes, not by their number of elements: five
        // floats are announced as 20.
        PutU32(out, static_cast<uint32_t>(s.listA.size() * 4));
        for (const float f : s.listA)
        {
            PutF32(out, f);
        }
        PutU32(out, static_cast<uint32_t>(s.listB.size() * 4));
        for (const float f : s.listB)
        {
            PutF32(out, f);
        }
    }
    if (v >= 0xBFA00005)
    {
        PutU32(out, s.value7);
    }
    return out;
}

inline Bytes ProfileBytes(const KezSpectrum& s)
{
    Bytes out;
    // The total covers the head, the variable part and the words. With 8 variable bytes and three
    // words it is 96 + 8 + 12 = 116.
    const uint32_t total = 96 + s.variableLength + static_cast<uint32_t>(s.words.size() * 4);
    PutU32(out, total);
    PutU32(out, s.zeroRun ? 0x80030001u : 0x80030000u);
    // Each resize fills with zeros up to the fixed offset of the next field: 48 for the variable
    // length, 72 for the argument, 80 for first and last. The offsets must rise, since a resize
    // below the current size would cut off what is already written.
    out.resize(48, 0);
    PutU32(out, s.variableLength);
    out.resize(72, 0);
    PutI32(out, s.profileArgument);
    out.resize(80, 0);
    PutI32(out, s.first);
    PutI32(out, s.last);
    // The words start behind the variable part, at 104 with the default length of 8, so this
    // offset must agree with the total computed above.
    out.resize(96 + s.variableLength, 0);
    for (const int32_t w : s.words)
    {
        PutI32(out, w);
    }
    return out;
}

inline Bytes LineBytes(const KezSpectrum& s)
{
    // The 72-byte head is laid out as zeros first and its fields are copied to their offsets, the
    // last one ending exactly at 72. Items and peaks are then appended.
    Bytes out(72, 0);
    const uint32_t start = 72;
    // The word at offset 8 says where the items start. The peaks have no offset of their own; they
    // follow at start plus the item length at offset 32. With 60 bytes of items the first peak is
    // at 132.
    std::memcpy(out.data() + 8, &start, 4);
    const uint32_t length = static_cast<uint32_t>(s.lineItems.size());
    std::memcpy(out.data() + 32, &length, 4);
    const uint32_t m = static_cast<uint32_t>(s.peaks.size());
    std::memcpy(out.data() + 56, &m, 4);
    std::memcpy(out.data() + 68, &s.lineArgument, 4);
    out.insert(out.end(), s.lineItems.begin(), s.lineItems.end());
    for (const auto& [position, intensity] : s.peaks)
    {
        PutF32(out, position);
        PutF32(out, intensity);
    }
    return out;
}

// The analysis's identities.
inline constexpr uint32_t kId1 = 11, kId2 = 12, kModule = 77;

// Describes a whole analysis through public fields that a test changes before it calls Write or
// Container. Both build the blocks anew from the current fields and leave the fixture unchanged,
// so one fixture can be written several times with changes in between.
class CKezFixture
{
public:
    // Used twice, as the first word of the method block and as the layout of each spectrum record,
    // so that the two agree.
    uint32_t recordVersion = 0xBFA00005;
    // Reaches the file only with an analysis version of at least 0x20001; for older versions it is
    // left out.
    uint32_t analysisState = 0;
    G::CVersionNumber analysisVersion{2, 1};
    std::vector<KezSpectrum> spectra;
    // The types cover a float, integers and, with entry 3, a variable that has no definition.
    // Values stored under the keys 1 to 4 are described by these entries.
    std::vector<VarTabEntry> varTab = {
        {1, 2, "iSourceType", "", "Source", "", {"0", "1", "2"}, {"NONE", "ESI", "APCI"}},
        {2, 1, "Voltage", "Capillary voltage", "Source", "V", {}, {}},
        {3, 3, "Comment", "", "Other", "", {}, {}},
        {4, 2, "Polarity flag", "", "Other", "", {}, {}},
    };
    // Stored values of the acquisition method.
    std::vector<std::pair<uint32_t, uint32_t>> methodValues = {{1, 1}, {2, 0x40400000}};
    // Items appended to the method payload's list (for example item 18).
    Bytes extraMethodItems;
    bool withVarTab = true;
    std::string instrumentName = "Alpha_Beta_01";
    // Written as it stands, with the blank in front and the tab behind, as the third of the
    // component record's four texts.
    std::string familyText = " 1.5\t";

    Bytes MethodBlock() const
    {
        Bytes payload(112, 0);
        // Pairs hold raw bits, so the default 0x40400000 under key 2, a float variable, is 3.0f,
        // while the 1 under key 1 is a plain integer.
        Bytes items = ValueItem(methodValues);
        items.insert(items.end(), extraMethodItems.begin(), extraMethodItems.end());
        // The end of the items is counted from the start of the payload and leaves out the version
        // word put in front of it. The two default values make 28 bytes of items, so the end is
        // 140 and the whole block has 144 bytes.
        const uint32_t end = static_cast<uint32_t>(112 + items.size());
        std::memcpy(payload.data(), &end, 4);
        payload.insert(payload.end(), items.begin(), items.end());
        Bytes block;
        PutU32(block, recordVersion);
        block.insert(block.end(), payload.begin(), payload.end());
        return block;
    }

    // Ties the other records to the analysis by pairs of numbers, which Container repeats: 21 and
    // 22 for the method, 31 and 32 for the instrument, 41 and 42 for the sample, 51 and 52 for the
    // user, 61 and 62 for the registration. Changing a pair here means changing it there as well.
    Bytes AnalysisRecord() const
    {
        return Record(
            [&](G::OHeapBinary& out)
            {
                G::Write(out, G::CMagicNumber("CAnalysisDataEntry"));
                G::Write(out, analysisVersion);
                // Fields that came with a later version are written under a test of this number;
                // the others are common to each version. The stream has no field names, so a field
                // too many or too few moves everything after it.
                const uint32_t v = analysisVersion.AsLong();
                for (const uint32_t value : {kId1, kId2})
                    G::Write(out, value);
                G::Write(out, std::string("analysis"));
                for (const uint32_t value : {21u, 22u, 31u, 32u, 41u, 42u, 0u, 0u, 0u, 0u, 51u, 52u, 0u, 0u})
                    G::Write(out, value);
                if (v >= 0x20000)
                    G::Write(out, uint32_t{0});
                // Older versions store the same local time without its zone, which is a different
                // record type and not just a shorter one.
                if (v >= 0x10001)
                    G::Write(out, G::CDateTimeTZI(2024, 3, 5, 10, 20, 30, 400, 60, G::CDateTimeTZI::kFieldsAreLocal));
                else
                    G::Write(out, G::CDateTimeTZI(2024, 3, 5, 10, 20, 30, 400, 60, G::CDateTimeTZI::kFieldsAreLocal).GetLocalDateTime());
                G::Write(out, std::string());
                G::Write(out, false);
                G::Write(out, std::string());
                G::Write(out, uint32_t{0});
                for (int i = 0; i < 4; ++i)
                    G::Write(out, false);
                for (const uint32_t value : {0u, 0u, 61u, 62u})
                    G::Write(out, value);
                if (v >= 0x20000)
                {
                    G::Write(out, uint32_t{0});
                    G::Write(out, uint32_t{0});
                }
                if (v >= 0x20001)
                    G::Write(out, analysisState);
            });
    }

    // The container's blocks, in one session.
    CFixtureWriter Container() const
    {
        CFixtureWriter writer;
        FixtureSession& s = writer.AddSession();
        // The keys decide how a block is found, so they must be unique within a type. Content is
        // handed over uncompressed; the flag asks the container writer to compress it.
        auto add = [&](uint32_t type, std::vector<int64_t> keys, const Bytes& content, bool compressed = false)
        { s.blocks.push_back({type, 0, Keys(keys), content, compressed, 0}); };
        add(262, {}, AnalysisRecord());
        add(257, {}, Record([&](G::OHeapBinary& out) {
                G::Write(out, G::CMagicNumber("CUserEntry"));
                G::Write(out, G::CVersionNumber(1, 0));
                for (const uint32_t value : {51u, 52u, 0u})
                    G::Write(out, value);
                G::Write(out, std::string("Operator One"));
                G::Write(out, std::string());
                G::Write(out, std::string());
                G::Write(out, uint32_t{0});
                G::Write(out, uint32_t{0});
            }));
        // The first two keys are the method's pair from the analysis record. The instrument,
        // component and sample blocks below start with their pairs in the same way, whereas the
        // registration block has its pair at the end.
        add(281, {21, 22, 1, 2}, Record([&](G::OHeapBinary& out) {
                G::Write(out, G::CMagicNumber("CMethodDataEntry"));
                G::Write(out, G::CVersionNumber(3, 1));
                for (int i = 0; i < 3; ++i)
                    G::Write(out, uint32_t{0});
                G::Write(out, std::string());
                G::Write(out, std::string("Method A"));
                G::Write(out, G::CDateTime());
                for (int i = 0; i < 4; ++i)
                    G::Write(out, uint32_t{0});
                G::Write(out, std::string());
                G::Write(out, uint32_t{0});
                for (int i = 0; i < 5; ++i)
                    G::Write(out, false);
                for (int i = 0; i < 6; ++i)
                    G::Write(out, uint32_t{0});
            }));
        add(275, {31, 32, 1, 2}, Record([&](G::OHeapBinary& out) {
                G::Write(out, G::CMagicNumber("CInstrumentDataEntry"));
                G::Write(out, G::CVersionNumber(2, 2));
                for (int i = 0; i < 3; ++i)
                    G::Write(out, uint32_t{0});
                G::Write(out, std::string());
                G::Write(out, instrumentName);
                G::Write(out, G::CDateTime());
                G::Write(out, uint32_t{0});
                G::Write(out, uint32_t{0});
                G::Write(out, uint8_t{0});
                G::Write(out, std::string());
                for (int i = 0; i < 4; ++i)
                    G::Write(out, false);
                for (int i = 0; i < 6; ++i)
                    G::Write(out, uint32_t{0});
            }));
        add(277, {31, 32, 1, 1000, 7}, Record([&](G::OHeapBinary& out) {
                G::Write(out, G::CMagicNumber("CComponentDataEntry"));
                G::Write(out, G::CVersionNumber(3, 0));
                for (int i = 0; i < 4; ++i)
                    G::Write(out, uint32_t{0});
                G::Write(out, std::string());
                for (int i = 0; i < 4; ++i)
                    G::Write(out, uint32_t{0});
                for (const std::string& text : {std::string("a"), std::string("b"), familyText, std::string("d")})
                    G::Write(out, text);
            }));
        add(293, {41, 42, 1, 2, 3}, Record([&](G::OHeapBinary& out) {
                G::Write(out, G::CMagicNumber("CSampleDataEntry"));
                G::Write(out, G::CVersionNumber(2, 1));
                G::Write(out, uint32_t{41});
                G::Write(out, uint32_t{42});
                G::Write(out, std::string("Sample S"));
                G::Write(out, G::CDateTime());
                G::Write(out, std::string());
                for (int i = 0; i < 8; ++i)
                    G::Write(out, uint32_t{0});
            }));
        add(310, {1, 2, 3, 61, 62}, Record([&](G::OHeapBinary& out) {
                G::Write(out, G::CMagicNumber("CRegistrationEntry"));
                G::Write(out, G::CVersionNumber(1, 0));
                G::Write(out, uint32_t{61});
                G::Write(out, uint32_t{62});
                G::Write(out, std::string("Wexacontrol"));
                G::Write(out, std::string("4.2"));
                G::Write(out, std::string());
                G::Write(out, std::string());
            }));
        // Connects the method's pair with the module number, under which the data blocks that
        // follow are stored.
        add(289, {21, 22, kModule, 1000, 5}, Bytes{0});
        // Blocks of type 315 differ in their third and fourth key. The third is 0 for data of the
        // whole analysis and otherwise the spectrum's number; the fourth is 1000 for the method,
        // 1010 for the variable table, 2000 for lines and 2010 for a profile. A spectrum must
        // therefore not be numbered 0, and two spectra must not share a number.
        add(315, {kId1, kId2, 0, 1000, kModule}, MethodBlock());
        if (withVarTab)
        {
            add(315, {kId1, kId2, 0, 1010, kModule}, VarTabBytes(varTab), true);
        }
        for (const KezSpectrum& spectrum : spectra)
        {
            add(316, {kId1, kId2, spectrum.number, 2000, kModule}, SpectrumRecordBytes(spectrum, recordVersion));
            // A spectrum without words gets no block at all, which is not the same as an empty
            // profile. The three spectra of StandardKez with the default settings give 17 blocks
            // in total.
            if (!spectrum.words.empty())
            {
                add(315, {kId1, kId2, spectrum.number, 2010, kModule}, ProfileBytes(spectrum), true);
            }
            if (spectrum.hasLine)
            {
                add(315, {kId1, kId2, spectrum.number, 2000, kModule}, LineBytes(spectrum));
            }
        }
        return writer;
    }

    // Writes "analysis.kez" into the folder.
    std::string Write(const KORU::TEST::CScratchDir& dir, const std::string& folder = "sample.d") const
    {
        // Container returns a new writer each time, so building the file does not touch the
        // fixture, and this method can be const.
        CFixtureWriter writer = Container();
        return Tamrin::TEST::WriteFileBytes(dir, folder + "/analysis.kez", writer.Build());
    }
};

// Item 18: the instrument-information record of the version.
inline Bytes InstrumentItem(uint32_t version, const std::string& description)
{
    Bytes record = Record([&](G::OHeapBinary& out) {
        G::Write(out, uint32_t{0xAB03D4E9});
        G::Write(out, version);
        G::Write(out, uint32_t{1});
        G::Write(out, uint32_t{2});
        G::Write(out, std::string("one"));
        G::Write(out, std::string("two"));
        G::Write(out, description);
    });
    // The item gives the record's length in 4-byte words, so the record is filled up with zeros to
    // a multiple of four first: 10 bytes would become 12 and count as 3. The result is meant for
    // extraMethodItems.
    record.resize((record.size() + 3) / 4 * 4, 0);
    Bytes body(4, 0);
    PutI32(body, static_cast<int32_t>(record.size() / 4));
    body.insert(body.end(), record.begin(), record.end());
    return Item(18, body);
}

// Three spectra: 1 zero-run profile and a line block with precursors and
// values, 2 a plain profile only, 3 a line block only.
inline CKezFixture StandardKez()
{
    CKezFixture fixture;
    KezSpectrum one;
    one.number = 1;
    one.time64 = 1000000;
    one.listB = {0, 0, 1.0f, 2.0f, 3.5f};
    // With zeroRun left on, this is the packed form: three words cover the four positions 1000 to
    // 1003, and one of them is negative.
    one.words = {5, -1002, 7};
    one.hasLine = true;
    one.peaks = {{1000.0f, 50.0f}, {1001.0f, 20.0f}};
    // The body of item 10: two 16-bit numbers and four floats, 20 bytes in all, or 24 with the
    // item's own size and tag.
    Bytes precursor;
    PutU16(precursor, 0);
    PutU16(precursor, 0xBFA0);
    for (const float f : {500.5f, 0.0f, 700.0f, 0.0f})
    {
        PutF32(precursor, f);
    }
    // The keys refer to the fixture's variable table: 2 is a float and needs its bits, 4 is an
    // integer, and 3 has no definition, so a value is stored that the table does not describe.
    one.lineItems = ValueItem({{2, FloatBits(1.0f)}, {4, 7}, {3, 9}});
    const Bytes item10 = Item(10, precursor);
    one.lineItems.insert(one.lineItems.end(), item10.begin(), item10.end());
    KezSpectrum two;
    two.number = 2;
    two.time64 = 2000000;
    two.zeroRun = false;
    // A plain profile has one word for each position, so the range 0 to 2 has to match the three
    // words below.
    two.first = 0;
    two.last = 2;
    two.words = {1, 2, 3};
    two.listA = {500.5f};
    two.listB = {0, 0, 0.0f};
    KezSpectrum three;
    three.number = 3;
    three.time64 = 3000000;
    three.hasLine = true;
    // The highest intensity, 9, occurs twice, at 1100 and at 1300, so a search for the strongest
    // peak meets a tie.
    three.peaks = {{1000.0f, 3}, {1100.0f, 9}, {1200.0f, 1}, {1300.0f, 9}};
    // The value item is there but holds no pairs, which differs from a block without any items.
    three.lineItems = ValueItem({});
    fixture.spectra = {one, two, three};
    return fixture;
}

// An "extension.qel" with MS/MS items numbered as given.
inline void WriteMsMsExtension(const std::string& folder, const std::vector<uint32_t>& numbers)
{
    using namespace KORU::OMRA::QEL;
    CAcquisitionWritableFile writer(ResourceType::ExtensionFileHead);
    writer.Open(folder, "extension.qel", G::CGuid("6A0E1C53-2B77-4E0B-8C36-0F5D3E9B1A42"));
    // Items are written in the order given, without sorting or removing repeated numbers. An empty
    // list leaves a file that was opened but has no items.
    for (const uint32_t number : numbers)
    {
        EnhancedMSMSData data;
        // The number goes into the data and, below, into the record's head, so a reader can check
        // that it got the item it asked for.
        data.SetHeaderCode(static_cast<int32_t>(number));
        data.SetFirstPair({1, 2});
        data.SetSecondPair({3, 4});
        // The payload is serialized before the head, because the head stores the size of both
        // together.
        G::OHeapBinary payload;
        data.Serialize(payload);
        G::CGuid kind;
        data.GetClassGuid(kind);
        AnonymousDataRecord record;
        record.m_Head.m_Size = static_cast<uint32_t>(AnonymousDataRecord::kHeadSize + payload.GetCount());
        record.m_HeadSize = AnonymousDataRecord::kHeadSize;
        record.m_ItemNumber = number;
        record.m_KindGuid = kind;
        CBlockWriter out;
        record.EncodeHead(out);
        out.Bytes(payload.Data(), payload.GetCount());
        const std::vector<uint8_t> body = out.ToVector();
        writer.WriteFramed(body.data(), body.size());
    }
}

} // namespace KORU::OMRA::KEZ::TEST
