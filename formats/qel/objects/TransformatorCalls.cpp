#include "formats/qel/objects/TransformatorCalls.h"

namespace KORU::OMRA::QEL
{

void ConvertIndicesToMasses(const CalibrationTransformatorPtr& transformator,
                            const std::vector<uint32_t>& indices, std::vector<double>& masses)
{
    transformator->IndicesToMasses(indices, masses);
}

void ConvertRawToMasses(const CalibrationTransformatorPtr& transformator, const std::vector<double>& raw,
                        std::vector<double>& masses)
{
    transformator->RawToMasses(raw, masses);
}

// The second conversion of raw-axis values is the one to fractional
// indices.
void ConvertRawToAlternate(const CalibrationTransformatorPtr& transformator, const std::vector<double>& raw,
                           std::vector<double>& out)
{
    transformator->RawToDIndices(raw, out);
}

namespace
{

const std::vector<double>& Widened(std::span<const float> raw)
{
    thread_local std::vector<double> widened;
    widened.assign(raw.begin(), raw.end());
    return widened;
}

} // namespace

void ConvertRawToMasses(const CalibrationTransformatorPtr& transformator, std::span<const float> raw,
                        std::vector<double>& masses)
{
    transformator->RawToMasses(Widened(raw), masses);
}

void ConvertRawToAlternate(const CalibrationTransformatorPtr& transformator, std::span<const float> raw,
                           std::vector<double>& out)
{
    transformator->RawToDIndices(Widened(raw), out);
}

// Values A of a line are widths on the raw axis; the transformator restates
// one at the line's mass as a width in mass.
double ConvertValueAtMass(const CalibrationTransformatorPtr& transformator, double mass, double value)
{
    return transformator->RawWidthToMassWidth(mass, value);
}

} // namespace KORU::OMRA::QEL
