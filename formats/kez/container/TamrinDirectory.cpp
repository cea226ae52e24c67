// The directory of a session with its indexes (by identifier, by type and
// keys, per type), and the matching rules of search options.
#include "formats/kez/container/Tamrin.h"

#include "foundation/TaggedRecord.h"

#include <boost/numeric/conversion/cast.hpp>

#include <algorithm>
#include <tuple>

namespace Tamrin
{

namespace
{

// An empty wanted key matches only an empty one, and a wildcard any filled one: a wildcard accepts
// 7 but not an empty key. The empty test comes first, so a key with both marks counts as empty.
bool KeyMatches(const CKey& wanted, const CKey& entry)
{
    if (wanted.m_bEmpty)
    {
        return entry.m_bEmpty;
    }
    if (wanted.m_bWildcard)
    {
        return !entry.m_bEmpty;
    }
    return !entry.m_bEmpty && entry.m_Value == wanted.m_Value;
}

// Guards the indexing of m_TypeLists, which holds kTypeCount lists; types also come from
// directories read from files.
void CheckType(uint32_t type)
{
    if (type >= kTypeCount)
    {
        throw InvalidArgument("block type " + std::to_string(type) + " outside the directory's types");
    }
}

} // namespace

bool CTamrin::CSearchOptions::KeysMatch(const CKeyBlock& entry) const
{
    for (uint32_t i = 0; i < kKeyCount; ++i)
    {
        if (!KeyMatches(m_Keys.GetKey(i), entry.GetKey(i)))
        {
            return false;
        }
    }
    return true;
}

bool CTamrin::CSearchOptions::operator==(const CSearchOptions& other) const
{
    // Matching is not symmetric, as a wildcard accepts a value that need not accept it in return,
    // so it is tested both ways. Type and keys are compared only if both sides use them.
    if (m_bMatchKeys && other.m_bMatchKeys && !(KeysMatch(other.m_Keys) && other.KeysMatch(m_Keys)))
    {
        return false;
    }
    if (m_bMatchType && other.m_bMatchType && m_Type != other.m_Type)
    {
        return false;
    }
    return true;
}

uint32_t CTamrin::CSearchOptions::Hash() const
{
    // Being a sum, it gives the same result when two of these values change places, so the callers
    // use it together with operator== and not alone.
    return (m_Keys.m_Values[4] + m_Keys.m_Values[3] + m_Keys.m_Values[2] + m_Keys.m_Values[1] + m_Keys.m_Flags) ^
           m_Type;
}

bool CTamrin::CDirectory::KeyOf::operator<(const KeyOf& other) const
{
    // The key index is sorted and searched by this one order. Type comes first, and two keys count
    // as equal only if type, flags and values all agree.
    return std::tie(type, keys.m_Flags, keys.m_Values) < std::tie(other.type, other.keys.m_Flags, other.keys.m_Values);
}

// Leaves the directory's own identifier, position and planned size alone. ReadFrom relies on that,
// as it sets them before it clears the entries.
void CTamrin::CDirectory::Clear()
{
    m_Entries.clear();
    m_Next.clear();
    m_ById.clear();
    m_ByKey.clear();
    m_TypeLists.assign(kTypeCount, {-1, -1});
}

// Builds the indexes for entries put in place all at once. The type lists must be empty and m_Next
// filled with -1 beforehand, since LinkType appends to whatever chains it finds.
void CTamrin::CDirectory::IndexAll()
{
    m_ById.clear();
    m_ByKey.clear();
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        LinkType(i);
    }
    // Sorted once; of equal identifiers or keys the later entry stays, as
    // when they are added one by one.
    std::vector<uint32_t> order(m_Entries.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        order[i] = static_cast<uint32_t>(i);
    }
    // Blocks are mostly listed in the order they were written, which is
    // the order of their identifiers and often of their keys: a sequence
    // found sorted already is left as it is.
    const auto byId = [this](uint32_t a, uint32_t b) { return m_Entries[a].m_Id < m_Entries[b].m_Id; };
    if (!std::is_sorted(order.begin(), order.end(), byId))
    {
        std::stable_sort(order.begin(), order.end(), byId);
    }
    m_ById.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        // Only the last of a run of equal identifiers is taken: for 5, 5, 8 the index gets the
        // second 5 and the 8. The binary search in FindId needs them unique and rising.
        if (i + 1 == order.size() || m_Entries[order[i + 1]].m_Id != m_Entries[order[i]].m_Id)
        {
            m_ById.emplace_back(m_Entries[order[i]].m_Id, order[i]);
        }
    }
    const auto byKey = [this](uint32_t a, uint32_t b) { return KeyAt(a) < KeyAt(b); };
    if (!std::is_sorted(order.begin(), order.end(), byKey))
    {
        std::stable_sort(order.begin(), order.end(), byKey);
    }
    m_ByKey.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        // In a sorted sequence the next key is either equal or greater, so this one comparison
        // finds the end of a run.
        if (i + 1 == order.size() || KeyAt(order[i]) < KeyAt(order[i + 1]))
        {
            m_ByKey.push_back(order[i]);
        }
    }
}

