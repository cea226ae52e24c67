// The constituent walk over a peak's children and the tree operations built
// on it: most probable formulas, peaks with their constituents, the peaks
// at a nominal shift and the text dump.
#include "toolbox/chemistry/FormulaMass.h"
#include "toolbox/chemistry/isotopes/IsotopeClusterTree.h"
#include "toolbox/chemistry/isotopes/SortSameOrder.h"

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <unordered_map>
#include <utility>

namespace KORU::QOR::ISOCLUSTERTREE
{

namespace
{

// One partial or complete isotopologue of the walk: a formula prefix given
// by the caller, the isotope counts gathered so far (one entry per isotope,
// an element's isotopes together in increasing nominal mass), the
// probability and the mass.
struct SConstituent
{
    std::string prefix;
    std::vector<std::pair<const CIsotope*, uint64_t>> parts;
    double probability = 1.0;
    double mass = 0.0;
};

using Constituents = std::vector<SConstituent>;

// Adds a count to the entry of the same isotope or inserts a new part at its place. Inserting 13C
// into 12C, 1H: at 12C the symbol matches and the mass is lower, so insertAt becomes 1; at 1H the
// group has ended and the search stops, giving 12C, 13C, 1H. An element not met yet is appended,
// so elements keep the order in which the walk meets them.
void AddPart(SConstituent& entry, const CIsotope* isotope, uint64_t count)
{
    auto& parts = entry.parts;
    size_t insertAt = parts.size();
    bool inGroup = false;
    for (size_t p = 0; p < parts.size(); ++p)
    {
        const CIsotope& other = *parts[p].first;
        if (other.m_strSymbol != isotope->m_strSymbol)
        {
            if (inGroup)
            {
                break;
            }
            continue;
        }
        // Isotopes are matched by symbol and nominal mass rather than by address, so the counts of
        // two halves of a split element add up even when they come from different objects.
        if (other.m_nNominalMass == isotope->m_nNominalMass)
        {
            parts[p].second += count;
            return;
        }
        if (other.m_nNominalMass > isotope->m_nNominalMass)
        {
            insertAt = p;
            break;
        }
        inGroup = true;
        insertAt = p + 1;
    }
    parts.insert(parts.begin() + static_cast<std::ptrdiff_t>(insertAt), {isotope, count});
}

// Extends the list by what lies below a node. A leaf multiplies its isotopes into the entries,
// children of a node that is no peak are alternatives that branch the list, children of a peak
// that are no peaks themselves are combined one after another, and child peaks contribute separate
// groups of entries.
void Walk(const CTreeComponent& node, Constituents& list)
{
    const ComponentList& children = node.GetChildren();
    if (children.empty())
    {
        if (node.GetIsotopes().empty())
        {
            SConstituent entry;
            entry.probability = node.GetWeight();
            entry.mass = node.GetMass();
            list.push_back(std::move(entry));
            return;
        }
        const IsotopeList& isotopes = node.GetIsotopes();
        const std::vector<uint64_t>& counts = node.GetCounts();
        const size_t n = std::min(isotopes.size(), counts.size());
        for (size_t i = 0; i < n; ++i)
        {
            const uint64_t c = counts[i];
            if (c == 0)
            {
                continue;
            }
            const CIsotope& isotope = *isotopes[i];
            const double power = std::pow(isotope.m_dAbundance, static_cast<double>(c));
            for (SConstituent& entry : list)
            {
                AddPart(entry, &isotope, c);
                entry.probability = power * entry.probability;
                entry.mass = static_cast<double>(c) * isotope.m_dMass + entry.mass;
            }
        }
        // Applied once per leaf, after the loop over its isotopes; inside that loop it would count
        // once for each isotope present.
        for (SConstituent& entry : list)
        {
            entry.probability = node.GetFactor() * entry.probability;
        }
        return;
    }
    if (!node.IsPeak())
    {
        // Each child starts from its own copy of the incoming entries, so siblings do not add to
        // each other. Two entries and three leaf children with isotopes give six entries.
        const Constituents start = std::move(list);
        list.clear();
        for (const ComponentPtr& child : children)
        {
            Constituents copy = start;
            Walk(*child, copy);
            list.insert(list.end(), std::make_move_iterator(copy.begin()), std::make_move_iterator(copy.end()));
        }
        return;
    }
    if (!children.front()->IsPeak())
    {
        if (list.empty())
        {
            // Leaves with isotopes only modify entries that exist, so an empty list needs one to
            // start from: probability 1, mass 0 and no isotopes.
            list.emplace_back();
        }
        for (const ComponentPtr& child : children)
        {
            Walk(*child, list);
        }
        return;
    }
    for (const ComponentPtr& child : children)
    {
        Constituents part;
        if (child->IsMolecule())
        {
            SConstituent seed;
            // The seed carries this node's factor into the entries of the child; as the list is
            // then not empty, the child's own walk adds no neutral seed.
            seed.probability = node.GetFactor();
            part.push_back(std::move(seed));
        }
        Walk(*child, part);
        list.insert(list.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
}

std::string FormulaOf(const SConstituent& entry)
{
    std::string text = entry.prefix;
    for (const auto& [isotope, count] : entry.parts)
    {
        text += isotope->GetLabel();
        if (count != 1)
        {
            text += std::to_string(count);
        }
    }
    return text;
}

// The strict comparison keeps the first of equal values: 0.2, 0.5, 0.5 gives 1. An empty list also
// gives 0, so callers check for emptiness before indexing.
size_t FirstLargest(const std::vector<double>& values)
{
    size_t best = 0;
    for (size_t j = 1; j < values.size(); ++j)
    {
        if (values[j] > values[best])
        {
            best = j;
        }
    }
    return best;
}

} // namespace

void collectConstituents(const CTreeComponent& component, std::vector<std::string>& formulas,
                         std::vector<double>& probabilities, std::vector<double>& masses)
{
    // Formulas passed in become prefixes that the walk extends; with empty lists the walk starts
    // from nothing. The caller's lists are first written after the walk, so a throw inside it
    // leaves them as they were.
    Constituents list(formulas.size());
    for (size_t j = 0; j < list.size(); ++j)
    {
        list[j].prefix = formulas[j];
        list[j].probability = j < probabilities.size() ? probabilities[j] : 1.0;
        list[j].mass = j < masses.size() ? masses[j] : 0.0;
    }
    Walk(component, list);
    formulas.resize(list.size());
    probabilities.resize(list.size());
    masses.resize(list.size());
    for (size_t j = 0; j < list.size(); ++j)
    {
        formulas[j] = FormulaOf(list[j]);
        probabilities[j] = list[j].probability;
        masses[j] = list[j].mass;
    }
}

// Compacts the lists in place: kept is the next free slot and never passes j. Formulas A, B, A
// with 0.2, 0.3, 0.1 become A, B with 0.3, 0.3, and the mass stays that of the first A.
void SumSameFormulas(std::vector<std::string>& formulas, std::vector<double>& probabilities,
                     std::vector<double>& masses)
{
    std::unordered_map<std::string, size_t> first;
    size_t kept = 0;
    for (size_t j = 0; j < formulas.size(); ++j)
    {
        const auto [it, inserted] = first.emplace(formulas[j], kept);
        if (!inserted)
        {
            probabilities[it->second] += probabilities[j];
            continue;
        }
        // With kept equal to j the entry is already in place, and moving a string onto itself
        // would leave its value unspecified.
        if (kept != j)
        {
            formulas[kept] = std::move(formulas[j]);
            probabilities[kept] = probabilities[j];
            masses[kept] = masses[j];
        }
        ++kept;
    }
    formulas.resize(kept);
    probabilities.resize(kept);
    masses.resize(kept);
}

std::string mostProbableFormula(const CTreeComponent& component)
{
    std::vector<std::string> formulas;
    std::vector<double> probabilities;
    std::vector<double> masses;
    try
    {
        collectConstituents(component, formulas, probabilities, masses);
    }
    catch (const std::exception&)
    {
        // What the walk gathered is used, usually nothing.
    }
    if (formulas.empty() || probabilities.size() != formulas.size() || masses.size() != formulas.size())
    {
        return std::string();
    }
    // Summing has to come before the choice: a formula reached on two paths with 0.2 each beats
    // one with a single 0.3.
    SumSameFormulas(formulas, probabilities, masses);
    return formulas[FirstLargest(probabilities)];
}

void CIsotopeClusterTree::GetFormulaStrings(std::vector<std::string>& formulas)
{
    EnsureNodes();
    if (m_vFormulaStrings.empty())
    {
        m_vFormulaStrings.reserve(m_vPeaks.size());
        for (const ComponentPtr& peak : m_vPeaks)
        {
            m_vFormulaStrings.push_back(mostProbableFormula(*peak));
        }
    }
    formulas = m_vFormulaStrings;
}

std::string CIsotopeClusterTree::GetFormulaString()
{
    std::vector<std::string> formulas;
    GetFormulaStrings(formulas);
    // This is the first peak of the list, which need not be the largest.
    return formulas.empty() ? std::string() : formulas.front();
}

void CIsotopeClusterTree::GetPeaksWithConstituents(std::vector<double>& masses, std::vector<double>& intensities,
                                                   std::vector<std::vector<double>>& constituentMasses,
                                                   std::vector<std::vector<double>>& constituentProbabilities,
                                                   std::vector<std::vector<std::string>>& constituentFormulas) const
{
    masses.clear();
    intensities.clear();
    constituentMasses.clear();
    constituentProbabilities.clear();
    constituentFormulas.clear();
    EnsureNodes();
    for (const ComponentPtr& peak : m_vPeaks)
    {
        masses.push_back(peak->GetMass());
        intensities.push_back(peak->GetWeight());
        // The constituent lists then stay empty while masses and intensities are still filled, so
        // they are not parallel in that case.
        if (m_nMaxAtomCount > kSplitAtomCount)
        {
            continue;
        }
        std::vector<std::string> f;
        std::vector<double> p;
        std::vector<double> m;
        collectConstituents(*peak, f, p, m);
        SumSameFormulas(f, p, m);
        std::vector<size_t> order;
        // The order is taken from the probabilities once and applied to the three lists, so an
        // index keeps naming the same isotopologue in each.
        SortIndicesDescending(order, p.begin(), p.end());
        SortSameOrder(order, p.begin(), p.end());
        SortSameOrder(order, m.begin(), m.end());
        SortSameOrder(order, f.begin(), f.end());
        constituentFormulas.push_back(std::move(f));
        constituentProbabilities.push_back(std::move(p));
        // The walk sums isotope masses, which carry no charge, so the charge step follows here.
        ConvertToMz(m);
        constituentMasses.push_back(std::move(m));
    }
}

void CIsotopeClusterTree::GetPeaksAtNominalShift(std::vector<double>& masses, std::vector<double>& intensities,
                                                 uint64_t shift) const
{
    // |z|, and 1 for charge 0: a negative charge would turn the window
    // inside out and find nothing.
    const double z = m_nCharge == 0 ? 1.0 : std::fabs(static_cast<double>(m_nCharge));
    masses.clear();
    intensities.clear();
    EnsureNodes();
    if (m_vPeaks.empty())
    {
        return;
    }
    // For charge 2, shift 1 and a first peak at 500.0 the target is 500.5 and the window runs from
    // 500.25 to 500.75, both ends excluded.
    const double target = static_cast<double>(shift) / z + m_vPeaks.front()->GetMass();
    for (const ComponentPtr& peak : m_vPeaks)
    {
        if (std::fabs(peak->GetMass() - target) < 0.5 / z)
        {
            masses.push_back(peak->GetMass());
            intensities.push_back(peak->GetWeight());
        }
        else if (!masses.empty())
        {
            // Peaks in ascending mass leave the window once, so the first miss after a hit ends
            // the search.
            break;
        }
    }
}

std::ostream& CIsotopeClusterTree::Dump(std::ostream& out) const
{
    for (const std::string& key : m_vElementKeys)
    {
        out << key;
    }
    out << " Isotope Cluster Tree at R=" << m_dResolution << ", charge = " << m_nCharge << std::endl;
    EnsureNodes();
    for (const ComponentPtr& molecule : m_vMolecules)
    {
        std::vector<std::string> f;
        std::vector<double> p;
        std::vector<double> m;
        collectConstituents(*molecule, f, p, m);
        SumSameFormulas(f, p, m);
        ConvertToMz(m);
        // ConvertPeaksToMz works on the peaks, not the molecules, so a molecule's mass is
        // converted as it is printed.
        out << (f.empty() ? std::string() : f[FirstLargest(p)]) << "\t" << MassToMz(molecule->GetMass(), m_nCharge)
            << "\t" << molecule->GetWeight() << std::endl;
        for (size_t j = 0; j < f.size(); ++j)
        {
            if (j == 0 || f[j] != f[j - 1])
            {
                out << "   ---> " << f[j] << "\t" << m[j] << "\t" << p[j] << std::endl;
            }
        }
    }
    return out;
}

} // namespace KORU::QOR::ISOCLUSTERTREE
