// The QEL segment condition: the parameter values of one acquisition
// segment, plain (for the whole segment) and keyed by spectrum type. A
// reader asks for the values of a spectrum type and gets those of the most
// specific keyed table whose key is compatible with it.
//
// The tables are those of the segment-condition layout record, held as
// stored: the plain definition-typed and typed tables, and five lists of
// keyed tables (1: definition-typed numbers, shared by int and double;
// 2: definition-typed texts; 3, 4, 5: typed int, double and text vectors).
#pragma once

#include "dataaccess/SpectrumTypeKey.h"
#include "formats/qel/ConditionBlocks.h"
#include "formats/qel/objects/ValueStore.h"
#include "formats/qel/objects/Visitor.h"

#include <array>
#include <mutex>
#include <utility>
#include <vector>

namespace KORU::OMRA::QEL
{

namespace WRITE
{

class ISegmentCondition
{
public:
    virtual void Reset() = 0;
    // Plain typed tables.
    virtual void AddStringVectorValues(const StringListValues& values) = 0;
    virtual void AddDoubleVectorValues(const DoubleListValues& values) = 0;
    virtual void AddIntVectorValues(const IntListValues& values) = 0;
    // Plain definition-typed tables.
    virtual void AddStringValues(const StringValues& values) = 0;
    virtual void AddDoubleValues(const DoubleValues& values) = 0;
    virtual void AddIntValues(const IntValues& values) = 0;
    // Keyed tables: the table of the key (created on first use).
    virtual void AddKeyedStringVectorValues(const StringListValues& values, const SpectrumTypeKey& key) = 0;
    virtual void AddKeyedDoubleVectorValues(const DoubleListValues& values, const SpectrumTypeKey& key) = 0;
    virtual void AddKeyedIntVectorValues(const IntListValues& values, const SpectrumTypeKey& key) = 0;
    virtual void AddKeyedStringValues(const StringValues& values, const SpectrumTypeKey& key) = 0;
    virtual void AddKeyedDoubleValues(const DoubleValues& values, const SpectrumTypeKey& key) = 0;
    virtual void AddKeyedIntValues(const IntValues& values, const SpectrumTypeKey& key) = 0;
    virtual void Accept(CVisitor& visitor) = 0;
    virtual ~ISegmentCondition() = default;
};

} // namespace WRITE

namespace READ
{

class ISegmentCondition
{
public:
    // The values of the keyed table that matches the key.
    virtual void GetKeyedStringVectorValues(StringListValues& out, const SpectrumTypeKey& key) = 0;
    virtual void GetKeyedDoubleVectorValues(DoubleListValues& out, const SpectrumTypeKey& key) = 0;
    virtual void GetKeyedIntVectorValues(IntListValues& out, const SpectrumTypeKey& key) = 0;
    // The definition-typed table that matches, else the typed one, else
    // nothing (out cleared).
    virtual void GetKeyedStringValues(StringValues& out, const SpectrumTypeKey& key) = 0;
    virtual void GetKeyedDoubleValues(DoubleValues& out, const SpectrumTypeKey& key) = 0;
    virtual void GetKeyedIntValues(IntValues& out, const SpectrumTypeKey& key) = 0;
    virtual void GetStringVectorValues(StringListValues& out) = 0;
    virtual void GetDoubleVectorValues(DoubleListValues& out) = 0;
    virtual void GetIntVectorValues(IntListValues& out) = 0;
    // The plain definition-typed table when it exists, else the typed one.
    virtual void GetStringValues(StringValues& out) = 0;
    virtual void GetDoubleValues(DoubleValues& out) = 0;
    virtual void GetIntValues(IntValues& out) = 0;
    // Every distinct key of the keyed tables, in key order.
    virtual void GetSpectrumTypeKeys(std::vector<SpectrumTypeKey>& out) = 0;
    virtual ~ISegmentCondition() = default;
};

} // namespace READ

class CSegmentConditionImpl : public WRITE::ISegmentCondition, public READ::ISegmentCondition
{
public:
    explicit CSegmentConditionImpl(VarTabTypeListPtr definitions);
    CSegmentConditionImpl(const CSegmentConditionImpl&) = delete;
    CSegmentConditionImpl& operator=(const CSegmentConditionImpl&) = delete;
    ~CSegmentConditionImpl() override = default;

