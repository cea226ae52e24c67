// Fuzz entry point of the parameter-line parser that the folder formats'
// files share: the input is a parameter text ("acqus", "procs" or a
// JCAMP-DX header). A byte-order mark is dropped, the text is cut into
// lines, and every line is read for a real, an integer and a text key,
// with the key taken from the line itself as well as fixed ones; the text is
// also written as a file and read back whole. The parser reports statuses
// and never throws; it must never read out of bounds, convert a value its
// target cannot hold, hang or crash.
//
// Built as a libFuzzer program (fuzz_parameter_lines) when the compiler is
// clang. The test suite runs the same entry over a seed corpus of the
// parameter tests' lines (test_parameter_lines_fuzz_seeds).
#include "foundation/ParameterLines.h"
#include "foundation/RawDataFiles.h"
#include "tests/support/ScratchDir.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{

using namespace KORU::DRL::GENERIC;

void ReadLine(const std::string& line)
{
    double real = 0.0;
    int32_t integer = 0;
    std::string text;
    for (const char* key : {"##$TD=", "##$NC_proc=", "##$ID=", "##"})
    {
        ReadParameterReal(line, key, real);
        ReadParameterInteger(line, key, integer);
        ReadParameterText(line, key, text);
    }
    // The line's own text before its "=" as the key, so that every line
    // with one has a key that matches.
    const size_t equals = line.find('=');
    if (equals != std::string::npos)
    {
        const std::string key = line.substr(0, equals + 1);
        ReadParameterReal(line, key, real);
        ReadParameterInteger(line, key, integer);
        ReadParameterText(line, key, text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const KORU::TEST::CScratchDir dir("parameterfuzz");
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string read;
    const bool readBack = ReadTextFile(dir.Write("procs", text), read).Ok();
    DropByteOrderMark(text);
    // The file reads back as the text less its byte-order mark.
    if (!readBack || read != text)
    {
        std::abort();
    }
    size_t position = 0;
    std::string_view line;
    size_t lines = 0;
    while (NextTextLine(text, position, line))
    {
        // Every line moves the position on, so the loop ends.
        if (++lines > text.size())
        {
            std::abort();
        }
        ReadLine(std::string(line));
    }
    return 0;
}
