// Writing TORVE trees through the write interfaces, and reading them back
// through the registry.
#include "tests/formats/torve/TorveTestSupport.h"

#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/DataAccessException.h"
#include "formats/torve/TorveFiles.h"
#include "formats/torve/TorveLibrary.h"
#include "formats/torve/TorveWriteAcqData.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace KORU::TEST::TORVE
{
namespace
{

namespace READ = KORU::OMRA::READ;
namespace WRITE = KORU::OMRA::WRITE;
using KORU::DRL::GENERIC::CGuid;

// Initialises the library first, then calls the creator that the registry holds under key 1. Each
// test gets its writer here, so none depends on another having run before it. Making a writer
// leaves the disk alone: the refusal tests below still find nothing at the path afterwards.
std::shared_ptr<WRITE::IAcquiredData> CreateWriter(const std::string& path)
{
    EXPECT_TRUE(KORU::OMRA::TORVE::InitialiseLibrary());
    const auto create = WRITE::CreatorRegistry::Instance().AcquiredDataTable().LookUp(1);
    // The fatal ASSERT macros work only in functions returning void, so helpers that return a
    // value use EXPECT.
    EXPECT_NE(create, nullptr);
    return create(path, 0, 0);
}

// Adds one spectrum; the status of AddSpectrum.
uint32_t AddSpectrum(WRITE::IAcquiredData& writer, const std::vector<double>& intensities,
                     const KORU::OMRA::CalibrationTransformatorPtr& calibration)
{
    WRITE::SpectrumParameterPtr parameter;
    EXPECT_EQ(writer.CreateSpectrumParameter(parameter), 2u);
    // A null calibration leaves the parameter without one, which is how the test of uncalibrated
    // spectra gets its input.
    if (calibration)
    {
        EXPECT_EQ(parameter->SetCalibrationTransformator(calibration), 2u);
    }
    WRITE::RawDataPtr raw;
    EXPECT_EQ(writer.CreateRawData(raw), 2u);
    EXPECT_EQ(raw->SetIntensity(intensities), 2u);
    CGuid guid;
    const uint32_t status = writer.AddSpectrum(guid, parameter, raw);
    // The GUID must be set exactly when the status is 2. When AddSpectrum throws, control leaves
    // before this check and the exception reaches the calling test.
    EXPECT_EQ(static_cast<bool>(guid), status == 2u);
    return status;
}

// Binary mode keeps the bytes as stored, so this serves for "fid" data as well as for "acqus"
// text. A file that cannot be opened gives an empty string.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The values are rounded to whole numbers, so storing them as 32-bit integers loses nothing and
// the tests can compare with plain equality. With scale 1.0, point 100 is sin(1.0) * 1000 =
// 841.47, stored as 841. No value exceeds 1000 times the size of the scale.
std::vector<double> Wave(size_t count, double scale)
{
    std::vector<double> values(count);
    for (size_t i = 0; i < count; ++i)
    {
        values[i] = std::round(scale * std::sin(static_cast<double>(i) * 0.01) * 1000.0);
    }
    return values;
}

// One spectrum as read; equal indices in the two vectors belong to the same point.
struct ReadBack
{
    std::vector<double> intensities;
    std::vector<double> masses;
};

// Opens the tree through the registry and collects the spectra in the order the reader lists them.
// The tests rely on that order matching the order of writing. The values sit in vectors of their
// own, so they outlast the reader, which is released on return.
std::vector<ReadBack> ReadTree(const std::string& path)
{
    EXPECT_TRUE(KORU::OMRA::TORVE::InitialiseLibrary());
    const auto analysis = READ::IAcquiredData::Open(path);
    READ::SpectrumList spectra;
    analysis->GetSpectra(spectra);
    std::vector<ReadBack> result;
    for (const auto& spectrum : spectra)
    {
        std::shared_ptr<READ::IMSSpectrumRawData> profile;
        spectrum->GetRawData(profile);
        ReadBack values;
        EXPECT_EQ(profile->GetIntensity(values.intensities), 2u);
        EXPECT_EQ(profile->GetMZ(values.masses), 2u);
        result.push_back(values);
    }
    return result;
}

TEST(TorveWriter, AWrittenTreeOpensThroughTheRegistryWithItsValuesAndCalibrations)
{
    const CScratchDir dir("torve-write");
    const std::string path = dir.File("tree");
    const std::vector<double> first = Wave(1000, 1.0);
    const std::vector<double> second = Wave(1000, -3.0);
    {
        // The inner block releases the writer before the files are inspected.
        const auto writer = CreateWriter(path);
        ASSERT_TRUE(writer);
        EXPECT_EQ(AddSpectrum(*writer, first, Transformator(TofFacade())), 2u);
        EXPECT_EQ(AddSpectrum(*writer, second, Transformator(LinearFacade())), 2u);
    }
    // The TOF calibration travels through the keys, the linear one as the
    // facade's text.
    const std::string tof = FileText(dir.File("tree/1/acqus"));
    // The point count is the length of the intensity vector, here the 1000 points of Wave.
    EXPECT_NE(tof.find("##$TD= 1000\n"), std::string::npos) << tof;
    EXPECT_NE(tof.find("##$ML1= 2500000\n"), std::string::npos) << tof;
    // The two forms exclude each other: a calibration held by the keys has no text beside it, and
    // one held as text has no ML1 key.
    EXPECT_EQ(tof.find("QORCal"), std::string::npos) << tof;
    const std::string linear = FileText(dir.File("tree/2/acqus"));
    EXPECT_NE(linear.find("##$QORCal= V3.0CCalibrator"), std::string::npos) << linear;
    EXPECT_EQ(linear.find("##$ML1="), std::string::npos) << linear;
    // Each point takes four bytes, so 1000 points give 4000.
    EXPECT_EQ(std::filesystem::file_size(dir.File("tree/1/fid")), 4000u);

    const std::vector<ReadBack> read = ReadTree(path);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].intensities, first);
    EXPECT_EQ(read[1].intensities, second);
    // Masses are compared without a tolerance, so the calibration read back must compute the very
    // same doubles as the one written.
    EXPECT_EQ(read[0].masses, FacadeMasses(TofFacade(), 1000));
    EXPECT_EQ(read[1].masses, FacadeMasses(LinearFacade(), 1000));
}

