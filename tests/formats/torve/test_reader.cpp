// Reading hand-made TORVE trees: the spectrum folders, the raw and the
// processed data, the calibration of each spectrum, the format's fixed
// answers and damaged folders.
#include "tests/formats/torve/TorveTestSupport.h"

#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/DataAccessException.h"
#include "formats/torve/TorveFiles.h"
#include "formats/torve/TorveLibrary.h"
#include "formats/torve/TorveReadAcqData.h"
#include "tests/dataaccess/LogCapture.h"
#include "toolbox/calibration/ICRCalibrationConstants.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace KORU::TEST::TORVE
{
namespace
{

namespace READ = KORU::OMRA::READ;
using KORU::OMRA::TORVE::CTorveReadAcquisitionData;

// Registers the TORVE library before the general Open looks for a reader for the path. Nearly
// every test calls this, some in a loop, so InitialiseLibrary must answer true on repeated calls
// within one process as well. The EXPECT does not stop the helper: a failed registration is
// reported and the open is still tried.
std::shared_ptr<READ::IAcquiredData> Open(const std::string& path)
{
    EXPECT_TRUE(KORU::OMRA::TORVE::InitialiseLibrary());
    return READ::IAcquiredData::Open(path);
}

// Lists the spectra anew on each call and asks for the profile of one of them. An index past the
// end gives a null pointer instead of a failure, so tests that need a clear message check the
// result themselves. The list is local, so the returned profile has to stay usable after its list
// is gone.
std::shared_ptr<READ::IMSSpectrumRawData> Profile(READ::IAcquiredData& analysis, size_t index)
{
    READ::SpectrumList spectra;
    analysis.GetSpectra(spectra);
    std::shared_ptr<READ::IMSSpectrumRawData> profile;
    if (index < spectra.size())
    {
        spectra[index]->GetRawData(profile);
    }
    return profile;
}

// Dereferences the profile unchecked, so the index must name a listed spectrum. A status of 2 is
// what the reader returns when it delivers data, and 0 when it has none.
std::vector<double> Intensities(READ::IAcquiredData& analysis, size_t index)
{
    std::vector<double> values;
    EXPECT_EQ(Profile(analysis, index)->GetIntensity(values), 2u);
    return values;
}

// Works like Intensities for the mass axis. A spectrum whose calibration does not validate throws
// here, so tests of such spectra call GetMZ themselves inside a try block.
std::vector<double> Masses(READ::IAcquiredData& analysis, size_t index)
{
    std::vector<double> values;
    EXPECT_EQ(Profile(analysis, index)->GetMZ(values), 2u);
    return values;
}

// Builds expected intensities from stored integers. Each int32_t fits a double exactly and the
// factors in use are powers of two, so tests can compare whole vectors with == and need no
// tolerance.
std::vector<double> AsDoubles(const std::vector<int32_t>& values, double factor = 1.0)
{
    std::vector<double> result;
    for (const int32_t value : values)
    {
        result.push_back(value * factor);
    }
    return result;
}

TEST(TorveReader, SpectraAreTheFidFoldersInNumericOrder)
{
    const CScratchDir dir("torve-order");
    const std::string acqus = "##$TD= 3\n";
    // Each folder's values tell it apart in the result. Sorting the names as text would put "10"
    // before "2", which the expected order rules out.
    WriteRawFolder(dir, "run/10", acqus, {10, 10, 10});
    WriteRawFolder(dir, "run/2", acqus, {2, 2, 2});
    WriteRawFolder(dir, "run/1/deeper", acqus, {7, 7, 7});
    // Names in another case are found as well.
    dir.Write("run/3/ACQUS", acqus);
    dir.Write("run/3/FID", DataBytes({3, 3, 3}));
    // A processed spectrum is not listed while the tree holds raw data.
    dir.Write("run/2/pdata/1/procs", "##$SI= 3\n");
    // If this file were listed too, the count would be 5 and a spectrum of nines would appear.
    dir.Write("run/2/pdata/1/1r", DataBytes({9, 9, 9}));

    const auto analysis = Open(dir.File("run"));
    ASSERT_TRUE(analysis);
    READ::SpectrumList spectra;
    // The return value classifies the series and is not a success status: several spectra without
    // retention times here, other values for a single spectrum and for none.
    EXPECT_EQ(analysis->GetSpectra(spectra), READ::SeriesWithoutRetentionTimes);
    ASSERT_EQ(spectra.size(), 4u);
    // "deeper" has no number: it sorts as 0, before 2, 3 and 10.
    const std::vector<double> firsts = {7.0, 2.0, 3.0, 10.0};
    for (size_t i = 0; i < firsts.size(); ++i)
    {
        EXPECT_EQ(Intensities(*analysis, i), std::vector<double>(3, firsts[i])) << i;
    }
}

// The sibling folder "1" shows that the data file's own folder becomes the root: opening
// "run/2/fid" must give one spectrum with 6 and 7, not the two of the whole tree.
TEST(TorveReader, APathNamingADataFileOpensItsFolder)
{
    const CScratchDir dir("torve-file-path");
    WriteRawFolder(dir, "run/1", "##$TD= 2\n", {4, 5});
    WriteRawFolder(dir, "run/2", "##$TD= 2\n", {6, 7});
    const auto analysis = Open(dir.File("run/2/fid"));
    READ::SpectrumList spectra;
    EXPECT_EQ(analysis->GetSpectra(spectra), READ::SeriesSingleSpectrum);
    EXPECT_EQ(Intensities(*analysis, 0), (std::vector<double>{6, 7}));
}

TEST(TorveReader, ProcessedSpectraAreReadWhenTheTreeHoldsNoFid)
{
    struct Case
    {
        const char* procs;
        double factor;
    };
    // The expected factor is 2 to the power of NC_proc, so a stored 300 reads as 150 for -1 and as
    // 1200 for 2. For -1074 the factor is the smallest positive double. The power 2^1074 itself
    // overflows a double, so dividing by it would turn each value into 0, while multiplying by
    // 2^-1074 keeps 5 and -7 exact.
    const std::vector<Case> cases = {
        {"##$SI= 4\n", 0.5},                    // NC_proc absent: -1 halves
        {"##$SI= 4\n##$NC_proc= -1\n", 0.5},
        {"##$SI= 4\n##$NC_proc= 2\n", 4.0},
        {"##$NC_proc= 0\n", 1.0},               // SI absent: TD is the count
        {"##$SI= 4\n##$NC_proc= -1074\n", std::ldexp(1.0, -1074)}, // a factor below the normal range
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.procs);
        // A new folder for each case keeps the procs file of one case out of the next.
        const CScratchDir dir("torve-processed");
        dir.Write("run/acqus", TofAcqus(4, TofConstants()));
        dir.Write("run/pdata/1/procs", c.procs);
        const std::vector<int32_t> stored = {5, -7, 1, 300};
        dir.Write("run/pdata/1/1r", DataBytes(stored));

        // A folder holding "1r" directly is a TORVE analysis.
        const auto analysis = Open(dir.File("run/pdata/1"));
        READ::SpectrumList spectra;
        EXPECT_EQ(analysis->GetSpectra(spectra), READ::SeriesSingleSpectrum);
        ASSERT_EQ(spectra.size(), 1u);
        EXPECT_EQ(Intensities(*analysis, 0), AsDoubles(stored, c.factor));
        // The calibration comes from the raw folder two levels up.
        EXPECT_EQ(Masses(*analysis, 0), FacadeMasses(TofFacade(), 4));
    }
}

// A file with exactly half of the TD values is accepted and filled up with zeros: 3 stored of 6
// give three zeros. With TD of 1 the half is 1 / 2 = 0 in whole numbers, so an empty fid counts as
// half and reads as a single 0. The damaged-tree cases show that other shortfalls are refused.
TEST(TorveReader, AFidWithHalfOfTdValuesReadsTheRestAsZero)
{
    const CScratchDir dir("torve-half");
    WriteRawFolder(dir, "run/1", "##$TD= 6\n", {4, 5, 6});
    WriteRawFolder(dir, "run/2", "##$TD= 1\n", {});
    const auto analysis = Open(dir.File("run"));
    EXPECT_EQ(Intensities(*analysis, 0), (std::vector<double>{4, 5, 6, 0, 0, 0}));
    EXPECT_EQ(Intensities(*analysis, 1), (std::vector<double>{0}));
}

TEST(TorveReader, EverySpectrumViewAgreesWithTheStoredValues)
{
    const CScratchDir dir("torve-views");
    // The list spans the whole int32_t range. The minimum is written as -2147483647 - 1 because
    // 2147483648 does not fit an int, so negating that literal would give a wider type and a
    // narrowing error in the braces.
    const std::vector<int32_t> stored = {-2147483647 - 1, -3, 0, 8, 2147483647};
    WriteRawFolder(dir, "run/1", TofAcqus(stored.size(), TofConstants()), stored);
    const auto analysis = Open(dir.File("run"));
    const auto profile = Profile(*analysis, 0);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->GetDataType(), READ::IntensityInt32);
    std::vector<int32_t> ints;
    EXPECT_EQ(profile->GetIntensityInt32(ints), 2u);
    EXPECT_EQ(ints, stored);
    std::vector<float> floats;
    EXPECT_EQ(profile->GetIntensityReal32(floats), 2u);
    // A float cannot hold 2147483647 and rounds it to 2147483648. The expected vector goes through
    // the same conversion, so the comparison can still be exact.
    EXPECT_EQ(floats, std::vector<float>(stored.begin(), stored.end()));
    // The vector starts with one element to show that the call empties it even though it reports
    // status 0.
    std::vector<uint32_t> other{1u};
    EXPECT_EQ(profile->GetIntensityOther(other), 0u);
    EXPECT_TRUE(other.empty());
    std::vector<double> axis;
    EXPECT_EQ(profile->GetRawAxis(axis), 2u);
    // The raw axis is the point index counted from 0, not a time or a mass.
    EXPECT_EQ(axis, (std::vector<double>{0, 1, 2, 3, 4}));
    uint32_t count = 0;
    EXPECT_EQ(profile->GetPointCount(count), 2u);
    EXPECT_EQ(count, 5u);
    double first = 0.0;
    double last = 0.0;
    EXPECT_EQ(profile->GetRange(first, last), 2u);
    // The range is given in masses: it must match the calibrated first and last point, not the
    // index range 0 to 4.
    const std::vector<double> masses = FacadeMasses(TofFacade(), 5);
    EXPECT_DOUBLE_EQ(first, masses.front());
    EXPECT_DOUBLE_EQ(last, masses.back());
}

