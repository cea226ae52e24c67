/*
 * Rewrites formula tokens in place with the texts of their definitions. Expand sends each marked
 * token through Resolve, which finds the replacement text, and then through MultiplyOut, which
 * folds the token's count into that text. Bracket units recurse: ExpandBracket runs a second
 * expander with the same definitions over the content, and the result serves as the name to look
 * up. SetDefinitions has to come before Expand, since names are looked up during that call.
 */
#include "toolbox/chemistry/FormulaExpander.h"

namespace KORU::SUMFORMULA
{

// One character cannot be both _ and ;, so a match has at least two and Resolve can cut off both
// ends.
bool CFormulaExpander::IsGroupToken(const std::string& s)
{
    return !s.empty() && s.front() == '_' && s.back() == ';';
}

bool CFormulaExpander::IsLabelToken(const std::string& s)
{
    return s.size() == 2 && s[0] == ':';
}

bool CFormulaExpander::HasBrackets(const std::string& s)
{
    return s.find_first_of("[]") != std::string::npos;
}

bool CFormulaExpander::BracketsBalanced(const std::string& s)
{
    long depth = 0;
    for (const char c : s)
    {
        if (c == '[')
        {
            ++depth;
        }
        else if (c == ']' && --depth < 0)
        {
            // Stopping below 0 rejects "][", whose bracket counts alone would match.
            return false;
        }
    }
    return depth == 0;
}

bool CFormulaExpander::Expand()
{
    for (auto& token : m_Tokens)
    {
        if (IsGroupToken(token.first) || HasBrackets(token.first) || IsLabelToken(token.first))
        {
            token.first = Resolve(token.first);
            MultiplyOut(token);
        }
    }
    return true;
}

std::string CFormulaExpander::ToString() const
{
    std::string text;
    for (const auto& [symbol, count] : m_Tokens)
    {
        text += "(" + symbol + ")" + CountText(count);
    }
    return text;
}

std::string CFormulaExpander::Lookup(const std::string& name) const
{
    for (const auto& [defined, replacement] : m_Definitions)
    {
        // The first definition of a name wins over later duplicates.
        if (defined == name)
        {
            return replacement;
        }
    }
    return name;
}

std::string CFormulaExpander::Resolve(const std::string& s) const
{
    if (!BracketsBalanced(s))
    {
        return s;
    }
    std::string name;
    bool bracketUnit = false;
    if (IsGroupToken(s))
    {
        name = s.substr(1, s.size() - 2);
    }
    else if (IsLabelToken(s))
    {
        name = s.substr(1, 1);
    }
    else if (HasBrackets(s))
    {
        name = ExpandBracket(s);
        bracketUnit = true;
    }
    const std::string replacement = Lookup(name);
    if (bracketUnit)
    {
        return "[" + replacement + "]";
    }
    // An unchanged name is taken as undefined and the token keeps its markers: _Ac; stays _Ac; and
    // does not become Ac.
    return replacement == name ? s : replacement;
}

std::string CFormulaExpander::ExpandBracket(const std::string& s) const
{
    std::string copy = s;
    if (copy.size() >= 2 && copy.front() == '[' && copy.back() == ']')
    {
        copy.front() = ' ';
        copy.back() = ' ';
        CFormulaExpander inner(ParseString(copy, ChemicalFormula));
        inner.SetDefinitions(m_Definitions);
        inner.Expand();
        std::string text;
        for (const auto& [symbol, count] : ParseString(inner.ToString(), ChemicalFormula))
        {
            // Symbol, blank, count; nothing between the entries.
            text += symbol + " " + CountText(count);
        }
        copy = text;
    }
    return copy;
}

void CFormulaExpander::MultiplyOut(std::pair<std::string, double>& token) const
{
    if (token.second == 1.0)
    {
        return;
    }
    std::string text;
    for (const auto& [symbol, count] : ParseTokens(token.first, ChemicalFormula))
    {
        // Entries read as C 2, H 3 and O 1 under a token count of 2 go out with 4, 6 and 2.
        text += symbol + CountText(count * token.second);
    }
    token.first = text;
    // The count now sits inside the text; left here as well, ToString would write it a second
    // time.
    token.second = 1.0;
}

} // namespace KORU::SUMFORMULA
