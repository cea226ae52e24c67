// The process-wide list of shared containers: acquiring and releasing by
// path, the housekeeping that closes idle files and destroys idle
// unreferenced containers, the limit on open files and throttled flushing.
//
// Lock order: the list lock is taken first; a container's own lock is only
// tried from under it, so that a container busy on another thread (which may
// itself wait for the list lock) is skipped and never waited for.
//
// Containers are built and destroyed outside the list lock, so that opening
// and closing different files proceeds in parallel: a container being built
// is noted in the list's building entries, and a second thread that asks for
// the same file waits for it instead of building it twice; a container taken
// out of the list is destroyed once the lock is released.
#include "formats/kez/container/Tamrin.h"

#include "platform/FileSystem.h"

#include <condition_variable>

namespace Tamrin
{

std::atomic<uint32_t> CTamrin::s_OpenFileCount{0};

namespace
{

// Containers taken out of the list, destroyed when the holder goes (after
// the list lock was released); what a destructor raises is reported.
class CRetired
{
public:
    CRetired() = default;
    ~CRetired()
    {
        for (auto& [tamrin, who] : m_Containers)
        {
            try
            {
                tamrin.reset();
            }
            catch (const std::exception& e)
            {
                ProxyReportError(CString(who) + e.what());
                (void)tamrin.release();
            }
        }
    }
    CRetired(const CRetired&) = delete;
    CRetired& operator=(const CRetired&) = delete;

    void Add(std::unique_ptr<CTamrin> tamrin, const char* who)
    {
        if (tamrin)
        {
            m_Containers.emplace_back(std::move(tamrin), who);
        }
    }

private:
    std::vector<std::pair<std::unique_ptr<CTamrin>, const char*>> m_Containers;
};

// The file that a path names now, as the list compares it with what its
// containers were built from: its identity (device, inode) and its state
// (size and modification time). Unknown when the path cannot be stated.
struct CFileNow
{
    bool known = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    CFileState state;
};

// A file whose container is being built.
struct CBuilding
{
    CString path;
    bool identityKnown;
    uint64_t device;
    uint64_t inode;
};

} // namespace

class CTamrinList
{
public:
    static std::recursive_mutex& Lock()
    {
        static std::recursive_mutex lock;
        return lock;
    }
    static std::vector<std::unique_ptr<CTamrin>>& List()
    {
        static std::vector<std::unique_ptr<CTamrin>> list;
        return list;
    }
    static std::vector<CBuilding>& Building()
    {
        static std::vector<CBuilding> building;
        return building;
    }
    // Signalled whenever a container was built or its building failed.
    static std::condition_variable_any& Built()
    {
        static std::condition_variable_any built;
        return built;
    }
    static uint32_t& LastFlushTime()
    {
        static uint32_t time = 0;
        return time;
    }
    static int32_t& Count(CTamrin& tamrin) { return tamrin.m_ReferenceCount; }
    // Whether the container holds the file that the path names now: the
    // same file (device and inode; by path only where neither identity is
    // known), and, while the container holds the file as it read it whole
    // (built or reloaded since), of the same size and modification time. A
    // container that has written to the file since knows it by identity
    // alone. A path whose file is gone, or was replaced or rewritten by
    // someone else, names another file than the one a container holds.
    static bool SameFile(const CTamrin& tamrin, const CString& normalised, const CFileNow& now)
    {
        if (!now.known || !tamrin.m_bIdentityKnown)
        {
            return !now.known && !tamrin.m_bIdentityKnown && tamrin.m_Path == normalised;
        }
        if (tamrin.m_Device != now.device || tamrin.m_Inode != now.inode)
        {
            return false;
        }
        const CFileState listed = tamrin.ListedState();
        return !listed.IsValid() || !now.state.IsValid() || listed.SameSizeAndTime(now.state);
    }
    static bool BeingBuilt(const CString& normalised, const CFileNow& now)
    {
        for (const CBuilding& each : Building())
        {
            if (each.path == normalised ||
                (now.known && each.identityKnown && each.device == now.device && each.inode == now.inode))
            {
                return true;
            }
        }
        return false;
    }
    static void StopBuilding(const CString& normalised)
    {
        auto& building = Building();
        for (auto it = building.begin(); it != building.end(); ++it)
        {
            if (it->path == normalised)
            {
                building.erase(it);
                break;
            }
        }
        Built().notify_all();
    }

