// A program that links the toolbox alone (no calibration-interface library,
// no data access, no formats, no automation layer): its own start-up gives
// every filter and finder type id an implementation, the parameter blocks
// the periodic table and the calibrator from a mass axis its grid step;
// before it the factories make nothing. It may run twice and on several
// threads at once.

#include "toolbox/calibration/MassAxisFilterSlot.h"
#include "toolbox/core/PerioTabSource.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/init/ToolboxInit.h"
#include "toolbox/peaks/finders/Finder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace KORU::TEST::TOOLBOXINIT
{
namespace
{

using namespace KORU::QOR;

// The filter type ids of the table in docs/using.md (0, 34 and the ids
// above 35 take the row of id 1; 36 stands for those) and the finder type
// ids.
std::vector<uint32_t> FilterIds()
{
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; id <= 36; ++id)
    {
        ids.push_back(id);
    }
    return ids;
}
const uint32_t kFinderIds[] = {1, 2, 4, 5, 6, 7, 9, 10, 100};

TEST(ToolboxInitialisation, FillsEveryFilterAndFinderIdOnceFromSeveralThreads)
{
    // Before the start-up the factories make nothing.
    ASSERT_FALSE(IsToolboxInitialised());
    EXPECT_FALSE(CFilter(1).HasImplementation());
    CFinder before(4);
    EXPECT_EQ(before.CreateImplementation(), nullptr);
    EXPECT_EQ(GetSourcedPerioTab(), nullptr);
    EXPECT_EQ(GetMassAxisFilterStep(), nullptr);

    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
    {
        threads.emplace_back([] { InitialiseToolbox(); });
    }
    for (std::thread& t : threads)
    {
        t.join();
    }
    InitialiseToolbox();
    EXPECT_TRUE(IsToolboxInitialised());

    for (const uint32_t id : FilterIds())
    {
        SCOPED_TRACE("filter type id " + std::to_string(id));
        CFilter filter(id);
        EXPECT_TRUE(filter.HasImplementation());
        EXPECT_EQ(filter.GetStatus(), kFilterWithoutParameter);
    }
    for (const uint32_t id : kFinderIds)
    {
        SCOPED_TRACE("finder type id " + std::to_string(id));
        CFinder finder(id);
        EXPECT_NE(finder.CreateImplementation(), nullptr);
    }
    // An id without a row still makes nothing.
    CFinder unknown(3);
    EXPECT_EQ(unknown.CreateImplementation(), nullptr);
    EXPECT_NE(GetSourcedPerioTab(), nullptr);
    EXPECT_NE(GetMassAxisFilterStep(), nullptr);
}

} // namespace
} // namespace KORU::TEST::TOOLBOXINIT
