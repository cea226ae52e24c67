#include "toolbox/filters/smoothing/ChemicalNoiseFourier.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/filters/LinearCalibration.h"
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

// The smallest power of two above v (4v when 2v is one already, for v = 2m).
size_t PowerOfTwoAbove(size_t v)
{
    size_t n = 1;
    while (n <= v)
    {
        n *= 2;
    }
    return n;
}

void KeepFirstFailure(uint32_t& first, uint32_t status)
{
    if (first == 1 && status != 1)
    {
        first = status;
    }
}

} // namespace

void ResampleSegmentToMassGrid(const double* begin, const double* end, TransformatorPtr transformator,
                               bool subtractMean, int32_t oversampling, double& mean, std::vector<double>* grid,
                               std::vector<double>* values, TransformatorPtr& gridTransformator, uint32_t* status)
{
    WriteStatus(status, 1);
    const size_t n = begin != nullptr && end > begin ? static_cast<size_t>(end - begin) : 0;
    // One point has no mass step; the grid would divide by zero.
    if (n < 2 || !transformator)
    {
        WriteStatus(status, kResampleTooFewPoints);
        return;
    }
    std::vector<double> ownGrid;
    std::vector<double> ownValues;
    std::vector<double>& g = grid != nullptr ? *grid : ownGrid;
    std::vector<double>& v = values != nullptr ? *values : ownValues;
    const size_t q = oversampling > 0 ? static_cast<size_t>(oversampling) : 1;
    const size_t m = n * q;
    const double m0 = transformator->IndexToMass(0);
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
        size_t j = 0;
        if (idx[i] >= static_cast<double>(n))
        {
            j = n - 1;
        }
        else if (idx[i] > 0.0)
        {
            j = static_cast<size_t>(idx[i]);
        }
        const size_t j1 = std::min(j + 1, n - 1);
        const double frac = idx[i] - static_cast<double>(j);
        r[i] = (1.0 - frac) * begin[j] + frac * begin[j1];
        sum += r[i];
    }
    const size_t total = PowerOfTwoAbove(2 * m);
    mean = sum / static_cast<double>(total);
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
    WriteStatus(status, 1);
    const auto& parameter = dynamic_cast<const CChemNoiseParameter&>(*m_pParameter);
    std::unique_ptr<CCalibrator> calibrator;
    if (y == nullptr || y->empty() || x == nullptr || x->size() != y->size() ||
        !parameter.GetCalibrator(calibrator) || !calibrator)
    {
        WriteStatus(status, kSmoothingBadInput);
        return;
    }
    const size_t n = y->size();
    double start = x->front();
    double end = x->back();
    parameter.GetRangeStart(start);
    parameter.GetRangeEnd(end);
    if (!(end - start >= 12.0))
    {
        return;
    }
    uint32_t outcome = 1;
    const int32_t offset = calibrator->GetIndexOffset();
    const auto segments = static_cast<size_t>((end - start) / 10.0);
    for (size_t s = 0; s < segments; ++s)
    {
        calibrator->SetIndexOffset(offset);
        const double lo = start + 10.0 * static_cast<double>(s);
        const double hi = std::min(start + 10.0 * static_cast<double>(s + 1), end);
        const size_t iLo = calibrator->MassToIndex(lo);
        const size_t iHi = std::min<size_t>(n, calibrator->MassToIndex(hi));
        if (iHi <= iLo + 4)
        {
            continue;
        }
        calibrator->SetIndexOffset(static_cast<int32_t>(iLo));
        const TransformatorPtr segment = Koru::WUN::Transformation::ToTransformator(*calibrator);
        double mean = 0.0;
        std::vector<double> grid;
        std::vector<double> values;
        TransformatorPtr gridTransformator;
        uint32_t step = 1;
        ResampleSegmentToMassGrid(y->data() + iLo, y->data() + iHi, segment, true, 1, mean, &grid, &values,
                                  gridTransformator, &step);
        KeepFirstFailure(outcome, step);
        if (step != 1 || !gridTransformator)
        {
            continue;
        }
        const size_t total = values.size();
        CFFT<double, double> fft(1);
        std::vector<double> re;
        std::vector<double> im;
        fft.Forward(total, values, &re, &im, &step);
        KeepFirstFailure(outcome, step);
        if (step != 1)
        {
            continue;
        }
        const double span = grid[total - 1] - grid[0];
        for (size_t k = 0; k < total; ++k)
        {
            const double weight =
                std::sqrt(std::sqrt(std::fabs(std::sin(static_cast<double>(k) * 2.0 * kPi / span)))) /
                static_cast<double>(total);
            re[k] *= weight;
            im[k] *= weight;
        }
        fft.Backward(total, &re, &im, &values, &step);
        KeepFirstFailure(outcome, step);
        if (step != 1 || values.size() < total)
        {
            continue;
        }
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
    calibrator->SetIndexOffset(offset);
    WriteStatus(status, outcome);
}

} // namespace KORU::QOR
