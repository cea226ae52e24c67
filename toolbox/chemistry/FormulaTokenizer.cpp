// The text toolkit of CParsingTools: normalising a formula into symbol and
// count words, reading those pairs, and multiplying out bracket groups.
#include "platform/NumberText.h"
#include "toolbox/chemistry/ParsingTools.h"
#include "toolbox/chemistry/TextWords.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace KORU::QOR
{

namespace
{

bool IsSymbolStart(char c)
{
    return CParsingTools::IsUpperCase(c) || CParsingTools::IsLabelMark(c) || CParsingTools::IsIsotopeMark(c);
}

// Inserts " 1 " before every symbol start that follows a character of the
// given class.
template <typename Predicate> std::string InsertMissingOnes(const std::string& text, Predicate follows)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // The test looks at the input, not at out, so an inserted 1 cannot influence later
        // positions. With the upper-case predicate "CH 4" becomes "C 1 H 4".
        if (i > 0 && IsSymbolStart(text[i]) && follows(text[i - 1]))
        {
            out += " 1 ";
        }
        out += text[i];
    }
    return out;
}

// The deepest bracket nesting of balanced codes, found in one pass so that
// too deep text is refused before any of it is expanded.
std::size_t MaxNesting(const std::vector<int32_t>& codes)
{
    // For ((A)B) the depth runs 1, 2, 1, 0 and the result is 2.
    std::size_t depth = 0;
    std::size_t deepest = 0;
    for (const int32_t code : codes)
    {
        if (code == CParsingTools::kOpening)
        {
            deepest = std::max(deepest, ++depth);
        }
        else if (code == CParsingTools::kClosing && depth > 0)
        {
            // The depth > 0 test above keeps the unsigned depth from wrapping round on a stray
            // closing bracket.
            --depth;
        }
    }
    return deepest;
}

} // namespace

void CParsingTools::RemoveBlanks(const std::string& input, std::string& out) const
{
    // Building the result aside lets input and out be the same string. Only the space character is
    // dropped; tabs stay.
    std::string result;
    result.reserve(input.size());
    for (const char c : input)
    {
        if (c != ' ')
        {
            result += c;
        }
    }
    out = std::move(result);
}

// Produces alternating symbol and count words, the form ParseFormula relies on. C2H5OH is first
// split at the changes between numbers and the rest into "C 2 H 5 OH", then gets its missing ones
// and ends as "C 2 H 5 O 1 H 1".
void CParsingTools::NormalizeFormula(const std::string& input, std::string& out) const
{
    std::string text;
    RemoveBlanks(input, text);
    if (text.empty())
    {
        out.clear();
        return;
    }
    for (char& c : text)
    {
        // A decimal comma counts as a full stop, so C1,5 means C1.5. This must precede the split,
        // which goes by character class.
        if (c == ',')
        {
            c = '.';
        }
    }
    // Numbers and the rest become separate words; digits after "^" stay
    // with the symbol up to its upper-case letter (^13C is one word).
    std::string split;
    split.reserve(text.size() * 2);
    bool numeric = IsNumberChar(text[0]);
    bool inIsotope = IsIsotopeMark(text[0]);
    split += text[0];
    for (std::size_t i = 1; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inIsotope)
        {
            if (IsUpperCase(c))
            {
                numeric = false;
                inIsotope = false;
            }
        }
        else
        {
            // The mark itself still passes the class test below, so after a count it opens a new
            // word: C2^13C is split into "C 2 ^13C".
            if (IsIsotopeMark(c))
            {
                inIsotope = true;
            }
            if (IsNumberChar(c) != numeric)
            {
                numeric = !numeric;
                split += ' ';
            }
        }
        split += c;
    }
    // Two passes cover both ways a symbol can end without a count: after a lower-case letter, as
    // in NaCl, and after an upper-case one, as in CH.
    split = InsertMissingOnes(split, [](char c) { return IsLowerCase(c); });
    split = InsertMissingOnes(split, [](char c) { return IsUpperCase(c); });
    // The passes above only act in front of a following symbol, so the last one gets its count
    // here. The text is not empty at this point, which back() needs.
    if (!IsNumberChar(split.back()))
    {
        split += " 1";
    }
    out = std::move(split);
}

