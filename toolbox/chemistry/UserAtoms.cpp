// User-defined atoms: isotope mixtures of the elements of a table.
//
// Statuses of CAtoms::SetUserDefinedAtom: 1 success; 607 no components;
// 608 a component symbol missing from the table; 609 components of
// different atomic numbers; 610 a component of kind 0; 611 no atomic
// number found; 612 no atom of that atomic number; 613 an explicit isotope
// list names a mass number the element lacks; 614 a negative or non-finite
// fraction; 615 no natural atom of the element (every atom of that number is
// user-defined, isotope-specific, labelled or a mixture). On any failure the
// atom gets no isotopes, and CreateUserDefinedAtom raises
// UserAtomDefinitionException with the status instead of handing out an atom
// whose masses would be wrong.
#include "toolbox/chemistry/ChemToolsException.h"
#include "toolbox/chemistry/ElementDefinition.h"
#include "toolbox/chemistry/PerioTab.h"

#include <cmath>
#include <map>
#include <stdexcept>

namespace KORU::QOR
{

namespace
{

// The checks run in a fixed order and the first failure decides the status: component kinds,
// symbols and atomic numbers first, then the search for a natural atom, then fractions and isotope
// lists. Only when all have passed are the shares per mass number weighted and added as isotopes.
constexpr int32_t kNoComponents = 607;
constexpr int32_t kSymbolMissing = 608;
constexpr int32_t kMixedAtomicNumbers = 609;
constexpr int32_t kInvalidComponent = 610;
constexpr int32_t kNoAtomicNumber = 611;
constexpr int32_t kNoAtomOfNumber = 612;
constexpr int32_t kMassNumberMissing = 613;
constexpr int32_t kInvalidFraction = 614;
constexpr int32_t kNoNaturalAtom = 615;

// A mixture flag alone disqualifies an atom, so one set up by SetUserDefinedAtom is never taken as
// the natural reference for a later definition.
bool IsNatural(const CAtoms& atom)
{
    return !atom.IsUserDefined() && !atom.IsIsotopeSpecific() && !atom.IsLabelled() && !atom.IsMixture();
}

// shares[A][slot] for every nominal mass A; a slot an array lacks counts as
// 0.
void SetShare(std::map<int32_t, std::vector<double>>& shares, std::map<int32_t, double>& masses, int32_t a,
              std::size_t slot, std::size_t slots, double share, const CAtoms& source)
{
    // The first source to mention a mass number fixes its mass; later sources only fill in their
    // own slot.
    auto it = shares.find(a);
    if (it == shares.end())
    {
        it = shares.emplace(a, std::vector<double>(slots, 0.0)).first;
        masses[a] = source.GetMassByNominalMass(a);
    }
    // Rows created by the components have n slots. The natural remainder writes to slot n, so such
    // a row has to grow first, and the new slot starts at 0.
    if (it->second.size() < slots)
    {
        it->second.resize(slots, 0.0);
    }
    it->second[slot] = share;
}

} // namespace

int32_t CAtoms::SetUserDefinedAtom(const std::vector<ElementDefinitionRecord>& components,
                                   const std::shared_ptr<CPerioTab>& table)
{
    // Both flags are set before any check, so they stay set on an atom whose definition fails.
    m_bUserDefined = true;
    m_bMixture = true;
    if (components.empty())
    {
        return kNoComponents;
    }
    std::vector<std::shared_ptr<const CAtoms>> atoms;
    int64_t z = -1;
    for (const ElementDefinitionRecord& component : components)
    {
        if (component.kind == ElementDefinitionRecord::kNotParsed)
        {
            return kInvalidComponent;
        }
        const auto atom = table->FindConstAtom(component.name);
        if (!atom)
        {
            return kSymbolMissing;
        }
        atoms.push_back(atom);
        // Narrowing to int32_t before widening makes a number with all 32 low bits set come out as
        // -1, the value that stands for "none yet".
        const auto number = static_cast<int64_t>(static_cast<int32_t>(atom->GetAtomicNumber()));
        if (z == -1)
        {
            z = number;
        }
        else if (number != z)
        {
            return kMixedAtomicNumbers;
        }
    }
    if (z == -1)
    {
        return kNoAtomicNumber;
    }
    CPerioTab::ConstAtomList candidates;
    table->GetAtomsByAtomicNumber(static_cast<uint64_t>(z), candidates);
    if (candidates.empty())
    {
        return kNoAtomOfNumber;
    }
    std::shared_ptr<const CAtoms> natural;
    for (const auto& candidate : candidates)
    {
        if (IsNatural(*candidate))
        {
            natural = candidate;
            break;
        }
    }
    // The natural atom is required even when the fractions already reach 1, because the valency of
    // every isotope added below comes from it.
    if (!natural)
    {
        return kNoNaturalAtom;
    }

    const std::size_t n = components.size();
    std::map<int32_t, std::vector<double>> shares;
    std::map<int32_t, double> masses;
    double fractionSum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const ElementDefinitionRecord& component = components[i];
        if (!std::isfinite(component.fraction) || component.fraction < 0.0)
        {
            return kInvalidFraction;
        }
        fractionSum += component.fraction;
        const CAtoms& atom = *atoms[i];
        if (component.kind == ElementDefinitionRecord::kIsotopeList)
        {
            double s = 0.0;
            for (const IsotopeShare& share : component.isotopes)
            {
                if (!std::isfinite(share.abundance) || share.abundance < 0.0)
                {
                    return kInvalidFraction;
                }
                s += share.abundance;
            }
            // A sum that is too low throws instead of returning a status, and
            // CreateUserDefinedAtom lets that exception pass. The margin tolerates rounding in
            // lists meant to total 1.
            if (s < 0.99999999999)
            {
                throw std::runtime_error("CAtoms::SetUserDefinedAtom: Isotope fractions must sum to 1.0");
            }
            for (const IsotopeShare& share : component.isotopes)
            {
                if (!atom.HasNominalMass(share.massNumber))
                {
                    return kMassNumberMissing;
                }
                // Only sums above 1 are scaled down: abundances 1.5 and 0.5 become 0.75 and 0.25.
                SetShare(shares, masses, share.massNumber, i, n, s > 1.0 ? share.abundance / s : share.abundance,
                         atom);
            }
        }
        else
        {
            // Without an explicit list the component contributes the isotopes and abundances its
            // table atom already has.
            for (uint64_t k = 0; k < atom.GetIsotopeCount(); ++k)
            {
                SetShare(shares, masses, atom.GetIsotopeNominalMass(k), i, n, atom.GetIsotopeAbundance(k), atom);
            }
        }
    }
    std::vector<double> weights;
    for (const ElementDefinitionRecord& component : components)
    {
        // Fractions are scaled only when they exceed 1 in total. Fractions 0.3 and 0.2 stay as
        // they are, and the remainder step appends a third weight of 0.5.
        weights.push_back(fractionSum > 1.0 ? component.fraction / fractionSum : component.fraction);
    }
    if (fractionSum < 1.0)
    {
        // The rest of the mixture is the element's natural composition.
        weights.push_back(1.0 - fractionSum);
        for (uint64_t k = 0; k < natural->GetIsotopeCount(); ++k)
        {
            SetShare(shares, masses, natural->GetIsotopeNominalMass(k), n, n + 1, natural->GetIsotopeAbundance(k),
                     *natural);
        }
    }
    // No status is returned past this point, so a failed definition never reaches AddIsotope.
    SetCapacity(weights.size());
    // The map is ordered, so isotopes are added by ascending mass number.
    for (const auto& [a, slots] : shares)
    {
        double abundance = 0.0;
        // A row can be shorter than the weights when the natural atom lacks that mass number; the
        // missing slot adds nothing. With weights 0.3, 0.2 and 0.5, shares 1.0, 0 and 0.4 give 0.3
        // + 0 + 0.2 = 0.5.
        for (std::size_t i = 0; i < weights.size() && i < slots.size(); ++i)
        {
            abundance += slots[i] * weights[i];
        }
        AddIsotope(masses[a], abundance, natural->GetValency());
    }
    return 1;
}

