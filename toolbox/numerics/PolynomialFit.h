// Least-squares polynomial fit y = sum p_k x^k (k = 0 .. order) in which
// single coefficients can be held at given values while the others are
// fitted, with an iteratively re-weighted robust variant.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CPolynomialFit
{
public:
    CPolynomialFit();

    // x and y of the same, non-zero length, else the order is reset to 0 and
    // 2400 returned. Every weight becomes 1.0; when the order changes, the
    // coefficients become order + 1 zeros, each free. Returns the status.
    uint32_t SetData(const std::vector<double>& x, const std::vector<double>& y, uint32_t order);

    // Mode 0 holds coefficient `index` at its value during a fit, 1 leaves it
    // free. 1, or 0 (nothing stored) for an index above the order.
    uint32_t SetCoefficientMode(uint32_t mode, uint32_t index);
    // The value at which a held coefficient stays. 1, or 0 for an index above
    // the order.
    uint32_t SetCoefficientValue(double value, uint32_t index);
    // One weight per point; the lengths are checked by the fits.
    void SetWeights(const std::vector<double>& weights);

    // Weighted least squares of the free coefficients. 1; 2400 for unequal or
    // empty data or fewer points than free coefficients; 2403 when the normal
    // equations are singular. Without a free coefficient nothing is fitted
    // and the previous status is returned.
    uint32_t Fit();
    // Iteratively re-weighted Fit that drives the weights of outliers to 0;
    // the status of the final Fit, 2400 for unequal or empty data.
    uint32_t FitRobust();

    // The order + 1 coefficient values; returns the status of the last fit.
    uint32_t GetCoefficients(std::vector<double>& out) const;
    // Fit; on success `out` receives the coefficients.
    uint32_t FitCoefficients(std::vector<double>& out);
    // The fitted polynomial at every x; zeros before a successful fit.
    void Evaluate(const std::vector<double>& x, std::vector<double>& out) const;

    const std::vector<double>& GetResiduals() const { return m_vResiduals; }
    const std::vector<double>& GetWeights() const { return m_vWeights; }
    uint32_t GetOrder() const { return m_nOrder; }
    uint32_t GetStatus() const { return m_nStatus; }

private:
    void ResizeCoefficients();
    static void NormaliseWeights(std::vector<double>& weights);

    uint32_t m_nStatus;
    uint32_t m_nOrder;
    double m_dXScale;
    uint32_t m_nRobustIterations;
    double m_dRobustCutFactor;
    bool m_bFitted;
    std::vector<double> m_vX;
    std::vector<double> m_vY;
    std::vector<double> m_vWeights;
    std::vector<double> m_vCoefficients;
    std::vector<uint32_t> m_vModes;
    std::vector<double> m_vResiduals;
};

// Least-squares polynomial of degree `order` with unit weights over the
// first min(x.size(), y.size()) points: an SVD fit (tolerance 1e-8) of the
// basis 1, u, ..., u^order on the abscissae scaled to u = x / max|x|, with
// the coefficients and their errors (square roots of the covariance
// diagonal) brought back to x. Both outputs hold order + 1 values, the
// constant term first. status 1; 2400 without points (both outputs zeros).
void FitPolynomial(const std::vector<double>& x, const std::vector<double>& y, uint32_t order,
                   std::vector<double>& coefficients, std::vector<double>& errors, uint32_t& status);

} // namespace KORU::QOR