// --- Calibration -------------------------------------------------------------------

TEST(TorveReader, TheCalibrationIsTheTextElseTheFtElseTheTofConstants)
{
    // The FR_low case below spells this number out as "TD= 50", so the two have to be changed
    // together.
    const size_t n = 50;
    KORU::QOR::CTOFCalibrationConstants truncated = TofConstants();
    // With truncation 1200.9 counts as 1200, and the masses equal those of the unchanged
    // constants. Rounding would give 1201 and shift them.
    truncated.delay = 1200.9;
    KORU::QOR::CCalibrator icrFacade = Facade(IcrConstants(static_cast<int32_t>(n)));
    // The expected masses of the ICR case are computed with index offset 0. Without this call the
    // comparison would depend on the offset that Facade sets.
    icrFacade.SetIndexOffset(0);

    struct Case
    {
        const char* name;
        std::string acqus;
        KORU::QOR::CCalibrator expected;
    };
    // The calibrator text case also holds complete TOF keys, so it passes only if the text wins
    // over them. The 10-character case has the same keys and must fall back to them instead of
    // failing on the text.
    const std::vector<Case> cases = {
        {"TOF constants through the keys", TofAcqus(n, TofConstants()), TofFacade()},
        {"DELAY truncated toward zero", TofAcqus(n, truncated), TofFacade()},
        {"a calibrator text before every key",
         TofAcqus(n, TofConstants()) + "##$QORCal= " + CalibratorText(LinearFacade()) + "\n", LinearFacade()},
        {"a calibrator text of 10 characters counts as absent",
         TofAcqus(n, TofConstants()) + "##$QORCal=0123456789\n", TofFacade()},
        {"FR_low selects the ICR constants",
         "##$TD= 50\n##$ML1= 1e8\n##$ML2= 2e7\n##$ML3= 0\n##$Calmet= 1\n##$DM= 1\n##$FR_low= 1e5\n"
         "##$SW_h= 1e6\n",
         icrFacade},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("torve-calibration");
        WriteRawFolder(dir, "run/1", c.acqus, Ramp(n));
        const auto analysis = Open(dir.File("run"));
        READ::SpectrumList spectra;
        analysis->GetSpectra(spectra);
        ASSERT_EQ(spectra.size(), 1u);
        std::shared_ptr<READ::IMSSpectrumParameter> parameter;
        ASSERT_EQ(spectra[0]->GetSpectrumParameter(parameter), 2u);
        KORU::OMRA::CalibrationTransformatorPtr transformator;
        ASSERT_EQ(parameter->GetCalibrationTransformator(transformator), 2u);
        // The mode is compared as well as the masses, so a calibration of the wrong kind is
        // reported by its kind and not only by differing numbers.
        EXPECT_EQ(static_cast<uint32_t>(transformator->GetCalibrationMode()), c.expected.GetCalibrationMode());
        EXPECT_EQ(Masses(*analysis, 0), FacadeMasses(c.expected, n));
    }
}