TEST(TorveWriter, ATofCalibrationTheKeysCannotHoldTravelsAsText)
{
    KORU::QOR::CTOFCalibrationConstants fractional = TofConstants();
    fractional.delay = 1200.25;
    KORU::QOR::CCalibrator offset = TofFacade();
    offset.SetIndexOffset(7);
    // Each calibrator differs from the plain TOF one in a single respect: a delay with a fraction,
    // or an index offset. Either one is enough to switch the writer to the text form.
    for (const KORU::QOR::CCalibrator& calibrator : {Facade(fractional), offset})
    {
        // A fresh folder for each calibrator makes its spectrum number 1 both times.
        const CScratchDir dir("torve-write-text");
        const std::string path = dir.File("tree");
        // The writer is a temporary and is gone at the end of this check, before the files are
        // read.
        EXPECT_EQ(AddSpectrum(*CreateWriter(path), Wave(64, 1.0), Transformator(calibrator)), 2u);
        EXPECT_NE(FileText(dir.File("tree/1/acqus")).find("##$QORCal="), std::string::npos);
        const std::vector<ReadBack> read = ReadTree(path);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].masses, FacadeMasses(calibrator, 64));
    }
}

TEST(TorveWriter, IntensitiesAreRoundedToTheNearestIntegerAndStoredUnscaled)
{
    const CScratchDir dir("torve-write-round");
    const std::string path = dir.File("tree");
    // Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The range applies to the
    // rounded value: 2147483647.4 lies above the largest 32-bit integer but rounds down onto it,
    // and -2147483648.4 rounds onto the smallest.
    const std::vector<double> intensities = {2.5, -2.5, -2.7, 1.4, 2147483647.4, -2147483648.4, 0.49};
    EXPECT_EQ(AddSpectrum(*CreateWriter(path), intensities, Transformator(TofFacade())), 2u);
    // The smallest value is spelled as a subtraction because the literal 2147483648 does not fit
    // an int, and the minus sign would be applied only after that.
    EXPECT_EQ(FileText(dir.File("tree/1/fid")),
              DataBytes({3, -3, -3, 1, 2147483647, -2147483647 - 1, 0}));
    // A reverse search from position 0 can match only at the very start, so this requires the
    // point count, 7 for the seven values, to be the first line of the file.
    EXPECT_EQ(FileText(dir.File("tree/1/acqus")).rfind("##$TD= 7\n", 0), 0u);
}

