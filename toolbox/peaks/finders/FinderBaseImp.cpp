#include "toolbox/peaks/finders/FinderBaseImp.h"

namespace KORU::QOR
{

void CFinderBaseImp::RefinePeaks(const std::vector<double>*, const std::vector<double>*, uint32_t*) {}

} // namespace KORU::QOR