// An invalid calibration shows in two ways: asking for the transformator gives status 0 and a null
// pointer, while asking for masses throws with code 66. The intensities do not depend on the
// calibration and must still be readable.
TEST(TorveReader, ConstantsThatDoNotValidateGiveNoMassesButTheIntensities)
{
    const std::vector<std::string> acqusTexts = {
        "##$TD= 4\n",                                                   // DW stays -1
        "##$TD= 4\n##$DW= 0.5\n##$ML1= 0\n",                            // c1 of 0
        "##$TD= 4\n##$QORCal= V3.0CCalibrator garbage that reads badly\n", // unreadable text
        "##$TD= 4\n##$DW= 0.5\n##$ML1= 1e6\n##$DELAY= 1e12\n",          // delay beyond 32 bits
    };
    for (const std::string& acqus : acqusTexts)
    {
        SCOPED_TRACE(acqus);
        const CScratchDir dir("torve-invalid");
        WriteRawFolder(dir, "run/1", acqus, {1, 2, 3, 4});
        const auto analysis = Open(dir.File("run"));
        READ::SpectrumList spectra;
        analysis->GetSpectra(spectra);
        std::shared_ptr<READ::IMSSpectrumParameter> parameter;
        // Uses at() because no assertion on the list size comes before it: an empty list then
        // throws instead of reading past the end.
        spectra.at(0)->GetSpectrumParameter(parameter);
        KORU::OMRA::CalibrationTransformatorPtr transformator;
        EXPECT_EQ(parameter->GetCalibrationTransformator(transformator), 0u);
        EXPECT_FALSE(transformator);
        std::vector<double> masses;
        try
        {
            Profile(*analysis, 0)->GetMZ(masses);
            // Reached only if GetMZ returns normally. Without this line a missing exception would
            // go unnoticed.
            ADD_FAILURE() << "no exception";
        }
        catch (const KORU::OMRA::COMRACalibrationException& e)
        {
            EXPECT_EQ(e.GetCode(), 66u);
        }
        // Read after the throw, so it also shows that the failed mass request leaves the analysis
        // usable.
        EXPECT_EQ(Intensities(*analysis, 0), (std::vector<double>{1, 2, 3, 4}));
    }
}

