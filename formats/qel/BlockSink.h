// Where a block layout writes its bytes: a low-level file, a CRC buffer or
// a caller's write device, behind one small type-erased handle, so that the
// layouts are written by the same code into every sink. Every write goes
// through the complete-write routine of the sink ("writing incomplete" on
// a short write).
#pragma once

#include "formats/qel/BlockView.h"
#include "formats/qel/QELUtil.h"

#include <cstdint>
#include <string>

namespace KORU::OMRA::QEL
{

class CBlockSink
{
public:
    template <class Sink>
    explicit CBlockSink(Sink& sink) : m_pSink(&sink), m_pWrite(&CBlockSink::Forward<Sink>)
    {
    }

    // Writes count bytes in one call; nothing for count 0.
    void Write(const void* data, uint64_t count) const
    {
        if (count != 0)
        {
            m_pWrite(m_pSink, data, count);
        }
    }
    void Write(const CBlockWriter& bytes) const { Write(bytes.Data(), bytes.Size()); }
    // A present text with its zero byte; an empty text is not written.
    void WriteText(const std::string& text) const
    {
        if (!text.empty())
        {
            Write(text.c_str(), text.size() + 1);
        }
    }

private:
    template <class Sink> static void Forward(void* sink, const void* data, uint64_t count)
    {
        WriteComplete(*static_cast<Sink*>(sink), data, count);
    }

    void* m_pSink;
    void (*m_pWrite)(void*, const void*, uint64_t);
};

} // namespace KORU::OMRA::QEL
