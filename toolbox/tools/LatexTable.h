// A list of named parameters as a two-column LaTeX tabular, so that the
// settings of a computation can be pasted into a document.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace KORU::QOR::UNSUPPORTED
{

// Writes the tabular to the caller's stream (neither opened nor closed
// here) and returns 1. One row per parameter: its name and, when its text
// is not empty, the text; otherwise, in fixed notation with its digits as
// decimals, the range "value .. end (step)" when the value differs from
// the end and the step is not 0 (NaN counting as different and not 0),
// else the value. Names and texts go in unescaped, as LaTeX source. The
// rows stop at the shortest input. The stream is left in fixed notation
// with the decimals of the last numeric row (precision 16 when there was
// none). Lines end with '\n'.
int32_t DumpParameterTableLatex(std::ostream& out, const std::vector<std::string>& names,
                                const std::vector<std::string>& texts, const std::vector<double>& values,
                                const std::vector<double>& ends, const std::vector<double>& steps,
                                const std::vector<int32_t>& digits);

} // namespace KORU::QOR::UNSUPPORTED
