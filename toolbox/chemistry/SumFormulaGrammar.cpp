#include "toolbox/chemistry/SumFormulaGrammar.h"

#include "platform/NumberText.h"
#include "toolbox/chemistry/ParsingTools.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <limits>
#include <stdexcept>

namespace KORU::SUMFORMULA
{

namespace
{

// The fourteen pieces, character for character.
const std::string kAlternation = "|";
const std::string kOpenParenthesis = "\\(";
const std::string kCloseParenthesis = "\\)";
const std::string kOpenBracket = "\\[";
const std::string kCloseBracket = "\\]";
const std::string kNumber = "(\\d{0,}\\.{0,1}\\d{0,})";
const std::string kIsotopePrefix = "(\\^\\d{1,}){0,1}";
const std::string kElement = "([\\*,\\#,\\',\\`,\\@]{0,1}[A-Z][a-z]{0,1})";
const std::string kCharge = "(\\^\\d{1,}[+-]){0,1}";
const std::string kGroup = "(_[^_;<>\\{\\}]*?;)";
const std::string kLetter = "([A-Z, a-z])";
const std::string kLabel = "(\\:[A-Z, a-z])";
const std::string kBraceAnnotation = "(\\{[^_;<>\\{\\}]*?\\}){0,1}";
const std::string kAngleAnnotation = "(<.*?>)";

const std::string kParenthesisAlternative =
    "(" + kOpenParenthesis + ")" + kAlternation + "((" + kCloseParenthesis + ")" + kNumber + ")";
const std::string kBracketAlternative =
    "(" + kOpenBracket + ")" + kAlternation + "((" + kCloseBracket + ")" + kNumber + ")";
const std::string kElementAlternative = "(" + kIsotopePrefix + kElement + kNumber + ")";
const std::string kLetterAlternative = "(" + kLetter + kNumber + ")";
const std::string kGroupAlternative = "(" + kGroup + kNumber + ")";
const std::string kLabelAlternative = "(" + kLabel + kNumber + ")";
const std::string kAngleAlternative = "(" + kAngleAnnotation + kNumber + ")";
const std::string kBraceAlternative = "(" + kBraceAnnotation + kNumber + ")";
const std::string kChargeAlternative = "(" + kCharge + ")";

double CountOf(const std::string& text)
{
    return KORU::PLATFORM::AtofC(text.c_str());
}

// Digit runs this short are exact integers when read digit by digit, the
// value strtod gives them.
constexpr std::size_t kMaxExactDigits = 15;

// The count of text[begin, end): a short digit run read in place, any other
// number (a fraction) by strtod.
double CountOf(const std::string& text, std::size_t begin, std::size_t end)
{
    if (end - begin <= kMaxExactDigits)
    {
        double count = 0.0;
        std::size_t i = begin;
        for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i)
        {
            count = count * 10.0 + static_cast<double>(text[i] - '0');
        }
        if (i == end)
        {
            return count;
        }
    }
    return CountOf(text.substr(begin, end - begin));
}

// The charge token of a charge text such as "^2+": 1, negated by "-",
// multiplied by every digit run. Empty when a run or the product leaves the
// signed 32-bit range.
bool ChargeOf(const std::string& text, double& charge)
{
    int64_t value = 1;
    std::size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (c == '^' || c == '+')
        {
            ++i;
            continue;
        }
        if (c == '-')
        {
            value = -value;
            ++i;
            continue;
        }
        std::size_t end = i;
        int64_t run = 0;
        while (end < text.size() && text[end] != '^' && text[end] != '+' && text[end] != '-')
        {
            if (text[end] < '0' || text[end] > '9')
            {
                return false;
            }
            run = run * 10 + (text[end] - '0');
            if (run > std::numeric_limits<int32_t>::max())
            {
                return false;
            }
            ++end;
        }
        value *= run;
        if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        {
            return false;
        }
        i = end;
    }
    charge = static_cast<double>(value);
    return true;
}

bool Matched(const boost::smatch& match, int group)
{
    return match[group].matched && match[group].length() > 0;
}

