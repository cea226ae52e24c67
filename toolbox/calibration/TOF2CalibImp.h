// The second-generation time-of-flight calibrator. With m' the mass after
// the HPC step plus the mass offset dm, s its sign, u = sqrt(|m'|) and
// A = sqrt(1e12 / c1), the flight time is
//     t = c0 + s (A u + c2 u^2 + c3 u^3),
// and a fractional index x lies at t = (offset + x) * timebase + delay.
#pragma once

#include "toolbox/calibration/ConstantsCalibImp.h"
#include "toolbox/calibration/RefKeyCalibImp.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"

namespace KORU::QOR
{

class CTOF2CalibImp : public CRefKeyCalibImp<CConstantsCalibImp<CTOF2CalibrationConstants>>
{
public:
    CTOF2CalibImp() = default;
    CTOF2CalibImp(const CTOF2CalibImp& other) = default;
    CTOF2CalibImp& operator=(const CTOF2CalibImp& other);
    ~CTOF2CalibImp() override = default;

    std::unique_ptr<CCalibratorImp> Clone() const override;

    using CCalibratorImp::CalcErrorInPPM;
    using CCalibratorImp::Calibrate;
    // The numbered calibration options; 0 is the standard calibration.
    bool CalibrateWithOptionWeighted(CCalibrator& owner, int32_t option, const std::vector<double>& times,
                                     const std::vector<double>& masses,
                                     const std::vector<double>& weights) override;
    bool CalibrateWithOption(CCalibrator& owner, int32_t option, const std::vector<double>& times,
                             const std::vector<double>& masses) override;
    // The standard calibration with the mass-offset search.
    bool Calibrate(CCalibrator& owner, const std::vector<double>& times,
                   const std::vector<double>& masses) override;
    uint32_t CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t option) override;

    uint32_t IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out) override;
    double IndexToRaw(int32_t index) override;
    uint32_t RawToIndex(const std::vector<double>& in, std::vector<int32_t>& out) override;
    int32_t RawToIndex(double time) override;
    uint32_t DIndexToRaw(const std::vector<double>& in, std::vector<double>& out) override;
    double DIndexToRaw(double dindex) override;
    uint32_t RawToDIndex(const std::vector<double>& in, std::vector<double>& out) override;
    double RawToDIndex(double time) override;
    uint32_t RawToMass(const std::vector<double>& in, std::vector<double>& out) override;
    double RawToMass(double time) override;
    uint32_t MassToRaw(const std::vector<double>& in, std::vector<double>& out) override;
    double MassToRaw(double mass) override;

    // Moves delay by whole sampling intervals onto the start time of a data
    // window and returns the number of intervals. A timebase of 0 or a
    // non-finite timebase or start leaves the window unchanged with status
    // 103.
    int32_t AlignDataWindow(double start, double end) override;
    // Orders 0 to 3; a larger one sets status 104 and stores nothing.
    void SetCoefficients(double c0, double c1, double c2, uint32_t order) override;
    void GetCoefficients(double& c0, double& c1, double& c2, uint32_t& order) const override;

    // delay and timebase; -1.0 for the three coefficients, which the TOF
    // form cannot express.
    void GetTOFParameters(double& delay, double& timebase, double& c0, double& c1, double& c2) const override;

    // Class record: delay, timebase, c0, c1, c2, c3, dm (56 bytes); the
    // reference-key form adds the key parts in the order 1, 2, 4, 3.
    bool WriteState(CByteBufferWriter& writer) const override;
    uint16_t GetCalibrationType() const override { return 9; }
    uint16_t GetRefKeyCalibrationType() const override { return 11; }
    void ReadState(CByteBufferReader& reader) override;
    void ReadRefKeyState(CByteBufferReader& reader) override;

    // --- Fits of the TOF2 model.

    // The standard calibration: a line through one or two points, a line or
    // parabola in the root mass through three, and from four points on the
    // mass-offset fit of order 2 (four points) or 3 (five or more) when
    // searchOffset is set, else the line or parabola with the current dm.
    // On success c0, c1, c2, c3 and dm are replaced; a degenerate reference
    // set returns false with the constants unchanged.
    virtual bool CalibrateDefault(CCalibrator& owner, const std::vector<double>& times,
                                  const std::vector<double>& masses, bool searchOffset);
    // The fit t = c0 + A u + c2 u^2 (+ c3 u^3) with u = sqrt(raw mass + dm),
    // the mass offset searched (searchOffset) or taken from dm. rawMasses
    // are the reference masses after the HPC step. On success the outputs
    // hold the fitted values with c1 = 1e12 / A^2; on failure they are
    // untouched. The calibrator's state is not changed.
    virtual bool CalibrateQuadraticDM(const std::vector<double>& times, const std::vector<double>& rawMasses,
                                      const std::vector<double>& weights, double& c0, double& c1, double& c2,
                                      double& dm, bool searchOffset);
    virtual bool CalibrateCubicDM(const std::vector<double>& times, const std::vector<double>& rawMasses,
                                  const std::vector<double>& weights, double& c0, double& c1, double& c2,
                                  double& c3, double& dm, bool searchOffset);
    // The first estimate of the mass offset from a weighted polynomial of
    // t sqrt(r) over sqrt(r), limited to +-0.1 times the smallest raw mass.
    virtual bool EstimateMassOffset(const std::vector<double>& rawMasses, const std::vector<double>& times,
                                    const std::vector<double>& weights, double& dm);
    // True when the time curve has no turning point for root masses
    // strictly between lo and hi.
    virtual bool IsMonotonicInRange(double lo, double hi);

private:
    // The time of a mass after the HPC step (dm not yet added).
    double TimeOfCorrectedMass(double m, double a) const;
    // The mass (before the HPC step) of a time; false with the status set
    // when the time has no mass. vectorForm selects the variant of the
    // vector conversion (k from c1 * 1e-12, D = 0 accepted for t >= c0).
    bool MassOfTime(double t, bool vectorForm, double& m);
    // Index conversions refuse a timebase of 0 or a non-finite one.
    bool TimebaseUsable();
    // The mass-offset fit of order 2 or 3; coefficients a0 .. aN.
    bool FitWithMassOffset(int order, const std::vector<double>& times, const std::vector<double>& rawMasses,
                           const std::vector<double>& weights, double& dm, bool searchOffset,
                           std::vector<double>& coefficients);
    // The mass-offset fit of CalibrateQuadraticDM and CalibrateCubicDM with
    // a[1] = A turned into c1 = 1e12 / A^2; false for no references,
    // unequal sizes, a failed fit or a c1 that is not finite.
    bool FitScaledWithMassOffset(int order, const std::vector<double>& times,
                                 const std::vector<double>& rawMasses, const std::vector<double>& weights,
                                 double& offset, bool searchOffset, std::vector<double>& a);
    // The finishing steps of the optioned fits.
    bool CommonEnd(bool ok);
    // The references of one optioned fit and a handler per option.
    class COptionFit;
};

} // namespace KORU::QOR
