// One positioned read done on a background thread while its caller works on
// bytes it read before: a reader that walks a file front to back starts the
// read of its next window, processes the current one, and collects the
// next when it gets there, so that the kernel's copy of the file's bytes
// overlaps with the reader's own work.
//
// The reads of every CReadAhead in the process are served by one worker
// thread, started on the first Start. A read the worker has not begun when
// its owner collects it is taken back, and the owner reads itself: a busy
// worker never makes a reader wait longer than its own read would take.
//
// A CReadAhead is used by one thread at a time (its owner's lock); the
// buffer and the file must stay valid until the read is collected or
// cancelled, which the destructor does. Nothing here throws.
#pragma once

#include "platform/LowLevelFile.h"

#include <atomic>
#include <cstdint>
#include <system_error>

namespace KORU::PLATFORM
{

class CReadAhead
{
public:
    CReadAhead() noexcept = default;
    CReadAhead(const CReadAhead&) = delete;
    CReadAhead& operator=(const CReadAhead&) = delete;
    ~CReadAhead() { Cancel(); }

    // Starts reading up to count bytes at offset of file into buffer. A read
    // still outstanding is cancelled first.
    void Start(const COsFile& file, uint64_t offset, void* buffer, uint64_t count) noexcept;
    // Whether a read was started and is neither collected nor cancelled.
    bool IsPending() const noexcept { return m_State.load(std::memory_order_relaxed) != EState::Idle; }
    // The offset and length the outstanding read was started with.
    uint64_t Offset() const noexcept { return m_Offset; }
    uint64_t Count() const noexcept { return m_Count; }
    // Waits for the outstanding read and hands out its outcome as
    // COsFile::ReadAt does. False, with nothing read into the buffer, when
    // there is no read outstanding or the worker had not begun it (it is
    // taken back); the caller then reads for itself.
    bool Collect(std::error_code& error, uint64_t& done) noexcept;
    // Drops the outstanding read, waiting while the worker is in it: the
    // buffer may be reused or freed afterwards.
    void Cancel() noexcept;

private:
    friend class CReadAheadWorker;
    enum class EState : int
    {
        Idle,
        Queued,
        Running,
        Done
    };

    std::atomic<EState> m_State{EState::Idle};
    const COsFile* m_pFile = nullptr;
    uint64_t m_Offset = 0;
    void* m_pBuffer = nullptr;
    uint64_t m_Count = 0;
    // Set by the worker before it marks the read done.
    std::error_code m_Error;
    uint64_t m_Done = 0;
};

} // namespace KORU::PLATFORM
