// The file "Calibrator.ami" of an analysis folder, read-only and held
// exclusively while it is open.
//
// Layout (integers little-endian):
//   int32 kind      1: text calibrators, 2: one organizer blob, else nothing
//   int32 count     the entry count of kind 1; present for every kind
//   kind 1: count entries, each int32 first key, int32 second key, int32
//           length n, then n bytes of calibrator text (up to the first zero
//           byte, or all n bytes when none is zero)
//   kind 2: uint32 length n, then n bytes of a typed binary stream
//
// The file's bytes are read once, when it is opened, and parsed through the
// foundation's memory stream; the file stays open, and locked, until Close.
// Every length is checked against the bytes left before any storage is
// allocated for it; a read that would run past the end fails.
#pragma once

#include "foundation/BinaryStream.h"
#include "platform/LowLevelFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCalibratorDataFile
{
public:
    static constexpr const char* FileName = "Calibrator.ami";
    static constexpr int32_t KindTextCalibrators = 1;
    static constexpr int32_t KindOrganizer = 2;

    CCalibratorDataFile() = default;
    CCalibratorDataFile(const CCalibratorDataFile&) = delete;
    CCalibratorDataFile& operator=(const CCalibratorDataFile&) = delete;
    // Closes the file.
    virtual ~CCalibratorDataFile();

    // Opens "Calibrator.ami" of the folder read-only and exclusively, then
    // reads the kind and the entry count. False when the file cannot be
    // opened (missing, held by another opener, no access) or read, or is too
    // short to hold the two header fields; the file is then closed again.
    bool Open(const std::string& folder);
    // The entry count of the header; false when the file is not open.
    bool GetEntryCount(int32_t& count) const;
    // Reads the next kind-1 entry. False, with the outputs unchanged, when
    // the file is not open, the entry is cut short, or its length is
    // negative or exceeds the bytes left.
    bool ReadEntry(int32_t& firstKey, int32_t& secondKey, std::string& text);
    // Reads the kind-2 blob. A length of 0 leaves bytes unchanged and gives
    // true. False, with bytes unchanged, when the file is not open, the
    // length field is cut short or the length exceeds the bytes left.
    bool ReadBlob(std::vector<uint8_t>& bytes);
    // Closes the file (nothing is written to it); always true.
    bool Close();

    int32_t GetKind() const { return m_Kind; }
    bool IsOpened() const { return m_bOpened; }
    // The full path of the file, set by Open.
    const std::string& GetPath() const { return m_Path; }
    // The bytes between the read position and the end of the file.
    uint64_t GetBytesLeft() const;

private:
    KORU::PLATFORM::COsFile m_File;
    std::vector<uint8_t> m_Content;
    std::unique_ptr<KORU::DRL::GENERIC::IHeapBinary> m_pReader;
    bool m_bOpened = false;
    int32_t m_EntryCount = 0;
    std::string m_Path;
    int32_t m_Kind = 0;
};
