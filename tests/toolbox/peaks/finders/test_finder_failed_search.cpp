// A search that fails once it has begun to replace the finder's peaks
// leaves no result to hand out: GetResult reports the failed search's status
// and gives an empty result. A search refused before that (no intensities)
// leaves the result of the search before it in place.
#include "tests/toolbox/peaks/finders/SumFinderTestSupport.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/FinderParameter.h"
#include "toolbox/peaks/finders/CorrEnhPeakFinder.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/StandardFinderImp.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// Triangles of height 100 every 100 points on a floor of 1, and their
// masses 500 + 0.01 i.
struct SSpectrum
{
    std::vector<double> x;
    std::vector<double> y;
};

SSpectrum Peaks(size_t n = 3000)
{
    SSpectrum s;
    s.y.assign(n, 1.0);
    for (size_t apex = 50; apex + 50 < n; apex += 100)
    {
        for (size_t i = apex - 6; i <= apex + 6; ++i)
        {
            s.y[i] += 100.0 * (1.0 - std::fabs(static_cast<double>(i) - static_cast<double>(apex)) / 6.0);
        }
    }
    for (size_t i = 0; i < n; ++i)
    {
        s.x.push_back(500.0 + 0.01 * static_cast<double>(i));
    }
    return s;
}

// A result that holds one record before GetResult.
CPeakFinderResult Stale()
{
    CPeakFinderResult list;
    tagPeakFinderResult record;
    record.SetMass(1.0);
    list.AppendPeak(record);
    return list;
}

class FinderFailedSearch : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterPeakFinders();
        Koru::WUN::RegisterCalibrationInterfaceClasses();
    }
};

