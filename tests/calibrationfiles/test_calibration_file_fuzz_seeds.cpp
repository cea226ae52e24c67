// Runs the calibration-file fuzz entry (fuzz/CalibrationFileFuzz.cpp) over
// "Calibrator.ami" files of both kinds: the text calibrators of every
// calibrator kind, and organizers of every version whose reference
// calibrators come in each of their forms (the collection and its status
// list as the library writes them) beside lock-mass calibrations of every
// data version with the method's recalibration parameters.
#include "calibrationfiles/CalibrationStatus.h"
#include "calibrationfiles/CalibratorAmiInterface.h"
#include "calibrationfiles/CalibratorDataFile.h"
#include "calibrationfiles/ReferenceCalibrators.h"
#include "tests/calibrationfiles/CalibrationFileBytes.h"
#include "tests/calibrationfiles/CalibrationTestSupport.h"
#include "tests/support/FuzzSeedRun.h"
#include "tests/support/ScratchDir.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace
{

using namespace KORU::TEST::CALFILE;
using KORU::TEST::CCalibrationFileBytes;
using KORU::TEST::CRecordBytes;

std::vector<uint8_t> Seed(const std::string& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A kind-2 file around the organizer record.
std::vector<uint8_t> OrganizerFile(const CRecordBytes& organizer)
{
    return Seed(CCalibrationFileBytes(2, 0).Blob(organizer.Bytes()).Str());
}

// The reference calibrators as the library writes them (version 0.3), with
// a status record per entry.
void WrittenReferences(CRecordBytes& r, const std::vector<std::pair<int32_t, CCalibrator>>& references)
{
    CReferenceCalibrators collection;
    for (const auto& [key, calibrator] : references)
    {
        int32_t polarity = key;
        int32_t second = 0;
        TransformatorPtr transformator = TransformatorOf(calibrator);
        collection.Add(polarity, second, transformator);
    }
    collection.AppendCalibrationStatus(collection.GetCalibrationStatusList(), Time(4), 3, "calibrated");
    collection.Write(r.Out());
}

// Reference calibrators of an older version: 0.1 as facade text, 0.2 as the
// facade's binary state.
void OlderReferences(CRecordBytes& r, uint16_t minor, const std::vector<std::pair<int32_t, CCalibrator>>& references)
{
    r.Head("CReferenceCalibrators", 0, minor).ArrayHead(static_cast<uint32_t>(references.size()));
    for (const auto& [key, calibrator] : references)
    {
        r.Head("ReferenceCalibrator", 0, minor).I32(key).I32(5);
        if (minor == 1)
        {
            TextCalibrator(r, calibrator);
        }
        else
        {
            BinaryCalibrator(r, calibrator);
        }
    }
    if (minor >= 2)
    {
        r.Head("CCalibrationStati", 0, 1).ArrayHead(0);
    }
}

// The lock-mass manager of version 1.minor with the method's parameters and
// one spectrum of each data version.
void LockMassManager(CRecordBytes& r, uint16_t minor)
{
    const CCalibrator calibrator = TOF(3.0);
    r.Head("CLockMassCalibrationMgr", 1, minor).Bool(true);
    r.Head("CQVMethodMSLockMassRecalibrationParams", 0, 1).F64(0.5);
    r.Head("CReferenceMassList", 1, 0).Text("ESI").Text("lock masses").I32(2);
    r.Text("purine").F64(121.05).U32(1).Text("a");
    r.Text("HP-921").F64(922.01).U32(2).Text("b");
    r.ArrayHead(5);
    LockMassData(r, 3, &calibrator, false);
    LockMassData(r, 3, nullptr, false);
    LockMassData(r, 2, &calibrator, true);
    LockMassData(r, 1, &calibrator, false);
    LockMassData(r, 0, &calibrator, true);
    if (minor == 1)
    {
        r.Head("CCalibrationStati", 0, 1).ArrayHead(0);
    }
}

TEST(CalibrationFileFuzzSeeds, TheLoaderTakesCalibrationFilesOfBothKindsTheirCutsAndInvertedBytes)
{
    KORU::TEST::WUN::RegisterClasses();
    std::vector<std::vector<uint8_t>> seeds;

    // Kind 1: one text calibrator of every kind per file, under changing
    // polarity keys, and all of them in one file.
    CCalibrationFileBytes all(1, static_cast<int32_t>(KORU::TEST::WUN::AllCalibrators().size()));
    int32_t key = 0;
    for (const KORU::TEST::WUN::CalibratorCase& c : KORU::TEST::WUN::AllCalibrators())
    {
        const std::string text = TextOf(c.make());
        seeds.push_back(Seed(CCalibrationFileBytes(1, 1).Entry(key % 3, 0, text).Str()));
        all.Entry(key % 3, key, text);
        ++key;
    }
    seeds.push_back(Seed(all.Str()));
    // The text with its terminating zero counted.
    seeds.push_back(Seed(CCalibrationFileBytes(1, 1).Entry(2, 0, TextOf(TOF(1.0)) + '\0').Str()));

    // Kind 2: organizers of versions 1.0 to 1.2 with written reference
    // calibrators, the older reference forms and the lock-mass manager.
    const std::vector<std::pair<int32_t, CCalibrator>> references = {
        {0, TOF(1.0)}, {1, TOF2()}, {2, Linear()}};
    for (uint16_t minor = 0; minor <= 2; ++minor)
    {
        CRecordBytes r;
        r.Head("CDataFileCalibrationOrganizer", 1, minor).Bool(true);
        WrittenReferences(r, references);
        LockMassManager(r, minor == 2 ? 1 : 0);
        if (minor < 2)
        {
            r.Bool(true).U32(minor);
            if (minor == 0)
            {
                r.Head("CSingleCalibratorManager", 1, 0).Value(std::vector<uint8_t>{1});
            }
            else
            {
                r.Head("CMultiCalibratorManager", 1, 1).U32(1).Value(std::vector<uint8_t>{2});
            }
        }
        if (minor > 0)
        {
            r.Bool(true);
        }
        seeds.push_back(OrganizerFile(r));
    }
    for (const uint16_t referenceMinor : std::initializer_list<uint16_t>{1, 2})
    {
        CRecordBytes r;
        r.Head("CDataFileCalibrationOrganizer", 1, 2).Bool(true);
        OlderReferences(r, referenceMinor, {{0, TOF(2.0)}, {1, CCalibrator(KORU::TEST::WUN::TCTOFConstants(23.0))}, {2, CCalibrator(KORU::TEST::WUN::TCTOF2Constants(23.0))}});
        r.Head("CLockMassCalibrationMgr", 1, 0).Bool(false).ArrayHead(0);
        r.Bool(false);
        seeds.push_back(OrganizerFile(r));
    }
    // Every seed is a file that loads, so that the corpus starts inside
    // each form rather than at its first refusal.
    for (size_t k = 0; k < seeds.size(); ++k)
    {
        SCOPED_TRACE(k);
        const KORU::TEST::CScratchDir folder("amiseed");
        folder.Write(CCalibratorDataFile::FileName, std::string(seeds[k].begin(), seeds[k].end()));
        CCalibratorAmiInterface file;
        EXPECT_TRUE(file.LoadReferenceCalibrators(folder.Str().c_str()));
        EXPECT_TRUE(file.HasRecalibrations());
    }
    KORU::TEST::RunFuzzSeeds("calibrator-ami", seeds, 128);
}

} // namespace
