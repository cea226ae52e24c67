// The exception policy of the QEL adapters, writers and reader at their
// outward calls.
#pragma once

#include "dataaccess/CallGuard.h"

namespace KORU::OMRA::QEL
{

using KORU::OMRA::Guarded;

} // namespace KORU::OMRA::QEL
