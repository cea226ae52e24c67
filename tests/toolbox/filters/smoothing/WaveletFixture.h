// The PyWavelets and numpy reference values of the wavelet tests
// (fixtures/make_wavelet_fixtures.py).
#pragma once

namespace WaveletFixture
{

struct PywtCase
{
    int family;
    const char* name;
    double a3[8], d3[8], d2[16], d1[32];
    double sa1[64], sd1[64], sa2[64], sd2[64], sa3[64], sd3[64];
};

#include "tests/toolbox/filters/smoothing/fixtures/wavelet_fixture.inc"

} // namespace WaveletFixture