// Appends the entry to the chain of its type, held as first and last index with m_Next in between.
// Entries must be linked in rising index order; the chains then run forward only, and a walk along
// them ends.
void CTamrin::CDirectory::LinkType(size_t index)
{
    const DirEntry& entry = m_Entries[index];
    CheckType(entry.m_Type);
    auto& list = m_TypeLists[entry.m_Type];
    const auto at = static_cast<int32_t>(index);
    if (list.first < 0)
    {
        list = {at, at};
    }
    else
    {
        m_Next[static_cast<size_t>(list.second)] = at;
        list.second = at;
    }
}

// Keeps the indexes up to date for one added entry. Where its identifier or key is already known,
// the index is turned to the new entry, while the older one stays in the entries and in its type
// chain and is still found by a scan.
void CTamrin::CDirectory::Index(size_t index)
{
    LinkType(index);
    const DirEntry& entry = m_Entries[index];
    const auto at32 = static_cast<uint32_t>(index);
    // Entries mostly come in rising identifiers and keys: they go behind
    // the last place without a search.
    if (m_ById.empty() || m_ById.back().first < entry.m_Id)
    {
        m_ById.emplace_back(entry.m_Id, at32);
    }
    else
    {
        // Reached only for an identifier not above the last: after 12, 15 is appended above, while
        // 9 or a second 12 is looked for here.
        const auto place = std::lower_bound(m_ById.begin(), m_ById.end(), entry.m_Id,
                                            [](const std::pair<uint32_t, uint32_t>& p, uint32_t id) { return p.first < id; });
        if (place != m_ById.end() && place->first == entry.m_Id)
        {
            place->second = at32;
        }
        else
        {
            m_ById.insert(place, {entry.m_Id, at32});
        }
    }
    const KeyOf key{entry.m_Type, entry.m_Keys};
    if (m_ByKey.empty() || KeyAt(m_ByKey.back()) < key)
    {
        m_ByKey.push_back(at32);
        return;
    }
    const auto place = std::lower_bound(m_ByKey.begin(), m_ByKey.end(), key,
                                        [this](uint32_t i, const KeyOf& k) { return KeyAt(i) < k; });
    // lower_bound has ruled out a smaller key, so if the wanted one is not smaller either, the two
    // are equal.
    if (place != m_ByKey.end() && !(key < KeyAt(*place)))
    {
        *place = at32;
    }
    else
    {
        m_ByKey.insert(place, at32);
    }
}

// Gives the index of an entry or -1. The signed 64-bit result holds each 32-bit index and still
// leaves room for the -1.
int64_t CTamrin::CDirectory::FindKey(const KeyOf& key) const
{
    const auto place = std::lower_bound(m_ByKey.begin(), m_ByKey.end(), key,
                                        [this](uint32_t i, const KeyOf& k) { return KeyAt(i) < k; });
    if (place == m_ByKey.end() || key < KeyAt(*place))
    {
        return -1;
    }
    return *place;
}

int64_t CTamrin::CDirectory::FindId(uint32_t id) const
{
    // A lookup by identifier asks every session in turn; most of them are
    // told no by their identifier range without a search.
    if (m_ById.empty() || id < m_ById.front().first || id > m_ById.back().first)
    {
        return -1;
    }
    const auto place = std::lower_bound(m_ById.begin(), m_ById.end(), id,
                                        [](const std::pair<uint32_t, uint32_t>& p, uint32_t wanted) { return p.first < wanted; });
    if (place == m_ById.end() || place->first != id)
    {
        return -1;
    }
    return place->second;
}

