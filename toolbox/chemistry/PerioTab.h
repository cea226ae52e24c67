// The periodic table: an ordered map from element symbol to shared atoms,
// filled from the built-in element data and optionally from user tables in
// the periodic-table text format.
#pragma once

#include "toolbox/chemistry/Atoms.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace KORU::QOR
{

// What the text reader keeps from line to line, and what one line gives.
struct CPerioTabLineRecord
{
    std::string symbol;
    int32_t massNumber = 0;
    double exactMass = 0.0;
    double abundance = 0.0;
    int32_t valency = 0;
    int32_t atomicNumber = 0;
    std::string name;
};

class CPerioTab : public std::enable_shared_from_this<CPerioTab>
{
public:
    using AtomMap = std::map<std::string, std::shared_ptr<CAtoms>>;
    using ConstAtomList = std::vector<std::shared_ptr<const CAtoms>>;

    // Status codes of the table.
    static constexpr int32_t kStatusLoaded = 1;
    static constexpr int32_t kStatusNotInitialized = 600;
    static constexpr int32_t kStatusIgnoredLine = 601;
    static constexpr int32_t kStatusInvalidIsotopes = 603;
    static constexpr int32_t kStatusAtomLine = 605;

    // A user table may hold at most this many isotopes per element; further
    // isotope lines of new nominal masses are skipped, so that a hostile
    // table cannot make reading quadratic without bound.
    static constexpr uint64_t kMaxIsotopesPerElement = 1000;

    // The mass differences 15N - 14N and 2H - 1H of the built-in data.
    static constexpr double kBuiltInMassDifferenceN = 0.9970348934000004;
    static constexpr double kBuiltInMassDifferenceH = 1.0062767457300001;

    CPerioTab();
    // A copy shares the atoms and copies status and mass differences; the
    // table's own changes (SetAtom, reading, normalising) replace a shared
    // atom by a changed copy, so that changing one table never changes
    // another that shares its atoms.
    //
    // Every operation on the map takes the table's lock (shared for
    // lookups), because the process-wide table serves several analyses on
    // several threads and formulas enter user-defined atoms into it. Atoms
    // handed out are not guarded: a caller that changes one owns that.
    CPerioTab(const CPerioTab& other);
    CPerioTab& operator=(const CPerioTab& other);
    virtual ~CPerioTab();

    // Creates the user-defined atom of a text and enters it under the text
    // (an existing entry stays; the caller still gets the new atom). The
    // table must be owned by a shared pointer (std::bad_weak_ptr otherwise).
    virtual void AddUserDefinedAtom(const std::string& text, std::shared_ptr<CAtoms>& atom);
    void AddUserDefinedAtom(const std::string& text);

    // The process-wide table: built on first use from the built-in data and
    // the user table file at the path setting, if that opens. Guarded by one
    // mutex with SetPerioTabPath.
    static std::shared_ptr<CPerioTab> GetInstance();

    // One process-wide table with the built-in data, loaded once on first
    // use (thread-safe); callers that enter or change atoms copy it.
    static std::shared_ptr<const CPerioTab> GetBuiltInTable();

    // Lookups by symbol, compared byte-wise.
    int32_t GetAtom(const std::string& symbol, std::shared_ptr<CAtoms>& atom);
    std::shared_ptr<CAtoms> FindAtom(const std::string& symbol);
    std::shared_ptr<const CAtoms> FindConstAtom(const std::string& symbol) const;
    bool TryGetAtom(const std::string& symbol, std::shared_ptr<CAtoms>& atom);
    uint64_t GetAtomicNumber(const std::string& symbol) const;
    // Hands the atom of every symbol, in order, to visit(index, atom), all
    // under one shared lock, for callers that read many atoms of one text
    // without keeping them. Stops and returns false at the first symbol the
    // table does not hold. The visitor must not call the table: its lock is
    // held.
    template <typename Visit>
    bool VisitConstAtoms(std::span<const std::string_view> symbols, Visit&& visit) const
    {
        const std::shared_lock<std::shared_mutex> lock(m_Mutex);
        for (std::size_t i = 0; i < symbols.size(); ++i)
        {
            const AtomMap::value_type* entry = FindEntry(symbols[i]);
            if (entry == nullptr)
            {
                return false;
            }
            visit(i, static_cast<const CAtoms&>(*entry->second));
        }
        return true;
    }
    int32_t GetAtomData(const std::string& symbol, std::string& name, uint64_t& atomicNumber,
                        std::vector<double>& masses, std::vector<double>& abundances, uint32_t& valency) const;
    int32_t GetAtomData(const std::string& symbol, std::string& name, std::vector<double>& masses,
                        std::vector<double>& abundances, uint32_t& valency) const;

    // Lookups by atomic number, in symbol order; AtomicNumberMissingException
    // when nothing matches. The first form leaves out the pseudo-elements
    // "D" and "T" for Z = 1.
    void GetAtomsByAtomicNumber(uint64_t atomicNumber, ConstAtomList& atoms) const;
    void GetAllAtomsByAtomicNumber(uint64_t atomicNumber, ConstAtomList& atoms) const;

    // Keeps the existing atom when the symbol is present.
    void AddAtom(const std::shared_ptr<CAtoms>& atom);
    void RemoveAtom(const CAtomsCore& atom);
    int32_t SetAtom(const std::string& symbol, const std::string& name, uint64_t atomicNumber,
                    const std::vector<double>& masses, const std::vector<double>& abundances, int32_t valency);
    int32_t SetAtom(const std::string& symbol, const std::string& name, const std::vector<double>& masses,
                    const std::vector<double>& abundances, int32_t valency);
    void NormalizeAll();
    void AddIsotopeEntries();
    int32_t LoadBuiltInTable();

    // The periodic-table text format.
    int32_t Read(std::istream& in, bool userDefined);
    void ReadLines(std::istream& in, bool userDefined);
    static int32_t ParseLine(CPerioTabLineRecord& record, const std::string& line);
    void Write(std::ostream& out, bool userDefinedOnly) const;

    int32_t GetStatus() const;
    double GetMassDifferenceN() const;
    double GetMassDifferenceH() const;
    void SetMassDifferences();

    // A copy of the map, taken under the lock.
    AtomMap GetAtoms() const;
    std::size_t GetSize() const;

private:
    // Element symbols of one upper-case letter and an optional lower-case
    // one have a slot each, so that the lookups of formula symbols need no
    // string comparisons in the map.
    static constexpr std::size_t kSymbolSlots = 26 * 27;
    static std::size_t SymbolSlot(std::string_view symbol);
    // The map entry of a symbol under the caller's lock, or nullptr. A slot
    // points at the map node of its symbol (nodes stay put while others are
    // inserted or erased); an empty slot is looked up in the map.
    const AtomMap::value_type* FindEntry(std::string_view symbol) const;
    // Inserts unless the symbol is present, and fills the symbol's slot.
    AtomMap::iterator EmplaceAtom(const std::string& symbol, std::shared_ptr<CAtoms> atom);
    // Refills every slot from the map; after the map was replaced or an
    // entry erased.
    void ReindexSymbols();
    void CollectByAtomicNumber(uint64_t atomicNumber, bool skipPseudoHydrogen, ConstAtomList& atoms) const;
    // Replaces the entry's atom by a copy that this table alone holds.
    CAtoms& MakeOwn(AtomMap::iterator entry);
    void SetStatus(int32_t status);

    mutable std::shared_mutex m_Mutex;
    AtomMap m_Atoms;
    std::array<const AtomMap::value_type*, kSymbolSlots> m_SymbolIndex{};
    int32_t m_nStatus = kStatusNotInitialized;
    double m_dMassDifferenceN = 0.0;
    double m_dMassDifferenceH = 0.0;
};

// Stores the user table path and drops the process-wide table, so that the
// next GetInstance builds a new one; tables handed out stay valid.
void SetPerioTabPath(const std::string& path);
bool IsPerioTabLoaded(const std::shared_ptr<const CPerioTab>& table);

// Fills the toolbox's periodic-table slot (toolbox/core/PerioTabSource.h)
// with GetBuiltInTable, so that every parameter block made from then on
// shares the one built-in table. Calling it again changes nothing.
void RegisterPerioTabSource();

// A new atom defined by a user-defined atom text (an isotope list such as
// C{13,0.99;12,0.01} or a mixture such as X<0.5C+0.5C{13,1}>) against the
// table. NoSuchAtomException when the text names no element of the table;
// UserAtomDefinitionException (carrying the status) when the definition
// fails; nothing is entered into the table.
std::shared_ptr<CAtoms> CreateUserDefinedAtom(const std::string& text, const std::shared_ptr<CPerioTab>& table);

} // namespace KORU::QOR
