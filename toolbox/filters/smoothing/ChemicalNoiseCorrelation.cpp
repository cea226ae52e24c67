/*
 * Measures by Fourier correlation how well comb-like peak patterns match the spectrum at each mass
 * and subtracts a scaled share of the comb match. ResampleAndPad prepares the spectrum for both
 * correlation routines. Filter first runs the autocorrelation, whose value at lag 0 is the energy
 * that normalises the three model correlations that follow. It then maps each x to a lag index,
 * picks the points where the comb stands out and corrects y segment by segment. Without a positive
 * energy no model is correlated and y stays as it was.
 */
#include "toolbox/filters/smoothing/ChemicalNoiseCorrelation.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/CentralService.h"
#include "toolbox/filters/smoothing/ChemicalNoiseSegments.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/numerics/PeakProfiles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>

namespace KORU::QOR
{

namespace
{

// Full width at half maximum to standard deviation.
constexpr double kFwhmToSigma = 0.424661;

// The grid holds only the n data masses while series holds total values, so grid[i] belongs to
// series[total - n + i].
struct SPadded
{
    std::vector<double> series;
    std::vector<double> grid;
    double dm = 0.0;
    size_t total = 0;
};

// The padded series: zeros, then the resampled intensities less sum / N.
SPadded ResampleAndPad(const std::vector<double>& y, const TransformatorPtr& transformator)
{
    SPadded p;
    const size_t n = y.size();
    const double m0 = transformator->IndexToMass(0);
    // Needs at least two points, which Usable ensures before either caller gets here.
    p.dm = (transformator->IndexToMass(static_cast<int32_t>(n - 1)) - m0) / static_cast<double>(n - 1);
    p.grid.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        p.grid[i] = m0 + static_cast<double>(i) * p.dm;
    }
    // The grid is uniform in mass but the points of y need not be, so each grid mass is turned
    // into a fractional index and interpolated there. Grid points without an index stay 0.
    std::vector<double> idx;
    transformator->MassesToDIndices(p.grid, idx);
    std::vector<double> r(n, 0.0);
    double sum = 0.0;
    for (size_t i = 0; i < n && i < idx.size(); ++i)
    {
        r[i] = CHEMNOISE::InterpolateAt(y.data(), n, idx[i]);
        sum += r[i];
    }
    // At least n zeros stand before the data, so lags from -n to n - 1 do not wrap around in the
    // circular transform. For n = 1000 the total is 2048 and the data start at 1048.
    p.total = CHEMNOISE::PowerOfTwoAbove(2 * n);
    const size_t pad = p.total - n;
    p.series.assign(p.total, 0.0);
    for (size_t i = 0; i < n; ++i)
    {
        // Only the data part is shifted and the padding stays 0. With 1000 points in 2048 the
        // series therefore still sums to about 51 percent of the original sum.
        p.series[pad + i] = r[i] - sum / static_cast<double>(p.total);
    }
    return p;
}

// Writes the status only on failure, so the 1 set by the caller stands otherwise. The upper limit
// matters because n - 1 is cast to int32_t for IndexToMass.
bool Usable(const std::vector<double>& y, const TransformatorPtr& transformator, uint32_t* status)
{
    // One point has no mass step, and the count must fit the transforms.
    if (y.size() < 2 || y.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) || !transformator)
    {
        WriteStatus(status, kCorrelationBadInput);
        return false;
    }
    return true;
}

} // namespace

