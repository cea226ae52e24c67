#include "toolbox/filters/FilterFactory.h"

namespace KORU::QOR
{

// The rows of the baseline and noise filters of this folder. Each filter
// adds its row here when it is built; until then its type id makes no
// implementation.
void InstallOwnFilterRows(FilterRows&) {}

} // namespace KORU::QOR
