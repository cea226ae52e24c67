/*
 * Damps ripple that repeats with the mass unit by weighting the Fourier spectrum of each mass
 * segment. For every segment Filter points the calibrator at the segment start, lets
 * ResampleSegmentToMassGrid put the intensities on a uniform padded mass grid, transforms, weights
 * and transforms back, then interpolates the result at the original masses into y. The
 * calibrator's index offset is shared state that changes with each segment and is put back at the
 * end. A segment with a failed step keeps its input while the others are still filtered.
 */
#include "toolbox/filters/smoothing/ChemicalNoiseFourier.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/filters/smoothing/ChemicalNoiseSegments.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/numerics/Fft.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

namespace KORU::QOR
{

namespace
{

constexpr double kPi = 3.141592653589793;

} // namespace

void ResampleSegmentToMassGrid(const double* begin, const double* end, TransformatorPtr transformator,
                               bool subtractMean, int32_t oversampling, double& mean, std::vector<double>* grid,
                               std::vector<double>* values, TransformatorPtr& gridTransformator, uint32_t* status)
{
    WriteStatus(status, 1);
    // A null begin or an end not beyond it counts as 0 points and ends in the same refusal as a
    // single point.
    const size_t n = begin != nullptr && end > begin ? static_cast<size_t>(end - begin) : 0;
    // One point has no mass step; the grid would divide by zero.
    if (n < 2 || !transformator)
    {
        WriteStatus(status, kResampleTooFewPoints);
        return;
    }
    std::vector<double> ownGrid;
    std::vector<double> ownValues;
    // The work needs both vectors, so local ones stand in for an output the caller left null.
    std::vector<double>& g = grid != nullptr ? *grid : ownGrid;
    std::vector<double>& v = values != nullptr ? *values : ownValues;
    const size_t q = oversampling > 0 ? static_cast<size_t>(oversampling) : 1;
    const size_t m = n * q;
    const double m0 = transformator->IndexToMass(0);
    // Oversampling refines the step but keeps the first and last mass: 100 points with a factor of
    // 2 become 200 grid points, 199 steps apart from end to end.
    const double dm = (transformator->IndexToMass(static_cast<int32_t>(n - 1)) - m0) / static_cast<double>(m - 1);
    g.assign(m, 0.0);
    for (size_t i = 0; i < m; ++i)
    {
        g[i] = m0 + static_cast<double>(i) * dm;
    }
    std::vector<double> idx;
    transformator->MassesToDIndices(g, idx);
    std::vector<double> r(m, 0.0);
    double sum = 0.0;
    for (size_t i = 0; i < m && i < idx.size(); ++i)
    {
        r[i] = CHEMNOISE::InterpolateAt(begin, n, idx[i]);
        sum += r[i];
    }
    const size_t total = CHEMNOISE::PowerOfTwoAbove(2 * m);
    // Divided by the padded length, not by m: 100 points padded to 256 give sum / 256. The caller
    // gets this value even when it is not subtracted, and needs it to restore the level.
    mean = sum / static_cast<double>(total);
    // The grid runs on past the data at the same step, because Filter takes its span over the full
    // padded length. The data come first here and the zeros follow.
    g.resize(total);
    for (size_t i = m; i < total; ++i)
    {
        g[i] = m0 + static_cast<double>(i) * dm;
    }
    v.assign(total, 0.0);
    for (size_t i = 0; i < m; ++i)
    {
        v[i] = subtractMean ? r[i] - mean : r[i];
    }
    gridTransformator = CreateLinearCalibrationTransformator(CreateFunctionalLinearCalibrationConstants(m0, dm),
                                                             CreatePhysicalLinearCalibrationConstants());
}

CChemicalNoiseSmoothV3Imp::CChemicalNoiseSmoothV3Imp()
{
    m_pParameter = std::make_unique<CChemNoiseParameter>();
}

void CChemicalNoiseSmoothV3Imp::Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    const auto& parameter = dynamic_cast<const CChemNoiseParameter&>(*m_pParameter);
    CHEMNOISE::SRange range;
    if (!CHEMNOISE::Prepare(parameter, x, y, range, status))
    {
        return;
    }
    CCalibrator* calibrator = range.calibrator.get();
    const size_t n = y->size();
    uint32_t outcome = 1;
    const int32_t offset = calibrator->GetIndexOffset();
    for (size_t s = 0; s < range.segments; ++s)
    {
        // An earlier pass may have left its own offset in the calibrator, so the original one is
        // restored before the segment is determined.
        calibrator->SetIndexOffset(offset);
        size_t iLo = 0;
        size_t iHi = 0;
        if (!CHEMNOISE::Segment(range, s, n, iLo, iHi))
        {
            continue;
        }
        // Indices from 0 to iHi - iLo - 1 are used for this segment from here on, both in the
        // transformator and in IndexRangeToMasses.
        calibrator->SetIndexOffset(static_cast<int32_t>(iLo));
        const TransformatorPtr segment = Koru::WUN::Transformation::ToTransformator(*calibrator);
        double mean = 0.0;
        std::vector<double> grid;
        std::vector<double> values;
        TransformatorPtr gridTransformator;
        uint32_t step = 1;
        ResampleSegmentToMassGrid(y->data() + iLo, y->data() + iHi, segment, true, 1, mean, &grid, &values,
                                  gridTransformator, &step);
        CHEMNOISE::KeepFirstFailure(outcome, step);
        if (step != 1 || !gridTransformator)
        {
            continue;
        }
        const size_t total = values.size();
        CFFT<double, double> fft(1);
        std::vector<double> re;
        std::vector<double> im;
        fft.Forward(total, values, &re, &im, &step);
        CHEMNOISE::KeepFirstFailure(outcome, step);
        if (step != 1)
        {
            continue;
        }
        const double span = grid[total - 1] - grid[0];
        // k / span is close to the frequency in cycles per mass unit, and the sine is 0 at every
        // multiple of one half. With a span of 20, k = 10 and k = 20 vanish while k = 5 passes in
        // full. The fourth root keeps the notches narrow: a sine of 0.0001 still gives 0.1. An
        // unscaled transform pair would multiply the data by total, which the division offsets.
        for (size_t k = 0; k < total; ++k)
        {
            const double weight =
                std::sqrt(std::sqrt(std::fabs(std::sin(static_cast<double>(k) * 2.0 * kPi / span)))) /
                static_cast<double>(total);
            re[k] *= weight;
            im[k] *= weight;
        }
        fft.Backward(total, &re, &im, &values, &step);
        CHEMNOISE::KeepFirstFailure(outcome, step);
        if (step != 1 || values.size() < total)
        {
            continue;
        }
        // The weight at k = 0 is 0, so the constant part is gone after the transform and the level
        // comes back only through this mean.
        for (double& v : values)
        {
            v += mean;
        }
        std::vector<double> masses;
        calibrator->IndexRangeToMasses(0, static_cast<int32_t>(iHi - iLo - 1), masses);
        std::vector<double> positions;
        gridTransformator->MassesToDIndices(masses, positions);
        for (size_t i = 0; i < iHi - iLo && i < positions.size(); ++i)
        {
            const double f = positions[i];
            // Linear interpolation between two grid values: f = 10.25 takes 0.75 of values[10] and
            // 0.25 of values[11]. Points without both neighbours on the grid keep their intensity.
            const double k = std::trunc(f);
            if (!(k >= 0.0) || !(k + 1.0 < static_cast<double>(total)))
            {
                continue;
            }
            const auto kk = static_cast<size_t>(k);
            const double value = (k + 1.0 - f) * values[kk] + (f - k) * values[kk + 1];
            (*y)[iLo + i] = value < 0.0 ? 0.0 : value;
        }
    }
    // The loop can end with a segment's offset still set, so the original is put back once more.
    calibrator->SetIndexOffset(offset);
    WriteStatus(status, outcome);
}

} // namespace KORU::QOR
