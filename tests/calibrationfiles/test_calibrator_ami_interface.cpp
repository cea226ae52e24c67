/*
 * Writes calibration files into a scratch folder, loads them through CCalibratorAmiInterface and
 * asks for the recalibration of single spectra. Kind-1 files are put together from text entries
 * and kind-2 files from COrganizerRecord, which lays out the organizer record for versions 1.0 to
 * 1.2. The fixture shares one folder and one interface within a test; where a test needs a state
 * untouched by an earlier load, it creates a further interface over the same folder.
 * ReferenceModeTest works without a file and fills an organizer directly, to try pairs of spectrum
 * and reference modes.
 */
#include "calibrationfiles/CalibratorAmiInterface.h"
#include "calibrationfiles/CalibratorDataFile.h"
#include "foundation/DrlException.h"
#include "objectmodel/ZopException.h"
#include "tests/calibrationfiles/CalibrationFileBytes.h"
#include "tests/calibrationfiles/CalibrationTestSupport.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{

using namespace KORU::TEST::CALFILE;
using KORU::TEST::CCalibrationFileBytes;
using KORU::TEST::CRecordBytes;
using KORU::TEST::CScratchDir;

// A transformator that only reports a calibration mode.
class CModeOnlyTransformator final : public Koru::ZOP::CObjectBase,
                                     public Koru::WUN::ICalibrationTransformator
{
public:
    // The mode is fixed at construction and is what the recalibration tests vary; there are no
    // constants behind it.
    explicit CModeOnlyTransformator(int32_t mode) : m_Mode(mode) {}
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        // A clone carries the mode along, so code working on a copy of the spectrum sees the same
        // mode as on the original.
        return Koru::ZOP::NewZOPObject<CModeOnlyTransformator>(m_Mode);
    }
    void GetText(std::string& text) const override { text = "mode only"; }
    double GetIndexOffset() const override { return 0.0; }
    // The constants getters leave the caller's pointer as it was, so a caller that passes an empty
    // one still has an empty one afterwards.
    void
    GetFunctionalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) const override
    {
    }
    void
    SetFunctionalConstants(const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) override
    {
    }
    void GetPhysicalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>&) const override {}
    void GetAdditionalParameter(Koru::ZOP::CZOPPtr<Koru::WUN::IAdditionalParameter>&) const override {}
    int32_t GetCalibrationTypeCode() const override { return -1; }
    int32_t GetCalibrationMode() const override { return m_Mode; }
    void SetIndexOffset(double) override {}

private:
    int32_t m_Mode;
};

// Wraps the mode as the interface pointer that GetRecalibration takes. The tests use it with mode
// 5, the mode that an empty facade also has in this file.
TransformatorPtr ModeOnly(int32_t mode)
{
    return Koru::ZOP::NewZOPObject<CModeOnlyTransformator>(mode);
}

// The organizer record of a kind-2 file.
struct COrganizerRecord
{
    // Minor number of the 1.x version. It decides which of the trailing fields Bytes writes.
    uint16_t minor = 2;
    // Reference calibrators (key, calibrator); none writes no collection.
    std::vector<std::pair<int32_t, CCalibrator>> references;
    // Lock-mass calibrators per spectrum; an empty facade of mode 5 stands
    // for a spectrum without one.
    std::vector<CCalibrator> lockMass;
    // Written from version 1.1 on; a 1.0 record has no place for it.
    bool preferLockMass = false;
    // Written for versions 1.0 and 1.1: -1 no manager, else the kind.
    int32_t managerKind = -1;

