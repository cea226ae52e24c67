#include "dataaccess/AttributeMap.h"

namespace KORU::OMRA
{

// The peak lists use numeric attributes only.
template class CAttribMap<double>;

} // namespace KORU::OMRA
