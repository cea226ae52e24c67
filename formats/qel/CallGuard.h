// The exception policy of the QEL adapters, writers and reader at their
// outward calls.
#pragma once

#include "dataaccess/DataAccessException.h"

namespace KORU::OMRA::QEL
{

// Runs body and returns its result; an exception leaves through
// HandleCurrentException (a data-access exception logged at level 256 and
// passed on as its own type).
template <class Body> auto Guarded(Body&& body) -> decltype(body())
{
    try
    {
        return body();
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

} // namespace KORU::OMRA::QEL