// A TORVE spectrum has its masses only through the calibration in its
// acqus, so one without a calibration could not be read back: it is
// refused before anything of it is written, and takes no folder number.
TEST(TorveWriter, ASpectrumWithoutACalibrationIsRefusedBeforeAnythingIsWritten)
{
    const CScratchDir dir("torve-write-uncalibrated");
    const std::string path = dir.File("tree");
    const auto writer = CreateWriter(path);
    try
    {
        // The exception comes out of the writer's AddSpectrum, so the helper returns no status
        // here.
        AddSpectrum(*writer, {1.0, 2.0, 3.0}, KORU::OMRA::CalibrationTransformatorPtr());
        ADD_FAILURE() << "no exception";
    }
    catch (const KORU::OMRA::COMRACalibrationException& e)
    {
        EXPECT_EQ(e.GetCode(), KORU::OMRA::TORVE::kErrorNoCalibration);
        EXPECT_EQ(e.GetText(), "CTorveWriteAcquisitionData::AddSpectrum: the spectrum has no calibration");
    }
    // Not even the tree's own folder may have been made.
    EXPECT_FALSE(std::filesystem::exists(path));
    // The same writer goes on working after the refusal, and its first accepted spectrum becomes
    // folder 1.
    EXPECT_EQ(AddSpectrum(*writer, {1.0, 2.0}, Transformator(LinearFacade())), 2u);
    EXPECT_TRUE(std::filesystem::exists(dir.File("tree/1/fid")));
}

// The calibrator's own text form, which holds every constant, the index
// offset, bounds and corrections.
std::string CalibratorText(KORU::QOR::CCalibrator calibrator)
{
    std::ostringstream text;
    text << calibrator;
    return text.str();
}

// Every kind of calibration the writer takes reads back as it was written:
// the same calibrator, its masses and the intensities.
TEST(TorveWriter, EveryCalibrationKindReadsBackAsWritten)
{
    // Each variant below changes one setting of a plain calibrator, so a failing case points at
    // that setting. The offsets include a negative one.
    KORU::QOR::CTOFCalibrationConstants fitOrder = TofConstants();
    fitOrder.option = 2;
    KORU::QOR::CTOFCalibrationConstants fractional = TofConstants();
    fractional.delay = 1200.25;
    KORU::QOR::CCalibrator tofOffset = TofFacade();
    tofOffset.SetIndexOffset(7);
    const KORU::QOR::CCalibrator icrFacade = Facade(IcrConstants(300));
    KORU::QOR::CCalibrator icrOffset = icrFacade;
    icrOffset.SetIndexOffset(12);
    KORU::QOR::CCalibrator linearOffset = LinearFacade();
    linearOffset.SetIndexOffset(-3);

    struct Case
    {
        const char* name;
        KORU::QOR::CCalibrator calibrator;
        // True when the calibration is held by the keys alone, with no QORCal text in "acqus".
        bool throughTheKeys;
    };
    // The order matters: the case at index s is written as folder s + 1 and read back as spectrum
    // s. Only the plain TOF calibration fits the keys.
    const std::vector<Case> cases = {
        {"TOF", TofFacade(), true},
        {"TOF with a fit order", Facade(fitOrder), false},
        {"TOF with a fractional delay", Facade(fractional), false},
        {"TOF with an index offset", tofOffset, false},
        {"linear", LinearFacade(), false},
        {"linear with an index offset", linearOffset, false},
        {"ICR", icrFacade, false},
        {"ICR with an index offset", icrOffset, false},
    };
    const CScratchDir dir("torve-write-kinds");
    const std::string path = dir.File("tree");
    const std::vector<double> intensities = Wave(300, 2.0);
    {
        // One writer takes all the cases, so different kinds of calibration stand side by side in
        // one tree.
        const auto writer = CreateWriter(path);
        for (const Case& c : cases)
        {
            // An uncalibrated facade would make the comparisons below meaningless, so the test
            // stops here instead.
            ASSERT_TRUE(c.calibrator.IsCalibrated()) << c.name;
            EXPECT_EQ(AddSpectrum(*writer, intensities, Transformator(c.calibrator)), 2u) << c.name;
        }
    }
    EXPECT_TRUE(KORU::OMRA::TORVE::InitialiseLibrary());
    const auto analysis = READ::IAcquiredData::Open(path);
    READ::SpectrumList spectra;
    analysis->GetSpectra(spectra);
    // Fatal on a mismatch, because the loop indexes both lists with the same s.
    ASSERT_EQ(spectra.size(), cases.size());
    for (size_t s = 0; s < cases.size(); ++s)
    {
        const Case& c = cases[s];
        SCOPED_TRACE(c.name);
        // Folders count from 1 and the cases from 0, so "TOF" at index 0 is in tree/1.
        const std::string acqus = FileText(dir.File("tree/" + std::to_string(s + 1) + "/acqus"));
        // Comparing the two truth values checks both directions: the text must be absent for the
        // keys case and present for the others.
        EXPECT_EQ(acqus.find("##$QORCal=") == std::string::npos, c.throughTheKeys) << acqus;
        std::shared_ptr<READ::IMSSpectrumParameter> parameter;
        ASSERT_EQ(spectra[s]->GetSpectrumParameter(parameter), 2u);
        KORU::OMRA::CalibrationTransformatorPtr transformator;
        ASSERT_EQ(parameter->GetCalibrationTransformator(transformator), 2u);
        // Comparing the text form catches a constant that was lost or changed even where the
        // masses of these 300 points would not show it.
        EXPECT_EQ(CalibratorText(Koru::WUN::Transformation::ToCalibrator(transformator)),
                  CalibratorText(c.calibrator));
        std::shared_ptr<READ::IMSSpectrumRawData> profile;
        ASSERT_EQ(spectra[s]->GetRawData(profile), 2u);
        std::vector<double> read;
        EXPECT_EQ(profile->GetIntensity(read), 2u);
        EXPECT_EQ(read, intensities);
        // The vector still holds the intensities here; the comparison of the whole vector also
        // shows that GetMZ replaces the contents and does not append.
        EXPECT_EQ(profile->GetMZ(read), 2u);
        EXPECT_EQ(read, FacadeMasses(c.calibrator, intensities.size()));
    }
}