void AppendCharge(ElementList& output, const std::string& text)
{
    double charge = 0.0;
    if (ChargeOf(text, charge))
    {
        output.emplace_back(kChargeSymbol, charge);
    }
}

// Clears a token to the placeholder form that merging drops.
void Clear(std::pair<std::string, double>& token, double count)
{
    token.first.clear();
    token.second = count;
}

// Collapses the square-bracket unit that starts at token s into one token;
// returns the index of its last token.
std::size_t CollapseBracketUnit(ElementList& tokens, std::size_t s)
{
    double factor = 1.0;
    std::string buffer;
    std::size_t i = s;
    for (; i < tokens.size(); ++i)
    {
        auto& token = tokens[i];
        if (token.first.empty())
        {
            continue;
        }
        const char first = token.first[0];
        buffer += token.first;
        if (first != '(' && first != '[' && first != ']')
        {
            buffer += CountText(token.second);
        }
        if (first == ']')
        {
            factor = token.second;
        }
        Clear(token, 0.0);
        if (first == ']')
        {
            break;
        }
    }
    tokens[s] = {buffer, factor};
    return i;
}

// Resolves the parentheses from token start; returns the index at which the
// enclosing level goes on. False when the nesting is too deep.
bool ResolveParentheses(ElementList& tokens, std::size_t start, std::size_t depth, std::size_t& resume)
{
    if (depth > kMaxParenthesisDepth)
    {
        return false;
    }
    std::size_t i = start;
    while (i < tokens.size())
    {
        const std::string& symbol = tokens[i].first;
        if (symbol == "[")
        {
            i = CollapseBracketUnit(tokens, i) + 1;
            continue;
        }
        if (!symbol.empty() && symbol[0] == '(')
        {
            if (i == start)
            {
                tokens[i].first.clear();
                ++i;
                continue;
            }
            std::size_t next = i;
            if (!ResolveParentheses(tokens, i, depth + 1, next))
            {
                return false;
            }
            i = next + 1;
            continue;
        }
        if (!symbol.empty() && symbol[0] == ')')
        {
            const double factor = tokens[i].second;
            for (std::size_t k = start; k <= i; ++k)
            {
                tokens[k].second *= factor;
            }
            Clear(tokens[start], 1.0);
            Clear(tokens[i], 1.0);
            resume = i;
            return true;
        }
        ++i;
    }
    resume = tokens.size();
    return true;
}

// The characters of plain formula texts: element symbols, counts, round and
// square brackets. On such text every alternative of the chemical-formula
// expression but the brackets, the element and the bare number fails, so
// its matches are cut here by hand, match for match as the expression's
// grep finds them (see TokenizePlainFormula). Other text goes through the
// expression.
bool IsPlainFormulaText(const std::string& text)
{
    for (const char c : text)
    {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '(' || c == ')' || c == '[' || c == ']';
        if (!plain)
        {
            return false;
        }
    }
    return true;
}

// The end of the number \d*\.?\d* that starts at i (greedy).
std::size_t NumberEnd(const std::string& text, std::size_t i)
{
    const auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    while (digit(i))
    {
        ++i;
    }
    if (i < text.size() && text[i] == '.')
    {
        ++i;
    }
    while (digit(i))
    {
        ++i;
    }
    return i;
}