void ComputeMassAutocorrelation(CFFT<double, double>& fft, const std::vector<double>& y,
                                TransformatorPtr transformator, std::vector<double>* lags,
                                std::vector<double>* autocorrelation, std::vector<double>* normalised,
                                uint32_t* status)
{
    WriteStatus(status, 1);
    if (lags == nullptr || (autocorrelation == nullptr && normalised == nullptr))
    {
        WriteStatus(status, kCorrelationNoOutput);
        return;
    }
    if (!Usable(y, transformator, status))
    {
        return;
    }
    const size_t n = y.size();
    const SPadded p = ResampleAndPad(y, transformator);
    uint32_t step = 1;
    std::vector<double> re;
    std::vector<double> im;
    fft.Forward(p.total, p.series, &re, &im, &step);
    if (step != 1)
    {
        WriteStatus(status, step);
        return;
    }
    // The inverse transform of the squared magnitudes is the autocorrelation, so no lag needs its
    // own sum. The phase is dropped by clearing im.
    for (size_t k = 0; k < p.total; ++k)
    {
        re[k] = re[k] * re[k] + im[k] * im[k];
        im[k] = 0.0;
    }
    std::vector<double> b;
    fft.Backward(p.total, &re, &im, &b, &step);
    if (step != 1)
    {
        WriteStatus(status, step);
        return;
    }
    lags->resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        (*lags)[i] = static_cast<double>(i) * p.dm;
    }
    if (autocorrelation != nullptr)
    {
        autocorrelation->assign(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // Lags and raw values are already written here, so a zero spectrum still delivers them; only
    // the division by b[0] is left out.
    if (b[0] == 0.0)
    {
        WriteStatus(status, kCorrelationZeroEnergy);
        return;
    }
    if (normalised != nullptr)
    {
        normalised->resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            (*normalised)[i] = b[i] / b[0];
        }
    }
}

void ComputeModelCrossCorrelation(CFFT<double, double>& fft, const std::vector<double>& y,
                                  TransformatorPtr transformator, const std::vector<double>& positions,
                                  const std::vector<double>& heights, const std::vector<double>& widths,
                                  double energy, std::vector<double>* lags, std::vector<double>* raw,
                                  std::vector<double>* normalised, uint32_t* status)
{
    WriteStatus(status, 1);
    if (lags == nullptr || (raw == nullptr && normalised == nullptr))
    {
        WriteStatus(status, kCorrelationNoOutput);
        return;
    }
    if (!Usable(y, transformator, status))
    {
        return;
    }
    if (positions.size() != heights.size() || positions.size() != widths.size())
    {
        WriteStatus(status, kCorrelationBadInput);
        return;
    }
    // Written as a negation so that a NaN energy is refused together with zero and negative ones.
    if (!(energy > 0.0))
    {
        WriteStatus(status, kCorrelationZeroEnergy);
        return;
    }
    const size_t n = y.size();
    const SPadded p = ResampleAndPad(y, transformator);
    *lags = p.grid;
    uint32_t step = 1;
    std::vector<double> xre;
    std::vector<double> xim;
    fft.Forward(p.total, p.series, &xre, &xim, &step);
    if (step != 1)
    {
        WriteStatus(status, step);
        return;
    }
    std::vector<double> model(n, 0.0);
    // Full widths become standard deviations here: the width 0.1 that Filter passes gives a sigma
    // of about 0.0425.
    for (size_t k = 0; k < positions.size(); ++k)
    {
        AddGaussProfiles(p.grid.data(), model.data(), static_cast<uint32_t>(n), positions[k],
                         widths[k] * kFwhmToSigma, heights[k], true, 0);
    }
    double msum = 0.0;
    for (const double v : model)
    {
        msum += v;
    }
    const size_t pad = p.total - n;
    std::vector<double> padded(p.total, 0.0);
    for (size_t i = 0; i < n; ++i)
    {
        // The model gets the same padding and the same shift by its sum / N as the spectrum, so
        // equal indices in both series mean equal masses.
        padded[pad + i] = model[i] - msum / static_cast<double>(p.total);
    }
    std::vector<double> mre;
    std::vector<double> mim;
    fft.Forward(p.total, padded, &mre, &mim, &step);
    if (step != 1)
    {
        WriteStatus(status, step);
        return;
    }
    // The model's own autocorrelation at lag 0 is its energy, the second factor of the norm below.
    std::vector<double> pre(p.total);
    std::vector<double> pim(p.total, 0.0);
    for (size_t k = 0; k < p.total; ++k)
    {
        pre[k] = mre[k] * mre[k] + mim[k] * mim[k];
    }
    std::vector<double> a;
    fft.Backward(p.total, &pre, &pim, &a, &step);
    if (step != 1)
    {
        WriteStatus(status, step);
        return;
    }
    if (a[0] == 0.0)
    {
        WriteStatus(status, kCorrelationZeroEnergy);
        return;
    }
    std::vector<double> zre(p.total);
    std::vector<double> zim(p.total);
    // This is the conjugate of the model's transform times that of the spectrum. The order of the
    // factors fixes the sign: a positive lag means that the spectrum matches the model moved to
    // higher mass, and Filter relies on this when it adds lags to mid.
    for (size_t k = 0; k < p.total; ++k)
    {
        zre[k] = mre[k] * xre[k] + mim[k] * xim[k];
        zim[k] = mre[k] * xim[k] - mim[k] * xre[k];
    }
    std::vector<double> cc;
    fft.Backward(p.total, &zre, &zim, &cc, &step);
    if (step != 1)
    {
        WriteStatus(status, step);
        return;
    }
    // The transform keeps negative lags at its end. They are moved to the front so that lags rise
    // steadily: for n = 1000 and a total of 2048, output 0 is cc[1048] with lag -1000 and output
    // 1000 is cc[0] with lag 0.
    lags->resize(2 * n);
    for (size_t i = 0; i < n; ++i)
    {
        (*lags)[i] = (static_cast<double>(i) - static_cast<double>(n)) * p.dm;
        (*lags)[n + i] = static_cast<double>(i) * p.dm;
    }
    if (raw != nullptr)
    {
        raw->resize(2 * n);
        for (size_t i = 0; i < n; ++i)
        {
            (*raw)[i] = cc[p.total - n + i];
            (*raw)[n + i] = cc[i];
        }
        // The normalised values are computed from raw, so Filter passes a raw vector that it does
        // not read itself. A constant scale of the backward transform cancels, since cc, energy
        // and a[0] all carry it.
        if (normalised != nullptr)
        {
            const double norm = std::sqrt(energy * a[0]);
            normalised->resize(2 * n);
            for (size_t i = 0; i < 2 * n; ++i)
            {
                (*normalised)[i] = (*raw)[i] * (1.0 / norm);
            }
        }
    }
}

