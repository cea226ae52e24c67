// A function handle in a program where nothing filled the kind table (the
// function-object library is not linked, the toolbox's start-up not run):
// the creation fails with a text that names the missing start-up, and the
// built-in stand-in of kind 9 still works.
#include "toolbox/core/BaseException.h"
#include "toolbox/core/Function.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace KORU::QOR;

TEST(FunctionKindsUnregistered, AKindWithoutItsElementNamesTheToolboxStartUp)
{
    uint32_t status = 0;
    try
    {
        const CFunction f(1, {}, {}, &status);
        FAIL() << "no exception";
    }
    catch (const EXCEPTION::CBaseException& e)
    {
        EXPECT_NE(e.GetText().find("not available"), std::string::npos) << e.GetText();
        EXPECT_NE(e.GetText().find("KORU::QOR::InitialiseToolbox"), std::string::npos) << e.GetText();
    }
    EXPECT_NE(status, 1u);

    status = 0;
    const CFunction hpc(9, {}, {}, &status);
    EXPECT_TRUE(hpc.HasImplementation());
}

} // namespace
