// The detection pass of the enhanced sum peak finder: a scan over the
// running sums of P consecutive intensities (window sums) of one index
// range, kept in a ring buffer, that compares them with the window sums of
// a Gaussian peak shape (PeakShapeModel of toolbox/functions/).
//
// A candidate opens where a window sum exceeds the one P + 1 points earlier
// by more than the noise threshold. It is resolved either by fitting the
// model's window-sum ratios (a quadratic in the peak's fractional offset),
// which can place a shoulder on a larger peak's flank before its crest, or
// at the crest, where that difference changes sign. A candidate under the
// modelled tail of the last accepted peak is refused; the others are
// recorded as result rows (if the limits allow) and their modelled window
// sums are subtracted from the buffer, never below 0, so that a neighbour
// on their flank can still be found.
//
// Statuses: 1407 noise not positive; 1409 the ring buffer could not be
// allocated; 1410 the model is unusable, or its window reaches further
// ahead than the newest sum (P / 2 + 1 > the fit points); 1408 (internal) a
// candidate the limits of RecordPeak reject.
#pragma once

#include "objectmodel/wun/ICalibrationTransformator.h"
#include "toolbox/core/Function.h"
#include "toolbox/functions/PeakShapeModel.h"
#include "toolbox/functions/PeakShapeOptions.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CCalibrator;

inline constexpr uint32_t kEnhSumNoNoise = 1407;
inline constexpr uint32_t kEnhSumRejected = 1408;
inline constexpr uint32_t kEnhSumNoBuffer = 1409;
inline constexpr uint32_t kEnhSumModelUnusable = 1410;

// What one scan reads besides the intensities: the calibration (may be
// empty), the noise sources, the limits and the previous end (a data index
// at or before which nothing is recorded).
struct SPeakShapeScanInput
{
    Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator> transformator;
    bool hasLevel = false;
    bool hasNoiseFunction = false;
    double level = 0.0;
    CFunction noiseFunction;
    double minIntensity = 0.0;
    double maxIntensity = 0.0;
    double massLow = 0.0;
    double massHigh = 0.0;
    double noise = 0.0;
    // The signal-to-noise threshold.
    double s = 1.0;
    int64_t previousEnd = -1;
};

struct tagPeakShapeSettings
{
    tagPeakShapeSettings() = default;
    // The options only: the copy builds its own buffer and model.
    tagPeakShapeSettings(const tagPeakShapeSettings& other);
    tagPeakShapeSettings& operator=(const tagPeakShapeSettings& other);
    ~tagPeakShapeSettings();

    // Frees the buffer and the model.
    void Release();
    // Copies the options, then ResetModel.
    void SetOptions(const tagPeakShapeOptions& options);
    // Forgets the last accepted peak and builds or updates the model.
    void ResetModel();
    // The ring buffer for a scan of y[0] .. y[count - 1]: S(-P) .. S(fit),
    // intensities beyond count counted as 0. Returns fit (0 when it is not
    // positive), or -1 with status 1409.
    int32_t InitRunningSums(const double* y, int64_t count, uint32_t* status);
    // The pass over the range y[0] .. y[count - 1] (the range length of the
    // options is count - 1); rows go to result, positions offset by first.
    uint32_t Scan(const double* y, int64_t count, int32_t first, CSumPeakFinderResult& result,
                  const SPeakShapeScanInput& input, double& basePeak);
    // The tail test against the last accepted peak; an accepted candidate
    // becomes the last accepted one.
    bool AcceptPeak(double h, int64_t index, double fraction);
    // 1 and one row, or 1408 when a limit rejects the candidate (the
    // base-peak intensity is raised in both cases).
    uint32_t RecordPeak(double h, int64_t index, double fraction, CSumPeakFinderResult& result, int32_t first,
                        const SPeakShapeScanInput& input, double& basePeak) const;
    // Removes a recorded peak's modelled window sums from the buffer.
    uint32_t SubtractPeak(int64_t index, double fraction, double h);
    // Scan and RecordPeak with a calibrator facade in place of the input's
    // transformator (converted once).
    uint32_t ScanWithCalibrator(const double* y, int64_t count, int32_t first, CSumPeakFinderResult& result,
                                const CCalibrator& calibrator, const SPeakShapeScanInput& input,
                                double& basePeak);
    uint32_t RecordPeakWithCalibrator(double h, int64_t index, double fraction, CSumPeakFinderResult& result,
                                      int32_t first, const CCalibrator& calibrator,
                                      const SPeakShapeScanInput& input, double& basePeak) const;

    // The buffer entry of window sum j (j AND the mask).
    double& Sum(int64_t j) { return m_Sums[static_cast<size_t>(j & m_Mask)]; }
    // The model's window sum T(k), k clamped into the table.
    double ModelSum(int64_t k) const;

    tagPeakShapeOptions m_Options;
    std::vector<double> m_Sums;
    int32_t m_SumsLength = 0;
    std::unique_ptr<PeakShapeModel> m_pModel;
    double m_LastPosition = -10000.0;
    double m_LastHeight = 0.0;

private:
    int64_t m_Mask = 127;
};

} // namespace KORU::QOR
