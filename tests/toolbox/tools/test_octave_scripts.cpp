// The Octave grid scripts: the data files and scripts of the contour, the
// surface and the mass-time map, the size checks, and the four files made
// or left out together.
#include "tests/toolbox/tools/DumpTestSupport.h"
#include "toolbox/tools/OctaveScripts.h"

#include <filesystem>
#include <limits>
#include <vector>

using namespace KORU::QOR::UNSUPPORTED;
using KORU::TEST::DUMPS::Content;
using KORU::TEST::DUMPS::Names;
namespace fs = std::filesystem;

namespace
{

#include "fixtures/mass_time_fixture.inc"

using V = std::vector<double>;
using Rows = std::vector<std::vector<double>>;

// Each test builds its file prefix with Base(), hands it to a dump function and reads the results
// back with Of(). All of them write below m_Dir, so a test that makes several dumps gives each its
// own name to keep the file sets apart.
class OctaveScripts : public KORU::TEST::DUMPS::DumpTest
{
protected:
    std::string Base(const char* name = "grid") const { return m_Dir.File(name); }
    // An expected empty string stands both for a file that was not written and for one without
    // rows. Where existence itself matters, the tests compare the directory listing from Names()
    // instead.
    std::string Of(const std::string& suffix, const char* name = "grid") const { return Content(Base(name) + suffix); }

