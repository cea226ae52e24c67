// Helpers shared by the chemistry tests.
#pragma once

#include "toolbox/chemistry/SumFormulaGrammar.h"

#include <sstream>
#include <string>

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

} // namespace KORU::TEST
