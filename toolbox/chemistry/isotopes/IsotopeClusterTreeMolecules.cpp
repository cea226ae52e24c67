// The molecules of the isotope cluster tree and their merge into peaks,
// computed on flat per-element values; the nodes of the peaks and their
// molecules are built only when a caller asks for them.
#include "toolbox/chemistry/isotopes/IsotopeClusterTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace KORU::QOR::ISOCLUSTERTREE
{

namespace
{

const char* const kNegativeText = "CTreeComponent constructor: Masses and probabilities must be >= 0.0!";

// The most nominal masses one element may span for the nominal-mass route
// (real elements span a few dozen at most).
constexpr int64_t kMaxElementSpan = 4096;

// One component of one element: mass, weight, whether it is a leaf (a
// merged component has children) and its nominal offset from the element's
// lightest component.
struct CValue
{
    double mass;
    double weight;
    bool leaf;
    int64_t offset;
};

// Every element's components side by side (values[start[i] + c]), and per
// key whether it pairs with the next key (the equal halves of a split
// element, whose two leaves join before they are attached).
struct CTable
{
    std::vector<uint64_t> sizes;
    std::vector<size_t> start;
    std::vector<CValue> values;
    std::vector<bool> paired;
};

CTable MakeTable(const std::vector<std::shared_ptr<const CClusterElement>>& elements, bool split)
{
    CTable table;
    const size_t keys = elements.size();
    table.sizes.resize(keys);
    table.start.assign(keys + 1, 0);
    table.paired.assign(keys, false);
    for (size_t i = 0; i < keys; ++i)
    {
        table.sizes[i] = elements[i]->GetComponentCount();
        table.start[i + 1] = table.start[i] + table.sizes[i];
        table.paired[i] = split && i + 1 < keys && elements[i] == elements[i + 1];
    }
    table.values.resize(table.start[keys]);
    for (size_t i = 0; i < keys; ++i)
    {
        const ComponentList& components = elements[i]->GetComponents();
        double lightest = std::numeric_limits<double>::infinity();
        for (const ComponentPtr& c : components)
        {
            lightest = std::min(lightest, c->GetMass());
        }
        for (size_t c = 0; c < table.sizes[i]; ++c)
        {
            const double offset = std::round(components[c]->GetMass() - lightest);
            // An offset beyond any real element marks the table unusable for
            // the nominal-mass route (below) without overflowing.
            const int64_t nominal =
                offset >= 0.0 && offset < static_cast<double>(kMaxElementSpan) ? static_cast<int64_t>(offset) : -1;
            table.values[table.start[i] + c] = {components[c]->GetMass(), components[c]->GetWeight(),
                                                components[c]->GetChildren().empty(), nominal};
        }
    }
    return table;
}

// One merged peak of the molecule by molecule merge; its molecules are
// chained through next[] from head to tail.
struct CEntry
{
    double mass;
    double weight;
    uint64_t head;
    uint64_t tail;
    size_t count;
    int64_t bin;
};

// The merge by resolution of all n molecules in enumeration order (the
// first element's component changing fastest), on a list kept in ascending
// mass order: a molecule joins the nearest peak strictly closer than its
// mass / R, else opens one; a molecule of weight 0 is dropped. Masses add
// and weights multiply in key order, as the molecule node computes them.
std::vector<CEntry> MergeAll(const CTable& table, uint64_t n, double resolution, std::vector<uint64_t>& next)
{
    const size_t keys = table.sizes.size();
    std::vector<CEntry> merged;
    next.assign(n, 0);
    std::vector<uint64_t> digit(keys, 0);
    const auto below = [](const CEntry& e, double v) { return e.mass < v; };
    for (uint64_t m = 0; m < n; ++m)
    {
        double mass = 0.0;
        double weight = 1.0;
        int64_t bin = 0;
        for (size_t i = 0; i < keys;)
        {
            const CValue& a = table.values[table.start[i] + digit[i]];
            bin += a.offset;
            if (table.paired[i])
            {
                const CValue& b = table.values[table.start[i + 1] + digit[i + 1]];
                bin += b.offset;
                if (a.leaf && b.leaf)
                {
                    mass += a.mass + b.mass;
                    weight = (b.weight * a.weight) * weight;
                }
                else
                {
                    mass += a.mass;
                    weight = a.weight * weight;
                    mass += b.mass;
                    weight = b.weight * weight;
                }
                i += 2;
            }
            else
            {
                mass += a.mass;
                weight = a.weight * weight;
                i += 1;
            }
        }
        for (size_t i = 0; i < keys; ++i)
        {
            if (++digit[i] < table.sizes[i])
            {
                break;
            }
            digit[i] = 0;
        }
        if (!(weight > 0.0))
        {
            continue;
        }
        const double dm = mass / resolution;
        auto best = merged.end();
        double bestDistance = dm;
        for (auto it = std::lower_bound(merged.begin(), merged.end(), mass - dm, below);
             it != merged.end() && it->mass <= mass + dm; ++it)
        {
            const double distance = std::fabs(it->mass - mass);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = it;
            }
        }
        if (best != merged.end())
        {
            const double joined = weight + best->weight;
            const double joinedMass = (weight * mass + best->weight * best->mass) / joined;
            if (!(joinedMass >= 0.0) || !(joined >= 0.0))
            {
                throw std::runtime_error(kNegativeText);
            }
            best->mass = joinedMass;
            best->weight = joined;
            next[best->tail] = m;
            best->tail = m;
            ++best->count;
        }
        else
        {
            merged.insert(std::lower_bound(merged.begin(), merged.end(), mass, below),
                          CEntry{mass, weight, m, m, 1, bin});
        }
    }
    return merged;
}

// Per nominal mass (offset from the lightest molecule): the summed weight,
// the summed weight x mass, the lightest and heaviest mass a molecule of it
// can have, and whether any molecule has it.
struct CBins
{
    std::vector<double> weight;
    std::vector<double> weightedMass;
    std::vector<double> lightest;
    std::vector<double> heaviest;
    std::vector<bool> used;

    void Resize(size_t n)
    {
        weight.assign(n, 0.0);
        weightedMass.assign(n, 0.0);
        lightest.assign(n, std::numeric_limits<double>::infinity());
        heaviest.assign(n, -std::numeric_limits<double>::infinity());
        used.assign(n, false);
    }
};

// The peaks of the merge as nominal-mass sums: every molecule's nominal
// mass is the sum of its components' offsets, so the sums of the molecules
// of each nominal mass are the convolution of the elements' sums. When the
// masses a nominal mass can take span less than the smallest mass / R among
// them and the next nominal mass starts at least the largest mass / R of
// either above the heaviest, every molecule finds its own nominal mass's
// peak closest and within reach and no other within reach: the merge joins
// exactly the molecules of each nominal mass. False (nothing computed) when
// that does not hold or the table does not allow it; the molecule by
// molecule merge then decides.
bool MergeByNominalMass(const CTable& table, double resolution, CBins& total)
{
    const size_t keys = table.sizes.size();
    if (keys == 0 || !(resolution > 0.0) || std::isinf(resolution))
    {
        return false;
    }
    for (const CValue& v : table.values)
    {
        if (v.offset < 0)
        {
            return false;
        }
    }
    // One element's sums (a paired half is its own element here: the joined
    // leaf's mass and weight are the two halves' sum and product).
    auto elementBins = [&](size_t i, CBins& bins) {
        int64_t span = 0;
        for (size_t c = 0; c < table.sizes[i]; ++c)
        {
            span = std::max(span, table.values[table.start[i] + c].offset);
        }
        bins.Resize(static_cast<size_t>(span) + 1);
        for (size_t c = 0; c < table.sizes[i]; ++c)
        {
            const CValue& v = table.values[table.start[i] + c];
            if (!(v.weight > 0.0))
            {
                continue;
            }
            const auto b = static_cast<size_t>(v.offset);
            bins.weight[b] += v.weight;
            bins.weightedMass[b] += v.weight * v.mass;
            bins.lightest[b] = std::min(bins.lightest[b], v.mass);
            bins.heaviest[b] = std::max(bins.heaviest[b], v.mass);
            bins.used[b] = true;
        }
    };
    elementBins(0, total);
    CBins element;
    CBins next;
    for (size_t i = 1; i < keys; ++i)
    {
        elementBins(i, element);
        next.Resize(total.weight.size() + element.weight.size() - 1);
        for (size_t a = 0; a < total.weight.size(); ++a)
        {
            if (!total.used[a])
            {
                continue;
            }
            for (size_t b = 0; b < element.weight.size(); ++b)
            {
                if (!element.used[b])
                {
                    continue;
                }
                const size_t k = a + b;
                next.weight[k] += total.weight[a] * element.weight[b];
                next.weightedMass[k] +=
                    total.weightedMass[a] * element.weight[b] + total.weight[a] * element.weightedMass[b];
                next.lightest[k] = std::min(next.lightest[k], total.lightest[a] + element.lightest[b]);
                next.heaviest[k] = std::max(next.heaviest[k], total.heaviest[a] + element.heaviest[b]);
                next.used[k] = true;
            }
        }
        std::swap(total, next);
    }
    // The bounds above are exact sums of the components' masses; the
    // molecules' masses are rounded sums, so the tests keep a margin of a
    // millionth of the reach.
    const double margin = 1e-6;
    size_t previous = total.weight.size();
    for (size_t b = 0; b < total.weight.size(); ++b)
    {
        if (!total.used[b])
        {
            continue;
        }
        const double reachLow = total.lightest[b] / resolution;
        const double reachHigh = total.heaviest[b] / resolution;
        if (!(total.heaviest[b] - total.lightest[b] < reachLow * (1.0 - margin)))
        {
            return false;
        }
        if (previous < total.weight.size() &&
            !(total.lightest[b] - total.heaviest[previous] >= reachHigh * (1.0 + margin)))
        {
            return false;
        }
        previous = b;
    }
    return true;
}

} // namespace

