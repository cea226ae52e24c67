// Test support of the Tamrin container: a fixture writer that lays out
// container files byte by byte from the format's tables (independent of
// the container's own writer), a proxy that records the container's
// reports, a fake seconds clock and helpers for files in a scratch folder.
#pragma once

#include "formats/kez/container/Tamrin.h"
#include "foundation/Md5.h"
#include "platform/Clock.h"
#include "tests/support/ScratchDir.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

// Every container test program runs under AddressSanitizer with an
// allocation limit: a damaged file that makes the container allocate a
// size it claims fails the test. (Options given in ASAN_OPTIONS are added
// to these.) Weak, so that a program whose sources include this header
// more than once links.
extern "C" __attribute__((weak)) const char* __asan_default_options()
{
    return "max_allocation_size_mb=512";
}

namespace Tamrin::TEST
{

using Bytes = std::vector<uint8_t>;

inline void PutU32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

inline void SetU32(Bytes& out, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
    {
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline uint32_t GetU32(const Bytes& in, size_t at)
{
    return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
           static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

inline Bytes Md5Of(const Bytes& data)
{
    KORU::DRL::GENERIC::CMd5Digest md5;
    md5.Update(data.data(), data.size());
    unsigned char out[16];
    md5.GetDigest(out);
    return Bytes(out, out + 16);
}

inline Bytes Deflate(const Bytes& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 1) != Z_OK)
    {
        throw std::runtime_error("deflate failed");
    }
    out.resize(size);
    return out;
}

inline Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Bytes that do not shrink under deflate.
inline Bytes Incompressible(size_t n, uint32_t seed = 1)
{
    Bytes out(n);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return out;
}

struct FixtureKey
{
    bool present = false;
    uint32_t value = 0;
};

inline std::array<FixtureKey, 5> Keys(const std::vector<int64_t>& values)
{
    // -1 leaves a key empty.
    std::array<FixtureKey, 5> keys{};
    size_t i = 0;
    for (const int64_t v : values)
    {
        if (v >= 0)
        {
            keys[i] = FixtureKey{true, static_cast<uint32_t>(v)};
        }
        ++i;
    }
    return keys;
}

inline CKeys ProductKeys(const std::vector<int64_t>& values)
{
    CKeys keys = EmptyKeys();
    size_t i = 0;
    for (const int64_t v : values)
    {
        if (v >= 0)
        {
            keys[i] = CKey::Value(static_cast<uint32_t>(v));
        }
        ++i;
    }
    return keys;
}

struct FixtureBlock
{
    uint32_t type = 3;
    uint32_t flags = 0;
    std::array<FixtureKey, 5> keys{};
    Bytes content;
    // Store the deflated content (magic 0xDBDB0BFA).
    bool compressed = false;
    uint32_t reserve = 0;
    // Filled by Build: identifier and position of the header.
    uint32_t id = 0;
    uint32_t position = 0;
    // Store the digest with every byte inverted, as damage that the digest
    // check finds; the session digest is taken over the stored digests, so
    // that only this block is damaged.
    bool wrongDigest = false;
};

struct FixtureSession
{
    std::vector<FixtureBlock> blocks;
    uint32_t number = 0;
    // An unfinished session has length 0, directory offset 0, no directory
    // and no digest; it must be the last.
    bool finished = true;
    bool typedDirectory = false;
    // A finished session without directory and digest: its header's length
    // covers header and blocks, its directory offset is 0 (the container
    // rebuilds it by scanning).
    bool withoutDirectory = false;
    uint32_t nextWord = 0;
    // Filled by Build.
    uint32_t start = 0;
    uint32_t directoryId = 0;
    uint32_t directoryPosition = 0;
    Bytes digest;
};

// Lays out a container from the format's tables.
class CFixtureWriter
{
public:
    std::vector<FixtureSession> sessions;
    uint32_t firstId = 1;
    // Filled by Build.
    uint32_t idCounter = 0;

    FixtureSession& AddSession()
    {
        sessions.emplace_back();
        return sessions.back();
    }

    Bytes Build()
    {
        Bytes file;
        uint32_t id = firstId;
        for (const char c : std::string("Tamrin1.1"))
        {
            file.push_back(static_cast<uint8_t>(c));
        }
        file.push_back(0);
        PutU32(file, 0); // ID counter, set below
        PutU32(file, 0);
        Bytes sessionDigests;
        bool ended = false;
        for (FixtureSession& session : sessions)
        {
            session.start = static_cast<uint32_t>(file.size());
            PutU32(file, 0xEE000BFA);
            PutU32(file, 0);
            PutU32(file, 0);
            PutU32(file, session.number);
            PutU32(file, 0);
            PutU32(file, 0);
            PutU32(file, 0);
            Bytes blockDigests;
            for (FixtureBlock& block : session.blocks)
            {
                block.id = id++;
                block.position = static_cast<uint32_t>(file.size());
                const Bytes stored = block.compressed ? Deflate(block.content) : block.content;
                Bytes header;
                PutU32(header, block.compressed ? 0xDBDB0BFA : 0xDADA0BFA);
                PutU32(header, static_cast<uint32_t>(stored.size()));
                PutU32(header, block.reserve);
                PutU32(header, block.type);
                PutU32(header, block.id);
                PutU32(header, block.flags);
                uint32_t mask = 0;
                for (size_t k = 0; k < 5; ++k)
                {
                    mask |= block.keys[k].present ? 1u << k : 0u;
                }
                PutU32(header, mask);
                for (size_t k = 0; k < 5; ++k)
                {
                    PutU32(header, block.keys[k].present ? block.keys[k].value : 0);
                }
                Bytes digested = header;
                digested.insert(digested.end(), stored.begin(), stored.end());
                Bytes digest = Md5Of(digested);
                if (block.wrongDigest)
                {
                    for (uint8_t& b : digest)
                    {
                        b = static_cast<uint8_t>(~b);
                    }
                }
                file.insert(file.end(), digested.begin(), digested.end());
                file.insert(file.end(), digest.begin(), digest.end());
                file.insert(file.end(), block.reserve, 0x20);
                blockDigests.insert(blockDigests.end(), digest.begin(), digest.end());
            }
            if (!session.finished)
            {
                ended = true;
                break;
            }
            if (session.withoutDirectory)
            {
                session.digest = Md5Of(blockDigests);
                SetU32(file, session.start + 4, static_cast<uint32_t>(file.size()) - session.start);
                PutU32(file, session.nextWord);
                sessionDigests.insert(sessionDigests.end(), session.digest.begin(), session.digest.end());
                continue;
            }
            session.directoryId = id++;
            session.directoryPosition = static_cast<uint32_t>(file.size());
            const Bytes directory = DirectoryContent(session);
            Bytes header;
            PutU32(header, 0xDADA0BFA);
            PutU32(header, static_cast<uint32_t>(directory.size()));
            PutU32(header, 0);
            PutU32(header, 1);
            PutU32(header, session.directoryId);
            PutU32(header, 3);
            PutU32(header, 0);
            for (int k = 0; k < 5; ++k)
            {
                PutU32(header, 0);
            }
            Bytes digested = header;
            digested.insert(digested.end(), directory.begin(), directory.end());
            const Bytes directoryDigest = Md5Of(digested);
            file.insert(file.end(), digested.begin(), digested.end());
            file.insert(file.end(), directoryDigest.begin(), directoryDigest.end());
            session.digest = Md5Of(blockDigests);
            file.insert(file.end(), session.digest.begin(), session.digest.end());
            SetU32(file, session.start + 4, static_cast<uint32_t>(file.size()) - session.start);
            SetU32(file, session.start + 8, session.directoryPosition - session.start);
            PutU32(file, session.nextWord);
            sessionDigests.insert(sessionDigests.end(), session.digest.begin(), session.digest.end());
        }
        idCounter = id;
        SetU32(file, 10, id);
        if (!ended)
        {
            const Bytes checksum = Md5Of(sessionDigests);
            file.insert(file.end(), checksum.begin(), checksum.end());
        }
        return file;
    }

    static uint32_t PlannedSize(uint32_t s) { return s / 2 < 5000 ? s + 5000 : s + s / 2; }

private:
    Bytes DirectoryContent(const FixtureSession& session) const
    {
        Bytes out;
        // Tag of "CTamrin::CDirectory": the foundation's name hash.
        PutU32(out, KORU::DRL::GENERIC::CMagicNumber::Hash("CTamrin::CDirectory"));
        out.push_back(session.typedDirectory ? 2 : 3);
        out.push_back(0);
        out.push_back(session.typedDirectory ? 1 : 0);
        out.push_back(0);
        if (session.typedDirectory)
        {
            PutU32(out, 0xBFA00001);
        }
        PutU32(out, static_cast<uint32_t>(session.blocks.size()));
        for (const FixtureBlock& block : session.blocks)
        {
            PutU32(out, block.type);
            PutU32(out, block.position);
            PutU32(out, block.id);
            PutU32(out, block.flags);
            if (session.typedDirectory)
            {
                for (const FixtureKey& key : block.keys)
                {
                    out.push_back(key.present ? 0 : 1);
                    if (key.present)
                    {
                        PutU32(out, key.value);
                    }
                }
            }
            else
            {
                uint32_t emptyBits = 0;
                for (size_t k = 0; k < 5; ++k)
                {
                    emptyBits |= block.keys[k].present ? 0u : 1u << k;
                }
                PutU32(out, emptyBits);
                for (const FixtureKey& key : block.keys)
                {
                    PutU32(out, key.present ? key.value : 0);
                }
            }
            PutU32(out, static_cast<uint32_t>(block.compressed ? Deflate(block.content).size() : block.content.size()) +
                            block.reserve);
        }
        const uint32_t s = static_cast<uint32_t>(out.size());
        out.insert(out.end(), PlannedSize(s) - s, 0x20);
        return out;
    }
};

// A fixture of two sessions with blocks of several types, keys, a reserve
// and a compressed block.
inline CFixtureWriter StandardFixture()
{
    CFixtureWriter writer;
    FixtureSession& first = writer.AddSession();
    first.blocks.push_back({262, 0, Keys({7}), TextBytes("analysis record"), false, 0});
    first.blocks.push_back({316, 0, Keys({7, 1, 1}), TextBytes("summary one"), false, 4});
    Bytes repeated(3000, 'a');
    first.blocks.push_back({316, 0, Keys({7, 1, 2}), repeated, true, 0});
    FixtureSession& second = writer.AddSession();
    second.blocks.push_back({32, 0, Keys({5}), TextBytes("line quick"), false, 0});
    second.blocks.push_back({3, 1u << 27, Keys({}), TextBytes("marked"), false, 100});
    return writer;
}

inline Bytes ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string WriteFileBytes(const KORU::TEST::CScratchDir& dir, const std::string& name, const Bytes& bytes)
{
    return dir.Write(name, std::string(bytes.begin(), bytes.end()));
}

// Records what the container reports while it is installed.
class CRecordingProxy : public CNullFunctionProxy
{
public:
    CRecordingProxy() : m_pPrevious(SetFunctionProxy(this)) {}
    ~CRecordingProxy() override { SetFunctionProxy(m_pPrevious); }
    CRecordingProxy(const CRecordingProxy&) = delete;
    CRecordingProxy& operator=(const CRecordingProxy&) = delete;

    void ReportError(const CString& text) override { errors.push_back(text); }
    void ReportInfo(const CString& text) override { infos.push_back(text); }

    bool HasError(const std::string& part) const { return Contains(errors, part); }
    bool HasInfo(const std::string& part) const { return Contains(infos, part); }

    std::vector<std::string> errors;
    std::vector<std::string> infos;

private:
    static bool Contains(const std::vector<std::string>& texts, const std::string& part)
    {
        for (const auto& text : texts)
        {
            if (text.find(part) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }
    CFunctionProxyIF* m_pPrevious;
};

class CFakeClock : public KORU::PLATFORM::ISecondsClock
{
public:
    int64_t NowSeconds() override { return m_Now; }
    void Advance(int64_t seconds) { m_Now += seconds; }

private:
    int64_t m_Now = 1000000;
};

// Installs a fake clock for the life of the object.
class CScopedFakeClock
{
public:
    CScopedFakeClock() : m_Clock(std::make_shared<CFakeClock>()), m_Previous(KORU::PLATFORM::SetSecondsClock(m_Clock)) {}
    ~CScopedFakeClock() { KORU::PLATFORM::SetSecondsClock(m_Previous); }
    CScopedFakeClock(const CScopedFakeClock&) = delete;
    CScopedFakeClock& operator=(const CScopedFakeClock&) = delete;
    CFakeClock& operator*() { return *m_Clock; }
    CFakeClock* operator->() { return m_Clock.get(); }

private:
    std::shared_ptr<CFakeClock> m_Clock;
    std::shared_ptr<KORU::PLATFORM::ISecondsClock> m_Previous;
};

// Switches the open mode for the life of the object.
class CScopedOpenMode
{
public:
    explicit CScopedOpenMode(CTamrin::EOpenMode mode) : m_Previous(CTamrin::GetOpenMode()) { CTamrin::SetOpenMode(mode); }
    ~CScopedOpenMode() { CTamrin::SetOpenMode(m_Previous); }
    CScopedOpenMode(const CScopedOpenMode&) = delete;
    CScopedOpenMode& operator=(const CScopedOpenMode&) = delete;

private:
    CTamrin::EOpenMode m_Previous;
};

// A container acquired for the life of the object and released with
// destroy-now, as the KEZ reader does.
class CAcquired
{
public:
    CAcquired(const std::string& path, bool mustExist = true) : m_pTamrin(CTamrin::GetTamrin(path, mustExist)) {}
    ~CAcquired()
    {
        if (m_pTamrin != nullptr)
        {
            CTamrin::ReleaseTamrin(m_pTamrin, true, false);
        }
    }
    CAcquired(const CAcquired&) = delete;
    CAcquired& operator=(const CAcquired&) = delete;
    CTamrin* operator->() const { return m_pTamrin; }
    CTamrin& operator*() const { return *m_pTamrin; }
    CTamrin* Get() const { return m_pTamrin; }

private:
    CTamrin* m_pTamrin;
};

// The code of the container exception that fn raises, 0 when none, 1 for
// another exception.
template <class Fn> uint32_t CodeOf(Fn&& fn)
{
    try
    {
        fn();
    }
    catch (const CDSSException& e)
    {
        return e.GetCode() & ~0xFE00u;
    }
    catch (const std::exception&)
    {
        return 1;
    }
    return 0;
}

inline Bytes ContentOf(CTamrin& tamrin, uint32_t id, bool* ok = nullptr)
{
    uint32_t type = 0;
    uint32_t flags = 0;
    CKeys keys;
    CBinary content;
    tamrin.ReadDataBlock(id, type, flags, keys, content, ok);
    return Bytes(content.Data(), content.Data() + content.GetCount());
}

} // namespace Tamrin::TEST
