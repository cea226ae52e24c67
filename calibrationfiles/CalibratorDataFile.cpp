/*
 * Loads the whole file into memory and serves its header, entries and blob from there through one
 * forward-moving reader. Open must succeed first; then either ReadEntry is called once per entry
 * or ReadBlob once, as the kind demands. The reader works on the bytes in m_Content, so the two
 * are set up and torn down together.
 */
#include "calibrationfiles/CalibratorDataFile.h"

#include "foundation/FileHelper.h"
#include "foundation/TaggedRecord.h"

namespace GENERIC = KORU::DRL::GENERIC;

namespace
{

constexpr uint64_t kHeaderBytes = 8;
// Three int32 fields: first key, second key and text length.
constexpr uint64_t kEntryHeadBytes = 12;
constexpr uint64_t kBlobHeadBytes = 4;

} // namespace

CCalibratorDataFile::~CCalibratorDataFile()
{
    Close();
}

bool CCalibratorDataFile::Open(const std::string& folder)
{
    // Makes the object reusable: an earlier file is released, and kind and count are reset so that
    // a failed Open does not leave old values behind.
    Close();
    m_Kind = 0;
    m_EntryCount = 0;
    m_Path = GENERIC::CFileHelper::Combine(folder, FileName);
    KORU::PLATFORM::FileOpenOptions options;
    options.read = true;
    options.exclusive = true;
    // The platform file calls return an error, so true means failure here and in the calls below.
    if (m_File.Open(m_Path, options))
    {
        return false;
    }
    uint64_t length = 0;
    uint64_t done = 0;
    std::vector<uint8_t> content;
    if (!m_File.GetLength(length) && length >= kHeaderBytes)
    {
        content.resize(static_cast<size_t>(length));
        if (m_File.Read(content.data(), content.size(), done))
        {
            done = 0;
        }
    }
    // A failed read has set done to 0 and ends here too. A file of exactly 8 bytes passes, with no
    // bytes left after its header.
    if (done < kHeaderBytes)
    {
        // Unreadable, or too short to say what it holds: treated like a file
        // of no known kind.
        Close();
        return false;
    }
    // Keeps only the bytes actually delivered, so a short read cannot pass off zero padding as
    // file content.
    content.resize(static_cast<size_t>(done));
    m_Content = std::move(content);
    // Created after the move, because it is given the address of m_Content's final buffer.
    m_pReader = std::make_unique<GENERIC::IHeapBinary>(m_Content.data(), m_Content.size());
    GENERIC::Read(*m_pReader, m_Kind);
    GENERIC::Read(*m_pReader, m_EntryCount);
    m_bOpened = true;
    return true;
}

bool CCalibratorDataFile::GetEntryCount(int32_t& count) const
{
    if (!m_bOpened)
    {
        return false;
    }
    count = m_EntryCount;
    return true;
}

bool CCalibratorDataFile::ReadEntry(int32_t& firstKey, int32_t& secondKey, std::string& text)
{
    if (!m_bOpened || !m_File.IsOpen() || GetBytesLeft() < kEntryHeadBytes)
    {
        return false;
    }
    int32_t first = 0;
    int32_t second = 0;
    int32_t length = 0;
    GENERIC::Read(*m_pReader, first);
    GENERIC::Read(*m_pReader, second);
    GENERIC::Read(*m_pReader, length);
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number. With 20
    // bytes left, the head takes 12, so a length of 8 is accepted and 9 is refused. The head stays
    // consumed on failure, so a further call would not start at an entry boundary.
    if (length < 0 || static_cast<uint64_t>(length) > GetBytesLeft())
    {
        return false;
    }
    std::string bytes;
    GENERIC::ReadRawBlock(*m_pReader, bytes, static_cast<uint64_t>(length));
    const size_t end = bytes.find('\0');
    if (end != std::string::npos)
    {
        bytes.resize(end);
    }
    // Outputs are assigned only after every check has passed.
    firstKey = first;
    secondKey = second;
    text = std::move(bytes);
    return true;
}

bool CCalibratorDataFile::ReadBlob(std::vector<uint8_t>& bytes)
{
    if (!m_bOpened || !m_File.IsOpen() || GetBytesLeft() < kBlobHeadBytes)
    {
        return false;
    }
    uint32_t length = 0;
    GENERIC::Read(*m_pReader, length);
    if (length == 0)
    {
        return true;
    }
    if (length > GetBytesLeft())
    {
        return false;
    }
    GENERIC::ReadRawBlock(*m_pReader, bytes, length);
    return true;
}

bool CCalibratorDataFile::Close()
{
    // The file is only ever opened for reading, so nothing is written back.
    m_pReader.reset();
    m_Content.clear();
    m_Content.shrink_to_fit();
    m_File.Close();
    m_bOpened = false;
    return true;
}

uint64_t CCalibratorDataFile::GetBytesLeft() const
{
    if (!m_pReader)
    {
        return 0;
    }
    return static_cast<uint64_t>(m_pReader->Size() - m_pReader->Tell());
}