void CIsotopeClusterTree::assembleMolecules()
{
    const size_t keys = m_vElementKeys.size();
    for (size_t i = 0; i < keys; ++i)
    {
        if (!m_vElements[i] || m_vPending[i])
        {
            throw std::runtime_error("CIsotopeClusterTree::assembleMolecules: Cluster element not found.");
        }
    }
    const double count = MoleculeCount();
    if (count > kMaxMoleculeCount)
    {
        std::ostringstream text;
        text.precision(17);
        text << "CIsotopeClusterTree::assembleMolecules: " << count << " molecules, more than the "
             << kMaxMoleculeCount << " a tree can hold; raise the threshold or lower the resolution";
        throw std::length_error(text.str());
    }
    const auto n = static_cast<uint64_t>(count);
    const CTable table = MakeTable(m_vElements, m_nMaxAtomCount > kSplitAtomCount);
    m_Flat.sizes = table.sizes;
    if (n == 0)
    {
        return;
    }
    // The merged peaks in ascending mass order: weight, mean mass, nominal
    // mass; the members where the molecule by molecule merge ran.
    std::vector<CEntry> merged;
    std::vector<uint64_t> next;
    CBins bins;
    if (MergeByNominalMass(table, m_dResolution, bins))
    {
        for (size_t b = 0; b < bins.weight.size(); ++b)
        {
            if (bins.weight[b] > 0.0)
            {
                merged.push_back({bins.weightedMass[b] / bins.weight[b], bins.weight[b], 0, 0, 0,
                                  static_cast<int64_t>(b)});
            }
        }
        m_Flat.membersPending = true;
    }
    else
    {
        merged = MergeAll(table, n, m_dResolution, next);
    }
    if (merged.empty())
    {
        return;
    }
    // Normalised to the first largest weight; the peaks not above the
    // threshold dropped.
    size_t largest = 0;
    for (size_t j = 1; j < merged.size(); ++j)
    {
        if (merged[j].weight > merged[largest].weight)
        {
            largest = j;
        }
    }
    m_Flat.top = merged[largest].weight;
    m_Flat.first.push_back(0);
    for (const CEntry& entry : merged)
    {
        const double relative = entry.weight / m_Flat.top;
        if (!(relative > m_dThreshold))
        {
            continue;
        }
        m_Flat.mass.push_back(entry.mass);
        m_Flat.weight.push_back(entry.weight);
        m_Flat.peakMass.push_back(entry.mass);
        m_Flat.peakWeight.push_back(relative);
        m_Flat.bins.push_back(entry.bin);
        uint64_t member = entry.head;
        for (size_t k = 0; k < entry.count; ++k)
        {
            m_Flat.members.push_back(member);
            member = next[member];
        }
        m_Flat.first.push_back(m_Flat.members.size());
    }
}

