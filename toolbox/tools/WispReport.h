// The outcome of a WISP peak annotation run as a small HTML 4.01 page: the
// parameter settings in force and a table with one row per annotated peak.
#pragma once

#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/peaks/results/WispResult.h"

#include <cstdint>

namespace KORU::QOR::UNSUPPORTED
{

// Writes the page whole through the dump writer (toolbox/core/DumpFile.h):
// the head with the report name, one list item per parameter that is set
// (default stream format), then the table in fixed notation with four
// decimals, or "No results obtained for your parameter" when the result
// holds no record. The table's columns are those that any record has set;
// a row writes an empty cell for a column its record lacks. Every text
// taken from the caller (the report name, the building blocks) is written
// with &, <, > and " escaped. Lines end with '\n'. Returns 1, or 303 when
// the file cannot be written (a null file name included); a null report
// name counts as empty.
int32_t WispReport(const char* fileName, const char* reportName, const CWispResult& result,
                   const CWispParameter& parameter);

} // namespace KORU::QOR::UNSUPPORTED
