// Runs the KEZ reader's fuzz entry point over a seed corpus: the fixture
// analysis' blocks and, block by block, their cuts, inverted bytes and
// 32-bit fields set to edge values inside a container whose digests hold,
// so that every decoder meets the damage; then every form of the spectrum
// records with each block's digest wrong, unfinished sessions, and whole
// files cut at their ends. The program runs with an allocation limit (see
// the container's test support), so that an allocation of a claimed size
// fails it.
#include "fuzz/KezFuzzInput.h"

#include "dataaccess/DataAccessException.h"
#include "formats/kez/KezReadAnalysis.h"
#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

using namespace KORU::OMRA;
using namespace KORU::OMRA::KEZ::TEST;

namespace
{

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CKezEnvironment);

constexpr ESummaryForm kForms[] = {ESummaryForm::Single, ESummaryForm::Collection, ESummaryForm::OldSingle,
                                   ESummaryForm::OldCollection};

std::vector<Bytes> FixtureContents()
{
    std::vector<Bytes> contents;
    const CFixtureWriter writer = StandardKez().Container();
    for (const FixtureBlock& block : writer.sessions[0].blocks)
    {
        contents.push_back(block.content);
    }
    return contents;
}

size_t BlockCount()
{
    return StandardKez().Container().sessions[0].blocks.size();
}

void RunInput(const Bytes& input)
{
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
}

void RunEntry(const std::vector<Bytes>& contents)
{
    RunInput(FuzzInput(contents));
}

// One input of every form, pristine: the starting corpus of a campaign.
std::vector<Bytes> Seeds()
{
    std::vector<Bytes> seeds;
    for (const ESummaryForm form : kForms)
    {
        for (const uint8_t flags : {uint8_t{0}, kUnfinished})
        {
            seeds.push_back(FuzzInput(FixtureContents(), FormByte(form, flags)));
        }
    }
    const Bytes standard = FuzzInput(FixtureContents());
    seeds.push_back(
        WholeFileInput(ContainerOfInput(StandardKez().Container(), standard.data(), standard.size())));
    return seeds;
}

TEST(KezDamageTest, SeedAndEmptyBlocks)
{
    RunEntry(FixtureContents());
    const std::vector<Bytes> seed = FixtureContents();
    for (size_t b = 0; b < seed.size(); ++b)
    {
        std::vector<Bytes> contents = seed;
        contents[b].clear();
        RunEntry(contents);
    }
    const Bytes nothing;
    EXPECT_EQ(LLVMFuzzerTestOneInput(nothing.data(), 0), 0);
    for (const Bytes& input : Seeds())
    {
        RunInput(input);
    }
    KORU::TEST::KeepFuzzSeeds("kez", Seeds());
}

TEST(KezDamageTest, EveryBlockCut)
{
    const std::vector<Bytes> seed = FixtureContents();
    for (size_t b = 0; b < seed.size(); ++b)
    {
        for (size_t length = 1; length < seed[b].size(); length += (length < 128 ? 1 : 16))
        {
            std::vector<Bytes> contents = seed;
            contents[b].resize(length);
            RunEntry(contents);
        }
    }
}

TEST(KezDamageTest, EveryByteInvertedAndFieldsSetToEdgeValues)
{
    const std::vector<Bytes> seed = FixtureContents();
    for (size_t b = 0; b < seed.size(); ++b)
    {
        for (size_t at = 0; at < seed[b].size(); ++at)
        {
            std::vector<Bytes> contents = seed;
            contents[b][at] ^= 0xFF;
            RunEntry(contents);
        }
        for (size_t at = 0; at + 4 <= seed[b].size(); at += 4)
        {
            for (const uint32_t value : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu})
            {
                std::vector<Bytes> contents = seed;
                Tamrin::TEST::SetU32(contents[b], at, value);
                RunEntry(contents);
            }
        }
    }
}

// Every form of the spectrum records, finished, unfinished and cut short,
// with no digest wrong and with each block's digest wrong in turn.
TEST(KezDamageTest, EveryFormWithEachBlocksDigestWrong)
{
    const std::vector<Bytes> contents = FixtureContents();
    for (const ESummaryForm form : kForms)
    {
        for (const uint8_t flags : {uint8_t{0}, kUnfinished, uint8_t{kUnfinished | kCutShort}, kCutShort})
        {
            const uint8_t formByte = FormByte(form, flags);
            RunInput(FuzzInput(contents, formByte));
            for (size_t b = 0; b < BlockCount(); ++b)
            {
                RunInput(FuzzInput(contents, formByte, 1u << b));
            }
        }
    }
}

// A file that a writer left at any length: the whole fixture file of every
// form, cut at every 16th byte.
TEST(KezDamageTest, WholeFilesOfEveryFormCutAnywhere)
{
    for (const ESummaryForm form : kForms)
    {
        const Bytes input = FuzzInput(FixtureContents(), FormByte(form));
        const Bytes file = ContainerOfInput(StandardKez().Container(), input.data(), input.size());
        for (size_t length = 0; length <= file.size(); length += 16)
        {
            RunInput(WholeFileInput(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length))));
        }
    }
}

// The inputs reach the reader's handling of damaged record stores: a
// record with a wrong digest costs only its spectrum when each record is a
// block of its own, the whole table when one collection holds them; an
// unfinished session is read from its blocks.
TEST(KezDamageTest, WrongDigestsAndUnfinishedSessionsReachTheReadersRecordHandling)
{
    const CFixtureWriter fixture = StandardKez().Container();
    size_t secondRecord = 0;
    for (size_t b = 0, seen = 0; b < fixture.sessions[0].blocks.size(); ++b)
    {
        if (fixture.sessions[0].blocks[b].type == 316 && ++seen == 2)
        {
            secondRecord = b;
        }
    }
    ASSERT_NE(secondRecord, 0u);
    struct Case
    {
        ESummaryForm form;
        uint8_t flags;
        uint32_t wrongDigests;
        int spectra; // -1: the open fails
    };
    const Case cases[] = {
        {ESummaryForm::Single, 0, 0, 3},
        {ESummaryForm::Single, 0, 1u << secondRecord, 2},
        {ESummaryForm::OldSingle, 0, 1u << secondRecord, 2},
        {ESummaryForm::Collection, 0, 0, 3},
        {ESummaryForm::Collection, 0, 1u << secondRecord, -1},
        {ESummaryForm::OldCollection, 0, 0, 3},
        {ESummaryForm::OldCollection, 0, 1u << secondRecord, -1},
        {ESummaryForm::Single, kUnfinished, 0, 3},
        {ESummaryForm::Collection, kUnfinished, 0, 3},
        {ESummaryForm::Single, 0, 1u, -1},
    };
    KORU::TEST::CScratchDir dir("kez-forms");
    int n = 0;
    for (const Case& c : cases)
    {
        const Bytes input = FuzzInput(FixtureContents(), FormByte(c.form, c.flags), c.wrongDigests);
        const std::string folder = "f" + std::to_string(n++) + ".d";
        Tamrin::TEST::WriteFileBytes(dir, folder + "/analysis.kez",
                                     ContainerOfInput(fixture, input.data(), input.size()));
        int spectra = -1;
        try
        {
            const auto analysis = KEZ::CKezReadAnalysis::Create(dir.File(folder));
            READ::SpectrumList list;
            analysis->GetSpectra(list);
            spectra = static_cast<int>(list.size());
        }
        catch (const KORU::OMRA::COMRABaseException&)
        {
        }
        EXPECT_EQ(spectra, c.spectra) << folder;
    }
}

} // namespace
