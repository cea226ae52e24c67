// The little-endian byte stream family of the foundation library.
//
// A reading stream (IBinaryBase) and a writing stream (OBinaryBase) each have a
// small virtual interface; the random-access variants add Tell, Seek and Size.
// Concrete streams work on a caller's memory block (IHeapBinary), on the byte
// buffer CBinary (CBinaryReader), on a growable byte vector (OHeapBinary,
// CBinary), on files (IFileBinary, OFileBinary) or over another reading stream
// with a rewindable history (IHistoryBinary).
//
// Every stream carries a storage-format flags word (StorageFlags) that the
// typed wire forms of TaggedRecord.h consult. Memory streams report failures
// through CDrlSuppException (codes 2, 20, 21, 24); file streams report
// std::ios_base::failure.
//
// Note for classes derived from a stream: inside such a class the member
// Read/Write hide the free typed Read/Write of TaggedRecord.h; use the
// operators << and >> there or qualify the free functions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <exception>
#include <optional>
#include <system_error>
#include <vector>

namespace KORU::DRL::GENERIC
{

// Bits of the storage-format flags word.
struct StorageFlags
{
    static constexpr uint32_t Length32 = 1;     // length and count fields are 32-bit (the default)
    static constexpr uint32_t Length64 = 2;     // length and count fields are 64-bit
    static constexpr uint32_t TupleTag = 4;     // pairs are preceded by the tag "Tuple_2"
    static constexpr uint32_t NoTupleTag = 8;   // pairs carry no tuple tag
    static constexpr uint32_t OptionalTag = 16; // optional values are preceded by the tag "Optional"
    static constexpr uint32_t Default = Length32;
};

// Origin of a Seek. Values other than these three are accepted by Seek and
// handled as each stream documents.
enum class SeekOrigin : int32_t
{
    Begin = 0,
    Current = 1,
    End = 2
};

// A count of all ones given to Skip: skip to the end.
inline constexpr uint64_t SkipToEnd = std::numeric_limits<uint64_t>::max();

// Virtual base of every stream: the storage-format flags word. A stream
// constructed as a complete object, also by copy construction, starts with
// StorageFlags::Default; assignment copies the word of the source.
class BinaryBase
{
public:
    BinaryBase() noexcept : m_StorageFlags(StorageFlags::Default) {}
    BinaryBase(const BinaryBase&) noexcept : m_StorageFlags(StorageFlags::Default) {}
    BinaryBase& operator=(const BinaryBase& other) noexcept
    {
        m_StorageFlags = other.m_StorageFlags;
        return *this;
    }
    virtual ~BinaryBase() = default;

    uint32_t GetStorageFlags() const noexcept { return m_StorageFlags; }
    void SetStorageFlags(uint32_t flags) noexcept { m_StorageFlags = flags; }

private:
    uint32_t m_StorageFlags;
};

// Saves the flags word of a stream and puts it back on destruction, also when
// the scope is left by an exception.
class CStorageFlagsSaver
{
public:
    explicit CStorageFlagsSaver(BinaryBase& stream) noexcept
        : m_Stream(stream), m_Saved(stream.GetStorageFlags())
    {
    }
    ~CStorageFlagsSaver() { m_Stream.SetStorageFlags(m_Saved); }
    CStorageFlagsSaver(const CStorageFlagsSaver&) = delete;
    CStorageFlagsSaver& operator=(const CStorageFlagsSaver&) = delete;

    uint32_t GetSaved() const noexcept { return m_Saved; }

private:
    BinaryBase& m_Stream;
    uint32_t m_Saved;
};

// ---------------------------------------------------------------------------
// Reading streams
// ---------------------------------------------------------------------------

class IBinaryBase : public virtual BinaryBase
{
public:
    // Reads exactly count bytes or throws; a failed Read leaves the position.
    virtual void Read(void* buffer, uint64_t count) = 0;
    // Reads up to count bytes and returns how many were read.
    virtual uint64_t ReadSome(void* buffer, uint64_t count) = 0;
    // Skips count bytes, or to the end for SkipToEnd.
    virtual void Skip(uint64_t count) = 0;
    virtual bool AtEnd() const = 0;
    ~IBinaryBase() override = default;

protected:
    IBinaryBase() = default;
    IBinaryBase(const IBinaryBase&) = default;
    IBinaryBase& operator=(const IBinaryBase&) = default;
};

class IRanAccessBinary : public IBinaryBase
{
public:
    virtual int64_t Tell() const = 0;
    virtual void Seek(SeekOrigin origin, int64_t offset) = 0;
    virtual int64_t Size() const = 0;

protected:
    IRanAccessBinary() = default;
    IRanAccessBinary(const IRanAccessBinary&) = default;
    IRanAccessBinary& operator=(const IRanAccessBinary&) = default;
};

class OHeapBinary;
class CBinary;

// Bytes a reading stream can still deliver, when it can tell (defined with the
// count checks in StreamChecks.h).
std::optional<uint64_t> BytesLeft(const IBinaryBase& stream);

// Reads a memory block it does not own; the bytes must outlive the stream
// unchanged.
class IHeapBinary : public IRanAccessBinary
{
public:
    // A null data pointer is accepted only with size 0.
    IHeapBinary(const void* data, uint64_t size);
    explicit IHeapBinary(const OHeapBinary& buffer);
    // The stream does not own the bytes: a temporary buffer would vanish.
    explicit IHeapBinary(OHeapBinary&& buffer) = delete;
    IHeapBinary(const IHeapBinary&) = delete;
    IHeapBinary& operator=(const IHeapBinary&) = delete;
    ~IHeapBinary() override = default;

