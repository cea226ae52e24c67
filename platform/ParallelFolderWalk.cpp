#include "platform/ParallelFolderWalk.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/close_range.h>
#include <linux/magic.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <thread>
#include <unistd.h>

namespace KORU::PLATFORM
{

namespace
{

// Below this many sub-folders of the root, starting threads costs more than
// the serial walk takes.
constexpr size_t kMinimumFolders = 256;
// Sub-folders of the root handed to a thread at a time.
constexpr size_t kBatch = 64;
// Deeper trees are left to the serial walk, so that the threads' chains of
// open folders stay far below the limit of open descriptors.
constexpr int kMaximumDepth = 64;
constexpr size_t kBufferSize = 32768;

// Thread sanitizer models one descriptor table per process and would take
// two threads' descriptors of the same number for one: under it the
// threads share the process's table.
#if defined(__SANITIZE_THREAD__)
constexpr bool kOwnTables = false;
#else
constexpr bool kOwnTables = true;
#endif

// Set once a walk's thread could not take a descriptor table of its own
// (the kernel refused, or was out of memory once): later walks take fewer
// threads.
std::atomic<bool> g_SharedTables{!kOwnTables};


enum class EntryClass
{
    Skipped,
    Folder,
    NotFolder,
    Undecided
};

EntryClass Classify(int folder, const struct dirent64& entry)
{
    const char* name = entry.d_name;
    if (IsDotEntry(name))
    {
        return EntryClass::Skipped;
    }
    switch (entry.d_type)
    {
    case DT_DIR:
        return EntryClass::Folder;
    case DT_UNKNOWN:
        return EntryClass::Undecided;
    case DT_LNK:
    {
        // A link to a file counts as the file, as in the serial walk; a link
        // to a folder could lead back to a folder met before.
        struct stat st = {};
        return fstatat(folder, name, &st, 0) == 0 && S_ISDIR(st.st_mode) ? EntryClass::Undecided
                                                                         : EntryClass::NotFolder;
    }
    default:
        return EntryClass::NotFolder;
    }
}

// The position that ext4 gives the last entry of a folder read to its end
// without failure; no entry within a folder has it (the name hashes that
// make the positions skip it).
constexpr int64_t kExt4EndPosition = INT64_MAX;

// Reads the entries of the open folder to its end, handing each to visit;
// false when reading fails or visit returns false. On ext4 the position of
// the last entry read can already tell the end, which saves the read that
// would return nothing: a folder of a few files is read in one call.
template <typename Visit>
bool ReadEntries(int folder, bool endMarked, std::vector<char>& buffer, Visit&& visit)
{
    for (;;)
    {
        const ssize_t got = getdents64(folder, buffer.data(), buffer.size());
        if (got < 0)
        {
            return false;
        }
        if (got == 0)
        {
            return true;
        }
        int64_t position = 0;
        for (ssize_t offset = 0; offset < got;)
        {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + offset);
            offset += entry->d_reclen;
            position = entry->d_off;
            if (!visit(*entry))
            {
                return false;
            }
        }
        if (endMarked && position == kExt4EndPosition)
        {
            return true;
        }
    }
}

std::string Unescaped(std::string_view field)
{
    // Mount points escape blanks, tabs, line feeds and backslashes as
    // three octal digits.
    std::string text;
    for (size_t i = 0; i < field.size(); ++i)
    {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        field.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; }))
        {
            text.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                             (field[i + 3] - '0')));
            i += 3;
        }
        else
        {
            text.push_back(field[i]);
        }
    }
    return text;
}

