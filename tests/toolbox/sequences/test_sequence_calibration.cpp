// The sequence calibration operation (filter type 20), run with a stand-in
// for the sum peak finder: its peak thinning, the recurring peaks, the
// reference masses, the recalibration of each spectrum, the weighted sum
// and its failures.
#include "FakeSumFinder.h"
#include "SequenceTestSupport.h"

#include "toolbox/filters/FilterFactory.h"
#include "toolbox/sequences/SpectraSeqOp.h"
#include "toolbox/sequences/SpectraSeqOpCalib.h"

#include <gtest/gtest.h>

#include <cmath>

namespace KORU::TEST::SEQUENCES
{
namespace
{

// Runs the type 20 operation on synthetic Gaussian spectra, with a fake finder that logs the
// searches it is asked for. Spectrum and Grid produce the data, Make builds the operation, Feed20
// adds one spectrum, and References and ResultOf20 read the state back. For each spectrum the
// operation finds peaks, compares them with reference masses, recalibrates where a calibration is
// given and adds the spectrum to a weighted sum. That sum is formed by the class registered under
// type 19, which one test replaces to make the adding fail.
struct Peak
{
    double mass;
    double height;
};

// Gaussian peaks of width 0.05 on x.
Values Spectrum(const Values& x, const std::vector<Peak>& peaks)
{
    // Contributions add up on a zero baseline, so overlapping peaks are summed.
    Values y(x.size(), 0.0);
    for (size_t i = 0; i < x.size(); ++i)
    {
        for (const Peak& p : peaks)
        {
            const double d = (x[i] - p.mass) / 0.05;
            y[i] += p.height * std::exp(-0.5 * d * d);
        }
    }
    return y;
}

Values Grid(double low, double high, double step)
{
    Values x;
    // The step must be positive or the loop would not end. Rounding errors add up in m, so the
    // points are only close to multiples of the step and the last one may fall just short of high.
    for (double m = low; m <= high; m += step)
    {
        x.push_back(m);
    }
    return x;
}

// Index i at mass ((14000 + i) / 1000)^2: masses 196 to 1600 over 26000
// points.
TransformatorPtr WideTOF()
{
    return Koru::WUN::Transformation::ToTransformator(PlainTOF(14000.0, 1e6));
}

class SequenceCalibration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAll();
        RegisterFakeSumFinder();
        // The log is a single shared instance; without this reset, searches of earlier tests would
        // be counted too.
        FakeSumFinderLog::Instance() = {};
    }
    // Undoes the replacement of type 19 even when a test stops at a failed assertion.
    void TearDown() override { RegisterFilterClass<CSpectraSeqOpImp>(19); }

    static uint32_t Feed20(CFilterBaseImp& filter, const Values& x, const Values& y, double weight = 1.0,
                           TransformatorPtr calibration = {})
    {
        CSpectrumDataParameter data;
        data.SetWeight(weight);
        // A null calibration is not set at all, so the operation sees a spectrum without one.
        if (calibration)
        {
            data.SetCalibrationTransformator(calibration);
        }
        Values copy = y;
        uint32_t status = 0;
        filter.FilterWithData(&x, &copy, data, &status);
        // The operation gets y through a writable pointer but must leave the intensities as they
        // were. A calibration written into the local data object is lost here, which is why the
        // recalibration test builds its own.
        EXPECT_EQ(copy, y);
        return status;
    }

    static CSpectraSeqFilterResult ResultOf20(CFilterBaseImp& filter)
    {
        CSpectraSeqFilterResult result;
        uint32_t status = 0;
        filter.GetResult(result, &status);
        EXPECT_EQ(status, 1u);
        return result;
    }

    static Values References(CFilterBaseImp& filter)
    {
        Values masses;
        EXPECT_TRUE(ResultOf20(filter).GetReferenceMasses(masses));
        return masses;
    }

    // Creates the implementation directly and not through CFilter, because the tests also read its
    // call count and last reference mass.
    static std::unique_ptr<CSpectraSeqOpCalibImp> Make(const CSpectraSeqOpCalibParameter& parameter = {})
    {
        auto filter = std::make_unique<CSpectraSeqOpCalibImp>();
        uint32_t status = 0;
        filter->SetParameter(parameter, &status);
        EXPECT_EQ(status, 1u);
        return filter;
    }
};