    void Read(void* buffer, uint64_t count) override;
    uint64_t ReadSome(void* buffer, uint64_t count) override;
    void Skip(uint64_t count) override;
    bool AtEnd() const override;
    int64_t Tell() const override;
    // End counts the offset backwards from the end; an origin outside the
    // three values changes nothing.
    void Seek(SeekOrigin origin, int64_t offset) override;
    int64_t Size() const override;

protected:
    const uint8_t* m_pData;
    uint64_t m_Size;
    uint64_t m_Position;
};

// Reads the bytes of a CBinary without copying them. A null target or an
// empty buffer makes Read throw code 2 (even for count 0) and ReadSome
// return 0.
class CBinaryReader : public IHeapBinary
{
public:
    explicit CBinaryReader(const CBinary& buffer);
    explicit CBinaryReader(CBinary&& buffer) = delete;

    void Read(void* buffer, uint64_t count) override;
    uint64_t ReadSome(void* buffer, uint64_t count) override;
};

// Reads through another reading stream (not owned) and can keep what it read
// in a history, so that the caller can go back with SetPosition. It takes the
// wrapped stream's flags word at construction and hands its own back on
// destruction.
class IHistoryBinary : public IBinaryBase
{
public:
    IHistoryBinary(IBinaryBase& wrapped, bool recording);
    IHistoryBinary(const IHistoryBinary&) = delete;
    IHistoryBinary& operator=(const IHistoryBinary&) = delete;
    ~IHistoryBinary() override;

    void Read(void* buffer, uint64_t count) override;
    uint64_t ReadSome(void* buffer, uint64_t count) override;
    void Skip(uint64_t count) override;
    bool AtEnd() const override;

    // Moves the position inside the history; beyond the filled part throws
    // code 24.
    void SetPosition(uint64_t position);
    uint64_t GetPosition() const noexcept { return m_Position; }
    void SetRecording(bool recording) noexcept { m_Recording = recording; }
    bool IsRecording() const noexcept { return m_Recording; }

private:
    // Appends up to count bytes of the wrapped stream to the history, in
    // bounded steps; returns how many arrived.
    uint64_t PullIntoHistory(uint64_t count);

    friend std::optional<uint64_t> BytesLeft(const IBinaryBase& stream);

    IBinaryBase& m_Wrapped;
    std::vector<uint8_t> m_History;
    bool m_Recording;
    uint64_t m_Position;
    uint64_t m_Filled;
};

// The system's reason that a file stream could not open its file, when the
// exception carries one (an error of the system category); empty otherwise.
std::error_code OpenRefusal(const std::exception& e);

// Open modes of the file streams.
struct FileMode
{
    static constexpr int32_t Append = 1;    // output: append to the file
    static constexpr int32_t Truncate = 2;  // output: create or truncate
    static constexpr int32_t Read = 3;      // input: positioned at the start
    static constexpr int32_t ReadAtEnd = 4; // input: positioned at the end
};

// Reads a file. Failures are std::ios_base::failure.
class IFileBinary : public IRanAccessBinary
{
public:
    // Mode FileMode::Read or FileMode::ReadAtEnd; any other mode throws
    // std::invalid_argument. A file that the system refuses to open throws
    // a failure that carries the system's reason (OpenRefusal).
    IFileBinary(const std::filesystem::path& path, int32_t mode);
    IFileBinary(const IFileBinary&) = delete;
    IFileBinary& operator=(const IFileBinary&) = delete;
    ~IFileBinary() override = default;

    void Read(void* buffer, uint64_t count) override;
    uint64_t ReadSome(void* buffer, uint64_t count) override;
    void Skip(uint64_t count) override;
    bool AtEnd() const override;
    int64_t Tell() const override;
    // End adds the offset to the end; an unknown origin is taken as Begin.
    void Seek(SeekOrigin origin, int64_t offset) override;
    // The size the file system reports for the path.
    int64_t Size() const override;
    // Hands the bytes written so far to the file; a failure throws.
    void Flush();