// True when no file system is mounted anywhere strictly below the open
// folder; false also when that cannot be told. Without such a mount point a
// tree of real folders holds every folder once (folders have no hard
// links), so the walk needs no identities.
bool NoMountBelow(int folder)
{
    char link[64];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", folder);
    std::string path(PATH_MAX, '\0');
    const ssize_t length = readlink(link, path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size() || path[0] != '/')
    {
        return false;
    }
    path.resize(static_cast<size_t>(length));
    CFileHandle mounts(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    if (!mounts.IsOpen())
    {
        return false;
    }
    std::string text;
    char block[8192];
    for (;;)
    {
        const ssize_t got = read(mounts.Get(), block, sizeof(block));
        if (got < 0)
        {
            return false;
        }
        if (got == 0)
        {
            break;
        }
        text.append(block, static_cast<size_t>(got));
    }
    // Each line: mount id, parent id, device, root, mount point, ...
    std::string_view rest = text;
    while (!rest.empty())
    {
        const size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        for (int field = 0; field < 4; ++field)
        {
            const size_t blank = line.find(' ');
            if (blank == std::string_view::npos)
            {
                return false;
            }
            line.remove_prefix(blank + 1);
        }
        const std::string point = Unescaped(line.substr(0, line.find(' ')));
        const bool below = path == "/"
                               ? point.size() > 1 && point[0] == '/'
                               : point.size() > path.size() && point.compare(0, path.size(), path) == 0 &&
                                     point[path.size()] == '/';
        if (below)
        {
            return false;
        }
    }
    return true;
}

// What the threads share: the root's sub-folders as the listing finds
// them, handed out in batches.
class CQueue
{
public:
    // Adds sub-folders of the root found by the listing.
    void Add(std::vector<std::string>& names)
    {
        {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            for (auto& name : names)
            {
                m_Names.push_back(std::move(name));
            }
        }
        names.clear();
        m_Changed.notify_all();
    }

    void EndListing()
    {
        {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            m_Listed = true;
        }
        m_Changed.notify_all();
    }

    void Abandon()
    {
        {
            // Set under the lock, so that a thread about to wait in Take
            // cannot miss it.
            const std::lock_guard<std::mutex> lock(m_Mutex);
            m_Abandoned.store(true, std::memory_order_relaxed);
        }
        m_Changed.notify_all();
    }

    bool Abandoned() const { return m_Abandoned.load(std::memory_order_relaxed); }

    // The next batch; false when nothing is left or the walk was abandoned.
    bool Take(std::vector<std::string>& batch)
    {
        batch.clear();
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return Abandoned() || m_Listed || m_Next < m_Names.size(); });
        if (Abandoned())
        {
            return false;
        }
        const size_t end = std::min(m_Names.size(), m_Next + kBatch);
        for (; m_Next < end; ++m_Next)
        {
            batch.push_back(std::move(m_Names[m_Next]));
        }
        return !batch.empty();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<std::string> m_Names;
    size_t m_Next = 0;
    bool m_Listed = false;
    std::atomic<bool> m_Abandoned{false};
};

// One thread's share of the walk: whole subtrees below sub-folders of the
// root, and the folders found in them.
class CWorker
{
public:
    CWorker(const std::string& root, const std::string& upperName, int rootFolder,
            const FolderIdentity& rootIdentity, bool endMarked, CQueue& queue)
        : m_Root(root), m_UpperName(upperName), m_RootFolder(rootFolder), m_RootIdentity(rootIdentity),
          m_EndMarked(endMarked), m_Queue(queue), m_Buffer(kBufferSize)
    {
    }

    // Walks on a thread that the starter started. Where the starter has a
    // table of its own, the thread takes one too and opens the root again in
    // it (the walk's descriptor of the root lies in the caller's table);
    // otherwise it shares the process's table and its descriptor of the
    // root. Never throws.
    void RunStarted(bool starterOwnsTable) noexcept
    {
        if (!starterOwnsTable)
        {
            Run(m_RootFolder);
            return;
        }
        CFileHandle own;
        switch (TakePrivateDescriptorTable(m_Root, m_RootIdentity, own))
        {
        case PrivateTable::Refused:
            // Out of memory once: the thread walks on the starter's table.
            g_SharedTables.store(true, std::memory_order_relaxed);
            if (!own.IsOpen())
            {
                m_Queue.Abandon();
                return;
            }
            [[fallthrough]];
        case PrivateTable::Taken:
            Run(own.Get());
            return;
        case PrivateTable::Lost:
            // The root was moved since the walk opened it: the serial walk
            // that follows decides.
            m_Queue.Abandon();
            return;
        }
    }

