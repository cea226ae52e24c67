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

#include <string>
#include <vector>

namespace KORU::PLATFORM
{

// The most threads a walk takes (fewer on a machine of fewer cores). Every
// folder costs an open and a close, and in a descriptor table that threads
// share both take the table's one lock: beyond about eight threads they
// wait for each other there more than they walk. So each thread that a
// walk starts first takes a descriptor table of its own
// (TakePrivateDescriptorTable). Once the kernel has refused that, and under
// thread sanitizer, walks take at most kMaximumSharedTableWalkThreads.
inline constexpr unsigned kMaximumFolderWalkThreads = 16;
inline constexpr unsigned kMaximumSharedTableWalkThreads = 8;

// The number of threads, the calling one among them, that a walk takes
// now: the number of cores up to the limit above.
unsigned FolderWalkThreadCount();

// Gives the calling thread a descriptor table of its own, in which only
// descriptors 0 to 2 (the standard streams) and keep stay open: copies
// that name the same open files as the process's. What the thread opens and closes from
// then on takes no lock that other threads take, and no other open file
// is kept open by the thread (a file that another thread closes meanwhile
// is closed, and the locks on it are released). Only for a thread that
// its owner starts and ends itself, never for a caller's thread. False,
// with the thread still sharing the process's table, where the kernel
// refuses. Never throws.
bool TakePrivateDescriptorTable(int keep) noexcept;

// Appends to folders, in no particular order, every folder at or below
// root that directly holds an entry other than a folder (a symbolic link
// counts by what it names) whose name, upper-cased byte by byte with
// std::toupper, equals upperName. The root is opened at its path (the
// empty path is the current folder) and named root; a folder below is
// named parent + '/' + name, or parent + name when the parent's name ends
// in '/' or '\'.
//
// Returns false and leaves folders unchanged when the walk does not decide
// (see above), and when the root holds too few sub-folders for threads to
// pay; the caller then walks the tree serially. Never throws; every thread
// started is joined before it returns.
bool CollectFoldersHoldingInParallel(const std::string& root, const std::string& upperName,
                                     std::vector<std::string>& folders);

} // namespace KORU::PLATFORM
