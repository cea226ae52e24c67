// Runs the parameter-line fuzz entry (fuzz/ParameterLinesFuzz.cpp) over the
// lines of the parameter tests, the parameter files of the folder data set
// tests and a JCAMP-DX header, plain and as editors save them.
#include "tests/support/FuzzSeedRun.h"

#include <string>
#include <vector>

namespace
{

TEST(ParameterLinesFuzzSeeds, TheParserTakesTheTestsTextsTheirCutsAndInvertedBytes)
{
    const std::string mark = "\xEF\xBB\xBF";
    const std::vector<std::string> texts = {
        "##$TD= 3.9\n##$TD= -3.9\n##$TD= 2147483647.9\n##$TD= -2147483648.9\n##$TD= abc\n",
        "##$TD= 3e9\n##$TD= -2147483649\n##$TD= nan\n##$TD= -inf\n##$TD 12\n##$SI= 12\n",
        "x=7 ##$ML2= 2\n##$ID= <abcd>\n##$ID= plain\n##$ID plain\n",
        "a\r\nb\r\r\n\n",
        "##$TD= 4\n##$DW= 1\n##$DELAY= 0\n##$ML1= 1e12\n##$ML2= 0\n##$ML3= 0\n##$QORCal= V1.0CCalibrator\n",
        "##$SI= 2\n##$NC_proc= 1023\n##$TILT= yes\n##$ID= run12\n##END=\n",
        mark + "##$SI= 2\r\n##$NC_proc= 1",
        "##TITLE= test\n##.OBSERVE FREQUENCY= 400\n##FIRSTX= 4000\n##DELTAX= -1\n##NPOINTS= 8.9\n##XYDATA=\n",
    };
    KORU::TEST::RunFuzzSeeds("parameters", KORU::TEST::FuzzBytes(texts));
}

} // namespace
