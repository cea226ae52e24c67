// The worker behind CReadAhead: one thread that takes started reads in
// order, reads each with COsFile::ReadAt, and marks it done. Its state is
// guarded by one mutex; a read's own state is atomic, so that an owner
// whose read is done collects it without taking the lock.
#include "platform/ReadAhead.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace KORU::PLATFORM
{

class CReadAheadWorker
{
public:
    CReadAheadWorker() noexcept
    {
        try
        {
            m_Thread = std::thread([this] { Run(); });
        }
        catch (...)
        {
            // No thread: every read stays with its owner.
            m_bStopped = true;
        }
    }
    ~CReadAheadWorker()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bStopped = true;
            // Reads not begun go back to their owners; the one in progress
            // is finished before the thread ends.
            for (CReadAhead* read : m_Queue)
            {
                read->m_State.store(CReadAhead::EState::Idle, std::memory_order_relaxed);
            }
            m_Queue.clear();
        }
        m_Wake.notify_all();
        if (m_Thread.joinable())
        {
            m_Thread.join();
        }
    }
    CReadAheadWorker(const CReadAheadWorker&) = delete;
    CReadAheadWorker& operator=(const CReadAheadWorker&) = delete;

    static CReadAheadWorker& Instance()
    {
        static CReadAheadWorker worker;
        return worker;
    }

    void Queue(CReadAhead& read) noexcept
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_bStopped)
            {
                return;
            }
            try
            {
                m_Queue.push_back(&read);
            }
            catch (...)
            {
                return;
            }
            read.m_State.store(CReadAhead::EState::Queued, std::memory_order_relaxed);
        }
        m_Wake.notify_one();
    }

    // Takes a read back when the worker has not begun it (true), or waits
    // until it is done (false).
    bool TakeBackOrWait(CReadAhead& read) noexcept
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (read.m_State.load(std::memory_order_relaxed) == CReadAhead::EState::Queued)
        {
            m_Queue.erase(std::find(m_Queue.begin(), m_Queue.end(), &read));
            read.m_State.store(CReadAhead::EState::Idle, std::memory_order_relaxed);
            return true;
        }
        m_Finished.wait(
            lock,
            [&read] { return read.m_State.load(std::memory_order_acquire) != CReadAhead::EState::Running; });
        return read.m_State.load(std::memory_order_relaxed) == CReadAhead::EState::Idle;
    }

private:
    void Run() noexcept
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Wake.wait(lock, [this] { return m_bStopped || !m_Queue.empty(); });
            if (m_Queue.empty())
            {
                return;
            }
            CReadAhead* read = m_Queue.front();
            m_Queue.pop_front();
            read->m_State.store(CReadAhead::EState::Running, std::memory_order_relaxed);
            lock.unlock();
            uint64_t done = 0;
            const std::error_code error =
                read->m_pFile->ReadAt(read->m_Offset, read->m_pBuffer, read->m_Count, done);
            lock.lock();
            read->m_Error = error;
            read->m_Done = done;
            // The owner may collect and reuse the read at once: it is not
            // touched after this.
            read->m_State.store(CReadAhead::EState::Done, std::memory_order_release);
            m_Finished.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Finished;
    std::deque<CReadAhead*> m_Queue;
    bool m_bStopped = false;
    std::thread m_Thread;
};

void CReadAhead::Start(const COsFile& file, uint64_t offset, void* buffer, uint64_t count) noexcept
{
    Cancel();
    m_pFile = &file;
    m_Offset = offset;
    m_pBuffer = buffer;
    m_Count = count;
    m_Error.clear();
    m_Done = 0;
    CReadAheadWorker::Instance().Queue(*this);
}

bool CReadAhead::Collect(std::error_code& error, uint64_t& done) noexcept
{
    const EState state = m_State.load(std::memory_order_acquire);
    if (state == EState::Idle)
    {
        return false;
    }
    if (state != EState::Done && CReadAheadWorker::Instance().TakeBackOrWait(*this))
    {
        return false;
    }
    error = m_Error;
    done = m_Done;
    m_State.store(EState::Idle, std::memory_order_relaxed);
    return true;
}

void CReadAhead::Cancel() noexcept
{
    // A collect whose outcome nobody asks for: a read not begun is taken
    // back, one in progress waited for.
    std::error_code error;
    uint64_t done = 0;
    Collect(error, done);
}

} // namespace KORU::PLATFORM
