// The main deisotoping pass and its assignment step, run on their own on a
// real TOF facade, an averagine-like pattern double and peak lists of
// isotope clusters in the holder.
#include "tests/toolbox/annotation/deisotoping/MainPassTestSupport.h"
#include "toolbox/core/Progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

    // A fresh pass over the list: the work state of a run is reset first.
    int32_t Pass(std::shared_ptr<CBasePeakFinderResult> peaks)
    {
        m_Engine.ResetWorkState();
        m_Engine.GetInternalParameters().SetUpForTof();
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