    // Lays the record out in its fixed order: reference calibrators, lock-mass manager, calibrator
    // manager (1.0 and 1.1), preference flag (1.1 and 1.2). The blocks have no lengths, so a block
    // written for the wrong version would shift everything behind it.
    std::vector<uint8_t> Bytes() const
    {
        CRecordBytes r;
        // The flag announces whether a collection follows, so it has to agree with the condition
        // on the next block.
        r.Head("CDataFileCalibrationOrganizer", 1, minor).Bool(!references.empty());
        if (!references.empty())
        {
            // The entries use version 0.3, in which each holds a calibrator record behind its two
            // keys. The second key is always 0 here.
            r.Head("CReferenceCalibrators", 0, 3).ArrayHead(static_cast<uint32_t>(references.size()));
            for (const auto& [key, calibrator] : references)
            {
                r.Head("ReferenceCalibrator", 0, 3).I32(key).I32(0);
                CalibratorRecord(r, calibrator);
            }
            // The collection ends with its status list, which is written even though it has no
            // entries.
            r.Head("CCalibrationStati", 0, 1).ArrayHead(0);
        }
        // False means that no recalibration parameters follow, so the count of spectra comes next.
        // Version 1.0 of the manager has no status list behind the spectra.
        r.Head("CLockMassCalibrationMgr", 1, 0).Bool(false).ArrayHead(static_cast<uint32_t>(lockMass.size()));
        for (const CCalibrator& calibrator : lockMass)
        {
            // A spectrum without a calibrator still gets its record, with 0 and nothing behind it.
            // Spectra are found by position, so leaving it out would move the later ones: with
            // {TOF(3.0), empty, TOF(4.0)} the last must stay at index 2.
            const bool has = calibrator.IsCalibrated();
            r.Head("CLockMassCalibrationMgr::CCalibrationData", 1, 3).U32(has ? 1 : 0);
            if (has)
            {
                BinaryCalibrator(r, calibrator);
            }
        }
        if (minor < 2)
        {
            // As with the references, a flag says whether a manager follows. Only then is its kind
            // written.
            r.Bool(managerKind >= 0);
            if (managerKind >= 0)
            {
                r.U32(static_cast<uint32_t>(managerKind));
                // Kinds 0 and 1 have a record of their own. For another number, such as the 7 used
                // below, the kind stands alone and the preference flag follows directly.
                if (managerKind == 0)
                {
                    r.Head("CSingleCalibratorManager", 1, 0).Value(std::vector<uint8_t>{1});
                }
                else if (managerKind == 1)
                {
                    r.Head("CMultiCalibratorManager", 1, 1).U32(1).Value(std::vector<uint8_t>{2});
                }
            }
        }
        if (minor > 0)
        {
            r.Bool(preferLockMass);
        }
        return r.Bytes();
    }
};

// Holds the scratch folder and the interface under test. Nothing is written in SetUp, so a test
// starts with an empty folder.
class CalibratorAmiInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override { KORU::TEST::WUN::RegisterClasses(); }

    // Replaces the file under the name the loader looks for, so a test can write and load several
    // times in the same folder.
    void WriteFile(const std::string& bytes) { m_Folder.Write(CCalibratorDataFile::FileName, bytes); }
    void WriteOrganizer(const COrganizerRecord& record)
    {
        WriteFile(CCalibrationFileBytes(2, 0).Blob(record.Bytes()).Str());
    }
    // Loads into the shared m_File. Tests that compare separate loads use an interface of their
    // own instead.
    bool Load() { return m_File.LoadReferenceCalibrators(m_Folder.Str().c_str()); }
    const CDataFileCalibrationOrganizer& Organizer() const { return m_File.GetOrganizer(); }
    // Needs a loaded collection: the pointer is empty before a load, after a failed one and for a
    // file without entries, so callers first assert that Load succeeded.
    const std::vector<ReferenceCalibrator>& Entries() const
    {
        return Organizer().m_pReferenceCalibrators->GetEntries();
    }

    // The recalibration of spectrum index for a TOF spectrum; empty for none.
    TransformatorPtr Recalibrated(uint32_t index, bool negative, TransformatorPtr spectrum = {})
    {
        // c0 = 7 occurs in none of the files written here, so a result that equals a file's
        // calibrator cannot be the spectrum's own. The pointer is passed in and out: the call
        // replaces it when there is a recalibration.
        TransformatorPtr transformator = spectrum ? spectrum : TransformatorOf(TOF(7.0));
        if (!m_File.GetRecalibration(index, negative, 1, transformator))
        {
            return {};
        }
        return transformator;
    }

    CScratchDir m_Folder{"amifile"};
    CCalibratorAmiInterface m_File;
};

