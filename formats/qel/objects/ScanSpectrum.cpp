/*
 * Holds one scan's intensities in the holder that matches the record's data type and hands them
 * out as doubles, floats or 32-bit integers. A setter fills one holder, by copy or by pointing at
 * the caller's memory, and sets the type, which from then on decides which holder is read. The
 * value getters go through ConvertRecord, which switches on that type; the axis getters need the
 * number of values and, for masses and alternate values, the transformator. Compressed bytes can
 * be stored but not converted: they must first be expanded into a typed holder.
 */
#include "formats/qel/objects/ScanSpectrum.h"

#include "dataaccess/CompressorCatalogue.h"
#include "dataaccess/DataAccessException.h"
#include "formats/qel/SpectrumBlocks.h"
#include "formats/qel/objects/ObjectChecks.h"
#include "formats/qel/objects/TransformatorCalls.h"
#include "foundation/LoopClones.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <numeric>
#include <type_traits>

namespace KORU::OMRA::QEL
{

namespace
{

constexpr uint32_t kCalibrationCode = 66;
constexpr uint32_t kCalibrationValue = 5;
constexpr uint32_t kNoStandardCompressorCode = 1797;

[[noreturn]] void ThrowUnknownDataType()
{
    throw COMRAContentException(5, __FILE__, __LINE__, "unknown scan data type");
}

// The two callers empty their output before they come here, so a caller that catches the exception
// does not go on with the axis of an earlier spectrum.
[[noreturn]] void ThrowNoCalibrator()
{
    throw COMRACalibrationException(kCalibrationCode, __FILE__, __LINE__, "no valid calibrator",
                                    kCalibrationValue);
}

// Truncation toward zero of a real into a signed integer of type I; NaN and
// values outside I give its smallest value (the 0x80... pattern).
template <typename I, typename R> I TruncateReal(R value)
{
    // The smallest value is a power of two and so exact as a double, while the largest int64_t is
    // not; the upper bound is therefore the negated minimum, compared with a strict less-than.
    constexpr double kLimit = -static_cast<double>(std::numeric_limits<I>::min());
    const double v = static_cast<double>(value);
    // Written as a negated in-range test because comparisons with NaN are false, which sends NaN
    // into the branch. For int32_t the range is above -2147483649 and below 2147483648, so
    // -2147483648.5 still truncates to -2147483648. For int64_t the -1.0 is lost in rounding and
    // the minimum itself takes the branch, with the same result.
    if (!(v > -kLimit - 1.0 && v < kLimit))
    {
        return std::numeric_limits<I>::min();
    }
    return static_cast<I>(v);
}

// Real targets are cast directly; integer targets get a defined result for every input, since
// casting an out-of-range real straight to an integer is undefined behaviour.
template <typename Out, typename In> Out ConvertOne(In value)
{
    if constexpr (std::is_floating_point_v<Out>)
    {
        return static_cast<Out>(value);
    }
    else if constexpr (std::is_floating_point_v<In>)
    {
        if constexpr (std::is_same_v<Out, int32_t>)
        {
            return TruncateReal<int32_t>(value);
        }
        else
        {
            // Going through 64 bits keeps the low 32 bits of the truncated value: -1.0 gives
            // 4294967295 and 4294967297.0 gives 1. NaN becomes the smallest int64_t, whose low
            // half is 0.
            return static_cast<uint32_t>(TruncateReal<int64_t>(value));
        }
    }
    else
    {
        // Integers to 32-bit integers keep their low 32 bits.
        return static_cast<Out>(static_cast<uint32_t>(value));
    }
}

// Stored floats as doubles, the most common conversion of intensities: the
// loop is built for the wider vector units too.
KORU_LOOP_CLONES void FloatsToDoubles(const float* first, size_t count, std::vector<double>& out)
{
    out.assign(first, first + count);
}

// Picks the loop at compile time from the two element types; in each case out ends with exactly as
// many values as the span, and an empty span empties it.
template <typename Out, typename In> void ConvertSpan(std::span<const In> values, std::vector<Out>& out)
{
    if constexpr (std::is_same_v<Out, double> && std::is_same_v<In, float>)
    {
        FloatsToDoubles(values.data(), values.size(), out);
    }
    else if constexpr (std::is_floating_point_v<Out>)
    {
        // Each value is made from its stored one in place: the vector is not
        // zero-filled first only to be overwritten.
        out.assign(values.begin(), values.end());
    }
    else
    {
        out.resize(values.size());
        std::transform(values.begin(), values.end(), out.begin(), [](In v) { return ConvertOne<Out>(v); });
    }
}

// The switch only selects the holder. Values left in the other holders by earlier setters are
// ignored, because the data type alone says which one is current.
template <typename Out> void ConvertRecord(const ScanSpectrumBlock& record, std::vector<Out>& out)
{
    switch (record.m_DataType)
    {
    case ScanDataInt32:
        return ConvertSpan(record.m_Int32.Values(), out);
    case ScanDataUInt32:
        return ConvertSpan(record.m_UInt32.Values(), out);
    case ScanDataInt64:
        return ConvertSpan(record.m_Int64.Values(), out);
    case ScanDataReal32:
        return ConvertSpan(record.m_Real32.Values(), out);
    case ScanDataReal64:
        return ConvertSpan(record.m_Real64.Values(), out);
    default:
        ThrowUnknownDataType();
    }
}

// Byte size of count values for the 32-bit size fields. For doubles the largest count accepted is
// 536870911, which gives 4294967288 bytes; one more throws.
template <typename T> uint32_t ByteSizeOf(uint64_t count)
{
    const uint64_t bytes = count * sizeof(T);
    // Tested by division on the count, not on the product, which could have wrapped around for a
    // huge count and then looked small enough.
    if (count > std::numeric_limits<uint32_t>::max() / sizeof(T))
    {
        ThrowDoesNotFit("scan of " + std::to_string(count) + " values does not fit its 32-bit size fields");
    }
    return static_cast<uint32_t>(bytes);
}

// A range of the caller's memory becomes the holder's values; the holder's
// own list is dropped, so that values of an earlier copying setter cannot
// stand in for the range.
template <typename T>
uint32_t SetRange(ScanSpectrumBlock& record, ValueHolder<T>& holder, uint8_t type, const T* first,
                  const T* end)
{
    // Stays 0 when either end is null, which makes an empty range of the given type and not an
    // error.
    uint32_t bytes = 0;
    if (first != nullptr && end != nullptr)
    {
        if (end < first)
        {
            throw COMRAContentException(5, __FILE__, __LINE__, "QEL: scan value range ends before it begins");
        }
        bytes = ByteSizeOf<T>(static_cast<uint64_t>(end - first));
    }
    // Nothing in the record has been changed up to here, so a reversed or oversized range leaves
    // the earlier values in place.
    record.m_ElementWidth = sizeof(T);
    record.m_DataType = type;
    record.m_NumberOfEntries = static_cast<uint32_t>(bytes / sizeof(T));
    // Values() prefers a non-empty own list over the range, so this list has to be empty for the
    // new pointer to count.
    holder.m_Own.clear();
    holder.m_Keep.reset();
    holder.m_pFirst = first;
    // The size, not the pointer, ends the range: with a non-null start and a null end it is 0 and
    // Values() gives an empty span.
    holder.m_ByteSize = bytes;
    return bytes;
}

template <typename T>
void SetCopy(ScanSpectrumBlock& record, ValueHolder<T>& holder, uint8_t type, const std::vector<T>& values)
{
    // Computed before the copy so that an oversized list is refused with the record unchanged.
    const uint32_t bytes = ByteSizeOf<T>(values.size());
    holder.m_Own = values;
    holder.m_Keep.reset();
    // Taken after the assignment, which may have moved the list to new memory. An empty list
    // leaves a null pointer, so that no earlier range shows through.
    holder.m_pFirst = holder.m_Own.empty() ? nullptr : holder.m_Own.data();
    holder.m_ByteSize = bytes;
    record.m_ElementWidth = sizeof(T);
    record.m_DataType = type;
    record.m_NumberOfEntries = static_cast<uint32_t>(values.size());
}

} // namespace

uint32_t ToScanDataTypeFlag(uint8_t dataType)
{
    switch (dataType)
    {
    case ScanDataUInt32:
        return ScanFlagUInt32;
    case ScanDataReal32:
        return ScanFlagReal32;
    case ScanDataReal64:
        return ScanFlagReal64;
    case ScanDataInt64:
        return ScanFlagInt64;
    case ScanDataInt32:
        return ScanFlagInt32;
    default:
        return ScanFlagUnknown;
    }
}

// Counts what the holder has, not what m_NumberOfEntries says, so a count field that was set
// separately cannot make the axis getters run past the values.
uint32_t ScanSpectrumBlock::GetNumberOfEntries() const
{
    switch (m_DataType)
    {
    case ScanDataInt32:
        return static_cast<uint32_t>(m_Int32.Values().size());
    case ScanDataUInt32:
        return static_cast<uint32_t>(m_UInt32.Values().size());
    case ScanDataInt64:
        return static_cast<uint32_t>(m_Int64.Values().size());
    case ScanDataReal32:
        return static_cast<uint32_t>(m_Real32.Values().size());
    case ScanDataReal64:
        return static_cast<uint32_t>(m_Real64.Values().size());
    default:
        throw COMRAContentException(5, __FILE__, __LINE__, "ScanSpectrumBlock::GetNumberOfEntries");
    }
}

// The data type, element width and m_NumberOfEntries stay as they are. A record of a numeric type
// then counts 0 values, while type 2 or 255 still throws.
void ScanSpectrumBlock::ClearValues()
{
    m_Compressed.Clear();
    m_Int32.Clear();
    m_UInt32.Clear();
    m_Int64.Clear();
    m_Real32.Clear();
    m_Real64.Clear();
}

void ConvertScanValues(const ScanSpectrumBlock& record, std::vector<double>& out)
{
    ConvertRecord(record, out);
}
void ConvertScanValues(const ScanSpectrumBlock& record, std::vector<float>& out)
{
    ConvertRecord(record, out);
}
void ConvertScanValues(const ScanSpectrumBlock& record, std::vector<uint32_t>& out)
{
    ConvertRecord(record, out);
}
void ConvertScanValues(const ScanSpectrumBlock& record, std::vector<int32_t>& out)
{
    ConvertRecord(record, out);
}

CScanSpectrumImpl::CScanSpectrumImpl() = default;

CScanSpectrumImpl::CScanSpectrumImpl(const CalibrationTransformatorPtr& transformator)
    : m_Transformator(transformator)
{
}

// Drops the transformator too. Only the constructor sets one, so GetMasses and
// GetAlternateAxisValues throw on this object from here on.
void CScanSpectrumImpl::Reset()
{
    m_Record.Reset();
    m_Transformator.reset();
}

void CScanSpectrumImpl::SetCompressedIntensityData(const std::vector<uint8_t>& bytes,
                                                   uint8_t uncompressedType)
{
    KORU::DRL::GENERIC::CGuid standard;
    // Asked before the record is touched: without a standard compressor the call throws and the
    // earlier values remain. The id found is not stored here.
    if (!CompressorCatalogue::Instance().GetStandardCompressor(standard))
    {
        COMRACompressionException e(kNoStandardCompressorCode, __FILE__, __LINE__,
                                    "CScanSpectrumImpl::SetCompressedIntensityData");
        e.SetCompressorId(KORU::DRL::GENERIC::CGuid().ToString());
        throw e;
    }
    // With one-byte elements the entry count equals the number of compressed bytes, not the number
    // of intensities they expand to.
    SetCopy(m_Record, m_Record.m_Compressed, ScanDataCompressed, bytes);
    m_Record.m_UncompressedDataType = uncompressedType;
}

uint32_t CScanSpectrumImpl::SetIntensityDataRange(const double* first, const double* end)
{
    return SetRange(m_Record, m_Record.m_Real64, ScanDataReal64, first, end);
}
uint32_t CScanSpectrumImpl::SetIntensityDataRange(const float* first, const float* end)
{
    return SetRange(m_Record, m_Record.m_Real32, ScanDataReal32, first, end);
}
uint32_t CScanSpectrumImpl::SetIntensityDataRange(const uint32_t* first, const uint32_t* end)
{
    return SetRange(m_Record, m_Record.m_UInt32, ScanDataUInt32, first, end);
}
uint32_t CScanSpectrumImpl::SetIntensityDataRange(const int32_t* first, const int32_t* end)
{
    return SetRange(m_Record, m_Record.m_Int32, ScanDataInt32, first, end);
}

void CScanSpectrumImpl::SetIntensityData(const std::vector<double>& values)
{
    SetCopy(m_Record, m_Record.m_Real64, ScanDataReal64, values);
}
void CScanSpectrumImpl::SetIntensityData(const std::vector<float>& values)
{
    SetCopy(m_Record, m_Record.m_Real32, ScanDataReal32, values);
}
void CScanSpectrumImpl::SetIntensityData(const std::vector<uint32_t>& values)
{
    SetCopy(m_Record, m_Record.m_UInt32, ScanDataUInt32, values);
}
void CScanSpectrumImpl::SetIntensityData(const std::vector<int32_t>& values)
{
    SetCopy(m_Record, m_Record.m_Int32, ScanDataInt32, values);
}

void CScanSpectrumImpl::SetProfileValue(float value)
{
    m_Record.m_ProfileValue = value;
}

void CScanSpectrumImpl::SetProfileCount(uint32_t count)
{
    m_Record.m_ProfileCount = count;
}

// Giving -1.0 for either end marks the range as missing, and GetIntensityRange then works out both
// ends from the values.
void CScanSpectrumImpl::SetIntensityRange(float low, float high)
{
    m_Record.m_LowIntensity = low;
    m_Record.m_HighIntensity = high;
}

void CScanSpectrumImpl::Accept(CVisitor& visitor)
{
    visitor.VisitScanSpectrum(*this);
}

// Does not throw for compressed or empty records but answers 0xFFFFFFFF, so it can be asked before
// GetIntensities, which does throw for them.
uint32_t CScanSpectrumImpl::GetIntensityType()
{
    return ToScanDataTypeFlag(m_Record.m_DataType);
}

void CScanSpectrumImpl::GetIntensities(std::vector<double>& out)
{
    ConvertScanValues(m_Record, out);
}
void CScanSpectrumImpl::GetIntensities(std::vector<float>& out)
{
    ConvertScanValues(m_Record, out);
}
void CScanSpectrumImpl::GetIntensities(std::vector<uint32_t>& out)
{
    ConvertScanValues(m_Record, out);
}
void CScanSpectrumImpl::GetIntensities(std::vector<int32_t>& out)
{
    ConvertScanValues(m_Record, out);
}

void CScanSpectrumImpl::GetIndexAxis(std::vector<double>& out)
{
    out.clear();
    // Throws for a compressed or empty record; out has already been cleared by then.
    const uint32_t n = m_Record.GetNumberOfEntries();
    out.reserve(n);
    double index = 0.0;
    for (uint32_t i = 0; i < n; ++i)
    {
        out.push_back(index);
        index += 1.0;
    }
}

void CScanSpectrumImpl::GetMasses(std::vector<double>& out)
{
    if (!m_Transformator)
    {
        out.clear();
        ThrowNoCalibrator();
    }
    const uint32_t n = m_Record.GetNumberOfEntries();
    // The index list of the thread, reused from spectrum to spectrum.
    // Shrinking keeps the values 0 .. n-1; growing adds the missing ones.
    thread_local std::vector<uint32_t> indices;
    const auto have = static_cast<uint32_t>(indices.size());
    // The list holds i at every index i between calls, and the conversion below relies on that.
    // With 3 entries and n = 5, resize appends two zeros and the iota below turns them into 3 and
    // 4; with n = 2 the entries 0 and 1 remain and nothing is written.
    indices.resize(n);
    if (n > have)
    {
        std::iota(indices.begin() + have, indices.end(), have);
    }
    ConvertIndicesToMasses(m_Transformator, indices, out);
}

void CScanSpectrumImpl::GetAlternateAxisValues(std::vector<double>& out)
{
    if (!m_Transformator)
    {
        out.clear();
        ThrowNoCalibrator();
    }
    std::vector<double> axis;
    GetIndexAxis(axis);
    ConvertRawToAlternate(m_Transformator, axis, out);
}

uint32_t CScanSpectrumImpl::GetProfileCount(uint32_t& out)
{
    out = m_Record.m_ProfileCount;
    return out;
}

// The result is not written back to the record, so a scan without a stored range is converted and
// searched on each call.
void CScanSpectrumImpl::GetIntensityRange(float& low, float& high)
{
    low = m_Record.m_LowIntensity;
    high = m_Record.m_HighIntensity;
    // One missing end replaces both: a stored -1.0 and 500.0 with the values 3, 9 and 7 gives 3.0
    // and 9.0.
    if (low != -1.0f && high != -1.0f)
    {
        return;
    }
    std::vector<float> values;
    // A compressed record without a stored range throws here, with low and high already set to the
    // stored ends.
    ConvertScanValues(m_Record, values);
    if (values.empty())
    {
        // Without values the stored ends stand, including any -1.0.
        return;
    }
    const auto [smallest, largest] = std::minmax_element(values.begin(), values.end());
    low = *smallest;
    high = *largest;
}

void CScanSpectrumImpl::WriteBlock(const CBlockSink& sink)
{
    WriteScanSpectrumBlock(sink, m_Record);
}

void CScanSpectrumImpl::ReadBlock(CBlockReader& in)
{
    // The mutex is recursive, so a thread that already holds it through GetMutex can call this
    // without blocking itself.
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    ReadScanSpectrumBlock(in, m_Record);
}

} // namespace KORU::OMRA::QEL
