// The detection stage answers 417 when its work arrays cannot be allocated.
// This program replaces the global operator new so that one allocation size
// can be made to fail; nothing else in it allocates that size while armed.
#include "tests/support/RefusedAllocation.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/filters/LinearCalibration.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KORU::QOR;

TEST(WispDetectAllocation, AWorkArrayThatCannotBeAllocatedGives417)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    // A length no other allocation of the search shares.
    constexpr size_t kPoints = 12347;
    std::vector<double> x(kPoints);
    for (size_t i = 0; i < kPoints; ++i)
    {
        x[i] = 1000.0 + 0.1 * static_cast<double>(i);
    }
    std::vector<double> y(kPoints, 100.0);
    std::vector<double> detect;
    CWispRunContext context;
    context.m_pX = &x;
    context.m_pY = &y;
    context.m_pWorkspace =
        std::make_unique<CWispWorkspace>(nullptr, CreateLinearCalibrationFromAxis(&x, kPoints));
    context.m_Parameter.SetToIndex(static_cast<uint32_t>(kPoints - 1));
    context.m_AbInitioBaseline->SetUp(context.m_Parameter);
    context.m_DetectPeaks->SetUp(context, &detect, 100, 0.0, 2.0, 0.0, 1e9, 0, kPoints - 1);

    KORU::TEST::g_nRefusedAllocationSize = kPoints * sizeof(double);
    const uint32_t status = context.m_DetectPeaks->Do_DetectPeaks(context);
    KORU::TEST::g_nRefusedAllocationSize = 0;
    EXPECT_EQ(status, 417u);
    EXPECT_TRUE(context.m_pWorkspace->m_vBuffer1.empty());
    EXPECT_TRUE(context.m_pWorkspace->m_vBuffer2.empty());
    EXPECT_TRUE(detect.empty());
    EXPECT_TRUE(context.m_Result.GetWispPeaks().empty());
}
