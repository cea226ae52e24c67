/*
 * Keeps the isotopes of one element in three parallel arrays and derives masses, averages and
 * variances from them. The first m_nIsotopeCount slots are in use, and the rest up to the capacity
 * is padding. AddIsotope and ReduceToIsotope finish with UpdateStatistics, as does
 * NormalizeAbundances when it changes a value, so the derived fields follow the arrays. The
 * averages are plain abundance-weighted sums and become true means once the abundances add up to
 * 1. Lookups by nominal mass share FindNominalMass, which returns the isotope count for a miss.
 */
#include "toolbox/chemistry/Atoms.h"

#include "toolbox/chemistry/ParsingTools.h"
#include "toolbox/core/NumericCast.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace KORU::QOR
{

CAtomsCore::~CAtomsCore() = default;

// The arrays start at the length m_nCapacity states, while the isotope count stays 0.
CAtoms::CAtoms()
    : m_vAbundances(kInitialCapacity, 0.0), m_vExactMasses(kInitialCapacity, 0.0),
      m_vNominalMasses(kInitialCapacity, 0)
{
}

CAtoms::CAtoms(const std::string& symbol, uint64_t atomicNumber) : CAtoms()
{
    m_Symbol = symbol;
    m_nAtomicNumber = atomicNumber;
    m_Name = symbol;
    // The flags are read from the first character of the symbol, so this must follow the
    // assignment of m_Symbol.
    UpdateSymbolFlags();
}

CAtoms::~CAtoms() = default;

int32_t CAtoms::NominalMassOf(double exactMass)
{
    // Adding one half before truncation rounds positive masses to the nearest integer: 34.969
    // gives 35 and 12.0 gives 12.
    return TruncateToInt32(exactMass + 0.5);
}

double CAtoms::GetIsotopeMass(uint64_t i) const
{
    return i < m_vExactMasses.size() ? m_vExactMasses[i] : 0.0;
}

double CAtoms::GetIsotopeAbundance(uint64_t i) const
{
    return i < m_vAbundances.size() ? m_vAbundances[i] : 0.0;
}

int32_t CAtoms::GetIsotopeNominalMass(uint64_t i) const
{
    return i < m_vNominalMasses.size() ? m_vNominalMasses[i] : 0;
}

double CAtoms::GetMassByNominalMass(int32_t nominalMass) const
{
    const uint64_t i = FindNominalMass(nominalMass);
    // An index equal to the count means nothing was found, and the answer is then 0.0.
    return i < m_nIsotopeCount ? m_vExactMasses[i] : 0.0;
}

double CAtoms::GetAbundanceByNominalMass(int32_t nominalMass) const
{
    const uint64_t i = FindNominalMass(nominalMass);
    return i < m_nIsotopeCount ? m_vAbundances[i] : 0.0;
}

uint64_t CAtoms::FindNominalMass(int32_t nominalMass) const
{
    uint64_t i = 0;
    // The search stops at the count, not at the array length, because padding slots hold nominal
    // mass 0 and would match a search for 0.
    while (i < m_nIsotopeCount && m_vNominalMasses[i] != nominalMass)
    {
        ++i;
    }
    return i;
}

bool CAtoms::HasNominalMass(int32_t nominalMass) const
{
    return FindNominalMass(nominalMass) < m_nIsotopeCount;
}

double CAtoms::GetMassRange() const
{
    // Both indices are 0 when no isotope has a positive abundance or only the first one has.
    // Otherwise the difference covers the full span as long as the isotopes were added in
    // ascending mass.
    if (m_nLightestIndex == 0 && m_nLastPositiveIndex == 0)
    {
        return 0.0;
    }
    return GetIsotopeMass(m_nLastPositiveIndex) - GetIsotopeMass(m_nLightestIndex);
}

// With isotope masses 12 and 13, an average of 12.011, charge 1 and period 4, the raw offsets
// -0.011 and 0.989 become 3.989 and 0.989.
void CAtoms::GetRelativeIsotopeMasses(int32_t charge, int32_t period, std::vector<double>& out) const
{
    if (period <= 0)
    {
        throw std::invalid_argument("GetRelativeIsotopeMasses: the period must be positive");
    }
    const double z = charge == 0 ? 1.0 : static_cast<double>(charge);
    const double p = static_cast<double>(period);
    out.assign(m_nIsotopeCount, 0.0);
    for (uint64_t i = 0; i < m_nIsotopeCount; ++i)
    {
        // Every offset is reduced onto the grid, also those beyond one
        // period on either side.
        double offset = std::fmod(m_vExactMasses[i] / z - m_dAverageMass / z, p);
        if (offset < 0.0)
        {
            offset += p;
        }
        // Adding the period to a tiny negative offset can round to the period itself, which lies
        // outside the half-open grid, so it is folded back to 0.
        if (offset >= p)
        {
            offset -= p;
        }
        out[i] = offset;
    }
    // A single isotope is its own average. Pinning the offset to 0 removes what an abundance other
    // than 1 or rounding would leave.
    if (m_nIsotopeCount == 1)
    {
        out[0] = 0.0;
    }
}

void CAtoms::AddIsotope(double exactMass, double abundance, int32_t valency)
{
    const int32_t nominal = NominalMassOf(exactMass);
    bool matched = false;
    for (uint64_t i = 0; i < m_nIsotopeCount; ++i)
    {
        if (m_vNominalMasses[i] == nominal)
        {
            m_vExactMasses[i] = exactMass;
            m_vAbundances[i] = abundance;
            matched = true;
        }
    }
    // Set before the early return, so it also applies when an existing isotope is replaced.
    m_nValency = valency;
    if (matched)
    {
        UpdateStatistics();
        return;
    }
    // The count is raised before SetCapacity runs, since that method never sizes the arrays below
    // the count.
    ++m_nIsotopeCount;
    if (m_nIsotopeCount > m_nCapacity)
    {
        SetCapacity(m_nIsotopeCount);
    }
    const uint64_t last = m_nIsotopeCount - 1;
    m_vExactMasses[last] = exactMass;
    m_vAbundances[last] = abundance;
    m_vNominalMasses[last] = nominal;
    UpdateStatistics();
}

void CAtoms::UpdateStatistics()
{
    // Starting below zero lets an isotope with abundance 0 qualify. On equal abundances the first
    // isotope wins.
    double highest = -1.0;
    m_dLightestMass = 10000.0;
    m_dMostAbundantMass = 0.0;
    m_nLightestIndex = 0;
    m_nLastPositiveIndex = 0;
    m_dAverageMass = 0.0;
    m_dAverageNominalMass = 0.0;
    // The last isotope seeds the search when its abundance is positive, and the loop then replaces
    // it only by a strictly lighter positive one.
    if (m_nIsotopeCount > 1 && m_vAbundances[m_nIsotopeCount - 1] > 0.0)
    {
        m_dLightestMass = m_vExactMasses[m_nIsotopeCount - 1];
        m_nLightestIndex = m_nIsotopeCount - 1;
    }
    for (uint64_t i = 0; i < m_nIsotopeCount; ++i)
    {
        const double abundance = m_vAbundances[i];
        const double mass = m_vExactMasses[i];
        if (abundance > highest)
        {
            highest = abundance;
            m_dMostAbundantMass = mass;
        }
        if (m_dLightestMass > mass && abundance > 0.0)
        {
            m_dLightestMass = mass;
            m_nLightestIndex = i;
        }
        if (abundance > 0.0)
        {
            m_nLastPositiveIndex = i;
        }
        m_dAverageMass += abundance * mass;
        m_dAverageNominalMass += static_cast<double>(m_vNominalMasses[i]) * abundance;
    }
    // The variances need the finished averages, hence a second pass. Masses 10 and 11 with
    // abundances 0.2 and 0.8 average 10.8, and the variance is 0.2 * 0.64 + 0.8 * 0.04 = 0.16.
    m_dMassVariance = 0.0;
    m_dNominalMassVariance = 0.0;
    for (uint64_t i = 0; i < m_nIsotopeCount; ++i)
    {
        const double dm = m_vExactMasses[i] - m_dAverageMass;
        const double dn = static_cast<double>(m_vNominalMasses[i]) - m_dAverageNominalMass;
        m_dMassVariance += dm * dm * m_vAbundances[i];
        m_dNominalMassVariance += dn * dn * m_vAbundances[i];
    }
}

void CAtoms::NormalizeAbundances()
{
    double sum = 0.0;
    for (uint64_t i = 0; i < m_nIsotopeCount; ++i)
    {
        sum += m_vAbundances[i];
    }
    // Without a positive sum every isotope gets the same share. With no isotopes the loop does not
    // run, so nothing is divided by 0.
    if (sum <= 0.0)
    {
        for (uint64_t i = 0; i < m_nIsotopeCount; ++i)
        {
            m_vAbundances[i] = 1.0 / static_cast<double>(m_nIsotopeCount);
        }
        UpdateStatistics();
        return;
    }
    if (sum == 1.0)
    {
        return;
    }
    for (uint64_t i = 0; i < m_nIsotopeCount; ++i)
    {
        // Abundances entered as 3 and 1 become 0.75 and 0.25.
        m_vAbundances[i] /= sum;
    }
    UpdateStatistics();
}

void CAtoms::ReduceToIsotope(uint32_t i)
{
    if (i >= m_nIsotopeCount)
    {
        return;
    }
    // The chosen isotope is copied to slot 0 before the arrays shrink, because shrinking discards
    // slot i.
    m_vAbundances[0] = 1.0;
    m_vExactMasses[0] = m_vExactMasses[i];
    m_vNominalMasses[0] = m_vNominalMasses[i];
    m_vAbundances.resize(1);
    m_vExactMasses.resize(1);
    m_vNominalMasses.resize(1);
    m_nCapacity = 1;
    m_nIsotopeCount = 1;
    // The nominal mass in slot 0 is already the chosen one, so "C" reduced to its isotope 13
    // becomes "^13C".
    m_Symbol = std::string(1, '^').append(std::to_string(m_vNominalMasses[0])).append(m_Symbol);
    UpdateSymbolFlags();
    UpdateStatistics();
}

// The statistics, valency and symbol keep their values here; the next AddIsotope recomputes the
// statistics.
void CAtoms::ClearIsotopes()
{
    m_vAbundances.assign(kInitialCapacity, 0.0);
    m_vExactMasses.assign(kInitialCapacity, 0.0);
    m_vNominalMasses.assign(kInitialCapacity, 0);
    m_nCapacity = kInitialCapacity;
    m_nIsotopeCount = 0;
}

void CAtoms::SetCapacity(uint64_t n)
{
    // The arrays never get shorter than the count: every loop over the
    // first count isotopes stays inside them.
    n = std::max(n, m_nIsotopeCount);
    m_vAbundances.resize(n, 0.0);
    m_vExactMasses.resize(n, 0.0);
    m_vNominalMasses.resize(n, 0);
    m_nCapacity = n;
}

// The isotope count is not reset, so SetCapacity keeps at least that many slots, all zero until
// they are refilled.
void CAtoms::ClearIsotopeArrays(uint64_t n)
{
    m_vAbundances.clear();
    m_vExactMasses.clear();
    m_vNominalMasses.clear();
    SetCapacity(n);
}

void CAtoms::UpdateSymbolFlags()
{
    const char first = m_Symbol.empty() ? '\0' : m_Symbol[0];
    m_bIsotopeSpecific = !m_Symbol.empty() && CParsingTools::IsIsotopeMark(first);
    m_bLabelled = !m_Symbol.empty() && CParsingTools::IsLabelMark(first);
}

} // namespace KORU::QOR
