/*
 * Replaces the intensities in y by their wavelet-denoised values. Filter first settles the
 * settings and the transform, then an x value for each intensity, then a noise profile at those x
 * values, since each stage feeds the next. The denoising runs on a copy and only the final swap
 * touches y, so an early return leaves it as it came.
 */
#include "toolbox/filters/smoothing/WaveletDenoising.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/filters/smoothing/wavelets/Wavelet.h"

#include <memory>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kConvexHullV2BaseLine = 21;

} // namespace

CWaveletDenoisingImp::CWaveletDenoisingImp()
{
    m_pParameter = std::make_unique<CWaveletDenoisingVerbatimParameter>();
}

void CWaveletDenoisingImp::Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    WriteStatus(status, 1);
    if (y == nullptr)
    {
        WriteStatus(status, kSmoothingMissingVector);
        return;
    }
    try
    {
        // A parameter of another type makes this reference cast throw, which ends in the catch
        // block with 1900.
        const auto& p = dynamic_cast<const CWaveletDenoisingVerbatimParameter&>(*m_pParameter);
        std::unique_ptr<CCalibrator> calibrator;
        if (!p.GetCalibrator(calibrator))
            calibrator.reset();
        uint32_t family = 2, mode = 0, shrinkage = 1, estimator = 0, guidance = 2, levels = 2;
        double factor = 1.0;
        p.GetWaveletType(family);
        p.GetPaddingMode(mode);
        p.GetShrinkage(shrinkage);
        p.GetNoiseEstimator(estimator);
        p.GetNoiseGuidance(guidance);
        p.GetLevels(levels);
        p.GetThresholdFactor(factor);
        const size_t n = y->size();
        // The cap follows the data length: for 1000 points a setting of 12 comes down to 10.
        levels = std::min(levels, CWavelet::LevelCap(n));

        uint32_t s = 0;
        const CWaveletTransform wavelet(family, s);
        if (s != 1)
        {
            WriteStatus(status, kWaveletDenoisingRefused);
            return;
        }
        std::vector<double> xs;
        // An x of another length counts as missing, because each intensity needs its own x.
        if (x != nullptr && x->size() == n)
            xs = *x;
        else
        {
            if (!calibrator)
            {
                WriteStatus(status, kWaveletDenoisingRefused);
                return;
            }
            // Empty data must not get here with n - 1, which would wrap; xs then stays empty and s
            // stays 1.
            if (n > 0 && (s = calibrator->IndexRangeToMasses(0, static_cast<int32_t>(n - 1), xs)) != 1)
            {
                WriteStatus(status, s);
                return;
            }
            xs.resize(n, 0.0);
        }

        CFunction noise;
        if (!p.GetNoiseFunction(noise))
        {
            CConvexHullV2BaseLineParameter baseline;
            if (calibrator)
                baseline.SetCalibrator(*calibrator);
            CFilter hull(kConvexHullV2BaseLine, baseline, &s);
            // The baseline filter works on its own copy, so y still holds the raw intensities for
            // the denoising below. Each step runs only while s is 1, so the first failing code is
            // the one reported.
            std::vector<double> work = *y;
            if (s == 1)
                hull.Filter(&xs, &work, &s);
            CBaseLineResult result;
            if (s == 1)
                hull.GetResult(result, &s);
            if (s != 1)
            {
                WriteStatus(status, s);
                return;
            }
            result.GetNoiseFunction(noise);
        }
        std::vector<double> profile;
        noise.GetValues(xs, profile);

        std::vector<double> out = *y;
        const int32_t result =
            wavelet.Denoise(out, std::move(profile), static_cast<int32_t>(levels), shrinkage, estimator,
                            static_cast<int32_t>(guidance), static_cast<int32_t>(mode), factor);
        if (result != 1)
        {
            WriteStatus(status, static_cast<uint32_t>(result));
            return;
        }
        // Drops whatever padding is left, so y keeps its length.
        out.resize(n);
        y->swap(out);
    }
    catch (...)
    {
        WriteStatus(status, 1900);
        throw;
    }
}

} // namespace KORU::QOR
