// The condition blocks of "analysis.qel": analysis condition (0x2003),
// segment condition (0x2001) and spectrum condition (0x2002), each a fixed
// head followed by the value sub-blocks that exist, in a fixed order.
#pragma once

#include "formats/qel/BlockSink.h"
#include "formats/qel/BlockView.h"
#include "formats/qel/QELBlockHead.h"
#include "formats/qel/VarTabBlocks.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace KORU::OMRA::QEL
{

// 20-byte head; sub-blocks: typed tables 17, 18, 19.
class AnalysisConditionBlock
{
public:
    static constexpr uint16_t kType = ResourceType::AnalysisCondition;
    static constexpr uint32_t kHeadSize = 20;

    BlockHead m_Head{kType};
    // 20 when there is a sub-block, else 0.
    uint32_t m_FirstSubBlockOffset = 0;
    // Offsets 12 and 16: fields of the condition object.
    uint32_t m_Reserved12 = 0;
    uint32_t m_Reserved16 = 0;
    std::optional<TypedIntBlock> m_IntTable;
    std::optional<TypedDoubleBlock> m_DoubleTable;
    std::optional<TypedStringBlock> m_StringTable;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    void Read(CBlockReader& in);
};

// 20-byte head; sub-blocks: 1, 2, 17, 18, 19, then every 13, 14, 33, 34, 35.
class SegmentConditionBlock
{
public:
    static constexpr uint16_t kType = ResourceType::SegmentCondition;
    static constexpr uint32_t kHeadSize = 20;

    BlockHead m_Head{kType};
    uint32_t m_FirstSubBlockOffset = 0;
    // The writer's start number.
    uint32_t m_StartNumber = 0;
    // 1-based.
    uint32_t m_SegmentNumber = 0;
    std::optional<VarTabValueBlock> m_ValueTable;
    std::optional<VarTabStringBlock> m_StringTable;
    std::optional<TypedIntBlock> m_IntTable;
    std::optional<TypedDoubleBlock> m_DoubleTable;
    std::optional<TypedStringBlock> m_TextTable;
    std::vector<VarTabValueBlockExtended> m_ValueTables;
    std::vector<VarTabStringBlockExtended> m_StringTables;
    std::vector<TypedIntBlockExtended> m_IntTables;
    std::vector<TypedDoubleBlockExtended> m_DoubleTables;
    std::vector<TypedStringBlockExtended> m_TextTables;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    // One of each basic table and every extended table, in file order.
    void Read(CBlockReader& in);
};

// 40-byte head; sub-blocks: 1, 2, 6, 5, 17, 18, 19.
class SpectrumConditionBlock
{
public:
    static constexpr uint16_t kType = ResourceType::SpectrumCondition;
    static constexpr uint32_t kHeadSize = 40;

    // Spectrum content codes.
    static constexpr uint32_t kConditionOnly = 0;
    static constexpr uint32_t kWithScan = 1;
    static constexpr uint32_t kWithLine = 2;
    static constexpr uint32_t kWithScanAndLine = 3;

    BlockHead m_Head{kType};
    uint32_t m_FirstSubBlockOffset = 0;
    // 1-based numbers of the segment and of the spectrum.
    uint32_t m_SegmentNumber = 0;
    uint32_t m_SpectrumNumber = 0;
    uint32_t m_SpectrumContent = kConditionOnly;
    // Retention time in time-stamp units.
    uint64_t m_TimeStamp = 0;
    // 0 positive, 1 negative, 255 unknown.
    uint8_t m_Polarity = 0xFF;
    uint8_t m_AcquisitionMode = 0xFF;
    uint8_t m_ScanMode = 0xFF;
    uint8_t m_Reserved35 = 0;
    float m_ConditionValue = -1.0f;
    std::optional<VarTabValueBlock> m_ValueTable;
    std::optional<VarTabStringBlock> m_StringTable;
    std::optional<CalibrationBlock> m_Calibration;
    std::optional<MSMSParameterBlock> m_MSMS;
    std::optional<TypedIntBlock> m_IntTable;
    std::optional<TypedDoubleBlock> m_DoubleTable;
    std::optional<TypedStringBlock> m_TextTable;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    void Read(CBlockReader& in);
};

} // namespace KORU::OMRA::QEL
