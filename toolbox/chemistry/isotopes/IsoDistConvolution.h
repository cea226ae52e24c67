// The aggregated isotope distribution by convolution: one peak per position
// (the sum of the positions of the atoms' isotopes in their elements'
// isotope ranges), with the probability-weighted mean mass of the
// isotopologues there, normalised to the largest peak. Each element's
// single-atom distribution is raised to its count by repeated squaring and
// the elements are convolved together, trimming improbable peaks from both
// ends after every product, so the cost grows with the logarithm of the
// counts.
#pragma once

#include "toolbox/chemistry/AtomComposition.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace KORU::QOR
{

// 1 / v for v the largest element of [first, last) (mode 0), init plus
// their sum (mode 1) or init (any other mode); v = 0 raises
// std::logic_error("Division by zero during normalization.").
template <typename Iterator>
double GetNormalizationFactor(Iterator first, Iterator last, int mode, double init)
{
    double v = init;
    if (mode == 0)
    {
        v = first == last ? 0.0 : *std::max_element(first, last);
    }
    else if (mode == 1)
    {
        for (Iterator it = first; it != last; ++it)
        {
            v += *it;
        }
    }
    if (v == 0.0)
    {
        throw std::logic_error("Division by zero during normalization.");
    }
    return 1.0 / v;
}

// out[i] = factor x [first, last)[i], the factor of GetNormalizationFactor
// with init 0; out may be first itself.
template <typename Iterator, typename OutIterator>
void Normalize(Iterator first, Iterator last, OutIterator out, int mode)
{
    const double factor = GetNormalizationFactor(first, last, mode, 0.0);
    for (Iterator it = first; it != last; ++it, ++out)
    {
        *out = factor * *it;
    }
}

class CIsoDistConvolution
{
public:
    // A pair (mass, probability) per position.
    using Distribution = std::vector<std::pair<double, double>>;

    // The mass given to a position that no isotopologue reaches (probability
    // exactly 0) inside a list.
    static constexpr double kEmptyPositionMass = -1.0e7;

    // Throws std::runtime_error for an entry without an element, before
    // anything is computed.
    explicit CIsoDistConvolution(const AtomComposition_t& composition);

    // Computes the distribution and appends it to the result lists. The
    // counts of all entries of one symbol are summed, then truncated toward
    // zero (saturating). When every peak falls at or below the threshold the
    // result is empty.
    void Calculate(double threshold);

    std::shared_ptr<std::vector<double>> GetMasses() const { return m_pMasses; }
    std::shared_ptr<std::vector<double>> GetIntensities() const { return m_pIntensities; }

    // The distribution of two independent parts: positions add, probabilities
    // multiply, masses are probability-weighted means.
    static Distribution Convolve(const Distribution& a, const Distribution& b);
    // Drops the leading and trailing pairs at or below the threshold; pairs
    // inside stay.
    static void TrimTails(Distribution& list, double threshold);

private:
    std::vector<std::vector<Distribution>> m_vPowerLists;
    std::map<std::string, size_t> m_mapSymbolIndex;
    AtomComposition_t m_Composition;
    std::shared_ptr<std::vector<double>> m_pMasses;
    std::shared_ptr<std::vector<double>> m_pIntensities;
};

} // namespace KORU::QOR