// Goes through files that must be refused by returning false, without an exception. The last
// checks show that none of the attempts left a collection or a recalibration behind.
TEST_F(CalibratorAmiInterfaceTest, MissingLockedShortOrUnknownFilesLoadNothing)
{
    EXPECT_FALSE(Load());
    WriteFile(CCalibrationFileBytes(1, 1).Entry(0, 0, TextOf(TOF(1.0))).Str());
    {
        // The second opener holds the file during the load. Its scope ends before the next
        // WriteFile, which needs the file free again.
        CCalibratorDataFile holder;
        ASSERT_TRUE(holder.Open(m_Folder.Str()));
        EXPECT_FALSE(Load());
    }
    WriteFile("\x01\x00");
    EXPECT_FALSE(Load());
    // The entry is the same good one as before and only the kind differs, so it is the kind 3 that
    // is refused.
    WriteFile(CCalibrationFileBytes(3, 1).Entry(0, 0, TextOf(TOF(1.0))).Str());
    EXPECT_FALSE(Load());
    EXPECT_FALSE(Organizer().m_pReferenceCalibrators);
    EXPECT_FALSE(Recalibrated(0, false));
}

// Covers the number of entries and what happens when their polarity keys meet.
TEST_F(CalibratorAmiInterfaceTest, TextCalibratorsAreMergedByPolarityKey)
{
    // No entries is a valid file: the load succeeds, but no collection is created. A true result
    // therefore does not mean that Entries may be used.
    WriteFile(CCalibrationFileBytes(1, 0).Str());
    EXPECT_TRUE(Load());
    EXPECT_FALSE(Organizer().m_pReferenceCalibrators);

    // Keys 0 and 1 do not meet, so both entries stay, in file order and with their second keys.
    WriteFile(CCalibrationFileBytes(1, 2).Entry(0, 3, TextOf(TOF(1.0))).Entry(1, 4, TextOf(TOF(2.0))).Str());
    ASSERT_TRUE(Load());
    ASSERT_EQ(Entries().size(), 2u);
    EXPECT_EQ(Entries()[0].m_PolarityKey, 0);
    EXPECT_EQ(Entries()[0].m_SecondKey, 3);
    EXPECT_TRUE(SameCalibration(Entries()[1].m_Transformator, TransformatorOf(TOF(2.0))));

    CCalibratorAmiInterface both;
    // Key 2 stands for both polarities, so the later entry with key 0 meets it. One entry remains:
    // it keeps key 2 and takes over the calibrator of the later entry, c0 = 2 in place of 1.
    WriteFile(CCalibrationFileBytes(1, 2).Entry(2, 0, TextOf(TOF(1.0))).Entry(0, 0, TextOf(TOF(2.0))).Str());
    ASSERT_TRUE(both.LoadReferenceCalibrators(m_Folder.Str().c_str()));
    const auto& entries = both.GetOrganizer().m_pReferenceCalibrators->GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].m_PolarityKey, 2);
    EXPECT_TRUE(SameCalibration(entries[0].m_Transformator, TransformatorOf(TOF(2.0))));
}

// The stored length covers the text, its zero and seven more characters. The calibrator text has
// to end at the zero, not at the length.
TEST_F(CalibratorAmiInterfaceTest, TextEntryWithItsTerminatingZeroCountedReadsTheSameCalibrator)
{
    const std::string text = TextOf(TOF(1.0));
    WriteFile(CCalibrationFileBytes(1, 1).Entry(1, 0, text + std::string(1, '\0') + "garbage").Str());
    ASSERT_TRUE(Load());
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_TRUE(SameCalibration(Entries()[0].m_Transformator, TransformatorOf(TOF(1.0))));
}

