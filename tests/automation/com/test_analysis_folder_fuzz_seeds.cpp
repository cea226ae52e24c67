// Runs the analysis-folder fuzz entry point over its seed corpus: whole
// folders that the project's writers and fixtures make, each opened through
// the product server as a client opens it. A QEL analysis of the writer
// (time-of-flight calibrations, MS/MS precursors) with and without a
// calibration file, the same with one spectrum's condition or its
// quick-information record damaged, the QEL writer's analysis with every
// payload kind (analysis condition, keyed segment tables of every type, a
// reference calibration state), the KEZ fixture with its MS/MS extension
// file, a raw and a processed TORVE spectrum folder, and a folder of no
// known kind; each whole, cut and with bytes inverted. Under the sanitizers
// of the test build any out-of-bounds read, overflow or leak in the server
// fails the program; the entry must return for every input.
#include "dataaccess/read/AcquiredData.h"
#include "dataaccess/read/Spectrum.h"
#include "formats/qel/adapters/QelLibrary.h"
#include "tests/calibrationfiles/CalibrationFileBytes.h"
#include "tests/formats/kez/KezTestSupport.h"
#include "tests/formats/qel/DamagedAnalysisSupport.h"
#include "tests/formats/qel/fuzz/QelSeedAnalysis.h"
#include "tests/formats/torve/TorveTestSupport.h"
#include "tests/support/FuzzFolder.h"
#include "tests/support/FuzzSeedRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using KORU::TEST::CScratchDir;
using KORU::TEST::FuzzFile;
using KORU::TEST::PackFuzzFolder;
using KORU::TEST::ReadFuzzFolder;

// A calibration file with one reference calibrator in text form.
std::string CalibrationFile()
{
    std::string text;
    KORU::TEST::TORVE::TofFacade().Serialize(text);
    return KORU::TEST::CCalibrationFileBytes(1, 1).Entry(0, 0, text).Str();
}

// A calibration of the library's own, so that the server reads it back from
// the analysis: a time-of-flight calibration of the slope. The offset is
// left out, as the analysis file stores no index offset.
KORU::OMRA::CalibrationTransformatorPtr LibraryCalibration(double, double slope)
{
    Koru::WUN::CCalibrationTransformatorFactory factory;
    KORU::OMRA::CalibrationTransformatorPtr transformator;
    factory.CreateCompatibilityTransformator(transformator, 0.0, 1.0e4 * slope);
    return transformator;
}

// The five-spectrum analysis with the damage of that name.
void WriteDamagedFiveSpectra(const std::string& folder, const std::string& name)
{
    KORU::OMRA::QEL::TEST::WriteFiveSpectra(folder);
    for (const KORU::OMRA::QEL::TEST::DamageCase& damage : KORU::OMRA::QEL::TEST::DamageCases())
    {
        if (damage.name == name)
        {
            damage.damage(folder);
            return;
        }
    }
    ADD_FAILURE() << "no damage " << name;
}

// The QEL writer's analysis with every payload kind, its calibrations
// written by the library's serialisation.
void WriteEveryKindAnalysis(const std::string& folder)
{
    KORU::OMRA::InternalTransformatorRegistry::RegisterSerializationFactory(
        Koru::ZOP::NewZOPObject<Koru::WUN::CCalibrationTransformatorFactorySerialization>());
    KORU::OMRA::QEL::TEST::WriteSeedAnalysis(folder, {}, LibraryCalibration);
}

// Each seed with the file its format is found by.
std::vector<std::pair<std::vector<uint8_t>, std::string>> Seeds()
{
    CScratchDir dir("folderseeds");
    std::vector<std::pair<std::vector<uint8_t>, std::string>> seeds;
    const auto add = [&](const std::string& folder, const std::string& marker)
    { seeds.emplace_back(PackFuzzFolder(ReadFuzzFolder(dir.File(folder))), marker); };

    KORU::OMRA::QEL::TEST::WriteFiveSpectra(dir.File("qel"));
    add("qel", "analysis.qel");
    dir.Write("qel/Calibrator.ami", CalibrationFile());
    add("qel", "analysis.qel");
    // One spectrum's condition unreadable: its parameters come from the
    // quick information. One quick-information record damaged: the spectra
    // from there on are listed from their own conditions.
    for (const char* damage : {"ConditionSubBlockSizeZero", "QuickInfoRecordWithOneBitFlipped"})
    {
        WriteDamagedFiveSpectra(dir.File(damage), damage);
        add(damage, "analysis.qel");
    }
    WriteEveryKindAnalysis(dir.File("qel-every-kind"));
    add("qel-every-kind", "calib.bin");

    KORU::OMRA::KEZ::TEST::StandardKez().Write(dir, "kez.d");
    KORU::OMRA::KEZ::TEST::WriteMsMsExtension(dir.File("kez.d"), {1, 2});
    add("kez.d", "analysis.kez");

    using namespace KORU::TEST::TORVE;
    const std::string fid = DataBytes(Ramp(8, -3, 1000));
    dir.Write("raw/acqus", TofAcqus(8, TofConstants()));
    dir.Write("raw/fid", fid);
    add("raw", "fid");
    dir.Write("processed/acqus", TofAcqus(8, TofConstants()));
    dir.Write("processed/fid", fid);
    dir.Write("processed/pdata/1/procs", "##$SI= 8\n##$NC_proc= 3\n##$TILT= yes\n##$BYTORDP= 0\n##$DM= 0\n");
    dir.Write("processed/pdata/1/1r", fid);
    add("processed", "pdata/1/procs");

    seeds.emplace_back(PackFuzzFolder({FuzzFile{"notes.txt", {'n', 'o', 'n', 'e'}}}), "notes.txt");
    return seeds;
}

