// The exception policy of the format implementations at their outward
// calls: every public operation of a read or write adapter runs its body
// through Guarded.
#pragma once

#include "dataaccess/DataAccessException.h"

namespace KORU::OMRA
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

} // namespace KORU::OMRA
