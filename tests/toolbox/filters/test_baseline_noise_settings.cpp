// The settings of the baseline and noise object over the scripted top-hat
// baseline (filter type 29): the handle kept for the same type, the filter
// kept for parameters without a filter, the noise flag of each call, and
// the status 1461 when no filter handle can be made. This program replaces
// the global allocation so that a test can refuse the handle's memory.
#include "tests/support/RefusedAllocation.h"
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "toolbox/filters/BaseLineNoiseHandling.h"
#include "toolbox/functions/FunctionRegistration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::TEST::FILTERS;
using KORU::TEST::g_nRefusedAllocationSize;

namespace
{

class CNoiseSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFunctionObjects();
        InstallScriptedBaseLine<CTopHatBaseLineParameter>(29);
    }
    void TearDown() override { g_nRefusedAllocationSize = 0; }

    // The filter type held, 0 for none.
    static uint32_t TypeOf(const CBaseLineNoiseHandling& h)
    {
        uint32_t type = 0;
        return h.GetFilterType(type) ? type : 0;
    }
};

} // namespace

TEST_F(CNoiseSettings, SameParameterTypeKeepsTheHandleAndPassesTheNewParameter)
{
    CBaseLineNoiseHandling handling;
    CTopHatBaseLineParameter first;
    first.SetClipNegative(false);
    uint32_t status = 0;
    handling.SetParameters(&first, nullptr, 0.0, &status);
    ASSERT_EQ(status, 1u);
    CTopHatBaseLineParameter second;
    second.SetClipNegative(true);
    handling.SetParameters(&second, nullptr, 2.0, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(BaseLineScript().made, 1);
    EXPECT_EQ(TypeOf(handling), 29u);
    EXPECT_EQ(handling.GetMinNoise(), 2.0);
    std::vector<double> y(30, 1.0);
    handling.Compute(&y, {});
    ASSERT_NE(BaseLineScript().parameter, nullptr);
    bool clip = false;
    EXPECT_TRUE(dynamic_cast<const CTopHatBaseLineParameter&>(*BaseLineScript().parameter).GetClipNegative(clip));
    EXPECT_TRUE(clip);
}

TEST_F(CNoiseSettings, TangentialAndMeanParametersKeepThePreviousFilterOrNone)
{
    const CTangentialBaseLineParameter tangential;
    const CMeanBaselineParameter mean;
    for (const CParameter* other : {static_cast<const CParameter*>(&tangential), static_cast<const CParameter*>(&mean)})
    {
        ASSERT_TRUE(other->GetType() == 8u || other->GetType() == 10u);
        CBaseLineNoiseHandling none;
        uint32_t status = 0;
        none.SetParameters(other, nullptr, 0.0, &status);
        EXPECT_EQ(status, 1u);
        EXPECT_EQ(TypeOf(none), 0u);

        CBaseLineNoiseHandling held;
        const CTopHatBaseLineParameter topHat;
        held.SetParameters(&topHat, nullptr, 0.0, &status);
        const int made = BaseLineScript().made;
        held.SetParameters(other, nullptr, 0.0, &status);
        EXPECT_EQ(status, 1u);
        EXPECT_EQ(TypeOf(held), 29u);
        EXPECT_EQ(BaseLineScript().made, made);
    }
}

TEST_F(CNoiseSettings, NoiseFlagFollowsEveryCall)
{
    CBaseLineNoiseHandling handling;
    const CFunction noise = ConstantFunction(2.0);
    const CTopHatBaseLineParameter topHat;
    struct SStep
    {
        const CParameter* parameter;
        const CFunction* noise;
        bool has;
    };
    const SStep steps[] = {{&topHat, &noise, true}, {&topHat, nullptr, false}, {nullptr, &noise, true},
                           {nullptr, nullptr, false}, {&topHat, &noise, true}};
    for (const SStep& s : steps)
    {
        uint32_t status = 0;
        handling.SetParameters(s.parameter, s.noise, 0.0, &status);
        EXPECT_EQ(handling.HasNoiseFunction(), s.has);
        // Without a parameter the filter goes.
        EXPECT_EQ(TypeOf(handling), s.parameter != nullptr ? 29u : 0u);
    }
}

TEST_F(CNoiseSettings, NoMemoryForTheHandleGives1461AndNoFilter)
{
    CBaseLineNoiseHandling handling;
    const CTopHatBaseLineParameter topHat;
    uint32_t status = 0;
    g_nRefusedAllocationSize = sizeof(CFilter);
    handling.SetParameters(&topHat, nullptr, 1.0, &status);
    g_nRefusedAllocationSize = 0;
    EXPECT_EQ(status, kBaseLineNoiseNoFilter);
    EXPECT_EQ(status, 1461u);
    EXPECT_EQ(TypeOf(handling), 0u);

    // The next call makes it.
    handling.SetParameters(&topHat, nullptr, 1.0, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(TypeOf(handling), 29u);
}
