// Readers of the trailing fields that older versions of the constants texts
// carry and that no longer exist: they are consumed and dropped. Internal
// to the calibration library.
#pragma once

#include "toolbox/calibration/ConstantsText.h"
#include "toolbox/calibration/VectorDoubleText.h"

#include <cstdint>
#include <istream>
#include <vector>

namespace KORU::QOR::ConstantsText
{

// Version 2: one vector form and two doubles. Version 1: four vector forms.
inline void SkipLegacyBlock(std::istream& is, int version)
{
    std::vector<double> legacy;
    if (version == 2)
    {
        double a = 0.0;
        double b = 0.0;
        is >> legacy >> a >> b;
    }
    else if (version == 1)
    {
        is >> legacy >> legacy >> legacy >> legacy;
    }
}

// A boolean and an integer that end the texts of versions 1 and 2.
inline void SkipLegacyTail(std::istream& is)
{
    bool flag = false;
    int32_t number = 0;
    ReadFlag(is, flag);
    ReadField(is, number);
}

// The end of a text of a class whose newest version is 3, after its
// fields: the stream must be good (versions 2 and 3); versions 1 and 2 then
// drop their legacy block and tail, version 2 checked again.
inline void FinishVersionedText(std::istream& is, int version)
{
    if (version != 1)
    {
        CheckStream(is);
    }
    if (version == 3)
    {
        return;
    }
    SkipLegacyBlock(is, version);
    SkipLegacyTail(is);
    if (version != 1)
    {
        CheckStream(is);
    }
}

// The version of a tag "V<n>.0C<name>" for n in 1..newest, else 0.
inline int TagVersion(const std::string& tag, const std::string& className, int newest)
{
    for (int version = 1; version <= newest; ++version)
    {
        // Appended piece by piece: g++ 12 at -O3 warns (falsely, -Wrestrict)
        // about a literal added to a temporary string.
        std::string expected = "V";
        expected.append(std::to_string(version)).append(".0C").append(className);
        if (tag == expected)
        {
            return version;
        }
    }
    return 0;
}

} // namespace KORU::QOR::ConstantsText