TEST_F(SequenceCalibration, TheFirstSpectrumsThinnedPeaksBecomeTheReferences)
{
    struct Case
    {
        const char* name;
        std::vector<Peak> peaks;
        Values references;
    };
    // The same thinning limits as for peak lists, applied to found peaks: 50 is below 0.3 * 200 =
    // 60 and drops, 70 stays. Then 200 is less than 4 * 70 = 280, so 101 drops; 50 exceeds 4 * 10
    // and replaces, 30 does not.
    const std::vector<Case> cases = {
        {"a shoulder at 0.3 of the next drops", {{100.0, 50.0}, {101.0, 200.0}, {120.0, 10.0}}, {101.0, 120.0}},
        {"above 0.3 it stays, the next within 10 drops", {{100.0, 70.0}, {101.0, 200.0}, {120.0, 10.0}},
         {100.0, 120.0}},
        {"four times as high replaces", {{100.0, 10.0}, {105.0, 50.0}, {130.0, 5.0}}, {105.0, 130.0}},
        {"not four times as high drops", {{100.0, 10.0}, {105.0, 30.0}, {130.0, 5.0}}, {100.0, 130.0}},
    };
    const Values x = Grid(90.0, 140.0, 0.01);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto filter = Make();
        EXPECT_EQ(Feed20(*filter, x, Spectrum(x, c.peaks)), 1u);
        const Values references = References(*filter);
        ASSERT_EQ(references.size(), c.references.size());
        for (size_t k = 0; k < references.size(); ++k)
        {
            EXPECT_NEAR(references[k], c.references[k], 1e-3) << k;
        }
    }
}

TEST_F(SequenceCalibration, APeakRecursWhenMoreThanAThirdOfTheCallsHeldIt)
{
    // 200 in every spectrum, 300 in the first two, 400 in the first only.
    const Values x = Grid(150.0, 450.0, 0.01);
    auto filter = Make();
    // The limit is strict. At call 3 the peak at 400 has 1 / 3 and goes; the one at 300 still has
    // 2 / 5 at call 5 and goes at call 6 with 2 / 6.
    const std::vector<size_t> expected = {3, 3, 2, 2, 2, 1, 1, 1, 1};
    for (size_t call = 0; call < expected.size(); ++call)
    {
        SCOPED_TRACE(call + 1);
        std::vector<Peak> peaks{{200.0, 100.0}};
        if (call < 2)
        {
            peaks.push_back({300.0, 100.0});
        }
        if (call < 1)
        {
            peaks.push_back({400.0, 100.0});
        }
        ASSERT_EQ(Feed20(*filter, x, Spectrum(x, peaks)), 1u);
        EXPECT_EQ(References(*filter).size(), expected[call]);
        EXPECT_EQ(filter->GetCallCount(), call + 1);
    }
}

TEST_F(SequenceCalibration, GivenReferencesStayAndTheirMeanIsTheSpectrumsReferenceMass)
{
    CSpectraSeqOpCalibParameter parameter;
    parameter.SetReferenceSource(1);
    parameter.SetReferenceMasses({500.0, 1500.0});
    auto filter = Make(parameter);
    const Values x = Grid(450.0, 700.0, 0.01);
    for (int call = 0; call < 3; ++call)
    {
        // The spectrum's peaks at 600 and 650 match neither given mass, yet they neither replace
        // nor extend the list.
        ASSERT_EQ(Feed20(*filter, x, Spectrum(x, {{600.0, 50.0}, {650.0, 20.0}})), 1u);
        EXPECT_EQ(References(*filter), (Values{500.0, 1500.0}));
        EXPECT_EQ(filter->GetLastReferenceMass(), 1000.0);
    }
    // Without given references the first spectrum's peaks give it.
    auto own = Make();
    ASSERT_EQ(Feed20(*own, x, Spectrum(x, {{600.0, 50.0}, {650.0, 20.0}})), 1u);
    // The mean is not weighted by height: (600 + 650) / 2 = 625, while the heights 50 and 20 would
    // pull it to about 614.
    EXPECT_NEAR(own->GetLastReferenceMass(), 625.0, 1e-3);
}