    // The three reads and the grid of the matrix scripts for base_n.
    static std::string Reads(const std::string& stem, const std::string& n)
    {
        // The stem already ends in the number, while n is repeated in the variable names: "7"
        // gives z7 and [x7, y7]. The axis variables xtmp and ytmp carry no number. Quotes in the
        // stem are not doubled here, so the test with an apostrophe spells its script out.
        return "xtmp = dlmread('" + stem + ".x.dat',' ');\n" + "ytmp = dlmread('" + stem + ".y.dat',' ');\n" + "z" + n +
               " = dlmread('" + stem + ".z.dat',' ');\n" + "[x" + n + ", y" + n + "] = meshgrid(xtmp,ytmp);\n";
    }
};

TEST_F(OctaveScripts, TheContourWritesItsAxesRowsAndFiveLineScript)
{
    // The first list has three values and goes to the y file, the second has two and goes to the x
    // file. The matrix needs one row for each value of the second list and one column for each
    // value of the first, here 2 by 3.
    ASSERT_EQ(DumpContourOctave(Base().c_str(), 7, {1, 2, 3}, {0.5, 1.0 / 3.0}, {{1, 2, 3}, {4, 5, 6}}), 1);
    EXPECT_EQ(Of("_7.y.dat"), "1 2 3\n");
    // Data files carry six significant digits, so 1/3 reads 0.333333; the points inside a surface
    // script are expected with fifteen.
    EXPECT_EQ(Of("_7.x.dat"), "0.5 0.333333\n");
    EXPECT_EQ(Of("_7.z.dat"), "1 2 3\n4 5 6\n");
    // The transpose is needed for the shapes to agree: meshgrid of 2 x values and 3 y values gives
    // 3 by 2 matrices, while the z file holds 2 rows of 3.
    EXPECT_EQ(Of("_7.m"), Reads(Base() + "_7", "7") + "contourf(x7,y7,z7')\n");
    // Three data files and the script, and no temporary file left beside them.
    EXPECT_EQ(Names(m_Dir.Path()).size(), 4u);

    // Empty axes give files of one line break.
    ASSERT_EQ(DumpContourOctave(Base("empty").c_str(), -1, {}, {}, {}), 1);
    EXPECT_EQ(Of("_-1.x.dat", "empty"), "\n");
    EXPECT_EQ(Of("_-1.y.dat", "empty"), "\n");
    // A line break belongs to a row, and there are no rows; an axis is one line whatever its
    // length.
    EXPECT_EQ(Of("_-1.z.dat", "empty"), "");
}

TEST_F(OctaveScripts, SizesThatDoNotFitGive5AndKeepWhatWasWritten)
{
    // One row for two values of b: nothing is written.
    EXPECT_EQ(DumpContourOctave(Base("rows").c_str(), 1, {1, 2, 3}, {1, 2}, {{1, 2}}), kDumpSizesDiffer);
    EXPECT_EQ(Of("_1.x.dat", "rows"), "");
    EXPECT_EQ(Of("_1.m", "rows"), "");
    // A short second row: the axes and the first row stay.
    EXPECT_EQ(DumpSurfaceOctave(Base("short").c_str(), 2, {1, 2, 3}, {1, 2}, {{1, 2, 3}, {4, 5}}, {}, {}),
              kDumpSizesDiffer);
    EXPECT_EQ(Of("_2.y.dat", "short"), "1 2 3\n");
    EXPECT_EQ(Of("_2.x.dat", "short"), "1 2\n");
    EXPECT_EQ(Of("_2.z.dat", "short"), "1 2 3\n");
    // The script is left out, so the partial data files have nothing that plots them. This differs
    // from a failed write, after which the later tests expect no new file at all.
    EXPECT_EQ(Of("_2.m", "short"), "");
}

TEST_F(OctaveScripts, TheSurfaceScriptMarksTheCompletePointTriples)
{
    // Five values hold one complete triple, (0.1, 1/3, 3); the remaining 4 and 5 make no point and
    // must not show up in the script.
    ASSERT_EQ(DumpSurfaceOctave(Base().c_str(), 3, {1}, {2}, {{1.0 / 3.0}}, {0.1, 1.0 / 3.0, 3, 4, 5}, {}), 1);
    EXPECT_EQ(Of("_3.z.dat"), "0.333333\n");
    EXPECT_EQ(Of("_3.m"), Reads(Base() + "_3", "3") +
                              "hold on;\n"
                              "surfc(x3,y3,z3','EdgeColor','none')\n"
                              "px1_3(1) = 0.1;\n"
                              "py1_3(1) = 0.333333333333333;\n"
                              "pz1_3(1) = 3;\n"
                              "plot3(px2_3,py2_3,pz2_3,'c+','MarkerSize',20)\n"
                              "plot3(px2_3,py2_3,pz2_3,'c')\n"
                              "plot3(px1_3,py1_3,pz1_3,'r.','MarkerSize',20)\n"
                              "hold off;\n");
    // Six values give two points. The index in parentheses counts triples from 1, as Octave does,
    // so the value 4 opens point 2.
    ASSERT_EQ(DumpSurfaceOctave(Base("two").c_str(), 0, {}, {}, {}, {}, {1, 2, 3, 4, 5, 6}), 1);
    const std::string script = Of("_0.m", "two");
    EXPECT_NE(script.find("px2_0(1) = 1;\npy2_0(1) = 2;\npz2_0(1) = 3;\npx2_0(2) = 4;\n"), std::string::npos);
    // No point of the empty first list: its name appears first in its plot3.
    EXPECT_EQ(script.find("px1_"), script.find("plot3(px1_") + 6);
}

TEST_F(OctaveScripts, TheMassTimeMapSpreadsEachPeakOverItsGridNeighbours)
{
    // The NaN mass sits between two finite ones and has an intensity of its own, so the grid
    // limits and the spreading both have to cope with it.
    ASSERT_EQ(DumpMassTimeOctave(Base().c_str(), {3.5}, {{100.0, std::numeric_limits<double>::quiet_NaN(), 101.0}},
                                 {{2.0, 7.0, 4.0}}),
              1);
    EXPECT_EQ(Of(".t.dat"), kTwoPeaksTimes);
    EXPECT_EQ(Of(".m.dat"), kTwoPeaksGrid);
    EXPECT_EQ(Of(".i.dat"), kTwoPeaksIntensities);
    const std::string b = Base();
    // The names have no number because this function takes none. There is no transpose either:
    // meshgrid(m,t) has one row for each time and one column for each mass, and the intensity file
    // has to be laid out the same way. The square root is taken in the script.
    EXPECT_EQ(Of(".m"), "i = dlmread('" + b + ".i.dat',' ');\nm = dlmread('" + b + ".m.dat',' ');\nt = dlmread('" + b +
                            ".t.dat',' ');\n[mass, time] = meshgrid(m,t);\nsurf(mass,time,sqrt(i))\n");

    // The spectra have 1, 2 and 1 peaks: lengths may differ between spectra, but each mass list
    // matches its own intensity list.
    ASSERT_EQ(DumpMassTimeOctave(Base("three").c_str(), {0.5, 1.5, 2.5}, {{100.0}, {100.2, 100.5}, {101.0}},
                                 {{1.0}, {2.0, 3.0}, {4.0}}),
              1);
    EXPECT_EQ(Of(".t.dat", "three"), kThreeSpectraTimes);
    EXPECT_EQ(Of(".m.dat", "three"), kThreeSpectraGrid);
    EXPECT_EQ(Of(".i.dat", "three"), kThreeSpectraIntensities);
}

TEST_F(OctaveScripts, OneMassGivesAnEmptyGridAndAWideSpanNoFiles)
{
    // With a single mass the lowest and highest mass coincide and the grid gets no points. That is
    // still a success: the time axis is written, the mass axis is a bare line break and the
    // intensities are empty.
    ASSERT_EQ(DumpMassTimeOctave(Base().c_str(), {2.0}, {{500.0}}, {{9.0}}), 1);
    EXPECT_EQ(Of(".t.dat"), "2\n");
    EXPECT_EQ(Of(".m.dat"), "\n");
    EXPECT_EQ(Of(".i.dat"), "");
    // No finite mass at all: an empty grid too.
    ASSERT_EQ(DumpMassTimeOctave(Base("nan").c_str(), {1.0}, {{std::numeric_limits<double>::infinity()}}, {{1.0}}), 1);
    EXPECT_EQ(Of(".m.dat", "nan"), "\n");

    const auto before = Names(m_Dir.Path());
    EXPECT_EQ(DumpMassTimeOctave(Base("wide").c_str(), {1.0}, {{0.0, 1e7}}, {{1.0, 1.0}}), kDumpSizesDiffer);
    // The difference of these masses, 2e308, is beyond the double range and becomes infinity, so
    // the span has to be refused before it is turned into a number of grid points.
    EXPECT_EQ(DumpMassTimeOctave(Base("wider").c_str(), {1.0}, {{-1e308, 1e308}}, {{1.0, 1.0}}), kDumpSizesDiffer);
    EXPECT_EQ(Names(m_Dir.Path()), before);
}

TEST_F(OctaveScripts, ANameCannotAddStatementsAndOneUnwritableFileWritesNone)
{
    const std::string quoted = Base("it's");
    ASSERT_EQ(DumpContourOctave(quoted.c_str(), 1, {1}, {1}, {{1}}), 1);
    // Inside a single-quoted Octave string two quotes stand for one. Only the script text has the
    // doubled form; the files on disk keep the plain name, which is why Of() is asked for "it's".
    const std::string doubled = m_Dir.File("it''s");
    EXPECT_EQ(Of("_1.m", "it's"), "xtmp = dlmread('" + doubled + "_1.x.dat',' ');\nytmp = dlmread('" + doubled +
                                      "_1.y.dat',' ');\nz1 = dlmread('" + doubled +
                                      "_1.z.dat',' ');\n[x1, y1] = meshgrid(xtmp,ytmp);\ncontourf(x1,y1,z1')\n");

    // A directory of its own lets the last check list exactly what the refused calls left behind.
    const KORU::TEST::CScratchDir dir("octave");
    // A line break would end the dlmread line of the script, and the rest of the name would stand
    // as a statement of its own. Such a name is refused, not escaped.
    const std::string broken = dir.File("a\nsystem('x')");
    EXPECT_EQ(DumpContourOctave(broken.c_str(), 1, {1}, {1}, {{1}}), kDumpFileFailed);
    EXPECT_EQ(DumpMassTimeOctave(broken.c_str(), {1}, {{1}}, {{1}}), kDumpFileFailed);
    EXPECT_EQ(DumpSurfaceOctave(nullptr, 1, {1}, {1}, {{1}}, {}, {}), kDumpFileFailed);
    // A directory that already has the name of an output file makes that file impossible to write.
    // The x and y files of the same call can be written, yet they must not remain.
    fs::create_directory(dir.File("g_4.z.dat"));
    EXPECT_EQ(DumpSurfaceOctave(dir.File("g").c_str(), 4, {1}, {1}, {{1}}, {}, {}), kDumpFileFailed);
    // The mass-time names have no number, so this blocks the script and leaves the three data
    // names free.
    fs::create_directory(dir.File("g.m"));
    EXPECT_EQ(DumpMassTimeOctave(dir.File("g").c_str(), {1}, {{1}}, {{1}}), kDumpFileFailed);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"g_4.z.dat", "g.m"}));
}

