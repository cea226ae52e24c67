// Sizing a vector of a long spectrum's length: the values are those of
// std::vector's assign, and a vector with room enough keeps its memory.
#include "toolbox/core/LargeVector.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

using namespace KORU::QOR;

TEST(LargeVector, AssignGivesTheValuesOfStdAssign)
{
    for (const size_t n : {size_t{0}, size_t{3}, size_t{700000}})
    {
        std::vector<double> v = {1.0, 2.0};
        AssignLarge(v, n, -0.0);
        std::vector<double> w = {1.0, 2.0};
        w.assign(n, -0.0);
        ASSERT_EQ(v.size(), w.size());
        for (size_t i = 0; i < n; ++i)
        {
            ASSERT_TRUE(std::signbit(v[i])) << i;
        }
        const std::vector<double> source(n + 5, 4.5);
        AssignLarge(v, source.begin() + 5, source.end());
        EXPECT_EQ(v, std::vector<double>(n, 4.5));
    }
}

TEST(LargeVector, AVectorWithRoomKeepsItsMemory)
{
    std::vector<double> v;
    v.reserve(1000);
    const double* data = v.data();
    AssignLarge(v, 1000, 2.0);
    EXPECT_EQ(v.data(), data);
    AssignLarge(v, 10, 3.0);
    EXPECT_EQ(v.data(), data);
    EXPECT_EQ(v, std::vector<double>(10, 3.0));
}