    const std::filesystem::path& GetPath() const noexcept { return m_Path; }

private:
    void CheckState() const;

    std::filesystem::path m_Path;
    mutable std::ifstream m_Stream;
};

// ---------------------------------------------------------------------------
// Writing streams
// ---------------------------------------------------------------------------

class OBinaryBase : public virtual BinaryBase
{
public:
    virtual void Write(const void* buffer, uint64_t count) = 0;
    ~OBinaryBase() override = default;

protected:
    OBinaryBase() = default;
    OBinaryBase(const OBinaryBase&) = default;
    OBinaryBase& operator=(const OBinaryBase&) = default;
};

class ORanAccessBinary : public OBinaryBase
{
public:
    virtual int64_t Tell() const = 0;
    virtual void Seek(SeekOrigin origin, int64_t offset) = 0;
    virtual int64_t Size() const = 0;

protected:
    ORanAccessBinary() = default;
    ORanAccessBinary(const ORanAccessBinary&) = default;
    ORanAccessBinary& operator=(const ORanAccessBinary&) = default;
};

// A growable byte vector that it owns, and the write position. Writing
// overwrites at the position and grows the vector as needed; the byte count
// never shrinks by writing.
class OHeapBinary : public ORanAccessBinary
{
public:
    OHeapBinary() noexcept : m_Position(0) {}
    // Copies the bytes and the write position (the flags word starts at the
    // default); assignment also copies the flags word.
    OHeapBinary(const OHeapBinary& other);
    OHeapBinary(OHeapBinary&& other) noexcept;
    OHeapBinary& operator=(const OHeapBinary& other);
    OHeapBinary& operator=(OHeapBinary&& other) noexcept;
    ~OHeapBinary() override = default;

    void Write(const void* buffer, uint64_t count) override;
    int64_t Tell() const override;
    // As IHeapBinary::Seek, with the byte count as size.
    void Seek(SeekOrigin origin, int64_t offset) override;
    int64_t Size() const override;

    // When the capacity is below n it becomes max(n, 2 * capacity + 8192).
    void Reserve(uint64_t n);
    // The byte count becomes n (new bytes 0); a position beyond n moves to n.
    void Resize(uint64_t n);
    // Frees the bytes and sets the position to 0.
    void Clear() noexcept;

    // The number of bytes held.
    uint64_t GetCount() const noexcept { return m_Data.size(); }
    bool IsEmpty() const noexcept { return m_Data.empty(); }
    // Pointer to the first byte, or null when empty.
    const uint8_t* Data() const noexcept { return m_Data.empty() ? nullptr : m_Data.data(); }
    uint8_t* Data() noexcept { return m_Data.empty() ? nullptr : m_Data.data(); }

protected:
    std::vector<uint8_t> m_Data;
    uint64_t m_Position;
};

// The byte-buffer value type of the system.
class CBinary : public OHeapBinary
{
public:
    CBinary() noexcept = default;
    CBinary(const CBinary& other) = default;
    CBinary(CBinary&& other) noexcept = default;
    CBinary& operator=(const CBinary& other) = default;
    CBinary& operator=(CBinary&& other) noexcept = default;
    ~CBinary() override = default;

    // Pointer to the first byte; an empty buffer throws code 20.
    const uint8_t* GetData() const;
    uint8_t* GetData();

    // Equal byte counts and equal bytes.
    bool operator==(const CBinary& other) const noexcept { return m_Data == other.m_Data; }
};

// Writes a file. Failures are std::ios_base::failure.
class OFileBinary : public ORanAccessBinary
{
public:
    // Mode FileMode::Append or FileMode::Truncate; any other mode throws
    // std::invalid_argument.
    OFileBinary(const std::filesystem::path& path, int32_t mode);
    OFileBinary(const OFileBinary&) = delete;
    OFileBinary& operator=(const OFileBinary&) = delete;
    ~OFileBinary() override = default;

    void Write(const void* buffer, uint64_t count) override;
    int64_t Tell() const override;
    // End adds the offset to the end; an unknown origin is taken as Begin.
    void Seek(SeekOrigin origin, int64_t offset) override;
    // The size the file system reports for the path, after the bytes written
    // so far have been handed to the file.
    int64_t Size() const override;
    // Hands the bytes written so far to the file; a failure throws.
    void Flush();

    const std::filesystem::path& GetPath() const noexcept { return m_Path; }

private:
    void CheckState() const;

    std::filesystem::path m_Path;
    mutable std::ofstream m_Stream;
};

} // namespace KORU::DRL::GENERIC
