// Runs the periodic-table fuzz entry (fuzz/PeriodicTableFuzz.cpp) over the
// table texts of the table tests, also as the user table file, and the
// built-in table written as text.
#include "tests/support/FuzzSeedRun.h"
#include "toolbox/chemistry/PerioTab.h"

#include <sstream>
#include <string>
#include <vector>

namespace
{

TEST(PeriodicTableFuzzSeeds, TheReaderTakesTheTestsTablesTheirCutsAndInvertedBytes)
{
    std::ostringstream builtIn;
    KORU::QOR::CPerioTab::GetBuiltInTable()->Write(builtIn, false);
    const std::vector<std::string> texts = {
        "\x01*X\t2\t200\t$Xenium\n398X 398.1 0.25 1\n399X\t399.2\t0.75\t1\n",
        std::string(1, '\0') + "13C 13.1 0.5 4\n",
        "\x01"
        "13C nan 0.5 4\n13C 13.1 -1 4\n14C 1e300 1 4\n",
        "\x01"
        "50Q 50.0 1 1\n*R 1 9 $Arr\n60R 60.0 1 2\n61S 61.0 1 2\n",
        "\x01*W\t1\t74\t$Wolfram\r\n184W 183.95 1 6\r\n",
    };
    std::vector<std::vector<uint8_t>> seeds = KORU::TEST::FuzzBytes(texts);
    // The same tables once more as the user table file.
    for (const std::string& text : texts)
    {
        std::vector<uint8_t> asFile = KORU::TEST::FuzzBytes(text);
        asFile[0] |= 2;
        seeds.push_back(asFile);
    }
    // The whole built-in table, as one long seed.
    seeds.push_back(KORU::TEST::FuzzBytes(std::string(1, '\0') + builtIn.str()));
    KORU::TEST::RunFuzzSeeds("table", seeds, 32);
}

} // namespace
