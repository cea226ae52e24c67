// Runs the fuzz entry of the folder data sets and their loaders
// (fuzz/FolderDataSetFuzz.cpp) over the data sets of the data set, loader
// and coefficient tests: TOF, FT, KITE and PSD acquisitions, processed data
// with scaling exponents up to the largest, coefficient files of both kinds,
// parameter texts as editors save them.
#include "fuzz/FolderDataSetInput.h"
#include "tests/support/FuzzSeedRun.h"
#include "tests/toolbox/tools/ToolsTestSupport.h"

namespace KORU::TEST::TOOLS
{
namespace
{

std::vector<std::vector<uint8_t>> Seeds()
{
    const std::string square = "##$TD= 4\n##$DW= 1\n##$DELAY= 0\n##$ML1= 1e12\n##$ML2= 0\n##$ML3= 0\n";
    const std::string segment = "##$TD= 4\n##$DW= 1\n##$DELAY= 10\n##$ML1= 1e12\n##$ML2= 0\n##$ML3= 0\n"
                                "##$Parent= 1500\n##$RefFull= 20000\n##$Urefl= 15000\n";
    const std::string ft = "##$TD= 4\n##$Calmet= 0\n##$ML1= 1e8\n##$ML2= 100\n##$ML3= 0\n##$DM= 4\n"
                           "##$SW_h= 999\n##$FR_low= 100\n";
    const std::string sets = "header 20000\n2 1.0 2.0 0 0 18000\n2 3.0 4.0 0 0 15000\n2 5.0 6.0 0 0 12000\n";
    const std::string data = DataBytes({1, 2, 3, 4});
    const std::vector<FolderFuzzFiles> files = {
        {0, square, "##$SI= 4\n##$NC_proc= 0\n", sets, data},
        {kLoadRaw, square + "##$Parent= 1234.5\n##$NoSHOTS= 20\n", "", "2\n1.0 2.0 3.0\n", data},
        {0, segment, "##$NC_proc= 0\n", sets, data},
        {0, ft, "##$NC_proc= 0\n##$DM= 1\n##$TILT= yes\n##$ID= run12\n", "1 0.5 0.25", data},
        {kLoadImaginary, "##$TD= 2\n", "##$SI= 2\n##$NC_proc= 1023\n", "", DataBytes({1, -1})},
        {0, "##$TD= 2\n", "##$SI= 2\n##$NC_proc= -1023\n##END=\n", "", DataBytes({3, -1})},
        {kLoadRaw, "##$TD= 2\n##$QORCal= " + LinearCalibratorText() + "\n", "", "", DataBytes({5, 6})},
        {0, kByteOrderMark + "##$TD= 2\r\n##$ML1= 1000\r\n##$ML2= 2000",
         kByteOrderMark + "##$SI= 2\r\n##$NC_proc= 1", "", DataBytes({7, 8})},
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const FolderFuzzFiles& f : files)
    {
        seeds.push_back(FolderFuzzInput(f));
    }
    return seeds;
}

TEST(FolderDataSetFuzzSeeds, EveryLoaderTakesTheSeedsTheirCutsAndInvertedBytes)
{
    // Each input writes a whole tree and runs every loader: fewer places.
    RunFuzzSeeds("folder", Seeds(), 48);
}

} // namespace
} // namespace KORU::TEST::TOOLS
