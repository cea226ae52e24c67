/*
 * Checks that a debug dump takes its target's place only once it is completely written, so a
 * failed write leaves an earlier file as it was. DumpVector and WriteDumpFile do the whole
 * sequence in one call, while CDumpFile exposes its steps: open, optionally copy the old content,
 * stream, then Commit, or Finish followed by Publish. The tests work in a scratch folder and list
 * its names to spot leftovers.
 */
#include "toolbox/core/DumpFile.h"
#include "toolbox/core/DumpVector.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace KORU::QOR::UNSUPPORTED;
namespace fs = std::filesystem;

namespace
{

// Binary mode keeps line ends as they are, so comparisons are byte for byte. A file that cannot be
// opened reads as an empty string, which is why callers check the status or existence separately
// where it matters.
std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// directory_iterator promises no order, so the names go into a set. A leftover temporary shows up
// as an extra name. Subfolders are listed but not entered.
std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class DumpFileTest : public ::testing::Test
{
protected:
    // The write limit is not tied to one dump object, so it would carry over into the next test.
    // TearDown also runs when an ASSERT ends a test early.
    void TearDown() override { ClearDumpWriteLimitForTesting(); }

    KORU::TEST::CScratchDir m_Dir{"dump"};
};

// Two columns and the exact file content they must give. The name also becomes the file name.
struct VectorCase
{
    const char* name;
    std::vector<double> x;
    std::vector<double> y;
    const char* text;
};

TEST_F(DumpFileTest, DumpVectorWritesRowsWithSixteenSignificantDigits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Sixteen digits cut 1/3 after sixteen 3s and round 12345678901234567890 to
    // 1.234567890123457e+19. Trailing zeros are dropped, and the sign of -0.0 is kept.
    const VectorCase cases[] = {
        {"empty", {}, {}, ""},
        {"plain", {0.0, 0.1, 1.0 / 3.0}, {-2.5, 1e200, 123456789.0}, "0 -2.5\n0.1 1e+200\n0.3333333333333333 123456789\n"},
        {"tiny and huge", {1e-300, 12345678901234567890.0}, {-0.0, 1e16}, "1e-300 -0\n1.234567890123457e+19 1e+16\n"},
        {"not finite", {nan, inf}, {-inf, 1.0}, "nan -inf\ninf 1\n"},
        // Rows stop at the shorter vector; nothing past either is read.
        {"short y", {1.0, 2.0, 3.0}, {4.0}, "1 4\n"},
        {"short x", {1.0}, {4.0, 5.0}, "1 4\n"},
    };
    for (const VectorCase& c : cases)
    {
        const std::string path = m_Dir.File(std::string(c.name) + ".dat");
        EXPECT_EQ(DumpVector(path.c_str(), c.x, c.y), kDumpWritten) << c.name;
        EXPECT_EQ(Content(path), c.text) << c.name;
    }
    EXPECT_EQ(DumpVector(nullptr, {1.0}, {2.0}), kDumpFileFailed);
}

// The dump stream's reals against the C library's printf, over values of
// every magnitude, subnormals, zeros of both signs and non-finite values,
// in the general notation at precision 16 and the default 6, in fixed
// notation with 4 and 0 decimals, and with a width (the stream's own
// conversion).
TEST_F(DumpFileTest, RealsReadAsPrintfWritesThem)
{
    std::vector<double> values = {0.0, -0.0, 0.1, 1e200, -1e-320, 5e-324, 1.7976931348623157e308,
                                  std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                                  123456789012345678.0, 0.5, 2.5, 1e16, 1e15, 999999.5, 0.0001, 0.00001};
    uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 3000; ++i)
    {
        // Three xorshift steps give the next pseudo-random state, the same sequence on each run.
        // The state must not start at 0, because these steps would keep it there.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The top 53 bits become a fraction in [0, 1), moved to [-0.5, 0.5) to get both signs.
        // Exponents from -1075 to 1024 then reach from values that round to zero up to 2^1023 in
        // size, which is still finite.
        const double mantissa = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
        values.push_back(std::ldexp(mantissa, static_cast<int>(state % 2100) - 1075));
    }
    struct Form
    {
        const char* printf;
        std::ios_base::fmtflags field;
        int precision;
        int width;
    };
    // Each printf format stands beside the stream settings that mean the same. Empty floatfield
    // flags select the general notation of %g.
    const Form forms[] = {{"%.16g", std::ios_base::fmtflags(), 16, 0},
                          {"%g", std::ios_base::fmtflags(), 6, 0},
                          {"%.4f", std::ios_base::fixed, 4, 0},
                          {"%.0f", std::ios_base::fixed, 0, 0},
                          {"%.3e", std::ios_base::scientific, 3, 0},
                          {"%12.5g", std::ios_base::fmtflags(), 5, 12}};
    for (const Form& form : forms)
    {
        std::string expected;
        // The longest text is a value near -1.8e308 in "%.4f": a sign, 309 digits, a point and 4
        // decimals, 315 characters in all.
        char text[512];
        for (const double v : values)
        {
            std::snprintf(text, sizeof text, form.printf, v);
            expected += text;
            expected += '\n';
        }
        const std::string path = m_Dir.File("reals.dat");
        ASSERT_EQ(WriteDumpFile(path,
                                [&](std::ostream& out)
                                {
                                    out.setf(form.field, std::ios_base::floatfield);
                                    out.precision(form.precision);
                                    for (const double v : values)
                                    {
                                        // A stream's width falls back to 0 after each formatted
                                        // output, so it is set again for each value. That also
                                        // keeps the line end unpadded.
                                        out.width(form.width);
                                        out << v << '\n';
                                    }
                                    return kDumpWritten;
                                }),
                  kDumpWritten);
        EXPECT_EQ(Content(path), expected) << form.printf;
    }
}

