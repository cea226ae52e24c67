// The sum of n Gaussian peaks as a parameter functor (type 2). The fitter
// varies dimensionless factors relative to reference values: per peak a
// position offset (position = reference + 0.1 offset), a width factor and a
// height factor. The mode chooses the free factors:
//   1 all 3n factors; heights are fitter parameters
//   2 per peak position offset and width factor; heights solved linearly
//   3 peak 0's width factor (shared by all peaks), then every position
//     offset; heights solved linearly
//   4 peak 0's width factor only; positions held; heights solved linearly
//   5 per peak width factor and height factor; positions held
// Where the heights are solved, each Residuals call finds the best heights
// for the current positions and widths by minimum-norm least squares, from
// cached peak profiles and profile products: only the peaks in the
// recompute list are evaluated anew.
#pragma once

#include "toolbox/functions/ParameterFunctor.h"
#include "toolbox/numerics/DenseMatrix.h"
#include "toolbox/numerics/RandomDeviates.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CMultipleGaussParameterFunctorImp : public CParameterFunctorImp
{
public:
    // Residuals result when the height solve failed: the heights are then 0.
    static constexpr int32_t kHeightSolveFailed = 2;

    CMultipleGaussParameterFunctorImp(int32_t peaks, uint32_t mode);

    double Value(double x) override;
    int32_t Residuals(const std::vector<double>& x, std::vector<double>& y, int32_t mode) override;
    void GetParameters(std::vector<double>& out) override { out = m_vEffective; }
    // Reference (position, width, height) per peak; the factors start at
    // offset 0, width 1 and height 0.5. A list shorter than 3n is refused
    // (nothing stored, result 0).
    uint32_t SetParameters(const std::vector<double>& in) override;
    void GetFreeParameters(std::vector<double>& out) override;
    // A list shorter than the mode's free vector is refused (result 0).
    uint32_t SetFreeParameters(const std::vector<double>& in) override;
    uint32_t Jacobian(const std::vector<double>& x, const std::vector<double>& y, double* out) override;

    void MarkAllPeaksDirty();
    void MarkPeakDirty(int32_t peak) { m_vDirty.push_back(peak); }

    uint32_t GetMode() const { return m_nMode; }
    size_t PeakCount() const { return m_nPeaks; }

private:
    void UpdateEffectiveParameters();
    size_t FreeLength() const;
    // The profile of one peak over x with the 7-sigma cut.
    void Profile(const std::vector<double>& x, size_t peak, double height, double* out);
    int32_t ResidualsWithHeights(const std::vector<double>& x, std::vector<double>& y);
    int32_t ResidualsSolvingHeights(const std::vector<double>& x, std::vector<double>& y);
    uint32_t AnalyticJacobian(const std::vector<double>& x, double* out);
    uint32_t DifferenceJacobian(const std::vector<double>& x, const std::vector<double>& y, double* out);
    // (r1 - r0) / h for the factor at index, after the step is applied.
    void DifferenceColumn(const std::vector<double>& x, const std::vector<double>& y, size_t factor, double* column);

    size_t m_nPeaks;
    uint32_t m_nMode;
    CRandomDeviates m_Helper;
    std::vector<double> m_vFactors;
    std::vector<double> m_vEffective;
    std::vector<double> m_vReference;
    std::vector<int32_t> m_vDirty;
    // The cached profiles (peak j at point k: j * m + k), the products of the
    // profiles (upper triangle) and the right-hand sides, valid for the x
    // and y of the last call.
    std::vector<double> m_vProfiles;
    DenseMatrix m_Products;
    std::vector<double> m_vRhs;
    std::vector<double> m_vLastX;
    std::vector<double> m_vLastY;
    std::vector<double> m_vR0;
    std::vector<double> m_vR1;
    std::vector<double> m_vScratch;
};

} // namespace KORU::QOR
