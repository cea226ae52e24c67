// The analysis meta-information block of "analysis.qel" (type 0x3001) with
// its sub-blocks: the analysis description with ten texts (0x3003), the
// parameter-definition table (0x3002) and the calibration blocks (6).
#pragma once

#include "formats/qel/BlockSink.h"
#include "formats/qel/BlockView.h"
#include "formats/qel/QELBlockHead.h"
#include "formats/qel/VarTabBlocks.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KORU::OMRA::QEL
{

// The ten texts of an analysis description (64-byte head, texts from 64).
class AnalysisDescriptionBlock
{
public:
    static constexpr uint16_t kType = ResourceType::AnalysisDescription;
    static constexpr uint32_t kHeadSize = 64;

    // The texts in stored order.
    enum Text : size_t
    {
        // The full path of the analysis file, set by the writer.
        FileText = 0,
        InstrumentDescription,
        Operator,
        AcquisitionSoftware,
        AcquisitionSoftwareVersion,
        MethodName,
        AuxiliaryText,
        DescriptionText7,
        SampleName,
        AnalysisDescription,
        TextCount
    };

    BlockHead m_Head{kType};
    std::array<uint32_t, TextCount> m_TextOffsets{};
    // Offsets 48 to 63: fields of the meta-information object.
    uint16_t m_DescriptionWord = 0;
    uint8_t m_IonSourceType = 0;
    uint8_t m_Reserved51 = 0;
    // The instrument-family record: instrument family code, two further
    // fields, and the low byte of its fourth field at 60.
    uint16_t m_InstrumentType = 0;
    uint16_t m_FamilySecond = 0;
    uint32_t m_FamilyThird = 0;
    uint8_t m_FamilyFourth = 0;
    std::array<uint8_t, 3> m_Reserved61{};
    std::array<std::string, TextCount> m_Texts;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    void Read(CBlockReader& in);
};

// One parameter definition of the definition table (20-byte fixed part, six
// texts from 20).
class VarTabDescEntryBlock
{
public:
    static constexpr uint16_t kFixedSize = 20;

    enum Text : size_t
    {
        Name = 0,
        Group,
        DisplayName,
        EnumerationText,
        Format,
        Unit,
        TextCount
    };

    // Set when written: 20 + the stored text lengths.
    uint16_t m_EntrySize = 0;
    // Offsets 2 to 7: the definition's own fields.
    uint16_t m_Id = 0;
    uint8_t m_ValueType = 0;
    uint8_t m_DimensionCode = 0;
    uint8_t m_ArrayFlag = 0;
    uint8_t m_Reserved = 0;
    std::array<uint16_t, TextCount> m_TextOffsets{};
    std::array<std::string, TextCount> m_Texts;

    uint64_t ComputeSize() const;
    void Prepare();
    void Encode(CBlockWriter& out);
    // Reads the entry at the reader's position without a type check; the
    // texts are bounded by the entry size.
    void Read(CBlockReader& in);
};

// The parameter-definition table (12-byte head).
class VarTabDescBlock
{
public:
    static constexpr uint16_t kType = ResourceType::ParameterDefinitions;
    static constexpr uint32_t kHeadSize = 12;

    BlockHead m_Head{kType};
    // Offset of the first entry: 12.
    uint16_t m_FirstEntryOffset = 0;
    uint16_t m_EntryCount = 0;
    std::vector<VarTabDescEntryBlock> m_Entries;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    void Read(CBlockReader& in);
};

// The analysis meta information (60-byte head, the analysis name, then the
// sub-blocks: description, definitions, calibrations).
class AnalysisMetaInfoBlock
{
public:
    static constexpr uint16_t kType = ResourceType::AnalysisMetaInfo;
    static constexpr uint32_t kHeadSize = 60;

    BlockHead m_Head{kType};
    uint32_t m_FormatWord = kFormatWord;
    // 60 when the name is present.
    uint32_t m_NameOffset = 0;
    // 60 + the name length when there is a sub-block, else 0.
    uint32_t m_FirstSubBlockOffset = 0;
    // The writer's start number.
    uint32_t m_StartNumber = 0;
    uint16_t m_NameLength = 0;
    uint16_t m_Reserved26 = 0;
    uint32_t m_MetaInfoNumber = 0;
    // Microseconds per time-stamp unit.
    uint32_t m_TimeStampBase = 0;
    uint64_t m_TimeValue = 0;
    uint32_t m_NumberB = 0;
    // The acquisition date and time, offsets 48 to 58.
    uint8_t m_Day = 0;
    uint8_t m_Month = 0;
    uint16_t m_Year = 0;
    uint16_t m_UtcOffset = 0;
    uint16_t m_Millisecond = 0;
    uint8_t m_Second = 0;
    uint8_t m_Minute = 0;
    uint8_t m_Hour = 0;
    uint8_t m_Reserved59 = 0;

    std::string m_Name;
    std::optional<AnalysisDescriptionBlock> m_Description;
    std::optional<VarTabDescBlock> m_Definitions;
    std::vector<CalibrationBlock> m_Calibrations;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    // Loads the first description, the first definition table and every
    // calibration block found; other sub-blocks are ignored.
    void Read(CBlockReader& in);
};

} // namespace KORU::OMRA::QEL