// --- Fixed answers ---------------------------------------------------------------------

struct Answer
{
    const char* name;
    std::function<uint32_t()> call;
    uint32_t status;
};

TEST(TorveReader, TheFormatGivesItsFixedAnswers)
{
    // The blank in "my run" must come back unchanged in the analysis name.
    const CScratchDir dir("torve-answers");
    WriteRawFolder(dir, "my run/1", TofAcqus(4, TofConstants()), Ramp(4));
    const auto analysis = Open(dir.File("my run"));
    READ::SpectrumList spectra;
    analysis->GetSpectra(spectra);
    ASSERT_EQ(spectra.size(), 1u);
    std::shared_ptr<READ::IAcquiredDataMetaInfo> meta;
    ASSERT_EQ(analysis->GetMetaInfo(meta), 2u);
    ASSERT_TRUE(meta);
    std::shared_ptr<READ::IMSSpectrumParameter> parameter;
    ASSERT_EQ(spectra[0]->GetSpectrumParameter(parameter), 2u);

    // The output variables start with stale contents, such as a generated GUID, a list of 3 or the
    // text "stale", so a call that leaves its argument untouched cannot pass for one that resets
    // it. The lambdas capture them by reference, so the variables must live until the loop at the
    // end has run.
    KORU::DRL::GENERIC::CGuid guid = KORU::DRL::GENERIC::CGuid::Generate();
    READ::SegmentList segments(2);
    READ::SpectrumList list(3);
    std::string text = "stale";
    uint32_t number = 12345;
    double seconds = -1.0;
    KORU::OMRA::SpectrumTypeKey key;
    std::vector<double> values{1.0};
    KORU::OMRA::CalibrationInformationMap map;
    map[key] = nullptr;
    READ::ParameterDefinitionMap definitions;
    std::shared_ptr<READ::IInstrumentInfo> instrument;
    std::shared_ptr<READ::IAcquiredDataParameter> acquisition;
    std::shared_ptr<READ::IQuickInfo> quickInfo;
    std::shared_ptr<READ::IMSSpectrumReducedData> lines;
    const KORU::OMRA::SpectrumTypeKey invalid(255, 255, 255, 0xFFFFFFFFu);

    // The rows run in order and share variables, so moving one can change what another proves. The
    // first row leaves guid nil, and the calibration state row then passes that nil value. "my
    // run" stays in text until the operator name row sets it to "stale" again. The acquisition
    // kind is packed into one number: 0, 1, 7 and 0 give 0 + 100 + 70 + 0 = 170. GetSegments
    // empties its list, while GetSegmentList leaves its one entry in place.
    const std::vector<Answer> answers = {
        {"auxiliary GUID nil", [&] { const uint32_t s = analysis->GetAuxiliaryGuid(guid); EXPECT_FALSE(guid); return s; }, 1},
        {"auxiliary flag", [&] { return analysis->QueryAuxiliaryFlag(); }, 1},
        {"no instrument information", [&] { const uint32_t s = analysis->GetInstrumentInfo(instrument); EXPECT_FALSE(instrument); return s; }, 0},
        {"no acquisition parameters", [&] { const uint32_t s = analysis->GetAcquiredDataParameter(acquisition); EXPECT_FALSE(acquisition); return s; }, 0},
        {"no quick information", [&] { const uint32_t s = analysis->GetQuickInfo(quickInfo); EXPECT_FALSE(quickInfo); return s; }, 0},
        {"segments emptied", [&] { const uint32_t s = analysis->GetSegments(segments); EXPECT_TRUE(segments.empty()); return s; }, 0},
        {"segment list", [&] { READ::SegmentList l(1); const uint32_t s = analysis->GetSegmentList(l); EXPECT_EQ(l.size(), 1u); return s; }, 0},
        {"calibration states", [&] { READ::CalibrationStateList l; return analysis->GetCalibrationStates(l); }, 0},
        {"spectra of a calibration state", [&] { return analysis->GetSpectraOfCalibrationState(list, guid); }, 0xFFFFFFFFu},
        {"spectra up to count", [&] { return analysis->GetSpectraUpToCount(list); }, 0},
        {"acquisition kind", [&] { const READ::AcquisitionKind k = analysis->GetAcquisitionKind(); return k.m_First * 1000 + k.m_Second * 100 + k.m_Third * 10 + k.m_Fourth; }, 170},
        {"analysis name is the folder name", [&] { const uint32_t s = meta->GetAnalysisName(text); EXPECT_EQ(text, "my run"); return s; }, 2},
        {"time stamps per second", [&] { const uint32_t s = meta->GetTimeStampsPerSecond(number); EXPECT_EQ(number, 0xFFFFFFFFu); return s; }, 0},
        {"format number 1", [&] { const uint32_t s = meta->GetFormatNumber1(number); EXPECT_EQ(number, 0u); return s; }, 1},
        {"format number 2", [&] { const uint32_t s = meta->GetFormatNumber2(number); EXPECT_EQ(number, 7u); return s; }, 2},
        {"format list", [&] { std::vector<KORU::OMRA::SpectrumTypeKey> l; return meta->GetFormatList(l); }, 1},
        {"format map emptied", [&] { const uint32_t s = meta->GetFormatMap(map); EXPECT_TRUE(map.empty()); return s; }, 1},
        {"operator name", [&] { text = "stale"; const uint32_t s = meta->GetOperatorName(text); EXPECT_EQ(text, ""); return s; }, 1},
        {"sample name", [&] { return meta->GetSampleName(text); }, 1},
        {"acquisition date and time", [&] { return meta->GetAcquisitionDateTime(text); }, 1},
        {"parameter definitions empty", [&] { return meta->GetParameterDefinitions(definitions); }, 0},
        {"parameter keys empty", [&] { READ::ParameterKeyMap k; return meta->GetParameterKeys(k); }, 0},
        {"retention time", [&] { const uint32_t s = parameter->GetRetentionTime(seconds); EXPECT_EQ(seconds, 0.0); return s; }, 1},
        {"spectrum key invalid", [&] { const uint32_t s = parameter->GetSpectrumKey(key); EXPECT_EQ(key, invalid); return s; }, 0},
        {"polarity unknown", [&] { const uint32_t s = parameter->GetPolarity(number); EXPECT_EQ(number, 255u); return s; }, 0},
        {"no precursors", [&] { std::vector<double> m{1.0}; const uint32_t s = parameter->GetPrecursorMasses(m); EXPECT_TRUE(m.empty()); return s; }, 0},
        {"list 2", [&] { return parameter->GetSpectrumList2(values); }, 0},
        {"list 3", [&] { return parameter->GetSpectrumList3(values); }, 0},
        {"list 4", [&] { return parameter->GetSpectrumList4(values); }, 0},
        {"no line data", [&] { const uint32_t s = spectra[0]->GetReducedData(lines); EXPECT_FALSE(lines); return s; }, 0},
    };
    for (const Answer& a : answers)
    {
        // A mismatch names its row and the loop goes on, so one run reports each wrong answer.
        EXPECT_EQ(a.call(), a.status) << a.name;
    }
}

