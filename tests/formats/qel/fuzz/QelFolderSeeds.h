// Whole QEL analysis folders for the seed corpus of the reader's fuzz entry:
// the writer's analysis with every payload kind it stores
// (QelSeedAnalysis.h), and the reader's hand-built fixture with its index
// companion. Each folder is packed as one fuzz input
// (tests/support/FuzzFolder.h). With a compressor the scans are stored
// packed. A copy taken while the writer is still open has no in-file
// tables: the reader then takes what the companions hold.
#pragma once

#include "../ReaderAnalysisFixture.h"
#include "QelSeedAnalysis.h"

#include "dataaccess/CompressorCatalogue.h"
#include "tests/support/FuzzFolder.h"
#include "tests/support/ScratchDir.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace KORU::OMRA::QEL::TEST
{

// The seed folders, packed: the writer's analysis plain and with its scans
// compressed by the standard compressor (the test compressor when the
// process's registry names it), the copy taken while it was written, and
// the hand-built fixture with its index companion, plain and compressed.
inline std::vector<std::vector<uint8_t>> QelFolderSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    KORU::TEST::CScratchDir dir("qelseeds");
    WriteSeedAnalysis(dir.File("plain"), dir.File("open"));
    seeds.push_back(KORU::TEST::PackFuzzFolder(KORU::TEST::ReadFuzzFolder(dir.File("plain"))));
    seeds.push_back(KORU::TEST::PackFuzzFolder(KORU::TEST::ReadFuzzFolder(dir.File("open"))));
    CompressorCatalogue& catalogue = CompressorCatalogue::Instance();
    if (catalogue.SelectCompressor(kFixtureCompressor, true))
    {
        WriteSeedAnalysis(dir.File("compressed"));
        catalogue.SelectCompressor(kFixtureCompressor, false);
        seeds.push_back(KORU::TEST::PackFuzzFolder(KORU::TEST::ReadFuzzFolder(dir.File("compressed"))));
    }
    for (const bool compressed : {false, true})
    {
        FixtureOptions options;
        options.compressed = compressed;
        const std::string folder = dir.File(compressed ? "fixture-compressed" : "fixture");
        std::filesystem::create_directories(folder);
        CAnalysisFixture(options).WriteAll(folder);
        seeds.push_back(KORU::TEST::PackFuzzFolder(KORU::TEST::ReadFuzzFolder(folder)));
    }
    return seeds;
}

} // namespace KORU::OMRA::QEL::TEST
