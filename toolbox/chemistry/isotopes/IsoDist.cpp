// The calculator's state, its getters, the charge conversion and method 8.
#include "toolbox/chemistry/isotopes/IsoDist.h"

#include "toolbox/chemistry/isotopes/IsoDistConvolution.h"
#include "toolbox/chemistry/isotopes/SortSameOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>

namespace KORU::QOR
{

CIsoDist::CIsoDist(const AtomComposition_t& composition, int charge)
    : m_composition(std::make_shared<AtomComposition_t>(composition)),
      m_fft(std::make_unique<CFFT<double, double>>(1)),
      m_charge(charge)
{
}

CIsoDist::CIsoDist(const CIsoDist& other)
    : m_composition(std::make_shared<AtomComposition_t>(*other.m_composition)),
      m_fft(std::make_unique<CFFT<double, double>>(*other.m_fft)),
      m_charge(other.m_charge),
      m_masses(other.m_masses),
      m_intensities(other.m_intensities),
      m_numberOfPeaks(other.m_numberOfPeaks),
      m_clusterTree(other.m_clusterTree),
      m_method(other.m_method)
{
}

CIsoDist& CIsoDist::operator=(const CIsoDist& other)
{
    if (this != &other)
    {
        CIsoDist copy(other);
        std::swap(m_composition, copy.m_composition);
        std::swap(m_fft, copy.m_fft);
        m_charge = copy.m_charge;
        m_masses.swap(copy.m_masses);
        m_intensities.swap(copy.m_intensities);
        m_numberOfPeaks = copy.m_numberOfPeaks;
        std::swap(m_clusterTree, copy.m_clusterTree);
        m_method = copy.m_method;
    }
    return *this;
}

CIsoDist::~CIsoDist() = default;

double CIsoDist::GetMassRange() const
{
    return m_masses.empty() ? 0.0 : m_masses.back() - m_masses.front();
}

size_t CIsoDist::GetIndexOfMaxIntensity() const
{
    if (m_intensities.size() < 2)
    {
        return 0;
    }
    // max_element keeps the first of equal largest values.
    return static_cast<size_t>(std::max_element(m_intensities.begin(), m_intensities.end()) - m_intensities.begin());
}

void CIsoDist::ApplyCharge(std::vector<double>& masses) const
{
    if (m_charge == 0)
    {
        return;
    }
    const double z = static_cast<double>(m_charge);
    const double absZ = std::fabs(z);
    for (double& mass : masses)
    {
        mass = (mass - z * kElectronMass) / absZ;
    }
}

void CIsoDist::ApplyCharge()
{
    ApplyCharge(m_masses);
}

void CIsoDist::StorePeaks(std::vector<double>&& masses, std::vector<double>&& intensities, uint32_t method)
{
    m_masses = std::move(masses);
    m_intensities = std::move(intensities);
    m_numberOfPeaks = m_masses.size();
    m_method = method;
}

namespace
{

// Keeps the peaks strictly above the threshold, in ascending mass order.
void PruneAndSortPeaks(double threshold, std::vector<double>& intensities, std::vector<double>& masses)
{
    std::vector<size_t> order;
    SortIndicesDescending(order, intensities.begin(), intensities.end());
    SortSameOrder(order, intensities.begin(), intensities.end());
    SortSameOrder(order, masses.begin(), masses.end());
    const auto firstDropped =
        std::partition_point(intensities.begin(), intensities.end(), [threshold](double h) { return h > threshold; });
    const auto kept = firstDropped - intensities.begin();
    intensities.erase(firstDropped, intensities.end());
    masses.erase(masses.begin() + kept, masses.end());
    SortIndicesAscending(order, masses.begin(), masses.end());
    SortSameOrder(order, intensities.begin(), intensities.end());
    SortSameOrder(order, masses.begin(), masses.end());
}

} // namespace

void CIsoDist::CalcPeaksConvolution(double threshold)
{
    m_method = 0;
    CIsoDistConvolution convolution(*m_composition);
    // Positions are trimmed at 1e-99, or far below where they could still
    // touch a reported peak: a trimmed position of probability p moves any
    // peak by at most p, and a peak is reported only above threshold x the
    // largest peak, so a trim at 1e-25 x threshold changes no reported peak
    // beyond rounding and spares the convolutions most of their tails.
    const double trim = threshold > 0.0 ? std::max(1e-99, 1e-25 * threshold) : 1e-99;
    convolution.Calculate(trim);
    std::vector<double> masses = *convolution.GetMasses();
    std::vector<double> intensities = *convolution.GetIntensities();
    PruneAndSortPeaks(threshold, intensities, masses);
    ApplyCharge(masses);
    StorePeaks(std::move(masses), std::move(intensities), 8);
}

std::ostream& operator<<(std::ostream& out, const CIsoDist& dist)
{
    std::vector<double> masses;
    std::vector<double> intensities;
    dist.GetMasses(masses);
    dist.GetIntensities(intensities);
    out << "Charge: " << dist.GetCharge() << '\n' << "Masses\tIntensities" << '\n';
    for (size_t i = 0; i < masses.size(); ++i)
    {
        out << masses[i] << '\t' << intensities[i] << '\n';
    }
    return out;
}

} // namespace KORU::QOR