TEST(TorveWriter, IntensitiesThatDoNotFitAreRefusedBeforeAnythingIsWritten)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const CScratchDir dir("torve-write-refuse");
    const std::string path = dir.File("tree");
    const auto writer = CreateWriter(path);
    // The finite values near the limits fail only after rounding: 2147483647.5 becomes 2147483648,
    // one above the largest 32-bit integer, and -2147483648.6 becomes -2147483649, one below the
    // smallest. The rounding test accepts the same limits with .4.
    for (const double bad : {nan, inf, -inf, 2147483647.5, -2147483648.6, 1e300})
    {
        SCOPED_TRACE(bad);
        try
        {
            // The bad value stands between two good ones, so the writer has to look through the
            // whole vector before it creates anything.
            AddSpectrum(*writer, {1.0, bad, 3.0}, Transformator(TofFacade()));
            ADD_FAILURE() << "no exception";
        }
        catch (const KORU::OMRA::COMRAContentException& e)
        {
            EXPECT_EQ(e.GetCode(), KORU::OMRA::TORVE::kErrorIntensityRange);
        }
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // The refused spectra leave no number taken: the next one is folder 1.
    EXPECT_EQ(AddSpectrum(*writer, {1.0, 2.0}, Transformator(TofFacade())), 2u);
    EXPECT_TRUE(std::filesystem::exists(dir.File("tree/1/fid")));
    // A finished spectrum leaves no "fid.partial" beside its "fid".
    EXPECT_FALSE(std::filesystem::exists(dir.File("tree/1/fid.partial")));
}

TEST(TorveWriter, FoldersPresentAlreadyAreNotReplaced)
{
    const CScratchDir dir("torve-write-present");
    dir.Write("tree/1/acqus", "##$TD= 2\n");
    dir.Write("tree/1/fid", DataBytes({5, 6}));
    // Folder 1 is there before the writer is made, so the new spectrum has to become folder 2 and
    // leave the bytes of folder 1 as they were.
    EXPECT_EQ(AddSpectrum(*CreateWriter(dir.File("tree")), {7.0, 8.0}, Transformator(TofFacade())), 2u);
    EXPECT_EQ(FileText(dir.File("tree/1/fid")), DataBytes({5, 6}));
    EXPECT_EQ(FileText(dir.File("tree/2/fid")), DataBytes({7, 8}));
}

