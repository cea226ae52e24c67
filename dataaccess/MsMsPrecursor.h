// MS/MS precursor records of the quick information: per precursor (one per
// MS/MS stage) an isolation mode with its masses, a fragmentation mode with
// its masses and a third mode code with its values, plus a header code, two
// pairs and a list of float pairs.
//
// EnhancedMSMSData keeps one node per precursor; EnhancedMSMSDataEx keeps the
// same content as parallel arrays (the i-th entries belong to the i-th
// precursor). Both are written at version 1.1 and carry no tuple tags before
// their pairs.
#pragma once

#include "dataaccess/SerializableData.h"
#include "foundation/TaggedRecord.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace KORU::OMRA
{

// Bit values of the fragmentation mode codes.
enum FragmentationModeCode : int32_t
{
    FragmentationOff = 0,
    FragmentationCID = 1,
    FragmentationETD = 2,
    FragmentationCIDAndETD = 3,
    FragmentationInSourceCID = 4,
    FragmentationPTR = 8,
    FragmentationECD = 128,
    FragmentationIRMPD = 256
};

using MsMsCodePair = std::pair<int32_t, int32_t>;
using MsMsFloatPair = std::pair<float, float>;

// One precursor; the codes are -1 when unset.
class EnhancedMSMSDataNode
{
public:
    EnhancedMSMSDataNode() = default;
    EnhancedMSMSDataNode(const EnhancedMSMSDataNode&) = default;
    EnhancedMSMSDataNode& operator=(const EnhancedMSMSDataNode&) = default;
    virtual ~EnhancedMSMSDataNode() = default;

    bool operator==(const EnhancedMSMSDataNode&) const = default;

    // Version 1.1 holds float lists; version 1.0 double lists, read as floats.
    // Any other version throws COMRAVersionException code 304.
    void Write(KORU::DRL::GENERIC::OBinaryBase& stream) const;
    void Read(KORU::DRL::GENERIC::IBinaryBase& stream);

    int32_t m_IsolationMode = -1;
    std::vector<float> m_IsolationMasses;
    int32_t m_FragmentationMode = -1;
    std::vector<float> m_FragmentationMasses;
    int32_t m_ThirdModeCode = -1;
    std::vector<float> m_ThirdValues;
};

void Write(KORU::DRL::GENERIC::OBinaryBase& stream, const EnhancedMSMSDataNode& node);
void Read(KORU::DRL::GENERIC::IBinaryBase& stream, EnhancedMSMSDataNode& node);

class EnhancedMSMSData : public ISerializableData
{
public:
    // Header values -1, no nodes, no pairs.
    EnhancedMSMSData() = default;

    void GetClassGuid(KORU::DRL::GENERIC::CGuid& guid) const override;
    void Serialize(KORU::DRL::GENERIC::OBinaryBase& stream) const override;
    // Accepts the tagged record and the older bare array of nodes (the
    // header and the float pairs then keep their values).
    void Deserialize(KORU::DRL::GENERIC::IBinaryBase& stream) override;

    int32_t GetHeaderCode() const { return m_HeaderCode; }
    MsMsCodePair GetFirstPair() const { return m_FirstPair; }
    MsMsCodePair GetSecondPair() const { return m_SecondPair; }
    std::vector<EnhancedMSMSDataNode> GetNodes() const { return m_Nodes; }
    std::vector<MsMsFloatPair> GetFloatPairs() const { return m_FloatPairs; }

    void SetHeaderCode(int32_t value) { m_HeaderCode = value; }
    void SetFirstPair(const MsMsCodePair& value) { m_FirstPair = value; }
    void SetSecondPair(const MsMsCodePair& value) { m_SecondPair = value; }
    void SetNodes(std::vector<EnhancedMSMSDataNode> value) { m_Nodes = std::move(value); }
    void SetFloatPairs(std::vector<MsMsFloatPair> value) { m_FloatPairs = std::move(value); }

private:
    int32_t m_HeaderCode = -1;
    MsMsCodePair m_FirstPair{-1, -1};
    MsMsCodePair m_SecondPair{-1, -1};
    std::vector<EnhancedMSMSDataNode> m_Nodes;
    std::vector<MsMsFloatPair> m_FloatPairs;
};

class EnhancedMSMSDataEx : public ISerializableData
{
public:
    // Header values -1, the seven lists empty with room for 2 entries each.
    EnhancedMSMSDataEx();
    EnhancedMSMSDataEx(const EnhancedMSMSDataEx&) = default;
    EnhancedMSMSDataEx& operator=(const EnhancedMSMSDataEx&) = default;
    // Header, pairs and float pairs copied; each node appended in order to the
    // six per-precursor lists.
    explicit EnhancedMSMSDataEx(const EnhancedMSMSData& data);

    void GetClassGuid(KORU::DRL::GENERIC::CGuid& guid) const override;
    void Serialize(KORU::DRL::GENERIC::OBinaryBase& stream) const override;
    // A stored version older than 1.0 reads nothing beyond tag and version; a
    // 1.0 record has its old fragmentation codes 5 and 6 turned into 128 and
    // 256.
    void Deserialize(KORU::DRL::GENERIC::IBinaryBase& stream) override;

    int32_t GetHeaderCode() const { return m_HeaderCode; }
    MsMsCodePair GetFirstPair() const { return m_FirstPair; }
    MsMsCodePair GetSecondPair() const { return m_SecondPair; }
    std::vector<int32_t> GetIsolationModes() const { return m_IsolationModes; }
    std::vector<std::vector<float>> GetIsolationMasses() const { return m_IsolationMasses; }
    std::vector<int32_t> GetFragmentationModes() const { return m_FragmentationModes; }
    std::vector<std::vector<float>> GetFragmentationMasses() const { return m_FragmentationMasses; }
    std::vector<int32_t> GetThirdModeCodes() const { return m_ThirdModeCodes; }
    std::vector<std::vector<float>> GetThirdValues() const { return m_ThirdValues; }
    std::vector<MsMsFloatPair> GetFloatPairs() const { return m_FloatPairs; }

    void SetHeaderCode(int32_t value) { m_HeaderCode = value; }
    void SetFirstPair(const MsMsCodePair& value) { m_FirstPair = value; }
    void SetSecondPair(const MsMsCodePair& value) { m_SecondPair = value; }
    // Appends one precursor to the six per-precursor lists.
    void AddPrecursor(const EnhancedMSMSDataNode& node);
    void SetFloatPairs(std::vector<MsMsFloatPair> value) { m_FloatPairs = std::move(value); }

private:
    int32_t m_HeaderCode = -1;
    MsMsCodePair m_FirstPair{-1, -1};
    MsMsCodePair m_SecondPair{-1, -1};
    std::vector<int32_t> m_IsolationModes;
    std::vector<std::vector<float>> m_IsolationMasses;
    std::vector<int32_t> m_FragmentationModes;
    std::vector<std::vector<float>> m_FragmentationMasses;
    std::vector<int32_t> m_ThirdModeCodes;
    std::vector<std::vector<float>> m_ThirdValues;
    std::vector<MsMsFloatPair> m_FloatPairs;
};

} // namespace KORU::OMRA

// Smallest node record: tag, version and three codes with empty arrays.
template <> struct KORU::DRL::GENERIC::WireMinSize<KORU::OMRA::EnhancedMSMSDataNode>
{
    static constexpr uint64_t value = 44;
};