// Fills two parallel lists, where counts[k] belongs to symbols[k], in order of first appearance.
// CH3CH2OH gives C 2, H 6, O 1. An empty formula succeeds with empty lists.
bool CParsingTools::ParseFormula(const std::string& formula, std::vector<std::string>& symbols,
                                 std::vector<double>& counts) const
{
    symbols.clear();
    counts.clear();
    std::string text;
    NormalizeFormula(formula, text);

    const std::vector<std::string> words = SplitWords(text, " \t\r\n");
    // Stepping by two depends on the words starting with a symbol. A leading number shifts the
    // pairs: 2H becomes "2 H 1", H is then read as a count, and the reading fails.
    for (std::size_t w = 0; w < words.size(); w += 2)
    {
        // A symbol without its count word ends the reading ("^13" alone).
        if (w + 1 >= words.size())
        {
            return false;
        }
        const char* begin = words[w + 1].c_str();
        char* end = nullptr;
        const double count = KORU::PLATFORM::StrtodC(begin, &end);
        // A count that is not a number, not finite or negative ends the
        // reading; the pairs read so far stay.
        if (end == begin || !std::isfinite(count) || count < 0.0)
        {
            return false;
        }
        bool merged = false;
        for (std::size_t k = 0; k < symbols.size(); ++k)
        {
            if (symbols[k] == words[w])
            {
                counts[k] += count;
                merged = true;
                break;
            }
        }
        if (!merged)
        {
            symbols.push_back(words[w]);
            counts.push_back(count);
        }
    }
    return true;
}

// Gives one code per character, so an index into the codes is also an index into the text; the
// splitting and expanding below depend on that. C2(CH2)3 is classed as xx(xxx)n in the letters of
// ClassesToText: only the 3 is a multiplier.
std::vector<int32_t> CParsingTools::ClassifyCharacters(const std::string& text) const
{
    std::vector<int32_t> codes;
    codes.reserve(text.size());
    for (const char c : text)
    {
        if (c == '(')
        {
            codes.push_back(kOpening);
        }
        else if (c == ')')
        {
            codes.push_back(kClosing);
        }
        else if ((c >= '0' && c <= '9') || c == '.')
        {
            codes.push_back(kMultiplier);
        }
        else
        {
            codes.push_back(kPlain);
        }
    }
    // Only the run of digits and full stops directly after a closing
    // bracket stays a multiplier.
    bool afterClosing = false;
    // The first pass marked every digit and full stop as a multiplier; this one turns those that
    // do not follow a closing bracket back into plain characters, since they are counts of
    // symbols.
    for (int32_t& code : codes)
    {
        if (afterClosing && code != kMultiplier)
        {
            afterClosing = false;
        }
        if (code == kClosing)
        {
            afterClosing = true;
        }
        else if (!afterClosing && code == kMultiplier)
        {
            code = kPlain;
        }
    }
    return codes;
}

bool CParsingTools::AreBracketsBalanced(const std::vector<int32_t>& codes) const
{
    long depth = 0;
    for (const int32_t code : codes)
    {
        if (code == kOpening)
        {
            ++depth;
        }
        else if (code == kClosing)
        {
            // A closing bracket before its opening one fails at once, even if the totals would
            // match in the end.
            if (--depth < 0)
            {
                return false;
            }
        }
    }
    return depth == 0;
}

bool CParsingTools::HasOpeningBracket(const std::vector<int32_t>& codes) const
{
    for (const int32_t code : codes)
    {
        if (code == kOpening)
        {
            return true;
        }
    }
    return false;
}

// Leaves only the outermost brackets and their multipliers and turns everything inside into plain
// characters, keeping the length. For ((A)2B)3 the codes ((x)nx)n become (xxxxx)n, so the inner 2
// waits until the inner text is expanded on its own.
std::vector<int32_t> CParsingTools::KeepOuterBrackets(const std::vector<int32_t>& codes) const
{
    std::vector<int32_t> outer;
    outer.reserve(codes.size());
    long depth = 0;
    bool afterOuterClosing = false;
    for (const int32_t code : codes)
    {
        if (code == kOpening)
        {
            ++depth;
            outer.push_back(depth == 1 ? kOpening : kPlain);
            afterOuterClosing = false;
        }
        else if (code == kClosing)
        {
            afterOuterClosing = false;
            if (depth == 1)
            {
                outer.push_back(kClosing);
                afterOuterClosing = true;
                depth = 0;
            }
            else
            {
                outer.push_back(kPlain);
                --depth;
            }
        }
        else if (code == kMultiplier && afterOuterClosing)
        {
            if (depth == 0)
            {
                outer.push_back(kMultiplier);
            }
            else
            {
                outer.push_back(kPlain);
                afterOuterClosing = false;
            }
        }
        else
        {
            outer.push_back(kPlain);
            afterOuterClosing = false;
        }
    }
    return outer;
}

