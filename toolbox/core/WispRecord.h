// The WISP peak record: a peak record annotated by the WISP pipeline with
// charge states, fitted masses and their errors, the widths of Gaussian and
// exponentially modified Gaussian fits, pattern masses and intensities and
// quality values; and the isotope-pattern record that groups WISP records.
// Each value counts only while its own flag is set. The values named Extra
// are the pipeline's own: they are copied, reset and compared here and given
// no further meaning. Header-only and free of the rest of the toolbox, so
// that the calibrator facade can take records.
//
// The mass-, width- and area-valued fields that a recalibration moves (the
// calibrator facade's RecalibrateMass of a WISP record):
// - masses: m_dMIsoMass, m_dMassExtra1, m_dMassExtra2, m_dMassExtra3,
//   m_dMassExtra4, m_dMassExtra5, and the three mass vectors
//   m_vPatternMasses, m_vMassExtra1 and m_vMassExtra2, so that every mass
//   of a record is on one calibration;
// - widths: m_dWidthExtra1, m_dSigmaOfMassGauss, m_dSigmaOfMassEmg,
//   m_dWidthExtra2, m_dWidthExtra3, m_dSigmaGauss, m_dSigmaOfSigmaGauss,
//   m_dSigmaEmg, m_dSigmaOfSigmaEmg, m_dTauEmg, m_dSigmaOfTauEmg,
//   m_dWidthExtra4, m_dWidthExtra5;
// - areas: m_dAreaExtra1, m_dWispArea, m_dValueExtra1, m_dAreaExtra2,
//   m_dValueExtra2, over the record's own borders m_dWispLeftIndex and
//   m_dWispRightIndex.
//
// What the WISP pipeline keeps in the fields, by its own names (in
// declaration order, matched by class; the peak-record part holds mass,
// absi, s2n, fwhm, ind, lind, rind, area, and the baseline in
// m_dAuxIntensity):
//   m_nCharge charge               m_bChargeCertain chargeDetermined
//   m_nFuzzyCharge zFuzzy          m_bFuzzyChargeCertain zFuzzyDetermined
//   m_dIntensityExtra1 m_dIntensity2 (height of the first pattern peak)
//   m_dIntensityExtra2 m_dIntensity3 (EMG height)
//   m_nWispIndex ind               m_nExtra1 indEMG
//   m_dMIsoMass mMIso              m_dMassErrorExtra1 sigmaMass
//   m_dMassExtra1 mG               m_dSigmaOfMassGauss sigmaMG
//   m_dMassExtra2 mEMG             m_dSigmaOfMassEmg sigmaMEMG
//   m_dMassExtra3 m_dMass2 (intensity-weighted mean mass of the lines)
//   m_dMzShift m_dMassShift        m_dWispArea Area
//   m_dAreaExtra2 m_dArea2 (EMG area)
//   m_dWidthExtra2 m_dGaussWidth   m_dWidthExtra3 m_dWidth2
//   m_dSigmaGauss sigmaG           m_dSigmaOfSigmaGauss sigmaSigmaG
//   m_dSigmaEmg sigmaEMG           m_dSigmaOfSigmaEmg sigmaSigmaEMG
//   m_dTauEmg tauEMG               m_dSigmaOfTauEmg sigmaTauEMG
//   m_dAcsn ACSN                   m_dValueExtra3 m_dBaseline
//   m_dChiSq chisq                 m_dQualityExtra2 m_dChiSquareEMG
//   m_dChiSq2 chi2                 m_dMeanAbsDeviation ave_adev
//   m_dWidthExtra4 m_dResolution   m_bFlagExtra1 rejected
//   m_dWispLeftIndex lind          m_dWispRightIndex rind
//   m_dMassExtra4 m_dLeftMass      m_dMassExtra5 m_dRightMass
//   m_nExtra2 m_nLeftIndex         m_nExtra3 m_nRightIndex
//   m_nExtra4 m_nPatternPeaks      m_vPatternMasses m_PatternMasses
//   m_vPatternIntensities m_PatternIntensities
//   m_vIntensityExtra1 m_ProfileIntensities
//   m_vMassExtra1 m_ProfileMasses
//   m_bFlagExtra2 m_bRelated (its flag: m_bRelationTested)
//   m_vIntensityExtra2 m_RelatedIntensities
//   m_vAreaExtra1 m_RelatedAreas   m_vGoodnesses goodnessList
//   m_dWidthExtra5 m_dMassCorrection
//   m_nExtra6 m_nStatus (the pipeline reads it without its flag)
// The pipeline does not use m_dWidthExtra1, m_dIntensityExtra3,
// m_dIntensityExtra4, m_dAreaExtra1, m_dValueExtra1, m_dValueExtra2,
// m_dQualityExtra1, m_nExtra5, m_vMassExtra2 and m_vIntensityExtra3.
#pragma once

