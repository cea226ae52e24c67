// The 8-byte head at the start of every QEL block and companion record, the
// version word it carries and the catalogue of resource types.
#pragma once

#include <cstdint>

namespace KORU::OMRA::QEL
{

// The version word of every block head (bytes A0 BF).
inline constexpr uint16_t kBlockVersion = 0xBFA0;
// The format word of the file header, the meta information and the
// companion file heads (bytes 05 00 A0 BF).
inline constexpr uint32_t kFormatWord = 0xBFA00005u;

// Resource types (the u16 at offset 4 of a block head).
namespace ResourceType
{
inline constexpr uint16_t ValueTable = 0x0001;
inline constexpr uint16_t StringTable = 0x0002;
inline constexpr uint16_t MSMSParameters = 0x0005;
inline constexpr uint16_t Calibration = 0x0006;
inline constexpr uint16_t QuickInfoTable = 0x0008;
inline constexpr uint16_t FileHeader = 0x0009;
inline constexpr uint16_t FileIndex = 0x000A;
inline constexpr uint16_t ValueTableExtended = 0x000D;
inline constexpr uint16_t StringTableExtended = 0x000E;
inline constexpr uint16_t TypedIntTable = 0x0011;
inline constexpr uint16_t TypedDoubleTable = 0x0012;
inline constexpr uint16_t TypedStringTable = 0x0013;
inline constexpr uint16_t TypedIntTableExtended = 0x0021;
inline constexpr uint16_t TypedDoubleTableExtended = 0x0022;
inline constexpr uint16_t TypedStringTableExtended = 0x0023;
inline constexpr uint16_t InstrumentInfo = 0x0024;
inline constexpr uint16_t ScanSpectrum = 0x1001;
inline constexpr uint16_t LineSpectrum = 0x1002;
inline constexpr uint16_t SegmentCondition = 0x2001;
inline constexpr uint16_t SpectrumCondition = 0x2002;
inline constexpr uint16_t AnalysisCondition = 0x2003;
inline constexpr uint16_t AnalysisMetaInfo = 0x3001;
inline constexpr uint16_t ParameterDefinitions = 0x3002;
inline constexpr uint16_t AnalysisDescription = 0x3003;
inline constexpr uint16_t QInformation = 0x4001;
inline constexpr uint16_t AnonymousData = 0x4002;
inline constexpr uint16_t CompressionDescription = 0x4003;
inline constexpr uint16_t SpectrumExtension = 0x4004;
inline constexpr uint16_t FrameHead = 0x5001;
inline constexpr uint16_t FrameTail = 0x5002;
inline constexpr uint16_t EndRecord = 0x5003;
inline constexpr uint16_t ExtensionFileHead = 0x6001;
inline constexpr uint16_t IndexFileHead = 0x7001;
inline constexpr uint16_t IndexTableHead = 0x7002;
inline constexpr uint16_t QuickInfoFileHead = 0x7003;
inline constexpr uint16_t QuickInfoTableHead = 0x7004;
} // namespace ResourceType

struct BlockHead
{
    // Total size of the block in bytes, head included.
    uint32_t m_Size = 0;
    uint16_t m_Type = 0;
    uint16_t m_Version = kBlockVersion;

    static constexpr uint32_t kSize = 8;

    BlockHead() = default;
    explicit BlockHead(uint16_t type, uint32_t size = 0) : m_Size(size), m_Type(type) {}
    bool operator==(const BlockHead&) const = default;
};

} // namespace KORU::OMRA::QEL
