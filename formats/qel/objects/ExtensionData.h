// The QEL extension data of one spectrum: serialisable records that a
// writer attaches, each kept under the GUID of its record class as the
// bytes the record wrote of itself. The stored list goes into the
// spectrum's extension block and is read back through READ::IExtension; the
// quick-info list goes into the spectrum's quick-information entry.
#pragma once

#include "dataaccess/SerializableData.h"
#include "formats/qel/QELRecords.h"
#include "formats/qel/SpectrumBlocks.h"
#include "formats/qel/objects/Visitor.h"
#include "foundation/Guid.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace KORU::OMRA::QEL
{

namespace WRITE
{

class IExtension
{
public:
    virtual void Reset() = 0;
    // Adds the record to the stored list; a GUID already in that list is
    // refused (COMRAContentException code 2049).
    virtual void AddExtension(const ISerializableData& extension) = 0;
    // The same on the quick-info list.
    virtual void AddQuickInfoExtension(const ISerializableData& extension) = 0;
    virtual void Accept(CVisitor& visitor) = 0;
    virtual ~IExtension() = default;
};

} // namespace WRITE

namespace READ
{

class IExtension
{
public:
    // Whether the stored list holds a record of that GUID.
    virtual bool HasExtension(const KORU::DRL::GENERIC::CGuid& guid) = 0;
    // Lets target read itself from the stored bytes of that GUID; false, and
    // target untouched, when there are none.
    virtual bool GetExtension(const KORU::DRL::GENERIC::CGuid& guid, ISerializableData& target) = 0;
    virtual ~IExtension() = default;
};

} // namespace READ

class CExtensionDataImpl : public WRITE::IExtension, public READ::IExtension
{
public:
    CExtensionDataImpl();
    CExtensionDataImpl(const CExtensionDataImpl&) = delete;
    CExtensionDataImpl& operator=(const CExtensionDataImpl&) = delete;
    ~CExtensionDataImpl() override = default;

    void Reset() override;
    void AddExtension(const ISerializableData& extension) override;
    void AddQuickInfoExtension(const ISerializableData& extension) override;
    void Accept(CVisitor& visitor) override;

    bool HasExtension(const KORU::DRL::GENERIC::CGuid& guid) override;
    bool GetExtension(const KORU::DRL::GENERIC::CGuid& guid, ISerializableData& target) override;

    // A copy of the quick-info list.
    void GetQuickInfoExtensions(std::vector<ExtensionRecord>& out) const;
    // The first record of the list with that GUID, or null.
    static const ExtensionRecord* FindExtension(const std::vector<ExtensionRecord>& list,
                                                const KORU::DRL::GENERIC::CGuid& guid);
    // A record of the extension: its GUID and the bytes it writes of itself.
    // A record of 65536 bytes or more is refused (its size field has 16
    // bits).
    static ExtensionRecord MakeExtensionRecord(const ISerializableData& extension);

    // Head offset 12: the block type of the owner (0x2002).
    void SetParentType(uint16_t type) { m_Record.m_ParentType = type; }
    // Head offset 16: the owner's (the spectrum's) number; SetOwnNumber
    // stores index + 1.
    uint32_t& OwnNumberField() { return m_Record.m_OwnerNumber; }
    // Head offset 20: the extension's own number, index + 1 stored.
    void SetExtensionNumber(uint32_t index) { m_Record.m_OwnNumber = index + 1; }

    // Writes the block with its sub-blocks; sizes, offsets and counts are
    // set on the way, and a value that does not fit its field is refused
    // before anything is written.
    void WriteBlock(const CBlockSink& sink) { m_Record.Write(sink); }
    // Fills the block from the one at the reader's position, holding the
    // object's mutex.
    void ReadBlock(CBlockReader& in);
    ExtensionBlock& GetRecord() { return m_Record; }
    const ExtensionBlock& GetRecord() const { return m_Record; }
    std::recursive_mutex& GetMutex() { return m_Mutex; }

private:
    static void Add(std::vector<ExtensionRecord>& list, const ISerializableData& extension);

    ExtensionBlock m_Record;
    std::vector<ExtensionRecord> m_QuickInfoList;
    std::recursive_mutex m_Mutex;
};

// Head offset 12 of an extension block.
inline void SetParentType(CExtensionDataImpl& extension, uint16_t type)
{
    extension.SetParentType(type);
}

} // namespace KORU::OMRA::QEL