    // The container of the file in the list, or null. Unreferenced
    // containers whose file changed on disk leave the list on the way; a
    // referenced one stays for those who hold it, and is not handed out
    // again.
    static CTamrin* Find(const CString& normalised, const CFileNow& now, CRetired& retired)
    {
        auto& list = List();
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (!list[i])
            {
                continue;
            }
            CTamrin& each = *list[i];
            const bool byIdentity = now.known && each.m_bIdentityKnown && each.m_Device == now.device &&
                                    each.m_Inode == now.inode;
            if (!byIdentity && each.m_Path != normalised)
            {
                continue;
            }
            const bool same = SameFile(each, normalised, now);
            bool changed = false;
            if (each.m_ReferenceCount == 0)
            {
                std::unique_lock<std::recursive_mutex> busy(each.m_Mutex, std::try_to_lock);
                changed = busy.owns_lock() && (each.WasChangedWithoutUs() || !same);
            }
            if (changed)
            {
                retired.Add(std::move(list[i]), "CTamrin::GetTamrin: ");
            }
            else if (same)
            {
                return &each;
            }
        }
        return nullptr;
    }

    static CFileNow FileNow(const CString& normalised)
    {
        CFileNow now;
        KORU::PLATFORM::FileInfo info;
        if (!KORU::PLATFORM::GetFileInfo(normalised, info))
        {
            now.known = true;
            now.device = info.device;
            now.inode = info.inode;
            now.state = CFileState(info);
        }
        return now;
    }

    // Puts a container into the last empty slot, or appends it.
    static void Insert(std::unique_ptr<CTamrin> tamrin)
    {
        auto& list = List();
        size_t freeSlot = list.size();
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (!list[i])
            {
                freeSlot = i;
            }
        }
        if (freeSlot < list.size())
        {
            list[freeSlot] = std::move(tamrin);
        }
        else
        {
            list.push_back(std::move(tamrin));
        }
    }

    // Builds the container of a file; a container that repaired a session
    // in place is built once more from the repaired file.
    static std::unique_ptr<CTamrin> Build(const CString& path, bool mustExist)
    {
        std::unique_ptr<CTamrin> created(new CTamrin(path, mustExist));
        if (created->m_bReopenNeeded)
        {
            created.reset();
            created.reset(new CTamrin(path, mustExist));
            if (created->m_bReopenNeeded || !created->m_bChecksumValid)
            {
                ProxyReportError("attempt to auto-repair tamrin in " + created->m_Path + " failed!");
            }
            else
            {
                ProxyReportInfo("auto-repair of tamrin in " + created->m_Path + " succeeded!");
            }
        }
        return created;
    }

    // Closes the files idle for more than 20 seconds and takes out the
    // unreferenced containers idle for more than 300.
    static void ClearOldest(CRetired& retired)
    {
        const uint32_t now = TamrinNow();
        for (auto& slot : List())
        {
            if (!slot)
            {
                continue;
            }
            CTamrin& each = *slot;
            std::unique_lock<std::recursive_mutex> busy(each.m_Mutex, std::try_to_lock);
            if (!busy.owns_lock())
            {
                continue; // in use on another thread, so not idle
            }
            try
            {
                if (each.m_bOpen && now - each.m_LastAccess > 20)
                {
                    each.CloseFile();
                }
            }
            catch (const std::exception& e)
            {
                ProxyReportError(CString("CTamrin::ClearOldest: Exception 1 ") + e.what());
            }
            if (each.m_ReferenceCount == 0 && now - each.m_LastAccess > 300)
            {
                busy.unlock();
                retired.Add(std::move(slot), "CTamrin::ClearOldest: Exception 2 ");
            }
        }
    }
};

uint32_t CTamrin::GetOpenFileCount()
{
    return s_OpenFileCount;
}

size_t CTamrin::GetListSize()
{
    std::lock_guard<std::recursive_mutex> lock(CTamrinList::Lock());
    size_t n = 0;
    for (const auto& slot : CTamrinList::List())
    {
        n += slot ? 1u : 0u;
    }
    return n;
}

int32_t CTamrin::GetReferenceCount() const
{
    std::lock_guard<std::recursive_mutex> lock(CTamrinList::Lock());
    return m_ReferenceCount;
}