TEST(TorveReader, ATreeWithoutSpectrumFoldersHasNoSpectra)
{
    const CScratchDir dir("torve-empty");
    dir.Write("run/notes.txt", "nothing");
    // The reader is built directly, since this tree has no data file by which Open could recognise
    // the format.
    CTorveReadAcquisitionData analysis(dir.File("run"));
    // The two entries must be gone afterwards: GetSpectra replaces the contents of the list and
    // does not append.
    READ::SpectrumList spectra(2);
    EXPECT_EQ(analysis.GetSpectra(spectra), READ::SeriesNone);
    EXPECT_TRUE(spectra.empty());
    std::shared_ptr<READ::IAcquiredDataMetaInfo> meta;
    analysis.GetMetaInfo(meta);
    uint32_t number = 1;
    // With no spectra this number is 0 with status 0, unlike the 7 with status 2 of a tree that
    // holds one.
    EXPECT_EQ(meta->GetFormatNumber2(number), 0u);
    EXPECT_EQ(number, 0u);
}

TEST(TorveReader, BackslashesInFolderNamesAreBytesOfTheNames)
{
    // Each folder holds a spectrum of its own values; a backslash is an
    // ordinary byte of a name on this platform, wherever it stands.
    const std::vector<std::vector<std::string>> trees = {
        {"1", "a\\/7", "a\\7"},
        {"a\\/7"},
        {"x\\/1", "x/1", "\\x/2", "\\/3", "\\\\/4", "\\\\", "5\\"},
        {"\\", "\\x", "y\\"},
    };
    // Treating a backslash as a separator would make folders collide: "a\/7" and "a\7" would both
    // lead to "a/7", so one spectrum would be served twice and the other lost. The distinct values
    // per folder make such a mix-up visible even when the count is right.
    for (const auto& folders : trees)
    {
        const CScratchDir dir("torve-backslash");
        std::vector<double> written;
        for (size_t i = 0; i < folders.size(); ++i)
        {
            // Counts up from 100 in the order of writing, so the list of written values is already
            // sorted.
            const auto value = static_cast<int32_t>(100 + i);
            WriteRawFolder(dir, "run/" + folders[i], "##$TD= 2\n", {value, value});
            written.push_back(value);
        }
        SCOPED_TRACE(folders.front());
        const auto analysis = Open(dir.File("run"));
        ASSERT_TRUE(analysis);
        READ::SpectrumList spectra;
        analysis->GetSpectra(spectra);
        ASSERT_EQ(spectra.size(), folders.size());
        std::vector<double> served;
        for (size_t i = 0; i < spectra.size(); ++i)
        {
            std::shared_ptr<READ::IMSSpectrumRawData> profile;
            spectra[i]->GetRawData(profile);
            ASSERT_TRUE(profile) << i;
            std::vector<double> values;
            // Both assertions guard the access to values[0] below.
            ASSERT_EQ(profile->GetIntensity(values), 2u) << i;
            ASSERT_EQ(values.size(), 2u) << i;
            served.push_back(values[0]);
        }
        // Only the set of spectra is checked here. Their order is left open, so the served values
        // are sorted before comparing.
        std::sort(served.begin(), served.end());
        EXPECT_EQ(served, written) << "every folder's spectrum is served once, with its own data";
    }
}

