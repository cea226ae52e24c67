// The wavelet filter bank: the four filters of one of 19 built-in families
// and the periodic (circular) wavelet transforms over vectors of doubles:
// the decimated pyramid into a coefficient structure and back, the same
// pyramid packed into one vector, and the undecimated (stationary)
// transform. Operations report an integer status (1 = success):
//   2 a vector could not be sized, 3 fewer than two values for the packed
//   transform, 4 family index above 18, 8 padding mode not 0 or 1,
//   10 coefficient index outside the level or vector, 13 length does not
//   match the level structure, 14 approximation and detail lengths differ.
// A multi-level transform never runs more levels than the length halves
// into (the integer log2 of the length): deeper levels would hold no
// coefficients and could not be inverted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KORU::QOR
{

struct CWaveletFilter
{
    std::vector<double> m_vCoefficients;
    int32_t m_Offset = 0; // tap k is applied at distance k - m_Offset
};

struct CWaveletCoefficients
{
    std::vector<double> m_vApproximation;
    std::vector<std::vector<double>> m_vDetails; // entry 0 the finest level
};

class CWavelet
{
public:
    static constexpr uint32_t kFamilyCount = 19;
    static constexpr uint32_t kHaar = 13;

    CWavelet();
    CWavelet(uint32_t family, uint32_t& status);
    virtual ~CWavelet() = default;
    CWavelet(const CWavelet&) = default;
    CWavelet& operator=(const CWavelet&) = default;

    int32_t SelectWavelet(uint32_t family);
    void DeriveHighPassFilters();
    static void SetFilter(CWaveletFilter& filter, const double* coefficients, size_t count, int32_t offset);

    const std::string& Name() const { return m_Name; }
    const CWaveletFilter& DecompositionLowPass() const { return m_DecompositionLowPass; }
    const CWaveletFilter& DecompositionHighPass() const { return m_DecompositionHighPass; }
    const CWaveletFilter& ReconstructionLowPass() const { return m_ReconstructionLowPass; }
    const CWaveletFilter& ReconstructionHighPass() const { return m_ReconstructionHighPass; }

    // Kernels: out[outStart + j] = sum_k t[k] x[(start + step j + dilation (k - offset)) mod |x|]
    // and its exact transpose, which adds into out (period |out|).
    static void Correlate(const std::vector<double>& x, int64_t start, int64_t step, const CWaveletFilter& filter,
                          int64_t dilation, std::vector<double>& out, size_t outStart, int64_t count);
    static void CorrelateTransposed(const std::vector<double>& in, size_t inStart, const CWaveletFilter& filter,
                                    int64_t dilation, std::vector<double>& out, int64_t outStart, int64_t step,
                                    int64_t count);
    static void Scale(std::vector<double>& v, double factor);
    static void CopyRange(std::vector<double>& dst, size_t dstStart, const std::vector<double>& src, size_t srcStart,
                          size_t count);
    static int32_t PadToPowerOfTwo(std::vector<double>& v, int32_t mode);
    // The number of levels a vector of n values halves into: floor(log2 n), 0 for n < 2.
    static int32_t MaxLevels(size_t n);
    // The filters' cap on their levels: ceil(log2 n) by the bit count (the
    // levels of the power of two n pads to), 0 for n <= 1.
    static uint32_t LevelCap(size_t n);

    int32_t AnalysisStep(const std::vector<double>& x, std::vector<double>& approximation,
                         std::vector<double>& detail) const;
    int32_t SynthesisStep(const std::vector<double>& approximation, const std::vector<double>& detail,
                          std::vector<double>& out) const;
    int32_t Decompose(const std::vector<double>& x, int32_t levels, CWaveletCoefficients& coefficients) const;
    int32_t Reconstruct(const CWaveletCoefficients& coefficients, std::vector<double>& x) const;
    int32_t PadAndDecompose(std::vector<double>& x, CWaveletCoefficients& coefficients, int32_t levels,
                            int32_t mode) const;
    int32_t PadAndReconstruct(const CWaveletCoefficients& coefficients, std::vector<double>& x) const;

    int32_t PackedStep(bool forward, const std::vector<double>& data, size_t length, std::vector<double>& out,
                       std::vector<double>& work) const;
    int32_t TransformPacked(const std::vector<double>& in, std::vector<double>& out, std::vector<double>& work,
                            bool forward, int32_t levels) const;
    int32_t PadAndTransformPacked(std::vector<double>& in, std::vector<double>& out, int32_t levels,
                                  int32_t mode) const;
    int32_t PadAndInversePacked(const std::vector<double>& in, std::vector<double>& out, int32_t levels) const;

    int32_t StationaryStep(const std::vector<double>& x, std::vector<double>& approximation,
                           std::vector<double>& detail, int64_t dilation) const;
    int32_t StationaryInverseStep(const std::vector<double>& approximation, const std::vector<double>& detail,
                                  std::vector<double>& out, int64_t dilation) const;
    int32_t DecomposeStationary(const std::vector<double>& x, int32_t levels,
                                CWaveletCoefficients& coefficients) const;
    int32_t StationaryApproximations(const std::vector<double>& x, int32_t levels,
                                     std::vector<std::vector<double>>& approximations) const;
    int32_t ReconstructStationary(const CWaveletCoefficients& coefficients, std::vector<double>& x) const;

    static int32_t GetPackedApproximation(const std::vector<double>& packed, int32_t level, int64_t index,
                                          double& value);
    static int32_t GetPackedDetail(const std::vector<double>& packed, int32_t level, int64_t index, double& value);
    static int32_t GetPackedCoefficient(const std::vector<double>& packed, int32_t level, int64_t index,
                                        int64_t count, int64_t position, double& value);
    static int32_t GetDetail(const CWaveletCoefficients& coefficients, int32_t level, int64_t index, double& value);
    static int32_t GetApproximation(const CWaveletCoefficients& coefficients, int32_t levels, int64_t index,
                                    double& value);

    // Denoising: pads x (and the guide, the noise profile, unless guidance
    // is -1) to a power of two, decomposes over `levels`, thresholds every
    // detail coefficient and reconstructs into x, which stays padded.
    // 5 shrinkage not 0 (soft) or 1 (hard), 6 estimator above 7, 7 guidance
    // outside -1..2, 8 padding mode, 9 guide and x of different lengths; x
    // is unchanged on these.
    int32_t Denoise(std::vector<double>& x, std::vector<double> guide, int32_t levels, uint32_t shrinkage,
                    uint32_t estimator, int32_t guidance, int32_t mode, double factor) const;
    static int32_t DenoiseCoefficients(CWaveletCoefficients& coefficients, const CWaveletCoefficients& guide,
                                       uint32_t shrinkage, uint32_t estimator, int32_t guidance, double factor);
    static void BuildGuidePyramid(const std::vector<double>& guide, CWaveletCoefficients& pyramid, int32_t levels);
    static void PairwiseMeans(const std::vector<double>& v, std::vector<double>& out);
    // The level estimate e of the estimator (0..7) over one level's details.
    static double EstimateLevel(const std::vector<double>& detail, uint32_t estimator);
    static double MeanAbsPlusDeviation(const std::vector<double>& v);
    static double PercentileOfMagnitudes(const std::vector<double>& v, double percent);
    static double MedianAbsoluteDeviation(const std::vector<double>& v, double centre);
    static double SelectKth(uint64_t k, uint64_t n, std::vector<double>& values);
    static void ShapeThresholds(const std::vector<double>& guide, std::vector<double>& out, double t);
    static void FillMean(const std::vector<double>& guide, std::vector<double>& out);
    static double SoftThreshold(double c, double t);
    static double HardThreshold(double c, double t);
    // The packed forms: the same thresholding over one vector in the packed
    // layout, level l (from 1) in [N / 2^l, N / 2^(l-1)). DenoisePacked runs
    // the levels the packed transform runs (at least 1, at most log2 N).
    int32_t DenoisePacked(std::vector<double>& x, std::vector<double> guide, int32_t levels, uint32_t shrinkage,
                          uint32_t estimator, int32_t guidance, int32_t mode, double factor) const;
    static int32_t DenoisePackedCoefficients(std::vector<double>& packed, const std::vector<double>& guide,
                                             int32_t levels, uint32_t shrinkage, uint32_t estimator,
                                             int32_t guidance, double factor);
    // Level l's range holds the means of the guide over blocks of 2^l
    // values; the approximation range is 0.
    static void BuildPackedGuidePyramid(const std::vector<double>& guide, std::vector<double>& out, int32_t levels);
    // The estimators and threshold shapes over level l's range of a packed
    // vector of length n (an empty range estimates -1 or 0 as above).
    static double LevelMeanAbsPlusDeviation(const std::vector<double>& packed, int32_t level, size_t n);
    static double LevelPercentileOfMagnitudes(const std::vector<double>& packed, int32_t level, size_t n,
                                              double percent);
    static double LevelMedianAbsoluteDeviation(const std::vector<double>& packed, int32_t level, size_t n);
    static void ShapeLevelThresholds(const std::vector<double>& guide, int32_t level, size_t n,
                                     std::vector<double>& out, double t);
    static void LevelMeanFill(const std::vector<double>& guide, int32_t level, size_t n, std::vector<double>& out);

    // 7 guidance outside -1..2, 5 shrinkage not 0 or 1, 6 estimator above 7
    // (checked in this order); else 1.
    static int32_t ValidateDenoising(uint32_t shrinkage, uint32_t estimator, int32_t guidance);
    // ValidateDenoising, then 8 for a padding mode other than 0 or 1 and,
    // unless guidance is -1, 9 for a guide not as long as x, else the guide
    // padded to a power of two.
    static int32_t PrepareDenoising(const std::vector<double>& x, std::vector<double>& guide, uint32_t shrinkage,
                                    uint32_t estimator, int32_t guidance, int32_t mode);

protected:
    CWaveletFilter m_DecompositionLowPass;
    CWaveletFilter m_ReconstructionLowPass;
    CWaveletFilter m_DecompositionHighPass;
    CWaveletFilter m_ReconstructionHighPass;
    std::string m_Name;
};

// The bank the wavelet denoising and feature extraction filters create.
class CWaveletTransform : public CWavelet
{
public:
    CWaveletTransform() = default;
    CWaveletTransform(uint32_t family, uint32_t& status) : CWavelet(family, status) {}
};

} // namespace KORU::QOR
