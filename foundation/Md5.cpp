/*
 * Computes MD5 digests over data that arrives in pieces of varying size. Initialise sets the
 * starting state, Feed counts the bits and passes each full 64-byte block to Transform, and
 * Finalise pads a copy of the context to produce the 16 bytes. Because only the copy is closed, a
 * digest can be taken at some point and more data added afterwards. The length of the partial
 * block in the buffer is not stored but derived from the bit count, so the two must change
 * together.
 */
#include "foundation/Md5.h"

#include "foundation/BinaryStream.h"
#include "foundation/DrlException.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace KORU::DRL::GENERIC
{

// A, B, C, D; the number of bits fed so far (low word first); the bytes of
// the block not yet transformed.
struct CMd5Digest::Context
{
    uint32_t state[4];
    uint32_t bits[2];
    unsigned char buffer[64];
};

namespace
{

// Bitwise choice: where a bit of x is set the result takes the bit of y, otherwise that of z.
constexpr uint32_t F(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & y) | (~x & z);
}
// The same choice with z as the selector: y where z is clear, x where it is set.
constexpr uint32_t G(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & z) | (y & ~z);
}
constexpr uint32_t H(uint32_t x, uint32_t y, uint32_t z)
{
    return x ^ y ^ z;
}
constexpr uint32_t I(uint32_t x, uint32_t y, uint32_t z)
{
    return y ^ (x | ~z);
}

// n must lie between 1 and 31, as a shift by 32 would be undefined; the step amounts used below
// run from 4 to 23.
constexpr uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// One step of a round: only a changes, while b, c and d are read. Fn is a template argument, so
// each round gets its own instantiation without a call through a pointer at run time.
template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t)
{
    a = b + RotateLeft(a + Fn(b, c, d) + x + t, s);
}