TEST(TorveReader, AProcessedFolderEndingInABackslashTakesItsRawFolderTwoLevelsUp)
{
    const CScratchDir dir("torve-backslash-processed");
    // Only this folder holds an acqus file. Taking the trailing backslash of "1\" or "e\" for a
    // separator would miscount the levels, and the masses below could not be computed.
    dir.Write("run/e\\/acqus", TofAcqus(4, TofConstants()));
    // NC_proc of 0 means a factor of 1, so the stored values are expected unchanged.
    dir.Write("run/e\\/pdata/1\\/procs", "##$SI= 4\n##$NC_proc= 0\n");
    const std::vector<int32_t> stored = {5, -7, 1, 300};
    dir.Write("run/e\\/pdata/1\\/1r", DataBytes(stored));
    // The kind probe of a folder looks for "fid" only below it: the reader
    // is opened directly.
    const auto analysis = std::make_shared<CTorveReadAcquisitionData>(dir.File("run"));
    READ::SpectrumList spectra;
    analysis->GetSpectra(spectra);
    ASSERT_EQ(spectra.size(), 1u);
    EXPECT_EQ(Intensities(*analysis, 0), AsDoubles(stored));
    EXPECT_EQ(Masses(*analysis, 0), FacadeMasses(TofFacade(), 4));
}

