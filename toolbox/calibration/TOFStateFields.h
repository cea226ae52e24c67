// The constants of the time-of-flight state records, in record order: delay,
// timebase, c0, c1, c2 (the first-order TOF record, also inside the fragment
// and temperature-compensated records), and for the second generation c3
// and dm after them. Each is a little-endian double.
#pragma once

#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"

#include <array>
#include <cstddef>
#include <type_traits>

namespace KORU::QOR
{

template <class CC> constexpr auto TOFStateFields()
{
    constexpr std::array<double CC::*, 5> tof{&CC::delay, &CC::m_timebase, &CC::c0, &CC::c1, &CC::c2};
    if constexpr (std::is_same_v<CC, CTOF2CalibrationConstants>)
    {
        return std::array<double CC::*, 7>{tof[0], tof[1], tof[2], tof[3], tof[4], &CC::c3, &CC::dm};
    }
    else
    {
        return tof;
    }
}

// The size of the fields in the record.
template <class CC> constexpr size_t kTOFStateBytes = 8 * TOFStateFields<CC>().size();

template <class CC> void WriteTOFStateFields(CByteBufferWriter& writer, const CC& cc)
{
    for (double CC::*field : TOFStateFields<CC>())
    {
        writer.WriteDouble(cc.*field);
    }
}

// Reads the fields; the caller has checked that the record holds them.
template <class CC> void ReadTOFStateFields(CByteBufferReader& reader, CC& cc)
{
    for (double CC::*field : TOFStateFields<CC>())
    {
        cc.*field = reader.ReadDouble();
    }
}

} // namespace KORU::QOR