TEST_F(CalibratorAmiInterfaceTest, UnreadableTextEntryLoadsNothingAndRejectedTextRaises)
{
    // Three entries are announced. The first is good, and the second has key 1, second key 0 and a
    // text length of -5. The good entry must not survive on its own: the load returns false and
    // there is no collection.
    WriteFile(CCalibrationFileBytes(1, 3).Entry(0, 0, TextOf(TOF(1.0))).Int32(1).Int32(0).Int32(-5).Str());
    EXPECT_FALSE(Load());
    EXPECT_FALSE(Organizer().m_pReferenceCalibrators);

    // A text the facade reader does not know gives no calibrator: the entry
    // is kept without one, and its spectra have no recalibration.
    WriteFile(CCalibrationFileBytes(1, 1).Entry(0, 0, "V9.9CCalibrator nonsense").Str());
    EXPECT_TRUE(Load());
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_FALSE(Entries()[0].m_Transformator);
    EXPECT_FALSE(Recalibrated(0, false));

    // A known text that breaks off raises the facade reader's exception.
    const std::string text = TextOf(TOF(1.0));
    // Half of the text keeps its beginning, which the reader recognises, so it fails while parsing
    // and does not fall under the unknown text above.
    WriteFile(CCalibrationFileBytes(1, 1).Entry(0, 0, text.substr(0, text.size() / 2)).Str());
    CCalibratorAmiInterface fresh;
    EXPECT_ANY_THROW(fresh.LoadReferenceCalibrators(m_Folder.Str().c_str()));
}

// Unlike a bad kind-1 entry, which makes the load return false, a kind-2 record that breaks off
// comes out as an exception, and callers have to be ready for both.
TEST_F(CalibratorAmiInterfaceTest, TruncatedOrganizerDataRaisesTheStreamsOutOfDataError)
{
    COrganizerRecord record;
    record.references = {{0, TOF(1.0)}};
    std::vector<uint8_t> blob = record.Bytes();
    // Writes the file and loads it with a new interface. ADD_FAILURE is needed because a load that
    // returned normally would otherwise pass unnoticed.
    const auto outOfData = [&](const std::string& file)
    {
        WriteFile(file);
        CCalibratorAmiInterface fresh;
        try
        {
            fresh.LoadReferenceCalibrators(m_Folder.Str().c_str());
            ADD_FAILURE() << "no exception";
        }
        catch (const KORU::DRL::GENERIC::CDrlSuppException& e)
        {
            EXPECT_EQ(e.GetSuppCode(), 21u);
        }
    };
    // First a blob of length 0, then a file that ends before the length itself. Both give the same
    // error as a record cut in the middle.
    outOfData(CCalibrationFileBytes(2, 0).Blob({}).Str());
    outOfData(CCalibrationFileBytes(2, 0).Str());
    // The length claims more than the file holds.
    outOfData(CCalibrationFileBytes(2, 0)
                  .UInt32(static_cast<uint32_t>(blob.size() + 10))
                  .Bytes(std::string(blob.begin(), blob.end()))
                  .Str());
    // The blob itself ends inside the record.
    blob.resize(blob.size() - 5);
    outOfData(CCalibrationFileBytes(2, 0).Blob(blob).Str());
}

TEST_F(CalibratorAmiInterfaceTest, OrganizerVersionsReadTheirManagerAndPreferenceFields)
{
    // The record is written with prefer set in every case, so expectedPrefer shows what the
    // version makes of it. Version 1.0 does not store the flag and reads as false, while 1.1 and
    // 1.2 give it back. Kind 7 with version 1.1 shows that an unknown manager kind is passed over
    // and the flag behind it still read.
    const struct
    {
        uint16_t minor;
        int32_t managerKind;
        bool prefer;
        bool expectedPrefer;
    } cases[] = {
        {0, 1, true, false}, {0, 0, true, false}, {1, 7, true, true},
        {1, -1, true, true}, {2, -1, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.minor);
        COrganizerRecord record;
        record.minor = c.minor;
        record.managerKind = c.managerKind;
        record.preferLockMass = c.prefer;
        record.references = {{1, TOF(1.0)}};
        record.lockMass = {TOF(3.0)};
        WriteOrganizer(record);
        // A new interface per case, so that the flag of the previous case cannot be mistaken for
        // the one just read.
        CCalibratorAmiInterface file;
        ASSERT_TRUE(file.LoadReferenceCalibrators(m_Folder.Str().c_str()));
        EXPECT_EQ(file.GetOrganizer().m_bUseLockMassCalibration, c.expectedPrefer);
        EXPECT_EQ(file.GetOrganizer().m_pReferenceCalibrators->GetEntries().size(), 1u);
        EXPECT_TRUE(file.GetOrganizer().m_LockMassCalibrationMgr.HasCalibrationData());
    }
    // Only the head is written, so the version must be refused before any field is read. Minor 3
    // is the first one beyond the versions accepted.
    for (const uint16_t minor : std::initializer_list<uint16_t>{3, 9})
    {
        CRecordBytes r;
        r.Head("CDataFileCalibrationOrganizer", 1, minor);
        WriteFile(CCalibrationFileBytes(2, 0).Blob(r.Bytes()).Str());
        CCalibratorAmiInterface file;
        ExpectWrongFormat([&] { file.LoadReferenceCalibrators(m_Folder.Str().c_str()); });
    }
    CRecordBytes r;
    // The major number counts as well: 0.9 is refused just like 1.3.
    r.Head("CDataFileCalibrationOrganizer", 0, 9);
    WriteFile(CCalibrationFileBytes(2, 0).Blob(r.Bytes()).Str());
    ExpectWrongFormat([&] { Load(); });
}

