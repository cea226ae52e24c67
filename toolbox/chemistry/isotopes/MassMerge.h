// The search that both resolution merges share: in a map ordered by mass,
// the entry nearest to a mass among those in a window, strictly closer than
// a limit, the first in mass order on equal distances.
#pragma once

#include <cmath>

namespace KORU::QOR
{

template <typename MassMap>
typename MassMap::iterator NearestWithin(MassMap& byMass, double low, double high, double mass, double limit)
{
    auto best = byMass.end();
    double bestDistance = limit;
    for (auto it = byMass.lower_bound(low); it != byMass.end() && it->first <= high; ++it)
    {
        const double distance = std::fabs(it->first - mass);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = it;
        }
    }
    return best;
}

} // namespace KORU::QOR
