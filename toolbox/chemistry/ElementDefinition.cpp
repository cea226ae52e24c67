/*
 * Turns a definition text into records entirely inside the constructors, so an object is complete
 * once built and is only read afterwards. CElementDefinition picks the reading by the closing
 * characters: a text with } but no > is one isotope list, and everything else goes to
 * CCompositeDefinition. The composite cuts the text between < and > at plus signs, reads a leading
 * fraction from each part and hands parts with braces to CIsotopeDefinition. Failure shows in the
 * results: an isotope list that cannot be read leaves a record of kind 0, and a composite without
 * parts leaves an empty list.
 */
#include "toolbox/chemistry/ElementDefinition.h"

#include "platform/NumberText.h"
#include "toolbox/chemistry/TextWords.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace KORU::QOR
{

namespace
{

// The leading floating-point number of a part and the text after it, as a
// stream would read them; false when the part does not start with one.
bool ReadLeadingNumber(const std::string& part, double& value, std::string& rest)
{
    // Only what a stream reads as a number counts ("nan" or "inf" do not).
    const char first = part.empty() ? '\0' : part[0];
    if (!((first >= '0' && first <= '9') || first == '.' || first == '+' || first == '-'))
    {
        return false;
    }
    const char* begin = part.c_str();
    char* end = nullptr;
    const double parsed = KORU::PLATFORM::StrtodC(begin, &end);
    // An end still at begin means nothing was converted, as for a lone sign. Both outputs are
    // untouched in that case, so a caller's default survives.
    if (end == begin)
    {
        return false;
    }
    value = parsed;
    rest = std::string(end);
    return true;
}

std::string FirstWord(const std::string& text)
{
    const std::vector<std::string> words = SplitWords(text, " \t\r\n");
    return words.empty() ? std::string() : words.front();
}

} // namespace

bool HasAngleForm(const std::string& text)
{
    return text.find('>') != std::string::npos;
}

bool HasBraceForm(const std::string& text)
{
    return text.find('}') != std::string::npos;
}

bool HasAngleAndBraceForm(const std::string& text)
{
    return HasAngleForm(text) && HasBraceForm(text);
}

bool IsPlainPart(const std::string& text)
{
    return !HasAngleForm(text) && !HasBraceForm(text);
}

bool SplitParts(const std::string& text, std::vector<std::string>& parts)
{
    parts.clear();
    for (std::string& part : SplitWords(text, "+"))
    {
        // Only leading blanks go. A part made of blanks alone is dropped, so "A+ +B" gives two
        // parts.
        const std::size_t first = part.find_first_not_of(' ');
        if (first != std::string::npos)
        {
            parts.push_back(part.substr(first));
        }
    }
    return !parts.empty();
}

CIsotopeDefinition::CIsotopeDefinition(std::string text) : m_Text(std::move(text))
{
    const std::size_t open = m_Text.find('{');
    const std::size_t close = m_Text.find('}');
    if (open == std::string::npos || close == std::string::npos || open == close)
    {
        return;
    }
    // A } ahead of the { gives an empty inner text, which holds no comma, so no share is read and
    // the parse fails below.
    const std::string inner = close > open ? m_Text.substr(open + 1, close - open - 1) : std::string();
    std::vector<IsotopeShare> shares;
    double sum = 0.0;
    for (const std::string& piece : SplitWords(inner, ";"))
    {
        const std::size_t comma = piece.find(',');
        if (comma == std::string::npos)
        {
            continue;
        }
        // A mass number that does not fit 32 bits makes the piece one to
        // ignore, like a piece without a comma.
        const std::string head = piece.substr(0, comma);
        // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
        // reject a good piece.
        errno = 0;
        const long massNumber = std::strtol(head.c_str(), nullptr, 10);
        // Where long has 32 bits the two comparisons cannot be true and ERANGE alone catches
        // overflow; where it has 64 bits they guard the cast below.
        if (errno == ERANGE || massNumber < std::numeric_limits<int32_t>::min() ||
            massNumber > std::numeric_limits<int32_t>::max())
        {
            continue;
        }
        IsotopeShare share;
        share.massNumber = static_cast<int32_t>(massNumber);
        share.abundance = KORU::PLATFORM::AtofC(piece.c_str() + comma + 1);
        sum += share.abundance;
        shares.push_back(share);
    }
    // Negative, non-finite or all-zero abundances would bring NaN or
    // negative abundances into a table: the parse fails.
    bool usable = !shares.empty() && std::isfinite(sum) && sum > 0.0;
    for (const IsotopeShare& share : shares)
    {
        // A good sum does not prove good shares: 2 and -1 sum to 1, so each one is tested as well.
        usable = usable && std::isfinite(share.abundance) && share.abundance >= 0.0;
    }
    if (!usable)
    {
        return;
    }
    for (IsotopeShare& share : shares)
    {
        // The text may use any scale: C{12,90;13,10} has the sum 100 and is stored as 0.9 and 0.1.
        share.abundance /= sum;
    }
    // The record is filled only after the checks, so a failed parse leaves it with kind 0 and an
    // empty name.
    m_Record.name = m_Text.substr(0, open);
    m_Record.kind = ElementDefinitionRecord::kIsotopeList;
    m_Record.isotopes = std::move(shares);
    m_bParsed = true;
}

CCompositeDefinition::CCompositeDefinition(std::string text) : CDefinitionRecords(std::move(text))
{
    const std::size_t open = m_Text.find('<');
    const std::size_t close = m_Text.find('>');
    if (open == std::string::npos || close == std::string::npos || open >= close)
    {
        return;
    }
    std::vector<std::string> parts;
    // The result can be ignored: without parts the loop does not run and the list stays empty,
    // which IsParsed reports.
    SplitParts(m_Text.substr(open + 1, close - open - 1), parts);
    for (const std::string& part : parts)
    {
        // The inner text stops at the first >, so no part contains one and this test comes down to
        // whether the part has a }.
        if (IsPlainPart(part))
        {
            ElementDefinitionRecord record;
            record.kind = ElementDefinitionRecord::kPlainElement;
            double fraction = 1.0;
            std::string rest;
            if (ReadLeadingNumber(part, fraction, rest))
            {
                record.fraction = fraction;
                record.name = FirstWord(rest);
            }
            m_Records.push_back(record);
        }
        else if (HasBraceForm(part))
        {
            double fraction = 1.0;
            std::string rest;
            std::string word;
            if (ReadLeadingNumber(part, fraction, rest))
            {
                word = FirstWord(rest);
            }
            else
            {
                fraction = 1.0;
            }
            if (word.empty())
            {
                // A part without a leading number is itself the isotope text, with fraction 1;
                // 0.5N{14,1} instead gives fraction 0.5 and the word N{14,1}.
                word = part;
            }
            // GetRecord returns a reference into a temporary, so the record is copied here. A
            // failed isotope list is added too, with kind 0, so a non-empty list does not prove
            // that each record was read.
            ElementDefinitionRecord record = CIsotopeDefinition(word).GetRecord();
            record.fraction = fraction;
            m_Records.push_back(record);
        }
    }
}

CElementDefinition::CElementDefinition(std::string text) : CDefinitionRecords(std::move(text))
{
    // The > is tested first because a composite may contain braces of its own.
    if (!HasAngleForm(m_Text) && HasBraceForm(m_Text))
    {
        m_Records.push_back(CIsotopeDefinition(m_Text).GetRecord());
    }
    else
    {
        m_Records = CCompositeDefinition(m_Text).GetRecords();
    }
}

} // namespace KORU::QOR