    // Walks batches below the root, open as rootFolder in the calling
    // thread's table, until none is left; abandons the walk when a subtree
    // is undecided. Never throws.
    void Run(int rootFolder) noexcept
    {
        try
        {
            std::vector<std::string> batch;
            while (m_Queue.Take(batch))
            {
                for (const std::string& name : batch)
                {
                    if (m_Queue.Abandoned() ||
                        !Walk(rootFolder, name.c_str(), JoinChildPath(m_Root, name), 1))
                    {
                        m_Queue.Abandon();
                        return;
                    }
                }
            }
        }
        catch (...)
        {
            // Out of memory: the serial walk that follows meets it again.
            m_Queue.Abandon();
        }
    }

    std::vector<std::string>& Found() { return m_Found; }

private:
    bool Walk(int parent, const char* name, const std::string& path, int depth)
    {
        if (depth > kMaximumDepth)
        {
            return false;
        }
        // Without following links: an entry read as a folder that has become a
        // link since is undecided, not followed.
        const CFileHandle folder(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.IsOpen())
        {
            return false;
        }
        bool holds = false;
        std::vector<std::string> below;
        const bool read = ReadEntries(folder.Get(), m_EndMarked, m_Buffer,
                                      [&](const struct dirent64& entry)
                                      {
                                          switch (Classify(folder.Get(), entry))
                                          {
                                          case EntryClass::Skipped:
                                              return true;
                                          case EntryClass::Folder:
                                              below.emplace_back(entry.d_name);
                                              return true;
                                          case EntryClass::NotFolder:
                                              holds = holds || EqualsUpperCased(entry.d_name, m_UpperName);
                                              return true;
                                          case EntryClass::Undecided:
                                              return false;
                                          }
                                          return false;
                                      });
        if (!read)
        {
            return false;
        }
        if (holds)
        {
            m_Found.push_back(path);
        }
        for (const std::string& sub : below)
        {
            if (m_Queue.Abandoned() || !Walk(folder.Get(), sub.c_str(), JoinChildPath(path, sub), depth + 1))
            {
                return false;
            }
        }
        return true;
    }

    const std::string& m_Root;
    const std::string& m_UpperName;
    const int m_RootFolder;
    const FolderIdentity m_RootIdentity;
    const bool m_EndMarked;
    CQueue& m_Queue;
    std::vector<char> m_Buffer;
    std::vector<std::string> m_Found;
};

// The workers of a walk that the starter is to start, and the threads it
// started for them.
struct CStartBatch
{
    std::vector<CWorker*> workers;
    CQueue* queue = nullptr;
    std::vector<std::thread> threads;
    bool done = false;
};

// Starts the threads of every walk, from a thread of its own that lives as
// long as the process. A thread that takes a descriptor table of its own
// gets a copy of the first 64 entries of the table it shared, which the
// kernel closes again only within the call: taken from the process's table,
// a file that another thread closes in that moment would stay open, and
// its locks with it, until then. The starter takes an empty table of its
// own once, at the first walk, and opens nothing in it; the walk threads
// share that table until each takes its own, so what they copy holds
// nothing of the process's. Starting a thread takes a while, so the starter
// starts a walk's threads while the walk's caller goes on listing the root.
class CStarter
{
public:
    // The starter, started on first use; null when no thread could be
    // started for it.
    static CStarter* Get()
    {
        static std::once_flag registered;
        std::call_once(registered, [] { pthread_atfork(LockCreation, UnlockCreation, Forgotten); });
        const std::lock_guard<std::mutex> lock(CreationMutex());
        if (Instance() == nullptr)
        {
            // Never destroyed: it may wait for work until the process ends.
            auto* starter = new CStarter;
            try
            {
                std::thread(&CStarter::Loop, starter).detach();
            }
            catch (...)
            {
                delete starter;
                return nullptr;
            }
            Instance() = starter;
        }
        return Instance();
    }

    // Hands the batch to the starter; Wait tells when all its threads are
    // started (or starting one failed, when the walk is abandoned).
    void Post(CStartBatch& batch)
    {
        {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            m_Batches.push_back(&batch);
        }
        m_Changed.notify_all();
    }

