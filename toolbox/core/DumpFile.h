// The one writer of the toolbox's debug dumps. A dump never writes into a
// file that stands at its target: it writes into a fresh temporary file
// beside the target, made with a create-new open (so no existing file is
// opened and no link is followed), checks every write and the close, and
// then renames the temporary onto the target in one step. Any failure
// removes the temporary and leaves what stood at the target untouched.
//
// A target that exists and is not a regular file (a folder, a link, a
// device) is refused. An existing regular file is replaced, but never
// silently: the first replacement of a path in a process writes
// "debug dump replaces <path>" to the standard error stream.
//
// The stream a dump writes to uses the classic locale and '\n' line ends;
// its precision starts at the stream default (6 significant digits,
// general notation).
#pragma once

#include "platform/LowLevelFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace KORU::QOR::UNSUPPORTED
{

// The statuses of the debug dumps.
inline constexpr int32_t kDumpNothingToWrite = 0;
inline constexpr int32_t kDumpWritten = 1;
inline constexpr int32_t kDumpSizesDiffer = 5;
inline constexpr int32_t kDumpFileFailed = 303;

class CDumpFile
{
public:
    // Checks the target and makes the temporary; IsOpen tells whether both
    // succeeded.
    explicit CDumpFile(std::string target);
    // Removes the temporary unless it was published.
    ~CDumpFile();
    CDumpFile(const CDumpFile&) = delete;
    CDumpFile& operator=(const CDumpFile&) = delete;

    bool IsOpen() const { return m_bOpen; }
    // A regular file stood at the target when the dump was opened.
    bool TargetExisted() const { return m_bTargetExisted; }
    const std::string& Target() const { return m_Target; }
    // The stream into the temporary. Once a write fails the stream is bad
    // and writes nothing more.
    std::ostream& Stream() { return *m_pStream; }

    // Writes the current content of the target (when a regular file stands
    // there) into the temporary, so that what the dump writes next follows
    // it. False when it cannot be read; the stream is then bad.
    bool CopyTargetContent();

    // Flushes and closes the temporary. False when the file was not open,
    // or a write or the close failed; the temporary is then removed.
    bool Finish();
    // Renames the finished temporary onto the target. False when the target
    // is no longer missing or a regular file, or the rename fails; the
    // temporary is then removed and the target left as it was.
    bool Publish();
    // Finish, then Publish.
    bool Commit() { return Finish() && Publish(); }

private:
    class CBuffer;

    void Discard();

    std::string m_Target;
    std::string m_Temporary;
    KORU::PLATFORM::COsFile m_File;
    std::unique_ptr<CBuffer> m_pBuffer;
    std::unique_ptr<std::ostream> m_pStream;
    bool m_bOpen = false;
    bool m_bTargetExisted = false;
    bool m_bFinished = false;
    bool m_bPublished = false;
};

// Writes one dump file through CDumpFile: body writes the content and
// returns the dump's status. The file is published whatever status the
// body returns (a dump keeps what it wrote before it found a size
// mismatch); the result is 303 when the file cannot be made, written or
// published, else the body's status. A null file name gives 303.
int32_t WriteDumpFile(const std::string& target, const std::function<int32_t(std::ostream&)>& body);
int32_t WriteDumpFile(const char* target, const std::function<int32_t(std::ostream&)>& body);

// What stands at a dump's target: nothing, a regular file (which a dump
// replaces, saying so), or anything else (a folder, a link, a device),
// which a dump refuses. The path is not followed when it is a link.
enum class DumpTargetState
{
    Missing,
    RegularFile,
    Refused
};
DumpTargetState InspectDumpTarget(const std::string& target);

// Writes "debug dump replaces <path>" to the standard error stream, the
// first time it is called for that path in the process. For writers that
// replace a file by other means than CDumpFile.
void ReportDumpReplacement(const std::string& path);

// For tests: every dump file made after this call fails its writes, as on
// a full disk, once it would hold more than this many bytes, until the
// limit is cleared.
void SetDumpWriteLimitForTesting(uint64_t bytes);
void ClearDumpWriteLimitForTesting();

} // namespace KORU::QOR::UNSUPPORTED
