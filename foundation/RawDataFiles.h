// Whole files of the folder data sets: text parameter files read whole,
// headerless little-endian value files ("fid", "1r" of a spectrum folder:
// 32-bit integers; binary spectra: doubles) counted and read with every
// count checked against the file, and files written beside their place and
// renamed into it once complete.
//
// Every operation reports a status and never throws: the TORVE format turns
// a failure into its own exception, the toolbox's readers into their status
// codes.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace KORU::DRL::GENERIC
{

enum class FileAccess
{
    Ok,
    // The file cannot be opened (missing, not a regular file, no right).
    CannotOpen,
    // The file opened but its content could not be read.
    CannotRead,
    // The file could not be written completely or not renamed into place.
    CannotWrite
};

struct CFileAccessResult
{
    FileAccess status = FileAccess::Ok;
    // What failed, with the reason, for messages and exceptions.
    std::string problem;
    // For a file that is there but that the system refused to open
    // (CannotOpen): the system's reason; empty otherwise.
    std::error_code refusal;

    bool Ok() const { return status == FileAccess::Ok; }
};

// The whole content of the file, less a UTF-8 byte-order mark at its start
// (so that the first line's key or number reads as written).
CFileAccessResult ReadTextFile(const std::string& path, std::string& text);

// The number of whole values of valueSize bytes the regular file at path
// holds (a trailing part of a value does not count).
CFileAccessResult CountFileValues(const std::string& path, uint64_t valueSize, uint64_t& count);

// Reads the first count values of the file, little-endian, replacing the
// content of values only when all were read. The caller has checked count
// against CountFileValues; a count beyond the file fails without
// allocating for it.
CFileAccessResult ReadFileValues(const std::string& path, uint64_t count, std::vector<int32_t>& values);
CFileAccessResult ReadFileValues(const std::string& path, uint64_t count, std::vector<double>& values);
// The same into the storage values has, which a caller reading file after
// file reuses; after a failure the content of values is unspecified.
CFileAccessResult ReadFileValuesInto(const std::string& path, uint64_t count, std::vector<int32_t>& values);

// Writes the bytes as the file at path: into path + ".partial" first, then
// renamed over path once complete. On any failure the partial file is
// removed and what stood at path is left as it was.
CFileAccessResult WriteFileReplacing(const std::string& path, const void* data, uint64_t size);
CFileAccessResult WriteFileReplacing(const std::string& path, const std::vector<int32_t>& values);

// The 32-bit data value of a real: rounded to the nearest integer, halves
// away from zero (-2.5 gives -3). False, with rounded untouched, when the
// value is not finite or its rounding lies outside the 32-bit range.
bool RoundToInt32(double value, int32_t& rounded);

} // namespace KORU::DRL::GENERIC