TEST_F(DumpFileTest, AFailedWriteLeavesTheEarlierFileAndNoTemporary)
{
    const std::string path = m_Dir.Write("miniGrad.dat", "earlier content\n");
    // Each row "0.125 0.125" takes 12 bytes with its line end, so the full dump has 1200000 bytes
    // and the limit of 200000 stops it after about a sixth.
    std::vector<double> x(100000, 0.125);
    // Past the first blocks, so that the failure comes part-way.
    SetDumpWriteLimitForTesting(200000);
    EXPECT_EQ(DumpVector(path.c_str(), x, x), kDumpFileFailed);
    EXPECT_EQ(Content(path), "earlier content\n");
    EXPECT_EQ(Names(m_Dir.Path()), std::set<std::string>{"miniGrad.dat"});

    // A failure at the very first byte, with no earlier file.
    SetDumpWriteLimitForTesting(0);
    const std::string fresh = m_Dir.File("fresh.dat");
    EXPECT_EQ(DumpVector(fresh.c_str(), {1.0}, {2.0}), kDumpFileFailed);
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(Names(m_Dir.Path()), std::set<std::string>{"miniGrad.dat"});

    // With the limit lifted, the same path must work again, so a failed attempt may not leave
    // anything that blocks a later one.
    ClearDumpWriteLimitForTesting();
    ASSERT_EQ(DumpVector(path.c_str(), x, x), kDumpWritten);
    EXPECT_EQ(Content(path).size(), 100000u * std::string("0.125 0.125\n").size());
}

TEST_F(DumpFileTest, ALinkFolderOrMissingFolderAtTheTargetIsRefusedAndNothingChanges)
{
    const std::string victim = m_Dir.Write("victim.txt", "user data");
    // Following link.dat would overwrite victim.txt, and following dangling.dat would create the
    // file "nowhere". The links themselves have to be refused, and the checks at the end look at
    // both places.
    fs::create_symlink(victim, m_Dir.File("link.dat"));
    fs::create_symlink(m_Dir.File("nowhere"), m_Dir.File("dangling.dat"));
    fs::create_directory(m_Dir.File("folder.dat"));
    const std::set<std::string> before = Names(m_Dir.Path());
    for (const char* name : {"link.dat", "dangling.dat", "folder.dat", "missing/x.dat"})
    {
        const std::string path = m_Dir.File(name);
        EXPECT_EQ(DumpVector(path.c_str(), {1.0}, {2.0}), kDumpFileFailed) << name;
    }
    EXPECT_EQ(DumpVector("", {1.0}, {2.0}), kDumpFileFailed);
    EXPECT_EQ(Names(m_Dir.Path()), before);
    EXPECT_EQ(Content(victim), "user data");
    EXPECT_TRUE(fs::is_symlink(m_Dir.File("link.dat")));
    EXPECT_FALSE(fs::exists(m_Dir.File("nowhere")));
    EXPECT_TRUE(fs::is_empty(m_Dir.File("folder.dat")));
}

