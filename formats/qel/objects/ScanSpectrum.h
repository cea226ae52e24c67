// The QEL scan (profile) spectrum: intensities in one of five numeric
// storage types or as compressed bytes, the values of its block head, and
// the calibration transformator that turns point indices into masses.
//
// Writers fill it through WRITE::IScanSpectrum, readers take values out
// through READ::IScanSpectrum; the QEL container layer moves the record
// between memory and "analysis.qel" and compresses or expands the values.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "formats/qel/QELBlockHead.h"
#include "formats/qel/objects/BlockNumbers.h"
#include "formats/qel/objects/Visitor.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace KORU::OMRA::QEL
{

class CBlockSink;
class CBlockReader;

// How the record holds its values (the stored data type byte). 5 to 10 are
// the value types of the compressor protocol; 2 and 255 the record's own.
enum ScanDataType : uint8_t
{
    ScanDataCompressed = 2,
    ScanDataInt32 = 5,
    ScanDataUInt32 = 6,
    ScanDataInt64 = 7,
    ScanDataReal32 = 9,
    ScanDataReal64 = 10,
    ScanDataNone = 255
};

// The intensity type flags that GetIntensityType answers with.
enum ScanDataTypeFlag : uint32_t
{
    ScanFlagUInt32 = 1,
    ScanFlagReal32 = 16,
    ScanFlagReal64 = 256,
    ScanFlagInt64 = 4096,
    ScanFlagInt32 = 65536,
    ScanFlagUnknown = 0xFFFFFFFFu
};

// The flag of a stored data type: 6 -> 1, 9 -> 16, 10 -> 256, 7 -> 4096,
// 5 -> 65536 (the values the raw-data read adapter maps back), any other
// code 0xFFFFFFFF.
uint32_t ToScanDataTypeFlag(uint8_t dataType);

// The values of one element type: an own list (the record's copy), a range
// of the caller's memory given to a range setter (not owned), or a range of
// the bytes a block was read into, which the holder keeps alive.
template <typename T> struct ValueHolder
{
    std::vector<T> m_Own;
    const T* m_pFirst = nullptr;
    // Bytes of the values in use.
    uint32_t m_ByteSize = 0;
    // The buffer that m_pFirst points into when the values are viewed where
    // the block was read; empty for the own list and the caller's range.
    std::shared_ptr<const void> m_Keep;

    // The values in use: the own list when it is not empty, else the range.
    std::span<const T> Values() const
    {
        if (!m_Own.empty())
        {
            return std::span<const T>(m_Own);
        }
        if (m_pFirst != nullptr && m_ByteSize != 0)
        {
            return std::span<const T>(m_pFirst, m_ByteSize / sizeof(T));
        }
        return {};
    }
    void Clear()
    {
        m_Own.clear();
        m_Own.shrink_to_fit();
        m_pFirst = nullptr;
        m_ByteSize = 0;
        m_Keep.reset();
    }
};

// The record: the 44-byte block head as stored, then the holders (in memory
// only).
struct ScanSpectrumBlock
{
    static constexpr uint16_t kType = ResourceType::ScanSpectrum;
    static constexpr uint32_t kHeadSize = 44;

    ScanSpectrumBlock() = default;
    // The defaults of a new record: type 255, no values, range -1.0.
    void Reset() { *this = ScanSpectrumBlock(); }

    // Values held: the byte size of the holder of the stored type divided by
    // the element width. A compressed or empty record (type 2 or 255)
    // throws COMRAContentException "ScanSpectrumBlock::GetNumberOfEntries"
    // (code 5).
    uint32_t GetNumberOfEntries() const;
    // Empties every holder (and lets go of a block buffer one views).
    void ClearValues();

    BlockHead m_Head{kType};
    // 0 in memory; the writer stores 44.
    uint32_t m_HeadSize = 0;
    // 1-based number of the spectrum condition the scan belongs to.
    uint32_t m_ParentNumber = 0;
    // 1-based number of the scan among the analysis' scans.
    uint32_t m_OwnNumber = 0;
    uint8_t m_DataType = ScanDataNone;
    uint8_t m_ElementWidth = 0;
    // For compressed data: the type the values had; 255 otherwise.
    uint8_t m_UncompressedDataType = ScanDataNone;
    uint8_t m_Reserved = 0;
    // Values held (for compressed data: bytes).
    uint32_t m_NumberOfEntries = 0;
    // Given by the writer; 0 means none.
    uint32_t m_ProfileCount = 0;
    // -1.0 means not given.
    float m_LowIntensity = -1.0f;
    float m_HighIntensity = -1.0f;
    float m_ProfileValue = -1.0f;

    ValueHolder<uint8_t> m_Compressed;
    ValueHolder<int32_t> m_Int32;
    ValueHolder<uint32_t> m_UInt32;
    ValueHolder<int64_t> m_Int64;
    ValueHolder<float> m_Real32;
    ValueHolder<double> m_Real64;
};

// The stored values of the record, converted into out (resized to the
// number of values; earlier content replaced). A record of type 2 or 255
// throws COMRAContentException "unknown scan data type" (code 5) before
// out changes.
void ConvertScanValues(const ScanSpectrumBlock& record, std::vector<double>& out);
void ConvertScanValues(const ScanSpectrumBlock& record, std::vector<float>& out);
void ConvertScanValues(const ScanSpectrumBlock& record, std::vector<uint32_t>& out);
void ConvertScanValues(const ScanSpectrumBlock& record, std::vector<int32_t>& out);

namespace WRITE
{

class IScanSpectrum
{
public:
    virtual void Reset() = 0;
    // Compressed values and the type they had uncompressed; needs a standard
    // compressor in the compressor catalogue.
    virtual void SetCompressedIntensityData(const std::vector<uint8_t>& bytes, uint8_t uncompressedType) = 0;
    // Values from the caller's memory (not copied; it must stay valid and
    // unchanged until the object is written or reset); end points one past
    // the last value. Returns the byte size taken.
    virtual uint32_t SetIntensityDataRange(const double* first, const double* end) = 0;
    virtual uint32_t SetIntensityDataRange(const float* first, const float* end) = 0;
    virtual uint32_t SetIntensityDataRange(const uint32_t* first, const uint32_t* end) = 0;
    virtual uint32_t SetIntensityDataRange(const int32_t* first, const int32_t* end) = 0;
    // Values copied into the record.
    virtual void SetIntensityData(const std::vector<double>& values) = 0;
    virtual void SetIntensityData(const std::vector<float>& values) = 0;
    virtual void SetIntensityData(const std::vector<uint32_t>& values) = 0;
    virtual void SetIntensityData(const std::vector<int32_t>& values) = 0;
    virtual void SetProfileValue(float value) = 0;
    virtual void SetProfileCount(uint32_t count) = 0;
    virtual void SetIntensityRange(float low, float high) = 0;
    virtual void Accept(CVisitor& visitor) = 0;
    virtual ~IScanSpectrum() = default;
};

} // namespace WRITE

namespace READ
{

class IScanSpectrum
{
public:
    virtual uint32_t GetIntensityType() = 0;
    virtual void GetIntensities(std::vector<double>& out) = 0;
    virtual void GetIntensities(std::vector<float>& out) = 0;
    virtual void GetIntensities(std::vector<uint32_t>& out) = 0;
    virtual void GetIntensities(std::vector<int32_t>& out) = 0;
    // 0.0, 1.0, ..., n - 1 for the n values held.
    virtual void GetIndexAxis(std::vector<double>& out) = 0;
    // The masses of the point indices 0 to n - 1 from the transformator.
    virtual void GetMasses(std::vector<double>& out) = 0;
    // The index axis through the transformator's second raw-axis conversion.
    virtual void GetAlternateAxisValues(std::vector<double>& out) = 0;
    virtual uint32_t GetProfileCount(uint32_t& out) = 0;
    // The stored range, or the smallest and largest value when either end
    // was not given.
    virtual void GetIntensityRange(float& low, float& high) = 0;
    virtual ~IScanSpectrum() = default;
};

} // namespace READ

class CScanSpectrumImpl : public WRITE::IScanSpectrum, public READ::IScanSpectrum
{
public:
    // A record with its defaults and no transformator (objects for writing).
    CScanSpectrumImpl();
    // The same holding a reference to the transformator (objects the reader
    // fills).
    explicit CScanSpectrumImpl(const CalibrationTransformatorPtr& transformator);
    CScanSpectrumImpl(const CScanSpectrumImpl&) = delete;
    CScanSpectrumImpl& operator=(const CScanSpectrumImpl&) = delete;
    ~CScanSpectrumImpl() override = default;

    // WRITE::IScanSpectrum
    void Reset() override;
    void SetCompressedIntensityData(const std::vector<uint8_t>& bytes, uint8_t uncompressedType) override;
    uint32_t SetIntensityDataRange(const double* first, const double* end) override;
    uint32_t SetIntensityDataRange(const float* first, const float* end) override;
    uint32_t SetIntensityDataRange(const uint32_t* first, const uint32_t* end) override;
    uint32_t SetIntensityDataRange(const int32_t* first, const int32_t* end) override;
    void SetIntensityData(const std::vector<double>& values) override;
    void SetIntensityData(const std::vector<float>& values) override;
    void SetIntensityData(const std::vector<uint32_t>& values) override;
    void SetIntensityData(const std::vector<int32_t>& values) override;
    void SetProfileValue(float value) override;
    void SetProfileCount(uint32_t count) override;
    void SetIntensityRange(float low, float high) override;
    void Accept(CVisitor& visitor) override;

    // READ::IScanSpectrum
    uint32_t GetIntensityType() override;
    void GetIntensities(std::vector<double>& out) override;
    void GetIntensities(std::vector<float>& out) override;
    void GetIntensities(std::vector<uint32_t>& out) override;
    void GetIntensities(std::vector<int32_t>& out) override;
    void GetIndexAxis(std::vector<double>& out) override;
    void GetMasses(std::vector<double>& out) override;
    void GetAlternateAxisValues(std::vector<double>& out) override;
    uint32_t GetProfileCount(uint32_t& out) override;
    void GetIntensityRange(float& low, float& high) override;

    // Writes the block (head and values as held; compression is the
    // writer's); the head's sizes and counts are set on the way.
    void WriteBlock(const CBlockSink& sink);
    // Fills the record from the block at the reader's position, holding the
    // object's mutex.
    void ReadBlock(CBlockReader& in);

    // The record, for the QEL reader and writer.
    ScanSpectrumBlock& GetRecord() { return m_Record; }
    const ScanSpectrumBlock& GetRecord() const { return m_Record; }
    const CalibrationTransformatorPtr& GetTransformator() const { return m_Transformator; }
    // Held by the QEL reader while it fills the record.
    std::recursive_mutex& GetMutex() { return m_Mutex; }

    // Head offsets 12 and 16: spectrum number and scan number.
    uint32_t& ParentNumberField() { return m_Record.m_ParentNumber; }
    uint32_t& OwnNumberField() { return m_Record.m_OwnNumber; }

private:
    ScanSpectrumBlock m_Record;
    CalibrationTransformatorPtr m_Transformator;
    std::recursive_mutex m_Mutex;
};

} // namespace KORU::OMRA::QEL