TEST_F(FinderFailedSearch, SumFinderWithMassesButNoCalibrationHandsOutNothing)
{
    SSpectrum s = Peaks();
    CSumPeakFinderParameter uncalibrated;
    uncalibrated.SetOption5(1.0);
    uncalibrated.SetPeakWidthPoints(6);
    CFinder finder(kSumPeakFinderType);
    uint32_t status = 0;
    finder.SetParameter(uncalibrated, &status);
    ASSERT_EQ(status, 1u);
    std::vector<double> y = s.y;
    finder.Find(&s.x, &y, &status);
    EXPECT_EQ(status, kSumFinderNoTransformator);
    for (const bool columns : {false, true})
    {
        CPeakFinderResult list = Stale();
        CSumPeakFinderResult sum;
        sum.AssignFromPeakList(Stale());
        CBasePeakFinderResult& out = columns ? static_cast<CBasePeakFinderResult&>(sum) : list;
        status = 0;
        finder.GetResult(out, &status);
        EXPECT_EQ(status, kSumFinderNoTransformator) << columns;
        EXPECT_EQ(out.GetNumPeaks(), 0u) << columns;
    }

    // With the calibration the same search succeeds, and every peak has its
    // mass.
    CSumPeakFinderParameter calibrated = uncalibrated;
    calibrated.SetCalibrationTransformator(
        Koru::WUN::Transformation::ToTransformator(CCalibrator(CLinearCalibrationConstants(500.0, 0.01))));
    finder.SetParameter(calibrated, &status);
    y = s.y;
    finder.Find(&s.x, &y, &status);
    ASSERT_EQ(status, 1u);
    CPeakFinderResult list;
    finder.GetResult(list, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(list.GetNumPeaks(), 29u);
    for (const tagPeakFinderResult& p : list.GetPeaks())
    {
        EXPECT_TRUE(p.m_bHasMass);
    }

    // A search refused before it starts leaves that result in place.
    finder.Find(&s.x, nullptr, &status);
    EXPECT_EQ(status, kSumFinderNoData);
    finder.GetResult(list, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(list.GetNumPeaks(), 29u);

    // A spectrum that the baseline filter refuses (a single point) fails the
    // search before its detection: the hand-out is that failure, without
    // the peaks of the spectrum before.
    CSumPeakFinderParameter filtered = calibrated;
    CMedianBaseLineParameter median;
    filtered.SetBaseLineParameter(&median);
    finder.SetParameter(filtered, &status);
    ASSERT_EQ(status, 1u);
    y = s.y;
    finder.Find(nullptr, &y, &status);
    ASSERT_EQ(status, 1u);
    std::vector<double> one = {5.0};
    finder.Find(nullptr, &one, &status);
    const uint32_t failure = status;
    EXPECT_NE(failure, 1u);
    finder.GetResult(list, &status);
    EXPECT_EQ(status, failure);
    EXPECT_EQ(list.GetNumPeaks(), 0u);
}

TEST_F(FinderFailedSearch, OtherFindersReportTheFailedSearch)
{
    SSpectrum s = Peaks();
    const std::vector<double> shortX(s.x.begin(), s.x.begin() + 10);
    struct SCase
    {
        const char* name;
        uint32_t type;
        std::unique_ptr<CParameter> parameter;
        bool withX;
        uint32_t failure;
    };
    std::vector<SCase> cases;
    // The correlation-enhanced finder empties its peaks before it looks for
    // the calibration.
    cases.push_back({"correlation-enhanced", kCorrEnhPeakFinderType, std::make_unique<CCorrEnhPeakFinderParameter>(),
                     false, kCorrEnhNoTransformator});
    // The standard finder without calibration, given positions that do not
    // match the intensities.
    auto standard = std::make_unique<CStandardFinderParameter>();
    standard->SetOption5(1.0);
    cases.push_back({"standard", kStandardFinderType, std::move(standard), true, kStandardLengthMismatch});
    for (const SCase& c : cases)
    {
        CFinder finder(c.type);
        uint32_t status = 0;
        finder.SetParameter(*c.parameter, &status);
        ASSERT_EQ(status, 1u) << c.name;
        std::vector<double> y = s.y;
        finder.Find(c.withX ? &shortX : nullptr, &y, &status);
        EXPECT_EQ(status, c.failure) << c.name;
        CPeakFinderResult list = Stale();
        finder.GetResult(list, &status);
        EXPECT_EQ(status, c.failure) << c.name;
        EXPECT_EQ(list.GetNumPeaks(), 0u) << c.name;
    }
}

// A finder whose search begins to replace its peaks and then, as asked,
// fails with a status or leaves by an exception.
class CFailingFinder : public CFinderBaseImp
{
public:
    uint32_t failure = 1;
    bool throws = false;

    void SetParameter(const CParameter&, uint32_t* status) override { *status = 1; }
    void SetData(const std::vector<double>*, const std::vector<double>*, uint32_t* status) override { *status = 1; }
    void Find(const std::vector<double>*, std::vector<double>*, uint32_t* status) override
    {
        const CSearchStatusRecorder recorder(*this, status);
        *status = 1;
        MarkResultReplaced();
        m_Peaks = Stale();
        if (throws)
        {
            throw std::runtime_error("the search broke off");
        }
        *status = failure;
    }
    bool FindPeakAtMass(double, CBasePeakFinderResult&, uint32_t* status) override
    {
        *status = 1;
        return false;
    }
    void GetResult(CBasePeakFinderResult& result, uint32_t* status) override
    {
        if (RefuseAfterFailedSearch(result, status))
        {
            return;
        }
        *status = HandOutPeakList(m_Peaks, result) ? 1 : 9999;
    }
    std::unique_ptr<CFinderBaseImp> Clone() const override { return CloneFinder(*this); }

private:
    CPeakFinderResult m_Peaks;
};

TEST_F(FinderFailedSearch, ASearchLeftByAnExceptionCountsAsFailed)
{
    CFailingFinder finder;
    uint32_t status = 0;
    finder.Find(nullptr, nullptr, &status);
    CPeakFinderResult list;
    finder.GetResult(list, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(list.GetNumPeaks(), 1u);

    finder.failure = 1304;
    finder.Find(nullptr, nullptr, &status);
    finder.GetResult(list, &status);
    EXPECT_EQ(status, 1304u);
    EXPECT_EQ(list.GetNumPeaks(), 0u);

    finder.throws = true;
    EXPECT_THROW(finder.Find(nullptr, nullptr, &status), std::runtime_error);
    list = Stale();
    finder.GetResult(list, &status);
    EXPECT_EQ(status, kFinderException);
    EXPECT_EQ(list.GetNumPeaks(), 0u);
    // A copy keeps what the search left.
    std::unique_ptr<CFinderBaseImp> copy = finder.Clone();
    copy->GetResult(list, &status);
    EXPECT_EQ(status, kFinderException);
}

} // namespace
} // namespace KORU::TEST::FINDERS
