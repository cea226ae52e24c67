// The main deisotoping pass and its assignment step, run on their own on a
// real TOF facade, an averagine-like pattern double and peak lists of
// isotope clusters in the holder.
#include "tests/toolbox/annotation/deisotoping/MainPassTestSupport.h"
#include "toolbox/core/Progress.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace KORU::QOR;
using namespace KORU::TEST::DEISOTOPING;

namespace
{

class MainPass : public ::testing::Test
{
public:
    void SetUp() override
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        m_pPattern = std::make_shared<CFakeAveragine>();
        m_Engine.SetBuildingBlockPatterns(
            std::make_shared<IsotopePatternList>(IsotopePatternList{m_pPattern}));
        m_Engine.GetInternalParameters().SetUpForTof();
        m_Parameter = ParameterWith(TofCalibrator());
    }

    // A fresh pass over the list: the work state of a run is reset first
    // and the TOF set-up (or the ion-trap one) applied.
    int32_t Pass(std::shared_ptr<CBasePeakFinderResult> peaks, bool ionTrap = false)
    {
        m_Engine.ResetWorkState();
        if (ionTrap)
        {
            m_Engine.GetInternalParameters().SetUpForIonTrap();
        }
        else
        {
            m_Engine.GetInternalParameters().SetUpForTof();
        }
        m_Peaks = std::move(peaks);
        return m_Engine.MainPass(nullptr, nullptr, 0, m_Peaks, m_Parameter);
    }

    std::vector<const CInternalResults*> Accepted() const
    {
        std::vector<const CInternalResults*> out;
        for (const CInternalResults& r : m_Engine.GetResults())
        {
            if (r.GetAccepted())
            {
                out.push_back(&r);
            }
        }
        return out;
    }

    const CInternalResults* Near(double mass, double tolerance = 0.02) const
    {
        for (const CInternalResults* r : Accepted())
        {
            if (std::fabs(r->GetMass() - mass) < tolerance)
            {
                return r;
            }
        }
        return nullptr;
    }

    std::shared_ptr<CFakeAveragine> m_pPattern;
    DeisotopingEngine m_Engine;
    CWisp2Parameter m_Parameter;
    std::shared_ptr<CBasePeakFinderResult> m_Peaks;
};

} // namespace

TEST_F(MainPass, FindsEachClusterWithItsChargeAndMonoisotopicMass)
{
    SPeakListBuilder list;
    list.Cluster(1200.0, 1, 1000.0);
    list.Cluster(1500.3, 2, 600.0);
    list.Cluster(1800.7, 3, 400.0);
    ASSERT_EQ(Pass(list.Make()), 0);
    for (const auto& [mass, z] : {std::pair{1200.0, 1u}, std::pair{1500.3, 2u}, std::pair{1800.7, 3u}})
    {
        const CInternalResults* r = Near(mass);
        ASSERT_NE(r, nullptr) << mass;
        EXPECT_EQ(r->GetCharge(), z) << mass;
        EXPECT_NEAR(r->GetMass(), mass, 1e-6) << mass;
        EXPECT_FALSE(r->GetPattern().MassesRef().empty());
    }
    EXPECT_EQ(Accepted().size(), 3u);
    EXPECT_EQ(m_Engine.GetAcceptedPatternCount(), 3u);
}

namespace
{

// A result whose mass column cannot be read.
class CUnreadableMasses : public CSumPeakFinderResult
{
public:
    uint32_t GetMasses(std::vector<double>&) const override { return 2; }
};

// A callback that stops the loop at its first question.
class CStop : public IRequest
{
public:
    bool Continue() override
    {
        ++calls;
        return false;
    }
    int calls = 0;
};

} // namespace