// Assembled byte by byte, so the result depends neither on the byte order of the machine nor on
// the alignment of p.
inline uint32_t LoadLittle32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void StoreLittle32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// The block transformation: four rounds of sixteen steps with the constants
// T[i] = floor(2^32 * |sin(i + 1)|).
void Transform(uint32_t state[4], const unsigned char block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLittle32(block + 4 * i);
    // The steps work on copies, as the old state is still needed for the additions at the end.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // Instead of moving values between the variables, each call rotates their roles: the word
    // written goes a, d, c, b and then a again. Every step needs the result of the one before, so
    // the order is fixed. This round takes the message words in sequence.
    Step<F>(a, b, c, d, x[0], 7, 0xd76aa478);
    Step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
    Step<F>(c, d, a, b, x[2], 17, 0x242070db);
    Step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
    Step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);
    Step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
    Step<F>(c, d, a, b, x[6], 17, 0xa8304613);
    Step<F>(b, c, d, a, x[7], 22, 0xfd469501);
    Step<F>(a, b, c, d, x[8], 7, 0x698098d8);
    Step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
    Step<F>(c, d, a, b, x[10], 17, 0xffff5bb1);
    Step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
    Step<F>(a, b, c, d, x[12], 7, 0x6b901122);
    Step<F>(d, a, b, c, x[13], 12, 0xfd987193);
    Step<F>(c, d, a, b, x[14], 17, 0xa679438e);
    Step<F>(b, c, d, a, x[15], 22, 0x49b40821);

    // The second round takes word (1 + 5 * i) mod 16 at its step i: 1, 6, 11, 0 and so on.
    Step<G>(a, b, c, d, x[1], 5, 0xf61e2562);
    Step<G>(d, a, b, c, x[6], 9, 0xc040b340);
    Step<G>(c, d, a, b, x[11], 14, 0x265e5a51);
    Step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    Step<G>(a, b, c, d, x[5], 5, 0xd62f105d);
    Step<G>(d, a, b, c, x[10], 9, 0x02441453);
    Step<G>(c, d, a, b, x[15], 14, 0xd8a1e681);
    Step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    Step<G>(a, b, c, d, x[9], 5, 0x21e1cde6);
    Step<G>(d, a, b, c, x[14], 9, 0xc33707d6);
    Step<G>(c, d, a, b, x[3], 14, 0xf4d50d87);
    Step<G>(b, c, d, a, x[8], 20, 0x455a14ed);
    Step<G>(a, b, c, d, x[13], 5, 0xa9e3e905);
    Step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8);
    Step<G>(c, d, a, b, x[7], 14, 0x676f02d9);
    Step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // Here the word is (5 + 3 * i) mod 16: 5, 8, 11, 14, 1.
    Step<H>(a, b, c, d, x[5], 4, 0xfffa3942);
    Step<H>(d, a, b, c, x[8], 11, 0x8771f681);
    Step<H>(c, d, a, b, x[11], 16, 0x6d9d6122);
    Step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
    Step<H>(a, b, c, d, x[1], 4, 0xa4beea44);
    Step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
    Step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);
    Step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
    Step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);
    Step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
    Step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);
    Step<H>(b, c, d, a, x[6], 23, 0x04881d05);
    Step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);
    Step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
    Step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8);
    Step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);

    // Here the word is 7 * i mod 16: 0, 7, 14, 5, 12.
    Step<I>(a, b, c, d, x[0], 6, 0xf4292244);
    Step<I>(d, a, b, c, x[7], 10, 0x432aff97);
    Step<I>(c, d, a, b, x[14], 15, 0xab9423a7);
    Step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
    Step<I>(a, b, c, d, x[12], 6, 0x655b59c3);
    Step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
    Step<I>(c, d, a, b, x[10], 15, 0xffeff47d);
    Step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
    Step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);
    Step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    Step<I>(c, d, a, b, x[6], 15, 0xa3014314);
    Step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
    Step<I>(a, b, c, d, x[4], 6, 0xf7537e82);
    Step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
    Step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    Step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void Initialise(CMd5Digest::Context& ctx)
{
    ctx.state[0] = 0x67452301;
    ctx.state[1] = 0xefcdab89;
    ctx.state[2] = 0x98badcfe;
    ctx.state[3] = 0x10325476;
    ctx.bits[0] = 0;
    ctx.bits[1] = 0;
    std::memset(ctx.buffer, 0, sizeof ctx.buffer);
}

void Feed(CMd5Digest::Context& ctx, const unsigned char* input, std::size_t length)
{
    // Bytes already waiting in the buffer, taken before the count is raised. With 560 bits
    // counted, that is 70 bytes, so index is 70 mod 64 = 6.
    std::size_t index = (ctx.bits[0] >> 3) & 0x3F;

    // Bit count modulo 2^64: 8 * length split into the part that lands in
    // the low word and the part that lands in the high word.
    const uint32_t lowAdd = static_cast<uint32_t>(length << 3);
    ctx.bits[0] += lowAdd;
    // An unsigned sum smaller than one of its addends has wrapped, so a carry goes into the high
    // word.
    if (ctx.bits[0] < lowAdd)
        ++ctx.bits[1];
    // The bits of 8 * length above the low 32: length >> 29 equals (length * 8) >> 32 without
    // losing the top bits to the multiplication.
    ctx.bits[1] += static_cast<uint32_t>(length >> 29);

    const std::size_t room = 64 - index;
    std::size_t i = 0;
    // With index 6 the room is 58: 58 bytes complete the buffered block, further whole blocks are
    // transformed straight from the input, and the rest is kept. An input shorter than the room is
    // only appended.
    if (length >= room)
    {
        std::memcpy(ctx.buffer + index, input, room);
        Transform(ctx.state, ctx.buffer);
        for (i = room; i + 63 < length; i += 64)
            Transform(ctx.state, input + i);
        index = 0;
    }
    // Fewer than 64 bytes are left here, and they fit behind index.
    if (i < length)
        std::memcpy(ctx.buffer + index, input + i, length - i);
}

