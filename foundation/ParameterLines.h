// The line rules of the text parameter files of folder data sets ("acqus",
// "procs") and of JCAMP-DX headers: lines such as "##$TD= 1000".
//
// A key matches when its text occurs anywhere in a line; the value is the
// text after the line's first "=" (for texts: after the line's first "<"
// when the line holds one, keeping the closing ">"); numbers convert as
// atof does (the longest numeric prefix after leading blanks, 0 without
// digits); integers are the real value truncated toward zero and must lie
// in the 32-bit range. Lines end at a line feed, and one carriage return
// before it is not part of the line.
//
// The readers report a status and never throw: the TORVE format turns a
// refused value into its own exception, the toolbox's readers into their
// status codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace KORU::DRL::GENERIC
{

enum class ParameterValue
{
    // The key does not occur in the line, or the line holds no "=" (for
    // texts: neither "<" nor "="): the target is left alone.
    Absent,
    // The value is stored in the target.
    Found,
    // An integer key whose value lies outside the 32-bit range or is not a
    // number: the target is left alone.
    OutOfRange
};

ParameterValue ReadParameterReal(const std::string& line, const std::string& key, double& value);
ParameterValue ReadParameterInteger(const std::string& line, const std::string& key, int32_t& value);
ParameterValue ReadParameterText(const std::string& line, const std::string& key, std::string& value);

// The next line of the text, starting at position: the characters up to the
// next line feed (or the end of the text) without one carriage return before
// it; position moves behind the line feed. False, with nothing changed, when
// position is at the end of the text, so a text that ends with a line feed
// has no empty last line.
bool NextTextLine(std::string_view text, size_t& position, std::string_view& line);

// Removes a UTF-8 byte-order mark from the start of the text, which editors
// and spreadsheet exports put before the first character; true when there
// was one.
bool DropByteOrderMark(std::string& text);

// Calls read with every line of the text, in order.
template <class Reader> void ForEachTextLine(std::string_view text, Reader&& read)
{
    size_t position = 0;
    std::string_view line;
    while (NextTextLine(text, position, line))
    {
        read(std::string(line));
    }
}

} // namespace KORU::DRL::GENERIC
