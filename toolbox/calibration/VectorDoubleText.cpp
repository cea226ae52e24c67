/*
 * Writes and reads a vector of doubles as tagged text, through streams or from a character buffer.
 * Both readers gather the elements in a local vector that replaces the caller's only once it is
 * complete.
 */
#include "toolbox/calibration/VectorDoubleText.h"

#include "platform/NumberText.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace KORU::QOR
{

namespace
{
constexpr const char* kVectorTag = "V1.0VectorDouble";
}

std::ostream& operator<<(std::ostream& os, const std::vector<double>& values)
{
    os << kVectorTag << " " << static_cast<uint64_t>(values.size()) << " ";
    os.precision(16);
    for (double v : values)
    {
        os << v << " ";
    }
    return os;
}

std::istream& operator>>(std::istream& is, std::vector<double>& values)
{
    std::string word;
    if (!(is >> word) || word != kVectorTag)
    {
        return is;
    }
    int32_t count = 0;
    if (!(is >> count))
    {
        return is;
    }
    if (count < 0)
    {
        // Extracting a negative number succeeds, so the failure has to be set by hand.
        is.setstate(std::ios::failbit);
        return is;
    }
    std::vector<double> read;
    for (int32_t i = 0; i < count; ++i)
    {
        double v = 0.0;
        if (!(is >> v))
        {
            return is;
        }
        read.push_back(v);
    }
    values = std::move(read);
    return is;
}

bool ParseVectorDouble(const char* buffer, const char*& end, std::vector<double>& values)
{
    if (buffer == nullptr)
    {
        return false;
    }
    const char* p = buffer;
    while (std::isspace(static_cast<unsigned char>(*p)))
    {
        ++p;
    }
    const size_t tagLength = std::strlen(kVectorTag);
    // The tag must be a whole word, so a longer word that merely begins with it is refused.
    if (std::strncmp(p, kVectorTag, tagLength) != 0 ||
        (p[tagLength] != '\0' && !std::isspace(static_cast<unsigned char>(p[tagLength]))))
    {
        return false;
    }
    p += tagLength;
    char* after = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would make a good
    // count look bad.
    errno = 0;
    const long count = std::strtol(p, &after, 10);
    // No digits, as after a bare tag, leave after equal to p. The upper limit matters where long
    // has 64 bits.
    if (after == p || errno == ERANGE || count < 0 || count > INT32_MAX)
    {
        return false;
    }
    p = after;
    std::vector<double> parsed;
    for (long i = 0; i < count; ++i)
    {
        const double v = KORU::PLATFORM::StrtodC(p, &after);
        if (after == p)
        {
            return false;
        }
        parsed.push_back(v);
        p = after;
    }
    values = std::move(parsed);
    end = p;
    return true;
}

} // namespace KORU::QOR