CChemicalNoiseSmoothV2Imp::CChemicalNoiseSmoothV2Imp()
{
    m_pParameter = std::make_unique<CChemNoiseParameter>();
}

void CChemicalNoiseSmoothV2Imp::Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    const auto& parameter = dynamic_cast<const CChemNoiseParameter&>(*m_pParameter);
    CHEMNOISE::SRange range;
    if (!CHEMNOISE::Prepare(parameter, x, y, range, status))
    {
        return;
    }
    const CCalibrator& calibrator = *range.calibrator;
    const size_t n = y->size();
    CFFT<double, double> fft(1);
    CCentralService service;
    uint32_t outcome = 1;
    uint32_t step = 1;
    std::vector<double> autoLags;
    std::vector<double> q;
    std::vector<double> qNorm;
    ComputeMassAutocorrelation(fft, *y, Koru::WUN::Transformation::ToTransformator(calibrator), &autoLags, &q,
                               &qNorm, &step);
    // A failure does not stop the run. If the autocorrelation failed, q is empty, the energy
    // becomes 0 and each model call refuses it, while outcome keeps the first status.
    CHEMNOISE::KeepFirstFailure(outcome, step);
    const double energy = q.empty() ? 0.0 : q[0];

    const double mid = (x->front() + x->back()) * 0.5;
    // Peaks sit one mass unit apart, starting at mid - count / 2: two peaks lie at mid - 1 and
    // mid, four run from mid - 2 to mid + 1, ten from mid - 5 to mid + 4. All patterns thus share
    // the peaks at mid - 1 and mid, which makes their values at one lag comparable.
    const auto pattern = [mid](size_t count) {
        std::vector<double> positions(count);
        for (size_t i = 0; i < count; ++i)
        {
            positions[i] = mid + static_cast<double>(i) - static_cast<double>(count) * 0.5;
        }
        return positions;
    };
    struct SModel
    {
        std::vector<double> positions;
        std::vector<double> heights;
        std::vector<double> correlation;
    };
    SModel models[3] = {{pattern(2), {1.0, 1.0}, {}},
                        {pattern(10), std::vector<double>(10, 1.0), {}},
                        {pattern(4), {1.0, 1.0, -1.0, -1.0}, {}}};
    std::vector<double> lags;
    std::vector<double> raw;
    for (SModel& model : models)
    {
        ComputeModelCrossCorrelation(fft, *y, Koru::WUN::Transformation::ToTransformator(calibrator),
                                     model.positions, model.heights,
                                     std::vector<double>(model.positions.size(), 0.1), energy, &lags, &raw,
                                     &model.correlation, &step);
        CHEMNOISE::KeepFirstFailure(outcome, step);
    }
    WriteStatus(status, outcome);
    if (lags.size() < 2)
    {
        return;
    }
    // The lag index nearest to x - mid.
    const double c0 = mid + lags[0];
    // With 1000 points and a step of 0.01, c0 is mid - 10. A point at mid + 1 then gets index
    // 1100, which is lag 1.
    const double c1 = lags[1] - lags[0];
    const std::vector<double>& w1 = models[0].correlation;
    const std::vector<double>& w2 = models[1].correlation;
    const std::vector<double>& w3 = models[2].correlation;
    // A model that failed leaves its correlation empty, so inside is 0, no point passes the range
    // test and y stays unchanged.
    const size_t inside = std::min({w1.size(), w2.size(), w3.size()});
    // The ratios are taken from this copy, so subtractions already made in y do not shift the
    // median of a later segment.
    const std::vector<double> input = *y;
    for (size_t s = 0; s < range.segments; ++s)
    {
        size_t iLo = 0;
        size_t iHi = 0;
        if (!CHEMNOISE::Segment(range, s, n, iLo, iHi))
        {
            continue;
        }
        std::vector<double> w(iHi - iLo, 0.0);
        std::vector<double> ratios;
        size_t combPoints = 0;
        for (size_t i = iLo; i < iHi; ++i)
        {
            const double position = std::trunc(((*x)[i] - c0) / c1 + 0.5);
            if (!(position >= 0.0) || !(position < static_cast<double>(inside)))
            {
                continue;
            }
            const auto k = static_cast<size_t>(position);
            w[i - iLo] = w2[k];
            // Peaks this narrow barely overlap, so the model energies stand about as 2 : 10 : 4,
            // and the factors are sqrt(10 / 2) and sqrt(10 / 4). Before normalisation the test
            // thus asks roughly for a comb sum above 5 times the pair sum and 2.5 times the step
            // sum. A lone pair of peaks gives comb and pair the same sum and fails.
            if (w2[k] > std::sqrt(5.0) * w1[k] && w2[k] > std::sqrt(2.5) * std::fabs(w3[k]))
            {
                ++combPoints;
                if (w2[k] > 0.0)
                {
                    ratios.push_back(input[i] / w2[k]);
                }
            }
        }
        if (combPoints == 0)
        {
            continue;
        }
        double p = 0.0;
        // The second condition above already forces w2 to be positive, so each comb point has
        // added one ratio and the list is not empty here.
        service.GetPercentile(ratios, static_cast<uint32_t>(ratios.size()), p, 0.5);
        // The scale comes from the comb points alone but is applied to every point of the segment
        // with a positive comb correlation. With p = 400 and w = 0.2 an intensity of 100 drops to
        // 20, and one of 50 becomes 0.
        for (size_t i = iLo; i < iHi; ++i)
        {
            if (w[i - iLo] > 0.0 && p > 0.0)
            {
                const double value = (*y)[i] - p * w[i - iLo];
                (*y)[i] = value < 0.0 ? 0.0 : value;
            }
        }
    }
}

} // namespace KORU::QOR
