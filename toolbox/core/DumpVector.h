// The debug dump of two vectors as a two-column text file, the one dump
// that other parts of the toolbox call (for example from the top-hat
// baseline's diagnostic hook and from the spectra sequences).
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR::UNSUPPORTED
{

// Writes one line "x[i] y[i]" per index, each value with 16 significant
// digits in general notation (the text of "%.16g"), one blank between
// them, '\n' at the end. The rows stop at the shorter vector; two empty
// vectors give an empty file. The file is written whole through the dump
// writer (DumpFile.h). Returns 1, or 303 when the file cannot be written.
int32_t DumpVector(const char* fileName, const std::vector<double>& x, const std::vector<double>& y);

} // namespace KORU::QOR::UNSUPPORTED
