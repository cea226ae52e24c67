// File access of the TORVE format: the names of its files, the exceptions
// its readers and writers raise, reading a whole parameter file, and the
// 32-bit little-endian data files "fid" and "1r". The file operations are
// those of foundation/RawDataFiles.h; here a failure becomes the format's
// exception.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KORU::OMRA::TORVE
{

inline constexpr const char* kAcqusName = "acqus";
inline constexpr const char* kProcsName = "procs";
inline constexpr const char* kFidName = "fid";
inline constexpr const char* kRealName = "1r";
inline constexpr const char* kProcessedFolderName = "pdata";

// Codes of the format's exceptions.
enum TorveErrorCode : uint32_t
{
    // AddSpectrum without spectrum parameters or without profile data.
    kErrorMissingSpectrumPart = 1,
    // A parameter value outside the 32-bit range.
    kErrorValueOutOfRange = 2,
    // A file that cannot be opened, read or written.
    kErrorFileAccess = 3,
    // A point count that is missing, not positive or larger than the data.
    kErrorPointCount = 4,
    // A data file that does not hold the values its point count asks for.
    kErrorDataSize = 5,
    // An intensity that no 32-bit data value can hold.
    kErrorIntensityRange = 6,
    // The spectrum's calibration gives no transformator.
    kErrorNoCalibration = 66
};

// The path of the file name in the folder, also when the entry carries the
// name in another case; folder/name when there is none.
std::string FileInFolder(const std::string& folder, const std::string& name);

// The whole content of the file; COMRAFileException code 3 with the path
// when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// The number of 32-bit values the data file holds (a trailing part of a
// value does not count); COMRAFileException code 3 when its size cannot be
// read.
uint64_t CountDataValues(const std::string& path);

// Reads the first count values of the data file into the storage values
// has (reused from call to call). The caller has checked count against
// CountDataValues; COMRAFileException code 3 when reading fails, values
// then unspecified.
void ReadDataValues(const std::string& path, uint64_t count, std::vector<int32_t>& values);

// Writes the values as the data file (little-endian, no header) and the
// text as a parameter file. Each is written beside its place and renamed
// into it once complete, so that a failed write leaves no partial file;
// COMRAFileException code 3 on failure.
void WriteDataFile(const std::string& path, const std::vector<int32_t>& values);
void WriteTextFile(const std::string& path, const std::string& text);

} // namespace KORU::OMRA::TORVE
