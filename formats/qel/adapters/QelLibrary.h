// The load-time initialisation of the QEL format library.
#pragma once

namespace KORU::OMRA::QEL
{

// Registers the QEL reader creator under analysis kind 16 in the reader
// registry (and the QEL writer in the writer registry). True when that
// succeeded or the kind holds the QEL creators already; false, never an
// exception, otherwise.
bool InitialiseLibrary();

} // namespace KORU::OMRA::QEL
