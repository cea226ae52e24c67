// Window and difference smoothing filters, each in place on the intensities
// (only the Haar filter reads x, and only through the calibration):
//   2 Gaussian   convolution with a normalised Gaussian kernel of half-width
//                ceil(2 Sigma WidthFactor), the ends clamped;
//   3 box        moving average over 2w + 1 points inside [FirstIndex,
//                LastIndex], clamped to that range; points outside it stay;
//  11 Laplace    a forward then a backward sweep of y += 0.6 (second
//                difference), the ends fixed;
//  13 rough      a fourth-difference step times Strength;
//  12 Haar       the Haar expansion of the data with only its largest
//                coefficients kept.
// A refused run (1902) leaves y unchanged.
#pragma once

#include "toolbox/filters/smoothing/SmoothingFilterImp.h"

namespace KORU::QOR
{

class CGaussSmoothImp : public CSmoothingFilterImp
{
public:
    CGaussSmoothImp();
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    // The values that Filter gives y at the listed points (each below
    // y.size()), computed there alone; the status Filter writes. A refused
    // run gives y's own values.
    void SmoothedAt(const std::vector<double>& y, const std::vector<size_t>& points, std::vector<double>& values,
                    uint32_t* status) const;
};

class CSquareSmoothImp : public CSmoothingFilterImp
{
public:
    CSquareSmoothImp();
    // A FirstIndex beyond the data becomes 0; a LastIndex beyond the data or
    // below FirstIndex becomes n - 1.
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
};

class CLaplaceSmoothImp : public CSmoothingFilterImp
{
public:
    CLaplaceSmoothImp();
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
};

class CLaplaceRoughImp : public CSmoothingFilterImp
{
public:
    CLaplaceRoughImp();
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
};

// The threshold t starts at 1e16 and halves until at least n * Fraction
// coefficients exceed it (or it reaches 0, as for all-zero data); every
// coefficient but the last (the constant) is then kept only when |c| >= 2t.
// That keeps the coefficients of magnitude 2t and above, often fewer than
// n * Fraction; with Fraction 0 only those of 2e16 and above.
class CHaarSmoothImp : public CSmoothingFilterImp
{
public:
    CHaarSmoothImp();
    // 1902 for fewer than two points or a Fraction outside [0, 1).
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
};

} // namespace KORU::QOR
