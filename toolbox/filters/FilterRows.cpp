#include "toolbox/filters/FilterFactory.h"
#include "toolbox/filters/HierarchBaseLine.h"

#include <memory>

namespace KORU::QOR
{

namespace
{

template <class T> FilterCreator Row()
{
    return [] { return std::make_unique<T>(); };
}

} // namespace

// The rows of the baseline and noise filters of this folder. Each filter
// adds its row here when it is built; until then its type id makes no
// implementation.
void InstallOwnFilterRows(FilterRows& rows)
{
    rows[18] = Row<CHierarchBaseLineImp>();
}

} // namespace KORU::QOR
