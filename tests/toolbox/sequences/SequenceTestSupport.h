// Helpers of the sequence filter tests: a type-19 filter set up from a
// selector, a sub-mode and widths, spectra fed with their spectrum data,
// the result taken out, and the calibrations the tests hand in.
#pragma once

#include "tests/support/TransformatorDoubles.h"
#include "tests/wun/WunTestSupport.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/filters/SpectrumDataParameter.h"
#include "toolbox/sequences/SequenceFilterBase.h"
#include "toolbox/sequences/SequenceParameters.h"
#include "toolbox/sequences/SequenceRegistration.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace KORU::TEST::SEQUENCES
{

using namespace KORU::QOR;
using Values = std::vector<double>;

// MakeOperation calls this for every filter it builds, so both registrations have to tolerate
// being repeated.
inline void RegisterAll()
{
    KORU::TEST::WUN::RegisterClasses();
    RegisterSequenceFilters();
}

// What a test sets on the operation parameter; unset fields stay unset.
struct OpSettings
{
    std::optional<uint32_t> selector{};
    std::optional<uint32_t> subMode{};
    std::optional<double> absolute{};
    std::optional<double> ppm{};
    std::optional<double> reciprocal{};
    std::optional<double> offset{};
    std::optional<std::pair<double, double>> range{};
    std::optional<double> rangeStart{};
    std::optional<double> rangeEnd{};
    TransformatorPtr calibration{};
};

// Setters that can refuse a value are checked here, so a refused setting fails the test instead of
// silently staying unset. A test about refused values must call the parameter itself.
inline CSpectraSeqOpParameter MakeParameter(const OpSettings& s)
{
    CSpectraSeqOpParameter p;
    if (s.selector)
    {
        p.SetOperation(*s.selector);
    }
    if (s.subMode)
    {
        p.SetSubMode(*s.subMode);
    }
    if (s.absolute)
    {
        EXPECT_TRUE(p.SetAbsoluteWidth(*s.absolute));
    }
    if (s.ppm)
    {
        EXPECT_TRUE(p.SetPpmWidth(*s.ppm));
    }
    if (s.reciprocal)
    {
        EXPECT_TRUE(p.SetReciprocalWidth(*s.reciprocal));
    }
    if (s.offset)
    {
        p.SetAxisOffset(*s.offset);
    }
    if (s.range)
    {
        EXPECT_TRUE(p.SetAxisRange(s.range->first, s.range->second));
    }
    // The single ends are applied after the pair, so they act on top of it: range {100, 200} with
    // rangeStart 150 calls SetAxisRange(100, 200) and then SetRangeStart(150).
    if (s.rangeStart)
    {
        EXPECT_TRUE(p.SetRangeStart(*s.rangeStart));
    }
    if (s.rangeEnd)
    {
        EXPECT_TRUE(p.SetRangeEnd(*s.rangeEnd));
    }
    if (s.calibration)
    {
        EXPECT_TRUE(p.SetCalibrationTransformator(s.calibration));
    }
    return p;
}

inline std::unique_ptr<CFilter> MakeOperation(const OpSettings& s)
{
    // Comes before the filter is built, because the constructor is given only the type number 19
    // and has to find the class behind it.
    RegisterAll();
    // Starts at 0 so that the expected 1 can only come from the constructor.
    uint32_t status = 0;
    auto filter = std::make_unique<CFilter>(19u, MakeParameter(s), &status);
    EXPECT_EQ(status, 1u);
    return filter;
}

// The data of one spectrum fed to a sequence filter.
struct Feed
{
    Values x{};
    Values y{};
    std::optional<double> weight{};
    TransformatorPtr calibration{};
    std::vector<Values> columns{};
};

inline CSpectrumDataParameter DataOf(const Feed& feed)
{
    CSpectrumDataParameter data;
    if (feed.weight)
    {
        data.SetWeight(*feed.weight);
    }
    if (feed.calibration)
    {
        data.SetCalibrationTransformator(feed.calibration);
    }
    // With no columns the setter is not called at all, which keeps "no extra columns" distinct
    // from an empty list.
    if (!feed.columns.empty())
    {
        ExtraColumnList list;
        for (const Values& column : feed.columns)
        {
            // Each column is copied into its own shared vector, so the parameter does not depend
            // on the feed's lifetime or on later changes to it.
            list.push_back(std::make_shared<Values>(column));
        }
        data.SetExtraColumns(list);
    }
    return data;
}

// Returns the status unchecked, so tests can also expect failures.
inline uint32_t Add(CFilter& filter, const Feed& feed)
{
    CSpectrumDataParameter data = DataOf(feed);
    // The filter receives y through a mutable pointer, so it works on a copy that is compared with
    // the original afterwards. A NaN in y would fail that comparison even if untouched, as NaN
    // never equals itself.
    Values y = feed.y;
    uint32_t status = 0;
    filter.FilterWithData(&feed.x, &y, data, &status);
    EXPECT_EQ(y, feed.y) << "a sequence filter changed y";
    return status;
}

inline CSpectraSeqFilterResult ResultOf(CFilter& filter)
{
    CSpectraSeqFilterResult result;
    uint32_t status = 0;
    filter.GetResult(result, &status);
    EXPECT_EQ(status, 1u);
    return result;
}

struct Columns
{
    Values x;
    Values y;
    Values occurrences;
    Values secondary;
    // Held as doubles although the result delivers 32-bit integers; the conversion is exact and
    // lets tests compare against Values like the other columns.
    Values counts;
    std::vector<Values> extra;
};

inline Columns ColumnsOf(const CSpectraSeqFilterResult& result)
{
    Columns c;
    result.GetXValues(c.x);
    result.GetYValues(c.y);
    result.GetOccurrences(c.occurrences);
    result.GetSecondaryValues(c.secondary);
    std::vector<uint32_t> rounded;
    result.GetCountsRounded(rounded);
    c.counts.assign(rounded.begin(), rounded.end());
    ExtraColumnList list;
    // Without extra columns the vector simply stays empty.
    if (result.GetExtraColumns(list))
    {
        for (const auto& column : list)
        {
            // Copies the values, so the returned columns stay valid after the result is gone.
            c.extra.push_back(*column);
        }
    }
    return c;
}

// mass = intercept + slope * index through the linear-calibration creators.
inline TransformatorPtr LinearAxis(double intercept, double slope)
{
    KORU::TEST::WUN::RegisterClasses();
    // For example, intercept 100 and slope 0.5 put index 4 at mass 102.
    return CreateLinearCalibrationTransformator(CreateFunctionalLinearCalibrationConstants(intercept, slope),
                                                CreatePhysicalLinearCalibrationConstants());
}

// A time-of-flight transformator of the project's calibrators.
inline TransformatorPtr TOFAxis(double delay = 1000.0, double timebase = 0.5)
{
    KORU::TEST::WUN::RegisterClasses();
    return Koru::WUN::Transformation::ToTransformator(CCalibrator(KORU::TEST::WUN::TOFConstants(delay, timebase)));
}

// A TOF calibration without offsets: index i at the flight time delay + i
// and the mass (t / sqrt(1e12 / c1))^2.
inline CCalibrator PlainTOF(double delay, double c1)
{
    KORU::TEST::WUN::RegisterClasses();
    CTOFCalibrationConstants constants;
    constants.delay = delay;
    // One index step equals one unit of flight time. With delay 1000 and c1 = 1e6, index 1000 has
    // t = 2000 and the divisor is sqrt(1e12 / 1e6) = 1000, giving mass 4.
    constants.m_timebase = 1.0;
    constants.c0 = 0.0;
    constants.c1 = c1;
    constants.c2 = 0.0;
    constants.option = 2;
    return CCalibrator(constants);
}

// The masses of indexes first .. first + n - 1.
inline Values MassesOf(const TransformatorPtr& t, int32_t first, size_t n)
{
    Values x(n);
    for (size_t i = 0; i < n; ++i)
    {
        // The cast keeps the sum signed, so a negative start works: first = -2 and n = 3 read
        // indexes -2, -1 and 0. Adding the unsigned i directly would wrap around.
        x[i] = t->IndexToMass(first + static_cast<int32_t>(i));
    }
    return x;
}

} // namespace KORU::TEST::SEQUENCES