TEST_F(MainPass, RefusesBadInputWithItsCodeBeforeChangingAnything)
{
    SPeakListBuilder good;
    good.Cluster(1200.0, 1, 1000.0);
    const auto list = std::dynamic_pointer_cast<CSumPeakFinderResult>(good.Make());
    const auto shortened = [&](SumColumn column)
    {
        auto copy = std::make_shared<CSumPeakFinderResult>(*list);
        std::vector<double> values;
        copy->GetColumn(column, values);
        values.pop_back();
        copy->SetColumn(column, values);
        return copy;
    };
    struct SCase
    {
        const char* name;
        std::shared_ptr<CBasePeakFinderResult> peaks;
        std::function<void(CWisp2Parameter&)> configure;
        int32_t code;
    };
    const SCase cases[] = {
        {"no calibrator", list, [](CWisp2Parameter& p) { p = CWisp2Parameter(); }, 3},
        {"unreadable masses", std::make_shared<CUnreadableMasses>(), nullptr, 5},
        {"empty mass range", list,
         [](CWisp2Parameter& p)
         {
             p.SetMassRangeLow(5000.0);
             p.SetMassRangeHigh(1000.0);
         },
         6},
        {"charge grid beyond its bound", list, [](CWisp2Parameter& p) { p.SetChargeLimit(334); }, 9},
        {"no peaks", std::make_shared<CSumPeakFinderResult>(), nullptr, 10},
        {"no holder", nullptr, nullptr, 10},
        {"short intensities", shortened(SumColumn::AbsIntensity), nullptr, 11},
        {"short widths", shortened(SumColumn::Fwhm), nullptr, 12},
        {"short signal-to-noise", shortened(SumColumn::SignalToNoise), nullptr, 13},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        if (c.configure)
        {
            c.configure(m_Parameter);
        }
        EXPECT_EQ(Pass(c.peaks), c.code) << c.name;
        EXPECT_TRUE(m_Engine.GetResults().empty()) << c.name;
        EXPECT_TRUE(m_Engine.GetIntensityQueue().Empty()) << c.name;
        EXPECT_TRUE(m_Engine.GetMassIndex().empty()) << c.name;
    }
    // The largest charge whose grid just fits.
    SetUp();
    m_Parameter.SetChargeLimit(333);
    EXPECT_EQ(Pass(list), 0);
}

TEST_F(MainPass, WithoutProfileTheUpperLimitFollowsTheLastPeak)
{
    SPeakListBuilder builder;
    builder.Cluster(1200.0, 1, 1000.0);
    const auto list = builder.Make();
    std::vector<double> masses;
    list->GetMasses(masses);
    const double upper = (masses.back() + 1.0) * 1.002 + 10.0;
    m_Parameter.SetMassRangeLow(std::nextafter(upper, 1e9));
    EXPECT_EQ(Pass(list), 6);
    m_Parameter.SetMassRangeLow(std::nextafter(upper, 0.0));
    EXPECT_EQ(Pass(list), 0);
    // Every peak lies below the low limit: nothing queued, nothing found.
    EXPECT_TRUE(m_Engine.GetResults().empty());
}

TEST_F(MainPass, OfEqualKeysTheLastQueuedPeakIsSeededFirst)
{
    // Single peaks below the ion-trap set-up's cluster-test mass become
    // single-peak records in seed order.
    SPeakListBuilder list;
    list.Single(100.0, 50.0, 10.0);
    list.Single(120.0, 50.0, 10.0);
    list.Single(130.0, 80.0, 10.0);
    ASSERT_EQ(Pass(list.Make(), true), 0);
    ASSERT_EQ(m_Engine.GetResults().size(), 3u);
    EXPECT_EQ(m_Engine.GetResults()[0].GetMass(), 130.0);
    EXPECT_EQ(m_Engine.GetResults()[1].GetMass(), 120.0);
    EXPECT_EQ(m_Engine.GetResults()[2].GetMass(), 100.0);
    EXPECT_TRUE(m_Engine.GetResults()[2].GetAccepted());
}

TEST_F(MainPass, ASeedThatChangesNothingIsDroppedAtItsFourthAppearance)
{
    // A lone strong seed next to a cluster whose peaks are not queued (S/N
    // 1); widths 0 let no subtraction take place, so the seed stays queued
    // with the same key and each attempt records the same unaccepted
    // pattern: three attempts, then the seed's entries are dropped.
    SPeakListBuilder list;
    list.Single(1000.0, 100.0, 20.0, 0.0);
    list.Cluster(1001.3, 1, 60.0, 1.0, 0.0);
    ASSERT_EQ(Pass(list.Make()), 0);
    ASSERT_EQ(m_Engine.GetResults().size(), 3u);
    EXPECT_TRUE(Accepted().empty());
    EXPECT_FALSE(m_Engine.GetResults()[0].GetPattern().MassesRef().empty());
    EXPECT_TRUE(m_Engine.GetIntensityQueue().Empty());
}

