// The handle's HPC polynomial cases against the registered element 10,
// which replaces the handle's built-in entry.
#include "toolbox/core/Function.h"
#include "toolbox/core/FunctionKinds.h"
#include "toolbox/functions/ElementFunction.h"
#include "toolbox/functions/FunctionRegistration.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KORU::QOR;

namespace
{

const bool kRegistered = (RegisterFunctionObjects(), true);

} // namespace

#include "tests/toolbox/core/HPCFunctionCases.inc"

TEST(FunctionRegistration, KindNineIsTheRegisteredElementAndRegisteringAgainChangesNothing)
{
    ASSERT_TRUE(kRegistered);
    RegisterFunctionObjects();
    const std::unique_ptr<IFunctionImp> imp = CreateFunctionImpOfKind(9);
    const auto* element = dynamic_cast<const CSpec1dElementFunction*>(imp.get());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetElemType(), 10u);
}
