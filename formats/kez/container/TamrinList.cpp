// The process-wide list of shared containers: acquiring and releasing by
// path, the housekeeping that closes idle files and destroys idle
// unreferenced containers, the limit on open files and throttled flushing.
//
// Lock order: the list lock is taken first; a container's own lock is only
// tried from under it, so that a container busy on another thread (which may
// itself wait for the list lock) is skipped and never waited for.
#include "formats/kez/container/Tamrin.h"

#include "platform/FileSystem.h"

namespace Tamrin
{

std::atomic<uint32_t> CTamrin::s_OpenFileCount{0};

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
    static uint32_t& LastFlushTime()
    {
        static uint32_t time = 0;
        return time;
    }
    static std::unique_ptr<CTamrin> Construct(const CString& path, bool mustExist)
    {
        return std::unique_ptr<CTamrin>(new CTamrin(path, mustExist));
    }
    static int32_t& Count(CTamrin& tamrin) { return tamrin.m_ReferenceCount; }
    static uint32_t LastAccess(const CTamrin& tamrin) { return tamrin.m_LastAccess; }
    static void SetLastAccess(CTamrin& tamrin) { tamrin.Touch(); }
    static bool SameFile(const CTamrin& tamrin, const CString& normalised, const KORU::PLATFORM::FileInfo* info)
    {
        if (tamrin.m_Path == normalised)
        {
            return true;
        }
        return info != nullptr && tamrin.m_bIdentityKnown && tamrin.m_Device == info->device &&
               tamrin.m_Inode == info->inode;
    }
    static bool HasWriteSession(const CTamrin& tamrin) { return tamrin.m_pWriteSession != nullptr; }
    static void Flush(CTamrin& tamrin) { tamrin.FlushFile(); }
};

namespace
{

// Destroys a container; what its destructor raises is reported.
void Destroy(std::unique_ptr<CTamrin>& slot, const char* who)
{
    try
    {
        slot.reset();
    }
    catch (const std::exception& e)
    {
        ProxyReportError(CString(who) + e.what());
        slot.release();
    }
}

} // namespace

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
    std::lock_guard<std::recursive_mutex> lock(CTamrinList::Lock());
    auto& list = CTamrinList::List();
    const CString normalised = CFileHelper::NormalizePath(path);
    // Paths are compared exactly (Linux names differ by case); two paths of
    // one file share it through the file's identity.
    KORU::PLATFORM::FileInfo info;
    const bool known = !KORU::PLATFORM::GetFileInfo(normalised, info);
    size_t freeSlot = list.size();
    CTamrin* found = nullptr;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (!list[i])
        {
            freeSlot = i;
            continue;
        }
        CTamrin& each = *list[i];
        if (!CTamrinList::SameFile(each, normalised, known ? &info : nullptr))
        {
            continue;
        }
        bool changed = false;
        if (each.m_ReferenceCount == 0)
        {
            std::unique_lock<std::recursive_mutex> busy(each.m_Mutex, std::try_to_lock);
            changed = busy.owns_lock() && each.WasChangedWithoutUs();
        }
        if (!changed)
        {
            found = &each;
            break;
        }
        Destroy(list[i], "CTamrin::GetTamrin: ");
        freeSlot = i;
    }
    if (found != nullptr)
    {
        ++found->m_ReferenceCount;
        found->Touch();
        ClearOldest();
        return found;
    }
    std::unique_ptr<CTamrin> created = CTamrinList::Construct(path, mustExist);
    if (created->m_bReopenNeeded)
    {
        created.reset();
        created = CTamrinList::Construct(path, mustExist);
        if (created->m_bReopenNeeded || !created->m_bChecksumValid)
        {
            ProxyReportError("attempt to auto-repair tamrin in " + created->m_Path + " failed!");
        }
        else
        {
            ProxyReportInfo("auto-repair of tamrin in " + created->m_Path + " succeeded!");
        }
    }
    ++created->m_ReferenceCount;
    created->Touch();
    CTamrin* result = created.get();
    if (freeSlot < list.size())
    {
        list[freeSlot] = std::move(created);
    }
    else
    {
        list.push_back(std::move(created));
    }
    ClearOldest();
    return result;
}

void CTamrin::ReleaseTamrin(CTamrin* tamrin, bool destroyNow, bool closeFile)
{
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
        auto& list = CTamrinList::List();
        bool inList = false;
        for (auto& slot : list)
        {
            if (slot.get() == tamrin)
            {
                Destroy(slot, "CTamrin::ReleaseTamrin: ");
                inList = true;
                break;
            }
        }
        if (!inList)
        {
            ProxyReportError("CTamrin::ReleaseTamrin(): Tamrin not in my list!");
            delete tamrin;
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
    ClearOldest();
}

void CTamrin::ClearOldest()
{
    std::lock_guard<std::recursive_mutex> lock(CTamrinList::Lock());
    const uint32_t now = TamrinNow();
    for (auto& slot : CTamrinList::List())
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
            Destroy(slot, "CTamrin::ClearOldest: Exception 2 ");
        }
    }
}

void CTamrin::CloseOldestFile(const CTamrin* except)
{
    std::lock_guard<std::recursive_mutex> lock(CTamrinList::Lock());
    const uint32_t before = s_OpenFileCount;
    ClearOldest();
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