    void Wait(CStartBatch& batch)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return batch.done; });
    }

private:
    CStarter() = default;

    static std::mutex& CreationMutex()
    {
        static std::mutex* mutex = new std::mutex;
        return *mutex;
    }
    static CStarter*& Instance()
    {
        static CStarter* instance = nullptr;
        return instance;
    }
    // A child process has no starter thread: it makes its own when it
    // walks. The parent's, with whatever state its lock was in, is left.
    static void LockCreation() { CreationMutex().lock(); }
    static void UnlockCreation() { CreationMutex().unlock(); }
    static void Forgotten()
    {
        Instance() = nullptr;
        CreationMutex().unlock();
    }

    void Loop() noexcept
    {
        const bool ownTable = kOwnTables && close_range(0, ~0u, CLOSE_RANGE_UNSHARE) == 0;
        if (!ownTable)
        {
            g_SharedTables.store(true, std::memory_order_relaxed);
        }
        for (;;)
        {
            CStartBatch* batch = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Changed.wait(lock, [&] { return !m_Batches.empty(); });
                batch = m_Batches.front();
                m_Batches.pop_front();
            }
            for (CWorker* worker : batch->workers)
            {
                try
                {
                    batch->threads.emplace_back([worker, ownTable] { worker->RunStarted(ownTable); });
                }
                catch (...)
                {
                    // Out of threads: the serial walk that follows does
                    // without them.
                    batch->queue->Abandon();
                    break;
                }
            }
            {
                const std::lock_guard<std::mutex> lock(m_Mutex);
                batch->done = true;
            }
            m_Changed.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<CStartBatch*> m_Batches;
};

// The threads of a walk; abandons the walk and joins them when it goes out
// of scope, so that none is left running or waiting, whatever happened.
class CThreads
{
public:
    explicit CThreads(CQueue& queue) : m_Queue(queue) { m_Batch.queue = &queue; }
    CThreads(const CThreads&) = delete;
    CThreads& operator=(const CThreads&) = delete;
    ~CThreads()
    {
        if (!m_Joined)
        {
            m_Queue.Abandon();
        }
        Join();
    }

    // Runs each of the workers on a thread of its own.
    void Start(const std::vector<CWorker*>& workers)
    {
        if (workers.empty())
        {
            return;
        }
        m_Starter = CStarter::Get();
        if (m_Starter == nullptr)
        {
            m_Queue.Abandon();
            return;
        }
        m_Batch.workers = workers;
        m_Starter->Post(m_Batch);
    }

    void Join()
    {
        if (m_Starter != nullptr)
        {
            m_Starter->Wait(m_Batch);
            m_Starter = nullptr;
        }
        for (std::thread& thread : m_Batch.threads)
        {
            thread.join();
        }
        m_Batch.threads.clear();
        m_Joined = true;
    }

private:
    CQueue& m_Queue;
    CStartBatch m_Batch;
    CStarter* m_Starter = nullptr;
    bool m_Joined = false;
};

