// Formula atom compositions: the element content of a sum formula as a list
// of (periodic-table atom, count) entries in the order of the formula.
#pragma once

#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/chemistry/SumFormulaGrammar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KORU::QOR
{

using AtomCompositionEntry = std::pair<std::shared_ptr<const CAtoms>, double>;
using AtomComposition_t = std::vector<AtomCompositionEntry>;
using SharedGroupList = std::vector<std::pair<std::shared_ptr<AtomComposition_t>, double>>;
using GroupList = std::vector<std::pair<AtomComposition_t, double>>;

// Bracketed groups nested deeper than this raise std::invalid_argument.
constexpr std::size_t kMaxGroupDepth = 64;

// One entry per token, in order, with the table's atom; a bracketed group
// ("[...]") is parsed from its inner text and merged in. A token the table
// does not hold is created as a user-defined atom and entered into the table
// (NoSuchAtomException when it names no element of the table). No entry
// ever holds a null atom.
void BuildAtomComposition(AtomComposition_t& composition, std::shared_ptr<CPerioTab> table,
                          const SUMFORMULA::ElementList& tokens);
void ParseAtomComposition(AtomComposition_t& composition, std::shared_ptr<CPerioTab> table,
                          const std::string& formula, uint32_t mode = 1);
// A new composition against the process-wide table.
std::shared_ptr<AtomComposition_t> MakeAtomComposition(const std::string& formula, uint32_t mode = 1);

// Merges every group, its counts times the multiplicity, into the entries
// with the same atom object, appending the others.
void FlattenGroups(AtomComposition_t& composition, const SharedGroupList& groups);
// The same after clearing the composition.
void FlattenGroups(AtomComposition_t& composition, const GroupList& groups);

} // namespace KORU::QOR
