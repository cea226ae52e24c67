#include "toolbox/core/DumpFile.h"

#include "platform/FileSystem.h"
#include "platform/Random.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <iostream>
#include <limits>
#include <locale>
#include <mutex>
#include <set>
#include <streambuf>
#include <vector>

namespace KORU::QOR::UNSUPPORTED
{

namespace
{

namespace PF = KORU::PLATFORM;

constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();
constexpr size_t kBufferBytes = 1u << 16;
// A few names are tried for the temporary in case another writer made a
// file of the same name between the choice and the open.
constexpr int kTemporaryAttempts = 8;

std::atomic<uint64_t>& WriteLimit()
{
    static std::atomic<uint64_t> limit{kNoLimit};
    return limit;
}

} // namespace

DumpTargetState InspectDumpTarget(const std::string& target)
{
    PF::FileInfo info;
    const std::error_code error = PF::GetFileInfoNoFollow(target, info);
    if (error)
    {
        return PF::IsMissingError(error) ? DumpTargetState::Missing : DumpTargetState::Refused;
    }
    return info.kind == PF::EntryKind::RegularFile ? DumpTargetState::RegularFile : DumpTargetState::Refused;
}

namespace
{

// The temporary lies in the target's folder, so that the rename stays on
// one file system; its own short name keeps it within the name length
// limit whatever the length of the target's name.
std::string TemporaryName(const std::string& target, int attempt)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    uint64_t bits = 0;
    if (!PF::FillRandomBytes(&bits, sizeof(bits)))
    {
        // Without the random source a counter keeps the names apart within
        // the process; the create-new open keeps them apart from others.
        static std::atomic<uint64_t> counter{0};
        bits = counter.fetch_add(1) * uint64_t{0x9E3779B97F4A7C15} + static_cast<uint64_t>(attempt);
    }
    static const char kHex[] = "0123456789abcdef";
    std::string name = folder + ".~dump-";
    for (int shift = 60; shift >= 0; shift -= 4)
    {
        name += kHex[(bits >> shift) & 0xFu];
    }
    return name + ".tmp";
}

// The dump stream's conversion of reals: the text of printf's "%.*g" and
// "%.*f", as the stream's own conversion gives it, made with std::to_chars,
// which is several times faster. Widths, signs, upper case, forced points
// and the other notations go to the stream's own conversion.
class CRealConversion : public std::num_put<char>
{
protected:
    iter_type do_put(iter_type out, std::ios_base& stream, char_type fill, double value) const override
    {
        const std::ios_base::fmtflags flags = stream.flags();
        const std::ios_base::fmtflags field = flags & std::ios_base::floatfield;
        const std::streamsize precision = stream.precision();
        if (stream.width() != 0 ||
            (flags & (std::ios_base::showpos | std::ios_base::showpoint | std::ios_base::uppercase)) !=
                std::ios_base::fmtflags() ||
            (field != std::ios_base::fmtflags() && field != std::ios_base::fixed) || precision < 0 ||
            precision > kMaxPrecision)
        {
            return std::num_put<char>::do_put(out, stream, fill, value);
        }
        char text[kTextBytes];
        const std::to_chars_result done =
            std::to_chars(text, text + sizeof text, value,
                          field == std::ios_base::fixed ? std::chars_format::fixed : std::chars_format::general,
                          static_cast<int>(precision));
        if (done.ec != std::errc())
        {
            return std::num_put<char>::do_put(out, stream, fill, value);
        }
        return std::copy(text, done.ptr, out);
    }

private:
    // A fixed real of the largest magnitude has 309 digits before the point.
    static constexpr std::streamsize kMaxPrecision = 64;
    static constexpr size_t kTextBytes = 400;
};

} // namespace

// A stream buffer over the temporary file: collects the text in a block
// and hands full blocks to the file. Once a write fails it takes nothing
// more, so the stream turns bad.
class CDumpFile::CBuffer : public std::streambuf
{
public:
    CBuffer(PF::COsFile& file, uint64_t limit) : m_File(file), m_Block(kBufferBytes), m_nLimit(limit)
    {
        setp(m_Block.data(), m_Block.data() + m_Block.size());
    }

    bool Failed() const { return m_bFailed; }

