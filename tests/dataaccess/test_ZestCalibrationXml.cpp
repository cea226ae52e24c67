/*
 * Writes small calibration XML files into a scratch folder and checks what CXMLZESTCalib::Load
 * takes from them. The fixture's helpers build the text from parts, so that a test can drop,
 * reorder or spoil one part and keep the others valid. Load returns true only when voltage, parent
 * mass and both constant sets were read, but a false result can still leave the good parts loaded.
 * The tests therefore look at the getters as well as at the result.
 */
#include "dataaccess/ZestCalibrationXml.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using KORU::OMRA::CXMLZESTCalib;

class ZestCalibrationXml : public testing::Test
{
protected:
    std::string WriteFile(const std::string& name, const std::string& content)
    {
        const std::filesystem::path path = m_Folder / name;
        // The temporary stream is destroyed at the end of this statement, so the content is
        // flushed and the file closed before the path is returned. Binary mode keeps the line ends
        // as given.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // Indices are passed in explicitly and written in the given order, so a test can leave gaps or
    // swap constants. The index becomes part of the element name: kind SPC with index 0 gives
    // SPCCalibrationConstant0.
    static std::string Set(const std::string& kind, const std::vector<std::pair<int, std::string>>& constants)
    {
        std::string text = "<" + kind + "CalibrationConstants>";
        for (const auto& [index, value] : constants)
        {
            const std::string name = kind + "CalibrationConstant" + std::to_string(index);
            text += "<" + name + ">" + value + "</" + name + ">";
        }
        return text + "</" + kind + "CalibrationConstants>";
    }

    static std::vector<std::pair<int, std::string>> Five(double first)
    {
        std::vector<std::pair<int, std::string>> constants;
        for (int i = 0; i < 5; ++i)
        {
            // std::to_string writes six decimals, so 1.0 becomes 1.000000; the whole numbers used
            // here survive the way through text exactly.
            constants.emplace_back(i, std::to_string(first + i));
        }
        return constants;
    }

    // An empty argument leaves that part out. The element named Other stands between the known
    // ones, and the loader has to pass over it.
    static std::string File(const std::string& voltage, const std::string& parentMass, const std::string& spc,
                            const std::string& ocp)
    {
        return "<?xml version=\"1.0\"?>\n<ZESTCalib>\n" + voltage + parentMass + "<Other>1</Other>" +
               "<ZESTCalibrationConstants>" + spc + ocp + "</ZESTCalibrationConstants>\n</ZESTCalib>\n";
    }

    static std::string Voltage(const std::string& text) { return "<URefFull>" + text + "</URefFull>"; }
    static std::string Mass(const std::string& text)
    {
        return "<ZESTCalibrationParentMass>" + text + "</ZESTCalibrationParentMass>";
    }

    KORU::TEST::CScratchDir m_Scratch{"zest"};

    // Must stay below m_Scratch: members are initialised in declaration order, and this
    // initialiser calls Path() on it.
    std::filesystem::path m_Folder = m_Scratch.Path();
};

TEST_F(ZestCalibrationXml, CompleteFileLoadsAllFourParts)
{
    CXMLZESTCalib calib;
    // -1.0 marks a number that has not been loaded.
    EXPECT_EQ(calib.GetURefFull(), -1.0);
    EXPECT_EQ(calib.GetZESTParentMass(), -1.0);
    const std::string path = WriteFile(
        "zest.xml", File(Voltage("20000"), Mass("1234.5"), Set("SPC", Five(1.0)), Set("OCP", Five(10.0))));
    ASSERT_TRUE(calib.Load(path));
    EXPECT_EQ(calib.GetURefFull(), 20000.0);
    EXPECT_EQ(calib.GetZESTParentMass(), 1234.5);
    std::vector<double> spc;
    std::vector<double> ocp;
    ASSERT_TRUE(calib.GetSPCConstants(spc));
    ASSERT_TRUE(calib.GetOCPConstants(ocp));
    EXPECT_EQ(spc, (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ocp, (std::vector<double>{10, 11, 12, 13, 14}));
}

TEST_F(ZestCalibrationXml, MissingParentMassKeepsItsDefaultAndLoadsTheRest)
{
    CXMLZESTCalib calib;
    const std::string path =
        WriteFile("zest.xml", File(Voltage("5"), "", Set("SPC", Five(1.0)), Set("OCP", Five(2.0))));
    // False means incomplete, not unchanged: the voltage and both sets are available afterwards.
    EXPECT_FALSE(calib.Load(path));
    EXPECT_EQ(calib.GetURefFull(), 5.0);
    EXPECT_EQ(calib.GetZESTParentMass(), -1.0);
    std::vector<double> constants;
    EXPECT_TRUE(calib.GetSPCConstants(constants));
    EXPECT_TRUE(calib.GetOCPConstants(constants));
}

TEST_F(ZestCalibrationXml, ConstantsOutOfOrderAreSkippedAndTheSetIsRefused)
{
    // Searching goes forward from the constant last found: after 0 the search
    // for 1 finds it behind 2, and 2 is then not found any more.
    CXMLZESTCalib calib;
    const std::string path =
        WriteFile("zest.xml", File(Voltage("1"), Mass("2"),
                                   Set("SPC", {{0, "0"}, {2, "2"}, {1, "1"}, {3, "3"}, {4, "4"}}),
                                   Set("OCP", Five(0.0))));
    EXPECT_FALSE(calib.Load(path));
    std::vector<double> untouched{42.0};
    // Only four of the five constants were found, so the getter refuses the set and does not touch
    // the caller's vector. The OCP set after it still loads, so one broken set does not end the
    // read.
    EXPECT_FALSE(calib.GetSPCConstants(untouched));
    EXPECT_EQ(untouched, std::vector<double>{42.0});
    EXPECT_TRUE(calib.GetOCPConstants(untouched));
}

// Blanks, tabs and line ends around the number are dropped, and what remains must be one finite
// decimal number to its last character. A plain strtod call would be too lenient, as it accepts
// nan, 0x10 and the leading part of 12.5V; std::from_chars would refuse the leading plus of +2.
TEST_F(ZestCalibrationXml, NumbersAreTrimmedAndConvertedStrictly)
{
    struct Case
    {
        const char* text;
        bool read;
        double value;
    };
    const Case cases[] = {
        {" 12.5 ", true, 12.5}, {"\n\t12.5\t \n", true, 12.5}, {"1e3", true, 1000.0}, {"-0.25", true, -0.25},
        {"+2", true, 2.0},      {"12.5V", false, 0},           {"", false, 0},        {"1 2", false, 0},
        {"nan", false, 0},      {"1e999", false, 0},           {"0x10", false, 0},    {"- 1", false, 0},
    };
    for (const Case& c : cases)
    {
        CXMLZESTCalib calib;
        const std::string path = WriteFile(
            "zest.xml", File(Voltage(c.text), Mass("3"), Set("SPC", Five(1.0)), Set("OCP", Five(1.0))));
        // The other three parts are valid, so the result of Load depends on the voltage text
        // alone.
        EXPECT_EQ(calib.Load(path), c.read) << '"' << c.text << '"';
        EXPECT_EQ(calib.GetURefFull(), c.read ? c.value : -1.0) << '"' << c.text << '"';
        EXPECT_EQ(calib.GetZESTParentMass(), 3.0);
    }
}

TEST_F(ZestCalibrationXml, SecondLoadReplacesTheSetsAndOverwritesWhatItReads)
{
    CXMLZESTCalib calib;
    ASSERT_TRUE(calib.Load(
        WriteFile("a.xml", File(Voltage("7"), Mass("8"), Set("SPC", Five(1.0)), Set("OCP", Five(2.0))))));
    // The two kinds of data behave differently on a second load: a number missing from the new
    // file keeps its old value, here 7.0, while both sets are emptied first. The OCP set thus ends
    // up incomplete and does not fall back to the 2 to 6 of the first file.
    EXPECT_FALSE(calib.Load(WriteFile(
        "b.xml", File("", Mass("9"), Set("SPC", Five(100.0)), Set("OCP", {{0, "1"}, {1, "bad"}})))));
    EXPECT_EQ(calib.GetURefFull(), 7.0) << "not in the second file";
    EXPECT_EQ(calib.GetZESTParentMass(), 9.0);
    std::vector<double> constants;
    ASSERT_TRUE(calib.GetSPCConstants(constants));
    EXPECT_EQ(constants[0], 100.0);
    EXPECT_FALSE(calib.GetOCPConstants(constants)) << "the OCP set was emptied and stopped at the bad value";
}

TEST_F(ZestCalibrationXml, UnreadableFilesLoadNothing)
{
    const std::string good = File(Voltage("1"), Mass("2"), Set("SPC", Five(1.0)), Set("OCP", Five(1.0)));
    const std::string paths[] = {
        (m_Folder / "missing.xml").string(),
        WriteFile("cut.xml", good.substr(0, good.size() / 2)),
        WriteFile("other-root.xml", "<Calib><URefFull>1</URefFull></Calib>"),
        m_Folder.string(),
    };
    for (const std::string& path : paths)
    {
        CXMLZESTCalib calib;
        EXPECT_FALSE(calib.Load(path)) << path;
        EXPECT_EQ(calib.GetURefFull(), -1.0) << path;
    }
}

TEST_F(ZestCalibrationXml, ExternalEntitiesAreNotResolved)
{
    // The content is a valid number on purpose: if the entity were expanded, the voltage would
    // become 42. Load returns false in any case because the other parts are absent, so the check
    // for -1.0 is the one that decides.
    const std::string secret = WriteFile("secret.txt", "42");
    const std::string path =
        WriteFile("zest.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE ZESTCalib [<!ENTITY x SYSTEM \"file://" +
                                  secret + "\">]>\n<ZESTCalib><URefFull>&x;</URefFull></ZESTCalib>\n");
    CXMLZESTCalib calib;
    EXPECT_FALSE(calib.Load(path));
    EXPECT_EQ(calib.GetURefFull(), -1.0);
}

} // namespace
