/*
 * Turns series of atom compositions into isotope patterns and answers a query at an m/z by
 * interpolating between two of them. The calls build on each other: AddCompositions or
 * SetCompositions fill the composition list, Calculate_Distributions makes one pattern per
 * composition, and BuildLookupTables indexes the patterns by four reference masses.
 * GetIsotopePattern then goes from the m/z to a grid point, from there to a position in mass
 * order, and on to a stored pattern. Repeating an earlier step does not refresh the later ones, so
 * they must be run again after it.
 */
#include "toolbox/chemistry/IsotopeSums.h"
#include "toolbox/chemistry/isotopes/IsoDist.h"
#include "toolbox/chemistry/isotopes/IsotopePattern.h"
#include "toolbox/core/NumericCast.h"
#include "toolbox/numerics/IndexSort.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace KORU::QOR
{

IIsotopePattern::~IIsotopePattern() = default;
CIsotopePattern::~CIsotopePattern() = default;
CRepresentativeIsotopePattern::~CRepresentativeIsotopePattern() = default;

namespace
{

// The table and order vector of a reference-mass kind: kinds 1, 2 and 3
// their own, any other the monoisotopic one's.
size_t TableOf(uint32_t kind)
{
    return kind >= 1 && kind <= 3 ? kind : 0;
}

// The number of entries of the series from lo with the step growing by the
// factor 1 + growth after each entry, below hi; counting stops one past the
// limit, so steps that shrink towards 0 (the series would never end) or a
// series too long to hold cost at most that many rounds.
size_t CountSeries(double lo, double hi, double step, double growth, size_t limit)
{
    size_t count = 0;
    for (double m = lo; m < hi && count <= limit; ++count)
    {
        // The same two updates in the same order as in the loop of AppendSeries, which relies on
        // this count to stop below hi. From 1000 with step 100 and growth 0.1 the series runs
        // 1000, 1100, 1210, 1331.
        m = m + step;
        step = step * (1.0 + growth);
    }
    return count;
}

} // namespace

AtomComposition_t CRepresentativeIsotopePattern::ParseFormula(const std::string& formula) const
{
    if (!m_pPerioTab)
    {
        throw std::runtime_error("CRepresentativeIsotopePattern::AddCompositions: no periodic table set");
    }
    AtomComposition_t composition;
    ParseAtomComposition(composition, m_pPerioTab, formula, 1);
    return composition;
}

uint32_t CRepresentativeIsotopePattern::AddCompositions(std::string formula, double from, double to, double step,
                                                        double growth)
{
    // A null fixed formula selects the plain series. An empty string still counts as given: it
    // adds no atoms, but it keeps the lower end of the range at 0 or above.
    return AppendSeries(nullptr, formula, from, to, step, growth, false);
}

uint32_t CRepresentativeIsotopePattern::AddCompositions(std::string fixedFormula, std::string formula, double from,
                                                        double to, double step, double growth)
{
    return AppendSeries(&fixedFormula, formula, from, to, step, growth, false);
}

uint32_t CRepresentativeIsotopePattern::SetCompositions(std::string formula, double from, double to, double step,
                                                        double growth)
{
    return AppendSeries(nullptr, formula, from, to, step, growth, true);
}

uint32_t CRepresentativeIsotopePattern::SetCompositions(std::string fixedFormula, std::string formula, double from,
                                                        double to, double step, double growth)
{
    return AppendSeries(&fixedFormula, formula, from, to, step, growth, true);
}

// Serves the four public calls: the pointer tells whether a fixed part was passed, replace whether
// the old list goes. The upper end is excluded, so with a block lighter than 500 the range 500 to
// 2000 in steps of 500 stores 500, 1000 and 1500, and equal ends store nothing. The patterns are
// not touched here.
uint32_t CRepresentativeIsotopePattern::AppendSeries(const std::string* fixedFormula, const std::string& formula,
                                                     double from, double to, double step, double growth, bool replace)
{
    double lo = std::min(from, to);
    const double hi = std::max(from, to);
    step = std::fabs(step);
    // Both formulas are parsed before anything is stored, so a parse that throws leaves
    // m_vCompositions as it was.
    const AtomComposition_t block = ParseFormula(formula);
    const bool withFixed = fixedFormula != nullptr && !fixedFormula->empty();
    AtomComposition_t fixed;
    if (withFixed)
    {
        fixed = ParseFormula(*fixedFormula);
    }
    const double unit = ComputeMonoisotopicMass(block);
    const double fixedMass = withFixed ? ComputeMonoisotopicMass(fixed) : 0.0;
    if (fixedFormula != nullptr)
    {
        // The series starts no lower than the fixed part alone.
        lo = std::max(lo, fixedMass);
    }
    // A first step shorter than one block is widened to a block; below that, rounding to whole
    // blocks could give neighbouring entries the same composition.
    step = std::max(step, unit);
    // Refused, with nothing changed: a block without mass (every count
    // would be m / 0), a range or step that is not finite, and a series
    // that never ends (steps shrinking towards 0) or runs beyond the bound.
    if (!(unit > 0.0) || !std::isfinite(unit) || !std::isfinite(step) || !std::isfinite(lo) || !std::isfinite(hi))
    {
        return 3;
    }
    const size_t count = CountSeries(lo, hi, step, growth, kMaxSeriesCompositions);
    if (count > kMaxSeriesCompositions)
    {
        return 3;
    }
    if (replace)
    {
        m_vCompositions.clear();
    }
    m_vCompositions.reserve(m_vCompositions.size() + count);
    double m = lo;
    for (size_t entry = 0; entry < count; ++entry)
    {
        if (fixedFormula == nullptr)
        {
            AtomComposition_t scaled = block;
            ScaleAtomCounts(scaled, m / unit);
            m_vCompositions.push_back(std::move(scaled));
        }
        else
        {
            // With a fixed part the remaining mass is filled with whole blocks, rounded to the
            // nearest: m = 1000, a fixed mass of 200 and a unit of 111 give 800 / 111 = 7.2, so 7
            // blocks. At m = fixedMass the count is 0. Without a fixed part n stays fractional,
            // and Calculate_Distributions rounds the atom counts later.
            const double n = withFixed ? std::floor((m - fixedMass) / unit + 0.5) : m / unit;
            AtomComposition_t combined;
            CombineAtomCompositions(combined, GroupList{{fixed, 1.0}, {block, n}});
            m_vCompositions.push_back(std::move(combined));
        }
        m = m + step;
        step = step * (1.0 + growth);
    }
    return 0;
}

// Refills m_vPatterns in composition order, so pattern i belongs to composition i.
// BuildLookupTables has to follow, because the tables still describe the former patterns.
uint32_t CRepresentativeIsotopePattern::Calculate_Distributions()
{
    m_vPatterns.clear();
    for (AtomComposition_t& composition : m_vCompositions)
    {
        // Rounded in the stored list itself and before the masses are taken, so that the reference
        // masses and the peaks describe the same molecule.
        RoundAtomCounts(composition);
        const double monoisotopic = ComputeMonoisotopicMass(composition);
        const double formulaMass = ComputeFormulaMass(composition);
        const double average = ComputeAverageMass(composition);
        CIsoDist dist(composition, 0);
        dist.CalcPeaks(3, m_dThreshold, 30000.0, false);
        std::vector<double> masses;
        std::vector<double> intensities;
        dist.GetMasses(masses);
        dist.GetIntensities(intensities);
        if (masses.size() != intensities.size())
        {
            throw std::runtime_error("CRepresentativeIsotopePattern::Calculate_Distributions, isoDist.CalcPeaks didn't "
                                     "give consistent results: masses and intensities sizes differ.");
        }
        // The code below needs at least one peak, since masses[largest] would read past the end of
        // an empty list. A single peak of intensity 1 at the formula mass is used then.
        if (masses.empty())
        {
            masses.push_back(formulaMass);
            intensities.push_back(1.0);
        }
        // max_element returns the first of equal maxima, so a tie goes to the earlier peak.
        const auto largest =
            static_cast<size_t>(std::max_element(intensities.begin(), intensities.end()) - intensities.begin());
        CIsotopePatternAttributes record;
        record.SetMasses(masses);
        record.SetIntensities(intensities);
        record.SetLargestPeakIndex(static_cast<uint32_t>(largest));
        record.SetReferenceMass0(monoisotopic);
        record.SetReferenceMass1(formulaMass);
        record.SetReferenceMass2(average);
        record.SetReferenceMass3(masses[largest]);
        m_vPatterns.push_back(std::move(record));
    }
    return 0;
}

// Tables and orders are emptied together, because a query reads a position from the one and looks
// it up in the other.
void CRepresentativeIsotopePattern::ClearLookupTables()
{
    for (size_t k = 0; k < 4; ++k)
    {
        m_vLookupTables[k].clear();
        m_vSortedOrders[k].clear();
    }
}

uint32_t CRepresentativeIsotopePattern::BuildLookupTables(double step)
{
    ClearLookupTables();
    // A grid step of 0 or below, or one that is not finite, makes no table;
    // a non-zero status stops the deisotoping's set-up.
    if (!(step > 0.0) || !std::isfinite(step))
    {
        return 3;
    }
    m_dMassStep = step;
    // Having no patterns counts as success but leaves the tables empty, so GetIsotopePattern
    // answers 3 afterwards.
    if (m_vPatterns.empty())
    {
        return 0;
    }
    // Kinds 0, 1, 2, 3 in table order.
    const uint32_t kinds[4] = {0, 1, 2, 3};
    double sizes[4];
    for (size_t k = 0; k < 4; ++k)
    {
        double largest = 0.0;
        for (const CIsotopePatternAttributes& p : m_vPatterns)
        {
            largest = std::max(largest, p.GetReferenceMass(kinds[k]));
        }
        // The nearest grid index of the largest mass, plus one: 1049.6 with a step of 1 gives
        // trunc(1050.1) + 1 = 1051 entries, 0 to 1050. The four sizes are worked out before any
        // table is filled, so a refusal leaves them all empty.
        sizes[k] = std::trunc(std::fabs(largest / step) + 0.5) + 1.0;
        // An infinite size is refused here as well, before the cast to size_t below, which would
        // be undefined for it.
        if (!(sizes[k] <= kMaxLookupTableEntries))
        {
            return 3;
        }
    }
    for (size_t k = 0; k < 4; ++k)
    {
        std::vector<double> masses;
        masses.reserve(m_vPatterns.size());
        for (const CIsotopePatternAttributes& p : m_vPatterns)
        {
            masses.push_back(p.GetReferenceMass(kinds[k]));
        }
        m_vLookupTables[k].assign(static_cast<size_t>(sizes[k]), 0);
        BuildLookupTable(m_vLookupTables[k], m_vSortedOrders[k], masses);
    }
    return 0;
}

// Walks the grid and the sorted masses side by side, so each mass is passed at most once. c is the
// first mass not yet passed, r the position a grid point gets while no further mass is passed. The
// table stores positions in the mass order and not pattern indexes, because a query also needs the
// neighbour in mass.
void CRepresentativeIsotopePattern::BuildLookupTable(std::vector<uint32_t>& table, std::vector<uint32_t>& order,
                                                     const std::vector<double>& masses) const
{
    const size_t n = masses.size();
    order.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        order[i] = static_cast<uint32_t>(i);
    }
    if (n == 0)
    {
        return;
    }
    if (!std::is_sorted(masses.begin(), masses.end()))
    {
        SortIndexByValue(order, masses, static_cast<uint32_t>(n), 0, true);
    }
    size_t c = 0;
    size_t r = 0;
    for (size_t g = 0; g < table.size() && c < n; ++g)
    {
        const double x = static_cast<double>(g) * m_dMassStep;
        // Read before the loop below moves c. When no mass is passed, a and the mass behind b are
        // the same entry, the two distances are equal and the grid point keeps r. Masses 100 and
        // 200 with a step of 10 give position 0 at grid points 0 to 19 and position 1 at point 20.
        const double a = masses[order[c]];
        while (c < n && masses[order[c]] <= x)
        {
            r = c;
            c = c + 1;
        }
        if (c == n)
        {
            // At and above the largest mass the grid holds the last
            // position: a query there takes the last pattern alone instead
            // of extrapolating from the first two.
            std::fill(table.begin() + static_cast<std::ptrdiff_t>(g), table.end(), static_cast<uint32_t>(n - 1));
            break;
        }
        const double b = masses[order[c]] - x;
        if (std::fabs(a - x) <= std::fabs(b))
        {
            table[g] = static_cast<uint32_t>(r);
        }
        else
        {
            table[g] = static_cast<uint32_t>(c);
            r = c;
        }
    }
}