// A marker is the position counted from 1, because 0 means no bracket and a bracket may stand at
// index 0. The search alternates between opening and closing, which matches pairs only on codes
// without nesting, as KeepOuterBrackets gives them. A(B)2 yields 0, 2, 0, 4, 0.
std::vector<int32_t> CParsingTools::MarkBracketPairs(const std::vector<int32_t>& codes) const
{
    std::vector<int32_t> markers;
    markers.reserve(codes.size());
    int32_t lookingFor = kOpening;
    for (std::size_t i = 0; i < codes.size(); ++i)
    {
        if (codes[i] == lookingFor)
        {
            markers.push_back(static_cast<int32_t>(i + 1));
            lookingFor = lookingFor == kOpening ? kClosing : kOpening;
        }
        else
        {
            markers.push_back(0);
        }
    }
    return markers;
}

// Cuts the text before each opening bracket and after each closing one with its multiplier: A(B)2C
// gives A, (B)2 and C. Joined again, the parts give the whole text, so nothing is lost between
// them.
std::vector<std::string> CParsingTools::SplitAtBrackets(const std::string& text, const std::vector<int32_t>& markers,
                                                        const std::vector<int32_t>& codes) const
{
    std::vector<std::string> parts;
    const std::size_t n = std::min({text.size(), markers.size(), codes.size()});
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        // A bracket at the start of a part has nothing before it; cutting there would add an empty
        // part, as at the second bracket of (A)(B).
        if (markers[i] == 0 || i == start)
        {
            continue;
        }
        if (codes[i] == kClosing)
        {
            // Advancing i here also moves the outer loop past the multiplier, so the 12 of (B)12
            // stays with its group.
            while (i + 1 < n && codes[i + 1] == kMultiplier)
            {
                ++i;
            }
            parts.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
        else if (codes[i] == kOpening)
        {
            parts.push_back(text.substr(start, i - start));
            start = i;
        }
    }
    // What follows the last group, or the whole text if there was no group, becomes the final
    // part.
    if (start < text.size())
    {
        parts.push_back(text.substr(start));
    }
    return parts;
}

std::string CParsingTools::JoinTexts(const std::vector<std::string>& parts) const
{
    std::string joined;
    for (const std::string& part : parts)
    {
        joined += part;
    }
    return joined;
}

bool CParsingTools::ExpandGroup(std::string& part) const
{
    return ExpandGroupAt(part, 0);
}

// Replaces one group by its content with the multiplier worked in. A part with brackets has to
// begin with its opening bracket, as SplitAtBrackets delivers it, because the content is taken
// from index 1. A part without brackets stays as it is and counts as success, and on failure the
// part is unchanged.
bool CParsingTools::ExpandGroupAt(std::string& part, std::size_t depth) const
{
    const std::vector<int32_t> codes = KeepOuterBrackets(ClassifyCharacters(part));
    if (!AreBracketsBalanced(codes) || !HasOpeningBracket(codes))
    {
        return true;
    }
    std::size_t close = 1;
    // Inner brackets are already plain in these codes, so the first closing code is the partner of
    // the opening one.
    while (close < codes.size() && codes[close] != kClosing)
    {
        ++close;
    }
    if (close >= codes.size())
    {
        return true;
    }
    std::string inner = part.substr(1, close - 1);
    std::string multiplier;
    if (close + 1 == part.size())
    {
        multiplier = "1";
    }
    else
    {
        for (std::size_t k = close + 1; k < codes.size() && codes[k] == kMultiplier; ++k)
        {
            multiplier += part[k];
        }
    }
    // Inner groups go first because ParseFormula has no notion of brackets. The depth grows by one
    // here, which is what bounds the recursion.
    if (inner.find('(') != std::string::npos && !ExpandBracketsAt(inner, depth + 1))
    {
        return false;
    }
    if (multiplier != "1")
    {
        // The multiplier counts by its integer part: (CH2)2.5 is (CH2)2.
        std::size_t digits = 0;
        while (digits < multiplier.size() && multiplier[digits] >= '0' && multiplier[digits] <= '9')
        {
            ++digits;
        }
        // A multiplier without a leading digit, such as .5, counts as 1.
        const double m = digits > 0 ? KORU::PLATFORM::AtofC(multiplier.substr(0, digits).c_str()) : 1.0;
        std::vector<std::string> symbols;
        std::vector<double> counts;
        // Equal symbols merge before the multiplication: (CH2CH3)2 is read as C 2 and H 5 and goes
        // out with the counts 4 and 10. With the multiplier 1 this step is skipped and the content
        // keeps its spelling.
        if (!ParseFormula(inner, symbols, counts))
        {
            return false;
        }
        std::string expanded;
        for (std::size_t k = 0; k < symbols.size(); ++k)
        {
            expanded += symbols[k];
            expanded += FormatCount(m * counts[k]);
        }
        inner = std::move(expanded);
    }
    part = std::move(inner);
    return true;
}