TEST(AnalysisFolderFuzzSeeds, EveryFormatsFolderWholeCutAndInverted)
{
    std::vector<std::vector<uint8_t>> seeds;
    // The folders hold the files their formats are found by.
    for (const auto& [seed, marker] : Seeds())
    {
        std::vector<std::string> names;
        for (const FuzzFile& file : KORU::TEST::UnpackFuzzFolder(seed.data(), seed.size()))
        {
            names.push_back(file.name);
        }
        EXPECT_NE(std::find(names.begin(), names.end(), marker), names.end()) << marker;
        seeds.push_back(seed);
    }
    // Names that would leave the folder are passed over; an input that is
    // no folder unpacks to nothing.
    const std::vector<uint8_t> escaping = PackFuzzFolder({FuzzFile{"../x", {1}}, FuzzFile{"/abs", {2}},
                                                          FuzzFile{"a//b", {3}}, FuzzFile{"ok/./c", {4}},
                                                          FuzzFile{"sub/ok.txt", {5}}});
    const auto kept = KORU::TEST::UnpackFuzzFolder(escaping.data(), escaping.size());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "sub/ok.txt");
    const std::vector<uint8_t> plain{'a', 'b'};
    EXPECT_TRUE(KORU::TEST::UnpackFuzzFolder(plain.data(), plain.size()).empty());
    KORU::TEST::RunFuzzSeeds("folder", seeds, 64);
}

// The QEL seeds hold what the walk over the data-access interfaces is to
// reach beyond the server's calls: the analysis condition's list values,
// keyed segment values of the list types, and, for the spectrum whose
// condition is damaged, the parameters the quick information gives, whose
// values of the condition fail with the condition's failure.
TEST(AnalysisFolderFuzzSeeds, QelSeedsReachTheListValuesOfTheDataAccessAdapters)
{
    using namespace KORU::OMRA;
    ASSERT_TRUE(QEL::InitialiseLibrary());
    CScratchDir dir("folderseedlists");
    WriteEveryKindAnalysis(dir.File("every"));
    const std::shared_ptr<READ::IAcquiredData> analysis = READ::IAcquiredData::Open(dir.File("every"));
    ASSERT_TRUE(analysis);
    std::shared_ptr<READ::IAcquiredDataParameter> parameters;
    ASSERT_EQ(analysis->GetAcquiredDataParameter(parameters), 2u);
    IntListValues integers;
    EXPECT_EQ(parameters->GetIntListValues(integers), 2u);
    EXPECT_EQ(integers, (IntListValues{{5, {4, 5}}}));
    StringListValues texts;
    EXPECT_EQ(parameters->GetStringListValues(texts), 2u);
    EXPECT_EQ(texts, (StringListValues{{6, {"x", "y"}}}));
    READ::SegmentList segments;
    analysis->GetSegments(segments);
    ASSERT_EQ(segments.size(), 2u);
    std::vector<SpectrumTypeKey> keys;
    segments[0]->GetSegmentEntries(keys);
    ASSERT_EQ(keys, std::vector<SpectrumTypeKey>{SpectrumTypeKey(1, 2, 3, 4)});
    EXPECT_EQ(segments[0]->GetIntListValuesFor(integers, keys[0]), 2u);
    EXPECT_EQ(integers, (IntListValues{{4, {7, 8}}}));
    EXPECT_EQ(segments[0]->GetStringListValuesFor(texts, keys[0]), 2u);
    EXPECT_EQ(texts, (StringListValues{{5, {"k", "l"}}}));

    WriteDamagedFiveSpectra(dir.File("damaged"), "ConditionSubBlockSizeZero");
    const std::shared_ptr<READ::IAcquiredData> damaged = READ::IAcquiredData::Open(dir.File("damaged"));
    ASSERT_TRUE(damaged);
    READ::SpectrumList spectra;
    damaged->GetSpectra(spectra);
    ASSERT_EQ(spectra.size(), QEL::TEST::kDamagedSpectra);
    std::shared_ptr<READ::IMSSpectrumParameter> parameter;
    spectra[QEL::TEST::kDamagedIndex]->GetSpectrumParameter(parameter);
    ASSERT_TRUE(parameter);
    uint32_t polarity = 0;
    EXPECT_EQ(parameter->GetPolarity(polarity), 2u);
    EXPECT_EQ(polarity, QEL::TEST::kDamagedIndex % 2);
    EXPECT_THROW(parameter->GetIntListValues(integers), std::exception);
}

} // namespace
