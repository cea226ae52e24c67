/*
 * Formats rows of numbers and composes numbered file names for the text dumps; precision and
 * locale of a row come from the caller's stream.
 */
#include "toolbox/tools/DumpText.h"

#include <locale>
#include <sstream>

namespace KORU::QOR::UNSUPPORTED::DUMPTEXT
{

void WriteLine(std::ostream& out, const std::vector<double>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
        {
            out << ' ';
        }
        out << values[i];
    }
}

std::string FixedText(double value)
{
    std::ostringstream text;
    // A global locale could otherwise put a decimal comma into the file name.
    text.imbue(std::locale::classic());
    text.setf(std::ios::fixed, std::ios::floatfield);
    text.precision(6);
    text << value;
    return text.str();
}

std::string NumberedName(const char* base, int32_t k)
{
    return std::string(base) + "_" + std::to_string(k) + ".dat";
}

// Base "a" and 0.5 give "a_0.500000.3.dat".
std::string TaggedName(const char* base, double t)
{
    return std::string(base) + "_" + FixedText(t) + ".3.dat";
}

} // namespace KORU::QOR::UNSUPPORTED::DUMPTEXT
