// Runs the element-definition fuzz entry (fuzz/ElementDefinitionFuzz.cpp)
// over the definition texts of the definition and user-atom tests.
#include "tests/support/FuzzSeedRun.h"

#include <string>
#include <vector>

namespace
{

// No expectation stands here: what counts as a failure is decided inside RunFuzzSeeds.
TEST(ElementDefinitionFuzzSeeds, TheParsersTakeTheTestsTextsTheirCutsAndInvertedBytes)
{
    // Well-formed definitions stand beside broken ones: negative, zero, infinite and NaN
    // abundances, an unclosed brace, a number past 32 bits (99999999999 is above 4294967295),
    // empty bodies and brackets in the wrong order.
    const std::vector<std::string> texts = {
        "C{12,0.5;13,0.5}",
        "C{12,0.9;13,0.1}",
        "C{12,9;13,1}",
        "C{12,-1;13,2}",
        "C{12,0.9;junk;13,0.1}",
        "C{12,0;13,0}",
        "C{12,1",
        "C{12,inf}",
        "C{12,nan;13,1}",
        "C{99,1}",
        "C{99999999999,1;13,1}",
        "C{junk}",
        "C{}",
        "X<0.5C+0.5N>",
        "X<0.5C+0.5N{14,0.5;15,0.5}>",
        "X<0.5C+0.25^13C>",
        "X<1.5^12C+0.5^13C>",
        "X<0.25 C+ +0.75 N>",
        "X<0.5C+0.5Xx>",
        "X<-0.5C>",
        "X<>",
        "X>C<",
        "X<C{12,1}>",
        "X<N{15,1}>",
        "Xx{12,1}",
    };
    KORU::TEST::RunFuzzSeeds("definition", KORU::TEST::FuzzBytes(texts));
}

} // namespace