ComponentPtr CIsotopeClusterTree::BuildMolecule(uint64_t index) const
{
    const size_t keys = m_vElementKeys.size();
    std::vector<uint64_t> digit(keys, 0);
    for (size_t i = 0; i < keys; ++i)
    {
        digit[i] = index % m_Flat.sizes[i];
        index /= m_Flat.sizes[i];
    }
    const bool split = m_nMaxAtomCount > kSplitAtomCount;
    auto molecule = std::make_shared<CTreeComponent>();
    for (size_t i = 0; i < keys;)
    {
        const ComponentPtr& a = m_vElements[i]->GetComponents()[digit[i]];
        if (split && i + 1 < keys && m_vElements[i] == m_vElements[i + 1])
        {
            const ComponentPtr& b = m_vElements[i + 1]->GetComponents()[digit[i + 1]];
            // Two leaves of the equal halves become one leaf with both
            // halves' counts. A merged half has no counts of its own, so
            // both halves are then attached as they are (as the halves of
            // an odd split always are) and the walk sees every atom.
            if (a->GetChildren().empty() && b->GetChildren().empty())
            {
                auto joined = std::make_shared<CTreeComponent>(*a);
                joined->joinWithElement(b);
                molecule->attachElement(joined);
            }
            else
            {
                molecule->attachElement(a);
                molecule->attachElement(b);
            }
            i += 2;
        }
        else
        {
            molecule->attachElement(a);
            i += 1;
        }
    }
    molecule->setPeak(true);
    return molecule;
}