// A relative tree is made from the working folder, its first folder
// included; one that cannot be made is named with the reason.
TEST(TorveWriter, RelativeTreesAreMadeFromTheWorkingFolder)
{
    const CScratchDir dir("torve-write-relative");
    // Relative names below resolve inside the scratch folder. This object is declared after dir
    // and so is destroyed before it; keep that order.
    const CWorkingFolder working(dir.Path());
    // The first tree needs one new folder, the second also needs its missing parents.
    for (const char* tree : {"relA", "relC/sub/deep"})
    {
        EXPECT_EQ(AddSpectrum(*CreateWriter(tree), {7.0, 8.0}, Transformator(TofFacade())), 2u) << tree;
        EXPECT_EQ(FileText(dir.File(std::string(tree) + "/1/fid")), DataBytes({7, 8})) << tree;
        const std::vector<ReadBack> read = ReadTree(tree);
        ASSERT_EQ(read.size(), 1u) << tree;
        EXPECT_EQ(read[0].intensities, (std::vector<double>{7.0, 8.0}));
    }
    // A plain file in the place of a parent folder makes the creation of plain/sub fail.
    dir.Write("plain", "");
    try
    {
        AddSpectrum(*CreateWriter("plain/sub"), {7.0}, Transformator(TofFacade()));
        ADD_FAILURE() << "a folder below a file";
    }
    catch (const KORU::OMRA::COMRAFileException& e)
    {
        EXPECT_NE(std::string(e.what()).find("cannot create the folder plain/sub: not a directory"),
                  std::string::npos)
            << e.what();
    }
}

TEST(TorveWriter, AWriteThatFailsPartWayLeavesExactlyTheCompletedSpectra)
{
    const CScratchDir dir("torve-write-full");
    const std::string path = dir.File("tree");
    const std::vector<double> small = {1.0, 2.0, 3.0};
    // 400,000 bytes of "fid": beyond the file-size limit of the child.
    const std::vector<double> large(100000, 7.0);
    // The file-size limit holds for a whole process, so the writing is done in a child and the
    // test program keeps its own limit.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // A file-size limit stands in for a full disk: a write beyond it
        // fails (EFBIG) instead of raising SIGXFSZ.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is 65,536 bytes: the 12 bytes of a small "fid" fit, the 400,000 of the large
        // one do not.
        const struct rlimit limit = {64 * 1024, 64 * 1024};
        // Each outcome has a bit of its own, so several can be reported at once: 2 and 8 together
        // give 10. Bit 64 means that the limit could not be set.
        int code = setrlimit(RLIMIT_FSIZE, &limit) == 0 ? 0 : 64;
        try
        {
            const auto writer = CreateWriter(path);
            const auto calibration = Transformator(LinearFacade());
            code |= AddSpectrum(*writer, small, calibration) == 2u ? 0 : 1;
            code |= AddSpectrum(*writer, small, calibration) == 2u ? 0 : 1;
            try
            {
                AddSpectrum(*writer, large, calibration);
                code |= 2;
            }
            catch (const KORU::OMRA::COMRAFileException& e)
            {
                code |= e.GetCode() == KORU::OMRA::TORVE::kErrorFileAccess ? 0 : 4;
            }
            // The same writer must still work after the failure, and this spectrum has to take
            // number 3, which the failed one gave up.
            code |= AddSpectrum(*writer, small, calibration) == 2u ? 0 : 8;
        }
        catch (...)
        {
            // No exception may leave the child's branch, or the child would unwind into the test
            // framework and carry on as a second test run.
            code |= 16;
        }
        // Ends the child at once, without running exit handlers or flushing output buffers
        // inherited from the parent. The exit code is what the parent judges it by.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "1: a small spectrum failed, 2: the large one was written, 4: it failed "
                                         "otherwise, 8: the spectrum after it failed, 16: an error escaped";
    // The tree: the three spectra completed, numbered without a gap, and
    // nothing of the one that failed.
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
    {
        entries.push_back(std::filesystem::relative(entry.path(), path).string());
    }
    // Directory iteration has no fixed order, so the names are sorted before the comparison.
    std::sort(entries.begin(), entries.end());
    // The exact list rules out a fourth folder and any leftover partial file.
    EXPECT_EQ(entries, (std::vector<std::string>{"1", "1/acqus", "1/fid", "2", "2/acqus", "2/fid", "3", "3/acqus",
                                                 "3/fid"}));
    const std::vector<ReadBack> read = ReadTree(path);
    ASSERT_EQ(read.size(), 3u);
    for (const ReadBack& spectrum : read)
    {
        EXPECT_EQ(spectrum.intensities, small);
    }
}

