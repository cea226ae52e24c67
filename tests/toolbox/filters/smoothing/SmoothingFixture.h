// The SciPy reference values of the smoothing tests (fixtures/), with the
// records they are written in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace SmoothingFixture
{

struct SavgolRows
{
    int32_t m;
    std::vector<double> smooth;
    std::vector<double> derivative;
};

struct SavgolFilterCase
{
    int32_t m;
    size_t n;
    std::vector<double> smooth;
    std::vector<double> derivative;
};

struct GaussCase
{
    int32_t sigma, factor;
    std::vector<double> expected;
};

struct BoxCase
{
    int32_t width;
    uint64_t first, last;
    std::vector<double> expected;
};

#include "tests/toolbox/filters/smoothing/fixtures/smoothing_fixture.inc"

} // namespace SmoothingFixture
