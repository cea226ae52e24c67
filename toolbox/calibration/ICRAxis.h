// What the two FT-ICR calibrators share of their frequency axis and their
// binary state: the spacing of the N points over the bandwidth W from the
// axis start S, the test that an axis can carry its spacing, the alignment
// of the window onto two frequencies, and the 56-byte record of the ICR
// constants.
#pragma once

#include "toolbox/calibration/ICRCalibrationConstants.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CByteBufferReader;
class CByteBufferWriter;

namespace ICRAxis
{

// S: 0.0 in window mode 1, else the stored window start.
inline double WindowStart(const CICRCalibrationConstants& cc)
{
    return cc.lowFrequencyMode == 1 ? 0.0 : cc.lowFrequency;
}

// False when the bandwidth is 0 or not finite, or when there are fewer
// points than the spacing needs (two for W / (N - 1), one for W / N):
// the conversions would divide by zero.
bool Usable(const CICRCalibrationConstants& cc, bool spacedByNMinusOne);

// The frequency at axis position y = index + index offset + 1; index 0
// lies at the top of the window:
//     W / (N - 1) spacing   f = (N - y) W / (N - 1) + S
//     W / N spacing         f = (N - y + 1) W / N + S
double RawAtPosition(const CICRCalibrationConstants& cc, bool spacedByNMinusOne, double y);
// The inverse: index + index offset of a frequency.
double PositionOfRaw(const CICRCalibrationConstants& cc, bool spacedByNMinusOne, double f);

// Moves the window onto the frequencies u and v (in either order): outside
// window mode 1 the start moves up by whole steps W / N to the lower one,
// then the point count becomes the number of steps up to the higher one and
// W follows; the stored start is not changed. Returns the new point count;
// 0 with nothing changed when the axis or the values are unusable or no
// point would remain.
int32_t AlignWindow(CICRCalibrationConstants& cc, double u, double v);

// The indices of an index vector as signed positions (the bits of each
// element read as i32).
std::vector<double> SignedPositions(const std::vector<uint32_t>& indices);
// Every position truncated toward zero, saturating, into `out` (resized).
void Truncate(const std::vector<double>& positions, std::vector<int32_t>& out);

// The 56-byte record: model, A, B, C, root flag (u32), point count, window
// mode, window start, bandwidth.
void WriteRecord(CByteBufferWriter& writer, const CICRCalibrationConstants& cc);
// Reads a whole record (CQORBaseException 1106 before anything is stored
// when fewer than 56 bytes remain).
void ReadRecord(CByteBufferReader& reader, CICRCalibrationConstants& cc);

} // namespace ICRAxis
} // namespace KORU::QOR