CTamrin* CTamrin::GetTamrin(const CString& path, bool mustExist)
{
    // Declared first, so that what leaves the list is destroyed after the
    // lock was released.
    CRetired retired;
    const CString normalised = CFileHelper::NormalizePath(path);
    // Paths are compared exactly (Linux names differ by case); two paths of
    // one file share it through the file's identity, and a path shares a
    // container only while it names the file the container holds.
    const CFileNow now = CTamrinList::FileNow(normalised);
    std::unique_lock<std::recursive_mutex> lock(CTamrinList::Lock());
    CTamrin* found = CTamrinList::Find(normalised, now, retired);
    while (found == nullptr && CTamrinList::BeingBuilt(normalised, now))
    {
        CTamrinList::Built().wait(lock);
        found = CTamrinList::Find(normalised, now, retired);
    }
    if (found == nullptr)
    {
        CTamrinList::Building().push_back({normalised, now.known, now.device, now.inode});
        lock.unlock();
        std::unique_ptr<CTamrin> created;
        try
        {
            created = CTamrinList::Build(path, mustExist);
        }
        catch (...)
        {
            lock.lock();
            CTamrinList::StopBuilding(normalised);
            throw;
        }
        lock.lock();
        CTamrinList::StopBuilding(normalised);
        // A container of the same file that came into the list meanwhile
        // (by a path whose file could not be told apart before the build)
        // is the one to share.
        CFileNow built = now;
        if (created->m_bIdentityKnown)
        {
            built.known = true;
            built.device = created->m_Device;
            built.inode = created->m_Inode;
            built.state = created->ListedState();
        }
        found = CTamrinList::Find(normalised, built, retired);
        if (found != nullptr)
        {
            retired.Add(std::move(created), "CTamrin::GetTamrin: ");
        }
        else
        {
            found = created.get();
            CTamrinList::Insert(std::move(created));
        }
    }
    ++found->m_ReferenceCount;
    found->Touch();
    CTamrinList::ClearOldest(retired);
    return found;
}

void CTamrin::ReleaseTamrin(CTamrin* tamrin, bool destroyNow, bool closeFile)
{
    CRetired retired;
    std::lock_guard<std::recursive_mutex> lock(CTamrinList::Lock());
    if (tamrin == nullptr)
    {
        return;
    }
    if (tamrin->m_ReferenceCount == 0)
    {
        ProxyReportError("CTamrin::ReleaseTamrin(" + tamrin->m_Path + "): Reference Count is 0!");
        tamrin->m_ReferenceCount = 1;
    }
    --tamrin->m_ReferenceCount;
    bool destroyed = false;
    if (tamrin->m_ReferenceCount == 0 && destroyNow)
    {
        bool inList = false;
        for (auto& slot : CTamrinList::List())
        {
            if (slot.get() == tamrin)
            {
                retired.Add(std::move(slot), "CTamrin::ReleaseTamrin: ");
                inList = true;
                break;
            }
        }
        if (!inList)
        {
            ProxyReportError("CTamrin::ReleaseTamrin(): Tamrin not in my list!");
            retired.Add(std::unique_ptr<CTamrin>(tamrin), "CTamrin::ReleaseTamrin: ");
        }
        destroyed = true;
    }
    if (closeFile && !destroyed)
    {
        std::unique_lock<std::recursive_mutex> busy(tamrin->m_Mutex, std::try_to_lock);
        if (busy.owns_lock())
        {
            tamrin->CloseFile();
        }
    }
    CTamrinList::ClearOldest(retired);
}

void CTamrin::ClearOldest()
{
    CRetired retired;
    std::lock_guard<std::recursive_mutex> lock(CTamrinList::Lock());
    CTamrinList::ClearOldest(retired);
}

void CTamrin::CloseOldestFile(const CTamrin* except)
{
    CRetired retired;
    std::lock_guard<std::recursive_mutex> lock(CTamrinList::Lock());
    const uint32_t before = s_OpenFileCount;
    CTamrinList::ClearOldest(retired);
    if (s_OpenFileCount < before)
    {
        return;
    }
    CTamrin* oldest = nullptr;
    for (auto& slot : CTamrinList::List())
    {
        if (slot && slot.get() != except && slot->m_bOpen &&
            (oldest == nullptr || slot->m_LastAccess < oldest->m_LastAccess))
        {
            oldest = slot.get();
        }
    }
    if (oldest != nullptr)
    {
        std::unique_lock<std::recursive_mutex> busy(oldest->m_Mutex, std::try_to_lock);
        if (busy.owns_lock())
        {
            oldest->CloseFile();
        }
    }
}

void CTamrin::FlushAll()
{
    std::lock_guard<std::recursive_mutex> lock(CTamrinList::Lock());
    const uint32_t now = TamrinNow();
    if (now - CTamrinList::LastFlushTime() < 5)
    {
        return;
    }
    CTamrinList::LastFlushTime() = now;
    for (auto& slot : CTamrinList::List())
    {
        if (slot && slot->m_bOpen && slot->m_pWriteSession != nullptr)
        {
            std::unique_lock<std::recursive_mutex> busy(slot->m_Mutex, std::try_to_lock);
            if (busy.owns_lock())
            {
                slot->FlushFile();
            }
        }
    }
}

} // namespace Tamrin
