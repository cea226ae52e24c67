// A search of a folder tree on several threads for the folders that
// directly hold a file of a given name, for trees of many folders (an
// analysis of a hundred thousand spectrum folders). Each folder costs an
// open relative to its parent, its entries read into one buffer (in one
// call on ext4, which marks the end of a folder; elsewhere one more read
// finds the end) and a close: no path is resolved again and no folder's
// status is queried.
//
// The walk follows real folders only. Whenever a walk that takes every
// folder's identity could decide otherwise than this walk, or must fail,
// it gives up and leaves the tree to such a serial walk: a symbolic link
// to a folder, an entry of unknown type, a file system mounted below the
// root (where one folder can be met twice) and any failure to open or list
// a folder (including a missing one).
#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KORU::PLATFORM
{

// The most threads a walk takes (fewer on a machine of fewer cores). Every
// folder costs an open and a close, and in a descriptor table that threads
// share both take the table's one lock: beyond about eight threads they
// wait for each other there more than they walk. So each thread that a
// walk starts first takes a descriptor table of its own
// (TakePrivateDescriptorTable), from the table of a starter thread that
// holds no descriptor of the process: the walk's threads never hold, even
// for a moment, a file that another thread closes, nor its locks (the
// starter takes its empty table once, when the first walk starts it). Once the
// kernel has refused a table, and under thread sanitizer, walks take at most
// kMaximumSharedTableWalkThreads.
inline constexpr unsigned kMaximumFolderWalkThreads = 16;
inline constexpr unsigned kMaximumSharedTableWalkThreads = 8;

// The number of threads, the calling one among them, that a walk takes
// now: the number of cores up to the limit above.
unsigned FolderWalkThreadCount();

// A folder's identity: the device and inode of its file system.
struct FolderIdentity
{
    uint64_t device = 0;
    uint64_t inode = 0;
};

// What TakePrivateDescriptorTable did.
enum class PrivateTable
{
    // The thread has a table of its own, and the folder open in it.
    Taken,
    // The kernel refused: the thread still shares its table, in which own
    // holds the folder (or nothing, when the path no longer opens it).
    Refused,
    // The thread has a table of its own, but the path no longer opens the
    // folder of that identity (it was moved or removed): own is empty.
    Lost
};

// Gives the calling thread a descriptor table of its own that holds no
// descriptor of the table it shared (not even the standard streams), then
// opens the folder at path (the empty path is the current folder) in it as
// own and checks that it is the folder of the identity. What the thread
// opens and closes from then on takes no lock that other threads take.
//
// The kernel first copies the first 64 entries of the shared table and
// closes the copies again within the call: a file that another thread
// closes in that moment stays open, and the locks on it with it, until the
// call returns. The walk's threads therefore take their tables from the
// table of a thread that holds nothing (see CollectFoldersHoldingInParallel).
// Only for a thread that its owner starts and ends itself and that writes
// nothing to the standard streams. Never throws.
PrivateTable TakePrivateDescriptorTable(const std::string& path, const FolderIdentity& identity,
                                        CFileHandle& own) noexcept;

// Appends to folders, in no particular order, every folder at or below
// root that directly holds an entry other than a folder (a symbolic link
// counts by what it names) whose name, upper-cased byte by byte with
// std::toupper, equals upperName. The root is opened at its path (the
// empty path is the current folder) and named root; a folder below is
// named parent + '/' + name, or parent + name when the parent's name ends
// in '/' (a backslash is a byte of a name like any other).
//
// Returns false and leaves folders unchanged when the walk does not decide
// (see above), and when the root holds too few sub-folders for threads to
// pay; the caller then walks the tree serially. Never throws; every thread
// started is joined before it returns.
bool CollectFoldersHoldingInParallel(const std::string& root, const std::string& upperName,
                                     std::vector<std::string>& folders);

} // namespace KORU::PLATFORM