// The tokens of plain formula text, as the copy predicate makes them from
// the expression's matches: "(" and "[", ")" and "]" with their number, an
// element [A-Z][a-z]? with its number, a bare number that sets the count of
// the last token (or, with no token yet, an empty one), and an empty match
// (an empty token) at any other character, after which the search moves on
// by one character. Empty tokens matter: a number after one sets its count,
// not that of the element before.
void TokenizePlainFormula(const std::string& text, ElementList& out)
{
    if (text.empty())
    {
        // The grep finds the one empty match of the empty text.
        out.emplace_back(std::string(), 1.0);
        return;
    }
    std::size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (c == '(' || c == '[')
        {
            out.emplace_back(std::string(1, c), 1.0);
            ++i;
            continue;
        }
        if (c == ')' || c == ']' || (c >= 'A' && c <= 'Z'))
        {
            std::size_t symbolEnd = i + 1;
            if (c >= 'A' && c <= 'Z' && symbolEnd < text.size() && text[symbolEnd] >= 'a' && text[symbolEnd] <= 'z')
            {
                ++symbolEnd;
            }
            const std::size_t end = NumberEnd(text, symbolEnd);
            const double count = end > symbolEnd ? CountOf(text, symbolEnd, end) : 1.0;
            out.emplace_back(text.substr(i, symbolEnd - i), count);
            i = end;
            continue;
        }
        const std::size_t end = NumberEnd(text, i);
        if (end > i)
        {
            if (out.empty())
            {
                out.emplace_back(std::string(), 1.0);
            }
            else
            {
                out.back().second = CountOf(text, i, end);
            }
            i = end;
            continue;
        }
        // A lower-case letter that no element took: an empty match. After
        // an empty match at the last character the grep finds one more at
        // the end of the text.
        out.emplace_back(std::string(), 1.0);
        ++i;
        if (i == text.size())
        {
            out.emplace_back(std::string(), 1.0);
        }
    }
}

} // namespace

const boost::regex& ChemicalFormulaExpression()
{
    static const boost::regex expression(kParenthesisAlternative + kAlternation + kBracketAlternative + kAlternation +
                                         kElementAlternative + kAlternation + kGroupAlternative + kAlternation +
                                         kLabelAlternative + kAlternation + kAngleAlternative + kAlternation +
                                         kBraceAlternative + kAlternation + kChargeAlternative);
    return expression;
}

const boost::regex& SingleLetterCodeExpression()
{
    static const boost::regex expression(kParenthesisAlternative + kAlternation + kBracketAlternative + kAlternation +
                                         kLetterAlternative + kAlternation + kChargeAlternative);
    return expression;
}

const boost::regex& GroupSequenceExpression()
{
    static const boost::regex expression(kParenthesisAlternative + kAlternation + kBracketAlternative + kAlternation +
                                         kGroupAlternative + kAlternation + kChargeAlternative);
    return expression;
}

const boost::regex* ExpressionOfKind(int32_t kind)
{
    switch (kind)
    {
    case ChemicalFormula:
        return &ChemicalFormulaExpression();
    case SingleLetterCode:
        return &SingleLetterCodeExpression();
    case GroupSequence:
        return &GroupSequenceExpression();
    default:
        return nullptr;
    }
}

ICopyPred::~ICopyPred() = default;

CopyPredChemicalFormula::CopyPredChemicalFormula(ElementList* output) : m_pOutput(output), m_vGroups(50) {}

bool CopyPredChemicalFormula::operator()(const boost::smatch& match)
{
    for (std::size_t g = 0; g < m_vGroups.size(); ++g)
    {
        const int group = static_cast<int>(g);
        m_vGroups[g] = group < static_cast<int>(match.size()) && match[group].matched ? match[group].str() : "";
    }
    const auto& g = m_vGroups;
    ElementList& out = *m_pOutput;
    std::pair<std::string, double> token{"", 1.0};
    if (Matched(match, 1))
    {
        token.first = "(";
    }
    else if (Matched(match, 2))
    {
        token.first = ")";
        if (!g[4].empty())
        {
            token.second = CountOf(g[4]);
        }
    }
    else if (Matched(match, 5))
    {
        token.first = "[";
    }
    else if (Matched(match, 6))
    {
        token.first = "]";
        if (!g[8].empty())
        {
            token.second = CountOf(g[8]);
        }
    }
    else if (Matched(match, 9))
    {
        token.first = g[10] + g[11];
        if (!g[12].empty())
        {
            token.second = CountOf(g[12]);
        }
    }
    else if (Matched(match, 13))
    {
        token.first = g[14];
        if (!g[15].empty())
        {
            token.second = CountOf(g[15]);
        }
    }
    else if (Matched(match, 16))
    {
        token.first = g[17];
        if (!g[18].empty())
        {
            token.second = CountOf(g[18]);
        }
    }
    else if (Matched(match, 19) || Matched(match, 22))
    {
        // An annotation, or a number standing right after a finished
        // token, belongs to the last token.
        const bool angle = Matched(match, 19);
        const std::string& annotation = angle ? g[20] : g[23];
        const std::string& number = angle ? g[21] : g[24];
        if (!out.empty())
        {
            out.back().first += annotation;
            if (!number.empty())
            {
                out.back().second = CountOf(number);
            }
            return true;
        }
    }
    else if (Matched(match, 25))
    {
        AppendCharge(out, g[26]);
        return true;
    }
    out.push_back(std::move(token));
    return true;
}