// Key 0 serves positive spectra, and key 2 serves both polarities.
TEST_F(CalibratorAmiInterfaceTest, SpectraTakeTheReferenceCalibratorOfTheirPolarity)
{
    WriteFile(CCalibrationFileBytes(1, 1).Entry(0, 0, TextOf(TOF(1.0))).Str());
    ASSERT_TRUE(Load());
    // Index 4 has no special meaning: the file has no lock-mass list, and a reference calibrator
    // applies to a spectrum whatever its index.
    const TransformatorPtr positive = Recalibrated(4, false);
    ASSERT_TRUE(positive);
    // The reference's calibration on the spectrum's data window.
    EXPECT_DOUBLE_EQ(positive->RawToMass(20000.0), TransformatorOf(TOF(1.0))->RawToMass(20000.0));
    // The only entry has key 0, so a negative spectrum finds none, and neither does a spectrum of
    // mode 5 although its polarity fits.
    EXPECT_FALSE(Recalibrated(4, true));
    EXPECT_FALSE(Recalibrated(4, false, ModeOnly(5)));
    // An empty transformator is refused. The call does not create one from the reference alone.
    TransformatorPtr empty;
    EXPECT_FALSE(m_File.GetRecalibration(0, false, 1, empty));

    CCalibratorAmiInterface both;
    WriteFile(CCalibrationFileBytes(1, 1).Entry(2, 0, TextOf(TOF(1.0))).Str());
    ASSERT_TRUE(both.LoadReferenceCalibrators(m_Folder.Str().c_str()));
    for (bool negative : {false, true})
    {
        TransformatorPtr t = TransformatorOf(TOF(7.0));
        EXPECT_TRUE(both.GetRecalibration(0, negative, 0, t));
        EXPECT_DOUBLE_EQ(t->RawToMass(20000.0), TransformatorOf(TOF(1.0))->RawToMass(20000.0));
    }
}

// The lock-mass calibrator of a spectrum wins when the file prefers lock masses; otherwise the
// reference calibrators decide. The single reference has key 0, so a result for a negative
// spectrum can only come from the lock masses.
TEST_F(CalibratorAmiInterfaceTest, LockMassTransformatorTakesPrecedenceForItsSpectrumOnly)
{
    COrganizerRecord record;
    record.preferLockMass = true;
    record.references = {{0, TOF(1.0)}};
    // CCalibrator(5) is the empty facade that Bytes writes as a spectrum without a calibrator,
    // which keeps TOF(4.0) at index 2.
    record.lockMass = {TOF(3.0), CCalibrator(5), TOF(4.0)};
    WriteOrganizer(record);
    ASSERT_TRUE(Load());
    EXPECT_TRUE(SameCalibration(Recalibrated(0, true), TransformatorOf(TOF(3.0))));
    // A spectrum of mode 5 is refused by the references but accepted here: the lock-mass
    // transformator is taken as it is, whatever mode the spectrum has.
    EXPECT_TRUE(SameCalibration(Recalibrated(2, false, ModeOnly(5)), TransformatorOf(TOF(4.0))));
    // Spectrum 1 has no lock-mass calibration and spectrum 3 lies beyond the
    // list: both fall through to the reference calibrators.
    for (uint32_t index : {1u, 3u})
    {
        const TransformatorPtr t = Recalibrated(index, false);
        ASSERT_TRUE(t);
        EXPECT_DOUBLE_EQ(t->RawToMass(20000.0), TransformatorOf(TOF(1.0))->RawToMass(20000.0));
        EXPECT_FALSE(Recalibrated(index, true));
    }

    // The same lists without the preference: spectrum 0 still has its lock-mass calibrator, but it
    // is not used, and no reference fits the negative polarity.
    record.preferLockMass = false;
    WriteOrganizer(record);
    CCalibratorAmiInterface notPreferred;
    ASSERT_TRUE(notPreferred.LoadReferenceCalibrators(m_Folder.Str().c_str()));
    TransformatorPtr t = TransformatorOf(TOF(7.0));
    EXPECT_FALSE(notPreferred.GetRecalibration(0, true, 1, t));
}

