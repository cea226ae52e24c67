// The built-in implementation of kind 9, the HPC-extended polynomial, which
// the calibrators need before the function-object library is registered.
// Its x list holds the lower and upper bound of the polynomial and the width
// factor w of the Gaussian fade-out (1.0 when missing), its y list the
// coefficients c0 .. cn. Inside [lower - 1e-10, upper + 1e-10] the value is
// the polynomial; outside it is x + (P(B) - B) * exp(-w (x - B)^2) with B the
// nearer bound. The function-object library replaces it by its element 10.
#pragma once

#include "toolbox/core/FunctionImp.h"

#include <memory>

namespace KORU::QOR
{

std::unique_ptr<IFunctionImp> CreateBuiltInHPCPolynomialImp();

} // namespace KORU::QOR
