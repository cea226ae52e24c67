/*
 * Turns a target mass into element counts by scaling an averaged repeating unit, block 1, and
 * optionally adding a fixed block 2. Construction parses the block texts, resolves each symbol in
 * the shared periodic table and sums the block masses that later calculations divide by. CalcComp,
 * CalcCompVar and ResetNumbers then write the Number field of the records, and the text methods
 * print that field, so one of the three has to run before a text means anything. Abund keeps the
 * parsed count per unit throughout and is the input of each new calculation.
 */
#include "toolbox/chemistry/ElementComposition.h"

#include "platform/NumberText.h"
#include "toolbox/chemistry/ChemToolsException.h"
#include "toolbox/chemistry/SumFormula.h"
#include "toolbox/core/NumericCast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <stdexcept>

namespace KORU::QOR
{

namespace
{

// Truncation toward zero to 32 bits; a value that is not finite or does not
// fit is refused.
double TruncatedChecked(double value)
{
    // The bounds apply to the value before truncation: 2147483647.9 passes because it truncates to
    // 2147483647, while 2147483648.0 is refused. NaN and infinities are caught by the first test.
    if (!std::isfinite(value) || value >= 2147483648.0 || value <= -2147483649.0)
    {
        throw std::invalid_argument("CElementComposition: the composition for this mass leaves the 32-bit range");
    }
    return std::trunc(value);
}

// printf formatting into a string of the size the text needs.
std::string Format(const char* format, double value)
{
    // The first call only measures. The extra character holds the terminator of the second call
    // and is cut off again by the resize; a negative size, meaning a formatting error, ends as an
    // empty string.
    const int size = KORU::PLATFORM::SnprintfC(nullptr, 0, format, value);
    std::string text(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
    KORU::PLATFORM::SnprintfC(text.data(), text.size(), format, value);
    text.resize(static_cast<std::size_t>(std::max(size, 0)));
    return text;
}

// The count text of a number: integral numbers (within 0.0001 above or below
// their truncation) rounded half away from zero in the integral form, a
// count of one without show-ones as nothing, others as "%f ".
std::string CountText(double n, bool showOnes, const char* integralForm)
{
    const double i = std::trunc(n);
    // For positive numbers only the side above an integer counts as integral: 3.00005 prints as 3,
    // but 2.99995 truncates to 2 and prints as "2.999950 ".
    if (std::fabs(n - i) < 0.0001)
    {
        if (showOnes || std::fabs(n - 1.0) > 0.0001)
        {
            // Adding 0.0 turns a negative zero into plain zero, so that -0.00005 prints as "0" and
            // not "-0".
            return Format(integralForm, std::round(n) + 0.0);
        }
        // The trailing space goes too, so the next symbol follows directly: one C and four H give
        // "CH4 ".
        return std::string();
    }
    return Format("%f ", n);
}

std::string WriteRecords(const CompElementList& records, bool showOnes, const char* integralForm)
{
    std::string text;
    for (const CCompElement& record : records)
    {
        text += record.Get_Symbol();
        text += CountText(record.Get_Number(), showOnes, integralForm);
    }
    return text;
}

// The order depends on the current numbers, not just on the symbols: Hill order if HasCarbon finds
// a positive count, otherwise plain symbol order with H among the rest.
void SortForText(CompElementList& records)
{
    std::sort(records.begin(), records.end(),
              CElementComposition::HasCarbon(records) ? CElementComposition::HillLessElement
                                                      : CElementComposition::SymbolLessElement);
}

} // namespace

CElementComposition::CElementComposition(std::shared_ptr<CPerioTab> table)
    : CElementComposition(std::move(table), kDefaultBlock, "")
{
}

CElementComposition::CElementComposition(std::shared_ptr<CPerioTab> table, const std::string& block1,
                                         const std::string& block2)
    : m_pTable(std::move(table)), m_Block1Text(block1), m_Block2Text(block2)
{
    ParseComposition(m_Block1Text, m_Block1);
    if (!m_Block2Text.empty())
    {
        ParseComposition(m_Block2Text, m_Block2);
    }
    // Written as a negated comparison so that NaN fails as well. A block without records sums to 0
    // and is refused here.
    if (!(m_dMonoMass1 > 0.0) || !std::isfinite(m_dMonoMass1))
    {
        throw std::invalid_argument("CElementComposition: block 1 needs a positive monoisotopic mass");
    }
    m_nStatus = 1;
}

// Fills the block in two passes: placeholders first, then the table values. Number stays at -1
// until a calculation sets it. An unknown symbol throws before the block masses are updated.
void CElementComposition::ParseComposition(const std::string& text, CompElementList& block)
{
    block.clear();
    const SUMFORMULA::CSumFormula formula(text, SUMFORMULA::ChemicalFormula);
    for (const auto& [symbol, count] : formula.GetElements())
    {
        CCompElement record;
        record.Set_Symbol(symbol);
        record.Set_Abund(count);
        record.Set_Mass(-1.0);
        record.Set_AveMass(-1.0);
        record.Set_Number(-1.0);
        record.Set_State(CCompElement::kUnresolved);
        block.push_back(record);
    }
    for (CCompElement& record : block)
    {
        const auto atom = m_pTable->FindConstAtom(record.Get_Symbol());
        if (!atom)
        {
            throw NoSuchAtomException(record.Get_Symbol());
        }
        record.Set_Mass(atom->GetLightestMass());
        record.Set_AveMass(atom->GetAverageMass());
        record.Set_MostAbundantMass(atom->GetMostAbundantMass());
        // Adding 0.5 before truncating rounds to the nearest integer: sulfur at about 31.97 gives
        // 32.
        record.Set_NominalMass(static_cast<double>(TruncateToInt32(atom->GetMostAbundantMass() + 0.5)));
        record.Set_State(0);
    }
    UpdateBlockMasses();
}

void CElementComposition::UpdateBlockMasses()
{
    m_dMonoMass2 = 0.0;
    m_dAveMass2 = 0.0;
    for (const CCompElement& record : m_Block2)
    {
        m_dMonoMass2 += record.Get_Mass() * record.Get_Abund();
        m_dAveMass2 += record.Get_AveMass() * record.Get_Abund();
    }
    m_dMonoMass1 = 0.0;
    m_dAveMass1 = 0.0;
    m_dNominalMass1 = 0.0;
    m_dMostAbundantMass1 = 0.0;
    for (const CCompElement& record : m_Block1)
    {
        m_dMonoMass1 += record.Get_Mass() * record.Get_Abund();
        m_dAveMass1 += record.Get_AveMass() * record.Get_Abund();
        m_dNominalMass1 += record.Get_NominalMass() * record.Get_Abund();
        m_dMostAbundantMass1 += record.Get_MostAbundantMass() * record.Get_Abund();
    }
    // Needs a second pass, because each fraction divides by the finished average mass of the
    // block.
    for (CCompElement& record : m_Block1)
    {
        record.Set_MassFraction(record.Get_AveMass() * record.Get_Abund() / m_dAveMass1);
    }
}

// Works in three steps: whole units, a correction of the elements other than H, then H for what is
// left. With the default block (about 111.054), no block 2 and a target of 1000, k is 9 and the
// first step gives C 44, H 70, N 12, O 13, S 0. The remainder of about 25.48 adds one C, and the
// last 13.48 adds 13 H. The result is C 45, H 83, N 12, O 13 with a mass of about 999.62.
double CElementComposition::CalcComp(double mass, bool mostAbundant)
{
    const auto m = [mostAbundant](const CCompElement& r) { return mostAbundant ? r.Get_MostAbundantMass() : r.Get_Mass(); };
    const double rest = mass - m_dMonoMass2;
    const double k = TruncatedChecked(rest / m_dMonoMass1);
    // Worked out on the side, so that a refused mass changes nothing.
    std::vector<double> numbers;
    double sum1 = 0.0;
    for (const CCompElement& record : m_Block1)
    {
        numbers.push_back(TruncatedChecked(k * record.Get_Abund() + 0.5));
        sum1 += numbers.back() * m(record);
    }
    const double remainder1 = rest - sum1;
    double sum2 = 0.0;
    for (std::size_t i = 0; i < m_Block1.size(); ++i)
    {
        const double t = TruncatedChecked((remainder1 / m_dMonoMass1) * m_Block1[i].Get_Abund() + 0.5);
        // Hydrogen keeps its first number here but still counts in sum2, so the last step sees the
        // true remainder.
        if (m_Block1[i].Get_Symbol() != "H")
        {
            numbers[i] = TruncatedChecked(numbers[i] + t);
        }
        sum2 += numbers[i] * m(m_Block1[i]);
    }
    const double remainder2 = rest - sum2;
    for (std::size_t i = 0; i < m_Block1.size(); ++i)
    {
        // Hydrogen absorbs the last remainder, always by its monoisotopic
        // mass.
        if (m_Block1[i].Get_Symbol() == "H")
        {
            numbers[i] = TruncatedChecked(numbers[i] + TruncatedChecked(remainder2 / m_Block1[i].Get_Mass() + 0.5));
        }
    }
    // A small target mass can drive a number below 0, which no composition
    // has: every number is clamped at 0 and the mass follows the clamped
    // numbers.
    double sum3 = 0.0;
    // Members change only from here on, after the last conversion that can throw.
    for (std::size_t i = 0; i < m_Block1.size(); ++i)
    {
        m_Block1[i].Set_Number(std::max(numbers[i], 0.0));
        sum3 += m_Block1[i].Get_Number() * m(m_Block1[i]);
    }
    // Block 2 is fixed and takes its parsed counts unscaled. Its mass was subtracted from the
    // target at the start and is not part of the returned sum.
    for (CCompElement& record : m_Block2)
    {
        record.Set_Number(record.Get_Abund());
    }
    return sum3;
}

// Scales without rounding or clamping: twice the block mass gives C 9.8768 for the default block.
// Unlike CalcComp it does not subtract the mass of block 2 from the target.
double CElementComposition::CalcCompVar(double mass)
{
    const double factor = mass / m_dMonoMass1;
    std::vector<double> numbers;
    for (const CCompElement& record : m_Block1)
    {
        const double number = record.Get_Abund() * factor;
        // Called only for its range check; the truncated result is dropped. Checking all numbers
        // before storing any keeps the records unchanged on a throw.
        TruncatedChecked(number);
        numbers.push_back(number);
    }
    double total = 0.0;
    for (std::size_t i = 0; i < m_Block1.size(); ++i)
    {
        m_Block1[i].Set_Number(numbers[i]);
        total += numbers[i] * m_Block1[i].Get_Mass();
    }
    for (CCompElement& record : m_Block2)
    {
        record.Set_Number(record.Get_Abund());
    }
    return total;
}

void CElementComposition::ResetNumbers()
{
    for (CompElementList* block : {&m_Block1, &m_Block2})
    {
        for (CCompElement& record : *block)
        {
            record.Set_Number(record.Get_Abund());
        }
    }
}

// Covers block 1 only and sorts the member itself, so the order seen through GetBlock1 changes
// too.
std::string CElementComposition::GetCompString(bool showOnes)
{
    SortForText(m_Block1);
    return WriteRecords(m_Block1, showOnes, "%.0f ");
}

// Merges on a copy, leaving both blocks as they are. A symbol found in both is added up: H 83 plus
// a block 2 with H 2 prints as "H 85 ".
std::string CElementComposition::GetCompStringTotal(bool showOnes) const
{
    CompElementList working = m_Block1;
    for (const CCompElement& record : m_Block2)
    {
        const auto it = std::find_if(working.begin(), working.end(), [&](const CCompElement& w) {
            return w.Get_Symbol() == record.Get_Symbol();
        });
        if (it != working.end())
        {
            it->Add_Number(record.Get_Number());
        }
        else
        {
            working.push_back(record);
        }
    }
    SortForText(working);
    return WriteRecords(working, showOnes, " %.0f ");
}

// Leaves the calculated numbers in both blocks. For 1000 with the default block alone the text is
// "C 45 H 83 N 12 O 13 S 0 "; zero counts are written as well.
std::string CElementComposition::GetCompStringForMass(double mass)
{
    CalcComp(mass, false);
    return GetCompStringTotal(true);
}

bool CElementComposition::HasCarbon(const CompElementList& block)
{
    for (const CCompElement& record : block)
    {
        const std::string& s = record.Get_Symbol();
        // Any symbol with the letter C counts (Ca and Cu too), except Co and
        // Cl.
        if (record.Get_Number() > 0.0 && s.find('C') != std::string::npos && s.find("Co") == std::string::npos &&
            s.find("Cl") == std::string::npos)
        {
            return true;
        }
    }
    return false;
}

bool CElementComposition::HillLessElement(const CCompElement& a, const CCompElement& b)
{
    const std::string& x = a.Get_Symbol();
    const std::string& y = b.Get_Symbol();
    // Equal symbols must compare as not less, otherwise C against C would be true both ways and
    // break the strict weak ordering std::sort requires.
    if (x == y)
    {
        return false;
    }
    // C is tested before H, so H against C returns false in the first round; other symbols fall
    // through to the plain comparison.
    for (const char* special : {"C", "H"})
    {
        if (x == special)
        {
            return true;
        }
        if (y == special)
        {
            return false;
        }
    }
    return x < y;
}

bool CElementComposition::SymbolLessElement(const CCompElement& a, const CCompElement& b)
{
    return a.Get_Symbol() < b.Get_Symbol();
}

// Lists block 1 with its parsed counts per unit, not the calculated numbers.
void CElementComposition::Dump(std::ostream& out) const
{
    for (const CCompElement& record : m_Block1)
    {
        out << "Sym " << record.Get_Symbol() << " Mass: " << record.Get_Mass() << " AveMass: " << record.Get_AveMass()
            << " Abund: " << record.Get_Abund() << std::endl;
    }
}

// Returns 1 on success and 601 for a symbol the table does not find; out is written only on
// success.
uint32_t CElementComposition::AtomProperty(const std::string& symbol, double& out,
                                           double (CAtoms::*property)() const) const
{
    if (m_nStatus != 1)
    {
        return m_nStatus;
    }
    const auto atom = m_pTable->FindConstAtom(symbol);
    if (!atom)
    {
        return 601;
    }
    out = ((*atom).*property)();
    return m_nStatus;
}

// Monoisotopic means the lightest isotope here, as in ParseComposition. For boron that is mass 10,
// while the most abundant isotope is 11.
uint32_t CElementComposition::GetAtomMonoMass(const std::string& symbol, double& mass) const
{
    return AtomProperty(symbol, mass, &CAtoms::GetLightestMass);
}

uint32_t CElementComposition::GetAtomMostAbundantMass(const std::string& symbol, double& mass) const
{
    return AtomProperty(symbol, mass, &CAtoms::GetMostAbundantMass);
}

uint32_t CElementComposition::GetAtomAveMass(const std::string& symbol, double& mass) const
{
    return AtomProperty(symbol, mass, &CAtoms::GetAverageMass);
}

uint32_t CElementComposition::GetAtomAveNominalMass(const std::string& symbol, double& mass) const
{
    return AtomProperty(symbol, mass, &CAtoms::GetAverageNominalMass);
}

} // namespace KORU::QOR
