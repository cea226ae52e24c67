#include "toolbox/numerics/SwissStatData.h"

#include <cmath>
#include <limits>

namespace KORU::QOR
{

int32_t TruncatedIndex(double x)
{
    if (std::isnan(x))
    {
        return 0;
    }
    constexpr double kLow = static_cast<double>(std::numeric_limits<int32_t>::min());
    constexpr double kHigh = static_cast<double>(std::numeric_limits<int32_t>::max());
    if (x <= kLow)
    {
        return std::numeric_limits<int32_t>::min();
    }
    if (x >= kHigh)
    {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(x);
}

SwissStatData::SwissStatData() : corrections(103, 0)
{
}

std::unique_ptr<SwissStatData> SwissStatData::Clone() const
{
    return std::make_unique<SwissStatData>(*this);
}

int32_t SwissStatData::NominalIndex(double mass) const
{
    return TruncatedIndex((mass - origin) / spacing + 0.5);
}

double SwissStatData::ValueAt(int32_t k) const
{
    const double index = static_cast<double>(k);
    if (firstIndex <= k && k <= lastIndex && static_cast<size_t>(k) < corrections.size())
    {
        return (static_cast<double>(corrections[static_cast<size_t>(k)]) * 1e-6 + spacing) * index + origin;
    }
    return index * spacing + origin;
}

// The per-mass corrections of the peptide statistic are not available: every
// entry is 0, so the table's expected masses follow the uniform factor
// 1.00048 alone. Real corrections would go into this one table.
SwissStatRKData::SwissStatRKData()
{
    firstIndex = 60;
    lastIndex = 5000;
    corrections.assign(5001, 0);
}

std::unique_ptr<SwissStatData> SwissStatRKData::Clone() const
{
    return std::make_unique<SwissStatRKData>(*this);
}

} // namespace KORU::QOR
