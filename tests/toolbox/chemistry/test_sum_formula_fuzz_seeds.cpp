// Runs the sum-formula fuzz entry (fuzz/SumFormulaFuzz.cpp) over the
// formula texts of the grammar fixture (each with its kind) and of the mass
// fixture.
#include "tests/support/FuzzSeedRun.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The texts of the fixture's lines of the given tag: field kindField (or
// kind 1 when negative) and field textField, tab-separated.
void AddFixtureTexts(const std::string& name, const std::string& tag, int kindField, int textField,
                     std::vector<std::vector<uint8_t>>& seeds)
{
    std::ifstream in(std::string(KORU_CHEMISTRY_FIXTURES) + "/" + name);
    ASSERT_TRUE(in) << name;
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<std::string> fields;
        std::istringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t'))
        {
            fields.push_back(field);
        }
        if (fields.empty() || fields[0] != tag || static_cast<int>(fields.size()) <= textField)
        {
            continue;
        }
        const int kind = kindField < 0 ? 1 : std::stoi(fields[static_cast<size_t>(kindField)]);
        std::vector<uint8_t> seed{static_cast<uint8_t>(kind)};
        const std::string& text = fields[static_cast<size_t>(textField)];
        seed.insert(seed.end(), text.begin(), text.end());
        seeds.push_back(seed);
    }
}

TEST(SumFormulaFuzzSeeds, TheParserTakesTheFixtureFormulasTheirCutsAndInvertedBytes)
{
    std::vector<std::vector<uint8_t>> seeds;
    AddFixtureTexts("grammar_tokens.txt", "T", 1, 2, seeds);
    AddFixtureTexts("formula_masses.txt", "M", -1, 1, seeds);
    ASSERT_GT(seeds.size(), 40u);
    KORU::TEST::RunFuzzSeeds("formula", seeds);
}

} // namespace
