// The column-file dumps: the exact text of every member, the composed
// names, the empty-input statuses and the ranges.
#include "tests/toolbox/tools/DumpTestSupport.h"
#include "toolbox/tools/DumpColumns.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::QOR::UNSUPPORTED;
using KORU::TEST::DUMPS::DumpCase;
namespace fs = std::filesystem;

namespace
{

using V = std::vector<double>;

// The value at index i is 10 + i, so an expected row names its own index: the range 2..4 must give
// 12, 13 and 14.
const V kTen = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
const double kX[] = {1, 2, 3};
const double kY[] = {4, 5, 6};
// As an inclusive upper bound this is the hard case for a 32-bit counter, because no such counter
// can exceed it: a loop that runs while i <= hi would wrap to 0 and never end. The dump therefore
// has to cut hi to the data first.
constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();

// The path of another name beside "out".
std::string Beside(const std::string& out, const char* name)
{
    // Only the last component is exchanged: "/tmp/x/out" with "a" becomes "/tmp/x/a". The file
    // stays in the folder of the case, where it is looked for.
    return (fs::path(out).parent_path() / name).string();
}

// Adds nothing to the shared fixture. It gives these tests their suite name, while Check and the
// scratch folder m_Dir come from the base.
class DumpColumns : public KORU::TEST::DUMPS::DumpTest
{
};

// Covers the members that write to exactly the path they are given. Ranges are inclusive at both
// ends, and several columns of unequal length end with the shortest one.
TEST_F(DumpColumns, SingleFileMembersWriteTheirExactRows)
{
    // Each row holds a label, the call, the status it must return and the text it must leave.
    // Numbers carry 16 significant digits, so 0.1 prints as 0.1, while 0.1f widened to double
    // shows its error as 0.1000000014901161. The blocks member is the exception with the stream's
    // usual six digits. It repeats one outer value on every row of a block and ends each block
    // with an empty line, so an empty second block leaves just that line. In the array range, a lo
    // of 5 over three points is pulled back to the last one and gives "3 6".
    const DumpCase cases[] = {
        {"array 2..4", [](const std::string& o) { return DumpArray(o.c_str(), kTen, 2, 4); }, 1, "12\n13\n14\n"},
        {"array past the end", [](const std::string& o) { return DumpArray(o.c_str(), kTen, 8, 20); }, 1, "18\n19\n"},
        {"array to the largest hi", [](const std::string& o) { return DumpArray(o.c_str(), kTen, 9, kMax); }, 1,
         "19\n"},
        {"array lo above hi", [](const std::string& o) { return DumpArray(o.c_str(), kTen, 5, 4); }, 1, ""},
        {"xyz", [](const std::string& o) { return DumpXYZ(o.c_str(), {1, 2}, {0.1, 1e200}, {-1, 0.5}); }, 1,
         "1 0.1 -1\n2 1e+200 0.5\n"},
        {"xyz stops at the shortest",
         [](const std::string& o) { return DumpXYZ(o.c_str(), {1, 2, 3}, {4, 5, 6}, {7}); }, 1, "1 4 7\n"},
        {"xyzw", [](const std::string& o) { return DumpXYZW(o.c_str(), {1, 2}, {3, 4}, {5, 6}, {7}); }, 1,
         "1 3 5 7\n"},
        {"xy sum", [](const std::string& o) { return DumpXYSum(o.c_str(), {1, 2, 3}, {1, 2, 3}, {0.5, 0.5}); }, 1,
         "1 1.5\n2 2.5\n"},
        {"xy arrays", [](const std::string& o) { return DumpXYArrays(o.c_str(), kX, kY, 3); }, 1,
         "1 4\n2 5\n3 6\n"},
        {"xy arrays range count 0", [](const std::string& o) { return DumpXYArraysRange(o.c_str(), kX, kY, 0, 0, 5); },
         1, ""},
        {"xy arrays range clamped", [](const std::string& o) { return DumpXYArraysRange(o.c_str(), kX, kY, 3, 1, 99); },
         1, "2 5\n3 6\n"},
        {"xy arrays range past the end",
         [](const std::string& o) { return DumpXYArraysRange(o.c_str(), kX, kY, 3, 5, 7); }, 1, "3 6\n"},
        {"pairs", [](const std::string& o) { return DumpPairs(o.c_str(), {{0.1, 2.0}, {-0.0, 1e-300}}); }, 1,
         "0.1 2\n-0 1e-300\n"},
        {"float pairs", [](const std::string& o) { return DumpFloatPairs(o.c_str(), {{0.1f, 2.5f}}); }, 1,
         "0.1000000014901161 2.5\n"},
        {"indexed", [](const std::string& o) { return DumpIndexed(o.c_str(), {0.5, 1.0 / 3.0}); }, 1,
         "0 0.5\n1 0.3333333333333333\n"},
        {"indexed unsigned", [](const std::string& o) { return DumpIndexedUnsigned(o.c_str(), {7u, kMax}); }, 1,
         "0 7\n1 4294967295\n"},
        {"indexed int", [](const std::string& o) { return DumpIndexedInt(o.c_str(), {-3, 12}); }, 1, "0 -3\n1 12\n"},
        {"xyz blocks at default precision",
         [](const std::string& o) { return DumpXYZBlocks(o.c_str(), {1.0 / 3.0, 2.0}, {{0.1, 2.0}, {}}, {{5, 6}, {}}); },
         1, "0.1 0.333333 5\n2 0.333333 6\n\n\n"},
        {"vector window keeps both ends",
         [](const std::string& o) { return DumpVectorWindow(o.c_str(), 2, 3, {1, 2, 2.5, 3, 4}, {10, 20, 25, 30, 40}); },
         1, "2 20\n2.5 25\n3 30\n"},
        {"vector window selecting nothing",
         [](const std::string& o) { return DumpVectorWindow(o.c_str(), 5, 6, {1, 2}, {10, 20}); }, 1, ""},
        {"xyz window", [](const std::string& o) { return DumpXYZWindow(o.c_str(), 2, 3, {1, 3, 5}, {2, 4, 6}, {7, 8, 9}); },
         1, "3 4 8\n"},
    };
    for (const DumpCase& c : cases)
    {
        Check(c);
    }
}

// These members add to the given path, so each case also states the file name it expects.
TEST_F(DumpColumns, NumberedAndTaggedMembersComposeTheirNames)
{
    // The number goes in after an underscore, sign included: -7 gives out_-7.dat. A tag is printed
    // with six decimals and followed by the same ".3.dat" whatever its value: 0.25 gives
    // a_0.250000.3.dat. The indexed members put the row index first and close with an empty line,
    // which is still written when there are no rows. With two x and three y values only two rows
    // come out.
    const DumpCase cases[] = {
        {"numbered", [](const std::string& o) { return DumpXYNumbered(o.c_str(), -7, {1}, {2}); }, 1, "1 2\n",
         "out_-7.dat"},
        {"tagged a 0.25",
         [](const std::string& o) { return DumpXYTagged(Beside(o, "a").c_str(), 0.25, {1}, {0.1}); }, 1, "1 0.1\n",
         "a_0.250000.3.dat"},
        {"tagged run 2.5",
         [](const std::string& o) { return DumpXYZTagged(Beside(o, "run").c_str(), 2.5, {1}, {2}, {3}); }, 1,
         "1 2 3\n", "run_2.500000.3.dat"},
        {"xyzw tagged ends every line with a blank",
         [](const std::string& o) { return DumpXYZWTagged(o.c_str(), 1.0, {1, 5}, {2, 6}, {3, 7}, {4, 8}); }, 1,
         "1 2 3 4 \n5 6 7 8 \n", "out_1.000000.3.dat"},
        {"indexed xy numbered",
         [](const std::string& o) { return DumpIndexedXYNumbered(o.c_str(), 3, {1, 3}, {2, 4, 9}); }, 1,
         "0 1 2\n1 3 4\n\n", "out_3.dat"},
        {"indexed xy numbered without rows",
         [](const std::string& o) { return DumpIndexedXYNumbered(o.c_str(), 0, {}, {}); }, 1, "\n", "out_0.dat"},
        {"indexed xyz numbered",
         [](const std::string& o) { return DumpIndexedXYZNumbered(o.c_str(), 12, {1}, {2}, {3}); }, 1, "0 1 2 3\n\n",
         "out_12.dat"},
    };
    for (const DumpCase& c : cases)
    {
        Check(c);
    }
    // The null test has to come before the name is put together, since building a std::string from
    // a null pointer is undefined.
    EXPECT_EQ(DumpXYTagged(nullptr, 1.0, {1}, {2}), kDumpFileFailed);
    EXPECT_EQ(DumpXYNumbered(nullptr, 1, {1}, {2}), kDumpFileFailed);
}

// A set without any column or vector gives status 0, while a set that merely selects no cells
// still succeeds.
TEST_F(DumpColumns, ColumnAndRowSetsWriteTheirRangesAndRefuseEmptyInput)
{
    // The vectors are static so that the lambdas below can take their addresses without capturing
    // them. The column sets hold pointers, so the vectors must also outlive each call.
    static const V three = {1, 2, 3};
    static const V five = {10, 20, 30, 40, 50};
    // A present column without values is not the same as a null one: the null column is skipped,
    // whereas this one is the shortest and brings the number of rows down to 0.
    static const V empty;
    // The shortest present column between lo and hi sets the row count: three and five values give
    // three rows. An empty header writes no line at all. As rows, the range 0..3 always gives four
    // cells, so {1, 2} becomes "1 2 0 0 ", and a lo above hi leaves one empty line per vector.
    // Pair blocks take the vectors two by two, x then y, each block ending with its shorter
    // vector, so an odd number of vectors is refused with status 0.
    const DumpCase cases[] = {
        {"columns with a null column",
         [](const std::string& o) { return DumpColumnsWithHeader(o.c_str(), {&three, nullptr, &five}, 0, 2, "# h"); },
         1, "# h\n1 10 \n2 20 \n3 30 \n"},
        {"columns hi clamped to the last column",
         [](const std::string& o) { return DumpColumnsWithHeader(o.c_str(), {&five, &three}, 1, 99, ""); }, 1,
         "1 \n2 \n3 \n"},
        {"columns with an empty present column",
         [](const std::string& o) { return DumpColumnsWithHeader(o.c_str(), {&three, &empty}, 0, 1, "h"); }, 1, "h\n"},
        {"columns all null in the range",
         [](const std::string& o) { return DumpColumnsWithHeader(o.c_str(), {&three, nullptr}, 1, 1, "h"); }, 1, "h\n"},
        {"columns with a negative lo",
         [](const std::string& o) { return DumpColumnsWithHeader(o.c_str(), {&three}, -1, 0, ""); }, 1, ""},
        {"no columns", [](const std::string& o) { return DumpColumnsWithHeader(o.c_str(), {}, 0, 3, "h"); }, 0,
         std::nullopt},
        {"vectors as rows padded with zeros",
         [](const std::string& o) { return DumpVectorsAsRows(o.c_str(), {{1, 2}, {0.5, 1.5, 2.5, 3.5, 4.5}}, 0, 3); },
         1, "1 2 0 0 \n0.5 1.5 2.5 3.5 \n"},
        {"vectors as rows with lo above hi",
         [](const std::string& o) { return DumpVectorsAsRows(o.c_str(), {{1}, {2}}, 2, 1); }, 1, "\n\n"},
        {"no vectors as rows", [](const std::string& o) { return DumpVectorsAsRows(o.c_str(), {}, 0, 1); }, 0,
         std::nullopt},
        {"pair blocks", [](const std::string& o) { return DumpPairBlocks(o.c_str(), {{1, 2, 3}, {4, 5}, {7}, {8}}); },
         1, "1 4\n2 5\n\n7 8\n\n"},
        {"three vectors as pair blocks",
         [](const std::string& o) { return DumpPairBlocks(o.c_str(), {{1}, {2}, {3}}); }, 0, std::nullopt},
        {"no pair blocks", [](const std::string& o) { return DumpPairBlocks(o.c_str(), {}); }, 0, std::nullopt},
    };
    for (const DumpCase& c : cases)
    {
        Check(c);
    }
}

// WriteMatrix prints with whatever precision its stream has, and DumpMatrix uses the default one.
// The same matrix goes through both to show the difference.
TEST_F(DumpColumns, MatrixRowsEndWithABlankAtTheStreamsPrecision)
{
    DenseMatrix m(2, 3);
    double value = 1.0;
    for (uint64_t r = 0; r < 2; ++r)
    {
        for (uint64_t c = 0; c < 3; ++c)
        {
            // Fills row by row with 1 to 6, so swapped rows and columns would show in the text.
            m(r, c) = value++;
        }
    }
    // One third is the entry whose text depends on the precision: 0.3333333333333333 with 16
    // digits, 0.333333 with the default six.
    m(0, 0) = 1.0 / 3.0;
    std::ostringstream precise;
    precise.precision(16);
    EXPECT_EQ(WriteMatrix(precise, m), 1);
    EXPECT_EQ(precise.str(), "0.3333333333333333 2 3 \n4 5 6 \n");
    Check({"matrix", [&](const std::string& o) { return DumpMatrix(o.c_str(), m); }, 1, "0.333333 2 3 \n4 5 6 \n"});
    // A matrix without entries is a success with an empty file, unlike a column set without
    // columns, which gives status 0.
    Check({"empty matrix", [](const std::string& o) { return DumpMatrix(o.c_str(), DenseMatrix()); }, 1, ""});
}

TEST_F(DumpColumns, AMissingFolderOrNullNameGives303AndNoFile)
{
    // The folder "no" is never created, so opening the file must fail.
    const std::string missing = m_Dir.File("no/such.dat");
    EXPECT_EQ(DumpXYZ(missing.c_str(), {1}, {2}, {3}), kDumpFileFailed);
    // The set holds one null column and so is not empty. The failure to open the file decides the
    // status here.
    EXPECT_EQ(DumpColumnsWithHeader(missing.c_str(), {nullptr}, 0, 0, ""), kDumpFileFailed);
    EXPECT_EQ(DumpArray(nullptr, kTen, 0, 1), kDumpFileFailed);
    EXPECT_EQ(DumpMatrix(nullptr, DenseMatrix(1, 1)), kDumpFileFailed);
    // An empty scratch folder shows more than the absence of the target: no missing folder was
    // created and no temporary file was left behind.
    EXPECT_TRUE(fs::is_empty(m_Dir.Path()));
}

} // namespace
