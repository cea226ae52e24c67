// Recalibrated masses from end to end: an analysis folder with a
// "Calibrator.ami" opened through the automation server's analysis object;
// the spectrum's masses come from its raw axis values through the reference
// calibrator, or from the reader when recalibration is not asked for.
#include "automation/com/MSAnalysis.h"
#include "calibrationfiles/CalibratorDataFile.h"
#include "dataaccess/CreatorRegistry.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "tests/automation/FakeReader.h"
#include "tests/calibrationfiles/CalibrationFileBytes.h"
#include "tests/calibrationfiles/CalibrationTestSupport.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

namespace
{

using namespace KORU::TEST::CALFILE;
using namespace KORU::NUVO;
namespace OMRA = KORU::OMRA;

// Global because TestCreator is registered as a plain function pointer and cannot reach the
// fixture. SetUp fills it for each test and TearDown drops it again.
std::shared_ptr<KORU::TEST::CFakeReader> g_pReader;

// Ignores the path and hands out whatever reader the running test has put into g_pReader, so SetUp
// must have run before an analysis is opened.
std::shared_ptr<OMRA::READ::IAcquiredData> TestCreator(const std::string&)
{
    return g_pReader;
}

// Copies a VARIANT holding an array of doubles into a vector. Another variant type or a null array
// gives an empty vector, which the callers' comparisons then report as a mismatch.
std::vector<double> Doubles(const VARIANT& value)
{
    std::vector<double> values;
    if (value.vt != (VT_ARRAY | VT_R8) || value.parray == nullptr)
    {
        return values;
    }
    LONG lower = 0;
    // Starting at -1 leaves the loop without a pass if the bounds cannot be read. The upper bound
    // is inclusive: bounds 0 and 1 give two elements.
    LONG upper = -1;
    SafeArrayGetLBound(value.parray, 1, &lower);
    SafeArrayGetUBound(value.parray, 1, &upper);
    for (LONG i = lower; i <= upper; ++i)
    {
        double element = 0.0;
        SafeArrayGetElement(value.parray, &i, &element);
        values.push_back(element);
    }
    return values;
}

class RecalibratedMassesTest : public ::testing::Test
{
protected:
    // The creator goes into a registry instance that outlives the single test, so registering once
    // per suite is enough. The reader itself is looked up at each call and may change between
    // tests.
    static void SetUpTestSuite()
    {
        KORU::TEST::WUN::RegisterClasses();
        OMRA::RegisterAcquiredDataCreator(OMRA::READ::CreatorRegistry::Instance(), &TestCreator,
                                          OMRA::AnalysisTypeQel);
    }

    void SetUp() override
    {
        g_pReader = std::make_shared<KORU::TEST::CFakeReader>();
        auto spectrum = std::make_shared<KORU::TEST::CFakeSpectrum>();
        // The spectrum's own calibration uses 7.0 while the calibration files below use 1.0, so
        // masses computed with the wrong one do not pass for the expected ones.
        spectrum->m_pParameter->m_Transformator = TransformatorOf(TOF(7.0));
        spectrum->m_pReduced = std::make_shared<KORU::TEST::CFakeReducedData>();
        spectrum->m_pReduced->m_Intensities = {5.0, 6.0};
        // These are the masses to expect whenever no recalibration takes place. They are not
        // derived from the raw axis, so the two sources can be told apart.
        spectrum->m_pReduced->m_Masses = {500.0, 600.0};
        spectrum->m_pReduced->m_RawAxis = m_RawAxis;
        g_pReader->m_Spectra.push_back(spectrum);
        m_Folder.Write("analysis.qel", "x");
    }
    void TearDown() override { g_pReader.reset(); }