// The walk; false, with folders unchanged, when it is undecided. Throws
// only when out of memory or out of threads (folders unchanged then too).
bool Walk(const std::string& root, const std::string& upperName, std::vector<std::string>& folders)
{
    const CFileHandle rootFolder(open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!rootFolder.IsOpen())
    {
        return false;
    }
    // The root is listed block by block while the threads already walk the
    // sub-folders it has given: a root of many folders takes as long to
    // list as a good part of the walk.
    std::vector<char> buffer(kBufferSize);
    std::vector<std::string> names;
    bool rootHolds = false;
    bool decided = true;
    bool listed = false;
    const auto readBlock = [&]
    {
        const ssize_t got = getdents64(rootFolder.Get(), buffer.data(), buffer.size());
        if (got <= 0)
        {
            decided = got == 0;
            listed = true;
            return;
        }
        for (ssize_t offset = 0; offset < got && decided;)
        {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + offset);
            offset += entry->d_reclen;
            switch (Classify(rootFolder.Get(), *entry))
            {
            case EntryClass::Skipped:
                break;
            case EntryClass::Folder:
                names.emplace_back(entry->d_name);
                break;
            case EntryClass::NotFolder:
                rootHolds = rootHolds || EqualsUpperCased(entry->d_name, upperName);
                break;
            case EntryClass::Undecided:
                decided = false;
                break;
            }
        }
    };
    while (decided && !listed && names.size() < kMinimumFolders)
    {
        readBlock();
    }
    if (!decided || names.size() < kMinimumFolders || !NoMountBelow(rootFolder.Get()))
    {
        return false;
    }

    // Without a mount point below the root, every folder of the tree lies
    // on the root's file system.
    struct statfs system = {};
    const bool endMarked = fstatfs(rootFolder.Get(), &system) == 0 && system.f_type == EXT4_SUPER_MAGIC;
    struct stat rootStatus = {};
    if (fstat(rootFolder.Get(), &rootStatus) != 0)
    {
        return false;
    }
    const FolderIdentity rootIdentity{static_cast<uint64_t>(rootStatus.st_dev),
                                      static_cast<uint64_t>(rootStatus.st_ino)};

    CQueue queue;
    queue.Add(names);
    const unsigned threads = FolderWalkThreadCount();
    std::vector<std::unique_ptr<CWorker>> workers;
    for (unsigned i = 0; i < threads; ++i)
    {
        workers.push_back(
            std::make_unique<CWorker>(root, upperName, rootFolder.Get(), rootIdentity, endMarked, queue));
    }
    {
        CThreads running(queue);
        // The calling thread lists the rest of the root, then walks as the
        // last of the workers.
        std::vector<CWorker*> others;
        for (size_t i = 1; i < workers.size(); ++i)
        {
            others.push_back(workers[i].get());
        }
        running.Start(others);
        while (decided && !listed && !queue.Abandoned())
        {
            readBlock();
            queue.Add(names);
        }
        if (!decided)
        {
            queue.Abandon();
        }
        queue.EndListing();
        workers[0]->Run(rootFolder.Get());
        running.Join();
    }
    if (queue.Abandoned())
    {
        return false;
    }
    // Room for all of them first, so that what follows cannot fail half
    // way and leave some folders appended.
    size_t total = rootHolds ? 1 : 0;
    for (const auto& worker : workers)
    {
        total += worker->Found().size();
    }
    folders.reserve(folders.size() + total);
    if (rootHolds)
    {
        folders.push_back(root);
    }
    for (const auto& worker : workers)
    {
        for (std::string& folder : worker->Found())
        {
            folders.push_back(std::move(folder));
        }
    }
    return true;
}

} // namespace

unsigned FolderWalkThreadCount()
{
    const unsigned limit = g_SharedTables.load(std::memory_order_relaxed) ? kMaximumSharedTableWalkThreads
                                                                          : kMaximumFolderWalkThreads;
    return std::clamp(std::thread::hardware_concurrency(), 1u, limit);
}

PrivateTable TakePrivateDescriptorTable(const std::string& path, const FolderIdentity& identity,
                                        CFileHandle& own) noexcept
{
    own.Close();
    // Unsharing while closing every descriptor: the new table keeps none
    // of the copies the kernel makes.
    const bool taken = close_range(0, ~0u, CLOSE_RANGE_UNSHARE) == 0;
    CFileHandle reopened(open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat found = {};
    if (!reopened.IsOpen() || fstat(reopened.Get(), &found) != 0 ||
        static_cast<uint64_t>(found.st_dev) != identity.device ||
        static_cast<uint64_t>(found.st_ino) != identity.inode)
    {
        return taken ? PrivateTable::Lost : PrivateTable::Refused;
    }
    own = std::move(reopened);
    return taken ? PrivateTable::Taken : PrivateTable::Refused;
}

bool CollectFoldersHoldingInParallel(const std::string& root, const std::string& upperName,
                                     std::vector<std::string>& folders)
{
    try
    {
        return Walk(root, upperName, folders);
    }
    catch (...)
    {
        // Out of memory or of threads: the serial walk that follows meets
        // the same shortage or does without threads.
        return false;
    }
}

} // namespace KORU::PLATFORM
