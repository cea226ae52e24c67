// Helpers of the layout tests: a write device that collects the bytes of a
// block and counts the writes, and the content exception a call throws.
#pragma once

#include "QelTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/BlockSink.h"
#include "formats/qel/SpectrumBlocks.h"

#include <functional>

namespace KORU::OMRA::QEL::TEST
{

struct CCollectingDevice
{
    bool Write(const void* data, uint64_t count)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), p, p + count);
        ++m_Writes;
        return true;
    }
    std::vector<uint8_t> m_Bytes;
    int m_Writes = 0;
};

// The bytes Write(sink) of the block produces.
template <class Block> std::vector<uint8_t> Written(Block& block)
{
    CCollectingDevice device;
    block.Write(CBlockSink(device));
    return device.m_Bytes;
}

inline std::vector<uint8_t> Written(LineSpectrumBlock& record)
{
    CCollectingDevice device;
    WriteLineSpectrumBlock(CBlockSink(device), record);
    return device.m_Bytes;
}

inline std::vector<uint8_t> Written(ScanSpectrumBlock& record)
{
    CCollectingDevice device;
    WriteScanSpectrumBlock(CBlockSink(device), record);
    return device.m_Bytes;
}

// The code of the content exception the call throws (0 when none).
inline uint32_t ContentCode(const std::function<void()>& call, std::string* text = nullptr)
{
    try
    {
        call();
    }
    catch (const KORU::OMRA::COMRAContentException& e)
    {
        if (text != nullptr)
        {
            *text = e.GetText();
        }
        return e.GetCode();
    }
    return 0;
}

} // namespace KORU::OMRA::QEL::TEST