    // Opens the folder and returns the masses of the first spectrum's line
    // data, recalibrated as asked (GetMassIntensityValues when recalibrated
    // is not given).
    std::vector<double> Masses(std::optional<bool> recalibrated)
    {
        CComObject<CMSAnalysis>* analysis = nullptr;
        EXPECT_EQ(CComObject<CMSAnalysis>::CreateInstance(&analysis), S_OK);
        CComPtr<IMSAnalysis2> holder;
        // The raw pointer serves only for this query; from here on holder keeps the object alive.
        analysis->QueryInterface(IID_IMSAnalysis2, reinterpret_cast<void**>(holder.Receive()));
        CComBSTR path(m_Folder.Str());
        EXPECT_EQ(holder->Open(path.Get()), S_OK);
        CComPtr<IMSSpectrumCollection> collection;
        EXPECT_EQ(holder->get_MSSpectrumCollection(collection.Receive()), S_OK);
        CComPtr<IMSSpectrum> spectrum;
        // The collection counts from one, so item 1 is the spectrum that SetUp pushed first.
        EXPECT_EQ(collection->get_Item(1, spectrum.Receive()), S_OK);
        VARIANT masses;
        VARIANT intensities;
        VariantInit(&masses);
        VariantInit(&intensities);
        LONG count = 0;
        if (recalibrated)
        {
            CComPtr<IMSSpectrum2> spectrum2;
            spectrum->QueryInterface(IID_IMSSpectrum2, reinterpret_cast<void**>(spectrum2.Receive()));
            EXPECT_EQ(spectrum2->GetRecalibratedMassIntensityValues(
                          SpectrumType_Line, *recalibrated ? VARIANT_TRUE : VARIANT_FALSE, &masses,
                          &intensities, &count),
                      S_OK);
        }
        else
        {
            EXPECT_EQ(spectrum->GetMassIntensityValues(SpectrumType_Line, &masses, &intensities, &count),
                      S_OK);
        }
        // The values must be copied out before VariantClear below frees the arrays.
        std::vector<double> values = Doubles(masses);
        // Recalibration touches the masses only, so the intensities and the count are the same on
        // either path.
        EXPECT_EQ(Doubles(intensities), (std::vector<double>{5.0, 6.0}));
        EXPECT_EQ(count, 2);
        VariantClear(&masses);
        VariantClear(&intensities);
        return values;
    }

    // Works out the expected masses with the same calibrator the tests write into the file, so no
    // computed mass has to be spelled out as a number.
    std::vector<double> ReferenceMasses() const
    {
        std::vector<double> masses;
        TransformatorOf(TOF(1.0))->RawToMasses(m_RawAxis, masses);
        return masses;
    }

    // Two raw values, to match the two intensities and masses of the fake spectrum. SetUp copies
    // them into the reader and ReferenceMasses converts the same ones.
    const std::vector<double> m_RawAxis{20000.0, 30000.0};
    KORU::TEST::CScratchDir m_Folder{"recalibrated"};
};

TEST_F(RecalibratedMassesTest, MassesOfAnAnalysisWithCalibrationFileAreRecalibrated)
{
    m_Folder.Write(CCalibratorDataFile::FileName,
                   KORU::TEST::CCalibrationFileBytes(1, 1).Entry(0, 0, TextOf(TOF(1.0))).Str());
    const std::vector<double> expected = ReferenceMasses();
    ASSERT_EQ(expected.size(), 2u);
    // Without this difference the test could not tell recalibrated masses from those of the
    // reader.
    EXPECT_NE(expected[0], 500.0);
    const std::vector<double> masses = Masses(std::nullopt);
    ASSERT_EQ(masses.size(), 2u);
    EXPECT_DOUBLE_EQ(masses[0], expected[0]);
    EXPECT_DOUBLE_EQ(masses[1], expected[1]);
    // An explicit false gives the reader's masses even though a matching calibration file lies in
    // the folder.
    EXPECT_EQ(Masses(false), (std::vector<double>{500.0, 600.0}));
}

TEST_F(RecalibratedMassesTest, WithoutCalibrationFileOrMatchingReferenceTheReadersMassesAreReturned)
{
    // No calibration file has been written yet at this point. Each call of Masses opens a new
    // analysis, so the second call below sees the file written in between.
    EXPECT_EQ(Masses(std::nullopt), (std::vector<double>{500.0, 600.0}));
    // A reference of the other polarity only.
    m_Folder.Write(CCalibratorDataFile::FileName,
                   KORU::TEST::CCalibrationFileBytes(1, 1).Entry(1, 0, TextOf(TOF(1.0))).Str());
    EXPECT_EQ(Masses(true), (std::vector<double>{500.0, 600.0}));
}

} // namespace

namespace
{

TEST_F(RecalibratedMassesTest, MalformedCalibrationFileMakesTheOpenFail)
{
    // A kind-2 file whose organizer record has a version no reader knows.
    KORU::TEST::CRecordBytes record;
    record.Head("CDataFileCalibrationOrganizer", 2, 0);
    m_Folder.Write(CCalibratorDataFile::FileName,
                   KORU::TEST::CCalibrationFileBytes(2, 0).Blob(record.Bytes()).Str());
    CComObject<CMSAnalysis>* analysis = nullptr;
    ASSERT_EQ(CComObject<CMSAnalysis>::CreateInstance(&analysis), S_OK);
    CComPtr<IMSAnalysis2> holder;
    analysis->QueryInterface(IID_IMSAnalysis2, reinterpret_cast<void**>(holder.Receive()));
    CComBSTR path(m_Folder.Str());
    // The failure to read the record has to reach the COM caller as a failed HRESULT from Open,
    // not as a C++ exception.
    EXPECT_EQ(holder->Open(path.Get()), E_FAIL);
}

} // namespace
