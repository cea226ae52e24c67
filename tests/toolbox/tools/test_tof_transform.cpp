// The TOF coordinate transform between data index and mass, over the
// acquisition values of a folder data set.
#include "tests/toolbox/tools/ToolsTestSupport.h"

#include "toolbox/tools/FolderDataSet.h"
#include "toolbox/tools/TOFCoordinateTransform.h"

#include <cmath>
#include <limits>

namespace KORU::TEST::TOOLS
{
namespace
{

using KORU::QOR::UNSUPPORTED::CCoTransTOF;
using KORU::QOR::UNSUPPORTED::CIoTOF;
using KORU::QOR::UNSUPPORTED::TOFSpectrumParameters;

// With the defaults the square root form is easy to follow: the time is index * dw + delay, and
// the mass is the square of that time less ml2, so index 3 gives 9. An ml3 other than 0 selects
// the cubic form, which is why it is the one argument without a default.
TOFSpectrumParameters Record(double ml3, double ml2 = 0.0, int32_t delay = 0, double dw = 1.0,
                             double ml1 = 1e12)
{
    TOFSpectrumParameters record;
    record.ml1 = ml1;
    record.ml2 = ml2;
    record.ml3 = ml3;
    record.dw = dw;
    record.delay = delay;
    return record;
}

TEST(TofTransform, ConvertsBetweenIndexAndMassOrRefusesWithAMessage)
{
    struct Case
    {
        const char* name;
        TOFSpectrumParameters record;
        bool toMass;
        double argument;
        double expected;
        std::string message;
    };
    // In the cubic form with ml3 = 1 the time is the root of the mass plus the mass: 2 + 4 = 6 for
    // mass 4. The way back solves that quadratic, (-1 + sqrt(1 + 4 * 6)) / 2 = 2, and squares it.
    // A delay of -10 makes the operand 1 - 40 = -39, hence the message. In the square root form
    // the sign is kept, so index 3 with ml2 = 5 gives -(2 * 2) = -4, which is refused. A refused
    // conversion returns 0.
    const std::vector<Case> cases = {
        {"square root form, index to mass", Record(0.0), true, 3.0, 9.0, ""},
        {"square root form, mass to index", Record(0.0), false, 9.0, 3.0, ""},
        {"a negative mass lies before index 0", Record(0.0), false, -9.0, 0.0,
         "mass2index: Index ist -3 < 0.0 !! \n"},
        {"a time before ml2 is a negative mass", Record(0.0, 5.0), true, 3.0, 0.0,
         "index2mass: Index ist -4 < 0.0 !! \n"},
        {"cubic form, index to mass", Record(1.0), true, 6.0, 4.0, ""},
        {"cubic form, mass to index", Record(1.0), false, 4.0, 6.0, ""},
        {"the cubic form maps a negative mass as its magnitude", Record(1.0), false, -4.0, 6.0, ""},
        {"a negative square-root operand", Record(1.0, 0.0, -10), true, 0.0, 0.0,
         "CCoTransTOF::index2mass, neg. operand for sqrt. -39.000000\n"},
        {"a dwell time of 0", Record(0.0, 0.0, 0, 0.0), false, 9.0, 0.0,
         "CCoTransTOF::mass2index, DW and ML1 must be finite and above 0 (DW 0, ML1 1e+12)\n"},
        {"a dwell time that is not a number", Record(0.0, 0.0, 0, std::nan("")), true, 1.0, 0.0,
         "CCoTransTOF::index2mass, DW and ML1 must be finite and above 0 (DW nan, ML1 1e+12)\n"},
        {"a negative ML1", Record(0.0, 0.0, 0, 1.0, -1.0), true, 1.0, 0.0,
         "CCoTransTOF::index2mass, DW and ML1 must be finite and above 0 (DW 1, ML1 -1)\n"},
        {"a mass that is not a number", Record(0.0), false, std::nan(""), 0.0,
         "mass2index: Index ist nan < 0.0 !! \n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCoTransTOF transform(&c.record);
        // Starts at -1 so that an expected 0 is known to be the returned value.
        double result = -1.0;
        const std::string message = CapturedStderr(
            [&] { result = c.toMass ? transform.index2mass(c.argument) : transform.mass2index(c.argument); });
        EXPECT_NEAR(result, c.expected, 1e-9);
        EXPECT_EQ(message, c.message);
    }
}

TEST(TofTransform, TheRecordCarriesTheDataSetsValuesWithAWholeNumberDelay)
{
    const CScratchDir dir("tof-record");
    // The delay of 1234.9 has a fraction so that cutting it off, to 1234, can be told from
    // rounding, which would give 1235.
    CDataSetFiles files(
        "##$TD= 4\n##$DW= 1\n##$DELAY= 1234.9\n##$ML1= 1e12\n##$ML2= 0\n##$ML3= 0\n"
        "##$TKite= 3.5\n##$Parent= 1500\n##$RefFull= 20000\n##$Urefl= 15000\n##$NoSHOTS= 50\n",
        "##$ID= <name12>\n", {1, 2, 3, 4});
    CIoTOF set(".\\", ".\\", files.Write(dir), "1");
    ASSERT_EQ(set.LoadSpec(true, true), 1);
    TOFSpectrumParameters record;
    // A value no data set would give, to show that the record is really filled in.
    record.td = -9;
    set.GetTOFSpectrumParameters(record);
    EXPECT_EQ(record.td, 4);
    EXPECT_EQ(record.delay, 1234);
    EXPECT_DOUBLE_EQ(record.tkite, 3.5);
    EXPECT_DOUBLE_EQ(record.parent, 1500.0);
    EXPECT_DOUBLE_EQ(record.refFull, 20000.0);
    EXPECT_DOUBLE_EQ(record.urefl, 15000.0);
    EXPECT_EQ(record.noShots, 50);
    EXPECT_EQ(record.id, "name1");

    // Both conversions use the whole-number delay.
    CCoTransTOF transform(&record);
    // Index 0 is the delay itself, so the mass is 1234 squared; had the fraction been kept, it
    // would be 1234.9 squared. In the other direction, mass 1236 squared has the time 1236 and
    // lies 2 points after the delay.
    EXPECT_DOUBLE_EQ(transform.index2mass(0.0), 1234.0 * 1234.0);
    EXPECT_DOUBLE_EQ(transform.mass2index(1236.0 * 1236.0), 2.0);

    // FillMassAxis converts the indices 0 to 3 of the four loaded points. The squares are whole
    // numbers that a double holds exactly, so the vectors can be compared directly.
    set.FillMassAxis(transform);
    EXPECT_EQ(set.m_masses,
              (std::vector<double>{1234.0 * 1234.0, 1235.0 * 1235.0, 1236.0 * 1236.0, 1237.0 * 1237.0}));
}

TEST(TofTransform, ADelayBeyond32BitsSaturatesAndNoPointsGiveNoMasses)
{
    CIoTOF set("", "", "none", "1");
    // No data set is loaded here; the members are set by hand. Casting a double beyond the 32-bit
    // range, or NaN, to an integer is undefined in C++, so the delay has to be limited first:
    // 1e300 becomes the largest value and NaN becomes 0.
    set.m_delay = 1e300;
    TOFSpectrumParameters record;
    set.GetTOFSpectrumParameters(record);
    EXPECT_EQ(record.delay, std::numeric_limits<int32_t>::max());
    set.m_delay = std::nan("");
    set.GetTOFSpectrumParameters(record);
    EXPECT_EQ(record.delay, 0);

    set.m_si = 0;
    // A mass from before is put in so that the check sees the axis being emptied, not merely left
    // empty.
    set.m_masses = {1.0};
    CCoTransTOF transform(&record);
    set.FillMassAxis(transform);
    EXPECT_TRUE(set.m_masses.empty());
}

} // namespace
} // namespace KORU::TEST::TOOLS
