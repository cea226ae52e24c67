// An initialised element function of one element type, for the element
// tests.
#pragma once

#include "toolbox/functions/ElementFunction.h"

#include <vector>

namespace ElementFunctionTest
{

inline KORU::QOR::CSpec1dElementFunction Build(uint32_t type, const std::vector<double>& x,
                                               const std::vector<double>& y, const std::vector<int32_t>& extra = {})
{
    KORU::QOR::CSpec1dElementFunction f(type);
    f.InitWithExtra(x, y, extra, nullptr);
    return f;
}

} // namespace ElementFunctionTest
