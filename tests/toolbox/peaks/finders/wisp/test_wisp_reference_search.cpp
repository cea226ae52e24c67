// The reference-peak assignment of the Kite2 and KITE calibrators through
// the search slot that the WISP finders' registration fills: each reference
// window is searched by a type-2 finder (here over the pipeline double)
// with the calibrators' settings, and the assignment chooses among the
// records it found.
#include "tests/support/WispPipelineDouble.h"
#include "tests/toolbox/calibration/Kite2TestSupport.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/peaks/finders/wisp/WispReferenceSearch.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::WispScript;

namespace
{

using V = std::vector<double>;

const V kProfile(30000, 1.0);

tagWispFinderResult Record(double mass, double intensity)
{
    tagWispFinderResult r;
    r.SetMass(mass);
    r.SetAbsIntensity(intensity);
    r.SetGoodness(0.5);
    return r;
}

class ReferenceSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterPerioTabSource();
        RegisterWispFinders();
    }

    size_t Searches() const
    {
        return static_cast<size_t>(
            std::count(WispScript().calls.begin(), WispScript().calls.end(), "Detect"));
    }

    KORU::TEST::CWispPipelineDoubleInstalled m_Doubles;
};

} // namespace

TEST_F(ReferenceSearch, RegistrationFillsTheSlotWithTheWispSearch)
{
    EXPECT_EQ(GetReferencePeakSearchOpener(), &OpenWispReferencePeakSearch);
}

TEST_F(ReferenceSearch, Kite2AssignmentSearchesEachWindowWithTheWispFinder)
{
    WispScript().records = {Record(500.2, 50.0), Record(700.1, 80.0), Record(650.0, 900.0)};
    CCalibrator facade(Kite2Test::Kite2Constants());
    V measured;
    V references = {500.0, 700.0, 600.0};
    std::vector<tagPeakFinderResult> peaks;
    EXPECT_EQ(facade.AssignReferencePeaks(kProfile, measured, references, peaks, {"GlyGly", "Ala"}, 1, 0.5),
              1u);
    EXPECT_EQ(references, (V{500.0, 700.0}));
    EXPECT_EQ(measured, (V{500.2, 700.1}));
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[1].m_dAbsIntensity, 80.0);
    EXPECT_EQ(Searches(), 3u);

    // The settings of the last window, as the stages saw them.
    const CWispParameter& seen = WispScript().atDetect;
    uint32_t spectrumClass = 0;
    bool removal = true, topHat = false;
    double sn = 0.0, low = 0.0, high = 0.0;
    EXPECT_TRUE(seen.GetOption1(spectrumClass));
    EXPECT_EQ(spectrumClass, 10u);
    EXPECT_TRUE(seen.GetOption3(removal));
    EXPECT_FALSE(removal);
    EXPECT_TRUE(seen.GetOption7(topHat));
    EXPECT_TRUE(topHat);
    EXPECT_TRUE(seen.GetThreshSN(sn));
    EXPECT_EQ(sn, 2.0);
    EXPECT_TRUE(seen.GetMassRangeLow(low));
    EXPECT_TRUE(seen.GetMassRangeHigh(high));
    EXPECT_EQ(low, 540.0);
    EXPECT_EQ(high, 660.0);
    EXPECT_EQ(WispScript().block1, "GlyGly");
    EXPECT_EQ(WispScript().block2, "Ala");
    // The search ran on the facade's mass axis over the whole profile.
    ASSERT_NE(WispScript().run.x, nullptr);
    EXPECT_EQ(WispScript().run.yValues, kProfile);
}

TEST_F(ReferenceSearch, KiteAssignmentHandsOnBuildingBlocksOnlyWhenGiven)
{
    WispScript().records = {Record(499.9, 10.0), Record(500.3, 60.0)};
    CCalibrator facade(Kite2Test::KITEConstants());
    V measured;
    V references = {500.0};
    std::vector<tagPeakFinderResult> peaks;
    EXPECT_EQ(facade.AssignReferencePeaks(kProfile, measured, references, peaks, {}, 0, 0.5), 1u);
    // The more intense of the two within the tolerance.
    EXPECT_EQ(measured, V{500.3});
    EXPECT_EQ(Searches(), 1u);
    const CWispParameter& seen = WispScript().atDetect;
    bool topHat = false;
    EXPECT_FALSE(seen.GetOption7(topHat));
    // The finder's defaults: the KITE calibration gives class 10, the
    // average building block and the removal of rejected records.
    uint32_t spectrumClass = 0;
    bool removal = false;
    EXPECT_TRUE(seen.GetOption1(spectrumClass));
    EXPECT_EQ(spectrumClass, 10u);
    EXPECT_TRUE(seen.GetOption3(removal));
    EXPECT_TRUE(removal);
    EXPECT_EQ(WispScript().block1, "C 4.9384 N 1.3577 O 1.4773 S 0.0417 H 7.7583");

    WispScript().calls.clear();
    measured.clear();
    references = {500.0};
    EXPECT_EQ(facade.AssignReferencePeaks(kProfile, measured, references, peaks, {"GlyGly"}, 0, 0.5), 1u);
    EXPECT_EQ(WispScript().block1, "GlyGly");
    EXPECT_EQ(WispScript().block2, "");
}

TEST_F(ReferenceSearch, AFailedSearchDropsItsReference)
{
    // The baseline stage fails: the finder's status drops every reference.
    WispScript().records = {Record(500.2, 50.0)};
    WispScript().abInitioStatus = 2;
    CCalibrator facade(Kite2Test::Kite2Constants());
    V measured;
    V references = {500.0};
    std::vector<tagPeakFinderResult> peaks;
    EXPECT_EQ(facade.AssignReferencePeaks(kProfile, measured, references, peaks, {}, 1, 0.5), 1u);
    EXPECT_TRUE(references.empty());
    EXPECT_TRUE(measured.empty());
}
