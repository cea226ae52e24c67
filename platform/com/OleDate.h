// OLE dates from calendar parts.
//
// A DATE counts days from 1899-12-30 00:00; its fraction is the time of
// day. Before that day the integer part is negative while the fraction
// still counts forward from midnight: -1.25 is 1899-12-29 06:00.
#pragma once

#include "platform/com/ComTypes.h"

namespace KORU::PLATFORM
{

// The DATE of the given day and time (proleptic Gregorian calendar, years
// 100 to 9999). Returns false, leaving out unchanged, for a part out of
// range (month 1 to 12, the day within its month, hour 0 to 23, minute and
// second 0 to 59).
bool DateFromParts(int year, int month, int day, int hour, int minute, int second, DATE& out);

} // namespace KORU::PLATFORM
