// Runs the calibration-XML fuzz entry (fuzz/CalibrationXmlFuzz.cpp) over the
// calibration files of the calibration-XML tests: complete ones, ones with
// sets too short, too long or out of order, numbers the reader refuses, and
// files that are no calibration or not well formed.
#include "tests/support/FuzzSeedRun.h"

#include <string>
#include <vector>

namespace
{

// The child names come from the given index, not from the position in the list, so a caller can
// skip, add or reorder constants. Set("OCP", {{0, "1"}, {2, "2"}}) holds OCPCalibrationConstant0
// and then OCPCalibrationConstant2. Values go in unescaped.
std::string Set(const std::string& kind, const std::vector<std::pair<int, std::string>>& constants)
{
    std::string text = "<" + kind + "CalibrationConstants>";
    for (const auto& [index, value] : constants)
    {
        const std::string name = kind + "CalibrationConstant" + std::to_string(index);
        text += "<" + name + ">" + value + "</" + name + ">";
    }
    return text + "</" + kind + "CalibrationConstants>";
}

// Makes a set with indices 0 to 4 in order. std::to_string prints six decimals, so Five(1e-3)
// starts with "0.001000" and "1.001000".
std::vector<std::pair<int, std::string>> Five(double first)
{
    std::vector<std::pair<int, std::string>> constants;
    for (int i = 0; i < 5; ++i)
    {
        constants.emplace_back(i, std::to_string(first + i));
    }
    return constants;
}

// Puts both sets into one shared ZESTCalibrationConstants element, SPC first, with an unrelated
// element ahead of it.
std::string File(const std::string& voltage, const std::string& parentMass, const std::string& spc,
                 const std::string& ocp)
{
    return "<?xml version=\"1.0\"?>\n<ZESTCalib>\n<URefFull>" + voltage + "</URefFull><ZESTCalibrationParentMass>" +
           parentMass + "</ZESTCalibrationParentMass><Other>1</Other><ZESTCalibrationConstants>" + spc + ocp +
           "</ZESTCalibrationConstants>\n</ZESTCalib>\n";
}

TEST(CalibrationXmlFuzzSeeds, TheReaderTakesTheTestsFilesTheirCutsAndInvertedBytes)
{
    // The third file has four SPC constants and an OCP set with 2 ahead of 1; the fourth has six
    // SPC constants and a voltage of 1e999, which is beyond the range of a double. The last three
    // carry nested and repeated roots, an unclosed root and an entity reference as voltage.
    const std::vector<std::string> texts = {
        File("20000", "1234.5", Set("SPC", Five(1.0)), Set("OCP", Five(10.0))),
        File(" +19999.5 ", "\n1e3\t", Set("SPC", Five(-2.5)), Set("OCP", Five(1e-3))),
        File("abc", "12x", Set("SPC", {{0, "1"}, {1, "2"}, {2, "3"}, {3, "4"}}),
             Set("OCP", {{0, "1"}, {2, "2"}, {1, "3"}, {3, "4"}, {4, "5"}})),
        File("1e999", "nan", Set("SPC", {{0, "1"}, {1, "2"}, {2, "3"}, {3, "4"}, {4, "5"}, {5, "6"}}),
             Set("OCP", {{0, "+-1"}, {1, ""}, {2, "0x10"}, {3, "4"}, {4, "inf"}})),
        "<?xml version=\"1.0\"?><ZESTCalib><URefFull>1</URefFull><ZESTCalib><URefFull>2</URefFull>"
        "</ZESTCalib><![CDATA[x]]><!-- c --></ZESTCalib><ZESTCalib/>",
        "<ZESTCalib><URefFull>1</URefFull>",
        "<!DOCTYPE z [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><ZESTCalib><URefFull>&e;</URefFull></ZESTCalib>",
    };
    KORU::TEST::RunFuzzSeeds("zest", KORU::TEST::FuzzBytes(texts), 128);
}

} // namespace
