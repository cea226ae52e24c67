#include "foundation/StreamChecks.h"

#include "foundation/DrlException.h"

#include <string>

namespace KORU::DRL::GENERIC
{

std::optional<uint64_t> BytesLeft(const IBinaryBase& stream)
{
    if (const auto* ranAccess = dynamic_cast<const IRanAccessBinary*>(&stream))
    {
        const int64_t size = ranAccess->Size();
        const int64_t position = ranAccess->Tell();
        return position >= size ? 0 : static_cast<uint64_t>(size - position);
    }
    if (const auto* history = dynamic_cast<const IHistoryBinary*>(&stream))
    {
        const std::optional<uint64_t> wrapped = BytesLeft(history->m_Wrapped);
        if (!wrapped)
        {
            return std::nullopt;
        }
        return history->m_Filled - history->m_Position + *wrapped;
    }
    return std::nullopt;
}

uint64_t CheckCountFits(const IBinaryBase& stream, uint64_t count, uint64_t elementSize)
{
    if (count == 0)
    {
        return 0;
    }
    uint64_t bytes = 0;
    const bool overflow = __builtin_mul_overflow(count, elementSize, &bytes);
    const std::optional<uint64_t> left = BytesLeft(stream);
    if (overflow)
    {
        throw CDrlSuppException(21, "Trying to read " + std::to_string(count) + " elements of " +
                                        std::to_string(elementSize) + " bytes");
    }
    if (left)
    {
        if (bytes > *left)
        {
            const auto* ranAccess = dynamic_cast<const IRanAccessBinary*>(&stream);
            if (ranAccess != nullptr)
            {
                throw CDrlSuppException(21, "Trying to read " + std::to_string(bytes) +
                                                " bytes from buffer of size " +
                                                std::to_string(ranAccess->Size()) + " at offset " +
                                                std::to_string(ranAccess->Tell()));
            }
            throw CDrlSuppException(21, "Trying to read " + std::to_string(bytes) + " bytes, only " +
                                            std::to_string(*left) + " available");
        }
        return count;
    }
    const uint64_t perChunk =
        elementSize == 0 ? count : std::max<uint64_t>(1, UncheckedChunkBytes / elementSize);
    return std::min(count, perChunk);
}

} // namespace KORU::DRL::GENERIC
