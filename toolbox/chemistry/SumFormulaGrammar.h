// The sum-formula grammar: three regular expressions (chemical formula,
// single-letter code, group sequence) cut formula text into tokens, which
// are then multiplied out over parentheses, collapsed over square-bracket
// units and merged. The parser never throws: what it cannot read is skipped
// or gives an empty list.
#pragma once

#include <boost/regex.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KORU::SUMFORMULA
{

// Symbol and count pairs, and name and replacement-text pairs.
using ElementList = std::vector<std::pair<std::string, double>>;
using DefinitionList = std::vector<std::pair<std::string, std::string>>;

// Formula kinds; any other value parses to an empty formula.
constexpr int32_t ChemicalFormula = 1;
constexpr int32_t SingleLetterCode = 2;
constexpr int32_t GroupSequence = 3;

// The pseudo-symbol that carries the charge while a formula is parsed.
inline const std::string kChargeSymbol = "#z";

// Parentheses nested deeper than this give an empty list, so that hostile
// text cannot exhaust the stack of the recursive resolution.
constexpr std::size_t kMaxParenthesisDepth = 64;

// The three expressions, compiled once (Perl syntax, no flags).
const boost::regex& ChemicalFormulaExpression();
const boost::regex& SingleLetterCodeExpression();
const boost::regex& GroupSequenceExpression();
// The expression of a kind, or nullptr for another kind.
const boost::regex* ExpressionOfKind(int32_t kind);

// Turns the matches of one expression into tokens of an ElementList.
class ICopyPred
{
public:
    virtual ~ICopyPred();
    virtual bool operator()(const boost::smatch& match) = 0;
};

class CopyPredChemicalFormula : public ICopyPred
{
public:
    explicit CopyPredChemicalFormula(ElementList* output);
    bool operator()(const boost::smatch& match) override;

private:
    ElementList* m_pOutput;
    std::vector<std::string> m_vGroups;
};

// Serves the single-letter code and the group sequence.
class CopyPredSingleLetterCode : public ICopyPred
{
public:
    explicit CopyPredSingleLetterCode(ElementList* output);
    bool operator()(const boost::smatch& match) override;

private:
    ElementList* m_pOutput;
};

// Forwards to a shared predicate; handed by value to the grep operation.
class CopyPredicate : public ICopyPred
{
public:
    explicit CopyPredicate(std::shared_ptr<ICopyPred> target) : m_pTarget(std::move(target)) {}
    bool operator()(const boost::smatch& match) override { return (*m_pTarget)(match); }

private:
    std::shared_ptr<ICopyPred> m_pTarget;
};

std::shared_ptr<CopyPredicate> CreateCopyPredicate(int32_t kind, ElementList* output);

ElementList ParseString(const std::string& text, int32_t kind);
ElementList ParseTokens(const std::string& text, int32_t kind = ChemicalFormula);
bool CheckBrackets(const std::string& text);
// Tokens of the text with its spaces removed: plain formula text (element
// symbols, counts and brackets) is cut without the expression, anything
// else by the expression of the kind.
void Tokenize(const std::string& text, ElementList& list, int32_t kind);
// Tokens of space-free text by the expression of the kind alone.
void TokenizeByExpression(const std::string& compact, ElementList& list, int32_t kind);
bool ParseChecked(ElementList& list, const std::string& text);
std::string ToCompactString(const ElementList& list);
bool ReproducesText(const std::string& text, const ElementList& list);

// Removes empty symbols and sums equal symbols: one entry per symbol in
// ascending byte order.
ElementList MergeTokens(const ElementList& tokens);

// A count as text in the stream's default notation where that needs no
// exponent, else plain decimal with shortest round-trip digits, so that the
// grammar reads back every count it wrote.
std::string CountText(double count);

} // namespace KORU::SUMFORMULA