void CIsotopeClusterTree::EnsureNodes() const
{
    if (!m_bNodesPending)
    {
        return;
    }
    if (m_Flat.membersPending)
    {
        // The molecule by molecule merge joins the same molecules (the
        // nominal-mass route held); its peaks are matched by nominal mass.
        std::vector<uint64_t> next;
        const CTable table = MakeTable(m_vElements, m_nMaxAtomCount > kSplitAtomCount);
        const auto n = static_cast<uint64_t>(MoleculeCount());
        const std::vector<CEntry> merged = MergeAll(table, n, m_dResolution, next);
        std::vector<uint64_t> members;
        std::vector<size_t> first{0};
        size_t at = 0;
        for (const int64_t bin : m_Flat.bins)
        {
            while (at < merged.size() && merged[at].bin < bin)
            {
                ++at;
            }
            if (at < merged.size() && merged[at].bin == bin)
            {
                uint64_t member = merged[at].head;
                for (size_t k = 0; k < merged[at].count; ++k)
                {
                    members.push_back(member);
                    member = next[member];
                }
            }
            first.push_back(members.size());
        }
        m_Flat.members = std::move(members);
        m_Flat.first = std::move(first);
        m_Flat.membersPending = false;
    }
    ComponentList molecules;
    ComponentList peaks;
    molecules.reserve(m_Flat.mass.size());
    peaks.reserve(m_Flat.mass.size());
    for (size_t p = 0; p < m_Flat.mass.size(); ++p)
    {
        const size_t begin = m_Flat.first[p];
        const size_t end = m_Flat.first[p + 1];
        ComponentPtr node;
        if (end - begin == 1)
        {
            node = BuildMolecule(m_Flat.members[begin]);
            // The peak's values as reported (the same up to rounding).
            node->setValues(m_Flat.mass[p], m_Flat.weight[p], 1.0);
        }
        else
        {
            // A merged peak holds its molecules flat, in merge order.
            node = std::make_shared<CTreeComponent>(m_Flat.mass[p], m_Flat.weight[p], 1.0);
            for (size_t k = begin; k < end; ++k)
            {
                node->appendChild(BuildMolecule(m_Flat.members[k]));
            }
            node->setPeak(true);
        }
        auto copy = std::make_shared<CTreeComponent>(*node);
        copy->divideWeight(m_Flat.top);
        copy->setMass(m_Flat.peakMass[p]);
        molecules.push_back(std::move(node));
        peaks.push_back(std::move(copy));
    }
    m_vMolecules = std::move(molecules);
    m_vPeaks = std::move(peaks);
    m_bNodesPending = false;
}

} // namespace KORU::QOR::ISOCLUSTERTREE