// Status 3 means that there is no table or that x is not finite, 6 that the patterns found give no
// usable result. In both cases the caller's pattern is unchanged, because it is written only after
// the last check. The kind picks the table and also the reference mass by which the patterns are
// aligned.
uint32_t CRepresentativeIsotopePattern::GetIsotopePattern(double x, uint32_t kind, int32_t charge,
                                                          CIsotopePatternAttributes& pattern) const
{
    const size_t k = TableOf(kind);
    const std::vector<uint32_t>& table = m_vLookupTables[k];
    const std::vector<uint32_t>& order = m_vSortedOrders[k];
    if (m_vPatterns.empty() || table.empty() || order.empty() || !std::isfinite(x))
    {
        return 3;
    }
    // The work is done at z times the m/z, and the result is divided by z near the end. The sign
    // of the charge plays no part, and charge 0 counts as 1.
    const double z = charge == 0 ? 1.0 : std::fabs(static_cast<double>(charge));
    const double mass = z * x;
    // Saturating: a huge m/z lands on the last grid point.
    const uint64_t g = std::min<uint64_t>(TruncateToUInt64(std::fabs(mass / m_dMassStep) + 0.5), table.size() - 1);
    const size_t p = std::min<size_t>(table[g], order.size() - 1);
    // The pattern at a position of the mass order (patterns stored by a
    // second series are not in mass order).
    auto patternAt = [&](size_t position) { return std::min<size_t>(order[position], m_vPatterns.size() - 1); };
    const size_t i = patternAt(p);
    size_t lo = i;
    size_t hi = i;
    const double reference = m_vPatterns[i].GetReferenceMass(kind);
    // The second pattern is the neighbour on the side where the mass lies. On an exact hit, or
    // where the order ends, lo and hi stay the same pattern.
    if (reference < mass && p + 1 < order.size())
    {
        hi = patternAt(p + 1);
    }
    else if (reference > mass && p > 0)
    {
        lo = patternAt(p - 1);
    }
    // Never extrapolate: when the mass lies beyond both patterns (the last
    // grid point can lie just below the largest reference mass, and a huge
    // m/z is held at it), the nearer one serves alone.
    if (m_vPatterns[hi].GetReferenceMass(kind) < mass)
    {
        lo = hi;
    }
    if (m_vPatterns[lo].GetReferenceMass(kind) > mass)
    {
        hi = lo;
    }
    const CIsotopePatternAttributes& a = m_vPatterns[lo];
    const CIsotopePatternAttributes& b = m_vPatterns[hi];
    const double mA = a.GetReferenceMass(kind);
    const double mB = b.GetReferenceMass(kind);
    // The shifts that bring each pattern's reference mass onto the wanted mass: for references of
    // 1000 and 1100 and a mass of 1025, oA is 25 and oB is -75.
    const double oA = mass - mA;
    const double oB = mass - mB;
    const std::vector<double>& rawA = a.MassesRef();
    const std::vector<double>& rawB = b.MassesRef();
    const std::vector<double>& hA = a.IntensitiesRef();
    const std::vector<double>& hB = b.IntensitiesRef();
    const size_t nA = rawA.size();
    const size_t nB = rawB.size();
    if (nA == 0 || nB == 0 || hA.size() != nA || hB.size() != nB)
    {
        return 6;
    }
    // The aligned masses: both patterns with their reference mass at M.
    auto massA = [&](size_t u) { return rawA[u] + oA; };
    auto massB = [&](size_t u) { return rawB[u] + oB; };
    double wA = 1.0;
    double wB = 0.0;
    // Linear in the mass: in that example wB = 25 / 100 = 0.25 and wA = 0.75. Equal reference
    // masses, as when lo and hi are the same pattern, would divide by 0, so A then keeps the whole
    // weight.
    if (mB != mA)
    {
        wB = oA / (mB - mA);
        wA = 1.0 - wB;
    }
    // Intensities are blended from both patterns, but where both have a peak its mass comes from
    // the nearer one alone. Equal weights choose B.
    const bool nearerA = wA > wB;
    double references[3];
    for (uint32_t r = 0; r < 3; ++r)
    {
        references[r] = nearerA ? a.GetReferenceMass(r) + oA : b.GetReferenceMass(r) + oB;
    }
    size_t d = 0;
    if (nA > 1 && nB > 1)
    {
        double best = -1e30;
        // The candidates run 2, 1, 0 and only a strictly greater score replaces the best, so equal
        // scores keep the larger candidate.
        for (size_t candidate = 3; candidate-- > 0;)
        {
            double score = 0.0;
            for (size_t j = 1; j + candidate < nA && j < nB; ++j)
            {
                score += hA[j + candidate] * hB[j];
            }
            if (score > best)
            {
                best = score;
                d = candidate;
            }
        }
    }
    // Per-thread scratch lists: a query allocates nothing once they (and
    // the caller's record) have grown to a pattern's length.
    thread_local std::vector<double> masses;
    thread_local std::vector<double> intensities;
    // The lists still hold this thread's previous query; clearing them keeps their capacity.
    masses.clear();
    intensities.clear();
    if (d == 0 && nA == nB)
    {
        masses.resize(nA);
        intensities.resize(nA);
        for (size_t u = 0; u < nA; ++u)
        {
            masses[u] = nearerA ? massA(u) : massB(u);
            intensities[u] = wA * hA[u] + wB * hB[u];
        }
    }
    else
    {
        const size_t length = std::max(nB > d ? nB - d : 0, nA + d);
        masses.assign(length, 0.0);
        intensities.assign(length, 0.0);
        for (size_t u = d; u < std::min(nB, nA + d); ++u)
        {
            masses[u] = nearerA ? massA(u - d) : massB(u);
            intensities[u] = wA * hA[u - d] + wB * hB[u];
        }
        for (size_t u = 0; u < d && u < nB; ++u)
        {
            masses[u] = massB(u);
            intensities[u] = wB * hB[u];
        }
        if (nA + d < nB)
        {
            const size_t e = nA + d;
            // B's further peaks are taken only if the first of them lies more than 0.5 above the
            // last merged mass, so the masses still rise where the source changes. After a merged
            // mass of 1003.2, a peak at 1004.2 is accepted, while one at 1003.4 ends the list at
            // e.
            if (massB(e) > masses[e - 1] + 0.5)
            {
                for (size_t u = e; u < length; ++u)
                {
                    masses[u] = massB(u);
                    intensities[u] = wB * hB[u];
                }
            }
            else
            {
                masses.resize(e);
                intensities.resize(e);
            }
        }
        else if (nB < nA + d && nB >= d && nB - d < nA)
        {
            const size_t e = nB;
            // The same rule for A's further peaks, which carry A's weight alone.
            if (massA(nB - d) > masses[nB - 1] + 0.5)
            {
                for (size_t u = nB; u < length; ++u)
                {
                    masses[u] = massA(u - d);
                    intensities[u] = wA * hA[u - d];
                }
            }
            else
            {
                masses.resize(e);
                intensities.resize(e);
            }
        }
    }
    // Done before the shift for kind 3, because that offset is measured in m/z.
    for (double& m : masses)
    {
        m /= z;
    }
    for (double& r : references)
    {
        r /= z;
    }
    size_t largest = 0;
    double top = 0.0;
    for (size_t u = 0; u < intensities.size(); ++u)
    {
        // Blending can change which peak is highest, so it is searched for again. The strict
        // comparison keeps the first of equal peaks and passes over an intensity that is not a
        // number.
        if (intensities[u] > top)
        {
            top = intensities[u];
            largest = u;
        }
    }
    // Nothing positive to normalise by: refused rather than divided by 0.
    if (!(top > 0.0))
    {
        return 6;
    }
    for (double& h : intensities)
    {
        h /= top;
    }
    // The alignment placed the stored largest peaks on the mass, but the blended pattern may have
    // its highest peak elsewhere. One common offset puts that peak on x and keeps all spacings: a
    // highest peak at 500.3 with x = 500.0 moves everything by -0.3.
    if (kind == 3)
    {
        const double offset = x - masses[largest];
        for (double& m : masses)
        {
            m += offset;
        }
        for (double& r : references)
        {
            r += offset;
        }
    }
    pattern.MassesRef().assign(masses.begin(), masses.end());
    pattern.IntensitiesRef().assign(intensities.begin(), intensities.end());
    pattern.SetReferenceMass0(references[0]);
    pattern.SetReferenceMass1(references[1]);
    pattern.SetReferenceMass2(references[2]);
    pattern.SetReferenceMass3(masses[largest]);
    pattern.SetLargestPeakIndex(static_cast<uint32_t>(largest));
    return 0;
}