// Closes a copy of the message: 0x80, zeros up to byte 56 of a block, the
// 64-bit bit count, and the state words as the digest.
void Finalise(CMd5Digest::Context ctx, unsigned char out[16])
{
    unsigned char length[8];
    // The length has to be saved before the padding is fed, since Feed counts the padding bits as
    // well.
    StoreLittle32(length, ctx.bits[0]);
    StoreLittle32(length + 4, ctx.bits[1]);

    static const unsigned char padding[64] = {0x80};
    const std::size_t index = (ctx.bits[0] >> 3) & 0x3F;
    // Leaves exactly eight bytes of a block for the length. An index of 10 takes 46 padding bytes;
    // an index of 56 has no room left for the length and takes 64, running into a further block.
    // At least one byte is added in each case, so the 0x80 is always present.
    const std::size_t padLength = index < 56 ? 56 - index : 120 - index;
    Feed(ctx, padding, padLength);
    Feed(ctx, length, 8);
    for (int i = 0; i < 4; ++i)
        StoreLittle32(out + 4 * i, ctx.state[i]);
}

// Files are read in large blocks; the digest does not depend on the size.
constexpr std::size_t kFileBlock = 1 << 20;

} // namespace

CMd5Digest::CMd5Digest() : m_pContext(std::make_unique<Context>())
{
    Initialise(*m_pContext);
}

// Copies the context itself, not the pointer, so both objects continue independently.
CMd5Digest::CMd5Digest(const CMd5Digest& other) : m_pContext(std::make_unique<Context>(*other.m_pContext)) {}

CMd5Digest& CMd5Digest::operator=(const CMd5Digest& other)
{
    if (this != &other)
        *m_pContext = *other.m_pContext;
    return *this;
}

CMd5Digest::~CMd5Digest() = default;

void CMd5Digest::Reset()
{
    Initialise(*m_pContext);
}

void CMd5Digest::Update(const void* data, std::size_t length)
{
    // Comes before the null test, so a null pointer with length 0 is accepted and changes nothing.
    if (length == 0)
        return;
    if (data == nullptr)
        throw CDrlSuppException(2, "CMd5Digest::Update");
    Feed(*m_pContext, static_cast<const unsigned char*>(data), length);
}

void CMd5Digest::Update(const CBinary& data)
{
    if (data.IsEmpty())
        return;
    Feed(*m_pContext, data.Data(), static_cast<std::size_t>(data.GetCount()));
}

bool CMd5Digest::UpdateFromFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;

    // Fed into a copy that replaces the running message only when the whole
    // file was read: a read error part-way must not pass for the digest of
    // the file.
    Context work = *m_pContext;
    std::vector<unsigned char> block(kFileBlock);
    bool complete = false;
    for (;;)
    {
        const std::size_t got = std::fread(block.data(), 1, block.size(), file);
        if (got > 0)
            Feed(work, block.data(), got);
        // A short read means end of file or an error. A file whose size is an exact multiple of
        // the block size ends with a read of 0 bytes.
        if (got < block.size())
        {
            // Must be asked before fclose, after which the stream may no longer be used.
            complete = std::feof(file) != 0 && std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    if (complete)
        *m_pContext = work;
    return complete;
}

void CMd5Digest::GetDigest(unsigned char out[16]) const
{
    if (out == nullptr)
        throw CDrlSuppException(2, "CMd5Digest::GetDigest");
    Finalise(*m_pContext, out);
}

CBinary CMd5Digest::GetDigest() const
{
    unsigned char digest[DigestSize];
    Finalise(*m_pContext, digest);
    CBinary result;
    result.Write(digest, sizeof digest);
    return result;
}

bool CMd5Digest::Matches(const CBinary& expected) const
{
    return GetDigest() == expected;
}

} // namespace KORU::DRL::GENERIC
