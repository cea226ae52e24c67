// The polynomial isotope pattern model: the relative heights of the first
// seven isotope peaks of a peptide-like molecule as fixed polynomials of
// degree four in its mass, at fixed mass steps, without a formula.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CIsoDistPolynomial
{
public:
    static constexpr size_t kPeaks = 7;

    CIsoDistPolynomial();
    CIsoDistPolynomial(const CIsoDistPolynomial&) = default;
    CIsoDistPolynomial& operator=(const CIsoDistPolynomial&) = default;
    virtual ~CIsoDistPolynomial();

    // The leading run of peaks above the threshold for a first peak at mz.
    // The charge counts by its magnitude, 0 taken as 1 (as the
    // representative patterns do): a charge of 0 would divide the offsets by
    // zero and a negative one give no peaks or descending masses.
    void CalcPeaks(double mz, int charge, double threshold);

    void GetMasses(std::vector<double>& masses) const;
    void GetIntensities(std::vector<double>& intensities) const;
    double GetMassRange() const;
    size_t GetIndexOfMaxIntensity() const;
    uint32_t GetNumberOfPeaks() const { return m_numberOfPeaks; }

private:
    uint32_t m_numberOfPeaks = 0;
    std::vector<double> m_massOffsets;
    std::vector<double> m_masses;
    std::vector<double> m_intensities;
    std::vector<std::vector<double>> m_coefficients;
    std::vector<double> m_minimumMasses;
    double m_centerMass = 2000.0;
    double m_massScale = 0.0005;
};

} // namespace KORU::QOR
