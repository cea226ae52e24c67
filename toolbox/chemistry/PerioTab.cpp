// Lookups and changes of the periodic table.
#include "toolbox/chemistry/PerioTab.h"

#include "toolbox/chemistry/ChemToolsException.h"
#include "toolbox/chemistry/ParsingTools.h"

#include <cmath>
#include <mutex>
#include <set>

namespace KORU::QOR
{

using SharedLock = std::shared_lock<std::shared_mutex>;
using UniqueLock = std::unique_lock<std::shared_mutex>;

CPerioTab::CPerioTab() = default;

// Only the source is locked, since no other thread can know the new object yet. The base is
// default-constructed because shared ownership belongs to one object and is not copied. The symbol
// index is rebuilt rather than copied: its pointers lead into the map nodes of the source.
CPerioTab::CPerioTab(const CPerioTab& other) : std::enable_shared_from_this<CPerioTab>()
{
    const SharedLock lock(other.m_Mutex);
    m_Atoms = other.m_Atoms;
    ReindexSymbols();
    m_nStatus = other.m_nStatus;
    m_dMassDifferenceN = other.m_dMassDifferenceN;
    m_dMassDifferenceH = other.m_dMassDifferenceH;
}

CPerioTab& CPerioTab::operator=(const CPerioTab& other)
{
    if (this != &other)
    {
        // The copy is finished, and the lock on the source released, before this table is locked.
        // Two locks are thus never held together, and a = b on one thread cannot deadlock with b =
        // a on another.
        const CPerioTab copy(other);
        const UniqueLock lock(m_Mutex);
        m_Atoms = copy.m_Atoms;
        ReindexSymbols();
        m_nStatus = copy.m_nStatus;
        m_dMassDifferenceN = copy.m_dMassDifferenceN;
        m_dMassDifferenceH = copy.m_dMassDifferenceH;
    }
    return *this;
}

CPerioTab::~CPerioTab() = default;

int32_t CPerioTab::GetStatus() const
{
    const SharedLock lock(m_Mutex);
    return m_nStatus;
}

// Takes the exclusive lock itself, so it must not be called where the lock is already held:
// std::shared_mutex is not recursive. SetAtom therefore writes m_nStatus directly.
void CPerioTab::SetStatus(int32_t status)
{
    const UniqueLock lock(m_Mutex);
    m_nStatus = status;
}

double CPerioTab::GetMassDifferenceN() const
{
    const SharedLock lock(m_Mutex);
    return m_dMassDifferenceN;
}

double CPerioTab::GetMassDifferenceH() const
{
    const SharedLock lock(m_Mutex);
    return m_dMassDifferenceH;
}

// Only the map is copied; the atoms in it stay shared with the table. A later SetAtom swaps in a
// new atom here and leaves the returned map with the old one.
CPerioTab::AtomMap CPerioTab::GetAtoms() const
{
    const SharedLock lock(m_Mutex);
    return m_Atoms;
}

std::size_t CPerioTab::GetSize() const
{
    const SharedLock lock(m_Mutex);
    return m_Atoms.size();
}

std::size_t CPerioTab::SymbolSlot(std::string_view symbol)
{
    if (symbol.empty() || symbol.size() > 2 || symbol[0] < 'A' || symbol[0] > 'Z')
    {
        // One past the last slot means that the symbol has none, as for "^13C"; callers must
        // compare with kSymbolSlots before indexing.
        return kSymbolSlots;
    }
    // Each upper-case letter owns 27 slots, the first for the letter alone and 26 for its second
    // letters: "C" is 2 * 27 = 54, "Ca" is 55, and "Zz" is 701, the last of the 702.
    const auto first = static_cast<std::size_t>(symbol[0] - 'A') * 27;
    if (symbol.size() == 1)
    {
        return first;
    }
    if (symbol[1] < 'a' || symbol[1] > 'z')
    {
        return kSymbolSlots;
    }
    return first + 1 + static_cast<std::size_t>(symbol[1] - 'a');
}

// Takes no lock, so the caller must hold one for as long as it uses the returned pointer.
// RemoveAtom or an assignment may free the node afterwards.
const CPerioTab::AtomMap::value_type* CPerioTab::FindEntry(std::string_view symbol) const
{
    const std::size_t slot = SymbolSlot(symbol);
    if (slot < kSymbolSlots && m_SymbolIndex[slot] != nullptr)
    {
        return m_SymbolIndex[slot];
    }
    const auto it = m_Atoms.find(std::string(symbol));
    return it == m_Atoms.end() ? nullptr : &*it;
}

CPerioTab::AtomMap::iterator CPerioTab::EmplaceAtom(const std::string& symbol, std::shared_ptr<CAtoms> atom)
{
    // emplace does not overwrite, so the iterator leads to the existing entry when the symbol is
    // present, and the slot then gets the pointer it should already hold.
    const auto it = m_Atoms.emplace(symbol, std::move(atom)).first;
    const std::size_t slot = SymbolSlot(symbol);
    if (slot < kSymbolSlots)
    {
        m_SymbolIndex[slot] = &*it;
    }
    return it;
}

void CPerioTab::ReindexSymbols()
{
    // Clearing first matters after an erase: the slot of the removed symbol would otherwise keep
    // pointing at a freed node.
    m_SymbolIndex.fill(nullptr);
    for (const auto& entry : m_Atoms)
    {
        const std::size_t slot = SymbolSlot(entry.first);
        if (slot < kSymbolSlots)
        {
            m_SymbolIndex[slot] = &entry;
        }
    }
}

// Needs the exclusive lock. Only the mapped pointer changes, so the node, its index slot and the
// iterators of a running loop stay valid, while earlier holders of the atom keep the old object
// unchanged.
CAtoms& CPerioTab::MakeOwn(AtomMap::iterator entry)
{
    entry->second = std::make_shared<CAtoms>(*entry->second);
    return *entry->second;
}

int32_t CPerioTab::GetAtom(const std::string& symbol, std::shared_ptr<CAtoms>& atom)
{
    const SharedLock lock(m_Mutex);
    const AtomMap::value_type* entry = FindEntry(symbol);
    if (entry == nullptr)
    {
        throw NoSuchAtomException(symbol);
    }
    // The shared pointer is copied under the lock, so the atom outlives a later removal from the
    // table. The returned 1 is a constant and not the table's status.
    atom = entry->second;
    return 1;
}

std::shared_ptr<CAtoms> CPerioTab::FindAtom(const std::string& symbol)
{
    const SharedLock lock(m_Mutex);
    const AtomMap::value_type* entry = FindEntry(symbol);
    return entry == nullptr ? nullptr : entry->second;
}

std::shared_ptr<const CAtoms> CPerioTab::FindConstAtom(const std::string& symbol) const
{
    const SharedLock lock(m_Mutex);
    const AtomMap::value_type* entry = FindEntry(symbol);
    return entry == nullptr ? nullptr : entry->second;
}

bool CPerioTab::TryGetAtom(const std::string& symbol, std::shared_ptr<CAtoms>& atom)
{
    const SharedLock lock(m_Mutex);
    const AtomMap::value_type* entry = FindEntry(symbol);
    if (entry == nullptr)
    {
        return false;
    }
    atom = entry->second;
    return true;
}

// An unknown symbol gives 0 instead of an exception; the shorter SetAtom relies on this for new
// symbols.
uint64_t CPerioTab::GetAtomicNumber(const std::string& symbol) const
{
    const SharedLock lock(m_Mutex);
    const AtomMap::value_type* entry = FindEntry(symbol);
    return entry == nullptr ? 0 : entry->second->GetAtomicNumber();
}

int32_t CPerioTab::GetAtomData(const std::string& symbol, std::string& name, uint64_t& atomicNumber,
                               std::vector<double>& masses, std::vector<double>& abundances,
                               uint32_t& valency) const
{
    const SharedLock lock(m_Mutex);
    const AtomMap::value_type* entry = FindEntry(symbol);
    if (entry == nullptr)
    {
        throw NoSuchAtomException(symbol);
    }
    const CAtoms& atom = *entry->second;
    // Only the isotopes counted here are copied out of the atom's arrays. The lookup has succeeded
    // by now, so an unknown symbol leaves all outputs untouched.
    const auto count = static_cast<std::ptrdiff_t>(atom.GetIsotopeCount());
    name = atom.GetName();
    atomicNumber = atom.GetAtomicNumber();
    masses.assign(atom.GetExactMasses().begin(), atom.GetExactMasses().begin() + count);
    abundances.assign(atom.GetAbundances().begin(), atom.GetAbundances().begin() + count);
    valency = static_cast<uint32_t>(atom.GetValency());
    return m_nStatus;
}

int32_t CPerioTab::GetAtomData(const std::string& symbol, std::string& name, std::vector<double>& masses,
                               std::vector<double>& abundances, uint32_t& valency) const
{
    uint64_t atomicNumber = 0;
    return GetAtomData(symbol, name, atomicNumber, masses, abundances, valency);
}

void CPerioTab::CollectByAtomicNumber(uint64_t atomicNumber, bool skipPseudoHydrogen, ConstAtomList& atoms) const
{
    const SharedLock lock(m_Mutex);
    // Cleared before the search, so the list is empty when the exception for no match is thrown.
    atoms.clear();
    for (const auto& [symbol, atom] : m_Atoms)
    {
        if (atom->GetAtomicNumber() != atomicNumber)
        {
            continue;
        }
        // The pseudo-elements are recognised by symbol, since their atomic number is the same as
        // that of "H"; other symbols with atomic number 1 stay in the list.
        if (skipPseudoHydrogen && atomicNumber == 1 && (symbol == "D" || symbol == "T"))
        {
            continue;
        }
        atoms.push_back(atom);
    }
    if (atoms.empty())
    {
        throw AtomicNumberMissingException();
    }
}

void CPerioTab::GetAtomsByAtomicNumber(uint64_t atomicNumber, ConstAtomList& atoms) const
{
    CollectByAtomicNumber(atomicNumber, true, atoms);
}

void CPerioTab::GetAllAtomsByAtomicNumber(uint64_t atomicNumber, ConstAtomList& atoms) const
{
    CollectByAtomicNumber(atomicNumber, false, atoms);
}

void CPerioTab::AddAtom(const std::shared_ptr<CAtoms>& atom)
{
    const UniqueLock lock(m_Mutex);
    if (atom)
    {
        EmplaceAtom(atom->GetSymbol(), atom);
    }
}

void CPerioTab::RemoveAtom(const CAtomsCore& atom)
{
    const UniqueLock lock(m_Mutex);
    m_Atoms.erase(atom.Symbol());
    ReindexSymbols();
}

// Input is checked before the map is touched, so refused isotopes change nothing but the status.
// The atomicNumber argument is used only when the symbol is new.
int32_t CPerioTab::SetAtom(const std::string& symbol, const std::string& name, uint64_t atomicNumber,
                           const std::vector<double>& masses, const std::vector<double>& abundances,
                           int32_t valency)
{
    const UniqueLock lock(m_Mutex);
    if (masses.empty() || masses.size() != abundances.size())
    {
        m_nStatus = kStatusInvalidIsotopes;
        throw PeriotabInitException();
    }
    // Refused as well: an abundance that is negative or not finite, and two
    // masses of one nominal mass, which the element would merge into one
    // isotope with the abundances no longer summing to 1.
    std::set<int32_t> nominalMasses;
    double sum = 0.0;
    for (std::size_t i = 0; i < masses.size(); ++i)
    {
        if (!std::isfinite(abundances[i]) || abundances[i] < 0.0 ||
            !nominalMasses.insert(CAtoms::NominalMassOf(masses[i])).second)
        {
            m_nStatus = kStatusInvalidIsotopes;
            throw PeriotabInitException();
        }
        sum += abundances[i];
    }
    std::vector<double> shares = abundances;
    // With no abundance given at all, the isotopes share equally: two masses get 0.5 each. This
    // also keeps the division below away from zero.
    if (sum == 0.0)
    {
        for (double& share : shares)
        {
            share = 1.0 / static_cast<double>(masses.size());
        }
    }
    else
    {
        // Scales the shares to a sum of 1: abundances 3 and 1 give the factor 0.25 and the shares
        // 0.75 and 0.25.
        const double factor = 1.0 / sum;
        for (double& share : shares)
        {
            share *= factor;
        }
    }

    const auto fill = [&](CAtoms& atom) {
        for (std::size_t i = 0; i < masses.size(); ++i)
        {
            atom.AddIsotope(masses[i], shares[i], valency);
        }
        atom.SetName(name);
        atom.SetUserDefined(true);
    };
    const auto it = m_Atoms.find(symbol);
    if (it == m_Atoms.end())
    {
        if (!CParsingTools::IsWellFormedAtomSymbol(symbol))
        {
            throw PeriotabAtomsymbolNotWellFormedException(symbol);
        }
        auto atom = std::make_shared<CAtoms>(symbol, atomicNumber);
        fill(*atom);
        EmplaceAtom(symbol, atom);
    }
    else
    {
        // The copy must come before clearing, or other tables and callers sharing this atom would
        // lose their isotopes too.
        CAtoms& atom = MakeOwn(it);
        atom.ClearIsotopes();
        fill(atom);
    }
    return m_nStatus;
}

int32_t CPerioTab::SetAtom(const std::string& symbol, const std::string& name, const std::vector<double>& masses,
                           const std::vector<double>& abundances, int32_t valency)
{
    // GetAtomicNumber releases its shared lock before the other overload takes the exclusive one;
    // holding a lock across this call would deadlock.
    return SetAtom(symbol, name, GetAtomicNumber(symbol), masses, abundances, valency);
}

void CPerioTab::NormalizeAll()
{
    const UniqueLock lock(m_Mutex);
    for (auto it = m_Atoms.begin(); it != m_Atoms.end(); ++it)
    {
        const CAtoms& atom = *it->second;
        double sum = 0.0;
        for (uint64_t i = 0; i < atom.GetIsotopeCount(); ++i)
        {
            sum += atom.GetIsotopeAbundance(i);
        }
        // An element already summing to 1 stays as it is (and stays shared).
        if (atom.GetIsotopeCount() > 0 && sum == 1.0)
        {
            continue;
        }
        // Replacing the entry may destroy the object that atom refers to, so atom must not be used
        // after this call. Elements without isotopes come here as well.
        MakeOwn(it).NormalizeAbundances();
    }
}

void CPerioTab::AddIsotopeEntries()
{
    const UniqueLock lock(m_Mutex);
    // New entries are gathered apart, because inserting into m_Atoms during the loop could make it
    // visit them and reduce them again.
    AtomMap entries;
    for (const auto& [symbol, atom] : m_Atoms)
    {
        CAtoms reduced = *atom;
        const auto count = static_cast<uint32_t>(atom->GetIsotopeCount());
        for (uint32_t i = 0; i < count; ++i)
        {
            // Starts from the full element each time, since the previous round left reduced with a
            // single isotope.
            reduced = *atom;
            reduced.ReduceToIsotope(i);
            entries.emplace(reduced.GetSymbol(), std::make_shared<CAtoms>(reduced));
        }
    }
    for (const auto& [symbol, atom] : entries)
    {
        // Symbols already in the table keep their present atoms.
        EmplaceAtom(symbol, atom);
    }
}

void CPerioTab::SetMassDifferences()
{
    // Both values change under one lock, so a concurrent copy of the table gets either the old
    // pair or the new one. A newly constructed table starts with 0.0 for both.
    const UniqueLock lock(m_Mutex);
    m_dMassDifferenceN = kBuiltInMassDifferenceN;
    m_dMassDifferenceH = kBuiltInMassDifferenceH;
}

} // namespace KORU::QOR