void CTamrin::CDirectory::Add(uint32_t type, uint64_t position, uint32_t id, uint32_t flags, const CKeys& keys,
                              uint32_t room)
{
    for (const CKey& key : keys)
    {
        // A stored wildcard would have no definite place among the exact keys of the index, so it
        // is refused. The mark on an empty key does no harm, as KeyMatches tests empty first.
        if (!key.m_bEmpty && key.m_bWildcard)
        {
            throw CDSSException(Codes::kWildcardInAdd, "CDirectory::Add_T(", ")", KORU_DRL_HERE);
        }
    }
    // The directory's own block does not become an entry; only its position is noted, and
    // GetBlockInfo answers for it separately.
    if (id == m_OwnId && m_OwnId != 0)
    {
        m_OwnPosition = position;
        return;
    }
    // Checked before the entry is stored, so a refused type leaves the entries and m_Next at equal
    // length.
    CheckType(type);
    DirEntry entry;
    entry.m_Type = type;
    // Entries hold 32-bit positions; the cast throws for a position from 4 GiB on and does not cut
    // it short.
    entry.m_Position = boost::numeric_cast<uint32_t>(position);
    entry.m_Id = id;
    entry.m_Flags = flags;
    entry.m_Keys = CKeyBlock::FromKeys(keys);
    entry.m_Room = room;
    m_Entries.push_back(entry);
    // Each entry needs its own link, with -1 for the end of the chain, before Index can make it
    // part of one.
    m_Next.push_back(-1);
    Index(m_Entries.size() - 1);
}

// Reads and decodes the directory block at position. File errors go on to the caller, while a
// block that cannot be read or decoded gives false, which leaves the caller free to try something
// else.
bool CTamrin::CDirectory::ReadFrom(CSession& session, uint64_t& position)
{
    // Noted before the read, which moves position to the block behind the directory.
    m_OwnPosition = position;
    CBinary content;
    uint32_t type = 0;
    uint32_t id = 0;
    uint32_t flags = 0;
    CKeys keys;
    try
    {
        session.ReadDataBlockDirect(position, type, id, flags, keys, content);
    }
    catch (const CFileError&)
    {
        // This handler has to stand before the general one, which would otherwise turn a file
        // error into a plain false.
        throw;
    }
    catch (const std::exception&)
    {
        return false;
    }
    // The length read includes the spaces WriteOut padded with, so it is the full room that
    // ReWriteOut may fill.
    m_PlannedSize = static_cast<uint32_t>(content.GetCount());
    m_OwnId = id;
    try
    {
        std::vector<DirEntry> entries;
        bool typedForm = false;
        // Decoded into a local list, so a failure in here leaves the entries held so far as they
        // were.
        DecodeDirectory(content, entries, typedForm);
        Clear();
        m_bTypedForm = typedForm;
        m_Entries = std::move(entries);
        m_Next.assign(m_Entries.size(), -1);
        IndexAll();
    }
    catch (const CFileError&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        ProxyReportError(CString("CTamrin::CDirectory::ReadFrom() Directory read error (") + e.what() + ")");
        return false;
    }
    return true;
}

bool CTamrin::CDirectory::Matches(const DirEntry& entry, const CSearchOptions& options) const
{
    return ((entry.m_Flags & kMarkedFlag) == 0 || options.m_bIncludeMarked) &&
           (!options.m_bMatchType || entry.m_Type == options.m_Type) &&
           (!options.m_bMatchKeys || options.KeysMatch(entry.m_Keys));
}

// Returns the index of the match plus one, so that 0 can mean none. position and id are written
// only on a match. Matches is asked for each entry on the way, also on a type walk, because marks
// and keys still have to be tested.
size_t CTamrin::CDirectory::Scan(const CSearchOptions& options, size_t from, bool followType, uint64_t* position,
                                 uint32_t* id) const
{
    // from is the index to examine first; for a type walk it comes from the
    // type list or the next-index chain.
    size_t i = from;
    while (i < m_Entries.size())
    {
        const DirEntry& entry = m_Entries[i];
        if (Matches(entry, options))
        {
            if (position != nullptr)
            {
                *position = entry.m_Position;
            }
            if (id != nullptr)
            {
                *id = entry.m_Id;
            }
            return i + 1;
        }
        if (followType)
        {
            const int32_t next = m_Next[i];
            if (next < 0)
            {
                return 0;
            }
            i = static_cast<size_t>(next);
        }
        else
        {
            ++i;
        }
    }
    return 0;
}

size_t CTamrin::CDirectory::FindFirst(const CSearchOptions& options, uint64_t* position, uint32_t* id) const
{
    // An exact (type, keys) request that the by-key index does not know
    // cannot match; only rules out, the scan chooses the entry.
    if (options.m_bMatchKeys && options.m_bMatchType && !options.HasWildcard() &&
        FindKey(KeyOf{options.m_Type, options.m_Keys}) < 0)
    {
        return 0;
    }
    if (!options.m_bMatchType)
    {
        return Scan(options, 0, false, position, id);
    }
    // A type outside the range throws here, but an exact request for such a type has already been
    // answered with 0 by the index above.
    CheckType(options.m_Type);
    const int32_t head = m_TypeLists[options.m_Type].first;
    return head < 0 ? 0 : Scan(options, static_cast<size_t>(head), true, position, id);
}

