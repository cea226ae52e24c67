// A whole QEL analysis folder written from hand-built blocks: header,
// q-information, compression description, meta information, instrument
// information, analysis condition, two segments, three spectra, the in-file
// index and quick-information table, and the index companion. The values
// the tests expect are the constants below.
#pragma once

#include "ReaderFixtures.h"

#include "dataaccess/CompressionImpl.h"

#include <filesystem>
#include <fstream>

namespace KORU::OMRA::QEL::TEST
{

// Builds the analysis in memory and writes it to disk only on request. The constructor appends the
// blocks in file order and keeps the offset of each one that must be named later. The index
// therefore comes after the blocks it points to, and the header, added first with zero offsets, is
// patched at the end. Blocks added through Record are also noted for the companion, so both
// indexes name the same offsets. WriteAll puts the two files into a folder that must already
// exist.
inline const KORU::DRL::GENERIC::CGuid kFixtureGuid("1a2b3c4d-0001-0002-0003-000000000004");
inline const KORU::DRL::GENERIC::CGuid kFixtureItemKind("aa000000-bb00-cc00-dd00-ee0000000001");
inline const KORU::DRL::GENERIC::CGuid kFixtureCompressor(KORU_TEST_COMPRESSOR_GUID);

struct FixtureOptions
{
    // Compression flag 2, a compression description naming the test
    // compressor for scans, and the third spectrum's scan compressed.
    bool compressed = false;
    // Used only when compressed is set. It changes the identifier named in the description, not
    // the plugin that packs the scan.
    KORU::DRL::GENERIC::CGuid compressor = kFixtureCompressor;
    // When false, the index block is still in the file but the header gives its offset as 0. The
    // next two options work the same way.
    bool inFileIndex = true;
    bool inFileQuickInfo = true;
    bool metaOffsetInHeader = true;
    // When false, a second q-information block takes the header's place and no offsets are patched
    // in, so the three options above have no effect.
    bool header = true;
    std::string software = "Wexacontrol";
};

// Spectrum 1: line (3 lines), scan (4 floats) and extension; spectrum 2:
// line only; spectrum 3: scan only (2 doubles).
inline const std::vector<double> kLine1Positions = {10.0, 20.0, 30.0};
inline const std::vector<double> kLine1Intensities = {1.0, 2.0, 3.0};
inline const std::vector<double> kLine2Positions = {1.5, 2.5};
inline const std::vector<double> kLine2Intensities = {9.0, 8.0};
inline const std::vector<float> kScan1Values = {5.0f, 6.0f, 7.0f, 8.0f};
inline const std::vector<double> kScan3Values = {1.25, 2.5};

class CAnalysisFixture
{
public:
    explicit CAnalysisFixture(const FixtureOptions& options = {})
    {
        // The header must be the first block, because PatchHeader overwrites the first 36 bytes of
        // the file.
        m_File.Add(options.header ? FileHeaderBytes(0, 0, 0) : QInformationBytes(kFixtureGuid, 1));
        m_File.Add(QInformationBytes(kFixtureGuid, options.compressed ? 2 : 1));
        std::vector<CompressionFixture> compressors;
        if (options.compressed)
        {
            // The entry for lines comes first, so the scan compressor is found only by matching
            // resource type 0x1001, not by taking the first entry.
            compressors.push_back({0x1002, KORU::DRL::GENERIC::CGuid(), "lines are never compressed"});
            compressors.push_back({0x1001, options.compressor, "zlib test"});
        }
        m_File.Add(CompressionDescriptionBytes(compressors));

        // Texts left unset stay empty and are stored with offset 0.
        std::array<std::string, 10> texts;
        texts[0] = "/data/fixture/analysis.qel";
        texts[2] = "Operator A";
        texts[3] = options.software;
        texts[4] = "2.1";
        texts[8] = "Sample 1";
        // With a header and no compression this is 36 + 76 + 12 = 124, the sizes of the three
        // blocks before it.
        m_MetaOffset =
            Record(0x3001, 0,
                   MetaInfoBytes(
                       "fixture run", 1, 10,
                       {DescriptionBytes(texts),
                        DefinitionsBytes({{7, 10, {"Temperature", "Source", "Temp.", "", "%.1f", "K"}}})}));
        Record(0x24, 0, InstrumentInfoBytes(11, 12, {"TOF", "model X", "serial 9"}, {}));
        Record(0x2003, 0, AnalysisConditionBytes({TypedTable<int>(17, {{1, {10}}})}));
        // Parameter 7 is the one defined as Temperature in the meta information above. Segment 2
        // gets no parameters, so its sub-block offset is 0.
        const uint64_t segment1 = Record(0x2001, 1, SegmentConditionBytes(1, {ValueTable(1, {{7, 300.0}})}));
        const uint64_t segment2 = Record(0x2001, 2, SegmentConditionBytes(2, {}));

        const auto condition = [](uint32_t segment, uint32_t spectrum, uint64_t time, double offset,
                                  double slope, std::vector<Bytes> more)
        {
            // The calibration goes in front of any further sub-blocks. For spectrum 1, offset 100
            // and slope 0.5 turn raw 10 into mass 105.
            more.insert(more.begin(), CalibrationBlockBytes(TestCalibrationPayload(offset, slope)));
            return SpectrumConditionBytes(segment, spectrum, time, 0, more);
        };
        LineLists line1;
        line1.positions = kLine1Positions;
        line1.others[0] = kLine1Intensities;
        LineLists line2;
        line2.positions = kLine2Positions;
        line2.others[0] = kLine2Intensities;

        const uint64_t c1 = Record(0x2002, 1, condition(1, 1, 1000, 100.0, 0.5, {}));
        const uint64_t l1 = Record(0x1002, 1, LineBytes(1, 1, 2, line1));
        const uint64_t s1 = Record(0x1001, 1, PlainScanBytes(1, 1, kScan1Values));
        const uint64_t e1 = Record(0x4004, 1, ExtensionBytes(1, 1, {DataItem(kFixtureItemKind, "ext1")}));
        const uint64_t c2 = Record(0x2002, 2, condition(1, 2, 2000, 0.0, 1.0, {MsmsBytes({500.5f})}));
        // Layout 1 stores floats where spectrum 1 uses doubles; the values of line2 all fit a
        // float exactly, so they can be compared without rounding.
        const uint64_t l2 = Record(0x1002, 2, LineBytes(2, 2, 1, line2));
        const uint64_t c3 = Record(0x2002, 3, condition(2, 3, 3000, 0.0, 2.0, {}));
        // The scan's own number is 2, as it is the second scan, but it is recorded under spectrum
        // number 3. Both indexes go by the spectrum number.
        Bytes scan3 = ScanBytes(3, 2, 10, 8, 255, 2, ValueBytes(kScan3Values));
        if (options.compressed)
        {
            KORU::OMRA::CompressionImpl compressor(KORU_TEST_PLUGIN_FULL);
            const uint8_t* packed = nullptr;
            uint32_t packedSize = 0;
            compressor.CompressReal64(kScan3Values.data(), static_cast<uint32_t>(kScan3Values.size()), packed,
                                      packedSize);
            // Here the count is the number of packed bytes, not of values, and the value type 10
            // moves to the field for uncompressed data. The bytes are copied while the compressor
            // still exists.
            scan3 = ScanBytes(3, 2, 2, 1, 10, packedSize, Bytes(packed, packed + packedSize));
        }
        const uint64_t s3 = Record(0x1001, 3, scan3);

        // Segment 2 is listed before segment 1, so this list is not in ascending order. The fifth
        // list is empty and gets count 0 and offset 0.
        const uint64_t index = m_File.Add(FileIndexBytes({{{{2, segment2}, {1, segment1}},
                                                           {{1, c1}, {2, c2}, {3, c3}},
                                                           {{1, s1}, {3, s3}},
                                                           {{1, l1}, {2, l2}},
                                                           {},
                                                           {{1, e1}}}}));
        // The kinds value is 1 for a scan plus 2 for lines, so spectrum 1 has 3. Times, segments
        // and the precursor 500.5 repeat the spectrum conditions and must be changed together with
        // them.
        const uint64_t quickInfo = m_File.Add(
            QuickInfoTableBytes(10, {{1000, 1, 1, 3, {}}, {2000, 1, 2, 2, {500.5f}}, {3000, 2, 3, 1, {}}}));
        // Without this check the patch would overwrite the start of the q-information block.
        if (options.header)
        {
            m_File.PatchHeader(options.metaOffsetInHeader ? m_MetaOffset : 0,
                               options.inFileQuickInfo ? quickInfo : 0, options.inFileIndex ? index : 0);
        }
    }

