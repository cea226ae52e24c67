// The index axis of a profile whose raw axis is the point index itself
// (formats that store no time axis of their own).
#pragma once

#include <cstddef>
#include <vector>

namespace KORU::OMRA
{

// Replaces the content of values with 0, 1, ..., count - 1.
void FillIndexSequence(std::vector<double>& values, std::size_t count);

} // namespace KORU::OMRA
