// Load-time initialisation of the KEZ format: registers the reader's
// creator under kind 256 in the read registry (KEZ analyses are only read).
#pragma once

namespace KORU::OMRA::KEZ
{

// True when the creator is registered (also when a second run finds it in
// place).
bool InitialiseLibrary();

} // namespace KORU::OMRA::KEZ