// Each grid line holds the grid index, its mass, the position in the mass order, the pattern index
// and that pattern's reference mass. The range checks print 0 instead of reading outside a list,
// so a listing is possible even when tables and patterns do not match.
std::ostream& CRepresentativeIsotopePattern::WriteLookupTables(std::ostream& out) const
{
    for (const CIsotopePatternAttributes& p : m_vPatterns)
    {
        for (size_t i = 0; i < p.MassesRef().size() && i < p.IntensitiesRef().size(); ++i)
        {
            out << p.MassesRef()[i] << " " << p.IntensitiesRef()[i] << "\n";
        }
        out << "\n";
    }
    struct SListing
    {
        const char* title;
        size_t table;
        uint32_t kind;
    };
    for (const SListing& listing : {SListing{"RealMonoisotopicPeaks", 0, 0}, SListing{"LargestPeaks", 3, 3}})
    {
        out << listing.title << "\n";
        const std::vector<uint32_t>& table = m_vLookupTables[listing.table];
        const std::vector<uint32_t>& order = m_vSortedOrders[listing.table];
        for (size_t g = 0; g < table.size(); ++g)
        {
            const uint32_t position = table[g];
            const uint32_t index = position < order.size() ? order[position] : 0;
            const double reference =
                index < m_vPatterns.size() ? m_vPatterns[index].GetReferenceMass(listing.kind) : 0.0;
            out << g << " " << static_cast<double>(g) * m_dMassStep << " " << position << " " << index << " "
                << reference << "\n";
        }
    }
    return out;
}

// An existing file is overwritten. A failed open is reported on std::cerr only; the caller gets no
// status.
void CRepresentativeIsotopePattern::Dump_LookupTables(const char* path) const
{
    std::ofstream out(path ? path : "", std::ios::out | std::ios::trunc);
    if (!out)
    {
        std::cerr << "CRepresentativeIsotopePattern::Dump_LookupTables: Opening " << (path ? path : "") << " failed"
                  << std::endl;
        return;
    }
    WriteLookupTables(out);
}

} // namespace KORU::QOR