TEST_F(MainPass, TheContinuationCallbackEndsTheLoop)
{
    SPeakListBuilder list;
    list.Cluster(1200.0, 1, 1000.0);
    list.Cluster(1500.3, 2, 600.0);
    CStop stop;
    m_Parameter.SetOption2(&stop);
    ASSERT_EQ(Pass(list.Make()), 0);
    EXPECT_EQ(stop.calls, 1);
    EXPECT_EQ(m_Engine.GetResults().size(), 1u);
    EXPECT_FALSE(m_Engine.GetIntensityQueue().Empty());
}

TEST_F(MainPass, AFailingPatternComputationEndsOnlyItsSeed)
{
    SPeakListBuilder list;
    list.Cluster(1200.0, 1, 1000.0);
    list.Cluster(1500.3, 2, 600.0);
    m_pPattern->fails = [](double mass) { return mass > 1190.0 && mass < 1215.0; };
    ASSERT_EQ(Pass(list.Make()), 0);
    EXPECT_EQ(Near(1200.0), nullptr);
    const CInternalResults* r = Near(1500.3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetCharge(), 2u);
}

TEST_F(MainPass, ALargerLargestChargeFindsItsChargesOnTheSameEngine)
{
    // A largest charge of 300 needs 901 grid values, more than the 800 an
    // engine starts with; the lists grow and keep their size afterwards.
    SPeakListBuilder list;
    list.Cluster(1500.3, 2, 600.0);
    list.Cluster(1800.7, 3, 400.0);
    const auto peaks = list.Make();
    for (const uint32_t limit : {30u, 300u, 30u})
    {
        m_Parameter.SetChargeLimit(limit);
        ASSERT_EQ(Pass(peaks), 0) << limit;
        std::set<uint32_t> charges;
        for (const CInternalResults* r : Accepted())
        {
            charges.insert(r->GetCharge());
        }
        EXPECT_EQ(charges, (std::set<uint32_t>{2, 3})) << limit;
    }
    EXPECT_GE(m_Engine.GetChargeGrid().size(), 901u);
    EXPECT_GE(m_Engine.GetChargeGridScores().size(), 901u);
}

TEST_F(MainPass, AnAreaColumnOfAnotherLengthIsTreatedAsAbsent)
{
    SPeakListBuilder builder;
    builder.Cluster(1200.0, 1, 1000.0);
    const auto list = std::dynamic_pointer_cast<CSumPeakFinderResult>(builder.Make());
    std::vector<double> masses;
    list->GetMasses(masses);
    for (const size_t length : {masses.size(), masses.size() - 1})
    {
        auto copy = std::make_shared<CSumPeakFinderResult>(*list);
        copy->SetAreas(std::vector<double>(length, 2.0));
        ASSERT_EQ(Pass(copy), 0);
        const CInternalResults* r = Near(1200.0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetMeasuredPattern().ExtraValuesRef().empty(), length != masses.size());
    }
}

TEST_F(MainPass, TheTripledPeakLimitEndsTheLoop)
{
    SPeakListBuilder list;
    for (int k = 0; k < 5; ++k)
    {
        list.Cluster(1000.0 + 50.0 * k, 1, 1000.0 - 100.0 * k);
    }
    m_Parameter.SetMaxNumberOfPeaks(1);
    ASSERT_EQ(Pass(list.Make()), 0);
    EXPECT_EQ(m_Engine.GetAcceptedPatternCount(), 3u);
}

TEST_F(MainPass, RunPassesOnTheRefusedChargeGrid)
{
    // Through the whole run: the code of the pass reaches the caller and
    // the WISP result stays empty.
    SPeakListBuilder list;
    list.Cluster(1200.0, 1, 1000.0);
    std::shared_ptr<CBasePeakFinderResult> peaks = list.Make();
    m_Parameter.SetChargeLimit(334);
    m_Engine.SetDeconvolutionSeam([](CWispResult&, CCalibrator&, uint32_t, double, bool, double, double)
                                  { return 0u; });
    CWispResult result;
    EXPECT_EQ(m_Engine.Run(nullptr, nullptr, 0, peaks, m_Parameter, result), 9u);
    EXPECT_TRUE(result.GetWispPeaks().empty());
}
