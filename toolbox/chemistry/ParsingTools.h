// Character classes of formula text and a small text toolkit for sum
// formulas: blank-separated symbol and count pairs, and bracket groups
// multiplied out (Fe2(SO4)3 becomes Fe2S3O12). Works on text only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CParsingTools
{
public:
    // Character class codes of the bracket toolkit.
    static constexpr int32_t kPlain = 1;
    static constexpr int32_t kOpening = 2;
    static constexpr int32_t kClosing = 4;
    static constexpr int32_t kMultiplier = 8;

    // Bracket groups nested deeper than this are refused, so that hostile
    // text cannot exhaust the stack of the recursive expansion.
    static constexpr std::size_t kMaxNestingDepth = 64;

    CParsingTools() = default;
    CParsingTools(const CParsingTools&) = default;
    CParsingTools& operator=(const CParsingTools&) = default;
    virtual ~CParsingTools();

    // Only ASCII letters count as letters; bytes above 127 are in no class.
    static bool IsLowerCase(char c) { return c >= 'a' && c <= 'z'; }
    static bool IsUpperCase(char c) { return c >= 'A' && c <= 'Z'; }
    static bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == ',' || c == '.'; }
    static bool IsLabelMark(char c) { return c == '#' || c == '\'' || c == '*' || c == '@' || c == '`'; }
    static bool IsIsotopeMark(char c) { return c == '^'; }

    // C, Ca, #C, ^13C, ^13Ca are well-formed; CO, C13, ^C, C^13, C- are not.
    static bool IsWellFormedAtomSymbol(const std::string& symbol);

    // Entry point of the toolkit: false for empty input or unbalanced
    // brackets; out is the input without blanks, expanded on success.
    bool ExpandFormula(const std::string& input, std::string& out) const;
    bool ExpandBrackets(std::string& text) const;
    // Expands one part; false when an inner formula does not parse or the
    // nesting is too deep (the part is then unchanged).
    bool ExpandGroup(std::string& part) const;
    bool ExpandParts(std::vector<std::string>& parts) const;

    std::vector<int32_t> ClassifyCharacters(const std::string& text) const;
    std::vector<int32_t> KeepOuterBrackets(const std::vector<int32_t>& codes) const;
    std::vector<int32_t> MarkBracketPairs(const std::vector<int32_t>& codes) const;
    bool AreBracketsBalanced(const std::vector<int32_t>& codes) const;
    bool HasOpeningBracket(const std::vector<int32_t>& codes) const;
    std::vector<std::string> SplitAtBrackets(const std::string& text, const std::vector<int32_t>& markers,
                                             const std::vector<int32_t>& codes) const;
    std::string JoinTexts(const std::vector<std::string>& parts) const;

    void RemoveBlanks(const std::string& input, std::string& out) const;
    void NormalizeFormula(const std::string& input, std::string& out) const;
    // Reads symbol and count pairs, summing repeated symbols; false for a
    // count that is missing, not a number or negative (the pairs read so
    // far stay).
    bool ParseFormula(const std::string& formula, std::vector<std::string>& symbols,
                      std::vector<double>& counts) const;

    std::string ClassesToText(const std::vector<int32_t>& codes) const;
    std::string MarkersToText(const std::vector<int32_t>& markers) const;

    // A count as plain decimal text: 6 significant digits for counts from
    // 1e-4 up to 1e6 (so 2.0 is "2"), shortest round-trip digits without
    // an exponent outside that range, so that the text reads back.
    static std::string FormatCount(double count);

private:
    bool ExpandBracketsAt(std::string& text, std::size_t depth) const;
    bool ExpandGroupAt(std::string& part, std::size_t depth) const;
};

} // namespace KORU::QOR