bool CParsingTools::ExpandParts(std::vector<std::string>& parts) const
{
    for (std::string& part : parts)
    {
        // The parts are rewritten one by one, so after a failure the earlier ones are already
        // expanded.
        if (!ExpandGroupAt(part, 0))
        {
            return false;
        }
    }
    return true;
}

bool CParsingTools::ExpandBrackets(std::string& text) const
{
    return ExpandBracketsAt(text, 0);
}

// Splits the text into groups and the stretches between them, expands each and joins them again.
// CH3(CH2)2OH is cut into CH3, (CH2)2 and OH, and only the middle part changes, to C and H with
// counts 2 and 4. The text is replaced only on success.
bool CParsingTools::ExpandBracketsAt(std::string& text, std::size_t depth) const
{
    const std::vector<int32_t> codes = ClassifyCharacters(text);
    if (!AreBracketsBalanced(codes))
    {
        return false;
    }
    if (!HasOpeningBracket(codes))
    {
        return true;
    }
    // The nesting is scanned only at depth 0, since inner texts cannot nest deeper than the whole.
    // A call that enters through ExpandGroup or ExpandParts arrives here at depth 1 or more, where
    // the depth test alone sets the limit.
    if (depth >= kMaxNestingDepth || (depth == 0 && MaxNesting(codes) > kMaxNestingDepth))
    {
        return false;
    }
    const std::vector<int32_t> outer = KeepOuterBrackets(codes);
    std::vector<std::string> parts = SplitAtBrackets(text, MarkBracketPairs(outer), outer);
    for (std::string& part : parts)
    {
        if (!ExpandGroupAt(part, depth))
        {
            return false;
        }
    }
    text = JoinTexts(parts);
    return true;
}

// On a bracket failure out holds the input without blanks, still unexpanded; for an empty input it
// is not touched. Input made only of blanks is not empty here and succeeds with an empty result.
bool CParsingTools::ExpandFormula(const std::string& input, std::string& out) const
{
    if (input.empty())
    {
        return false;
    }
    RemoveBlanks(input, out);
    // Expanding a copy keeps the blank-free text in out until the expansion has succeeded.
    std::string expanded = out;
    if (!ExpandBrackets(expanded))
    {
        return false;
    }
    out = std::move(expanded);
    return true;
}

std::string CParsingTools::ClassesToText(const std::vector<int32_t>& codes) const
{
    std::string text;
    for (const int32_t code : codes)
    {
        switch (code)
        {
        case kOpening:
            text += '(';
            break;
        case kClosing:
            text += ')';
            break;
        case kMultiplier:
            text += 'n';
            break;
        default:
            text += 'x';
            break;
        }
    }
    return text;
}

// Only the presence of a marker is shown, not its position: 0, 2, 0, 4, 0 becomes 01010.
std::string CParsingTools::MarkersToText(const std::vector<int32_t>& markers) const
{
    std::string text;
    for (const int32_t marker : markers)
    {
        text += marker > 0 ? '1' : '0';
    }
    return text;
}

} // namespace KORU::QOR