TEST_F(SequenceCalibration, TheFinderGetsThePeakSearchSettings)
{
    CSpectraSeqOpCalibParameter parameter;
    ASSERT_TRUE(parameter.SetThresholdSN(4.0));
    ASSERT_TRUE(parameter.SetResolution(5000.0));
    auto filter = Make(parameter);
    const Values x = Grid(150.0, 250.0, 0.01);
    ASSERT_EQ(Feed20(*filter, x, Spectrum(x, {{200.0, 100.0}})), 1u);
    const auto& log = FakeSumFinderLog::Instance();
    // One search of the spectrum and one of the sum.
    ASSERT_EQ(log.parameters.size(), 2u);
    EXPECT_EQ(log.searches, 2u);
    // The first entry belongs to the search of the spectrum. Only 4.0 and 5000.0 come from the
    // parameter set above; the other values checked are supplied by the operation itself.
    const CSumPeakFinderParameter& p = log.parameters.front();
    double value = 0.0;
    uint32_t count = 0;
    EXPECT_TRUE(p.GetThreshSN(value));
    EXPECT_EQ(value, 4.0);
    EXPECT_TRUE(p.GetMaxNumberOfPeaks(count));
    EXPECT_EQ(count, 100u);
    EXPECT_TRUE(p.GetOption9(count));
    EXPECT_EQ(count, 6u);
    EXPECT_TRUE(p.GetOption1(value, count));
    EXPECT_EQ(value, 5000.0);
    EXPECT_EQ(count, 3u);
    CBaseFilterParameter* baseline = nullptr;
    ASSERT_TRUE(p.GetBaseLineParameter(baseline));
    EXPECT_EQ(baseline->GetType(), CMedianBaseLineParameter::kTypeId);
}

TEST_F(SequenceCalibration, ResultModeThreeDividesTheWeightedSumByTheWeights)
{
    const Values x = Grid(150.0, 250.0, 0.01);
    const Values y = Spectrum(x, {{200.0, 100.0}});
    for (const bool averaged : {false, true})
    {
        SCOPED_TRACE(averaged);
        CSpectraSeqOpCalibParameter parameter;
        if (averaged)
        {
            parameter.SetResultMode(3);
        }
        auto filter = Make(parameter);
        ASSERT_EQ(Feed20(*filter, x, y, 2.0), 1u);
        ASSERT_EQ(Feed20(*filter, x, y, 3.0), 1u);
        Values sum;
        ResultOf20(*filter).GetYValues(sum);
        ASSERT_EQ(sum.size(), y.size());
        // Every 250th point is enough, and index 5000, the top of the peak at 200, is among them.
        for (size_t i = 0; i < y.size(); i += 250)
        {
            // The plain sum is 2 * y + 3 * y = 5 * y, and mode 3 divides it by 2 + 3. The
            // tolerance has an absolute part because y is practically zero away from the peak.
            EXPECT_NEAR(sum[i], (averaged ? 1.0 : 5.0) * y[i], 1e-9 * (1.0 + y[i])) << i;
        }
    }
}

TEST_F(SequenceCalibration, EachSpectrumIsRecalibratedAndTheCallerGetsItsNewCalibration)
{
    const TransformatorPtr tof = WideTOF();
    const Values references{300.0, 500.0, 800.0, 1100.0, 1400.0};
    const Values x = MassesOf(tof, 0, 26000);
    std::vector<Peak> shifted;
    for (const double m : references)
    {
        // Every peak sits 100 ppm too high, for example 500.05 instead of 500.
        shifted.push_back({m * (1.0 + 100e-6), 100.0});
    }
    const Values y = Spectrum(x, shifted);
    CSpectraSeqOpCalibParameter parameter;
    parameter.SetReferenceSource(1);
    parameter.SetReferenceMasses(references);
    uint32_t status = 0;
    CFilter filter(20u, parameter, &status);
    ASSERT_EQ(status, 1u);
    CSpectrumDataParameter data;
    ASSERT_TRUE(data.SetCalibrationTransformator(tof));
    Values copy = y;
    filter.FilterWithData(&x, &copy, data, &status);
    ASSERT_EQ(status, 1u);
    TransformatorPtr recalibrated;
    ASSERT_TRUE(data.GetCalibrationTransformator(recalibrated));
    // The new calibration must be a separate object: changing tof in place would make the two
    // equal and also spoil the raw positions computed from it below.
    ASSERT_FALSE(recalibrated->IsEqual(tof)) << "the caller's spectrum data hold the new calibration";
    for (size_t k = 0; k < references.size(); ++k)
    {
        const double raw = tof->MassToRaw(shifted[k].mass);
        // The raw position of the shifted peak must now map back to the reference within 10 ppm, a
        // tenth of the shift; at 500 that is 0.005.
        EXPECT_NEAR(recalibrated->RawToMass(raw), references[k], 10e-6 * references[k]) << k;
    }
    // The sum carries the spectrum on the new calibration.
    CSpectraSeqFilterResult result;
    filter.GetResult(result, &status);
    Values sumX;
    result.GetXValues(sumX);
    ASSERT_EQ(sumX.size(), x.size());
    // Point 13000 lies at mass 27 squared, 729, well inside the range of the references. Its raw
    // position is unchanged, only the mass assigned to it moves.
    EXPECT_NEAR(sumX[13000], recalibrated->RawToMass(tof->MassToRaw(x[13000])), 1e-9 * sumX[13000]);
}