TEST_F(DumpFileTest, ReplacingAFileSaysSoOncePerPath)
{
    const std::string path = m_Dir.Write("old.dat", "old");
    const std::string other = m_Dir.File("new.dat");
    testing::internal::CaptureStderr();
    EXPECT_EQ(DumpVector(other.c_str(), {1.0}, {2.0}), kDumpWritten);
    EXPECT_EQ(DumpVector(path.c_str(), {1.0}, {2.0}), kDumpWritten);
    EXPECT_EQ(DumpVector(path.c_str(), {3.0}, {4.0}), kDumpWritten);
    const std::string said = testing::internal::GetCapturedStderr();
    // The new file causes no message, the first replacement of old.dat causes one, and the second
    // stays silent although it does replace the content.
    EXPECT_EQ(said, "debug dump replaces " + path + "\n");
    EXPECT_EQ(Content(path), "3 4\n");
}

TEST_F(DumpFileTest, ALongComposedNameIsUsedWhole)
{
    // 240 letters and the 7 characters of "_12.dat" make 247, close to the usual limit of 255 for
    // one file name. A temporary name made by adding to it would have little room left.
    const std::string name = std::string(240, 'n') + "_12.dat";
    const std::string path = m_Dir.File(name);
    EXPECT_EQ(DumpVector(path.c_str(), {1.0}, {2.0}), kDumpWritten);
    EXPECT_EQ(Names(m_Dir.Path()), std::set<std::string>{name});
}

TEST_F(DumpFileTest, ABodyStatusIsKeptAndTheFileIsPublished)
{
    const std::string path = m_Dir.File("part.dat");
    EXPECT_EQ(WriteDumpFile(path, [](std::ostream& out) {
                  out << "partial\n";
                  // A status other than kDumpWritten reaches the caller unchanged but does not
                  // hold the file back: the rows written so far still appear at the target.
                  return kDumpSizesDiffer;
              }),
              kDumpSizesDiffer);
    EXPECT_EQ(Content(path), "partial\n");
    // The body would report success, so the failure status can only come from the null path.
    EXPECT_EQ(WriteDumpFile(static_cast<const char*>(nullptr), [](std::ostream&) { return kDumpWritten; }),
              kDumpFileFailed);
}

TEST_F(DumpFileTest, CopiedTargetContentComesBeforeTheNewPart)
{
    const std::string path = m_Dir.Write("comb.dat", "first\n");
    {
        CDumpFile file(path);
        ASSERT_TRUE(file.IsOpen());
        // The old content is copied before anything is streamed, so it comes first. Commit then
        // replaces the target with both parts at once.
        ASSERT_TRUE(file.CopyTargetContent());
        file.Stream() << "second\n";
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(Content(path), "first\nsecond\n");

    const std::string fresh = m_Dir.File("fresh.dat");
    CDumpFile file(fresh);
    // A target that does not exist yet counts as empty: the copy succeeds and adds nothing.
    ASSERT_TRUE(file.CopyTargetContent());
    file.Stream() << "only\n";
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Content(fresh), "only\n");
}

TEST_F(DumpFileTest, ATargetThatTurnsIntoAFolderBeforePublishingIsLeftAlone)
{
    const std::string path = m_Dir.File("late.dat");
    {
        CDumpFile file(path);
        ASSERT_TRUE(file.IsOpen());
        file.Stream() << "data\n";
        // Finish and Publish are called separately to leave a moment in which a folder can appear
        // at the target. Publish must then fail, and by the end of the block the written data must
        // be gone too, leaving the folder as the only entry.
        ASSERT_TRUE(file.Finish());
        fs::create_directory(path);
        EXPECT_FALSE(file.Publish());
    }
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(Names(m_Dir.Path()), std::set<std::string>{"late.dat"});

    // A file that is dropped unpublished leaves nothing behind.
    {
        CDumpFile file(m_Dir.File("dropped.dat"));
        file.Stream() << "data\n";
    }
    EXPECT_EQ(Names(m_Dir.Path()), std::set<std::string>{"late.dat"});
}

} // namespace
