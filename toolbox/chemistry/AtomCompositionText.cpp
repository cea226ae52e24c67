// Formula atom compositions from parts, their texts, Hill order, rounding,
// scaling and isotope offsets.
#include "toolbox/chemistry/AtomComposition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace KORU::QOR
{

// Entries already in shared stay, and each group is copied into its own allocation, so later edits
// on one side do not reach the other.
void ToSharedGroups(const GroupList& groups, SharedGroupList& shared)
{
    shared.reserve(shared.size() + groups.size());
    for (const auto& [group, multiplicity] : groups)
    {
        shared.emplace_back(std::make_shared<AtomComposition_t>(group), multiplicity);
    }
}

void BuildAtomCompositionFromParts(const std::vector<AtomGroupRecord>& groups,
                                   const std::vector<std::shared_ptr<const CAtoms>>& atoms,
                                   const std::vector<uint32_t>& atomCounts, const std::vector<uint32_t>& groupCounts,
                                   AtomComposition_t& composition)
{
    // Clearing comes first so that the early return for mismatched sizes leaves an empty result
    // instead of the previous content.
    composition.clear();
    if (atomCounts.size() != atoms.size())
    {
        return;
    }
    for (std::size_t i = 0; i < atoms.size(); ++i)
    {
        composition.emplace_back(atoms[i], static_cast<double>(atomCounts[i]));
    }
    // The atoms enter as a first group with multiplicity 1. The list holds its own copy of them,
    // which is needed because FlattenGroups clears composition before it merges. Atoms C 2 and H 6
    // plus a CH2 group counted 3 times give C 5 and H 12, provided both sides share the same atom
    // objects.
    GroupList parts{{composition, 1.0}};
    // A shorter count list just cuts off the groups behind it, whereas a size mismatch of the
    // atoms empties the result.
    for (std::size_t i = 0; i < groups.size() && i < groupCounts.size(); ++i)
    {
        parts.emplace_back(groups[i].composition, static_cast<double>(groupCounts[i]));
    }
    FlattenGroups(composition, parts);
}

// Unlike AtomCompositionToString, this keeps the given order and writes a count of 1, so a group
// Me counted twice and one oxygen give "(Me)2 O1" with the groups first.
void BuildFormulaString(const std::vector<AtomGroupRecord>& groups,
                        const std::vector<std::shared_ptr<const CAtoms>>& atoms,
                        const std::vector<uint32_t>& atomCounts, const std::vector<uint32_t>& groupCounts,
                        std::string& text, bool groupsFirst)
{
    const auto join = [](std::string& part, const std::string& item) {
        if (!part.empty())
        {
            part += ' ';
        }
        part += item;
    };
    std::string groupPart;
    for (std::size_t i = 0; i < groups.size() && i < groupCounts.size(); ++i)
    {
        if (groupCounts[i] != 0)
        {
            join(groupPart, "(" + groups[i].name + ")" + std::to_string(groupCounts[i]));
        }
    }
    std::string atomPart;
    for (std::size_t i = 0; i < atoms.size() && i < atomCounts.size(); ++i)
    {
        if (atomCounts[i] != 0)
        {
            join(atomPart, atoms[i]->GetSymbol() + std::to_string(atomCounts[i]));
        }
    }
    text = groupsFirst ? groupPart : atomPart;
    const std::string& second = groupsFirst ? atomPart : groupPart;
    if (!second.empty())
    {
        text += " " + second;
    }
}

bool HillLess(const AtomCompositionEntry& a, const AtomCompositionEntry& b)
{
    const std::string& x = a.first->Symbol();
    const std::string& y = b.first->Symbol();
    // Carbon is settled before hydrogen is looked at, and hydrogen precedes the other symbols even
    // without carbon, so H sorts before Br.
    for (const char* special : {"C", "H"})
    {
        if (x == special)
        {
            // The strict comparison makes two entries with equal counts equivalent, which
            // std::sort requires of its ordering.
            return y != special || b.second > a.second;
        }
        if (y == special)
        {
            return false;
        }
    }
    return x < y;
}

std::string AtomCompositionToString(const AtomComposition_t& composition, bool showOnes, bool spaced)
{
    if (composition.empty())
    {
        return std::string();
    }
    // Sorting works on a copy, so the caller's entries keep their order.
    AtomComposition_t sorted = composition;
    std::sort(sorted.begin(), sorted.end(), HillLess);
    std::ostringstream out;
    for (std::size_t i = 0; i < sorted.size(); ++i)
    {
        const double count = sorted[i].second;
        if (count == 0.0)
        {
            continue;
        }
        out << sorted[i].first->Symbol();
        if (spaced)
        {
            out << ' ';
        }
        // One carbon and four hydrogens give "CH4", or "C1H4" with showOnes.
        if (showOnes || count != 1.0)
        {
            // The stream's default notation: 6 significant digits.
            out << count;
        }
        if (spaced && i + 1 < sorted.size())
        {
            out << ' ';
        }
    }
    return out.str();
}

void ToSymbolCountList(const AtomComposition_t& composition, ElementCountList& list)
{
    list.clear();
    for (const auto& [atom, count] : composition)
    {
        list.emplace_back(atom->GetSymbol(), count);
    }
}

void RoundCounts(AtomComposition_t& composition)
{
    for (auto& entry : composition)
    {
        // Halves go upward, also below zero: 2.5 becomes 3 and -2.5 becomes -2.
        entry.second = std::floor(entry.second + 0.5);
    }
}

void ScaleCounts(AtomComposition_t& composition, double factor)
{
    for (auto& entry : composition)
    {
        entry.second *= factor;
    }
}

// Appends one list per entry, in entry order, and does not clear offsets first. The counts are not
// applied, and a period of 0 or less throws as soon as there is an entry.
void GetIsotopeOffsets(const AtomComposition_t& composition, int32_t charge, int32_t period,
                       std::vector<std::vector<double>>& offsets)
{
    for (const auto& entry : composition)
    {
        std::vector<double> out;
        entry.first->GetRelativeIsotopeMasses(charge, period, out);
        offsets.push_back(std::move(out));
    }
}

float GetMaxCount(const AtomComposition_t& composition)
{
    float largest = 0.0f;
    for (const auto& entry : composition)
    {
        if (entry.second > static_cast<double>(largest))
        {
            largest = static_cast<float>(entry.second);
        }
    }
    return largest;
}

} // namespace KORU::QOR
