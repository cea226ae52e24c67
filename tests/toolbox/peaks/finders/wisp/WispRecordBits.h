// Every field of a WISP record, the doubles by their bits, in one string:
// two records give the same string exactly when they are bit-identical.
#pragma once

#include "toolbox/core/WispRecord.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace KORU::TEST
{

namespace RECORDBITS
{

// Writes the name and then the value's 64 bits as hexadecimal: 1.0 under m_dMass gives
// "m_dMass=3ff0000000000000 ". Comparing doubles with == would take 0.0 and -0.0 for equal and a
// NaN for different from itself; here the zeros differ (0000000000000000 and 8000000000000000) and
// two NaNs with the same bits agree. Decimal text could also round away a difference in the last
// bit.
inline void Put(std::string& out, const char* name, double v)
{
    uint64_t bits = 0;
    // Copying the bytes is the defined way to see the bits; reading the double through a uint64_t
    // pointer would break the aliasing rules.
    std::memcpy(&bits, &v, sizeof bits);
    // The formatted text takes 19 bytes: the equals sign, 16 digits, the space and the terminating
    // zero. The name is appended separately, so its length does not count against this buffer.
    char text[40];
    // Zero padding gives each double the same width, so small bit patterns keep their leading
    // zeros. The cast matches the argument to %llx, as uint64_t is plain unsigned long on some
    // platforms.
    std::snprintf(text, sizeof text, "=%016llx ", static_cast<unsigned long long>(bits));
    out += name;
    out += text;
}

// Integers go out in decimal, as "m_nCharge=2 ". The 32-bit and bool overloads below end here, so
// this one sets the format for them all.
inline void Put(std::string& out, const char* name, int64_t v)
{
    out += name;
    out += '=' + std::to_string(v) + ' ';
}

// Widening to int64_t keeps the value: 4294967295 is written as such and not as -1. The cast also
// selects the overload above; without it the call would pick this function again and never end.
// Keep it below the int64_t overload, because the call finds only overloads declared before it.
inline void Put(std::string& out, const char* name, uint32_t v) { Put(out, name, static_cast<int64_t>(v)); }
// Needed although it only forwards: an int32_t converts equally well to double and to int64_t, so
// without an exact match the call would be ambiguous. Negative values keep their sign, -1 giving
// "=-1 ".
inline void Put(std::string& out, const char* name, int32_t v) { Put(out, name, static_cast<int64_t>(v)); }
inline void Put(std::string& out, const char* name, bool v) { Put(out, name, static_cast<int64_t>(v ? 1 : 0)); }

// The element count comes first, then the elements in order, so order and length both matter. The
// values 1.0 and 2.0 give the name followed by "[2] =3ff0000000000000 =4000000000000000 ", and an
// empty vector gives just "[0] " after its name.
inline void Put(std::string& out, const char* name, const std::vector<double>& v)
{
    out += name;
    out += '[' + std::to_string(v.size()) + "] ";
    for (const double x : v)
    {
        // The empty name leaves just the equals sign and the bits; an element's position tells
        // which one it is.
        Put(out, "", x);
    }
}

} // namespace RECORDBITS

// Builds the string field by field in a fixed order, with the overload of Put chosen by the
// declared type of the field, not by the prefix of its name. The label is a plain literal that the
// compiler does not check against the field beside it, so both must be changed together. A field
// added to the record has no effect on the string until it gets a line here.
inline std::string RecordBits(const KORU::QOR::tagWispFinderResult& r)
{
    using RECORDBITS::Put;
    std::string out;
    // Values are written whether or not their m_bHas flag is set. Two records that differ just in
    // a value left under a cleared flag therefore give different strings.
    Put(out, "m_nIndex", r.m_nIndex);
    Put(out, "m_dIndex", r.m_dIndex);
    Put(out, "m_dMass", r.m_dMass);
    Put(out, "m_dAbsIntensity", r.m_dAbsIntensity);
    Put(out, "m_dSignalToNoise", r.m_dSignalToNoise);
    Put(out, "m_dLeftIndex", r.m_dLeftIndex);
    Put(out, "m_dRightIndex", r.m_dRightIndex);
    Put(out, "m_dFwhm", r.m_dFwhm);
    Put(out, "m_dArea", r.m_dArea);
    Put(out, "m_dGoodness", r.m_dGoodness);
    Put(out, "m_dAuxIntensity", r.m_dAuxIntensity);
    Put(out, "m_dLeftY", r.m_dLeftY);
    Put(out, "m_dRightY", r.m_dRightY);
    // This flag goes with the integer m_nIndex, the next one with the double m_dIndex.
    Put(out, "m_bHasIndex", r.m_bHasIndex);
    Put(out, "m_bHasDoubleIndex", r.m_bHasDoubleIndex);
    Put(out, "m_bHasMass", r.m_bHasMass);
    Put(out, "m_bHasAbsIntensity", r.m_bHasAbsIntensity);
    Put(out, "m_bHasSignalToNoise", r.m_bHasSignalToNoise);
    Put(out, "m_bHasLeftIndex", r.m_bHasLeftIndex);
    Put(out, "m_bHasRightIndex", r.m_bHasRightIndex);
    Put(out, "m_bHasFwhm", r.m_bHasFwhm);
    Put(out, "m_bHasArea", r.m_bHasArea);
    Put(out, "m_bHasGoodness", r.m_bHasGoodness);
    Put(out, "m_bHasAuxIntensity", r.m_bHasAuxIntensity);
    Put(out, "m_bHasLeftY", r.m_bHasLeftY);
    Put(out, "m_bHasRightY", r.m_bHasRightY);
    Put(out, "m_nCharge", r.m_nCharge);
    Put(out, "m_bChargeCertain", r.m_bChargeCertain);
    Put(out, "m_nFuzzyCharge", r.m_nFuzzyCharge);
    Put(out, "m_bFuzzyChargeCertain", r.m_bFuzzyChargeCertain);
    Put(out, "m_dWidthExtra1", r.m_dWidthExtra1);
    Put(out, "m_dIntensityExtra1", r.m_dIntensityExtra1);
    Put(out, "m_dIntensityExtra2", r.m_dIntensityExtra2);
    Put(out, "m_dIntensityExtra3", r.m_dIntensityExtra3);
    Put(out, "m_dIntensityExtra4", r.m_dIntensityExtra4);
    Put(out, "m_nWispIndex", r.m_nWispIndex);
    Put(out, "m_nExtra1", r.m_nExtra1);
    Put(out, "m_dMIsoMass", r.m_dMIsoMass);
    Put(out, "m_dMassErrorExtra1", r.m_dMassErrorExtra1);
    Put(out, "m_dMassExtra1", r.m_dMassExtra1);
    Put(out, "m_dSigmaOfMassGauss", r.m_dSigmaOfMassGauss);
    Put(out, "m_dMassExtra2", r.m_dMassExtra2);
    Put(out, "m_dSigmaOfMassEmg", r.m_dSigmaOfMassEmg);
    Put(out, "m_dMassExtra3", r.m_dMassExtra3);
    Put(out, "m_dMzShift", r.m_dMzShift);
    Put(out, "m_dAreaExtra1", r.m_dAreaExtra1);
    Put(out, "m_dWispArea", r.m_dWispArea);
    Put(out, "m_dValueExtra1", r.m_dValueExtra1);
    Put(out, "m_dAreaExtra2", r.m_dAreaExtra2);
    Put(out, "m_dValueExtra2", r.m_dValueExtra2);
    Put(out, "m_dWidthExtra2", r.m_dWidthExtra2);
    Put(out, "m_dWidthExtra3", r.m_dWidthExtra3);
    Put(out, "m_dSigmaGauss", r.m_dSigmaGauss);
    Put(out, "m_dSigmaOfSigmaGauss", r.m_dSigmaOfSigmaGauss);
    Put(out, "m_dSigmaEmg", r.m_dSigmaEmg);
    Put(out, "m_dSigmaOfSigmaEmg", r.m_dSigmaOfSigmaEmg);
    Put(out, "m_dTauEmg", r.m_dTauEmg);
    Put(out, "m_dSigmaOfTauEmg", r.m_dSigmaOfTauEmg);
    Put(out, "m_dAcsn", r.m_dAcsn);
    Put(out, "m_dValueExtra3", r.m_dValueExtra3);
    Put(out, "m_dQualityExtra1", r.m_dQualityExtra1);
    Put(out, "m_dChiSq", r.m_dChiSq);
    Put(out, "m_dQualityExtra2", r.m_dQualityExtra2);
    Put(out, "m_dChiSq2", r.m_dChiSq2);
    Put(out, "m_dMeanAbsDeviation", r.m_dMeanAbsDeviation);
    Put(out, "m_dWidthExtra4", r.m_dWidthExtra4);
    Put(out, "m_bFlagExtra1", r.m_bFlagExtra1);
    Put(out, "m_dWispLeftIndex", r.m_dWispLeftIndex);
    Put(out, "m_dWispRightIndex", r.m_dWispRightIndex);
    Put(out, "m_dMassExtra4", r.m_dMassExtra4);
    Put(out, "m_dMassExtra5", r.m_dMassExtra5);
    Put(out, "m_nExtra2", r.m_nExtra2);
    Put(out, "m_nExtra3", r.m_nExtra3);
    Put(out, "m_nExtra4", r.m_nExtra4);
    Put(out, "m_nExtra5", r.m_nExtra5);
    // A pattern's masses and intensities are written as separate vectors with their own counts, so
    // unequal lengths show up instead of being cut to the shorter one.
    Put(out, "m_vPatternMasses", r.m_vPatternMasses);
    Put(out, "m_vPatternIntensities", r.m_vPatternIntensities);
    Put(out, "m_vIntensityExtra1", r.m_vIntensityExtra1);
    Put(out, "m_vMassExtra1", r.m_vMassExtra1);
    Put(out, "m_bFlagExtra2", r.m_bFlagExtra2);
    Put(out, "m_vIntensityExtra2", r.m_vIntensityExtra2);
    Put(out, "m_vAreaExtra1", r.m_vAreaExtra1);
    Put(out, "m_vGoodnesses", r.m_vGoodnesses);
    Put(out, "m_dWidthExtra5", r.m_dWidthExtra5);
    Put(out, "m_nExtra6", r.m_nExtra6);
    Put(out, "m_vMassExtra2", r.m_vMassExtra2);
    Put(out, "m_vIntensityExtra3", r.m_vIntensityExtra3);
    // Flags are compared in their own right: a field holding 0 that was set differs from one
    // holding 0 that was not.
    Put(out, "m_bHasCharge", r.m_bHasCharge);
    Put(out, "m_bHasChargeCertain", r.m_bHasChargeCertain);
    Put(out, "m_bHasFuzzyCharge", r.m_bHasFuzzyCharge);
    Put(out, "m_bHasFuzzyChargeCertain", r.m_bHasFuzzyChargeCertain);
    Put(out, "m_bHasWidthExtra1", r.m_bHasWidthExtra1);
    Put(out, "m_bHasIntensityExtra1", r.m_bHasIntensityExtra1);
    Put(out, "m_bHasIntensityExtra2", r.m_bHasIntensityExtra2);
    Put(out, "m_bHasIntensityExtra3", r.m_bHasIntensityExtra3);
    Put(out, "m_bHasIntensityExtra4", r.m_bHasIntensityExtra4);
    Put(out, "m_bHasWispIndex", r.m_bHasWispIndex);
    Put(out, "m_bHasExtra1", r.m_bHasExtra1);
    Put(out, "m_bHasMIsoMass", r.m_bHasMIsoMass);
    Put(out, "m_bHasMassErrorExtra1", r.m_bHasMassErrorExtra1);
    Put(out, "m_bHasMassExtra1", r.m_bHasMassExtra1);
    Put(out, "m_bHasSigmaOfMassGauss", r.m_bHasSigmaOfMassGauss);
    Put(out, "m_bHasMassExtra2", r.m_bHasMassExtra2);
    Put(out, "m_bHasSigmaOfMassEmg", r.m_bHasSigmaOfMassEmg);
    Put(out, "m_bHasMassExtra3", r.m_bHasMassExtra3);
    Put(out, "m_bHasMzShift", r.m_bHasMzShift);
    Put(out, "m_bHasAreaExtra1", r.m_bHasAreaExtra1);
    Put(out, "m_bHasWispArea", r.m_bHasWispArea);
    Put(out, "m_bHasValueExtra1", r.m_bHasValueExtra1);
    Put(out, "m_bHasAreaExtra2", r.m_bHasAreaExtra2);
    Put(out, "m_bHasValueExtra2", r.m_bHasValueExtra2);
    Put(out, "m_bHasWidthExtra2", r.m_bHasWidthExtra2);
    Put(out, "m_bHasWidthExtra3", r.m_bHasWidthExtra3);
    Put(out, "m_bHasSigmaGauss", r.m_bHasSigmaGauss);
    Put(out, "m_bHasSigmaOfSigmaGauss", r.m_bHasSigmaOfSigmaGauss);
    Put(out, "m_bHasSigmaEmg", r.m_bHasSigmaEmg);
    Put(out, "m_bHasSigmaOfSigmaEmg", r.m_bHasSigmaOfSigmaEmg);
    Put(out, "m_bHasTauEmg", r.m_bHasTauEmg);
    Put(out, "m_bHasSigmaOfTauEmg", r.m_bHasSigmaOfTauEmg);
    Put(out, "m_bHasAcsn", r.m_bHasAcsn);
    Put(out, "m_bHasValueExtra3", r.m_bHasValueExtra3);
    Put(out, "m_bHasQualityExtra1", r.m_bHasQualityExtra1);
    Put(out, "m_bHasChiSq", r.m_bHasChiSq);
    Put(out, "m_bHasQualityExtra2", r.m_bHasQualityExtra2);
    Put(out, "m_bHasChiSq2", r.m_bHasChiSq2);
    Put(out, "m_bHasMeanAbsDeviation", r.m_bHasMeanAbsDeviation);
    Put(out, "m_bHasWidthExtra4", r.m_bHasWidthExtra4);
    Put(out, "m_bHasFlagExtra1", r.m_bHasFlagExtra1);
    Put(out, "m_bHasWispLeftIndex", r.m_bHasWispLeftIndex);
    Put(out, "m_bHasWispRightIndex", r.m_bHasWispRightIndex);
    Put(out, "m_bHasMassExtra4", r.m_bHasMassExtra4);
    Put(out, "m_bHasMassExtra5", r.m_bHasMassExtra5);
    Put(out, "m_bHasExtra2", r.m_bHasExtra2);
    Put(out, "m_bHasExtra3", r.m_bHasExtra3);
    Put(out, "m_bHasExtra4", r.m_bHasExtra4);
    Put(out, "m_bHasExtra5", r.m_bHasExtra5);
    Put(out, "m_bHasPatternMasses", r.m_bHasPatternMasses);
    Put(out, "m_bHasPatternIntensities", r.m_bHasPatternIntensities);
    // The V after m_bHas tells the flag of a vector from that of the scalar with the same ending:
    // m_bHasIntensityExtra1 further up belongs to m_dIntensityExtra1, this one to
    // m_vIntensityExtra1.
    Put(out, "m_bHasVIntensityExtra1", r.m_bHasVIntensityExtra1);
    Put(out, "m_bHasVMassExtra1", r.m_bHasVMassExtra1);
    Put(out, "m_bHasFlagExtra2", r.m_bHasFlagExtra2);
    Put(out, "m_bHasVIntensityExtra2", r.m_bHasVIntensityExtra2);
    Put(out, "m_bHasVAreaExtra1", r.m_bHasVAreaExtra1);
    Put(out, "m_bHasGoodnesses", r.m_bHasGoodnesses);
    Put(out, "m_bHasWidthExtra5", r.m_bHasWidthExtra5);
    Put(out, "m_bHasExtra6", r.m_bHasExtra6);
    return out;
}

} // namespace KORU::TEST