// --- Damaged trees ------------------------------------------------------------------------

class TorveDamagedTree : public KORU::OMRA::TEST::LogCaptureTest
{
};

// Folder 1 is intact and sorts first, folder 2 carries the damage. Listing the spectra and
// fetching the damaged profile must both succeed: the error appears only when its data are
// requested, and folder 1 stays readable throughout.
TEST_F(TorveDamagedTree, ADamagedFolderFailsOnlyItsOwnSpectrum)
{
    struct Case
    {
        const char* name;
        std::string acqus;
        std::string fid;
        uint32_t code;
    };
    const std::string fine = DataBytes(Ramp(8));
    // The fid holds 8 values, 32 bytes. TD of 12 fails because 8 is neither all 12 nor exactly the
    // half, 6; TD of 20 fails because its half is 10. Cut to 13 bytes, the file holds 3 whole
    // values and one stray byte. The codes separate the causes: 2 for a number outside its type, 3
    // for a missing file, 4 for a TD that is absent or not positive, 5 for data that do not match
    // the count.
    const std::vector<Case> cases = {
        {"TD absent", "##$DW= 0.5\n", fine, 4},
        {"TD in a line without equals sign", "##$TD 8\n", fine, 4},
        {"TD zero", "##$TD= 0\n", fine, 4},
        {"TD negative", "##$TD= -8\n", fine, 4},
        {"TD huge", "##$TD= 2000000000\n", fine, 5},
        {"TD beyond the data", "##$TD= 12\n", fine, 5},
        {"fid of less than half of TD", "##$TD= 20\n", fine, 5},
        {"TD outside 32 bits", "##$TD= 1e10\n", fine, 2},
        {"fid cut inside a value", "##$TD= 8\n", fine.substr(0, 13), 5},
        {"acqus missing", "", fine, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("torve-damaged");
        WriteRawFolder(dir, "run/1", "##$TD= 8\n", Ramp(8));
        // An empty text stands for a file that is not written at all, which differs from a file
        // without content.
        if (!c.acqus.empty())
        {
            dir.Write("run/2/acqus", c.acqus);
        }
        dir.Write("run/2/fid", c.fid);
        const auto analysis = Open(dir.File("run"));
        READ::SpectrumList spectra;
        analysis->GetSpectra(spectra);
        ASSERT_GE(spectra.size(), 2u);
        const auto damaged = Profile(*analysis, 1);
        // Drops what opening and listing may have logged, so that the count below covers the three
        // reads alone.
        m_Handler->m_Lines.clear();
        // Three different requests go to the same profile object. Each must fail with the same
        // code, so an earlier failure may not leave a state in which a later request appears to
        // succeed.
        for (const auto& read : std::vector<std::function<void()>>{
                 [&] { std::vector<double> v; damaged->GetIntensity(v); },
                 [&] { std::vector<double> v; damaged->GetMZ(v); },
                 [&] { uint32_t n = 0; damaged->GetPointCount(n); }})
        {
            try
            {
                read();
                ADD_FAILURE() << "no exception";
            }
            catch (const KORU::OMRA::COMRABaseException& e)
            {
                EXPECT_EQ(e.GetCode(), c.code) << e.what();
            }
        }
        // Each failure passed the exception policy, which logs it.
        EXPECT_EQ(Lines().size(), 3u);
        EXPECT_EQ(Intensities(*analysis, 0), AsDoubles(Ramp(8)));
    }
}

// Processed data get no zero filling: 4 stored values for SI of 8 fail, although a raw fid with
// half of its TD values is accepted. TD must be present in the raw folder's acqus even when procs
// gives SI.
TEST_F(TorveDamagedTree, AProcessedFolderNeedsItsParametersAndAllOfSi)
{
    struct Case
    {
        const char* name;
        std::string acqus;
        std::string procs;
        // Number of values written to "1r", to be compared with SI in procs.
        size_t stored;
        uint32_t code;
    };
    const std::vector<Case> cases = {
        {"procs missing", "##$TD= 4\n", "", 4, 3},
        {"TD missing in acqus", "##$DW= 1\n", "##$SI= 4\n", 4, 4},
        {"1r shorter than SI", "##$TD= 4\n", "##$SI= 4\n", 3, 5},
        {"half of SI is not enough", "##$TD= 8\n", "##$SI= 8\n", 4, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("torve-damaged-processed");
        dir.Write("run/acqus", c.acqus);
        // As with acqus above, an empty text means that no procs file is written.
        if (!c.procs.empty())
        {
            dir.Write("run/pdata/1/procs", c.procs);
        }
        dir.Write("run/pdata/1/1r", DataBytes(Ramp(c.stored)));
        const auto analysis = Open(dir.File("run/pdata/1"));
        try
        {
            std::vector<double> values;
            Profile(*analysis, 0)->GetIntensity(values);
            ADD_FAILURE() << "no exception";
        }
        catch (const KORU::OMRA::COMRABaseException& e)
        {
            EXPECT_EQ(e.GetCode(), c.code) << e.what();
        }
    }
}

// The list makes each spectrum when first asked for, and what it makes
// needs nothing of the analysis object that listed it.
TEST(TorveReader, ListedSpectraAreMadeOnRequestAndOutliveTheAnalysis)
{
    const CScratchDir dir("torve-lazy");
    WriteRawFolder(dir, "run/1", "##$TD= 3\n", {1, 1, 1});
    WriteRawFolder(dir, "run/2", "##$TD= 3\n", {2, 2, 2});
    // Declared outside the inner block so that the list outlives the analysis. The scratch folder
    // is declared earlier still and is destroyed last, since the data files are read only after
    // the analysis is gone.
    READ::SpectrumList spectra;
    {
        const auto analysis = Open(dir.File("run"));
        ASSERT_TRUE(analysis);
        analysis->GetSpectra(spectra);
    }
    ASSERT_EQ(spectra.size(), 2u);
    for (size_t i = 0; i < spectra.size(); ++i)
    {
        // Asked before the element is accessed, because the access below is what makes the
        // spectrum.
        EXPECT_TRUE(spectra.IsMadeOnRequest(i));
        std::shared_ptr<READ::IMSSpectrumRawData> raw;
        spectra[i]->GetRawData(raw);
        ASSERT_TRUE(raw) << i;
        std::vector<double> intensities;
        raw->GetIntensity(intensities);
        // Folder "1" is at index 0 and holds ones, folder "2" at index 1 holds twos, hence i + 1.
        EXPECT_EQ(intensities, std::vector<double>(3, static_cast<double>(i + 1))) << i;
    }
}

} // namespace
} // namespace KORU::TEST::TORVE
