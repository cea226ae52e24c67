/*
 * Builds and combines the nodes of an isotope cluster tree, in which a node's weight is its
 * probability times a multiplicity factor. A leaf gets its mass and weight from isotope counts,
 * and independent parts are then combined by adding masses and multiplying weights. Nodes too
 * close in mass to be resolved are joined differently: their weights add and their masses are
 * averaged. The last two functions scale a list to its largest weight and cut weak entries from
 * two parallel lists. Nodes are held by shared pointers and several steps change them in place, so
 * other holders see the change.
 */
#include "toolbox/chemistry/isotopes/TreeComponent.h"

#include "toolbox/chemistry/isotopes/MassMerge.h"
#include "toolbox/chemistry/isotopes/SortSameOrder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

namespace KORU::QOR::ISOCLUSTERTREE
{

namespace
{

// Thrown by setValues, which joinComponents also calls on existing nodes, so the text can appear
// outside construction.
const char* const kNegativeText = "CTreeComponent constructor: Masses and probabilities must be >= 0.0!";

} // namespace

CIsotope::CIsotope(uint64_t index, double mass, double abundance, uint64_t nominalMass, std::string symbol)
    : m_dMass(mass), m_dAbundance(abundance), m_nIndex(index), m_nNominalMass(nominalMass),
      m_strSymbol(std::move(symbol))
{
}

std::string CIsotope::GetLabel() const
{
    // Nominal mass 13 and symbol C give "^13C".
    return std::string(1, '^').append(std::to_string(m_nNominalMass)).append(m_strSymbol);
}

CTreeComponent::CTreeComponent(double mass, double probability, double factor)
{
    setValues(mass, probability, factor);
}

// Counts pair with isotopes by position. Probability and weight stay zero until
// computeMassAndProbability runs.
CTreeComponent::CTreeComponent(IsotopeList isotopes, std::vector<uint64_t> counts)
    : m_vIsotopes(std::move(isotopes)), m_vCounts(std::move(counts)), m_dProbability(0.0), m_dWeight(0.0)
{
}

CTreeComponent::~CTreeComponent() = default;

void CTreeComponent::setValues(double mass, double probability, double factor)
{
    // Not a number is refused as well: it would break the mass order of the
    // merge and every normalisation.
    if (!(mass >= 0.0) || !(probability >= 0.0))
    {
        throw std::runtime_error(kNegativeText);
    }
    // Assigned only after the check, so a refused call leaves the node as it was.
    m_dMass = mass;
    m_dProbability = probability;
    m_dFactor = factor;
    m_dWeight = probability * factor;
}

// Combines two independent halves into this node without recording the other as a child. A null
// element changes nothing.
void CTreeComponent::joinWithElement(const std::shared_ptr<const CTreeComponent>& element)
{
    if (!element)
    {
        return;
    }
    if (m_bPeak || element->m_bPeak)
    {
        throw std::runtime_error("CTreeComponten::joinWithElement can only be called on non-peak nodes!");
    }
    m_dMass += element->m_dMass;
    // With probability 0.25 and factor 2 here, and 0.1 and 3 in the element, the weight is 0.5 x
    // 0.3 = 0.15, equal to the joined probability 0.025 times the joined factor 6.
    m_dWeight = element->m_dWeight * m_dWeight;
    // The joined node keeps both halves' probabilities and multiplicities
    // (their products, so the weight is unchanged): the constituent walk
    // rebuilds a leaf's probability from its counts and its factor, and a
    // factor of 1 would lose both halves' multinomial coefficients.
    m_dProbability = element->m_dProbability * m_dProbability;
    m_dFactor = element->m_dFactor * m_dFactor;
    // Counts add only where both lists hold one: a merged element-level
    // half has no counts and adds no isotope counts to the constituent
    // formulas.
    const size_t shared = std::min(m_vCounts.size(), element->m_vCounts.size());
    for (size_t i = 0; i < shared; ++i)
    {
        m_vCounts[i] += element->m_vCounts[i];
    }
}

// Unlike joinWithElement, this keeps the element as a child and folds the factor into the
// probability, so weights 0.5 and 0.4 leave probability 0.2 and factor 1.
void CTreeComponent::attachElement(const ComponentPtr& element)
{
    if (!element)
    {
        return;
    }
    m_dMass += element->m_dMass;
    m_dWeight = element->m_dWeight * m_dWeight;
    m_dProbability = m_dWeight;
    m_dFactor = 1.0;
    const size_t shared = std::min(m_vCounts.size(), element->m_vCounts.size());
    for (size_t i = 0; i < shared; ++i)
    {
        m_vCounts[i] += element->m_vCounts[i];
    }
    m_dqChildren.push_back(element);
}

// Meant to run once per node: the probability restarts at 1, but the mass is added to what the
// node already holds, so a second call would count it twice. Counts 2 and 1 at abundances 0.9 and
// 0.1 give 0.81 x 0.1 = 0.081, and a factor of 3 makes the weight 0.243.
void CTreeComponent::computeMassAndProbability(const std::vector<std::vector<double>>& powers)
{
    m_dProbability = 1.0;
    const size_t n = std::min(m_vIsotopes.size(), m_vCounts.size());
    for (size_t i = 0; i < n; ++i)
    {
        const uint64_t c = m_vCounts[i];
        if (c == 0)
        {
            continue;
        }
        const CIsotope& isotope = *m_vIsotopes[i];
        m_dMass = static_cast<double>(c) * isotope.m_dMass + m_dMass;
        // The table is indexed by count first, then by the isotope's own index rather than its
        // position in this list; a table too small throws std::out_of_range.
        const double power = powers.empty() ? std::pow(isotope.m_dAbundance, static_cast<double>(c))
                                            : powers.at(c).at(isotope.m_nIndex);
        m_dProbability = power * m_dProbability;
    }
    m_dWeight = m_dFactor * m_dProbability;
}

ComponentPtr joinComponents(const ComponentPtr& existing, const ComponentPtr& incoming)
{
    if (!existing || !incoming)
    {
        return nullptr;
    }
    const double weight = incoming->GetWeight() + existing->GetWeight();
    // Weighted mean: mass 10 at weight 3 and mass 20 at weight 1 give 12.5 at weight 4. The total
    // must not be zero, or the mass is not a number and setValues throws.
    const double mass =
        (incoming->GetWeight() * incoming->GetMass() + existing->GetWeight() * existing->GetMass()) / weight;
    ComponentPtr target;
    // A node that already groups others is extended in place; a molecule or childless node becomes
    // a child of a new group.
    if (!existing->GetChildren().empty() && !existing->IsMolecule())
    {
        target = existing;
        target->setValues(mass, weight, 1.0);
    }
    else
    {
        target = std::make_shared<CTreeComponent>(mass, weight, 1.0);
        target->appendChild(existing);
    }
    if (!incoming->GetChildren().empty() && !incoming->IsMolecule())
    {
        // The children of an incoming group are taken over directly, which keeps groups from
        // nesting.
        for (const ComponentPtr& child : incoming->GetChildren())
        {
            target->appendChild(child);
        }
    }
    else
    {
        target->appendChild(incoming);
    }
    return target;
}

ComponentList mergeByResolution(const ComponentList& input, double resolution, bool peak)
{
    // Ordered by mass; entries of equal mass keep their insertion order.
    std::multimap<double, ComponentPtr> byMass;
    for (const ComponentPtr& c : input)
    {
        if (!c)
        {
            continue;
        }
        const double m = c->GetMass();
        // Half-width of the window: mass 500 at resolution 10000 searches 499.95 to 500.05.
        const double dm = m / resolution;
        c->setPeak(peak);
        auto candidate = NearestWithin(byMass, m - dm, m + dm, m, dm);
        // Entries without positive weight are dropped here, which also keeps the total weight in
        // joinComponents above zero.
        if (!(c->GetWeight() > 0.0))
        {
            continue;
        }
        if (candidate != byMass.end())
        {
            ComponentPtr joined = joinComponents(candidate->second, c);
            joined->setPeak(peak);
            // The joined mass lies between the candidate's and c's, and no
            // other entry lies between those two, so the node keeps its place.
            auto next = byMass.erase(candidate);
            byMass.emplace_hint(next, joined->GetMass(), joined);
        }
        else
        {
            byMass.emplace_hint(byMass.lower_bound(m), m, c);
        }
    }
    ComponentList output;
    output.reserve(byMass.size());
    for (auto& entry : byMass)
    {
        output.push_back(std::move(entry.second));
    }
    return output;
}

void normaliseCopies(const ComponentList& source, ComponentList& destination)
{
    if (source.empty())
    {
        return;
    }
    size_t largest = 0;
    for (size_t i = 1; i < source.size(); ++i)
    {
        if (source[i]->GetWeight() > source[largest]->GetWeight())
        {
            largest = i;
        }
    }
    const double top = source[largest]->GetWeight();
    destination.reserve(destination.size() + source.size());
    for (const ComponentPtr& c : source)
    {
        destination.push_back(std::make_shared<CTreeComponent>(*c));
    }
    for (const ComponentPtr& c : destination)
    {
        c->divideWeight(top);
    }
}

// Leaves both lists in descending order of peak weight, still matching index by index. Weights
// 0.1, 1 and 0.4 with threshold 0.2 keep 1 and 0.4.
void pruneByThreshold(ComponentList& peaks, ComponentList& molecules, double threshold)
{
    std::vector<double> weights(peaks.size());
    for (size_t i = 0; i < peaks.size(); ++i)
    {
        weights[i] = peaks[i]->GetWeight();
    }
    std::vector<size_t> order;
    SortIndicesDescending(order, weights.begin(), weights.end());
    // The molecules first: a list of another length throws before either
    // list has moved.
    SortSameOrder(order, molecules.begin(), molecules.end());
    SortSameOrder(order, peaks.begin(), peaks.end());
    // The binary search relies on the descending order just made. A weight equal to the threshold
    // is cut.
    const auto cut = std::partition_point(peaks.begin(), peaks.end(),
                                          [threshold](const ComponentPtr& p) { return p->GetWeight() > threshold; });
    const auto keep = static_cast<size_t>(cut - peaks.begin());
    peaks.resize(keep);
    molecules.resize(keep);
}

} // namespace KORU::QOR::ISOCLUSTERTREE
