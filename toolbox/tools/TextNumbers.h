// Numbers in the text files of the stand-alone readers: the conversions of
// "%lf" and "%d", the scanner of whitespace-separated numbers that the
// column readers read as formatted stream input does, and the bound that a
// count from a text file is checked against before anything is sized.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace KORU::QOR::UNSUPPORTED::TextNumbers
{

// As "%lf": leading whitespace skipped, the longest numeric prefix taken.
// False, with value untouched, when nothing converts or the value is not
// finite (beyond the double range, "inf", "nan"). end, when given,
// receives the position behind the number.
bool ScanDouble(const char* text, double& value, const char** end = nullptr);
// As "%d": leading whitespace, an optional sign and decimal digits. False,
// with value untouched, when nothing converts or the number does not fit
// 32 bits.
bool ScanInt(const char* text, int32_t& value);

// True when the text holds only whitespace (or nothing).
bool IsBlank(std::string_view text);

// The most numbers that bytes characters of text can still hold: each needs
// a character and a separator before it. A count from a file beyond this
// cannot be there, so nothing is sized for it.
inline uint64_t MaxNumbersInText(uint64_t bytes)
{
    return bytes / 2 + bytes % 2;
}

// The numbers of a text, one after the other, as formatted stream input of
// a double reads them: whitespace (blanks, tabs, line ends) separates them
// and the line structure plays no part. A number is a decimal
// floating-point text with an optional sign. A UTF-8 byte-order mark at the
// start of the text is not part of it.
class CNumberScanner
{
public:
    explicit CNumberScanner(std::string_view text);

    // Moves past the leading lines whose first word is not a number (a
    // header such as "mass<tab>intensity") and past blank lines; nothing
    // once a number has been read.
    void SkipHeaderLines();
    // The next number. False at the end of the text and at text that is not
    // a number. A number that reaches the end of the text counts: a last
    // row without its line end is read like any other.
    bool Next(double& value);

private:
    std::string_view m_Text;
    size_t m_Position = 0;
};

// The whole content of the file; false when it cannot be opened or read.
bool ReadWholeText(const std::string& path, std::string& text);

} // namespace KORU::QOR::UNSUPPORTED::TextNumbers
