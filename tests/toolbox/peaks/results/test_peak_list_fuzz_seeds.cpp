// Runs the peak-list fuzz entry (fuzz/PeakListFuzz.cpp) over the peak-list
// and chromatogram-peak fixtures and the short documents of the reading
// tests.
#include "tests/support/FuzzSeedRun.h"

#include "tests/toolbox/peaks/results/fixtures/cpf_golden.inc"
#include "tests/toolbox/peaks/results/fixtures/pklist_golden.inc"

#include <string>
#include <vector>

namespace
{

TEST(PeakListFuzzSeeds, TheReadersTakeTheFixturesTheirCutsAndInvertedBytes)
{
    const std::vector<std::string> texts = {
        kPeakListGolden,
        kChromatogramPeakGolden,
        "<other/>",
        "<pklist creator=\"x\"></pklist>",
        "<pklist><pk><mass>1</mass></pk><pk><absi>2</absi></pk><pk><mass>3</mass></pk></pklist>",
        "<pklist><pk><mass>1e999</mass><reso>nan</reso><fwhm>-1</fwhm></pk></pklist>",
        "<CPFResult><SN_RATIO>x</SN_RATIO><AREA>2.5</AREA><BASELINE_TYPE>V</BASELINE_TYPE></CPFResult>",
    };
    KORU::TEST::RunFuzzSeeds("peaklist", KORU::TEST::FuzzBytes(texts), 128);
}

} // namespace
