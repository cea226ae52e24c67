// The ion-noise sum peak finder (finder type 100): the sum peak finder's
// search (CSumPeakFinderCore) with the noise taken from a noise estimation
// result instead of one noise level. With a single-ion noise parameter the
// result holds one noise value per data point (the single-ion noise
// estimation); otherwise it is a noise function with its mean and minimum
// (the parameter set's noise function, or the baseline filter's). The result
// is made once per search, also for a multi-pass search, and lives only for
// that search.
//
// The finder never reads an x vector: it stores and searches the
// intensities alone and takes every mass from the calibration transformator
// of the parameter set. Its one detector scans the window sums like the sum
// finder's sliding detector, places the crest by linear interpolation and
// rates it against the noise at its data point (or at its mass). The peak
// width is capped at 0.05 of the middle mass, and with the width switch the
// calibrated evaluations keep the width of the area-and-width calculator.
#pragma once

#include "toolbox/peaks/finders/SumPeakFinderCore.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

inline constexpr uint32_t kIonNoiseSumPeakFinderType = 100;

class CBaseLineResult;

class CSumPeakFinderImpIonNoise : public CSumPeakFinderCore
{
public:
    static constexpr double kWidthCap = 0.05;

    CSumPeakFinderImpIonNoise();
    explicit CSumPeakFinderImpIonNoise(const CSumPeakFinderParameter& parameter);
    CSumPeakFinderImpIonNoise(const CSumPeakFinderImpIonNoise& other);
    CSumPeakFinderImpIonNoise& operator=(const CSumPeakFinderImpIonNoise& other);
    ~CSumPeakFinderImpIonNoise() override;

    // Stores y only; x and the status are not touched.
    void SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status) override;
    std::unique_ptr<CFinderBaseImp> Clone() const override;

    void SetParameterSet(const CSumPeakFinderParameter& parameter) { m_Parameter.Assign(parameter); }
    void GetParameterSet(CSumPeakFinderParameter& out) const { out.Assign(m_Parameter); }
    using CSumPeakFinderCore::GetParameterSet;

    // The noise result of a search into state.noiseResult: from the
    // parameter set's noise function (with its constant level as mean when
    // set), else by the noise kind of its noise parameter: the single-ion
    // estimation for kind 1, the baseline result's noise function for kind
    // 0. A noise parameter that reports kind 1 but is no single-ion noise
    // parameter, an unknown kind and an absent noise parameter count as kind
    // 0, so that a search always has a noise result.
    void CreateNoiseResult(const std::vector<double>& y, SSumSearchState& state,
                           const CBaseLineResult& baseline) const;
    // The detector: one row per accepted crest; 1304 when the segments do not
    // fit the data.
    uint32_t IonNoiseSumDetect(const std::vector<double>& y, const SWidthSegments& segments,
                               const SSumSearchState& state, int64_t minPeakPosition);

protected:
    // The baseline filter (run without x) for the baseline function, then
    // CreateNoiseResult, also when the filter failed; the filter's status.
    uint32_t EstimateNoise(const std::vector<double>* x, std::vector<double>& y,
                           SSumSearchState& state) override;
    uint32_t RunDetector(const std::vector<double>& y, const SWidthSegments& segments,
                         const SSumSearchState& state) override;
    // The noise result's mean.
    double EvaluationNoise(const SSumSearchState& state) const override;
    bool KeepsCalculatedWidth() const override { return true; }
};

} // namespace KORU::QOR
