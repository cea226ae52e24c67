/*
 * Checks that FillIndexSequence discards old content and resizes: five values with count 3 become
 * 0, 1, 2, and count 0 empties the vector.
 */
#include "dataaccess/IndexSequence.h"

#include <gtest/gtest.h>

namespace KORU::OMRA
{
namespace
{

TEST(FillIndexSequence, ReplacesTheContentWithTheIndicesFromZero)
{
    std::vector<double> values{7.5, -1.0, 3.0, 9.0, 11.0};
    FillIndexSequence(values, 3);
    EXPECT_EQ(values, (std::vector<double>{0.0, 1.0, 2.0}));

    FillIndexSequence(values, 0);
    EXPECT_TRUE(values.empty());
}

} // namespace
} // namespace KORU::OMRA
