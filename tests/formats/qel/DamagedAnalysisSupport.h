// Analyses of five spectra written with the library's own writer, and the
// damage a test does to one spectrum or one companion record of them. The
// damage is placed from the layouts: the index companion tells where each
// block of "analysis.qel" starts, and the block layouts where its fields
// lie inside it.
#pragma once

#include "WriterTestSupport.h"

#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/DataAccessException.h"
#include "dataaccess/read/AcquiredData.h"
#include "dataaccess/read/Spectrum.h"
#include "formats/qel/adapters/QelLibrary.h"
#include "formats/qel/adapters/QelWriteAcqData.h"
#include "objectmodel/ZopObject.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace KORU::OMRA::QEL::TEST
{

inline constexpr uint32_t kDamagedSpectra = 5;
// The spectrum that a damage case hits: the third (0-based index 2), so
// that intact spectra stand before and after it.
inline constexpr uint32_t kDamagedIndex = 2;
inline constexpr uint32_t kDamagedNumber = kDamagedIndex + 1;

inline double RetentionTimeOf(uint32_t index)
{
    return 1.5 * (index + 1);
}

inline std::vector<float> ProfileOf(uint32_t index)
{
    std::vector<float> profile(64);
    for (size_t i = 0; i < profile.size(); ++i)
    {
        profile[i] = static_cast<float>(10 * index + (i * 37u) % 101u) + 0.25f;
    }
    return profile;
}

inline std::vector<double> LinePositionsOf(uint32_t index)
{
    return {400.0 + index, 950.25 + index, 1500.0 + index};
}

inline std::vector<double> LineIntensitiesOf(uint32_t index)
{
    return {1200.0 + index, 5000.5, 800.0 * (index + 1)};
}

// The first two spectra are MS spectra, the others MS/MS spectra of one
// precursor each.
inline std::vector<double> PrecursorsOf(uint32_t index)
{
    return index < 2 ? std::vector<double>{} : std::vector<double>{400.5 + index};
}

inline KORU::OMRA::CalibrationTransformatorPtr DamageTestCalibration()
{
    Koru::WUN::CCalibrationTransformatorFactory factory;
    KORU::OMRA::CalibrationTransformatorPtr transformator;
    factory.CreateCompatibilityTransformator(transformator, 0.0, 1.0e4);
    return transformator;
}

inline void ExpectDelivered(uint32_t status)
{
    ASSERT_EQ(status, 2u);
}

// A new QEL writer on the folder through the writer registry, with the
// calibration serialisation of the real transformators registered and the
// meta information, named name, written.
inline void NewQelWriter(const std::string& folder, const std::string& name,
                         std::shared_ptr<KORU::OMRA::WRITE::IAcquiredData>& writer)
{
    namespace DA = KORU::OMRA::WRITE;
    KORU::OMRA::InternalTransformatorRegistry::RegisterSerializationFactory(
        Koru::ZOP::NewZOPObject<Koru::WUN::CCalibrationTransformatorFactorySerialization>());
    ASSERT_TRUE(InitialiseLibrary());
    const auto create = DA::CreatorRegistry::Instance().AcquiredDataTable().LookUp(16);
    ASSERT_NE(create, nullptr);
    writer = create(folder, 0, 0);
    ASSERT_NE(writer, nullptr);
    std::shared_ptr<DA::IAcquiredDataMetaInfo> meta;
    ExpectDelivered(writer->GetMetaInfo(meta));
    ExpectDelivered(meta->SetAnalysisName(name));
    ExpectDelivered(writer->WriteMetaInfo(meta));
}

// Writes the analysis: one segment, five spectra with profile and line data,
// retention times 1.5 s apart, alternating polarities, a calibration each
// (time-of-flight unless the caller gives another); the last three with a
// precursor.
inline void WriteFiveSpectra(const std::string& folder,
                             const CalibrationTransformatorPtr& calibration = DamageTestCalibration())
{
    namespace DA = KORU::OMRA::WRITE;
    std::shared_ptr<DA::IAcquiredData> writer;
    NewQelWriter(folder, "damage", writer);
    if (!writer)
    {
        return;
    }
    std::shared_ptr<DA::ISegment> segmentData;
    ExpectDelivered(writer->CreateSegment(segmentData));
    KORU::DRL::GENERIC::CGuid segment;
    ExpectDelivered(writer->AddSegment(segment, segmentData));
    for (uint32_t s = 0; s < kDamagedSpectra; ++s)
    {
        DA::SpectrumParameterPtr parameter;
        ExpectDelivered(writer->CreateSpectrumParameter(parameter));
        ExpectDelivered(parameter->SetRetentionTime(RetentionTimeOf(s)));
        ExpectDelivered(parameter->SetPolarity(s % 2));
        ExpectDelivered(parameter->SetScanModeCode(PrecursorsOf(s).empty() ? 0 : 2));
        if (!PrecursorsOf(s).empty())
        {
            ExpectDelivered(parameter->SetPrecursorMasses(PrecursorsOf(s)));
        }
        ExpectDelivered(parameter->SetAcquisitionModeCode(1));
        ExpectDelivered(parameter->SetCalibrationTransformator(calibration));
        DA::RawDataPtr raw;
        ExpectDelivered(writer->CreateRawData(raw));
        const std::vector<float> profile = ProfileOf(s);
        ExpectDelivered(raw->SetIntensityReal32(profile));
        ExpectDelivered(raw->SetPointCount(static_cast<uint32_t>(profile.size())));
        DA::ReducedDataPtr lines;
        ExpectDelivered(writer->CreateReducedData(lines));
        ExpectDelivered(lines->SetRawAxis(LinePositionsOf(s)));
        ExpectDelivered(lines->SetIntensity(LineIntensitiesOf(s)));
        KORU::DRL::GENERIC::CGuid spectrum;
        ExpectDelivered(writer->AddRawAndReducedSpectrumToSegment(spectrum, segment, parameter, raw, lines));
    }
    auto* qel = dynamic_cast<CQelWriteAcqData*>(writer.get());
    ASSERT_NE(qel, nullptr);
    qel->Finish();
}

inline void WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

template <typename T> void PutAt(std::vector<uint8_t>& bytes, uint64_t offset, T value)
{
    ASSERT_LE(offset + sizeof(T), bytes.size());
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// The offset of the block of that type and number, as the index companion
// lists it.
inline uint64_t BlockOffset(const std::string& folder, uint16_t type, uint32_t number)
{
    for (const IndexRecord& record : ReadIndexRecords(folder + "/analysis.qel_idx"))
    {
        if (record.m_Type == type && record.m_Number == number)
        {
            return record.m_Offset;
        }
    }
    ADD_FAILURE() << "no block " << type << " number " << number;
    return 0;
}

// The offset inside "analysis.qel" of the calibration sub-block (type 6)
// of the damaged spectrum's condition: the sub-blocks follow one another
// from the first-sub-block offset of the 40-byte head.
inline uint64_t CalibrationSubBlock(const std::vector<uint8_t>& file, uint64_t condition)
{
    const uint32_t size = At<uint32_t>(file, condition);
    uint64_t at = condition + At<uint32_t>(file, condition + 8);
    while (at + 8 <= condition + size)
    {
        if (At<uint16_t>(file, at + 4) == 6)
        {
            return at;
        }
        const uint32_t subSize = At<uint32_t>(file, at);
        if (subSize == 0)
        {
            break;
        }
        at += subSize;
    }
    ADD_FAILURE() << "no calibration sub-block in the condition at " << condition;
    return 0;
}

// Framed record k (0-based, from the first data record at offset 152) of a
// companion file: the offset of its body.
inline uint64_t FramedBodyOffset(const std::vector<uint8_t>& file, size_t k)
{
    uint64_t at = 152;
    for (size_t i = 0; i < k; ++i)
    {
        at += At<uint32_t>(file, at + 8);
    }
    return at + 12;
}

// What a damage costs one spectrum: its profile, its line data, both, or
// its condition with everything read through it.
enum class Damaged
{
    Profile,
    Line,
    ProfileAndLine,
    Everything,
    Nothing
};

inline bool ProfileLost(Damaged d)
{
    return d == Damaged::Profile || d == Damaged::ProfileAndLine || d == Damaged::Everything;
}

inline bool LineLost(Damaged d)
{
    return d == Damaged::Line || d == Damaged::ProfileAndLine || d == Damaged::Everything;
}

struct DamageCase
{
    const char* name;
    std::function<void(const std::string& folder)> damage;
    // The spectra it hits, by index.
    std::map<uint32_t, Damaged> damaged;
    // The quick-information table ends at the damage: the spectra behind it
    // are listed from their own conditions.
    bool quickInformationCut = false;

    Damaged At(uint32_t index) const
    {
        const auto hit = damaged.find(index);
        return hit == damaged.end() ? Damaged::Nothing : hit->second;
    }
};

inline void PrintTo(const DamageCase& damage, std::ostream* out)
{
    *out << damage.name;
}

inline void ChangeAnalysisFile(const std::string& folder,
                               const std::function<void(std::vector<uint8_t>&)>& change)
{
    const std::string path = folder + "/analysis.qel";
    std::vector<uint8_t> bytes = ReadAll(path);
    change(bytes);
    WriteAllBytes(path, bytes);
}

// The file ends inside the scan block of the fourth spectrum, as when an
// acquisition stopped while writing it: the fourth spectrum keeps its
// condition, the fifth lies wholly behind the end.
inline void CutInsideTheFourthScan(const std::string& folder)
{
    const uint64_t scan = BlockOffset(folder, 0x1001, 4);
    ChangeAnalysisFile(folder, [&](std::vector<uint8_t>& f) { f.resize(scan + 44 + 8); });
}

inline std::vector<DamageCase> DamageCases()
{
    const uint32_t d = kDamagedIndex;
    return {
        {"FileEndsInsideTheFourthSpectrum",
         CutInsideTheFourthScan,
         {{3, Damaged::ProfileAndLine}, {4, Damaged::Everything}}},
        {"ScanDataCutShort",
         [](const std::string& folder)
         {
             const uint64_t scan = BlockOffset(folder, 0x1001, kDamagedNumber);
             // The block ends eight bytes into its values.
             ChangeAnalysisFile(folder, [&](std::vector<uint8_t>& f) { PutAt<uint32_t>(f, scan, 44 + 8); });
         },
         {{d, Damaged::Profile}}},
        {"ScanElementCountFarBeyondTheFile",
         [](const std::string& folder)
         {
             const uint64_t scan = BlockOffset(folder, 0x1001, kDamagedNumber);
             ChangeAnalysisFile(folder,
                                [&](std::vector<uint8_t>& f) { PutAt<uint32_t>(f, scan + 24, 0x3FFFFFF0u); });
         },
         {{d, Damaged::Profile}}},
        {"LineCountBeyondTheFile",
         [](const std::string& folder)
         {
             const uint64_t line = BlockOffset(folder, 0x1002, kDamagedNumber);
             // The line count of the list block that follows the 52-byte head.
             ChangeAnalysisFile(folder,
                                [&](std::vector<uint8_t>& f) { PutAt<uint32_t>(f, line + 52, 0x01000000u); });
         },
         {{d, Damaged::Line}}},
        {"ConditionSubBlockSizeZero",
         [](const std::string& folder)
         {
             const uint64_t condition = BlockOffset(folder, 0x2002, kDamagedNumber);
             ChangeAnalysisFile(folder, [&](std::vector<uint8_t>& f)
                                { PutAt<uint32_t>(f, CalibrationSubBlock(f, condition), 0); });
         },
         {{d, Damaged::Everything}}},
        {"ConditionSubBlockLargerThanItsCondition",
         [](const std::string& folder)
         {
             const uint64_t condition = BlockOffset(folder, 0x2002, kDamagedNumber);
             ChangeAnalysisFile(folder,
                                [&](std::vector<uint8_t>& f)
                                {
                                    const uint32_t size = At<uint32_t>(f, condition);
                                    PutAt<uint32_t>(f, CalibrationSubBlock(f, condition), size + 64);
                                });
         },
         {{d, Damaged::Everything}}},
        {"QuickInfoRecordWithOneBitFlipped",
         [](const std::string& folder)
         {
             const std::string path = folder + "/analysis.qel_xtr";
             std::vector<uint8_t> bytes = ReadAll(path);
             // Record 0 is the table head; the damaged spectrum's record
             // follows the records of the spectra before it.
             const uint64_t body = FramedBodyOffset(bytes, 1 + kDamagedIndex);
             bytes[body + 20] ^= 0x10;
             WriteAllBytes(path, bytes);
         },
         {},
         true},
    };
}

// Flips one bit of the offset field in the index-companion record of the
// damaged spectrum's condition; without its end record the companion is one
// whose writer never finished it, which the reader repairs.
inline void DamageIndexCompanion(const std::string& folder, bool keepEndRecord)
{
    const std::string path = folder + "/analysis.qel_idx";
    std::vector<uint8_t> bytes = ReadAll(path);
    const size_t records = ReadFramedRecords(path).m_Bodies.size();
    bool flipped = false;
    for (size_t k = 1; k < records && !flipped; ++k)
    {
        const uint64_t body = FramedBodyOffset(bytes, k);
        if (At<uint16_t>(bytes, body) == 0x2002 && At<uint32_t>(bytes, body + 8) == kDamagedNumber)
        {
            bytes[body + 17] ^= 0x01;
            flipped = true;
        }
    }
    ASSERT_TRUE(flipped);
    if (!keepEndRecord)
    {
        bytes.resize(bytes.size() - 12);
    }
    WriteAllBytes(path, bytes);
}

// Every file of the folder with its bytes.
inline std::map<std::string, std::vector<uint8_t>> FolderBytes(const std::string& folder)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        files[entry.path().filename().string()] = ReadAll(entry.path().string());
    }
    return files;
}

} // namespace KORU::OMRA::QEL::TEST
