/*
 * Writes point indices as doubles, exact up to 2^53; count 0 empties the vector.
 */
#include "dataaccess/IndexSequence.h"

namespace KORU::OMRA
{

void FillIndexSequence(std::vector<double>& values, std::size_t count)
{
    values.resize(count);
    double index = 0.0;
    for (double& value : values)
    {
        value = index;
        index += 1.0;
    }
}

} // namespace KORU::OMRA
