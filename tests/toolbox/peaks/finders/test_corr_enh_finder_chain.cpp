// The order and the settings of the correlation-enhanced finder's filter
// chain, seen by recording doubles in place of the four filter types (this
// program's filter table only).
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/FilterBaseImp.h"
#include "toolbox/filters/FilterFactory.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/peaks/finders/CorrEnhPeakFinder.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// What each filter run saw: its type and the settings that tell the steps
// apart.
std::vector<std::string>& Log()
{
    // One log serves every filter type and every test in this program. It outlives each test, so a
    // test clears it before its search.
    static std::vector<std::string> log;
    return log;
}

// When set, the autocorrelation double reports a failure.
bool& AutoCorrFails()
{
    static bool fails = false;
    return fails;
}

// One body stands in for several filter types, told apart by the number that opens each entry.
// Filter leaves the intensities unchanged, so every step of the chain and the peak search see the
// input as it was.
template <uint32_t Type> class CRecordingFilter : public CFilterBaseImp
{
public:
    void SetParameter(const CParameter& parameter, uint32_t* status) override
    {
        // The clone keeps the parameter's dynamic type, which the casts in Filter need to tell the
        // steps apart.
        m_pParameter = parameter.Clone();
        *status = 1;
    }
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override
    {
        std::string entry = std::to_string(Type);
        if (const auto* hull = dynamic_cast<const CConvexHullV2BaseLineParameter*>(m_pParameter.get()))
        {
            uint64_t segments = 0;
            bool logarithmic = false;
            // A getter that returns false means the setting was never made and logs as default.
            // This separates the first type 21 step from the second, which sets 8 segments.
            entry +=
                hull->GetNoiseMaxSegments(segments) ? " segments " + std::to_string(segments) : " default";
            entry += hull->GetNoiseLogarithmic(logarithmic) && logarithmic ? " log" : "";
        }
        else if (const auto* autoCorr = dynamic_cast<const CAutoCorrParameter*>(m_pParameter.get()))
        {
            int32_t width = 0;
            double mass = 0.0;
            autoCorr->GetWidth(width);
            autoCorr->GetPeakWidth(mass);
            entry += " width " + std::to_string(width) + " mass " + std::to_string(mass);
        }
        else if (const auto* gauss = dynamic_cast<const CGaussParameter*>(m_pParameter.get()))
        {
            int32_t sigma = 0;
            int32_t factor = 0;
            double end = 0.0;
            gauss->GetSigma(sigma);
            gauss->GetWidthFactor(factor);
            gauss->GetRangeEnd(end);
            entry += " sigma " + std::to_string(sigma) + " factor " + std::to_string(factor) + " end " +
                     std::to_string(static_cast<int>(end));
        }
        // Marks a run whose positions are null or differ in length from the intensities. No
        // expected entry carries the mark, so each step must receive matching positions.
        entry += x != nullptr && x->size() == y->size() ? "" : " without positions";
        // The entry is written before the status is chosen, so a run that reports failure is
        // logged too.
        Log().push_back(entry);
        *status = Type == 15 && AutoCorrFails() ? 2u : 1u;
    }
};

class CorrEnhFinderChain : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterPeakFinders();
        // Types 21 and 2 can each run twice in one chain, so three registrations cover its five
        // steps.
        RegisterFilterClass<CRecordingFilter<21>>(21);
        RegisterFilterClass<CRecordingFilter<15>>(15);
        RegisterFilterClass<CRecordingFilter<2>>(2);
    }
};

TEST_F(CorrEnhFinderChain, FiltersRunInTheirOrderWithTheirSettings)
{
    // mass = 100 + 0.1 i over 1001 points: the last position 200.
    for (const bool enhanced : {false, true})
    {
        Log().clear();
        CCorrEnhPeakFinderParameter p;
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        p.SetCalibrationTransformator(
            Koru::WUN::Transformation::ToTransformator(CCalibrator(CLinearCalibrationConstants(100.0, 0.1))));
        // With the switch on, the final smoothing of sigma 4 is skipped and the chain has four
        // steps instead of five.
        p.SetSwitch1(enhanced);
        CCorrEnhPeakFinderImp finder(p);
        std::vector<double> y(1001, 1.0);
        for (size_t i = 0; i < y.size(); ++i)
        {
            // A peak of height 100 at index 500, which is mass 150, with a sigma of 3 points on a
            // floor of 1.
            y[i] += 100.0 * std::exp(-0.5 * std::pow((static_cast<double>(i) - 500.0) / 3.0, 2.0));
        }
        uint32_t status = 0;
        finder.Find(nullptr, &y, &status);
        EXPECT_EQ(status, 1u);
        // The order of the entries is part of the check. The width of 3 points times 0.1 per point
        // gives the mass 0.3, and the range end is 100 + 0.1 * 1000 = 200.
        std::vector<std::string> expected = {
            "21 default",
            "15 width 3 mass 0.300000",
            "21 segments 8 log",
            "2 sigma 10 factor 10 end 200",
        };
        if (!enhanced)
        {
            expected.push_back("2 sigma 4 factor 4 end 200");
        }
        EXPECT_EQ(Log(), expected) << enhanced;
    }
}

TEST_F(CorrEnhFinderChain, FilterFailureDoesNotStopTheSearch)
{
    Log().clear();
    // Makes the type 15 step, second in the chain, report status 2.
    AutoCorrFails() = true;
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    // The switch is left at its default, which runs the final smoothing as well; hence five
    // entries below.
    CCorrEnhPeakFinderParameter p;
    p.SetCalibrationTransformator(
        Koru::WUN::Transformation::ToTransformator(CCalibrator(CLinearCalibrationConstants(100.0, 0.1))));
    CCorrEnhPeakFinderImp finder(p);
    std::vector<double> y(1001, 1.0);
    uint32_t status = 0;
    finder.Find(nullptr, &y, &status);
    // The flag outlives the test, so it is reset before the checks and later searches run with a
    // filter that succeeds.
    AutoCorrFails() = false;
    // Every later filter ran, and the status is that of the last one.
    EXPECT_EQ(Log().size(), 5u);
    EXPECT_EQ(status, 1u);
}

} // namespace
} // namespace KORU::TEST::FINDERS
