/*
 * Turns a mass-to-charge value and charge into isotope peak positions and relative heights by
 * evaluating a coefficient table. CalcPeaks overwrites the member buffers and the peak count, and
 * the getters read only that many leading entries. Until it has run, they report empty lists and
 * zeros.
 */
#include "toolbox/chemistry/isotopes/IsoDistPolynomial.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace KORU::QOR
{

// Row r of the coefficients belongs to the r-th power of x and column j to peak j, so each row
// needs kPeaks entries.
CIsoDistPolynomial::CIsoDistPolynomial()
    : m_massOffsets{0.0, 1.000273, 2.000546, 3.000819, 4.001092, 5.001365, 6.001638},
      m_masses(kPeaks, 0.0), m_intensities(kPeaks, 0.0),
      m_coefficients{{0.314195, 0.337204, 0.208364, 0.0939907, 0.0343078, 0.0101069, 0.00183285},
                     {-0.370409, -0.0610601, 0.156175, 0.145823, 0.0819915, 0.0354489, 0.0120307},
                     {0.216913, -0.164455, -0.133503, -0.00416668, 0.0352568, 0.0304018, 0.0195524},
                     {-0.0827579, 0.168811, -0.0294376, -0.0436301, -0.0173151, -0.000564858, 0.004894},
                     {0.0206948, -0.0701839, 0.0484747, 0.011686, -0.00181677, -0.00376739, -0.00508747}},
      m_minimumMasses{0.0, 0.0, 100.0, 400.0, 700.0, 1100.0, 1200.0}
{
}

CIsoDistPolynomial::~CIsoDistPolynomial() = default;

void CIsoDistPolynomial::CalcPeaks(double mz, int charge, double threshold)
{
    if (m_coefficients.empty())
    {
        return;
    }
    const double z = charge == 0 ? 1.0 : std::fabs(static_cast<double>(charge));
    const double mass = z * mz;
    // Centred and scaled: mass 2000 gives x = 0, mass 3000 gives 0.5.
    const double x = (mass - m_centerMass) * m_massScale;
    double heights[kPeaks];
    double largest = 0.0;
    for (size_t j = 0; j < kPeaks; ++j)
    {
        double h = 0.0;
        // Horner's scheme, from the highest power down; testing before the decrement keeps the
        // unsigned index from wrapping.
        for (size_t r = m_coefficients.size(); r-- > 0;)
        {
            h = h * x + m_coefficients[r][j];
        }
        // At mass 1000 this zeroes the last two peaks, whose minimums are 1100 and 1200.
        if (m_minimumMasses[j] > mass)
        {
            h = 0.0;
        }
        heights[j] = h;
        largest = std::max(largest, h);
    }
    m_numberOfPeaks = 0;
    for (size_t j = 0; j < kPeaks; ++j)
    {
        // One failing peak hides all later ones, even higher ones; if the first fails, none
        // remain.
        const double h = heights[j] / largest;
        // Also ends the run when no height was positive (0 / 0).
        if (!(h > threshold))
        {
            break;
        }
        // The lower bound matters only for a negative threshold, which lets negative heights
        // through.
        m_intensities[j] = std::clamp(h, 0.0, 1.0);
        m_masses[j] = mz + m_massOffsets[j] / z;
        ++m_numberOfPeaks;
    }
}

void CIsoDistPolynomial::GetMasses(std::vector<double>& masses) const
{
    // Slots beyond the count may hold values from an earlier call.
    masses.assign(m_masses.begin(), m_masses.begin() + static_cast<std::ptrdiff_t>(m_numberOfPeaks));
}

void CIsoDistPolynomial::GetIntensities(std::vector<double>& intensities) const
{
    intensities.assign(m_intensities.begin(), m_intensities.begin() + static_cast<std::ptrdiff_t>(m_numberOfPeaks));
}

double CIsoDistPolynomial::GetMassRange() const
{
    return m_numberOfPeaks == 0 ? 0.0 : m_masses[m_numberOfPeaks - 1] - m_masses[0];
}

size_t CIsoDistPolynomial::GetIndexOfMaxIntensity() const
{
    if (m_numberOfPeaks < 2)
    {
        return 0;
    }
    // Ties go to the lowest index.
    return static_cast<size_t>(std::max_element(m_intensities.begin(), m_intensities.begin() + static_cast<std::ptrdiff_t>(m_numberOfPeaks)) -
                               m_intensities.begin());
}

} // namespace KORU::QOR
