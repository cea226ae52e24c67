// Runs the TORVE reader's fuzz entry point over a seed corpus: raw and
// processed spectrum folders with every kind of calibration, each cut at
// every length, every byte inverted, and every parameter's value replaced
// by texts that no integer or calibration can take (not a number,
// infinite, beyond the 32-bit range, huge). Under the sanitizers of the
// test build any out-of-bounds read, overflow or conversion that its
// target cannot hold fails the program; the entry must return for every
// input.
#include "fuzz/TorveFuzzInput.h"
#include "tests/formats/torve/TorveTestSupport.h"
#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace KORU::TEST::TORVE
{
namespace
{

using Bytes = std::vector<uint8_t>;

void RunEntry(const Bytes& input)
{
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
}

void RunEntry(const TorveFuzzFiles& files)
{
    RunEntry(TorveFuzzInput(files));
}

std::string LinearCalibratorLine()
{
    return "##$QORCal= " + CalibratorText(LinearFacade()) + "\n";
}

std::vector<TorveFuzzFiles> SeedFiles()
{
    const std::string fid = DataBytes(Ramp(8, -3, 1000));
    return {
        {false, TofAcqus(8, TofConstants()), "", fid},
        {false, "##$TD= 8\n##$BYTORDA= 0\n" + LinearCalibratorLine(), "", fid},
        {false,
         "##$TD= 8\n##$ML1= 1e8\n##$ML2= 2e7\n##$ML3= 0\n##$Calmet= 1\n##$DM= 1\n##$FR_low= 1e5\n##$SW_h= "
         "1e6\n",
         "", fid},
        {false, "##$TD= 16\n##$DW= 0.5\n", "", fid},
        {true, TofAcqus(8, TofConstants()),
         "##$SI= 8\n##$NC_proc= 3\n##$TILT= yes\n##$BYTORDP= 0\n##$DM= 0\n", fid},
        {true, "##$TD= 8\n", "##$SI= 4\n##$NC_proc= -1100\n", fid},
    };
}

std::vector<Bytes> Seeds()
{
    std::vector<Bytes> seeds;
    for (const TorveFuzzFiles& files : SeedFiles())
    {
        seeds.push_back(TorveFuzzInput(files));
    }
    return seeds;
}

TEST(TorveDamageTest, SeedsAndTinyInputs)
{
    RunEntry(Bytes{});
    RunEntry(Bytes{0});
    RunEntry(Bytes{1});
    RunEntry(Bytes(9, 0));
    for (const Bytes& seed : Seeds())
    {
        RunEntry(seed);
    }
    KORU::TEST::KeepFuzzSeeds("torve", Seeds());
}

TEST(TorveDamageTest, EveryCutAndEveryByteInverted)
{
    for (const Bytes& seed : Seeds())
    {
        for (size_t length = 0; length < seed.size(); ++length)
        {
            RunEntry(Bytes(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(length)));
        }
        for (size_t at = 0; at < seed.size(); ++at)
        {
            Bytes mutated = seed;
            mutated[at] ^= 0xFF;
            RunEntry(mutated);
        }
    }
}

// The text with the value of line k (after its "=") replaced.
std::string WithValue(const std::string& text, size_t k, const std::string& value)
{
    std::istringstream in(text);
    std::string line;
    std::string out;
    for (size_t i = 0; std::getline(in, line); ++i)
    {
        const size_t equals = line.find('=');
        if (i == k && equals != std::string::npos)
        {
            line = line.substr(0, equals + 1) + " " + value;
        }
        out += line + "\n";
    }
    return out;
}

size_t LineCount(const std::string& text)
{
    size_t n = 0;
    for (const char c : text)
    {
        n += c == '\n' ? 1 : 0;
    }
    return n;
}

TEST(TorveDamageTest, EveryParameterSetToValuesNoTargetCanHold)
{
    const char* const values[] = {"nan",    "-nan",       "inf",         "-inf",   "1e308",
                                  "-1e308", "2147483648", "-2147483649", "1e19",   "-1e19",
                                  "0",      "-1",         "4294967296",  "1e-320", "0x7FFFFFFF"};
    for (const TorveFuzzFiles& seed : SeedFiles())
    {
        for (std::string TorveFuzzFiles::*text : {&TorveFuzzFiles::acqus, &TorveFuzzFiles::procs})
        {
            for (size_t k = 0; k < LineCount(seed.*text); ++k)
            {
                for (const char* value : values)
                {
                    TorveFuzzFiles files = seed;
                    files.*text = WithValue(seed.*text, k, value);
                    RunEntry(files);
                }
            }
        }
    }
}

} // namespace
} // namespace KORU::TEST::TORVE