    // Head rewritten; every table emptied (its key bytes 0) but kept, and
    // the key indexes keep their entries.
    void Reset() override;
    void AddStringVectorValues(const StringListValues& values) override;
    void AddDoubleVectorValues(const DoubleListValues& values) override;
    void AddIntVectorValues(const IntListValues& values) override;
    void AddStringValues(const StringValues& values) override;
    void AddDoubleValues(const DoubleValues& values) override;
    void AddIntValues(const IntValues& values) override;
    void AddKeyedStringVectorValues(const StringListValues& values, const SpectrumTypeKey& key) override;
    void AddKeyedDoubleVectorValues(const DoubleListValues& values, const SpectrumTypeKey& key) override;
    void AddKeyedIntVectorValues(const IntListValues& values, const SpectrumTypeKey& key) override;
    void AddKeyedStringValues(const StringValues& values, const SpectrumTypeKey& key) override;
    void AddKeyedDoubleValues(const DoubleValues& values, const SpectrumTypeKey& key) override;
    void AddKeyedIntValues(const IntValues& values, const SpectrumTypeKey& key) override;
    void Accept(CVisitor& visitor) override;

    void GetKeyedStringVectorValues(StringListValues& out, const SpectrumTypeKey& key) override;
    void GetKeyedDoubleVectorValues(DoubleListValues& out, const SpectrumTypeKey& key) override;
    void GetKeyedIntVectorValues(IntListValues& out, const SpectrumTypeKey& key) override;
    void GetKeyedStringValues(StringValues& out, const SpectrumTypeKey& key) override;
    void GetKeyedDoubleValues(DoubleValues& out, const SpectrumTypeKey& key) override;
    void GetKeyedIntValues(IntValues& out, const SpectrumTypeKey& key) override;
    void GetStringVectorValues(StringListValues& out) override;
    void GetDoubleVectorValues(DoubleListValues& out) override;
    void GetIntVectorValues(IntListValues& out) override;
    void GetStringValues(StringValues& out) override;
    void GetDoubleValues(DoubleValues& out) override;
    void GetIntValues(IntValues& out) override;
    void GetSpectrumTypeKeys(std::vector<SpectrumTypeKey>& out) override;

    // The key indexes from the keys stored in the tables' headers; the
    // reader calls it after loading the block.
    void RebuildKeyIndex();
    // The 1-based segment number (head offset 16).
    uint32_t ReadNumberField() const { return m_Record.m_SegmentNumber; }
    // The number the set visitor gives (head offset 12), stored as given.
    void SetStartNumber(uint32_t number) { m_Record.m_StartNumber = number; }
    // Head offset 16: the segment number (SetOwnNumber stores index + 1).
    uint32_t& OwnNumberField() { return m_Record.m_SegmentNumber; }

    // Writes the block with its sub-blocks; sizes, offsets and counts are
    // set on the way, and a value that does not fit its field is refused
    // before anything is written.
    void WriteBlock(const CBlockSink& sink) { m_Record.Write(sink); }
    // Fills the block from the one at the reader's position, holding the
    // object's mutex and rebuilding the key indexes.
    void ReadBlock(CBlockReader& in);
    SegmentConditionBlock& GetRecord() { return m_Record; }
    const SegmentConditionBlock& GetRecord() const { return m_Record; }
    const VarTabTypeListPtr& GetDefinitionTypeList() const { return m_pTypeList; }
    std::recursive_mutex& GetMutex() { return m_Mutex; }

    // (key, position in its list), sorted by key and then position.
    using KeyIndex = std::vector<std::pair<SpectrumTypeKey, uint32_t>>;
    enum KeyedList : size_t
    {
        ListDefinedValues = 0,
        ListDefinedTexts,
        ListTypedInts,
        ListTypedDoubles,
        ListTypedTexts,
        KeyedListCount
    };
    const KeyIndex& GetKeyIndex(KeyedList list) const { return m_KeyIndexes[list]; }

private:
    template <class TBlock, class TAdd>
    void AddKeyed(std::vector<TBlock>& blocks, KeyIndex& index, const SpectrumTypeKey& key, TAdd add);
    template <class TBlock>
    TBlock* FindKeyed(std::vector<TBlock>& blocks, const KeyIndex& index, const SpectrumTypeKey& key);

    SegmentConditionBlock m_Record;
    VarTabTypeListPtr m_pTypeList;
    std::array<KeyIndex, KeyedListCount> m_KeyIndexes;
    std::recursive_mutex m_Mutex;
};

} // namespace KORU::OMRA::QEL
