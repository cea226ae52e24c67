// Fuzz entry point of the user element definition strings: the input is
// one definition text (an isotope list such as C{12,0.9;13,0.1} or a
// composite such as X<0.5C+0.5N>), parsed in each form and entered as a
// user-defined atom into a copy of the built-in periodic table. Hostile text
// may fail with the standard exceptions the chemistry code raises on
// purpose; it must never read out of bounds, hang or crash.
//
// Built as a libFuzzer program (fuzz_element_definition) when the compiler
// is clang. The test suite runs the same entry over a seed corpus of the
// definition tests' texts (test_element_definition_fuzz_seeds).
#include "tests/support/FuzzSteps.h"
#include "toolbox/chemistry/ElementDefinition.h"
#include "toolbox/chemistry/PerioTab.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    KORU::TEST::FuzzStep([&] { KORU::QOR::CElementDefinition definition(text); });
    KORU::TEST::FuzzStep([&] { KORU::QOR::CIsotopeDefinition definition(text); });
    KORU::TEST::FuzzStep([&] { KORU::QOR::CCompositeDefinition definition(text); });
    KORU::TEST::FuzzStep(
        [&]
        {
            const auto table =
                std::make_shared<KORU::QOR::CPerioTab>(*KORU::QOR::CPerioTab::GetBuiltInTable());
            std::shared_ptr<KORU::QOR::CAtoms> atom;
            table->AddUserDefinedAtom(text, atom);
            if (atom)
            {
                atom->GetIsotopeCount();
            }
        });
    return 0;
}