TEST(TorveWriter, ASpectrumNeedsItsParametersAndProfileData)
{
    const CScratchDir dir("torve-write-missing");
    const auto writer = CreateWriter(dir.File("tree"));
    WRITE::SpectrumParameterPtr parameter;
    writer->CreateSpectrumParameter(parameter);
    WRITE::RawDataPtr raw;
    writer->CreateRawData(raw);
    // The profile has a point, so in the calls below the refusal comes from the missing object and
    // not from empty data.
    raw->SetIntensity({1.0});
    for (const auto& [p, r] : std::vector<std::pair<WRITE::SpectrumParameterPtr, WRITE::RawDataPtr>>{
             {nullptr, raw}, {parameter, nullptr}, {nullptr, nullptr}})
    {
        CGuid guid;
        try
        {
            writer->AddSpectrum(guid, p, r);
            ADD_FAILURE() << "no exception";
        }
        catch (const KORU::OMRA::COMRAContentException& e)
        {
            EXPECT_EQ(e.GetCode(), 1u);
            // The message is the bare method name, with no further text.
            EXPECT_STREQ(e.what(), "CTorveWriteAcquisitionData::AddSpectrum");
        }
    }
    // An empty spectrum has no point count a reader accepts.
    raw->SetIntensity({});
    CGuid guid;
    EXPECT_THROW(writer->AddSpectrum(guid, parameter, raw), KORU::OMRA::COMRAContentException);
    EXPECT_FALSE(std::filesystem::exists(dir.File("tree")));
}

TEST(TorveWriter, TheFormatGivesItsFixedAnswers)
{
    const CScratchDir dir("torve-write-answers");
    const auto writer = CreateWriter(dir.File("tree"));
    std::shared_ptr<WRITE::IAcquiredDataMetaInfo> meta;
    // The GUID starts out set, so the first entry below can show that the call clears it.
    CGuid guid = CGuid::Generate();
    WRITE::ReducedDataPtr reduced;
    std::shared_ptr<WRITE::ISegment> segment;
    WRITE::SpectrumParameterPtr parameter;
    writer->CreateSpectrumParameter(parameter);
    WRITE::RawDataPtr raw;
    writer->CreateRawData(raw);
    raw->SetIntensity({1.0});

    // The entries run only in the loop below, in this order, and share the local variables by
    // reference. The calls that create line data and segments leave their pointers null, and later
    // entries pass those nulls on. Status 1 stands against the 2 of calls that do their work.
    const std::vector<std::pair<const char*, std::function<uint32_t()>>> answers = {
        {"auxiliary GUID nil", [&] { const uint32_t s = writer->GetAuxiliaryGuid(guid); EXPECT_FALSE(guid); return s; }},
        {"auxiliary flag", [&] { return writer->QueryAuxiliaryFlag(0); }},
        {"analysis GUID", [&] { return writer->GetAnalysisGuid(guid); }},
        {"no line data", [&] { const uint32_t s = writer->CreateReducedData(reduced); EXPECT_FALSE(reduced); return s; }},
        {"no segments", [&] { const uint32_t s = writer->CreateSegment(segment); EXPECT_FALSE(segment); return s; }},
        {"add segment", [&] { return writer->AddSegment(guid, segment); }},
        {"line spectrum", [&] { return writer->AddReducedSpectrum(guid, parameter, reduced); }},
        {"line spectrum in a segment", [&] { return writer->AddReducedSpectrumToSegment(guid, guid, parameter, reduced); }},
        {"profile spectrum in a segment", [&] { return writer->AddRawSpectrumToSegment(guid, guid, parameter, raw); }},
        {"profile and line spectrum", [&] { return writer->AddRawAndReducedSpectrum(guid, parameter, raw, reduced); }},
        {"profile and line spectrum in a segment", [&] { return writer->AddRawAndReducedSpectrumToSegment(guid, guid, parameter, raw, reduced); }},
        {"meta information setter", [&] { writer->GetMetaInfo(meta); return meta->SetAnalysisName("name"); }},
        {"spectrum parameter setter", [&] { return parameter->SetRetentionTime(2.0); }},
        {"profile point count", [&] { return raw->SetPointCount(1u); }},
    };
    for (const auto& [name, call] : answers)
    {
        EXPECT_EQ(call(), 1u) << name;
    }
    // The meta information is the writer itself.
    ASSERT_EQ(writer->GetMetaInfo(meta), 2u);
    // Casting to the concrete class before comparing shows that both interface pointers lead to
    // one object, even if the interfaces lie at different addresses within it.
    EXPECT_EQ(dynamic_cast<KORU::OMRA::TORVE::CTorveWriteAcquisitionData*>(meta.get()), writer.get());
    EXPECT_EQ(writer->WriteMetaInfo(meta), 2u);
    // None of these wrote a spectrum.
    EXPECT_FALSE(std::filesystem::exists(dir.File("tree")));
}

} // namespace
} // namespace KORU::TEST::TORVE
