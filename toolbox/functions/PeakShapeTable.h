// The shape of a Gaussian peak in a spectrum summed over windows of P
// points: Gaussian samples A (centred on sample c) and B (centred half a
// sample left), their window sums SA and SB, and the sums, ratios and
// logarithmic ratios the enhanced sum finder derives from them. Every table
// and index is made on first use and kept until the options change. No
// exception leaves the table: failures set the sticky error flag and give
// the fallback values named below.
#pragma once

#include "toolbox/functions/PeakShapeOptions.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class PeakShapeTable
{
public:
    PeakShapeTable() = default;
    explicit PeakShapeTable(const tagPeakShapeOptions& options) : m_Options(options) {}

    void SetOptions(const tagPeakShapeOptions& options);
    void Reset();
    void FreeArrays();
    bool HasError() const { return m_bError; }
    void GetOptions(tagPeakShapeOptions& out) const { out = m_Options; }

    int32_t GetPoints() const { return m_Options.GetPoints(); }
    int32_t GetHalfPoints() const { return m_Options.GetHalfPoints(); }
    int32_t GetUpperHalfPoints() const { return m_Options.GetUpperHalfPoints(); }
    int32_t GetFitPoints() const { return m_Options.GetFitPoints(); }
    int32_t GetRingMask() const { return m_Options.GetFirstIntegerOption(); }
    double GetWidth() const { return m_Options.GetWidth(); }
    double GetGaussExponent() const { return m_Options.GetGaussExponent(); }

    // c = max(trunc(W + 0.5), E) + 2P; L = c + max(P/2 + 2P, F) + 1;
    // N = L + P.
    int32_t GetCentreIndex();
    int32_t GetSumCount();
    int32_t GetSampleCount();
    // The tables; null when they could not be made.
    const double* GetSamples();
    const double* GetShiftedSamples();
    const double* GetSums();
    const double* GetShiftedSums();

    // Window sums at offset j, the index clamped into the sums; 1.0 when the
    // sums cannot be made.
    double GetLeftSum(int32_t j);
    double GetLeftSumShifted(int32_t j);
    double GetMiddleSum(int32_t j);
    double GetMiddleSumShifted(int32_t j);
    double GetRightSum(int32_t j);
    double GetRightSumShifted(int32_t j);
    double GetLeftSumAtMargin();
    double GetMiddleSumAtMargin();
    double GetRightSumAtMargin();

    // Pair sums around the centre; 1.0 and the error flag when the sums
    // cannot be made.
    double GetTopPairSum();
    double GetTopPairSumShifted();
    double GetLeftPairSum();
    double GetRightPairSum();

    double GetLeftToMiddleRatio();
    double GetMiddleToRightRatio();
    double GetMarginLeftToMiddleRatio();
    double GetMarginMiddleToRightRatio();
    double GetTopToLeftPairRatio();
    double GetTopToRightPairRatio();
    double GetRightToTopRatio();
    double GetCentredRightToTopRatio();
    double GetArea();
    double GetAreaToTopRatio();
    double GetInverseTopPairSum();
    double GetEffectiveExponent();
    double GetCentredEffectiveExponent();
    double GetLogSlope();
    double GetHalfShiftCorrection();
    double GetLogHalfShiftCorrection();
    double GetSymmetryRatio();
    // ln S; -100.0 and the error flag when S <= 0.
    double GetLogSymmetryRatio();
    double GetSymmetryCorrectedRatio();
    double GetSymmetrySquaredRatio();
    // The two flank-threshold operations are one here.
    double GetFlankThreshold();
    double GetForwardTailFactor(double t);
    double GetBackwardTailFactor(double t);
    double GetSecondRatio(int32_t j);

private:
    struct STable
    {
        std::vector<double> values;
        bool computed = false;
    };

    bool Reserve(STable& table, int32_t count);
    const double* Gaussian(STable& table, double centre);
    const double* RunningSums(STable& sums, const double* source);
    double SumAt(const double* sums, int32_t index);
    double Corrected(double factor);

    tagPeakShapeOptions m_Options;
    int32_t m_nSampleCount = 0;
    int32_t m_nSumCount = 0;
    int32_t m_nCentre = 0;
    STable m_A;
    STable m_B;
    STable m_SA;
    STable m_SB;
    bool m_bSampleCount = false;
    bool m_bSumCount = false;
    bool m_bCentre = false;
    bool m_bError = false;
};

} // namespace KORU::QOR
