/*
 * Maps positions on an evenly spaced frequency axis to frequencies and back, narrows that axis to
 * a window, and moves the ICR constants to and from a fixed-size record. The functions keep no
 * state of their own. RawAtPosition and PositionOfRaw divide by the bandwidth or the point count
 * without testing them, so a caller has to ask Usable first, with the same spacing flag.
 */
#include "toolbox/calibration/ICRAxis.h"

#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/core/NumericCast.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR::ICRAxis
{

namespace
{

// The sum of the fields in WriteRecord: 4 + 3 * 8 + 3 * 4 + 2 * 8. A field added there has to be
// counted here and read at the same place in ReadRecord.
constexpr size_t kRecordLength = 56;

} // namespace

bool Usable(const CICRCalibrationConstants& cc, bool spacedByNMinusOne)
{
    const double w = cc.bandwidth;
    const int32_t minimum = spacedByNMinusOne ? 2 : 1;
    return w != 0.0 && std::isfinite(w) && cc.pointCount >= minimum;
}

double RawAtPosition(const CICRCalibrationConstants& cc, bool spacedByNMinusOne, double y)
{
    const double n = cc.pointCount;
    const double w = cc.bandwidth;
    // With N = 5, W = 100 and S = 0, y = 2 gives 75 in the first spacing and 80 in the second.
    return spacedByNMinusOne ? (n - y) * w / (n - 1.0) + WindowStart(cc)
                             : ((n - y) + 1.0) * w / n + WindowStart(cc);
}

double PositionOfRaw(const CICRCalibrationConstants& cc, bool spacedByNMinusOne, double f)
{
    const double n = cc.pointCount;
    const double w = cc.bandwidth;
    const double s = WindowStart(cc);
    // Yields y - 1: in the same example 75 comes back as 5 - 3 - 1 = 1 and 80 as 5 - 4 = 1.
    return spacedByNMinusOne ? n - ((f - s) / w) * (n - 1.0) - 1.0 : n - (f - s) * n / w;
}

int32_t AlignWindow(CICRCalibrationConstants& cc, double u, double v)
{
    const double w = cc.bandwidth;
    const double s = WindowStart(cc);
    const double step = cc.pointCount != 0 ? w / cc.pointCount : 0.0;
    if (step == 0.0 || !std::isfinite(step) || !std::isfinite(u) || !std::isfinite(v) || !std::isfinite(s))
    {
        return 0;
    }
    // A negative bandwidth makes the step negative as well, so the ends swap and the quotients
    // below still count steps forward.
    const double high = w > 0.0 ? std::max(u, v) : std::min(u, v);
    const double low = w > 0.0 ? std::min(u, v) : std::max(u, v);
    double start = s;
    if (cc.lowFrequencyMode != 1)
    {
        start = s + TruncateToInt32((low - s) / step + 1.0) * step;
    }
    // With N = 10, W = 100, S = 0 and the values 25 and 75, the start becomes 30 and n =
    // trunc(5.5) = 5, so W becomes 50.
    const int32_t n = TruncateToInt32((high - start) / step + 1.0);
    if (n < 1)
    {
        return 0;
    }
    cc.pointCount = n;
    // The step was taken from the old W and N, so W / N stays the same after the change.
    cc.bandwidth = n * step;
    return n;
}

std::vector<double> SignedPositions(const std::vector<uint32_t>& indices)
{
    std::vector<double> positions(indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
    {
        positions[i] = static_cast<double>(static_cast<int32_t>(indices[i]));
    }
    return positions;
}

void Truncate(const std::vector<double>& positions, std::vector<int32_t>& out)
{
    out.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        out[i] = TruncateToInt32(positions[i]);
    }
}

void WriteRecord(CByteBufferWriter& writer, const CICRCalibrationConstants& cc)
{
    writer.WriteI32(cc.option);
    writer.WriteDouble(cc.A);
    writer.WriteDouble(cc.B);
    writer.WriteDouble(cc.C);
    writer.WriteU32(cc.rootFlag ? 1u : 0u);
    writer.WriteI32(cc.pointCount);
    writer.WriteI32(cc.lowFrequencyMode);
    writer.WriteDouble(cc.lowFrequency);
    writer.WriteDouble(cc.bandwidth);
}

void ReadRecord(CByteBufferReader& reader, CICRCalibrationConstants& cc)
{
    // Checking the whole length up front keeps a short buffer from leaving cc half overwritten.
    reader.Require(kRecordLength);
    cc.option = reader.ReadI32();
    cc.A = reader.ReadDouble();
    cc.B = reader.ReadDouble();
    cc.C = reader.ReadDouble();
    cc.rootFlag = reader.ReadU32() != 0;
    cc.pointCount = reader.ReadI32();
    cc.lowFrequencyMode = reader.ReadI32();
    cc.lowFrequency = reader.ReadDouble();
    cc.bandwidth = reader.ReadDouble();
}

} // namespace KORU::QOR::ICRAxis
