// The MD5 message digest (RFC 1321) over byte buffers, memory blocks and
// whole files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace KORU::DRL::GENERIC
{

class CBinary;

class CMd5Digest
{
public:
    static constexpr int DigestSize = 16;

    CMd5Digest();
    // A copy gets its own context with the same state.
    CMd5Digest(const CMd5Digest& other);
    CMd5Digest& operator=(const CMd5Digest& other);
    ~CMd5Digest();

    // Starts a new message.
    void Reset();

    int GetDigestSize() const { return DigestSize; }

    // Feeds bytes; nothing for an empty buffer or a length of 0. A null data
    // pointer with a non-zero length throws CDrlSuppException code 2.
    void Update(const CBinary& data);
    void Update(const void* data, std::size_t length);

    // Feeds the whole file. Returns true only when the file was opened and
    // read to its end; otherwise (the file cannot be opened, or a read fails
    // part-way, as for a folder) returns false and the message is as it was
    // before the call.
    bool UpdateFromFile(const std::string& path);

    // The digest of what was fed so far. The running message is not closed:
    // feeding can go on, and a second call without feeding in between gives
    // the same digest.
    CBinary GetDigest() const;
    void GetDigest(unsigned char out[16]) const;

    // True when expected holds exactly the 16 bytes of GetDigest().
    bool Matches(const CBinary& expected) const;

    struct Context;

private:
    std::unique_ptr<Context> m_pContext;
};

} // namespace KORU::DRL::GENERIC
