// The record assembly of the peak fit: the chosen fit record and pattern
// into the finder's current WISP record, in mass units through the
// workspace's transformator. The WISP record's field names and what they
// hold here are listed in toolbox/core/WispRecord.h.
#include "toolbox/annotation/wisp/WispAbInitioBaseline.h"
#include "toolbox/annotation/wisp/WispPeakFit.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/functions/EMGFwhmFunctor.h"
#include "toolbox/numerics/RandomDeviates.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

namespace KORU::QOR
{

namespace
{

// trunc(x + 0.5) as an unsigned index: 0 for NaN and below 0, the largest
// u32 above it.
uint32_t RoundedIndex(double x)
{
    const double r = std::trunc(x + 0.5);
    if (!(r > 0.0))
    {
        return 0;
    }
    return r < 4294967295.0 ? static_cast<uint32_t>(r) : std::numeric_limits<uint32_t>::max();
}

// A data index from the transformator, kept on the data 0 .. points - 1.
uint32_t OnData(int32_t index, uint32_t points)
{
    if (index <= 0 || points == 0)
    {
        return 0;
    }
    return std::min(static_cast<uint32_t>(index), points - 1);
}

template <class F> double Guarded(F&& convert)
{
    try
    {
        return convert();
    }
    catch (...)
    {
        // A width that cannot be converted is reported as 1.0.
        return 1.0;
    }
}

} // namespace

uint32_t CWispP_PeakFit::AssembleRecord(CWispRunContext& context, uint32_t kind)
{
    if (!context.m_pWorkspace || context.m_pWorkspace->patterns.empty() ||
        !context.m_pWorkspace->m_Transformator)
    {
        return kWispObjectMissing;
    }
    CWispWorkspace& w = *context.m_pWorkspace;
    const TransformatorPtr T = w.m_Transformator;
    tagWispFitRecord& F = context.m_FitRecord;
    const tagWispInputPattern& P = w.patterns[0];
    tagWispFinderResult& R = context.m_CurrentPeak;
    const auto iwmw = [&T](double mass, double width) { return T->IndexWidthToMassWidth(mass, width); };

    // Pattern values.
    R.m_dWidthExtra5 = P.m_dMassCorrection;
    R.m_bHasWidthExtra5 = true;
    R.m_nCharge = static_cast<int32_t>(P.charge);
    R.m_bHasCharge = true;
    R.m_bFlagExtra1 = false;
    R.m_bHasFlagExtra1 = true;
    // Kinds 5 and 7 place a separately fitted first peak at its own mass.
    const bool kind57 = kind == 5 || kind == 7;
    if (kind57)
    {
        R.m_dMzShift = F.m_dMassShift;
        R.m_bHasMzShift = true;
        if (F.m_dHeight < 1000000.0 && F.m_dMassShift > 0.15)
        {
            F.m_dPosition = T->MassToDIndex(F.m_dMassFirst);
        }
    }
    // The Gaussian position.
    R.m_nWispIndex = RoundedIndex(F.m_dPosition);
    R.m_bHasWispIndex = true;
    R.SetIndex(R.m_nWispIndex);
    R.SetDoubleIndex(F.m_dPosition);
    double mIso = T->DIndexToMass(F.m_dPositionCopy);
    R.m_dMassExtra1 = mIso;
    R.m_bHasMassExtra1 = true;
    R.m_dMIsoMass = mIso;
    R.m_bHasMIsoMass = true;
    R.m_dSigmaOfMassGauss = Guarded([&] { return iwmw(mIso, F.m_dPositionError); });
    R.m_bHasSigmaOfMassGauss = true;
    R.m_dMassErrorExtra1 = R.m_dSigmaOfMassGauss;
    R.m_bHasMassErrorExtra1 = true;

    // The height test, and what the rest indexes: lines, the reference
    // peak, the curve and the first intensity.
    if (w.m_nPeakIndex < 0 || static_cast<size_t>(w.m_nPeakIndex) >= w.m_PeakList.size())
    {
        return kWispPatternIndexOutOfRange;
    }
    const tagWispPeakPoint& D = w.m_PeakList[static_cast<size_t>(w.m_nPeakIndex)];
    const size_t N = P.massesTheory.size();
    if (!(F.m_dHeight <= 5.0 * D.intensity) || N == 0 || P.intensities.size() < N || P.m_nRefPeak >= N ||
        F.m_nSegmentSize > F.m_Curve.size() || P.intensities[0] == 0.0)
    {
        return kWispNoUsableFit;
    }
    R.m_dIntensityExtra1 = F.m_dHeight;
    R.m_bHasIntensityExtra1 = true;
    // Intensity, baseline and noise at the reference peak.
    const std::vector<double>* baseline = context.m_AbInitioBaseline ? context.m_AbInitioBaseline->GetBaseline()
                                                                     : nullptr;
    const std::vector<double>* noiseVector = w.m_pNoise;
    if (baseline == nullptr || noiseVector == nullptr || baseline->empty() || noiseVector->empty())
    {
        return kWispObjectMissing;
    }
    const size_t k = P.m_nRefPeak;
    const double absi = F.m_dHeight * P.intensities[k] / P.intensities[0];
    R.SetAbsIntensity(absi);
    const uint32_t points = static_cast<uint32_t>(std::min(baseline->size(), noiseVector->size()));
    const uint32_t i = OnData(T->MassToIndex(P.massesTheory[k]), points);
    R.m_dValueExtra3 = (*baseline)[i];
    R.m_bHasValueExtra3 = true;
    R.m_dAuxIntensity = (*baseline)[i];
    R.m_bHasAuxIntensity = true;
    double noise = (*noiseVector)[i];
    if (noise <= 0.0)
    {
        noise = 1.0;
    }
    R.SetMass(T->DIndexToMass(F.m_dPosition));
    R.SetFwhm(F.m_dFwhm);
    R.m_nExtra4 = static_cast<int32_t>(std::min<size_t>(N, std::numeric_limits<int32_t>::max()));
    R.m_bHasExtra4 = true;
    R.m_dWispArea = F.m_dArea;
    R.m_bHasWispArea = true;
    R.m_dArea = F.m_dArea;
    R.m_bHasArea = true;
    // Widths in mass units.
    R.m_dSigmaGauss = Guarded([&] { return iwmw(mIso, F.m_dSigmaCopy); });
    R.m_bHasSigmaGauss = true;
    R.m_dWidthExtra2 = R.m_dSigmaGauss;
    R.m_bHasWidthExtra2 = true;
    R.m_dSigmaOfSigmaGauss = Guarded([&] { return iwmw(mIso, F.m_dSigmaErrorCopy); });
    R.m_bHasSigmaOfSigmaGauss = true;
    R.m_dWidthExtra3 = R.m_dSigmaGauss;
    R.m_bHasWidthExtra3 = true;
    R.m_dWidthExtra4 = F.m_dResolution;
    R.m_bHasWidthExtra4 = true;
    R.m_dChiSq = F.m_dChiSquare;
    R.m_bHasChiSq = true;
    // The segment.
    const double lind = static_cast<double>(F.m_nStartIndex);
    const double rind = static_cast<double>(F.m_nStartIndex) + static_cast<double>(F.m_nSegmentSize) - 1.0;
    R.m_dWispLeftIndex = lind;
    R.m_bHasWispLeftIndex = true;
    R.m_dWispRightIndex = rind;
    R.m_bHasWispRightIndex = true;
    R.m_dLeftIndex = lind;
    R.m_bHasLeftIndex = true;
    R.m_dRightIndex = rind;
    R.m_bHasRightIndex = true;
    R.m_dMassExtra4 = T->DIndexToMass(lind);
    R.m_bHasMassExtra4 = true;
    R.m_dMassExtra5 = T->DIndexToMass(rind);
    R.m_bHasMassExtra5 = true;
    R.m_dMeanAbsDeviation = F.m_dNoise;
    R.m_bHasMeanAbsDeviation = true;
    // The profile and its signal to noise.
    R.m_vIntensityExtra1.assign(F.m_Curve.begin(), F.m_Curve.begin() + static_cast<std::ptrdiff_t>(F.m_nSegmentSize));
    R.m_bHasVIntensityExtra1 = true;
    double largest = 0.0;
    for (const double v : R.m_vIntensityExtra1)
    {
        largest = std::max(largest, v);
    }
    R.SetSignalToNoise(largest / noise);
    R.m_dAcsn = w.m_dClickPeakValue;
    R.m_bHasAcsn = true;

    // The EMG part; a NaN tau counts as a fit.
    if (F.m_dEmgTau != 0.0)
    {
        R.m_nExtra1 = RoundedIndex(F.m_dEmgPosition);
        R.m_bHasExtra1 = true;
        R.SetIndex(R.m_nExtra1);
        R.SetDoubleIndex(F.m_dEmgPosition);
        R.m_dIntensityExtra2 = F.m_dEmgHeight;
        R.m_bHasIntensityExtra2 = true;
        const double mEmg = T->DIndexToMass(F.m_dEmgPosition);
        R.m_dMassExtra2 = mEmg;
        R.m_bHasMassExtra2 = true;
        R.m_dSigmaEmg = iwmw(mEmg, F.m_dEmgSigma);
        R.m_bHasSigmaEmg = true;
        R.m_dTauEmg = iwmw(mEmg, F.m_dEmgTau);
        R.m_bHasTauEmg = true;
        R.m_dQualityExtra2 = F.m_dEmgChiSquare;
        R.m_bHasQualityExtra2 = true;
        R.m_dAreaExtra2 = F.m_dAreaCopy;
        R.m_bHasAreaExtra2 = true;
        // Errors, guarded.
        R.m_dSigmaOfMassEmg = Guarded([&] { return iwmw(mEmg, F.m_dEmgPositionError); });
        R.m_bHasSigmaOfMassEmg = true;
        R.m_dMassErrorExtra1 = R.m_dSigmaOfMassEmg;
        R.m_dSigmaOfSigmaEmg = Guarded([&] { return iwmw(mEmg, F.m_dEmgSigmaError); });
        R.m_bHasSigmaOfSigmaEmg = true;
        R.m_dWidthExtra3 = R.m_dSigmaOfSigmaEmg;
        R.m_dSigmaOfTauEmg = Guarded([&] { return iwmw(mEmg, F.m_dEmgTauError); });
        R.m_bHasSigmaOfTauEmg = true;
        // The peak at the EMG position.
        R.m_nWispIndex = RoundedIndex(F.m_dEmgPosition);
        R.SetIndex(R.m_nWispIndex);
        R.SetDoubleIndex(F.m_dEmgPosition);
        R.m_dIntensityExtra1 = F.m_dEmgHeight;
        mIso = T->DIndexToMass(F.m_dEmgPosition);
        R.m_dMIsoMass = mIso;
        R.SetMass(mIso);
        // The width of the EMG peak.
        double s = 0.0;
        double t = 0.0;
        try
        {
            s = iwmw(mEmg, F.m_dEmgSigma);
        }
        catch (const std::exception&)
        {
            s = R.m_dWidthExtra2;
        }
        try
        {
            t = iwmw(mEmg, F.m_dEmgTau);
        }
        catch (const std::exception&)
        {
            t = 0.0;
        }
        R.m_dChiSq = F.m_dEmgChiSquare;
        R.m_dWispArea = F.m_dAreaCopy;
        R.m_dArea = F.m_dAreaCopy;
        // The width goes straight into fwhm, its flag untouched.
        CRandomDeviates holder;
        double maximumMass = mIso;
        double maximum = 0.0;
        EMGFullWidthHalfMaximum(holder, maximumMass, maximum, R.m_dFwhm, mIso, s, t, R.m_dIntensityExtra1);
        if (holder.GetStatus() == 1)
        {
            R.m_dWidthExtra2 = R.m_dFwhm * 0.424661;
            R.m_dWidthExtra4 = maximumMass / R.m_dFwhm;
            R.SetMass(maximumMass);
            mIso = maximumMass;
            R.m_dMIsoMass = mIso;
        }
        else
        {
            // No width: the record falls back to the Gaussian one.
            R.m_dTauEmg = 0.0;
            R.m_bHasTauEmg = false;
        }
        // A zero width leaves the second width at the EMG sigma error.
        const double gaussSigma = iwmw(R.m_dMass, F.m_dSigmaCopy);
        if (gaussSigma != 0.0)
        {
            R.m_dWidthExtra3 = R.m_dWidthExtra2 / gaussSigma;
        }
    }

    // The pattern lines.
    std::vector<double> L(N);
    std::vector<double> H(N);
    const bool hasTau = R.m_bHasTauEmg;
    const bool kind567 = kind == 5 || kind == 6 || kind == 7;
    for (size_t j = 0; j < N; ++j)
    {
        const double dm = P.massesTheory[j] - P.massesTheory[0];
        if (hasTau)
        {
            L[j] = R.m_dMassExtra2 + dm;
        }
        else if (kind567)
        {
            L[j] = j == 0 ? F.m_dMassFirst : F.m_dMassGroup + dm;
        }
        else
        {
            L[j] = mIso + dm;
        }
        H[j] = absi * P.intensities[j];
    }
    // The window, kept on the data.
    const uint32_t dataPoints = std::max<uint32_t>(w.m_nPoints, 1);
    R.m_nExtra2 = OnData(T->MassToIndex(L[0] - 2.5 * R.m_dFwhm), dataPoints);
    R.m_bHasExtra2 = true;
    R.m_nExtra3 = OnData(T->MassToIndex(L[N - 1] + 2.5 * R.m_dFwhm), dataPoints);
    R.m_bHasExtra3 = true;
    // Without any line height the mean is the first line.
    double weighted = 0.0;
    double heights = 0.0;
    for (size_t j = 0; j < N; ++j)
    {
        weighted += L[j] * H[j];
        heights += H[j];
    }
    R.m_dMassExtra3 = heights != 0.0 ? weighted / heights : L[0];
    if (hasTau)
    {
        R.m_dMassExtra3 += R.m_dTauEmg;
    }
    R.m_bHasMassExtra3 = true;
    R.m_vPatternIntensities = std::move(H);
    R.m_bHasPatternIntensities = true;
    R.m_vPatternMasses = std::move(L);
    R.m_bHasPatternMasses = true;
    return kWispSuccess;
}

} // namespace KORU::QOR
