// Runs the data input's fuzz entry (fuzz/DataInputFuzz.cpp) over the files
// the readers' tests write: column files, tables, value and list files, QV
// exports, JCAMP-DX spectra and calibrator texts, as real exports give them
// and damaged. The entry aborts when a reader reports success without
// values.
#include "tests/support/FuzzSeedRun.h"
#include "tests/toolbox/tools/ToolsTestSupport.h"

namespace KORU::TEST::TOOLS
{
namespace
{

std::vector<std::string> SeedTexts()
{
    const std::string jcamp = "##TITLE= test\n##.OBSERVE FREQUENCY= 400\n##FIRSTX= 4000\n##DELTAX= -1\n"
                              "##XFACTOR= 1\n##NPOINTS= 8\n##XYDATA= (X++(Y..Y))\n";
    return {
        "100 1500\n100.5 2000\n101 3000",
        "mass\tintensity\r\n1 2\r\n3 4\r\n5 6\r\n",
        kByteOrderMark + "1 2\r\n3 4\r\n",
        "1 2 3\n4 5 6\n7 8\n",
        "+1.5 -2e3\n.5 -.25\n1e999 4\n",
        "m z\n1 2\n3 4\n",
        "1 2\ncomment\n3 4\n\n\n",
        "1,2\n3, 4\n",
        kByteOrderMark + "mass,intensity\r\n5,6\r\n7,8",
        "1\n2\nx 3\n 4.5 mV\r\n",
        "/data/run/1 sample 7\n\nonly\nrun2 b x\nrun3 c 99999999999\n",
        "1,a,b,c,d,e,100-200,5/x,10,20,30,40,50\n2,a,b,c,d,e,300-400,2/x,1,2\n",
        "1.5,a,b,c,d,e,100-200,2/x,100 5,101 6\n2.5,a,b,c,d,e,1-2,1/x,7 8\n\n",
        kByteOrderMark + "1,a,b,c,d,e,1-2,1/x,7 8  \r\n2,a,b,c,d,e,1-2,1/x,9 10\r\n \r\n",
        jcamp + "4000 1 2 3 4\n3996 5 6 7 8\n##END=\n",
        jcamp + "4000A1B2C3D4\n##END=\n",
        jcamp + "4000 1 2 J3\n3996 1 2 3S\n##END=\n",
        "##.OBSERVE FREQUENCY= 400\r\n##NPOINTS= 2\r\n##XYDATA= x\r\n1 5 6",
        LinearCalibratorText() + ",more",
        DoubleBytes({1.5, 2.5, 3.5}),
    };
}

TEST(DataInputFuzzSeeds, EveryReaderTakesTheSeedsTheirCutsAndInvertedBytes)
{
    RunFuzzSeeds("datainput", FuzzBytes(SeedTexts()));
}

} // namespace
} // namespace KORU::TEST::TOOLS
