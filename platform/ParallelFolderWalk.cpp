#include "platform/ParallelFolderWalk.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/close_range.h>
#include <linux/magic.h>
#include <memory>
#include <mutex>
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

// A thread of the walk takes a table of its own before it walks.
void WalkOnOwnTable(int rootFolder)
{
    if (kOwnTables && !TakePrivateDescriptorTable(rootFolder))
    {
        g_SharedTables.store(true, std::memory_order_relaxed);
    }
}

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
    CWorker(const std::string& root, const std::string& upperName, int rootFolder, bool endMarked,
            CQueue& queue)
        : m_Root(root), m_UpperName(upperName), m_RootFolder(rootFolder), m_EndMarked(endMarked),
          m_Queue(queue), m_Buffer(kBufferSize)
    {
    }

    // Walks batches until none is left; abandons the walk when a subtree is
    // undecided. Never throws.
    void Run() noexcept
    {
        try
        {
            std::vector<std::string> batch;
            while (m_Queue.Take(batch))
            {
                for (const std::string& name : batch)
                {
                    if (m_Queue.Abandoned() ||
                        !Walk(m_RootFolder, name.c_str(), JoinChildPath(m_Root, name), 1))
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
    int RootFolder() const { return m_RootFolder; }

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
    const bool m_EndMarked;
    CQueue& m_Queue;
    std::vector<char> m_Buffer;
    std::vector<std::string> m_Found;
};

// The threads of a walk; abandons the walk and joins them when it goes out
// of scope, so that none is left running or waiting, whatever happened.
// Starting a thread takes a while, so the first one starts the others
// before it walks, and the calling thread meanwhile goes on listing the root.
class CThreads
{
public:
    explicit CThreads(CQueue& queue) : m_Queue(queue) {}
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
        m_First = std::thread(
            [this, workers]
            {
                try
                {
                    for (size_t i = 1; i < workers.size(); ++i)
                    {
                        m_Others.emplace_back(
                            [worker = workers[i]]
                            {
                                WalkOnOwnTable(worker->RootFolder());
                                worker->Run();
                            });
                    }
                }
                catch (...)
                {
                    // Out of threads: the serial walk that follows does
                    // without them.
                    m_Queue.Abandon();
                }
                // Only once the others are started: threads started from a
                // thread share its table.
                WalkOnOwnTable(workers[0]->RootFolder());
                workers[0]->Run();
            });
    }

    void Join()
    {
        // The first thread has started all others once it ends.
        if (m_First.joinable())
        {
            m_First.join();
        }
        for (std::thread& thread : m_Others)
        {
            thread.join();
        }
        m_Others.clear();
        m_Joined = true;
    }

private:
    CQueue& m_Queue;
    std::thread m_First;
    std::vector<std::thread> m_Others;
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

    CQueue queue;
    queue.Add(names);
    const unsigned threads = FolderWalkThreadCount();
    std::vector<std::unique_ptr<CWorker>> workers;
    for (unsigned i = 0; i < threads; ++i)
    {
        workers.push_back(std::make_unique<CWorker>(root, upperName, rootFolder.Get(), endMarked, queue));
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
        workers[0]->Run();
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

bool TakePrivateDescriptorTable(int keep) noexcept
{
    if (keep < 0)
    {
        return false;
    }
    // One call copies the table and closes everything above keep in the
    // copy; the second closes the copies below keep other than 0 to 2. It
    // cannot fail: its range is valid and the table is the thread's own.
    const auto kept = static_cast<unsigned>(keep);
    if (close_range(kept + 1, ~0u, CLOSE_RANGE_UNSHARE) != 0)
    {
        return false;
    }
    if (kept > 3)
    {
        close_range(3, kept - 1, 0);
    }
    return true;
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
