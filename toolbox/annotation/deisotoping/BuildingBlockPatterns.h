// The isotope patterns of the deisotoping's building blocks: a
// representative-pattern calculator over the whole mass range, computed once
// and kept in a pattern container keyed by the building-block strings, so
// that later runs with the same strings reuse it.
#pragma once

#include "toolbox/chemistry/isotopes/IsotopePatternsContainer.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CPerioTab;
class CRepresentativeIsotopePattern;

// The three computing steps of a new representative pattern. The generator
// calls them through this object, so that a test can count them and make
// them fail without computing a distribution.
class CRepresentativePatternSteps
{
public:
    virtual ~CRepresentativePatternSteps();
    // The compositions: `second` is the fixed part (may be empty) and
    // `first` the building block scaled along the range.
    virtual uint32_t SetUp(CRepresentativeIsotopePattern& pattern, const std::string& first,
                           const std::string& second, double minimum, double maximum, double step, double growth);
    virtual uint32_t Distributions(CRepresentativeIsotopePattern& pattern);
    virtual uint32_t LookupTables(CRepresentativeIsotopePattern& pattern, double binWidth);
};

// The table a computation is to use, asked for only when the patterns are
// computed; null makes the generator use a copy of the built-in table.
using PeriodicTableSource = std::function<std::shared_ptr<CPerioTab>()>;

template <class TMass, class TIntensity> class CBuildingBlockIsotopePatternGenerator
{
public:
    // The building block used when the strings give none; no fixed part.
    static constexpr const char* kDefaultBuildingBlock = "C 4.96188 N 1.35703 O 1.58853 S 0.0394741 H 8.1741";
    // The representative masses span 0.0 to 250000.0 from a step of 100.0
    // that grows by 0.25 % each; lookup tables in bins of 1.0.
    static constexpr double kMinimumMass = 0.0;
    static constexpr double kMaximumMass = 250000.0;
    static constexpr double kFirstStep = 100.0;
    static constexpr double kStepGrowth = 0.0025;
    static constexpr double kBinWidth = 1.0;

    CBuildingBlockIsotopePatternGenerator();
    CBuildingBlockIsotopePatternGenerator(const CBuildingBlockIsotopePatternGenerator&) = delete;
    CBuildingBlockIsotopePatternGenerator& operator=(const CBuildingBlockIsotopePatternGenerator&) = delete;
    virtual ~CBuildingBlockIsotopePatternGenerator();

    // Makes `patterns` the container's pattern list and, unless the
    // container already holds the patterns of `strings`, computes them into
    // it. The container is the caller's (`external`, when `useExternal` and
    // it holds one) or the generator's own (made when missing, and handed
    // to an empty external holder). The strings are completed: an empty
    // list gets the default building block and an empty fixed part; a list
    // of one entry has no fixed part; a longer list than two computes with
    // the defaults and stays as it is, the cache key. False when a step
    // fails (or throws, for the first two); the container's strings and
    // list then stay as they were, so the next call computes again.
    bool Generate(IsotopePatternsContainerPtr* external, bool useExternal,
                  std::shared_ptr<IsotopePatternList>& patterns, const PeriodicTableSource& table,
                  std::vector<std::string>& strings);

    // Replaces the computing steps; null restores the real ones.
    void SetSteps(std::shared_ptr<CRepresentativePatternSteps> steps);
    const IsotopePatternsContainerPtr& GetOwnContainer() const { return m_pOwnContainer; }

private:
    IsotopePatternsContainerPtr m_pOwnContainer;
    std::shared_ptr<CRepresentativePatternSteps> m_pSteps;
};

extern template class CBuildingBlockIsotopePatternGenerator<double, double>;

} // namespace KORU::QOR