    bool Flush()
    {
        if (m_bFailed)
        {
            return false;
        }
        const uint64_t pending = static_cast<uint64_t>(pptr() - pbase());
        uint64_t allowed = pending;
        if (m_nLimit != kNoLimit)
        {
            allowed = m_nWritten >= m_nLimit ? 0 : std::min(pending, m_nLimit - m_nWritten);
        }
        uint64_t done = 0;
        const std::error_code error = allowed > 0 ? m_File.Write(pbase(), allowed, done) : std::error_code();
        m_nWritten += done;
        if (error || done != pending)
        {
            m_bFailed = true;
            return false;
        }
        setp(m_Block.data(), m_Block.data() + m_Block.size());
        return true;
    }

protected:
    int_type overflow(int_type ch) override
    {
        if (!Flush())
        {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(ch, traits_type::eof()))
        {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }

    int sync() override { return Flush() ? 0 : -1; }

private:
    PF::COsFile& m_File;
    std::vector<char> m_Block;
    uint64_t m_nLimit;
    uint64_t m_nWritten = 0;
    bool m_bFailed = false;
};

CDumpFile::CDumpFile(std::string target) : m_Target(std::move(target))
{
    const DumpTargetState state = m_Target.empty() ? DumpTargetState::Refused : InspectDumpTarget(m_Target);
    if (state == DumpTargetState::Refused)
    {
        return;
    }
    m_bTargetExisted = state == DumpTargetState::RegularFile;
    PF::FileOpenOptions options;
    options.read = false;
    options.write = true;
    options.createNew = true;
    for (int attempt = 0; attempt < kTemporaryAttempts && !m_File.IsOpen(); ++attempt)
    {
        const std::string name = TemporaryName(m_Target, attempt);
        const std::error_code error = m_File.Open(name, options);
        if (!error)
        {
            m_Temporary = name;
        }
        else if (error != std::errc::file_exists)
        {
            break;
        }
    }
    if (!m_File.IsOpen())
    {
        return;
    }
    m_pBuffer = std::make_unique<CBuffer>(m_File, WriteLimit().load());
    m_pStream = std::make_unique<std::ostream>(m_pBuffer.get());
    m_pStream->imbue(std::locale(std::locale::classic(), new CRealConversion));
    m_bOpen = true;
}

CDumpFile::~CDumpFile()
{
    if (!m_bPublished)
    {
        Discard();
    }
}

void CDumpFile::Discard()
{
    m_File.Close();
    if (!m_Temporary.empty())
    {
        (void)PF::RemoveFileIfPresent(m_Temporary);
        m_Temporary.clear();
    }
    m_bOpen = false;
}

bool CDumpFile::CopyTargetContent()
{
    if (!m_bOpen)
    {
        return false;
    }
    PF::COsFile source;
    const std::error_code error = source.Open(m_Target, PF::FileOpenOptions{});
    if (error)
    {
        if (PF::IsMissingError(error))
        {
            return true;
        }
        m_pStream->setstate(std::ios::badbit);
        return false;
    }
    std::vector<char> chunk(kBufferBytes);
    for (;;)
    {
        uint64_t got = 0;
        if (source.Read(chunk.data(), chunk.size(), got))
        {
            m_pStream->setstate(std::ios::badbit);
            return false;
        }
        if (got == 0)
        {
            break;
        }
        m_pStream->write(chunk.data(), static_cast<std::streamsize>(got));
    }
    return static_cast<bool>(*m_pStream);
}

bool CDumpFile::Finish()
{
    if (!m_bOpen || m_bFinished)
    {
        return m_bOpen && m_bFinished;
    }
    m_pStream->flush();
    const bool written = static_cast<bool>(*m_pStream) && !m_pBuffer->Failed();
    const bool closed = m_File.Close();
    if (!written || !closed)
    {
        Discard();
        return false;
    }
    m_bFinished = true;
    return true;
}

bool CDumpFile::Publish()
{
    if (!m_bFinished || m_bPublished)
    {
        return m_bPublished;
    }
    const DumpTargetState state = InspectDumpTarget(m_Target);
    if (state == DumpTargetState::Refused || PF::MoveFileReplacing(m_Temporary, m_Target))
    {
        Discard();
        return false;
    }
    m_Temporary.clear();
    m_bPublished = true;
    if (state == DumpTargetState::RegularFile)
    {
        ReportDumpReplacement(m_Target);
    }
    return true;
}

int32_t WriteDumpFile(const std::string& target, const std::function<int32_t(std::ostream&)>& body)
{
    CDumpFile file(target);
    if (!file.IsOpen())
    {
        return kDumpFileFailed;
    }
    const int32_t status = body(file.Stream());
    return file.Commit() ? status : kDumpFileFailed;
}

int32_t WriteDumpFile(const char* target, const std::function<int32_t(std::ostream&)>& body)
{
    return target == nullptr ? kDumpFileFailed : WriteDumpFile(std::string(target), body);
}

void ReportDumpReplacement(const std::string& path)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    const std::lock_guard<std::mutex> lock(mutex);
    if (reported.insert(path).second)
    {
        std::cerr << "debug dump replaces " << path << '\n';
    }
}

void SetDumpWriteLimitForTesting(uint64_t bytes)
{
    WriteLimit().store(bytes);
}

void ClearDumpWriteLimitForTesting()
{
    WriteLimit().store(kNoLimit);
}

} // namespace KORU::QOR::UNSUPPORTED
