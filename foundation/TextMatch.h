// Glob-style pattern matching and case-insensitive text helpers of the
// foundation. Texts are narrow strings; case is folded character by
// character in the "C" locale (ASCII letters only).
#pragma once

#include <string>

namespace KORU::DRL::GENERIC
{

// True when the whole text matches the pattern. "*" matches any run of
// characters (also none), "?" exactly one character, and a set in square
// brackets one character of the set: "a-z" inside a set is a range when the
// left character is lower than the right one and the right one is not "]"
// (otherwise "-" stands for itself), a leading "!" inverts the set, and a
// "]" right after the "[" (or after the "!") belongs to the set. A "["
// without a closing "]" stands for itself. Every other character matches
// itself, with case.
bool MatchPattern(const std::string& pattern, const std::string& text);

// The position of part in text ignoring case, or -1. An empty part is found
// at 0.
int FindNoCase(const std::string& text, const std::string& part);

bool EqualsNoCase(const std::string& a, const std::string& b);

// The text ends with suffix, ignoring case (an empty suffix always).
bool EndsWithNoCase(const std::string& text, const std::string& suffix);

// The text without the suffix when it ends with it (ignoring case),
// otherwise the text.
std::string StripSuffixNoCase(const std::string& text, const std::string& suffix);

// Every occurrence of find, searched from the left ignoring case, replaced
// by replacement; the search goes on behind each replacement, so a
// replacement is never searched again. An empty find leaves the text as it
// is.
std::string ReplaceNoCase(const std::string& text, const std::string& find, const std::string& replacement);

} // namespace KORU::DRL::GENERIC