// A refusal must leave the caller's transformator in place, because the caller goes on with it.
// Both parts keep a second pointer to the spectrum to compare with afterwards.
TEST_F(CalibratorAmiInterfaceTest, NoRecalibrationWhenTheReferenceCannotBeApplied)
{
    // A linear spectrum cannot be brought to the TOF mode of the reference:
    // the spectrum has no recalibration and keeps its own transformator.
    WriteFile(CCalibrationFileBytes(1, 1).Entry(0, 0, TextOf(TOF(1.0))).Str());
    ASSERT_TRUE(Load());
    const TransformatorPtr linear = TransformatorOf(Linear());
    TransformatorPtr t = linear;
    EXPECT_FALSE(m_File.GetRecalibration(0, false, 1, t));
    EXPECT_EQ(t, linear);

    // A reference entry without a transformator.
    CDataFileCalibrationOrganizer organizer;
    // Entered directly, which needs no file. A kind-1 entry with an unknown text leads to the same
    // state.
    organizer.m_pReferenceCalibrators = std::make_shared<CReferenceCalibrators>();
    organizer.m_pReferenceCalibrators->AddEntry({0, 0, {}});
    const TransformatorPtr spectrum = TransformatorOf(TOF(7.0));
    t = spectrum;
    EXPECT_FALSE(organizer.GetRecalibrationTransformator(0, 0, 1, t));
    EXPECT_EQ(t, spectrum);
}

// The reference decides the mode of the result: a TOF spectrum comes back in mode 12 and gives the
// masses of the TOF2 reference.
TEST_F(CalibratorAmiInterfaceTest, TOFSpectrumIsConvertedToTheTOF2ModeOfItsReference)
{
    WriteFile(CCalibrationFileBytes(1, 1).Entry(0, 0, TextOf(TOF2())).Str());
    ASSERT_TRUE(Load());
    const TransformatorPtr t = Recalibrated(0, false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetCalibrationMode(), 12);
    EXPECT_DOUBLE_EQ(t->RawToMass(20000.0), TransformatorOf(TOF2())->RawToMass(20000.0));
}

} // namespace

