// Constants of the Kite2 fragment calibrator (mode 10) and of the reduced
// Kite3 variant (mode 14, held and written but served by no calibrator):
// a main TOF calibration, one local polynomial per calibration parent
// mass, a global mass-correction polynomial and the c0 term as a polynomial
// in the square root of the parent mass. From them the constants derive the
// polynomials of the current spectrum's parent mass.
//
// The other description of these constants names the fields differently;
// the same fields, by their place in the records:
//     local polynomial list, global polynomial, C0 coefficient list
//                                    localPolynomials, globalPolynomial,
//                                    c0Coefficients
//     polynomial kind, mass-correction flag
//                                    polynomialMode, polynomialOption
//     given TKite, effective TKite   tKite, tKiteAdjusted
//     parent polynomial, parent mass-correction polynomial
//                                    parentPolynomial, scaledGlobalPolynomial
//     first index, last index, extend-range flag
//                                    tofOption1, tofOption2, tofFlag
//     polynomial part set, TOF part set
//                                    polynomialsSet, tofSet
//     x minimum, x maximum of a polynomial
//                                    aux1, aux2
//     GetTKite, SetTKite             GetTKiteAdjusted, SetTKiteAdjusted
// The index fields are signed here and unsigned in that description: the
// same bytes; the calibrator reads a negative index as 0.
#pragma once

#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"

#include <istream>
#include <ostream>
#include <vector>

namespace KORU::QOR
{

// Coefficients in ascending powers of the polynomial's variable, the parent
// mass the polynomial holds for, and its argument range (aux1, aux2), which
// moves with it to another parent mass.
class CCalibPolynomial
{
public:
    CCalibPolynomial() = default;
    CCalibPolynomial(const CCalibPolynomial&) = default;
    CCalibPolynomial& operator=(const CCalibPolynomial&) = default;
    virtual ~CCalibPolynomial() = default;

    bool operator==(const CCalibPolynomial& other) const;
    bool operator!=(const CCalibPolynomial& other) const { return !(*this == other); }

    // Local polynomials: coefficient k times (M / Mp)^((1 - k) / 2), the
    // range times sqrt(M / Mp). Nothing when either mass is not above 1e-12.
    CCalibPolynomial MovedByRoot(double parentMass) const;
    // The global polynomial: coefficient k times (M / Mp)^(1 - k), the range
    // times M / Mp.
    CCalibPolynomial MovedPlainly(double parentMass) const;

    // "V1.0CCalibPolynomial" coefficients parentMass aux1 aux2.
    static std::ostream& WriteText(std::ostream& os, const CCalibPolynomial& p);
    // Another first word is consumed and leaves the polynomial unchanged.
    static std::istream& ReadText(std::istream& is, CCalibPolynomial& p);

    std::vector<double> coefficients;
    double parentMass = 0.0;
    double aux1 = 0.0;
    double aux2 = 0.0;
};

class CKite2CalibrationConstants : public CCalibrationConstants
{
public:
    CKite2CalibrationConstants() { option = 0; }
    CKite2CalibrationConstants(const CKite2CalibrationConstants&) = default;
    CKite2CalibrationConstants& operator=(const CKite2CalibrationConstants&) = default;

    std::unique_ptr<CCalibrationConstants> Clone() const override;
    uint32_t GetCalibrationMode() const override { return CalibrationModes::kModeKite2; }
    // 109 unless both parts are set, the delay is not negative, the sampling
    // interval is at least 1e-12 and the parent polynomial has two
    // coefficients or more at a parent mass of at least 1e-12.
    uint32_t CheckConstants() const override;

    bool operator==(const CKite2CalibrationConstants& other) const;
    bool operator!=(const CKite2CalibrationConstants& other) const { return !(*this == other); }