TEST_F(OctaveScripts, AWriteThatFailsPartWayLeavesTheEarlierFilesAsTheyWere)
{
    ASSERT_EQ(DumpContourOctave(Base().c_str(), 1, {1, 2}, {3}, {{4, 5}}), 1);
    const auto names = Names(m_Dir.Path());
    // Names() yields a sorted set, so walking it again below visits the files in the same order
    // and the counter k pairs each file with its old content.
    std::vector<std::string> before;
    for (const std::string& name : names)
    {
        before.push_back(Content(m_Dir.File(name)));
    }
    // The script of the second call outgrows the limit; its axes fit.
    SetDumpWriteLimitForTesting(20);
    // The new z values differ from the old 4 and 5, so a file replaced too early would show in the
    // comparison. EXPECT, unlike ASSERT, lets the test go on to clear the limit, which would
    // otherwise stay set for later tests.
    EXPECT_EQ(DumpContourOctave(Base().c_str(), 1, {1, 2}, {3}, {{1.0 / 3.0, 2.0 / 3.0}}), kDumpFileFailed);
    ClearDumpWriteLimitForTesting();
    EXPECT_EQ(Names(m_Dir.Path()), names);
    size_t k = 0;
    for (const std::string& name : names)
    {
        EXPECT_EQ(Content(m_Dir.File(name)), before[k++]) << name;
    }
}

} // namespace
