// The periodic-table text format: reading user tables into a table and
// writing tables in the same format.
#include "platform/NumberText.h"
#include "toolbox/chemistry/ChemToolsException.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/chemistry/TextWords.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <mutex>
#include <set>
#include <shared_mutex>

namespace KORU::QOR
{

namespace
{

bool IsBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// The longest integer prefix of a field, as atoi reads it, but false when
// it leaves the signed 32-bit range instead of being undefined.
bool ReadInt32(const std::string& field, int32_t& value)
{
    errno = 0;
    const long parsed = std::strtol(field.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed < std::numeric_limits<int32_t>::min() ||
        parsed > std::numeric_limits<int32_t>::max())
    {
        return false;
    }
    value = static_cast<int32_t>(parsed);
    return true;
}

// The longest floating-point prefix of a field, as atof reads it.
double ReadDouble(const std::string& field)
{
    return KORU::PLATFORM::AtofC(field.c_str());
}

} // namespace

int32_t CPerioTab::ParseLine(CPerioTabLineRecord& record, const std::string& line)
{
    if (line.empty() || static_cast<signed char>(line[0]) < 31 || line[0] == '#')
    {
        return kStatusIgnoredLine;
    }
    std::size_t first = 0;
    while (first < line.size() && IsBlankOrTab(line[first]))
    {
        ++first;
    }
    if (first == line.size() || line[first] == '#')
    {
        return kStatusIgnoredLine;
    }
    const std::vector<std::string> fields = SplitWords(line, " \t");
    if (line[first] == '*')
    {
        if (fields.size() < 3)
        {
            return kStatusIgnoredLine;
        }
        // A table from outside: an atomic number that does not fit, or a
        // negative one, makes the line malformed.
        int32_t atomicNumber = 0;
        if (!ReadInt32(fields[2], atomicNumber) || atomicNumber < 0)
        {
            return kStatusIgnoredLine;
        }
        record.atomicNumber = atomicNumber;
        if (fields.size() > 3)
        {
            // The pieces between "$" signs, empty pieces dropped; the name is
            // the second.
            std::vector<std::string> pieces;
            std::size_t start = 0;
            while (start <= line.size())
            {
                std::size_t end = line.find('$', start);
                if (end == std::string::npos)
                {
                    end = line.size();
                }
                if (end > start)
                {
                    pieces.push_back(line.substr(start, end - start));
                }
                start = end + 1;
            }
            if (pieces.size() >= 2)
            {
                record.name = pieces[1];
            }
        }
        return kStatusAtomLine;
    }
    if (fields.size() < 4)
    {
        return kStatusIgnoredLine;
    }
    const std::string& head = fields[0];
    std::size_t digits = 0;
    while (digits < head.size() && head[digits] >= '0' && head[digits] <= '9')
    {
        ++digits;
    }
    if (digits == head.size())
    {
        return kStatusIgnoredLine;
    }
    // Masses and abundances from outside must be usable numbers: a mass
    // that is not finite or lies outside (0, 1e6), or an abundance that is
    // not finite or negative, makes the line malformed.
    const double exactMass = ReadDouble(fields[1]);
    const double abundance = ReadDouble(fields[2]);
    int32_t valency = 0;
    if (!std::isfinite(exactMass) || exactMass <= 0.0 || exactMass >= 1e6 || !std::isfinite(abundance) ||
        abundance < 0.0 || !ReadInt32(fields[3], valency))
    {
        return kStatusIgnoredLine;
    }
    int32_t massNumber = 0;
    if (digits > 0 && !ReadInt32(head.substr(0, digits), massNumber))
    {
        // The mass number is only for the human reader.
        massNumber = 0;
    }
    record.symbol = head.substr(digits);
    record.massNumber = massNumber;
    record.exactMass = exactMass;
    record.abundance = abundance;
    record.valency = valency;
    return kStatusLoaded;
}

void CPerioTab::ReadLines(std::istream& in, bool userDefined)
{
    std::string line;
    const auto readLine = [&]() -> bool {
        if (!std::getline(in, line))
        {
            return false;
        }
        // A table written with CR LF line ends reads as one written with LF.
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        return true;
    };
    if (!readLine())
    {
        std::cerr << "Periodic table stream does not contain any lines.";
        SetStatus(kStatusNotInitialized);
        throw PeriotabInitException();
    }
    const std::unique_lock<std::shared_mutex> lock(m_Mutex);
    CPerioTabLineRecord record;
    // Atoms this read has already made its own (see MakeOwn).
    std::set<std::string> owned;
    do
    {
        if (ParseLine(record, line) != kStatusLoaded)
        {
            continue;
        }
        const auto it = m_Atoms.find(record.symbol);
        if (it == m_Atoms.end())
        {
            auto atom = std::make_shared<CAtoms>(record.symbol, static_cast<uint64_t>(record.atomicNumber));
            atom->SetUserDefined(userDefined);
            atom->SetName(record.name.empty() ? record.symbol : record.name);
            atom->AddIsotope(record.exactMass, record.abundance, record.valency);
            EmplaceAtom(record.symbol, atom);
            owned.insert(record.symbol);
            record.name.clear();
            continue;
        }
        const CAtoms& stored = *it->second;
        if (stored.GetIsotopeCount() >= kMaxIsotopesPerElement && !stored.HasNominalMass(CAtoms::NominalMassOf(record.exactMass)))
        {
            continue;
        }
        CAtoms& atom = owned.insert(record.symbol).second ? MakeOwn(it) : *it->second;
        atom.AddIsotope(record.exactMass, record.abundance, record.valency);
    } while (readLine());
    m_nStatus = kStatusLoaded;
}

int32_t CPerioTab::Read(std::istream& in, bool userDefined)
{
    // The fail state alone does not stop reading here: such a stream gives
    // no line, which the line loop reports.
    if (in.bad() || in.eof())
    {
        SetStatus(kStatusNotInitialized);
        throw PeriotabInitException();
    }
    ReadLines(in, userDefined);
    NormalizeAll();
    SetMassDifferences();
    SetStatus(kStatusLoaded);
    return kStatusLoaded;
}

void CAtoms::WriteText(std::ostream& out) const
{
    out << '*' << m_Symbol << '\t' << m_nIsotopeCount << '\t' << m_nAtomicNumber << "\t$" << m_Name << '\n';
    for (uint64_t i = 0; i < m_nIsotopeCount; ++i)
    {
        out << m_vNominalMasses[i] << m_Symbol << '\t' << m_vExactMasses[i] << '\t' << m_vAbundances[i] << '\t'
            << m_nValency << '\n';
    }
}

void CPerioTab::Write(std::ostream& out, bool userDefinedOnly) const
{
    const std::shared_lock<std::shared_mutex> lock(m_Mutex);
    out.precision(14);
    if (!userDefinedOnly)
    {
        out << "# Except for the valencies these data are based on the values published on\n"
               "# https://www.nist.gov/pml/atomic-weights-and-isotopic-compositions-relative-atomic-masses\n"
               "# as compiled in python3-periodictable 1.6.0: the 1995 Atomic Mass Evaluation and the\n"
               "# 1997 isotopic compositions. Masses that compilation lacks come from python3-qcelemental\n"
               "# (NIST SRD 144), with abundance 0; a few values are the table's own (H, N, O, Bi, Th, Pa, Ac).\n"
               "#\n"
               "# G. Audi, A.H. Wapstra, The 1995 update to the atomic mass evaluation,\n"
               "# Nuclear Physics A 595(4), 409 (1995).\n"
               "# K.J.R. Rosman, P.D.P. Taylor, Isotopic compositions of the elements 1997,\n"
               "# Pure Appl. Chem. 70(1), 217 (1998).\n"
               "#\n"
               "# J.S. Coursey et al., Atomic Weights and Isotopic Compositions (NIST SRD 144),\n"
               "# National Institute of Standards and Technology, Gaithersburg, MD.\n"
               "# Isotopes without a published composition have abundance 0.\n";
    }
    for (const auto& [symbol, atom] : m_Atoms)
    {
        if (userDefinedOnly && !atom->IsUserDefined())
        {
            continue;
        }
        atom->WriteText(out);
        out << '\n';
    }
}

} // namespace KORU::QOR
