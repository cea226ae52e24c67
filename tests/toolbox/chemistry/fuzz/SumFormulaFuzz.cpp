// Fuzz entry point of the sum-formula parser: byte 0 chooses the formula
// kind (chemical formula, single-letter code, group sequence, or a kind
// that parses to nothing), the rest is the formula text. The formula is
// parsed with two residue definitions, its canonical text parsed again,
// added to and subtracted from itself, and its masses taken from the
// built-in periodic table. Hostile text may fail with the standard
// exceptions the chemistry code raises on purpose; it must never read out
// of bounds, recurse without bound, hang or crash.
//
// Built as a libFuzzer program (fuzz_sum_formula) when the compiler is
// clang. The test suite runs the same entry over a seed corpus of the
// grammar and mass fixtures (test_sum_formula_fuzz_seeds).
#include "tests/support/FuzzSteps.h"
#include "toolbox/chemistry/FormulaMass.h"
#include "toolbox/chemistry/SumFormula.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace
{

using KORU::SUMFORMULA::CSumFormula;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const int32_t kind = data[0] % 4;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    static const KORU::SUMFORMULA::DefinitionList kResidues = {{"A", "C3H5NO"}, {"G", "C2H3NO"}};
    KORU::TEST::FuzzStep(
        [&]
        {
            CSumFormula formula(text, kResidues, kind);
            const std::string canonical = formula.GetString();
            CSumFormula again(canonical, KORU::SUMFORMULA::ChemicalFormula);
            again += formula;
            again -= formula;
            formula.GetTotalCount();
            formula.Contains(again);
            KORU::TEST::FuzzStep([&] { KORU::QOR::GetMonoisotopicMz(canonical, 1); });
            KORU::TEST::FuzzStep([&] { KORU::QOR::GetAverageMz(canonical, 2); });
            KORU::TEST::FuzzStep([&] { KORU::QOR::GetNominalMass(canonical); });
        });
    KORU::TEST::FuzzStep([&] { KORU::QOR::GetMostAbundantMz(text, 1); });
    return 0;
}