std::shared_ptr<CAtoms> CreateUserDefinedAtom(const std::string& text, const std::shared_ptr<CPerioTab>& table)
{
    const CElementDefinition definition(text);
    const std::vector<ElementDefinitionRecord>& components = definition.GetRecords();
    if (components.empty())
    {
        throw NoSuchAtomException(text);
    }
    // The first component supplies the atomic number for the constructor. If its symbol is
    // unknown, the exception names that symbol; an unknown later symbol surfaces as status 608
    // with the whole text.
    const auto first = table->FindConstAtom(components.front().name);
    if (!first)
    {
        throw NoSuchAtomException(components.front().name);
    }
    auto atom = std::make_shared<CAtoms>(text, first->GetAtomicNumber());
    const int32_t status = atom->SetUserDefinedAtom(components, table);
    if (status != 1)
    {
        throw UserAtomDefinitionException(text, status);
    }
    return atom;
}

void CPerioTab::AddUserDefinedAtom(const std::string& text, std::shared_ptr<CAtoms>& atom)
{
    // shared_from_this requires the table to be owned by a shared_ptr already; otherwise it throws
    // std::bad_weak_ptr.
    const std::shared_ptr<CPerioTab> self = shared_from_this();
    // Creation comes before AddAtom, so when the definition throws, nothing is added and the
    // caller's pointer keeps its old value.
    atom = CreateUserDefinedAtom(text, self);
    AddAtom(atom);
}

void CPerioTab::AddUserDefinedAtom(const std::string& text)
{
    std::shared_ptr<CAtoms> atom;
    AddUserDefinedAtom(text, atom);
}

} // namespace KORU::QOR