    void SetPolynomials(const std::vector<CCalibPolynomial>& locals, const CCalibPolynomial& global,
                        const std::vector<double>& c0, int32_t mode, int32_t polynomialOption);
    void GetPolynomials(std::vector<CCalibPolynomial>& locals, CCalibPolynomial& global, std::vector<double>& c0,
                        int32_t& mode, int32_t& polynomialOption) const;
    // tKite and tKiteAdjusted both become `tKite`.
    void SetTOFConstants(const CTOFCalibrationConstants& tof, double parentMass, double tKite,
                         int32_t tofOption1, int32_t tofOption2, bool tofFlag);
    void GetTOFConstants(CTOFCalibrationConstants& tof, double& parentMass, double& tKite, int32_t& tofOption1,
                         int32_t& tofOption2, bool& tofFlag) const;
    double GetTKiteAdjusted() const { return tKiteAdjusted; }
    void SetTKiteAdjusted(double value) { tKiteAdjusted = value; }
    int32_t GetPolynomialMode(int32_t& mode) const
    {
        mode = polynomialMode;
        return polynomialMode;
    }
    void SetPolynomialMode(int32_t mode) { polynomialMode = mode; }

    // Once both parts are set and a local polynomial exists: the nearest
    // local polynomial moved to the parent mass (mixed with its neighbour
    // on the side of the parent mass in mode 0), its coefficient 0 replaced
    // by the c0 polynomial at sqrt(parent mass) unless in mode 3, and the
    // global polynomial moved likewise.
    void UpdateParentPolynomials();

    static std::ostream& WriteText(std::ostream& os, const CKite2CalibrationConstants& cc);
    static std::istream& ReadText(std::istream& is, CKite2CalibrationConstants& cc);

    CTOFCalibrationConstants tofConstants;
    std::vector<CCalibPolynomial> localPolynomials;
    CCalibPolynomial globalPolynomial;
    std::vector<double> c0Coefficients;
    int32_t polynomialMode = 0;
    int32_t polynomialOption = 0;
    double tKite = 0.0;
    double tKiteAdjusted = 0.0;
    double parentMass = 0.0;
    CCalibPolynomial parentPolynomial;
    CCalibPolynomial scaledGlobalPolynomial;
    int32_t tofOption1 = 0;
    int32_t tofOption2 = 0;
    bool tofFlag = false;
    int32_t polynomialsSet = 0;
    int32_t tofSet = 0;
};

class CKite3CalibrationConstants : public CCalibrationConstants
{
public:
    CKite3CalibrationConstants() { option = 0; }
    CKite3CalibrationConstants(const CKite3CalibrationConstants&) = default;
    CKite3CalibrationConstants& operator=(const CKite3CalibrationConstants&) = default;

    std::unique_ptr<CCalibrationConstants> Clone() const override;
    uint32_t GetCalibrationMode() const override { return CalibrationModes::kModeKite3; }
    uint32_t CheckConstants() const override;

    bool operator==(const CKite3CalibrationConstants& other) const;
    bool operator!=(const CKite3CalibrationConstants& other) const { return !(*this == other); }

    void SetPolynomials(const std::vector<CCalibPolynomial>& locals);
    void GetPolynomials(std::vector<CCalibPolynomial>& locals) const { locals = localPolynomials; }
    void SetTOFConstants(const CTOFCalibrationConstants& tof, double parentMass, double tKite,
                         int32_t tofOption1, int32_t tofOption2, bool tofFlag);
    // As Kite2 without global and c0 polynomials; neighbours always mix.
    void UpdateParentPolynomials();

    // The accessors of the constants converters (Kite3ConverterAccessors.cpp):
    // the TOF constants, parent mass, tKite, the two TOF options and the
    // TOF flag out; and tKiteAdjusted read and written.
    void GetConverterValues(CTOFCalibrationConstants& tof, double& parentMassOut, double& tKiteOut,
                            int32_t& tofOption1Out, int32_t& tofOption2Out, bool& tofFlagOut) const;
    void GetConverterScalar(double& out) const { out = tKiteAdjusted; }
    void SetConverterScalar(double value) { tKiteAdjusted = value; }

    static std::ostream& WriteText(std::ostream& os, const CKite3CalibrationConstants& cc);
    static std::istream& ReadText(std::istream& is, CKite3CalibrationConstants& cc);

    CTOFCalibrationConstants tofConstants;
    std::vector<CCalibPolynomial> localPolynomials;
    double tKite = 0.0;
    double tKiteAdjusted = 0.0;
    double parentMass = 0.0;
    CCalibPolynomial parentPolynomial;
    int32_t tofOption1 = 0;
    int32_t tofOption2 = 0;
    bool tofFlag = false;
    int32_t polynomialsSet = 0;
    int32_t tofSet = 0;
};

} // namespace KORU::QOR