#include "toolbox/core/PeakRecord.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace KORU::QOR
{

struct tagWispFinderResult : tagPeakFinderResult
{
    tagWispFinderResult() = default;
    tagWispFinderResult(const tagWispFinderResult&) = default;
    // The whole record, both parts.
    tagWispFinderResult& operator=(const tagWispFinderResult& other)
    {
        if (this != &other)
        {
            tagWispFinderResult copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    tagWispFinderResult& operator=(tagWispFinderResult&&) = default;
    tagWispFinderResult(tagWispFinderResult&&) = default;
    // From a plain peak record: only the peak-record part.
    using tagPeakFinderResult::operator=;
    ~tagWispFinderResult() override = default;

    // Both parts: every value 0, every vector empty, every flag clear.
    void Reset() override { *this = tagWispFinderResult(); }

    // The goodness values of the pipeline's stages.
    void SetGoodnessList(std::vector<double> values)
    {
        m_vGoodnesses = std::move(values);
        m_bHasGoodnesses = true;
    }

    // Tolerant comparison of both parts, with the tolerances of IsEqual in
    // the same order (a negative one skips its group). The peak-record
    // parts must be equal under IsEqual, every WISP flag pairwise equal, the
    // set charges, their certainties, the indexes and the exact extras
    // equal; then the groups: t1/t4 the masses (t1 also the three mass
    // errors), t2/t5 the borders, t3/t6 the intensities, t7 the widths, t8
    // the areas, t9 the qualities. Two vectors pass when they are equally
    // long and every pair of elements passes.
    virtual bool IsEqualWisp(const tagWispFinderResult& other, double absMass, double absPosition, double absIntensity,
                             double relMass, double relPosition, double relIntensity, double relWidth, double relArea,
                             double relQuality) const
    {
        if (!IsEqual(other, absMass, absPosition, absIntensity, relMass, relPosition, relIntensity, relWidth, relArea,
                     relQuality) ||
            !SameWispFlags(other) || !SameExactValues(other))
        {
            return false;
        }
        using R = tagWispFinderResult;
        const auto scalars = [this, &other](double t, auto rule, auto... members) {
            return !(t >= 0.0) ||
                   ((!(this->*members.flag) || rule(t, this->*members.value, other.*members.value)) && ...);
        };
        const auto vectors = [this, &other](double t, auto rule, auto... members)
        {
            const auto pass = [t, rule](const std::vector<double>& a, const std::vector<double>& b)
            {
                if (a.size() != b.size())
                {
                    return false;
                }
                for (size_t i = 0; i < a.size(); ++i)
                {
                    if (!rule(t, a[i], b[i]))
                    {
                        return false;
                    }
                }
                return true;
            };
            return !(t >= 0.0) || ((!(this->*members.flag) || pass(this->*members.value, other.*members.value)) && ...);
        };
        using D = Field<double>;
        using V = Field<std::vector<double>>;
        const auto massScalars = [&](double t, auto rule)
        {
            return scalars(t, rule, D{&R::m_dMIsoMass, &R::m_bHasMIsoMass}, D{&R::m_dMassExtra1, &R::m_bHasMassExtra1},
                           D{&R::m_dMassExtra2, &R::m_bHasMassExtra2}, D{&R::m_dMassExtra3, &R::m_bHasMassExtra3},
                           D{&R::m_dMassExtra4, &R::m_bHasMassExtra4}, D{&R::m_dMassExtra5, &R::m_bHasMassExtra5}) &&
                   vectors(t, rule, V{&R::m_vPatternMasses, &R::m_bHasPatternMasses},
                           V{&R::m_vMassExtra1, &R::m_bHasVMassExtra1}, V{&R::m_vMassExtra2, &R::m_bHasVMassExtra2});
        };
        const D massErrors[] = {{&R::m_dMassErrorExtra1, &R::m_bHasMassErrorExtra1},
                                {&R::m_dSigmaOfMassGauss, &R::m_bHasSigmaOfMassGauss},
                                {&R::m_dSigmaOfMassEmg, &R::m_bHasSigmaOfMassEmg}};
        const auto borders = [&](double t, auto rule)
        {
            return scalars(t, rule, D{&R::m_dWispLeftIndex, &R::m_bHasWispLeftIndex},
                           D{&R::m_dWispRightIndex, &R::m_bHasWispRightIndex});
        };
        const auto intensities = [&](double t, auto rule)
        {
            return scalars(t, rule, D{&R::m_dIntensityExtra1, &R::m_bHasIntensityExtra1},
                           D{&R::m_dIntensityExtra2, &R::m_bHasIntensityExtra2},
                           D{&R::m_dIntensityExtra3, &R::m_bHasIntensityExtra3},
                           D{&R::m_dIntensityExtra4, &R::m_bHasIntensityExtra4}) &&
                   vectors(t, rule, V{&R::m_vPatternIntensities, &R::m_bHasPatternIntensities},
                           V{&R::m_vIntensityExtra1, &R::m_bHasVIntensityExtra1},
                           V{&R::m_vIntensityExtra2, &R::m_bHasVIntensityExtra2},
                           V{&R::m_vIntensityExtra3, &R::m_bHasVIntensityExtra3});
        };
        const auto absolute = IsWithinAbsolute;
        const auto relative = IsWithinRelative;
        return massScalars(absMass, absolute) &&
               scalars(absMass, absolute, massErrors[0], massErrors[1], massErrors[2]) &&
               borders(absPosition, absolute) && intensities(absIntensity, absolute) &&
               massScalars(relMass, relative) && borders(relPosition, relative) &&
               intensities(relIntensity, relative) &&
               scalars(relWidth, relative, D{&R::m_dMzShift, &R::m_bHasMzShift},
                       D{&R::m_dWidthExtra1, &R::m_bHasWidthExtra1}, massErrors[0], massErrors[1], massErrors[2],
                       D{&R::m_dWidthExtra2, &R::m_bHasWidthExtra2}, D{&R::m_dWidthExtra3, &R::m_bHasWidthExtra3},
                       D{&R::m_dSigmaOfSigmaGauss, &R::m_bHasSigmaOfSigmaGauss}, D{&R::m_dSigmaEmg, &R::m_bHasSigmaEmg},
                       D{&R::m_dSigmaOfSigmaEmg, &R::m_bHasSigmaOfSigmaEmg}, D{&R::m_dTauEmg, &R::m_bHasTauEmg},
                       D{&R::m_dSigmaOfTauEmg, &R::m_bHasSigmaOfTauEmg}, D{&R::m_dWidthExtra4, &R::m_bHasWidthExtra4},
                       D{&R::m_dWidthExtra5, &R::m_bHasWidthExtra5}) &&
               scalars(relArea, relative, D{&R::m_dAreaExtra1, &R::m_bHasAreaExtra1},
                       D{&R::m_dWispArea, &R::m_bHasWispArea}, D{&R::m_dAreaExtra2, &R::m_bHasAreaExtra2}) &&
               vectors(relArea, relative, V{&R::m_vAreaExtra1, &R::m_bHasVAreaExtra1}) &&
               scalars(relQuality, relative, D{&R::m_dAcsn, &R::m_bHasAcsn},
                       D{&R::m_dQualityExtra1, &R::m_bHasQualityExtra1}, D{&R::m_dChiSq, &R::m_bHasChiSq},
                       D{&R::m_dQualityExtra2, &R::m_bHasQualityExtra2}, D{&R::m_dChiSq2, &R::m_bHasChiSq2},
                       D{&R::m_dMeanAbsDeviation, &R::m_bHasMeanAbsDeviation}) &&
               vectors(relQuality, relative, V{&R::m_vGoodnesses, &R::m_bHasGoodnesses});
    }

    int32_t m_nCharge = 0;
    bool m_bChargeCertain = false;
    int32_t m_nFuzzyCharge = 0;
    bool m_bFuzzyChargeCertain = false;
    double m_dWidthExtra1 = 0.0;
    double m_dIntensityExtra1 = 0.0;
    double m_dIntensityExtra2 = 0.0;
    double m_dIntensityExtra3 = 0.0;
    double m_dIntensityExtra4 = 0.0;
    uint32_t m_nWispIndex = 0;
    uint32_t m_nExtra1 = 0;
    double m_dMIsoMass = 0.0;
    double m_dMassErrorExtra1 = 0.0;
    double m_dMassExtra1 = 0.0;
    double m_dSigmaOfMassGauss = 0.0;
    double m_dMassExtra2 = 0.0;
    double m_dSigmaOfMassEmg = 0.0;
    double m_dMassExtra3 = 0.0;
    double m_dMzShift = 0.0;
    double m_dAreaExtra1 = 0.0;
    double m_dWispArea = 0.0;
    double m_dValueExtra1 = 0.0;
    double m_dAreaExtra2 = 0.0;
    double m_dValueExtra2 = 0.0;
    double m_dWidthExtra2 = 0.0;
    double m_dWidthExtra3 = 0.0;
    double m_dSigmaGauss = 0.0;
    double m_dSigmaOfSigmaGauss = 0.0;
    double m_dSigmaEmg = 0.0;
    double m_dSigmaOfSigmaEmg = 0.0;
    double m_dTauEmg = 0.0;
    double m_dSigmaOfTauEmg = 0.0;
    double m_dAcsn = 0.0;
    double m_dValueExtra3 = 0.0;
    double m_dQualityExtra1 = 0.0;
    double m_dChiSq = 0.0;
    double m_dQualityExtra2 = 0.0;
    double m_dChiSq2 = 0.0;
    double m_dMeanAbsDeviation = 0.0;
    double m_dWidthExtra4 = 0.0;
    bool m_bFlagExtra1 = false;
    double m_dWispLeftIndex = 0.0;
    double m_dWispRightIndex = 0.0;
    double m_dMassExtra4 = 0.0;
    double m_dMassExtra5 = 0.0;
    uint32_t m_nExtra2 = 0;
    uint32_t m_nExtra3 = 0;
    int32_t m_nExtra4 = 0;
    int64_t m_nExtra5 = 0;
    std::vector<double> m_vPatternMasses;
    std::vector<double> m_vPatternIntensities;
    std::vector<double> m_vIntensityExtra1;
    std::vector<double> m_vMassExtra1;
    bool m_bFlagExtra2 = false;
    std::vector<double> m_vIntensityExtra2;
    std::vector<double> m_vAreaExtra1;
    std::vector<double> m_vGoodnesses;
    double m_dWidthExtra5 = 0.0;
    uint32_t m_nExtra6 = 0;
    std::vector<double> m_vMassExtra2;
    std::vector<double> m_vIntensityExtra3;

    bool m_bHasCharge = false;
    bool m_bHasChargeCertain = false;
    bool m_bHasFuzzyCharge = false;
    bool m_bHasFuzzyChargeCertain = false;
    bool m_bHasWidthExtra1 = false;
    bool m_bHasIntensityExtra1 = false;
    bool m_bHasIntensityExtra2 = false;
    bool m_bHasIntensityExtra3 = false;
    bool m_bHasIntensityExtra4 = false;
    bool m_bHasWispIndex = false;
    bool m_bHasExtra1 = false;
    bool m_bHasMIsoMass = false;
    bool m_bHasMassErrorExtra1 = false;
    bool m_bHasMassExtra1 = false;
    bool m_bHasSigmaOfMassGauss = false;
    bool m_bHasMassExtra2 = false;
    bool m_bHasSigmaOfMassEmg = false;
    bool m_bHasMassExtra3 = false;
    bool m_bHasMzShift = false;
    bool m_bHasAreaExtra1 = false;
    bool m_bHasWispArea = false;
    bool m_bHasValueExtra1 = false;
    bool m_bHasAreaExtra2 = false;
    bool m_bHasValueExtra2 = false;
    bool m_bHasWidthExtra2 = false;
    bool m_bHasWidthExtra3 = false;
    bool m_bHasSigmaGauss = false;
    bool m_bHasSigmaOfSigmaGauss = false;
    bool m_bHasSigmaEmg = false;
    bool m_bHasSigmaOfSigmaEmg = false;
    bool m_bHasTauEmg = false;
    bool m_bHasSigmaOfTauEmg = false;
    bool m_bHasAcsn = false;
    bool m_bHasValueExtra3 = false;
    bool m_bHasQualityExtra1 = false;
    bool m_bHasChiSq = false;
    bool m_bHasQualityExtra2 = false;
    bool m_bHasChiSq2 = false;
    bool m_bHasMeanAbsDeviation = false;
    bool m_bHasWidthExtra4 = false;
    bool m_bHasFlagExtra1 = false;
    bool m_bHasWispLeftIndex = false;
    bool m_bHasWispRightIndex = false;
    bool m_bHasMassExtra4 = false;
    bool m_bHasMassExtra5 = false;
    bool m_bHasExtra2 = false;
    bool m_bHasExtra3 = false;
    bool m_bHasExtra4 = false;
    bool m_bHasExtra5 = false;
    bool m_bHasPatternMasses = false;
    bool m_bHasPatternIntensities = false;
    bool m_bHasVIntensityExtra1 = false;
    bool m_bHasVMassExtra1 = false;
    bool m_bHasFlagExtra2 = false;
    bool m_bHasVIntensityExtra2 = false;
    bool m_bHasVAreaExtra1 = false;
    bool m_bHasGoodnesses = false;
    bool m_bHasWidthExtra5 = false;
    bool m_bHasExtra6 = false;
    bool m_bHasVMassExtra2 = false;
    bool m_bHasVIntensityExtra3 = false;

private:
    template <class T> struct Field
    {
        T tagWispFinderResult::*value;
        bool tagWispFinderResult::*flag;
    };

    bool SameWispFlags(const tagWispFinderResult& o) const
    {
        return m_bHasCharge == o.m_bHasCharge && m_bHasChargeCertain == o.m_bHasChargeCertain &&
               m_bHasFuzzyCharge == o.m_bHasFuzzyCharge && m_bHasFuzzyChargeCertain == o.m_bHasFuzzyChargeCertain &&
               m_bHasWidthExtra1 == o.m_bHasWidthExtra1 && m_bHasIntensityExtra1 == o.m_bHasIntensityExtra1 &&
               m_bHasIntensityExtra2 == o.m_bHasIntensityExtra2 && m_bHasIntensityExtra3 == o.m_bHasIntensityExtra3 &&
               m_bHasIntensityExtra4 == o.m_bHasIntensityExtra4 && m_bHasWispIndex == o.m_bHasWispIndex &&
               m_bHasExtra1 == o.m_bHasExtra1 && m_bHasMIsoMass == o.m_bHasMIsoMass &&
               m_bHasMassErrorExtra1 == o.m_bHasMassErrorExtra1 && m_bHasMassExtra1 == o.m_bHasMassExtra1 &&
               m_bHasSigmaOfMassGauss == o.m_bHasSigmaOfMassGauss && m_bHasMassExtra2 == o.m_bHasMassExtra2 &&
               m_bHasSigmaOfMassEmg == o.m_bHasSigmaOfMassEmg && m_bHasMassExtra3 == o.m_bHasMassExtra3 &&
               m_bHasMzShift == o.m_bHasMzShift && m_bHasAreaExtra1 == o.m_bHasAreaExtra1 &&
               m_bHasWispArea == o.m_bHasWispArea && m_bHasValueExtra1 == o.m_bHasValueExtra1 &&
               m_bHasAreaExtra2 == o.m_bHasAreaExtra2 && m_bHasValueExtra2 == o.m_bHasValueExtra2 &&
               m_bHasWidthExtra2 == o.m_bHasWidthExtra2 && m_bHasWidthExtra3 == o.m_bHasWidthExtra3 &&
               m_bHasSigmaGauss == o.m_bHasSigmaGauss && m_bHasSigmaOfSigmaGauss == o.m_bHasSigmaOfSigmaGauss &&
               m_bHasSigmaEmg == o.m_bHasSigmaEmg && m_bHasSigmaOfSigmaEmg == o.m_bHasSigmaOfSigmaEmg &&
               m_bHasTauEmg == o.m_bHasTauEmg && m_bHasSigmaOfTauEmg == o.m_bHasSigmaOfTauEmg &&
               m_bHasAcsn == o.m_bHasAcsn && m_bHasValueExtra3 == o.m_bHasValueExtra3 &&
               m_bHasQualityExtra1 == o.m_bHasQualityExtra1 && m_bHasChiSq == o.m_bHasChiSq &&
               m_bHasQualityExtra2 == o.m_bHasQualityExtra2 && m_bHasChiSq2 == o.m_bHasChiSq2 &&
               m_bHasMeanAbsDeviation == o.m_bHasMeanAbsDeviation && m_bHasWidthExtra4 == o.m_bHasWidthExtra4 &&
               m_bHasFlagExtra1 == o.m_bHasFlagExtra1 && m_bHasWispLeftIndex == o.m_bHasWispLeftIndex &&
               m_bHasWispRightIndex == o.m_bHasWispRightIndex && m_bHasMassExtra4 == o.m_bHasMassExtra4 &&
               m_bHasMassExtra5 == o.m_bHasMassExtra5 && m_bHasExtra2 == o.m_bHasExtra2 &&
               m_bHasExtra3 == o.m_bHasExtra3 && m_bHasExtra4 == o.m_bHasExtra4 && m_bHasExtra5 == o.m_bHasExtra5 &&
               m_bHasPatternMasses == o.m_bHasPatternMasses && m_bHasPatternIntensities == o.m_bHasPatternIntensities &&
               m_bHasVIntensityExtra1 == o.m_bHasVIntensityExtra1 && m_bHasVMassExtra1 == o.m_bHasVMassExtra1 &&
               m_bHasFlagExtra2 == o.m_bHasFlagExtra2 && m_bHasVIntensityExtra2 == o.m_bHasVIntensityExtra2 &&
               m_bHasVAreaExtra1 == o.m_bHasVAreaExtra1 && m_bHasGoodnesses == o.m_bHasGoodnesses &&
               m_bHasWidthExtra5 == o.m_bHasWidthExtra5 && m_bHasExtra6 == o.m_bHasExtra6 &&
               m_bHasVMassExtra2 == o.m_bHasVMassExtra2 && m_bHasVIntensityExtra3 == o.m_bHasVIntensityExtra3;
    }

    bool SameExactValues(const tagWispFinderResult& o) const
    {
        const auto same = [](bool has, const auto& a, const auto& b) { return !has || a == b; };
        return same(m_bHasCharge, m_nCharge, o.m_nCharge) &&
               same(m_bHasChargeCertain, m_bChargeCertain, o.m_bChargeCertain) &&
               same(m_bHasFuzzyCharge, m_nFuzzyCharge, o.m_nFuzzyCharge) &&
               same(m_bHasFuzzyChargeCertain, m_bFuzzyChargeCertain, o.m_bFuzzyChargeCertain) &&
               same(m_bHasWispIndex, m_nWispIndex, o.m_nWispIndex) && same(m_bHasExtra1, m_nExtra1, o.m_nExtra1) &&
               same(m_bHasFlagExtra1, m_bFlagExtra1, o.m_bFlagExtra1) && same(m_bHasExtra4, m_nExtra4, o.m_nExtra4) &&
               same(m_bHasFlagExtra2, m_bFlagExtra2, o.m_bFlagExtra2);
    }
};

// One isotope pattern among the WISP records of a result: the positions of
// its records, the deconvolution's fitted value (the neutral mass) and
// fitted mass (the ion mass), the relative and standard errors of the fit
// (deviation in ppm and deviation), the sums of the records' intensities
// and areas, and the deconvoluted (mass, intensity) pairs. Each field has
// its own flag; a getter copies out only a set value and returns the flag.
struct tagWispPatternRecord
{
    using MassIntensityPairs = std::vector<std::pair<double, double>>;

    void SetPeakPositions(std::vector<uint32_t> positions)
    {
        Store(m_vPeakPositions, m_bHasPeakPositions, std::move(positions));
    }
    bool GetPeakPositions(std::vector<uint32_t>& out) const { return Load(m_vPeakPositions, m_bHasPeakPositions, out); }
    // The position list itself, set or not.
    std::vector<uint32_t>& PeakPositions() { return m_vPeakPositions; }
    const std::vector<uint32_t>& PeakPositions() const { return m_vPeakPositions; }
    uint32_t GetNumPositions() const { return static_cast<uint32_t>(m_vPeakPositions.size()); }

    void SetFittedValue(double value) { Store(m_dFittedValue, m_bHasFittedValue, value); }
    bool GetFittedValue(double& out) const { return Load(m_dFittedValue, m_bHasFittedValue, out); }
    void SetFittedMass(double value) { Store(m_dFittedMass, m_bHasFittedMass, value); }
    bool GetFittedMass(double& out) const { return Load(m_dFittedMass, m_bHasFittedMass, out); }
    void SetRelativeError(double value) { Store(m_dRelativeError, m_bHasRelativeError, value); }
    bool GetRelativeError(double& out) const { return Load(m_dRelativeError, m_bHasRelativeError, out); }
    void SetStandardError(double value) { Store(m_dStandardError, m_bHasStandardError, value); }
    bool GetStandardError(double& out) const { return Load(m_dStandardError, m_bHasStandardError, out); }
    void SetIntensitySum(double value) { Store(m_dIntensitySum, m_bHasIntensitySum, value); }
    bool GetIntensitySum(double& out) const { return Load(m_dIntensitySum, m_bHasIntensitySum, out); }
    void SetAreaSum(double value) { Store(m_dAreaSum, m_bHasAreaSum, value); }
    bool GetAreaSum(double& out) const { return Load(m_dAreaSum, m_bHasAreaSum, out); }
    void SetMassIntensityPairs(MassIntensityPairs pairs)
    {
        Store(m_vMassIntensityPairs, m_bHasMassIntensityPairs, std::move(pairs));
    }
    bool GetMassIntensityPairs(MassIntensityPairs& out) const
    {
        return Load(m_vMassIntensityPairs, m_bHasMassIntensityPairs, out);
    }

    // The deconvolution's names for the same fields.
    void SetNeutralMass(double value) { SetFittedValue(value); }
    bool GetNeutralMass(double& out) const { return GetFittedValue(out); }
    void SetIonMass(double value) { SetFittedMass(value); }
    bool GetIonMass(double& out) const { return GetFittedMass(out); }
    void SetDeviationPpm(double value) { SetRelativeError(value); }
    bool GetDeviationPpm(double& out) const { return GetRelativeError(out); }
    void SetDeviation(double value) { SetStandardError(value); }
    bool GetDeviation(double& out) const { return GetStandardError(out); }
    void SetSummedIntensity(double value) { SetIntensitySum(value); }
    bool GetSummedIntensity(double& out) const { return GetIntensitySum(out); }
    void SetSummedArea(double value) { SetAreaSum(value); }
    bool GetSummedArea(double& out) const { return GetAreaSum(out); }
    void SetDeconvolutedPeaks(MassIntensityPairs pairs) { SetMassIntensityPairs(std::move(pairs)); }
    bool GetDeconvolutedPeaks(MassIntensityPairs& out) const { return GetMassIntensityPairs(out); }
    std::vector<uint32_t>& GetPeakIndices() { return m_vPeakPositions; }
    const std::vector<uint32_t>& GetPeakIndices() const { return m_vPeakPositions; }
    uint32_t GetPeakIndexCount() const { return GetNumPositions(); }

    // Tolerant comparison with the nine tolerances of the record comparison:
    // every flag pairwise equal and the position lists equal; t1/t4 the
    // fitted value and mass and the pairs' masses, t3/t6 the intensity sum
    // and the pairs' intensities, t8 the area sum. Pair lists of different
    // lengths are unequal whenever any pair test runs.
    bool IsEqual(const tagWispPatternRecord& o, double absMass, double, double absIntensity, double relMass, double,
                 double relIntensity, double, double relArea, double) const
    {
        if (m_bHasPeakPositions != o.m_bHasPeakPositions || m_bHasFittedValue != o.m_bHasFittedValue ||
            m_bHasFittedMass != o.m_bHasFittedMass || m_bHasRelativeError != o.m_bHasRelativeError ||
            m_bHasStandardError != o.m_bHasStandardError || m_bHasIntensitySum != o.m_bHasIntensitySum ||
            m_bHasAreaSum != o.m_bHasAreaSum || m_bHasMassIntensityPairs != o.m_bHasMassIntensityPairs ||
            m_vPeakPositions != o.m_vPeakPositions)
        {
            return false;
        }
        const auto group = [this, &o](double t, auto rule, bool masses)
        {
            if (!(t >= 0.0))
            {
                return true;
            }
            const bool values = masses ? (!m_bHasFittedValue || rule(t, m_dFittedValue, o.m_dFittedValue)) &&
                                             (!m_bHasFittedMass || rule(t, m_dFittedMass, o.m_dFittedMass))
                                       : !m_bHasIntensitySum || rule(t, m_dIntensitySum, o.m_dIntensitySum);
            if (!values || !m_bHasMassIntensityPairs)
            {
                return values;
            }
            if (m_vMassIntensityPairs.size() != o.m_vMassIntensityPairs.size())
            {
                return false;
            }
            for (size_t i = 0; i < m_vMassIntensityPairs.size(); ++i)
            {
                const auto& a = m_vMassIntensityPairs[i];
                const auto& b = o.m_vMassIntensityPairs[i];
                if (!(masses ? rule(t, a.first, b.first) : rule(t, a.second, b.second)))
                {
                    return false;
                }
            }
            return true;
        };
        return group(absMass, IsWithinAbsolute, true) && group(absIntensity, IsWithinAbsolute, false) &&
               group(relMass, IsWithinRelative, true) && group(relIntensity, IsWithinRelative, false) &&
               (!(relArea >= 0.0) || !m_bHasAreaSum || IsWithinRelative(relArea, m_dAreaSum, o.m_dAreaSum));
    }

    std::vector<uint32_t> m_vPeakPositions;
    double m_dFittedValue = 0.0;
    double m_dFittedMass = 0.0;
    double m_dRelativeError = 0.0;
    double m_dStandardError = 0.0;
    double m_dIntensitySum = 0.0;
    double m_dAreaSum = 0.0;
    MassIntensityPairs m_vMassIntensityPairs;

    bool m_bHasPeakPositions = false;
    bool m_bHasFittedValue = false;
    bool m_bHasFittedMass = false;
    bool m_bHasRelativeError = false;
    bool m_bHasStandardError = false;
    bool m_bHasIntensitySum = false;
    bool m_bHasAreaSum = false;
    bool m_bHasMassIntensityPairs = false;

private:
    template <class T> static void Store(T& field, bool& flag, T value)
    {
        field = std::move(value);
        flag = true;
    }
    template <class T> static bool Load(const T& field, bool flag, T& out)
    {
        if (flag)
        {
            out = field;
        }
        return flag;
    }
};

} // namespace KORU::QOR
