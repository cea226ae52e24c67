// The WISP-2 finder (type 9) on one thread and on several: the peak search
// splits the running percentile of a long spectrum into stretches on the
// caller's threads, and every record must come out as on one thread, bit
// for bit.
#include "tests/support/IsotopeProfileFixture.h"
#include "tests/toolbox/peaks/finders/wisp/WispRecordBits.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

struct SThreadRun
{
    uint32_t status = 0;
    std::vector<std::string> records;
    size_t patternRecords = 0;
};

// Two searches of one finder on `threads` threads (the second with the
// building-block patterns the first computed), with every record of the
// second as bits.
SThreadRun Search(const KORU::TEST::SIsotopeProfile& profile, int threads)
{
    omp_set_num_threads(threads);
    CWisp2Parameter parameter;
    parameter.SetCalibrationTransformator(Koru::WUN::Transformation::ToTransformator(CCalibrator(profile.constants)));
    parameter.SetChargeLimit(4);
    CFinder finder(9);
    SThreadRun run;
    finder.SetParameter(parameter, &run.status);
    CWispResult result;
    for (int pass = 0; pass < 2 && run.status == 1; ++pass)
    {
        std::vector<double> y = profile.intensities;
        finder.Find(&profile.masses, &y, &run.status);
        finder.GetResult(result, &run.status);
    }
    for (const tagWispFinderResult& r : result.GetWispPeaks())
    {
        run.records.push_back(KORU::TEST::RecordBits(r));
    }
    run.patternRecords = result.GetPatternRecords().size();
    return run;
}

} // namespace

TEST(Wisp2FinderThreads, OneThreadAndAllThreadsGiveBitIdenticalRecords)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterWispFinders();
    // 400,000 points from index 0 (to about 1,630 m/z; long enough for the
    // percentile to be split) with 40 averagine patterns of charges 1 to 4
    // between 650 and 1,500 m/z.
    KORU::TEST::CFixtureRandom random(11);
    std::vector<KORU::TEST::SIsotopePatternSpec> specs;
    for (size_t k = 0; k < 40; ++k)
    {
        const auto charge = static_cast<int32_t>(1 + k % 4);
        const double mz = random.Uniform(650.0, 1500.0);
        specs.push_back({charge * (mz - 1.00727646688), charge, std::pow(10.0, random.Uniform(3.0, 5.0))});
    }
    const KORU::TEST::SIsotopeProfile profile = KORU::TEST::MakeIsotopeProfile(specs, 400000, 0.0);

    const int all = omp_get_max_threads();
    const SThreadRun one = Search(profile, 1);
    // All of the caller's threads, and at least four, so that the split
    // path runs on a machine of any size.
    const SThreadRun many = Search(profile, std::max(all, 4));
    omp_set_num_threads(all);

    ASSERT_EQ(one.status, 1u);
    ASSERT_EQ(many.status, 1u);
    ASSERT_GT(one.records.size(), 10u);
    ASSERT_EQ(one.records.size(), many.records.size());
    EXPECT_EQ(one.patternRecords, many.patternRecords);
    for (size_t i = 0; i < one.records.size(); ++i)
    {
        EXPECT_EQ(one.records[i], many.records[i]) << "record " << i;
    }
}
