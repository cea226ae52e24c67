// The status codes that the toolbox's stand-alone readers and loaders
// return as their result (signed 32-bit).
#pragma once

#include <cstdint>

namespace KORU::QOR::UNSUPPORTED::DataInputStatus
{

inline constexpr int32_t kSuccess = 1;
// A file cannot be opened or read, or a loader cannot load its data set.
inline constexpr int32_t kCannotRead = 303;
// A file of a folder data set, a coefficient file or a binary spectrum file
// cannot be opened, read or written, or the data set is not usable.
inline constexpr int32_t kDataSetFile = 202;
// The processing-parameter file of a folder data set cannot be rewritten.
inline constexpr int32_t kProcsNotRewritten = 203;
// The file holds no value that the reader reads (nothing, blanks or header
// lines alone), or its data is in a form that the reader does not read
// (the compressed data lines of JCAMP-DX).
inline constexpr int32_t kFormat = 304;
// A table without columns or with differing column counts.
inline constexpr int32_t kColumnCount = 0;

} // namespace KORU::QOR::UNSUPPORTED::DataInputStatus