size_t CTamrin::CDirectory::FindNext(const CSearchOptions& options, size_t cursor, uint64_t* position,
                                     uint32_t* id) const
{
    if (cursor == 0 || cursor > m_Entries.size())
    {
        return 0;
    }
    if (!options.m_bMatchType)
    {
        // The cursor is the last index plus one and so already the next index to examine: a hit at
        // index 4 gave cursor 5, and the scan goes on at 5.
        return Scan(options, cursor, false, position, id);
    }
    // A type walk goes on from the last hit, which is at cursor - 1. The options must be those
    // given to FindFirst, or the walk changes to another chain or to the plain scan.
    const int32_t next = m_Next[cursor - 1];
    return next < 0 ? 0 : Scan(options, static_cast<size_t>(next), true, position, id);
}

// Takes the keys as exact, so requests with wildcards must go through FindFirst, as FindSingleIDOf
// sees to. The result 0 means not found.
uint32_t CTamrin::CDirectory::LookupKey(const CSearchOptions& options) const
{
    const int64_t found = FindKey(KeyOf{options.m_Type, options.m_Keys});
    return found < 0 ? 0 : m_Entries[static_cast<size_t>(found)].m_Id;
}

bool CTamrin::CDirectory::GetBlockInfo(uint32_t id, uint64_t* position, uint32_t* room) const
{
    const int64_t found = FindId(id);
    if (found >= 0)
    {
        if (position != nullptr)
        {
            *position = m_Entries[static_cast<size_t>(found)].m_Position;
        }
        if (room != nullptr)
        {
            *room = m_Entries[static_cast<size_t>(found)].m_Room;
        }
        return true;
    }
    // The directory's own block is not added as an entry, so it is answered from its own fields.
    // Identifier 0 means that no such block is known yet and must not match.
    if (id != 0 && id == m_OwnId)
    {
        if (position != nullptr)
        {
            *position = m_OwnPosition;
        }
        if (room != nullptr)
        {
            *room = m_PlannedSize;
        }
        return true;
    }
    return false;
}

uint32_t CTamrin::CDirectory::GetPlannedSize() const
{
    // Until a size is known from reading or writing, it is estimated from the entries: 9 of them
    // give (9 + 1) * 45 = 450 bytes.
    return m_PlannedSize != 0 ? m_PlannedSize : static_cast<uint32_t>((m_Entries.size() + 1) * 45);
}

void CTamrin::CDirectory::WriteOut(uint32_t id, CWriteSession& session)
{
    CBinary buffer;
    EncodeDirectory(m_Entries, m_bTypedForm, buffer);
    const uint64_t encoded = buffer.GetCount();
    const uint64_t planned = PlannedDirectorySize(encoded);
    m_PlannedSize = boost::numeric_cast<uint32_t>(planned);
    // The planned size must not be below the encoded one, as the unsigned difference would wrap.
    // For 470 encoded and 500 planned bytes, 30 spaces are added.
    const std::vector<uint8_t> spaces(static_cast<size_t>(planned - encoded), 0x20);
    buffer.Write(spaces.data(), spaces.size());
    // From here on the block counts as the directory's own, and Add will only note the position of
    // a block with this identifier.
    m_OwnId = id;
    session.AddDataBlock(id, DATABLOCK_CONTENTS, 3, EmptyKeys(), buffer, 0, 0);
}

bool CTamrin::CDirectory::ReWriteOut(CSession& session)
{
    if (m_OwnId == 0)
    {
        return false;
    }
    CBinary buffer;
    EncodeDirectory(m_Entries, m_bTypedForm, buffer);
    // The new content may not outgrow the planned size; if it is shorter, spaces fill it up to
    // exactly that size.
    if (buffer.GetCount() > m_PlannedSize)
    {
        ProxyReportError("CTamrin::CDirectory::ReWriteOut: Ups!  Now it is larger than planned for!");
        return false;
    }
    const std::vector<uint8_t> spaces(static_cast<size_t>(m_PlannedSize - buffer.GetCount()), 0x20);
    buffer.Write(spaces.data(), spaces.size());
    return session.ReplaceDataBlock(m_OwnId, DATABLOCK_CONTENTS, m_OwnId, 0xFFFFFFFF, EmptyKeys(), buffer, 0, 0);
}

} // namespace Tamrin
