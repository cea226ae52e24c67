#include "toolbox/annotation/deisotoping/BuildingBlockPatterns.h"

#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/annotation/deisotoping/Wisp2Settings.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/chemistry/isotopes/IsotopePattern.h"

#include <exception>
#include <iostream>

namespace KORU::QOR
{

namespace
{

// A step that threw counts as failed; the text goes to the error stream so
// that the cause is not lost.
template <class Step> uint32_t Guarded(const char* name, Step step)
{
    try
    {
        return step();
    }
    catch (const std::exception& e)
    {
        std::cerr << "building-block patterns: " << name << " failed: " << e.what() << '\n';
    }
    catch (...)
    {
        std::cerr << "building-block patterns: " << name << " failed\n";
    }
    return 1;
}

} // namespace

CRepresentativePatternSteps::~CRepresentativePatternSteps() = default;

uint32_t CRepresentativePatternSteps::SetUp(CRepresentativeIsotopePattern& pattern, const std::string& first,
                                            const std::string& second, double minimum, double maximum, double step,
                                            double growth)
{
    return pattern.SetCompositions(second, first, minimum, maximum, step, growth);
}

uint32_t CRepresentativePatternSteps::Distributions(CRepresentativeIsotopePattern& pattern)
{
    return pattern.Calculate_Distributions();
}

uint32_t CRepresentativePatternSteps::LookupTables(CRepresentativeIsotopePattern& pattern, double binWidth)
{
    return pattern.BuildLookupTables(binWidth);
}

template <class TMass, class TIntensity>
CBuildingBlockIsotopePatternGenerator<TMass, TIntensity>::CBuildingBlockIsotopePatternGenerator()
    : m_pSteps(std::make_shared<CRepresentativePatternSteps>())
{
}

template <class TMass, class TIntensity>
CBuildingBlockIsotopePatternGenerator<TMass, TIntensity>::~CBuildingBlockIsotopePatternGenerator() = default;

template <class TMass, class TIntensity>
void CBuildingBlockIsotopePatternGenerator<TMass, TIntensity>::SetSteps(
    std::shared_ptr<CRepresentativePatternSteps> steps)
{
    m_pSteps = steps ? std::move(steps) : std::make_shared<CRepresentativePatternSteps>();
}

template <class TMass, class TIntensity>
bool CBuildingBlockIsotopePatternGenerator<TMass, TIntensity>::Generate(
    IsotopePatternsContainerPtr* external, bool useExternal, std::shared_ptr<IsotopePatternList>& patterns,
    const PeriodicTableSource& table, std::vector<std::string>& strings)
{
    IsotopePatternsContainerPtr* const given = useExternal ? external : nullptr;
    IsotopePatternsContainerPtr& holder = given != nullptr && *given ? *given : m_pOwnContainer;
    if (!holder)
    {
        holder = std::make_shared<CIsotopePatternsContainer>();
        if (given != nullptr)
        {
            *given = holder;
        }
    }
    // A local reference keeps the container alive for the call, whatever
    // the caller does with its holder.
    const IsotopePatternsContainerPtr container = holder;
    // Only the container class keeps the strings; another implementation
    // of the interface is filled on every call.
    auto* const keyed = dynamic_cast<CIsotopePatternsContainer*>(container.get());

    // A stored empty pointer counts as no list: the patterns need a list
    // object that the container and the engine share.
    if (!container->GetIsotopePatterns(patterns) || !patterns)
    {
        patterns = std::make_shared<IsotopePatternList>();
        container->SetIsotopePatterns(patterns);
    }

    std::string first = kDefaultBuildingBlock;
    std::string second;
    if (strings.empty())
    {
        strings = {first, second};
    }
    else if (strings.size() == 1)
    {
        first = strings[0];
    }
    else if (strings.size() == 2)
    {
        first = strings[0];
        second = strings[1];
    }

    if (keyed != nullptr && keyed->HasBuildingBlockStrings(strings))
    {
        return true;
    }

    std::shared_ptr<CPerioTab> perioTab = table ? table() : nullptr;
    if (!perioTab)
    {
        perioTab = std::make_shared<CPerioTab>(*CPerioTab::GetBuiltInTable());
    }
    auto pattern = std::make_shared<CRepresentativeIsotopePattern>();
    pattern->m_pPerioTab = perioTab;

    CRepresentativePatternSteps& steps = *m_pSteps;
    if (Guarded("set-up", [&] {
            return steps.SetUp(*pattern, first, second, kMinimumMass, kMaximumMass, kFirstStep, kStepGrowth);
        }) != 0)
    {
        return false;
    }
    if (Guarded("distributions", [&] { return steps.Distributions(*pattern); }) != 0)
    {
        return false;
    }
    if (steps.LookupTables(*pattern, kBinWidth) != 0)
    {
        return false;
    }

    patterns->clear();
    patterns->push_back(pattern);
    if (keyed != nullptr)
    {
        keyed->SetBuildingBlockStrings(strings);
    }
    return true;
}

template class CBuildingBlockIsotopePatternGenerator<double, double>;

template <class TMass, class TIntensity>
uint32_t CDeisotoping<TMass, TIntensity>::SetUpBuildingBlockPatterns(const CWisp2Parameter& parameter)
{
    // The table is made only when the patterns are computed (a cached run
    // builds none), as a private copy: building compositions may enter
    // user-defined atoms into the table it is given, and the parameter
    // block's table (often the process-wide built-in one) is shared.
    std::shared_ptr<const CPerioTab> given;
    const bool hasTable = parameter.GetPeriodicTable(given) && given;
    const PeriodicTableSource table = [this, hasTable, &given] {
        m_pPeriodicTable = std::make_shared<CPerioTab>(hasTable ? *given : *CPerioTab::GetBuiltInTable());
        return m_pPeriodicTable;
    };

    std::vector<std::string> strings;
    parameter.GetBuildingBlockStrings(strings);
    IsotopePatternsContainerPtr* external = nullptr;
    const bool useExternal = WISP2::GetPatternContainerHolder(parameter, external);

    return m_PatternGenerator.Generate(external, useExternal, m_pBuildingBlockPatterns, table, strings)
               ? DEISOTOPING::kDone
               : DEISOTOPING::kNoBuildingBlockPatterns;
}

template uint32_t CDeisotoping<double, double>::SetUpBuildingBlockPatterns(const CWisp2Parameter&);

} // namespace KORU::QOR