namespace
{

// One pair for the table below. The calibrators are given as functions because the table is
// evaluated before SetUp has registered the classes; they are built when the test body calls them.
struct ModePair
{
    const char* name;
    std::function<CCalibrator()> spectrum;
    std::function<CCalibrator()> reference;
    // If false, the spectrum must come back unchanged and resultMode is not looked at.
    bool recalibrated;
    int32_t resultMode;
};

class ReferenceModeTest : public ::testing::TestWithParam<ModePair>
{
protected:
    void SetUp() override { KORU::TEST::WUN::RegisterClasses(); }
};

// Runs once per pair, with a single reference of key 0 and a positive spectrum, so that the modes
// alone decide the outcome.
TEST_P(ReferenceModeTest, SpectrumIsRecalibratedInTheReferencesModeOrNotAtAll)
{
    const ModePair& pair = GetParam();
    CDataFileCalibrationOrganizer organizer;
    // A new organizer has to bring its temperature compensator along, as nothing in this test sets
    // one.
    ASSERT_TRUE(organizer.m_TemperatureCompensator);
    organizer.m_pReferenceCalibrators = std::make_shared<CReferenceCalibrators>();
    organizer.m_pReferenceCalibrators->AddEntry({0, 0, TransformatorOf(pair.reference())});
    const TransformatorPtr spectrum = TransformatorOf(pair.spectrum());
    ASSERT_TRUE(spectrum);
    TransformatorPtr t = spectrum;
    EXPECT_EQ(organizer.GetRecalibrationTransformator(0, 0, 1, t), pair.recalibrated);
    if (pair.recalibrated)
    {
        ASSERT_TRUE(t);
        // A recalibration must be another object than the spectrum's, even when both have the same
        // mode, as in the pair TOF_TOF.
        EXPECT_FALSE(t == spectrum);
        EXPECT_EQ(t->GetCalibrationMode(), pair.resultMode);
    }
    else
    {
        EXPECT_EQ(t, spectrum);
    }
}

// A named function, so that the table can use it for the spectrum as well as for the reference.
CCalibrator TCTOF()
{
    return CCalibrator(KORU::TEST::WUN::TCTOFConstants(23.0));
}

CCalibrator TCTOF2()
{
    return CCalibrator(KORU::TEST::WUN::TCTOF2Constants(23.0));
}

CCalibrator IonTrap()
{
    return CCalibrator(KORU::TEST::WUN::IonTrapConstants());
}

// The direction matters: TOF goes to TOF2, but TOF2 does not go to TOF. With temperature
// compensation the step from TOF2 to TOF does work and ends in mode 9. The names become part of
// the test names, so they must be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, ReferenceModeTest,
    ::testing::Values(ModePair{"TOF_TOF", [] { return TOF(7.0); }, [] { return TOF(1.0); }, true, 1},
                      ModePair{"TOF_TOF2", [] { return TOF(7.0); }, TOF2, true, 12},
                      ModePair{"TemperatureTOF_TemperatureTOF", TCTOF, TCTOF, true, 9},
                      ModePair{"TemperatureTOF2_TemperatureTOF", TCTOF2, TCTOF, true, 9},
                      ModePair{"IonTrap_IonTrap", IonTrap, IonTrap, true, 2},
                      ModePair{"TOF2_TOF", TOF2, [] { return TOF(1.0); }, false, 0},
                      ModePair{"Linear_TOF", [] { return Linear(); }, [] { return TOF(1.0); }, false, 0}),
    [](const ::testing::TestParamInfo<ModePair>& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace

// A caller skips gathering a spectrum's calibration when nothing can
// recalibrate it: the answer must be true wherever some spectrum has a
// recalibration.
TEST_F(CalibratorAmiInterfaceTest, HasRecalibrationsWhereSomeSpectrumCanBeRecalibrated)
{
    EXPECT_FALSE(m_File.HasRecalibrations()) << "nothing loaded";

    WriteFile(CCalibrationFileBytes(1, 1).Entry(0, 0, TextOf(TOF(1.0))).Str());
    ASSERT_TRUE(Load());
    EXPECT_TRUE(m_File.HasRecalibrations());
    EXPECT_TRUE(Recalibrated(0, false));

    // Without references the record has no collection at all, so the answer depends on the lock
    // masses alone.
    COrganizerRecord lockMassOnly;
    lockMassOnly.preferLockMass = true;
    lockMassOnly.lockMass = {TOF(3.0)};
    WriteOrganizer(lockMassOnly);
    CCalibratorAmiInterface preferred;
    ASSERT_TRUE(preferred.LoadReferenceCalibrators(m_Folder.Str().c_str()));
    // The answer is compared with a real request for spectrum 0, so the two cannot drift apart: a
    // false here would make callers skip a recalibration that exists.
    EXPECT_TRUE(preferred.HasRecalibrations());
    TransformatorPtr t = TransformatorOf(TOF(7.0));
    EXPECT_TRUE(preferred.GetRecalibration(0, false, 1, t));

    // The calibrator is still in the file, but without the preference no spectrum would get it,
    // and so the answer has to be false.
    lockMassOnly.preferLockMass = false;
    WriteOrganizer(lockMassOnly);
    CCalibratorAmiInterface notPreferred;
    ASSERT_TRUE(notPreferred.LoadReferenceCalibrators(m_Folder.Str().c_str()));
    EXPECT_FALSE(notPreferred.HasRecalibrations());
}
