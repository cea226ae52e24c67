// The built-in element and isotope data and the process-wide table loaded
// from them.
#include "toolbox/chemistry/PerioTab.h"

#include <cstddef>
#include <iterator>
#include <mutex>
#include <shared_mutex>

namespace KORU::QOR
{

namespace
{

struct BuiltInIsotope
{
    double exactMass;
    double enteredAbundance;
};

struct BuiltInElement
{
    const char* symbol;
    uint64_t atomicNumber;
    int32_t firstMassNumber;
    int32_t lastMassNumber;
    int32_t valency;
};

#include "toolbox/chemistry/data/BuiltInElements.inc"

constexpr std::size_t CountRangeIsotopes()
{
    std::size_t n = 0;
    for (const BuiltInElement& element : kBuiltInElements)
    {
        n += static_cast<std::size_t>(element.lastMassNumber - element.firstMassNumber + 1);
    }
    return n;
}

static_assert(std::size(kBuiltInElements) == 120, "118 elements and the pseudo-elements D and T");
static_assert(CountRangeIsotopes() == std::size(kBuiltInIsotopes), "the mass-number ranges fill the isotope list");

} // namespace

int32_t CPerioTab::LoadBuiltInTable()
{
    AtomMap atoms;
    std::size_t next = 0;
    for (const BuiltInElement& element : kBuiltInElements)
    {
        auto atom = std::make_shared<CAtoms>(element.symbol, element.atomicNumber);
        // Isotopes in ascending mass number; the generator checks that the
        // ranges are contiguous and fill the isotope list exactly.
        for (int32_t a = element.firstMassNumber; a <= element.lastMassNumber; ++a, ++next)
        {
            atom->AddIsotope(kBuiltInIsotopes[next].exactMass, kBuiltInIsotopes[next].enteredAbundance,
                             element.valency);
        }
        atoms.emplace(element.symbol, atom);
    }
    {
        const std::unique_lock<std::shared_mutex> lock(m_Mutex);
        m_Atoms = std::move(atoms);
        ReindexSymbols();
    }
    NormalizeAll();
    AddIsotopeEntries();
    SetMassDifferences();
    SetStatus(kStatusLoaded);
    return kStatusLoaded;
}

std::shared_ptr<const CPerioTab> CPerioTab::GetBuiltInTable()
{
    // A function-local static is initialised once, also when two threads
    // ask at the same time.
    static const std::shared_ptr<const CPerioTab> table = [] {
        auto loaded = std::make_shared<CPerioTab>();
        loaded->LoadBuiltInTable();
        return std::shared_ptr<const CPerioTab>(loaded);
    }();
    return table;
}

} // namespace KORU::QOR
