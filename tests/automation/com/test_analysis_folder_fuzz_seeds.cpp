// Runs the analysis-folder fuzz entry point over its seed corpus: whole
// folders that the project's writers and fixtures make, each opened through
// the product server as a client opens it. A QEL analysis of the writer
// (time-of-flight calibrations, MS/MS precursors) with and without a
// calibration file, the KEZ fixture with its MS/MS extension file, a raw
// and a processed TORVE spectrum folder, and a folder of no known kind;
// each whole, cut and with bytes inverted. Under the sanitizers of the test
// build any out-of-bounds read, overflow or leak in the server fails the
// program; the entry must return for every input.
#include "tests/calibrationfiles/CalibrationFileBytes.h"
#include "tests/formats/kez/KezTestSupport.h"
#include "tests/formats/qel/DamagedAnalysisSupport.h"
#include "tests/formats/torve/TorveTestSupport.h"
#include "tests/support/FuzzFolder.h"
#include "tests/support/FuzzSeedRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using KORU::TEST::CScratchDir;
using KORU::TEST::FuzzFile;
using KORU::TEST::PackFuzzFolder;
using KORU::TEST::ReadFuzzFolder;

// A calibration file with one reference calibrator in text form.
std::string CalibrationFile()
{
    std::string text;
    KORU::TEST::TORVE::TofFacade().Serialize(text);
    return KORU::TEST::CCalibrationFileBytes(1, 1).Entry(0, 0, text).Str();
}

std::vector<std::vector<uint8_t>> Seeds()
{
    CScratchDir dir("folderseeds");
    std::vector<std::vector<uint8_t>> seeds;

    KORU::OMRA::QEL::TEST::WriteFiveSpectra(dir.File("qel"));
    seeds.push_back(PackFuzzFolder(ReadFuzzFolder(dir.File("qel"))));
    dir.Write("qel/Calibrator.ami", CalibrationFile());
    seeds.push_back(PackFuzzFolder(ReadFuzzFolder(dir.File("qel"))));

    KORU::OMRA::KEZ::TEST::StandardKez().Write(dir, "kez.d");
    KORU::OMRA::KEZ::TEST::WriteMsMsExtension(dir.File("kez.d"), {1, 2});
    seeds.push_back(PackFuzzFolder(ReadFuzzFolder(dir.File("kez.d"))));

    using namespace KORU::TEST::TORVE;
    const std::string fid = DataBytes(Ramp(8, -3, 1000));
    dir.Write("raw/acqus", TofAcqus(8, TofConstants()));
    dir.Write("raw/fid", fid);
    seeds.push_back(PackFuzzFolder(ReadFuzzFolder(dir.File("raw"))));
    dir.Write("processed/acqus", TofAcqus(8, TofConstants()));
    dir.Write("processed/fid", fid);
    dir.Write("processed/pdata/1/procs", "##$SI= 8\n##$NC_proc= 3\n##$TILT= yes\n##$BYTORDP= 0\n##$DM= 0\n");
    dir.Write("processed/pdata/1/1r", fid);
    seeds.push_back(PackFuzzFolder(ReadFuzzFolder(dir.File("processed"))));

    seeds.push_back(PackFuzzFolder({FuzzFile{"notes.txt", {'n', 'o', 'n', 'e'}}}));
    return seeds;
}

TEST(AnalysisFolderFuzzSeeds, EveryFormatsFolderWholeCutAndInverted)
{
    const std::vector<std::vector<uint8_t>> seeds = Seeds();
    ASSERT_EQ(seeds.size(), 6u);
    // The folders hold the files their formats are found by.
    for (size_t k = 0; k < 5; ++k)
    {
        std::vector<std::string> names;
        for (const FuzzFile& file : KORU::TEST::UnpackFuzzFolder(seeds[k].data(), seeds[k].size()))
        {
            names.push_back(file.name);
        }
        const char* marker = k < 2 ? "analysis.qel" : k == 2 ? "analysis.kez" : "fid";
        EXPECT_NE(std::find(names.begin(), names.end(), marker), names.end()) << k;
    }
    // Names that would leave the folder are passed over; an input that is
    // no folder unpacks to nothing.
    const std::vector<uint8_t> escaping = PackFuzzFolder({FuzzFile{"../x", {1}}, FuzzFile{"/abs", {2}},
                                                          FuzzFile{"a//b", {3}}, FuzzFile{"ok/./c", {4}},
                                                          FuzzFile{"sub/ok.txt", {5}}});
    const auto kept = KORU::TEST::UnpackFuzzFolder(escaping.data(), escaping.size());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "sub/ok.txt");
    const std::vector<uint8_t> plain{'a', 'b'};
    EXPECT_TRUE(KORU::TEST::UnpackFuzzFolder(plain.data(), plain.size()).empty());
    KORU::TEST::RunFuzzSeeds("folder", seeds, 64);
}

} // namespace
