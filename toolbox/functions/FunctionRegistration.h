// Fills the function handle's kind table with this library's
// implementations: the element function for element types 4 to 12 (kind 9's
// HPC-extended polynomial among them, which replaces the handle's built-in
// one) and the fixed-element function for types 2 and 3. One call does it;
// later calls, from any thread, change nothing.
#pragma once

namespace KORU::QOR
{

void RegisterFunctionObjects();

} // namespace KORU::QOR
