// The settings of the Kite2 calibration fit (CKite2CalibImp::Calibrate with
// option 0 and a list of records), read from the fit settings of the first
// record: up to four integers, the global order, the order of the local
// polynomials inside the global iteration and the C0 step (the inner
// order), the order of the stored local polynomials (the final order) and
// the mode.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

struct CKite2FitSettings
{
    uint32_t globalOrder = 6;
    uint32_t innerOrder = 2;
    uint32_t finalOrder = 6;
    // Take the global polynomial into account for the stored local
    // polynomials (mode above 10); otherwise it is reset to the identity.
    bool keepGlobal = false;
    // Compute the global mass-correction polynomial.
    bool globalFit = true;
    // Compute the C0 polynomial, which then presets coefficient 0 of every
    // later local fit.
    bool c0Step = true;
    // Hold the C0 polynomial's constant term at 0.0.
    bool zeroIntercept = true;
};

// (a): a, 2, a, mode 0; (a, b): a, b, a, 0; (a, b, c): a, b, c, 0;
// (a, b, c, d): a, b, c, d; none or more than four: 6, 2, 6, 0. The orders
// are read as unsigned values; a global order of 0 is taken as 1, since the
// global polynomial x - D(x) needs its linear term. A mode above 10 keeps
// the global polynomial and counts as its remainder modulo 10; then 1: C0
// with zero intercept; 2: C0; 3: neither global nor C0 (zero intercept);
// 4: global and C0; 5: global (zero intercept); anything else: all three.
CKite2FitSettings ReadKite2FitSettings(const std::vector<int32_t>& settings);

// Global orders above this are refused (status 104): the global fit sizes
// its coefficients by the order whatever the data, so that an order read
// from a negative setting would ask for billions of them.
inline constexpr uint32_t kLargestKite2GlobalOrder = 64;

} // namespace KORU::QOR