// A sequence operation whose adding of a spectrum of weight 7 fails.
class CFailingAdd : public CSpectraSeqOpImp
{
public:
    void FilterWithData(const std::vector<double>* x, std::vector<double>* y, const CParameter& data,
                        uint32_t* status) override
    {
        double weight = 1.0;
        const auto* spectrum = dynamic_cast<const CSpectrumDataParameter*>(&data);
        // The weight serves as the trigger, so one class can let some spectra through and fail on
        // others. Throwing before the base call means nothing has been added by then.
        if (spectrum != nullptr && spectrum->GetWeight(weight) && weight == 7.0)
        {
            throw std::runtime_error("adding failed");
        }
        CSpectraSeqOpImp::FilterWithData(x, y, data, status);
    }
};

TEST_F(SequenceCalibration, AFailedAddingKeepsTheSumAndReportsTheFailure)
{
    CSpectraSeqOpCalibParameter parameter;
    parameter.SetResultMode(1);
    auto filter = Make(parameter);
    const Values x = Grid(150.0, 250.0, 0.01);
    const Values y = Spectrum(x, {{200.0, 100.0}});
    ASSERT_EQ(Feed20(*filter, x, y, 1.0), 1u);
    // Registered after the first spectrum was added, the replacement still takes effect on the
    // next one, so the operation looks up type 19 again. The exception does not reach the caller
    // but comes back as status 1900.
    RegisterFilterClass<CFailingAdd>(19);
    EXPECT_EQ(Feed20(*filter, x, y, 7.0), 1900u);
    Values sum;
    ResultOf20(*filter).GetYValues(sum);
    EXPECT_EQ(sum, y) << "the sum and its weight stay as they were";
    EXPECT_EQ(Feed20(*filter, x, y, 1.0), 1u);
    ResultOf20(*filter).GetYValues(sum);
    ASSERT_EQ(sum.size(), y.size());
    // In result mode 1 two spectra of weight 1 give y and not 2 * y. Index 5000 is the top of the
    // peak, so the relative tolerance has a sizeable value to work on.
    EXPECT_NEAR(sum[5000], y[5000], 1e-9 * y[5000]);
}

TEST_F(SequenceCalibration, EmptyAndMismatchedSpectraChangeNothing)
{
    auto filter = Make();
    const Values empty;
    // An empty spectrum is accepted with status 1 but does not count as a call, as the count of 0
    // below shows.
    EXPECT_EQ(Feed20(*filter, empty, empty), 1u);
    const Values x{100.0, 100.1};
    Values y{1.0};
    uint32_t status = 0;
    filter->FilterWithData(&x, &y, CSpectrumDataParameter(), &status);
    EXPECT_EQ(status, 1904u);
    EXPECT_EQ(filter->GetCallCount(), 0u);
    // The value put in beforehand shows that GetYValues clears its output even when nothing was
    // summed. Unlike the condensation filter, this operation reports success for a result without
    // spectra.
    Values sum{9.0};
    ResultOf20(*filter).GetYValues(sum);
    EXPECT_TRUE(sum.empty());
}

} // namespace
} // namespace KORU::TEST::SEQUENCES
