// Replaces labels (":A"), groups ("_Ac;") and square-bracket units of a
// parsed formula by the formula texts that caller-supplied definitions give
// for their names, each multiplied by its token's count.
#pragma once

#include "toolbox/chemistry/SumFormulaGrammar.h"

#include <string>

namespace KORU::SUMFORMULA
{

class CFormulaExpander
{
public:
    explicit CFormulaExpander(ElementList tokens) : m_Tokens(std::move(tokens)) {}

    void SetDefinitions(const DefinitionList& definitions) { m_Definitions = definitions; }
    // Always true; rewrites the tokens in place.
    bool Expand();
    // "(" symbol ")" count for every token in order.
    std::string ToString() const;
    std::string Resolve(const std::string& symbol) const;
    std::string Lookup(const std::string& name) const;
    std::string ExpandBracket(const std::string& symbol) const;
    void MultiplyOut(std::pair<std::string, double>& token) const;

    const ElementList& GetTokens() const { return m_Tokens; }

    static bool IsGroupToken(const std::string& s);
    static bool IsLabelToken(const std::string& s);
    static bool HasBrackets(const std::string& s);
    static bool BracketsBalanced(const std::string& s);

private:
    DefinitionList m_Definitions;
    ElementList m_Tokens;
};

} // namespace KORU::SUMFORMULA
