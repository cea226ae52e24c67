// Methods 3 and 2: one peak per unit-mass cluster at its mean mass, M0 + j
// plus the expected mass defect of the molecules in the cluster. For an
// element with count n and an isotope i (abundance a, shift s above the
// element's lightest isotope) the expected number of atoms of i in cluster j
// is n a Pe(j - s) / P(j), P the whole distribution and Pe that with one
// atom of the element removed.
#include "toolbox/chemistry/isotopes/IsoDist.h"

#include "toolbox/chemistry/IsotopeSums.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace KORU::QOR
{

namespace
{

// Cluster probabilities at or below this get no defect: the division by
// P(j) would be meaningless.
constexpr double kDefectFloor = 1e-12;

void ThrowOnNegativeShift(const AtomComposition_t& composition, const char* message)
{
    for (const auto& [atom, count] : composition)
    {
        if (!atom || !(count > 0.0))
        {
            continue;
        }
        const int32_t base = atom->GetIsotopeNominalMass(atom->GetLightestIndex());
        for (uint64_t i = atom->GetLightestIndex(); i <= atom->GetLastPositiveIndex(); ++i)
        {
            if (atom->GetIsotopeAbundance(i) != 0.0 && atom->GetIsotopeNominalMass(i) < base)
            {
                throw std::runtime_error(message);
            }
        }
    }
}

// The transform length of a composition that methods 2 and 3 can handle:
// every entry has an atom (else the transform message), no isotope lies
// below its element's lightest (else the shift message, checked before the
// transforms, which cannot hold such an element), and the length is within
// its bound (else the transform message).
size_t CheckedLength(const AtomComposition_t& composition, const char* failed, const char* shift)
{
    if (std::any_of(composition.begin(), composition.end(), [](const auto& entry) { return !entry.first; }))
    {
        throw std::runtime_error(failed);
    }
    ThrowOnNegativeShift(composition, shift);
    const size_t n = CIsoDist::TransformLengthFor(composition);
    if (n == 0)
    {
        throw std::runtime_error(failed);
    }
    return n;
}

} // namespace

void CIsoDist::AddElementDefects(const CAtoms& atom, double count, const std::vector<double>& whole,
                                 const std::vector<double>& reduced, std::vector<double>& defects,
                                 std::vector<double>& fractions, const char* shiftMessage) const
{
    const size_t n = whole.size();
    const int32_t base = atom.GetIsotopeNominalMass(atom.GetLightestIndex());
    for (uint64_t i = atom.GetLightestIndex(); i <= atom.GetLastPositiveIndex(); ++i)
    {
        const double abundance = atom.GetIsotopeAbundance(i);
        if (abundance == 0.0)
        {
            continue;
        }
        const int32_t nominal = atom.GetIsotopeNominalMass(i);
        if (nominal < base)
        {
            throw std::runtime_error(shiftMessage);
        }
        const size_t shift = static_cast<size_t>(nominal - base);
        const double defect = atom.GetIsotopeMass(i) - static_cast<double>(nominal);
        std::fill(fractions.begin(), fractions.begin() + static_cast<std::ptrdiff_t>(std::min(shift, n)), 0.0);
        for (size_t k = 0; k + shift < n; ++k)
        {
            const size_t j = k + shift;
            // The guard is on the divisor P(j); a guard on P(k) let a tiny
            // P(j) give huge or infinite defects, which method 2 (no
            // threshold floor) reported.
            if (whole[j] > kDefectFloor)
            {
                fractions[j] = abundance * count * reduced[k] / whole[j];
                defects[j] += defect * fractions[j];
            }
            else
            {
                fractions[j] = 0.0;
            }
        }
    }
}

void CIsoDist::CalcPeaksNewVersion(double threshold)
{
    static constexpr const char* kFailed = "CalcPeaksCore failed";
    static constexpr const char* kShift = "CIsoDist::CalcPeaksNewVersion isotope shift < 0";
    m_method = 0;
    const double t = std::max(threshold, 0.0001);
    const AtomComposition_t& composition = *m_composition;
    const size_t n = CheckedLength(composition, kFailed, kShift);
    std::vector<double> whole(n, 0.0);
    std::vector<std::vector<double>> reduced;
    if (CalcReducedDistributions(composition, whole, reduced) != 1)
    {
        throw std::runtime_error(kFailed);
    }
    std::vector<double> defects(n, 0.0);
    std::vector<double> fractions(n, 0.0);
    size_t e = 0;
    for (const auto& [atom, count] : composition)
    {
        if (!(count > 0.0))
        {
            continue;
        }
        AddElementDefects(*atom, count, whole, reduced[e], defects, fractions, kShift);
        ++e;
    }
    const double m0 = ComputeLightestNominalMass(composition);
    const double largest = *std::max_element(whole.begin(), whole.end());
    std::vector<double> masses;
    std::vector<double> intensities;
    if (largest > 0.0)
    {
        const double scale = 1.0 / largest;
        for (size_t j = 0; j < n; ++j)
        {
            const double mass = m0 + static_cast<double>(j) + defects[j];
            const double h = scale * whole[j];
            if (h > t && mass != 0.0)
            {
                masses.push_back(mass);
                intensities.push_back(h);
            }
        }
    }
    ApplyCharge(masses);
    StorePeaks(std::move(masses), std::move(intensities), 3);
}

void CIsoDist::CalcPeaksByElementRuns(double threshold, double resolution)
{
    static constexpr const char* kFailed = "Error in CalcPeaksCore";
    static constexpr const char* kShift = "Isotope shift < 0. Aborting.";
    m_method = 0;
    AtomComposition_t copy = *m_composition;
    const size_t n = CheckedLength(copy, kFailed, kShift);
    std::vector<double> whole(n, 0.0);
    if (CalcDistribution(copy, whole, false) != 1)
    {
        throw std::runtime_error(kFailed);
    }
    std::vector<double> defects(n, 0.0);
    std::vector<double> fractions(n, 0.0);
    std::vector<double> reduced(n, 0.0);
    for (auto& entry : copy)
    {
        const double count = entry.second;
        if (!(count > 0.0))
        {
            continue;
        }
        entry.second = count - 1.0;
        const uint32_t status = CalcDistribution(copy, reduced, false);
        entry.second = count;
        if (status != 1)
        {
            throw std::runtime_error(kFailed);
        }
        AddElementDefects(*entry.first, count, whole, reduced, defects, fractions, kShift);
    }
    const double m0 = ComputeLightestNominalMass(copy);
    for (size_t j = 0; j < n; ++j)
    {
        defects[j] = m0 + static_cast<double>(j) + defects[j];
    }
    double largest = 0.0;
    for (const double p : whole)
    {
        largest = std::max(largest, p);
    }
    std::vector<double> masses;
    std::vector<double> intensities;
    // Only where the resolution separates the clusters: 10 |z| above the
    // first cluster mass over the resolution; never for charge 0.
    const double absZ = std::fabs(static_cast<double>(m_charge));
    if (largest > 0.0 && 10.0 * absZ > defects[0] / resolution)
    {
        const double scale = 1.0 / largest;
        for (size_t j = 0; j < n; ++j)
        {
            const double h = scale * whole[j];
            if (h > threshold && defects[j] != 0.0)
            {
                masses.push_back(defects[j]);
                intensities.push_back(h);
            }
        }
    }
    ApplyCharge(masses);
    StorePeaks(std::move(masses), std::move(intensities), 2);
}

} // namespace KORU::QOR
