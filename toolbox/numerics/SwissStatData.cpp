#include "toolbox/numerics/SwissStatData.h"

#include "toolbox/core/NumericCast.h"

namespace KORU::QOR
{

SwissStatData::SwissStatData() : corrections(103, 0)
{
}

std::unique_ptr<SwissStatData> SwissStatData::Clone() const
{
    return std::make_unique<SwissStatData>(*this);
}

int32_t SwissStatData::NominalIndex(double mass) const
{
    return TruncateToInt32((mass - origin) / spacing + 0.5);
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
