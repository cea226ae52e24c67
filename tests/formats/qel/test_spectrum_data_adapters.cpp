/*
 * Checks the two adapters that present stored scan and line spectra as raw data: how they map
 * element types to type codes, derive masses and raw axes, and convert intensities. A profile's
 * axis is computed from the calibration handed to its adapter, while a line spectrum's axis is its
 * stored positions. The tests build a spectrum in memory, wrap it in an adapter and compare what
 * the getters return and what they leave in their output arguments. Because an adapter shares its
 * spectrum, some tests change the spectrum afterwards and read again through the same adapter.
 */
#include "QelAdapterTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/adapters/QelReadSpectrumData.h"

#include <gtest/gtest.h>

namespace KORU::OMRA::QEL::TEST
{
namespace
{

using namespace KORU::OMRA::READ;

// The element type T decides the data type that the spectrum later reports. The calibration is
// linear, mass = 100 + 0.5 * raw.
template <typename T> std::shared_ptr<CScanSpectrumImpl> ScanOf(const std::vector<T>& values)
{
    auto scan = std::make_shared<CScanSpectrumImpl>(MakeLinear(100.0, 0.5));
    scan->SetIntensityData(values);
    return scan;
}

TEST(QelSpectrumDataAdapters, EmptyObjectsAreRefused)
{
    // Runs the constructor inside a callable so that its exception can be turned into a number.
    // The result 0 means that nothing was thrown and cannot be mistaken for the expected 137.
    const auto code = [](const std::function<void()>& make)
    {
        try
        {
            make();
        }
        catch (const COMRAContentException& e)
        {
            return e.GetCode();
        }
        return 0u;
    };
    EXPECT_EQ(code([] { CQELReadSpectrumRawData raw(nullptr, CalibrationTransformatorPtr()); }), 137u);
    EXPECT_EQ(code([] { CQELReadSpectrumLineData line(nullptr); }), 137u);
}

TEST(QelSpectrumDataAdapters, ScanTypesMapToValueTypeCodes)
{
    // The intensity vector's element type is carried through the spectrum to the code, so the four
    // cases differ in nothing else.
    EXPECT_EQ(CQELReadSpectrumRawData(ScanOf(std::vector<uint32_t>{1}), {}).GetDataType(), IntensityUInt32);
    EXPECT_EQ(CQELReadSpectrumRawData(ScanOf(std::vector<float>{1}), {}).GetDataType(), IntensityReal32);
    EXPECT_EQ(CQELReadSpectrumRawData(ScanOf(std::vector<double>{1}), {}).GetDataType(), IntensityReal64);
    EXPECT_EQ(CQELReadSpectrumRawData(ScanOf(std::vector<int32_t>{1}), {}).GetDataType(), IntensityInt32);

    // A profile without intensities has no plain type.
    CQELReadSpectrumRawData empty(std::make_shared<CScanSpectrumImpl>(), {});
    try
    {
        // A spectrum without intensities has no type to report, and the adapter throws instead of
        // returning the code for none. The constructor accepts such a spectrum; the failure comes
        // with this call.
        empty.GetDataType();
        FAIL() << "no exception";
    }
    catch (const COMRAContentException& e)
    {
        EXPECT_EQ(e.GetCode(), 257u);
        EXPECT_STREQ(e.what(), "Unexpected scan data type");
    }
}

// A profile's raw axis holds raw values (what a recalibration converts to
// masses), not point indices: each point's raw value under the spectrum's
// own calibration.
TEST(QelSpectrumDataAdapters, ProfileRawAxisIsTheRawValueOfEachPoint)
{
    const auto scan = ScanOf(std::vector<double>{4.0, 5.0, 6.0});
    // The adapter gets its calibration as an argument of its own. Points 0, 1 and 2 give the
    // masses 100, 100.5 and 101.
    CQELReadSpectrumRawData raw(scan, MakeLinear(100.0, 0.5));
    std::vector<double> masses;
    raw.GetMZ(masses);
    EXPECT_EQ(masses, (std::vector<double>{100.0, 100.5, 101.0}));
    std::vector<double> axis;
    // The result 2 is not the number of values, which is three here; 0 means that there is no
    // axis.
    ASSERT_EQ(raw.GetRawAxis(axis), 2u);
    EXPECT_EQ(axis, (std::vector<double>{0.0, 1.0, 2.0}));

    // A recalibration over the raw axis agrees with the spectrum's own
    // masses when it holds the same calibration.
    std::vector<double> recalibrated;
    MakeLinear(100.0, 0.5)->RawToMasses(axis, recalibrated);
    EXPECT_EQ(recalibrated, masses);

    // The scan was built with a calibration, but the adapter was given none, and that decides:
    // there is no axis, and the old content of the list is removed.
    CQELReadSpectrumRawData uncalibrated(scan, {});
    axis = {1.0};
    EXPECT_EQ(uncalibrated.GetRawAxis(axis), 0u);
    EXPECT_TRUE(axis.empty());
}

TEST(QelSpectrumDataAdapters, ProfileCountAndRange)
{
    const auto scan = ScanOf(std::vector<float>{2.0f, 9.0f, 4.0f});
    CQELReadSpectrumRawData raw(scan, {});
    uint32_t count = 7;
    // The count is taken from the profile count set on the spectrum, not from the number of
    // intensities: three values are present and the answer is still 0 until SetProfileCount is
    // called. The return value tells whether a count exists.
    EXPECT_EQ(raw.GetPointCount(count), 0u);
    EXPECT_EQ(count, 0u);
    scan->SetProfileCount(3);
    EXPECT_EQ(raw.GetPointCount(count), 2u);
    EXPECT_EQ(count, 3u);
    double low = 0.0;
    double high = 0.0;
    // The range is the smallest and largest intensity, not the first and last: for 2, 9, 4 it is 2
    // to 9.
    raw.GetRange(low, high);
    EXPECT_EQ(low, 2.0);
    EXPECT_EQ(high, 9.0);
}

TEST(QelSpectrumDataAdapters, LineIntensitiesConvertElementByElement)
{
    auto line = std::make_shared<CLineSpectrumImpl>(256u);
    line->SetPositions(std::vector<double>{1.0, 2.0, 3.0});
    // The last value is 2 to the power 32, one more than the largest unsigned 32-bit number. Its
    // low 32 bits are zero, hence the 0 expected below; a float can hold it exactly.
    line->SetIntensities(std::vector<double>{1.5, 2.5, 4294967296.0});
    CQELReadSpectrumLineData data(line);
    EXPECT_EQ(data.GetDataType(), IntensityReal64);
    std::vector<uint32_t> unsignedValues;
    data.GetIntensityOther(unsignedValues);
    EXPECT_EQ(unsignedValues, (std::vector<uint32_t>{1, 2, 0})) << "the low 32 bits of the truncated value";
    std::vector<float> floats;
    data.GetIntensityReal32(floats);
    EXPECT_EQ(floats, (std::vector<float>{1.5f, 2.5f, 4294967296.0f}));

    // The adapter reads the new intensities through the shared spectrum. Conversion to signed
    // integers cuts towards zero, so -2.5 becomes -2 and not -3.
    line->SetIntensities(std::vector<double>{1.5, -2.5, 0.0});
    std::vector<int32_t> signedValues;
    data.GetIntensityInt32(signedValues);
    EXPECT_EQ(signedValues, (std::vector<int32_t>{1, -2, 0}));

    // The old value must be removed although there is nothing to deliver.
    std::vector<double> values{9.0};
    EXPECT_EQ(data.GetLineValuesA(values), 0u) << "no per-line list";
    EXPECT_TRUE(values.empty());
}

TEST(QelSpectrumDataAdapters, LineTypesMapToValueTypeCodes)
{
    // Here the type follows from the constructor argument, without any intensities set. A line
    // spectrum of unknown value type reports none, where the profile adapter throws.
    EXPECT_EQ(CQELReadSpectrumLineData(std::make_shared<CLineSpectrumImpl>(16u)).GetDataType(),
              IntensityReal32);
    EXPECT_EQ(CQELReadSpectrumLineData(std::make_shared<CLineSpectrumImpl>(256u)).GetDataType(),
              IntensityReal64);
    EXPECT_EQ(CQELReadSpectrumLineData(std::make_shared<CLineSpectrumImpl>(4096u)).GetDataType(),
              IntensityNone);
}

// Line positions are raw values already (masses through the calibration
// are covered over a whole analysis by the reader adapter tests).
TEST(QelSpectrumDataAdapters, LineRawAxisIsThePositions)
{
    auto line = std::make_shared<CLineSpectrumImpl>(256u);
    line->SetPositions(std::vector<double>{1.0, 2.0});
    line->SetIntensities(std::vector<double>{5.0, 6.0});
    CQELReadSpectrumLineData data(line);
    std::vector<double> values;
    EXPECT_EQ(data.GetRawAxis(values), 2u);
    EXPECT_EQ(values, (std::vector<double>{1.0, 2.0}));
    // The raw axis needs no calibration because the positions are returned as stored. Masses do
    // need one, and its absence is an exception and not an empty result.
    EXPECT_THROW(data.GetMZ(values), COMRACalibrationException) << "no calibration";
}

} // namespace
} // namespace KORU::OMRA::QEL::TEST
