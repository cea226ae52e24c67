/*
 * Writes the head of a tabular, one row per parameter and the closing lines to the caller's
 * stream, choosing in each row between the given text and the formatted number.
 */
#include "toolbox/tools/LatexTable.h"

#include "toolbox/tools/DumpText.h"

namespace KORU::QOR::UNSUPPORTED
{

int32_t DumpParameterTableLatex(std::ostream& out, const std::vector<std::string>& names,
                                const std::vector<std::string>& texts, const std::vector<double>& values,
                                const std::vector<double>& ends, const std::vector<double>& steps,
                                const std::vector<int32_t>& digits)
{
    out.precision(16);
    out << "\\begin{tabular}{|l|r|}\n"
        << "\\hline\n"
        << "\\em{Parameter} & \\em{Value} \\\\\n"
        << "\\hline\n";
    // The row count is the shortest of the six lists, so no index below runs past an end.
    const size_t rows = DUMPTEXT::CommonSize(names, texts, values, ends, steps, digits);
    for (size_t i = 0; i < rows; ++i)
    {
        out << names[i] << " & ";
        if (!texts[i].empty())
        {
            out << texts[i];
        }
        else
        {
            out.setf(std::ios::fixed, std::ios::floatfield);
            // The decimals hold for all numbers of the row: with 2 digits, value 1, end 5 and step
            // 0.5 print as "1.00 .. 5.00 (0.50)".
            out.precision(digits[i]);
            out << values[i];
            if (values[i] != ends[i] && steps[i] != 0.0)
            {
                out << " .. " << ends[i] << " (" << steps[i] << ")";
            }
        }
        out << " \\\\\n";
    }
    out << "\\hline\n"
        << "\\end{tabular}\n";
    return 1;
}

} // namespace KORU::QOR::UNSUPPORTED
