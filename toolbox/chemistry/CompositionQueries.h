// Queries on formula atom compositions: counts and ratios of elements.
#pragma once

#include "toolbox/chemistry/AtomComposition.h"
#include "toolbox/chemistry/SumFormula.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KORU::QOR
{

// Sum of the counts of the entries that equal the key (an empty key symbol
// matches every entry of its atomic number).
float GetCount(const AtomComposition_t& composition, const CAtomsCore& key);
float GetCount(const AtomComposition_t& composition, uint64_t atomicNumber);
// By element (every isotope form), against the process-wide table; 0 when
// the table does not hold the symbol.
float GetElementCount(const AtomComposition_t& composition, const std::string& symbol);
// Count A over count B by atomic number; 1 for the same element, +inf when
// B's count is 0.
float GetRatio(const AtomComposition_t& composition, uint64_t atomicNumberA, uint64_t atomicNumberB);
// The same by symbols, their atomic numbers from the process-wide table (0
// when absent).
float GetRatioOfElements(const AtomComposition_t& composition, const std::string& symbolA,
                         const std::string& symbolB);

// By atom: the symbol's own form only (the key carries the symbol).
float GetAtomCount(const AtomComposition_t& composition, const std::string& symbol);
std::vector<float> GetCounts(const AtomComposition_t& composition, const std::vector<CAtomsCore>& keys);
float GetRatioOfAtoms(const AtomComposition_t& composition, const std::string& symbolA, const std::string& symbolB);
uint64_t GetDeuteriumCount(const AtomComposition_t& composition);
// Sum of (count + 0.5) times (most abundant mass + 0.5), both truncated;
// the conversions saturate.
uint64_t GetNominalMass(const AtomComposition_t& composition);
int64_t GetNominalMass(const SharedGroupList& groups);
int64_t GetNominalMass(const GroupList& groups);
// Rings plus double bonds: 1 + half the sum of (valency - 2) times count.
double GetRDB(AtomComposition_t composition);
std::shared_ptr<ElementCountList> GetMassPercentages(const AtomComposition_t& composition);

struct CompositionSummary_t
{
    uint32_t carbon = 0;
    uint32_t hydrogen = 0;
    uint32_t nitrogen = 0;
    uint32_t oxygen = 0;
    uint32_t deuterium = 0;
    uint32_t nominalMass = 0;
    double valencySum = 0.0;
    double multiplicity = 0.0;
};

void GetSummary(const AtomComposition_t& composition, bool includeDeuterium, CompositionSummary_t& summary);
void GetSummaries(const GroupList& groups, bool includeDeuterium, std::vector<CompositionSummary_t>& summaries);
void CheckNitrogenRule(const AtomComposition_t& composition, int32_t charge, bool includeDeuterium,
                       bool& nitrogenRule, bool& evenElectron, double& rdb);
// H/C, C/N and C/O, the largest finite double where the denominator is 0.
void CheckPlausibility(const AtomComposition_t& composition, int32_t charge, bool includeDeuterium, double& hc,
                       double& cn, double& co, bool& nitrogenRule, bool& evenElectron, double& rdb);
// The same for the composition plus building blocks given as summaries.
void CheckPlausibility(const AtomComposition_t& composition, const std::vector<CompositionSummary_t>& summaries,
                       int32_t charge, bool includeDeuterium, double& hc, double& cn, double& co,
                       bool& nitrogenRule, bool& evenElectron, double& rdb);
// Mass and probability of the species in which every atom is its lightest
// isotope (or the named one of a "^" token), with the process-wide table.
// NoSuchAtomException naming the token for an element the table lacks, a
// group token or an absent isotope; boost::bad_lexical_cast for a mass
// number that is no integer; nothing is written then.
void GetMonoisotopicPeak(const SUMFORMULA::CSumFormula& formula, double& mass, double& probability);
double GetMonoisotopicMass(const SUMFORMULA::CSumFormula& formula);
double GetMonoisotopicProbability(const SUMFORMULA::CSumFormula& formula);

// The names the isotope code uses for the same functions.
inline float ComputeElementCount(const AtomComposition_t& composition, const std::string& symbol)
{
    return GetElementCount(composition, symbol);
}
inline float ComputeElementRatio(const AtomComposition_t& composition, const std::string& symbolA,
                                 const std::string& symbolB)
{
    return GetRatioOfElements(composition, symbolA, symbolB);
}
inline std::shared_ptr<ElementCountList> ComputeElementMassPercentages(const AtomComposition_t& composition)
{
    return GetMassPercentages(composition);
}

} // namespace KORU::QOR