CopyPredSingleLetterCode::CopyPredSingleLetterCode(ElementList* output) : m_pOutput(output) {}

bool CopyPredSingleLetterCode::operator()(const boost::smatch& match)
{
    ElementList& out = *m_pOutput;
    std::pair<std::string, double> token{"", 1.0};
    const auto text = [&](int group) { return match[group].matched ? match[group].str() : std::string(); };
    if (Matched(match, 1))
    {
        token.first = "(";
    }
    else if (Matched(match, 2))
    {
        token.first = ")";
        if (Matched(match, 4))
        {
            token.second = CountOf(text(4));
        }
    }
    else if (Matched(match, 5))
    {
        token.first = "[";
    }
    else if (Matched(match, 6))
    {
        token.first = "]";
        if (Matched(match, 8))
        {
            token.second = CountOf(text(8));
        }
    }
    else if (Matched(match, 9))
    {
        const std::string name = text(10);
        token.first = name.size() == 1 ? ":" + name : name;
        if (Matched(match, 11))
        {
            token.second = CountOf(text(11));
        }
    }
    else if (Matched(match, 12))
    {
        AppendCharge(out, text(13));
        return true;
    }
    out.push_back(std::move(token));
    return true;
}

std::shared_ptr<CopyPredicate> CreateCopyPredicate(int32_t kind, ElementList* output)
{
    switch (kind)
    {
    case ChemicalFormula:
        return std::make_shared<CopyPredicate>(std::make_shared<CopyPredChemicalFormula>(output));
    case SingleLetterCode:
    case GroupSequence:
        return std::make_shared<CopyPredicate>(std::make_shared<CopyPredSingleLetterCode>(output));
    default:
        return nullptr;
    }
}

bool CheckBrackets(const std::string& text)
{
    // Square brackets never nest and never close before they open; round
    // ones come in equal numbers. One pass: text without brackets of a kind
    // passes that kind's check.
    long depth = 0;
    std::size_t opening = 0;
    std::size_t closing = 0;
    for (const char c : text)
    {
        if (c == '[')
        {
            if (++depth >= 2)
            {
                return false;
            }
        }
        else if (c == ']')
        {
            if (--depth < 0)
            {
                return false;
            }
        }
        else
        {
            opening += c == '(' ? 1u : 0u;
            closing += c == ')' ? 1u : 0u;
        }
    }
    return opening == closing;
}

void Tokenize(const std::string& text, ElementList& list, int32_t kind)
{
    if (text.find(' ') == std::string::npos)
    {
        if (kind == ChemicalFormula && IsPlainFormulaText(text))
        {
            TokenizePlainFormula(text, list);
            return;
        }
        TokenizeByExpression(text, list, kind);
        return;
    }
    std::string compact;
    compact.reserve(text.size());
    for (const char c : text)
    {
        if (c != ' ')
        {
            compact += c;
        }
    }
    if (kind == ChemicalFormula && IsPlainFormulaText(compact))
    {
        TokenizePlainFormula(compact, list);
        return;
    }
    TokenizeByExpression(compact, list, kind);
}

void TokenizeByExpression(const std::string& compact, ElementList& list, int32_t kind)
{
    const boost::regex* expression = ExpressionOfKind(kind);
    const std::shared_ptr<CopyPredicate> predicate = CreateCopyPredicate(kind, &list);
    if (expression == nullptr || !predicate)
    {
        return;
    }
    // The grep retries an empty match at the same place requiring a
    // non-empty one (match_not_null | match_continuous), and moves on by one
    // character when that fails.
    // Matching that exceeds the regex library's complexity bound (hostile
    // text such as a long run of "<") raises an error there; the parser
    // never throws, so such text gives no tokens.
    try
    {
        boost::regex_grep([&predicate](const boost::smatch& match) { return (*predicate)(match); },
                          compact.cbegin(), compact.cend(), *expression);
    }
    catch (const std::runtime_error&)
    {
        list.clear();
    }
}

