// Fuzz entry point of the periodic-table text format: bit 0 of byte 0
// chooses whether the atoms read are user-defined; the rest is the table
// text, read into an empty table, written back and read once more, and
// every line parsed on its own. With bit 1 set the text is also the user
// table file by path: written into a scratch folder, named as the user
// table and read as the process-wide table is built, then looked up. Hostile text may fail with the
// standard exceptions the chemistry code raises on purpose; it must never
// read out of bounds, hang or crash.
//
// Built as a libFuzzer program (fuzz_periodic_table) when the compiler is
// clang. The test suite runs the same entry over a seed corpus of the table
// tests' texts (test_periodic_table_fuzz_seeds).
#include "tests/support/FuzzSteps.h"
#include "tests/support/ScratchDir.h"
#include "toolbox/chemistry/PerioTab.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const bool userDefined = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    KORU::TEST::FuzzStep(
        [&]
        {
            KORU::QOR::CPerioTab table;
            std::istringstream in(text);
            table.Read(in, userDefined);
            std::ostringstream out;
            table.Write(out, true);
            KORU::QOR::CPerioTab again;
            std::istringstream back(out.str());
            again.Read(back, true);
        });
    if ((data[0] & 2) != 0)
    {
        static const KORU::TEST::CScratchDir folder("periotabfuzz");
        KORU::QOR::SetPerioTabPath(folder.Write("perio.tab", text));
        KORU::TEST::FuzzStep(
            [&]
            {
                const std::shared_ptr<KORU::QOR::CPerioTab> table = KORU::QOR::CPerioTab::GetInstance();
                table->FindAtom("C");
                table->FindAtom("X");
            });
        KORU::QOR::SetPerioTabPath(std::string());
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        KORU::QOR::CPerioTabLineRecord record;
        KORU::TEST::FuzzStep([&] { KORU::QOR::CPerioTab::ParseLine(record, line); });
    }
    return 0;
}
