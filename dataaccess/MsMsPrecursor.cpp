/*
 * Stores and loads MS/MS precursor records in two layouts: EnhancedMSMSData holds a list of nodes,
 * EnhancedMSMSDataEx the same values as parallel vectors with one entry per node. A record starts
 * with a magic tag and a version, followed by fields whose order must agree between writer and
 * reader. The writers produce version 1.1, while the readers also take older forms: the node
 * converts 1.0 arrays, the list accepts a bare node array and the Ex record renumbers old modes.
 */
#include "dataaccess/MsMsPrecursor.h"

#include "dataaccess/DataAccessException.h"

namespace KORU::OMRA
{

namespace G = KORU::DRL::GENERIC;

namespace
{

// A local static is built on the first call, so the tag is ready even when another file's static
// initialisation asks for it early.
const G::CMagicNumber& DataMagic()
{
    static const G::CMagicNumber tag("EnhancedMSMS");
    return tag;
}

const G::CMagicNumber& NodeMagic()
{
    static const G::CMagicNumber tag("EnhancedMSMSDataNode");
    return tag;
}

const G::CMagicNumber& DataExMagic()
{
    static const G::CMagicNumber tag("EnhancedMSMSDataEx");
    return tag;
}

constexpr G::CVersionNumber kVersion10(1, 0);
constexpr G::CVersionNumber kVersion11(1, 1);

// Pairs carry no tuple tag while the records run.
void UseUntaggedPairs(G::BinaryBase& stream)
{
    // The opposite flag is cleared as well, so the two never stand together; the remaining flags
    // keep their state.
    stream.SetStorageFlags((stream.GetStorageFlags() & ~G::StorageFlags::TupleTag) |
                           G::StorageFlags::NoTupleTag);
}

void ReadDoublesAsFloats(G::IBinaryBase& stream, std::vector<float>& out)
{
    std::vector<double> values;
    G::ReadArray(stream, values);
    // Replaces what out held and narrows each value: 500.123456789 becomes about 500.12344.
    out.assign(values.begin(), values.end());
}

} // namespace

// ---------------------------------------------------------------------------
// EnhancedMSMSDataNode
// ---------------------------------------------------------------------------

void EnhancedMSMSDataNode::Write(G::OBinaryBase& stream) const
{
    G::Write(stream, NodeMagic());
    G::Write(stream, kVersion11);
    G::Write(stream, m_IsolationMode);
    G::WriteArray(stream, m_IsolationMasses);
    G::Write(stream, m_FragmentationMode);
    G::WriteArray(stream, m_FragmentationMasses);
    G::Write(stream, m_ThirdModeCode);
    G::WriteArray(stream, m_ThirdValues);
}

void EnhancedMSMSDataNode::Read(G::IBinaryBase& stream)
{
    G::Read(stream, NodeMagic());
    G::CVersionNumber version;
    G::Read(stream, version);
    // Both versions hold the same six fields in the same order; 1.1 stores the arrays as float,
    // 1.0 as double.
    if (version == kVersion11)
    {
        G::Read(stream, m_IsolationMode);
        G::ReadArray(stream, m_IsolationMasses);
        G::Read(stream, m_FragmentationMode);
        G::ReadArray(stream, m_FragmentationMasses);
        G::Read(stream, m_ThirdModeCode);
        G::ReadArray(stream, m_ThirdValues);
    }
    else if (version == kVersion10)
    {
        G::Read(stream, m_IsolationMode);
        ReadDoublesAsFloats(stream, m_IsolationMasses);
        G::Read(stream, m_FragmentationMode);
        ReadDoublesAsFloats(stream, m_FragmentationMasses);
        G::Read(stream, m_ThirdModeCode);
        ReadDoublesAsFloats(stream, m_ThirdValues);
    }
    else
    {
        // No field of the node has been changed at this point. The version goes along as major *
        // 65536 + minor, so 1.2 is reported as 65538.
        throw COMRAVersionException(304, "EnhancedMSMSData", 189, "EnhancedMSMSDataNode::Deserialize",
                                    version.AsLong());
    }
}

void Write(G::OBinaryBase& stream, const EnhancedMSMSDataNode& node)
{
    node.Write(stream);
}

void Read(G::IBinaryBase& stream, EnhancedMSMSDataNode& node)
{
    node.Read(stream);
}

// ---------------------------------------------------------------------------
// EnhancedMSMSData
// ---------------------------------------------------------------------------

void EnhancedMSMSData::GetClassGuid(G::CGuid& guid) const
{
    guid = G::CGuid(std::string("BF94F629-5E79-482A-B9A4-0EE3D67D71AC"));
}

void EnhancedMSMSData::Serialize(G::OBinaryBase& stream) const
{
    // The saver must come before the change of flags, so that it holds the caller's settings and
    // gives them back when the function is left, also by an exception.
    G::CStorageFlagsSaver flags(stream);
    UseUntaggedPairs(stream);
    G::Write(stream, DataMagic());
    G::Write(stream, kVersion11);
    G::Write(stream, m_HeaderCode);
    G::Write(stream, m_FirstPair);
    G::Write(stream, m_SecondPair);
    G::WriteArray(stream, m_Nodes);
    G::WriteArray(stream, m_FloatPairs);
}

void EnhancedMSMSData::Deserialize(G::IBinaryBase& stream)
{
    G::CStorageFlagsSaver flags(stream);
    {
        // The history lets the bare form read its array from the tag again.
        G::IHistoryBinary history(stream, true);
        // A result of 0 stands for the first tag, the full record; otherwise the stream began with
        // an array tag, the bare form.
        if (G::ReadMagicOneOf(history, DataMagic(), G::ArrayMagic()) == 0)
        {
            history.SetRecording(false);
            UseUntaggedPairs(history);
            G::Read(history, kVersion11);
            G::Read(history, m_HeaderCode);
            G::Read(history, m_FirstPair);
            G::Read(history, m_SecondPair);
            G::ReadArray(history, m_Nodes);
            G::ReadArray(history, m_FloatPairs);
        }
        else
        {
            // The array tag has been consumed, so reading goes back to the start, which the
            // recording still holds. This form fills the nodes alone; the other members keep their
            // values.
            history.SetPosition(0);
            history.SetRecording(false);
            G::ReadArray(history, m_Nodes);
        }
    }
}

// ---------------------------------------------------------------------------
// EnhancedMSMSDataEx
// ---------------------------------------------------------------------------

EnhancedMSMSDataEx::EnhancedMSMSDataEx()
{
    // Room for two precursors without reallocation; it is no limit, as AddPrecursor can go past
    // it.
    m_IsolationModes.reserve(2);
    m_IsolationMasses.reserve(2);
    m_FragmentationModes.reserve(2);
    m_FragmentationMasses.reserve(2);
    m_ThirdModeCodes.reserve(2);
    m_ThirdValues.reserve(2);
    m_FloatPairs.reserve(2);
}

EnhancedMSMSDataEx::EnhancedMSMSDataEx(const EnhancedMSMSData& data)
    : m_HeaderCode(data.GetHeaderCode()), m_FirstPair(data.GetFirstPair()),
      m_SecondPair(data.GetSecondPair()), m_FloatPairs(data.GetFloatPairs())
{
    for (const EnhancedMSMSDataNode& node : data.GetNodes())
    {
        AddPrecursor(node);
    }
}

void EnhancedMSMSDataEx::AddPrecursor(const EnhancedMSMSDataNode& node)
{
    // The six vectors must grow together: index i in each belongs to the same precursor, so two
    // calls on an empty object leave each with size 2. Skipping one would shift its later entries
    // against the others.
    m_IsolationModes.push_back(node.m_IsolationMode);
    m_IsolationMasses.push_back(node.m_IsolationMasses);
    m_FragmentationModes.push_back(node.m_FragmentationMode);
    m_FragmentationMasses.push_back(node.m_FragmentationMasses);
    m_ThirdModeCodes.push_back(node.m_ThirdModeCode);
    m_ThirdValues.push_back(node.m_ThirdValues);
}

void EnhancedMSMSDataEx::GetClassGuid(G::CGuid& guid) const
{
    guid = G::CGuid(std::string("7F5B1FE6-8386-46A9-AF97-EB79CA9CC248"));
}

void EnhancedMSMSDataEx::Serialize(G::OBinaryBase& stream) const
{
    G::CStorageFlagsSaver flags(stream);
    UseUntaggedPairs(stream);
    G::Write(stream, DataExMagic());
    G::Write(stream, kVersion11);
    G::Write(stream, m_HeaderCode);
    G::Write(stream, m_FirstPair);
    G::Write(stream, m_SecondPair);
    G::WriteArray(stream, m_IsolationModes);
    G::WriteArray(stream, m_IsolationMasses);
    G::WriteArray(stream, m_FragmentationModes);
    G::WriteArray(stream, m_FragmentationMasses);
    G::WriteArray(stream, m_ThirdModeCodes);
    G::WriteArray(stream, m_ThirdValues);
    G::WriteArray(stream, m_FloatPairs);
}

void EnhancedMSMSDataEx::Deserialize(G::IBinaryBase& stream)
{
    G::CStorageFlagsSaver flags(stream);
    G::Read(stream, DataExMagic());
    G::CVersionNumber version;
    G::Read(stream, version);
    // Leaves the members unchanged and the rest of the record unread; a version above 1.1 is read
    // with the 1.1 layout.
    if (version < kVersion10)
    {
        return;
    }
    UseUntaggedPairs(stream);
    G::Read(stream, m_HeaderCode);
    G::Read(stream, m_FirstPair);
    G::Read(stream, m_SecondPair);
    G::ReadArray(stream, m_IsolationModes);
    G::ReadArray(stream, m_IsolationMasses);
    G::ReadArray(stream, m_FragmentationModes);
    G::ReadArray(stream, m_FragmentationMasses);
    G::ReadArray(stream, m_ThirdModeCodes);
    G::ReadArray(stream, m_ThirdValues);
    G::ReadArray(stream, m_FloatPairs);
    if (version == kVersion10)
    {
        // In version 1.0 these two modes are stored as 5 and 6: the list 0, 5, 6 becomes 0,
        // FragmentationECD, FragmentationIRMPD. The else keeps a value just converted from being
        // tested again.
        for (int32_t& mode : m_FragmentationModes)
        {
            if (mode == 5)
            {
                mode = FragmentationECD;
            }
            else if (mode == 6)
            {
                mode = FragmentationIRMPD;
            }
        }
    }
}

} // namespace KORU::OMRA
