// The PSD loader with coefficient files: the set chosen from "psd.coeff",
// the two files of the second kind, and the damaged coefficient files it
// refuses.
#include "tests/toolbox/tools/ToolsTestSupport.h"

#include "toolbox/calibration/PSDCalibrationConstants.h"
#include "toolbox/tools/FolderSpectrumLoaders.h"

#include <functional>

namespace KORU::TEST::TOOLS
{
namespace
{

namespace TOOLS = KORU::QOR::UNSUPPORTED;
using KORU::QOR::CCalibrator;
using KORU::QOR::CPSDCalibrationConstants;

// A PSD segment of 4 points with a valid TOF calibration.
std::string SegmentAcqus(const std::string& refFull, const std::string& urefl, const std::string& more = "")
{
    // The text in more follows the fixed lines, so a key repeated there comes second; the cases
    // with another DW or DELAY rely on the later value counting. TD is 4 to match the four
    // intensities that Load writes.
    return "##$TD= 4\n##$DW= 1\n##$DELAY= 10\n##$ML1= 1e12\n##$ML2= 0\n##$ML3= 0\n##$Parent= 1500\n"
           "##$RefFull= " +
           refFull + "\n##$Urefl= " + urefl + "\n" + more;
}

// After a header word comes the full voltage, then one set per line: a count, that many
// coefficients, two further numbers and the reflector voltage that selects the set. "2 3.0 4.0 0 0
// 15000" thus offers {3, 4} for 15000.
const std::string kThreeSets = "header 20000\n"
                               "2 1.0 2.0 0 0 18000\n"
                               "2 3.0 4.0 0 0 15000\n"
                               "2 5.0 6.0 0 0 12000\n";

// The outputs start with recognisable values, -1, -2 and a calibrator of mode 4, so a test can
// tell an output the loader left alone from one it replaced.
struct CLoad
{
    int32_t status = 0;
    std::vector<double> ignored{-1.0};
    std::vector<double> intensities{-2.0};
    std::unique_ptr<CCalibrator> calibrator = std::make_unique<CCalibrator>(4);
};

// Writes a data set with the intensities 1 to 4 and runs the loader on it. The coefficient files
// are not made here: the caller has to put them under "coeff" first, or leave them out on purpose.
CLoad Load(const CScratchDir& dir, const std::string& acqus, int32_t mode)
{
    const std::string raw = CDataSetFiles(acqus, "##$NC_proc= 0\n", {}, {1, 2, 3, 4}).Write(dir);
    CLoad load;
    load.status = TOOLS::get_PSDbyIoTOF(dir.File("coeff").c_str(), raw.c_str(), "1", &load.ignored,
                                        &load.intensities, &load.calibrator, mode);
    // Checked on every call, so each test also proves that this output is never changed, whether
    // the load succeeds or not.
    EXPECT_EQ(load.ignored, std::vector<double>{-1.0});
    return load;
}

CPSDCalibrationConstants Constants(CCalibrator& calibrator)
{
    CPSDCalibrationConstants constants;
    calibrator.GetCalibConstants(constants);
    return constants;
}

TEST(PsdCoefficientLoader, TheSetOfTheSegmentsReflectorVoltageIsUsed)
{
    const CScratchDir dir("psd-sets");
    dir.Write("coeff/psd.coeff", kThreeSets);
    // The voltage is 0.00005 away from the 20000 of the file and is still accepted, while a
    // difference of 0.0002 is refused further down; the tolerance lies between the two. The wanted
    // set is the second, so the loader has to pass over one set and stop before the next.
    CLoad load = Load(dir, SegmentAcqus("20000.00005", "15000"), 1);
    ASSERT_EQ(load.status, 1);
    EXPECT_EQ(load.intensities, (std::vector<double>{1, 2, 3, 4}));
    ASSERT_EQ(load.calibrator->GetCalibrationMode(), 6u);
    // Here 1 means that the constants are valid; the damaged files below are recognised by any
    // other value.
    EXPECT_EQ(load.calibrator->GetCalibrationError(), 1u);
    const CPSDCalibrationConstants constants = Constants(*load.calibrator);
    EXPECT_EQ(constants.psdType, 1);
    EXPECT_EQ(constants.coefficients1, (std::vector<double>{3.0, 4.0}));
    // The constant takes the voltage of the data set, not the rounded 20000 of the coefficient
    // file.
    EXPECT_DOUBLE_EQ(constants.referenceSetting, 20000.00005);
    EXPECT_DOUBLE_EQ(constants.scaleSetting, 15000.0);
    EXPECT_DOUBLE_EQ(constants.currentSetting, 1500.0);
    // The range ends at the number of points, 4 in this segment.
    EXPECT_DOUBLE_EQ(constants.rangeEnd, 4.0);
    EXPECT_DOUBLE_EQ(constants.tofConstants.delay, 10.0);
    EXPECT_DOUBLE_EQ(constants.tofConstants.c1, 1e12);
}

TEST(PsdCoefficientLoader, TheSecondKindTakesBothFiles)
{
    const CScratchDir dir("psd-spc");
    // These files start with the highest index, not with a count as psd.coeff does: 2 announces
    // three values, and the 1 in ocp.coeff announces two. A line break and a blank separate the
    // numbers equally well.
    dir.Write("coeff/spc.coeff", "2\n1.0 2.0 3.0\n");
    dir.Write("coeff/ocp.coeff", "1 0.5 0.25");
    CLoad load = Load(dir, SegmentAcqus("20000", "15000"), 2);
    ASSERT_EQ(load.status, 1);
    const CPSDCalibrationConstants constants = Constants(*load.calibrator);
    EXPECT_EQ(constants.psdType, 2);
    EXPECT_EQ(constants.coefficients2, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(constants.correction2, (std::vector<double>{0.5, 0.25}));
    // This value stands in neither coefficient file nor in the acquisition text, whose RefFull is
    // 20000; for the second kind it does not come from the data set.
    EXPECT_DOUBLE_EQ(constants.referenceSetting2, 2465.2);
}

TEST(PsdCoefficientLoader, AModeOtherThanOneOrTwoAndAnUnusableDataSetTouchNothing)
{
    struct Case
    {
        const char* name;
        std::string acqus;
        int32_t mode;
    };
    // The two cases with extra text repeat a key that SegmentAcqus has already set. -1e10 lies
    // below the smallest 32-bit integer, -2147483648.
    const std::vector<Case> cases = {
        {"mode 0", SegmentAcqus("20000", "15000"), 0},
        {"mode 3", SegmentAcqus("20000", "15000"), 3},
        {"a DW of 0", SegmentAcqus("20000", "15000", "##$DW= 0\n"), 1},
        {"a DELAY beyond 32 bits", SegmentAcqus("20000", "15000", "##$DELAY= -1e10\n"), 1},
        {"no TD", "##$DW= 1\n", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("psd-refused");
        // A good coefficient file is present each time, so the refusal can only come from the mode
        // or from the acquisition values.
        dir.Write("coeff/psd.coeff", kThreeSets);
        CLoad load = Load(dir, c.acqus, c.mode);
        EXPECT_EQ(load.status, 303);
        EXPECT_EQ(load.intensities, std::vector<double>{-2.0});
        // Still the mode 4 that CLoad started with: on status 303 the caller keeps its own
        // calibrator. Status 202 below behaves differently.
        EXPECT_EQ(load.calibrator->GetCalibrationMode(), 4u);
    }
}

TEST(PsdCoefficientLoader, DamagedCoefficientFilesGive202WithANewFacadeWithoutConstants)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        std::string refFull;
        std::string urefl;
        std::function<void(const CScratchDir&)> files;
    };
    // The text is captured by value because the returned function runs later, in the loop, when
    // the parameter no longer exists; a reference would dangle.
    auto psd = [](std::string text)
    { return [text](const CScratchDir& d) { d.Write("coeff/psd.coeff", text); }; };
    // An empty ocp text means that the file is not created at all, which makes the case of the
    // missing second file.
    auto pair = [](std::string spc, std::string ocp)
    {
        return [spc, ocp](const CScratchDir& d)
        {
            d.Write("coeff/spc.coeff", spc);
            if (!ocp.empty())
            {
                d.Write("coeff/ocp.coeff", ocp);
            }
        };
    };
    // The cases go from values that match no set, over missing and empty files, to counts that
    // cannot be true. 2147483647 must be held against the file size before memory is reserved,
    // since that many doubles take about 17 GB; as a highest index it would also overflow a 32-bit
    // integer when 1 is added. The set with one coefficient is read without trouble and fails only
    // when the constants are validated.
    const std::vector<Case> cases = {
        {"the full voltage differs by 0.0002", 1, "20000.0002", "15000", psd(kThreeSets)},
        {"no set for the reflector voltage", 1, "20000", "14000", psd(kThreeSets)},
        {"no psd.coeff", 1, "20000", "15000", [](const CScratchDir&) {}},
        {"an empty psd.coeff", 1, "20000", "15000", psd("")},
        {"a header word over 9,999 characters", 1, "20000", "15000",
         psd(std::string(10000, 'h') + " 20000\n" + "2 3 4 0 0 15000\n")},
        {"a negative count", 1, "20000", "15000", psd("h 20000\n-2 3 4 0 0 15000\n")},
        {"a count the file cannot hold", 1, "20000", "15000", psd("h 20000\n2147483647 3 4 0 0 15000\n")},
        {"a count that is no number", 1, "20000", "15000", psd("h 20000\nx 3 4 0 0 15000\n")},
        {"a set cut short", 1, "20000", "15000", psd("h 20000\n2 3 4 0 0")},
        {"one coefficient gives constants that do not validate", 1, "20000", "15000",
         psd("h 20000\n1 3 0 0 15000\n")},
        {"a missing ocp.coeff although spc.coeff was read", 2, "20000", "15000", pair("2 1 2 3", "")},
        {"spc.coeff ending early", 2, "20000", "15000", pair("2 1 2", "1 0.5 0.25")},
        {"a negative highest index", 2, "20000", "15000", pair("-1", "1 0.5 0.25")},
        {"a highest index the file cannot hold", 2, "20000", "15000", pair("2147483647 1", "1 0.5 0.25")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("psd-damaged");
        c.files(dir);
        CLoad load = Load(dir, SegmentAcqus(c.refFull, c.urefl), c.mode);
        EXPECT_EQ(load.status, 202);
        // The spectrum is delivered although the calibration failed, so a caller that gets 202 can
        // still use the intensities.
        EXPECT_EQ(load.intensities, (std::vector<double>{1, 2, 3, 4}));
        ASSERT_NE(load.calibrator, nullptr);
        // Mode 6 in place of the initial 4 shows that the caller's calibrator was replaced, even
        // though the new one holds no valid constants.
        EXPECT_EQ(load.calibrator->GetCalibrationMode(), 6u);
        EXPECT_NE(load.calibrator->GetCalibrationError(), 1u);
    }
}

} // namespace
} // namespace KORU::TEST::TOOLS
