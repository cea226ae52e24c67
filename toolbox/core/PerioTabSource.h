// The slot through which the toolbox's parameter blocks reach the periodic
// table. The table lives in the chemistry library, which sits far above the
// foundation and the parameters; it fills this slot once with the function
// that hands out its process-wide built-in table, so that the lower layers
// share that table without linking upward.
#pragma once

#include <memory>

namespace KORU::QOR
{

class CPerioTab;

using PerioTabSource = std::shared_ptr<const CPerioTab> (*)();

// Stores the source, replacing an earlier one; null empties the slot. Safe
// from several threads and more than once.
void SetPerioTabSource(PerioTabSource source);

// The table of the stored source, or an empty pointer while no library has
// filled the slot.
std::shared_ptr<const CPerioTab> GetSourcedPerioTab();

} // namespace KORU::QOR
