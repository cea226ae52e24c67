// Helpers shared by the chemistry tests.
#pragma once

#include "toolbox/chemistry/SumFormulaGrammar.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace KORU::TEST
{

// "symbol=count " for every entry, so that a failing comparison shows the
// whole list.
inline std::string Show(const KORU::SUMFORMULA::ElementList& list)
{
    std::ostringstream out;
    for (const auto& [symbol, count] : list)
    {
        out << symbol << '=' << count << ' ';
    }
    return out.str();
}

// The rows of a fixture beside the tests whose first field is the kind,
// split at blanks and tabs; empty when the file does not open.
inline std::vector<std::vector<std::string>> FixtureRows(const std::string& file, const std::string& kind)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(std::string(KORU_CHEMISTRY_FIXTURES) + "/" + file);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::vector<std::string> row;
        std::string field;
        while (fields >> field)
        {
            row.push_back(field);
        }
        if (!row.empty() && row[0] == kind)
        {
            rows.push_back(row);
        }
    }
    return rows;
}

} // namespace KORU::TEST
