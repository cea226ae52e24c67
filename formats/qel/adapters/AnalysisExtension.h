// The reader of "extension.qel": anonymous data items of an analysis folder,
// each a payload tagged with the GUID of its kind, handed out kind by kind
// in file order. Called again while an acquisition still appends items, it
// continues where it stopped.
#pragma once

#include "dataaccess/SerializableData.h"
#include "formats/qel/AcquisitionFile.h"
#include "formats/qel/QELRecords.h"
#include "foundation/BinaryStream.h"
#include "foundation/Guid.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KORU::OMRA
{

// One anonymous data item.
class IAnonymousData
{
public:
    virtual KORU::DRL::GENERIC::CGuid GetGuid() const = 0;
    // Copies the payload bytes into out (replacing what it held).
    virtual KORU::DRL::GENERIC::OHeapBinary& GetData(KORU::DRL::GENERIC::OHeapBinary& out) const = 0;
    // Lets the target read itself from the payload; an empty payload leaves
    // it untouched.
    virtual void Deserialize(ISerializableData& target) const = 0;
    virtual ~IAnonymousData() = default;
};

// (item number, item) in file order.
using AnonymousDataList = std::vector<std::pair<int32_t, std::shared_ptr<IAnonymousData>>>;

} // namespace KORU::OMRA

namespace KORU::OMRA::QEL
{

class CAnonymousDataImpl : public IAnonymousData
{
public:
    CAnonymousDataImpl() = default;

    KORU::DRL::GENERIC::CGuid GetGuid() const override { return m_Record.m_KindGuid; }
    KORU::DRL::GENERIC::OHeapBinary& GetData(KORU::DRL::GENERIC::OHeapBinary& out) const override;
    void Deserialize(ISerializableData& target) const override;

    int32_t GetItemNumber() const { return static_cast<int32_t>(m_Record.m_ItemNumber); }
    AnonymousDataRecord& GetRecord() { return m_Record; }

private:
    AnonymousDataRecord m_Record;
};

namespace READ
{

class IAnalysisExtension
{
public:
    // True while another process holds the file open for writing.
    virtual bool IsBeingWritten() = 0;
    // The file's GUID as 36-character text.
    virtual std::string GetFileGuid() = 0;
    // From the first item on: the items of the kind (GUID text, any case);
    // true when there is at least one.
    virtual bool GetAnonymousData(AnonymousDataList& items, const std::string& kindGuid) = 0;
    // Appends the items of the first listed item's kind read from where the
    // last call stopped; false for an empty list.
    virtual bool GetMoreAnonymousData(AnonymousDataList& items) = 0;
    virtual ~IAnalysisExtension() = default;
};

} // namespace READ

class CAnalysisReadExtensionImpl : public READ::IAnalysisExtension
{
public:
    // Opens the folder's "extension.qel"; COMRAFileException "opening " +
    // path + " for reading failed" when that fails.
    explicit CAnalysisReadExtensionImpl(const std::string& folder);
    CAnalysisReadExtensionImpl(const CAnalysisReadExtensionImpl&) = delete;
    CAnalysisReadExtensionImpl& operator=(const CAnalysisReadExtensionImpl&) = delete;
    ~CAnalysisReadExtensionImpl() override = default;

    bool IsBeingWritten() override;
    std::string GetFileGuid() override;
    bool GetAnonymousData(AnonymousDataList& items, const std::string& kindGuid) override;
    bool GetMoreAnonymousData(AnonymousDataList& items) override;

private:
    void ReadItems(AnonymousDataList& items, std::string kindGuid);

    // Owns its own framing buffers, so readers of two analyses never share
    // scratch space.
    CAcquisitionReadableFile m_File;
};

// A reader of the folder's "extension.qel" (failures logged and passed on).
std::shared_ptr<READ::IAnalysisExtension> CreateAnalysisExtensionReader(const std::string& folder);

} // namespace KORU::OMRA::QEL