// Token lists up to this size are sorted by insertion, without the buffer
// a stable sort allocates.
constexpr std::size_t kInsertionSortSize = 32;

ElementList MergeTokens(const ElementList& tokens)
{
    // A stable sort by symbol keeps each symbol's counts in token order, so
    // the sums (from 0.0, as a map's fresh entry) are those of adding them
    // one by one.
    using Token = std::pair<std::string, double>;
    std::size_t symbols = 0;
    for (const auto& token : tokens)
    {
        symbols += token.first.empty() ? 0u : 1u;
    }
    // Short lists are sorted on the stack, by insertion.
    std::array<const Token*, kInsertionSortSize> shortList{};
    std::vector<const Token*> longList;
    if (symbols > kInsertionSortSize)
    {
        longList.resize(symbols);
    }
    const std::span<const Token*> sorted = symbols > kInsertionSortSize
                                               ? std::span<const Token*>(longList)
                                               : std::span<const Token*>(shortList.data(), symbols);
    std::size_t next = 0;
    for (const auto& token : tokens)
    {
        if (!token.first.empty())
        {
            sorted[next++] = &token;
        }
    }
    const auto bySymbol = [](const Token* a, const Token* b) { return a->first < b->first; };
    if (symbols <= kInsertionSortSize)
    {
        // Stable: an entry moves only past greater symbols.
        for (std::size_t k = 1; k < sorted.size(); ++k)
        {
            const Token* moved = sorted[k];
            std::size_t j = k;
            for (; j > 0 && bySymbol(moved, sorted[j - 1]); --j)
            {
                sorted[j] = sorted[j - 1];
            }
            sorted[j] = moved;
        }
    }
    else
    {
        std::stable_sort(sorted.begin(), sorted.end(), bySymbol);
    }
    ElementList merged;
    merged.reserve(symbols);
    for (const Token* token : sorted)
    {
        if (merged.empty() || merged.back().first != token->first)
        {
            merged.emplace_back(token->first, 0.0);
        }
        merged.back().second += token->second;
    }
    return merged;
}

ElementList ParseTokens(const std::string& text, int32_t kind)
{
    if (!CheckBrackets(text))
    {
        return {};
    }
    ElementList tokens;
    // Every token takes at least one character, but for the empty ones at
    // the end and the one in front: one allocation.
    tokens.reserve(text.size() + 3);
    Tokenize(text, tokens, kind);
    tokens.insert(tokens.begin(), {"", 1.0});
    std::size_t resume = 0;
    if (!ResolveParentheses(tokens, 0, 0, resume))
    {
        return {};
    }
    return MergeTokens(tokens);
}

ElementList ParseString(const std::string& text, int32_t kind)
{
    // ParseTokens has merged already: a second merge would change nothing.
    return ParseTokens(text, kind);
}

bool ParseChecked(ElementList& list, const std::string& text)
{
    if (!CheckBrackets(text))
    {
        return false;
    }
    list = ParseTokens(text, ChemicalFormula);
    return true;
}

std::string CountText(double count)
{
    return KORU::QOR::CParsingTools::FormatCount(count);
}

std::string ToCompactString(const ElementList& list)
{
    std::string text;
    for (const auto& [symbol, count] : list)
    {
        text += symbol + CountText(count);
    }
    return text;
}

bool ReproducesText(const std::string& text, const ElementList& list)
{
    std::string joined;
    for (const auto& entry : list)
    {
        joined += entry.first;
    }
    const auto withoutSpaces = [](std::string s) {
        std::string out;
        for (const char c : s)
        {
            if (c != ' ')
            {
                out += c;
            }
        }
        return out;
    };
    return withoutSpaces(text) == withoutSpaces(joined);
}

} // namespace KORU::SUMFORMULA