    // Appends the block and its index-companion record.
    uint64_t Record(uint16_t type, uint32_t number, const Bytes& block)
    {
        const uint64_t offset = m_File.Add(block);
        m_IndexRecords.push_back({type, number, offset});
        return offset;
    }

    void WriteAnalysis(const std::string& folder) const { Write(folder + "/analysis.qel", m_File.Get()); }
    void WriteCompanion(const std::string& folder, const KORU::DRL::GENERIC::CGuid& guid = kFixtureGuid) const
    {
        // A guid other than the default makes the companion disagree with the analysis file. The
        // end record is always written here.
        Write(folder + "/analysis.qel_idx", IndexCompanion(guid, m_IndexRecords));
    }
    void WriteAll(const std::string& folder) const
    {
        WriteAnalysis(folder);
        WriteCompanion(folder);
    }
    static void Write(const std::string& path, const Bytes& bytes)
    {
        // An existing file is replaced, so a test can write a changed analysis over an earlier
        // one.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    CAnalysisBytes m_File;
    // Kept in file order; the header, q-information, compression description, index and
    // quick-information table are not in it.
    std::vector<IndexRecordFixture> m_IndexRecords;
    uint64_t m_MetaOffset = 0;
};

} // namespace KORU::OMRA::QEL::TEST
