// The input records of the calibrate-from-data operations: measured raw-axis
// positions of reference peaks, their reference masses, and the mass
// deviations in ppm that the calibrator writes back. Two calibrators take a
// list of records: the Kite2 calibrator (one record per parent mass) and
// the space-charge corrected ICR calibrator (one record per spectrum, with
// its weights and its measured space-charge value).
#pragma once

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <vector>

namespace KORU::QOR
{

class CBaseCalibrateData
{
public:
    CBaseCalibrateData() = default;
    // Copies the reference masses, the raw positions and the deviations.
    CBaseCalibrateData(const CBaseCalibrateData&) = default;
    CBaseCalibrateData& operator=(const CBaseCalibrateData&) = default;
    virtual ~CBaseCalibrateData() = default;

    // The calibrator facade's mode the record is meant for.
    virtual uint32_t GetCalibrationMode() const = 0;

    void GetRawPositions(std::vector<double>& out) const { out = m_vRawPositions; }
    void SetRawPositions(const std::vector<double>& in) { m_vRawPositions = in; }
    void GetReferenceMasses(std::vector<double>& out) const { out = m_vReferenceMasses; }
    void SetReferenceMasses(const std::vector<double>& in) { m_vReferenceMasses = in; }
    void GetMassDeviations(std::vector<double>& out) const { out = m_vMassDeviations; }
    void SetMassDeviations(const std::vector<double>& in) { m_vMassDeviations = in; }

protected:
    size_t RawPositionCount() const { return m_vRawPositions.size(); }
    size_t ReferenceMassCount() const { return m_vReferenceMasses.size(); }

private:
    std::vector<double> m_vReferenceMasses;
    std::vector<double> m_vRawPositions;
    std::vector<double> m_vMassDeviations;
};

// The references of one parent mass of a Kite2 calibration. A new record
// starts at parent mass 1000.0 and TKite 10000.0, the values the Kite2
// error computation uses for a record that carries neither, so that a
// record built without them (the plain Calibrate) never reads an undefined
// value.
class CKite2CalibrateData : public CBaseCalibrateData
{
public:
    CKite2CalibrateData() = default;
    // The trace stream is not copied: a copy starts with an empty trace of
    // its own.
    CKite2CalibrateData(const CKite2CalibrateData& other)
        : CBaseCalibrateData(other), m_dParentMass(other.m_dParentMass), m_dTKite(other.m_dTKite),
          m_vFitSettings(other.m_vFitSettings), m_nTraceEnabled(other.m_nTraceEnabled)
    {
    }
    CKite2CalibrateData& operator=(const CKite2CalibrateData& other)
    {
        if (this != &other)
        {
            CBaseCalibrateData::operator=(other);
            m_dParentMass = other.m_dParentMass;
            m_dTKite = other.m_dTKite;
            m_vFitSettings = other.m_vFitSettings;
            m_nTraceEnabled = other.m_nTraceEnabled;
        }
        return *this;
    }

    uint32_t GetCalibrationMode() const override { return 10; }

    double GetParentMass() const { return m_dParentMass; }
    void SetParentMass(double value) { m_dParentMass = value; }
    double GetTKite() const { return m_dTKite; }
    void SetTKite(double value) { m_dTKite = value; }
    // Read and filled in place; the fit reads up to four entries of the first
    // record of a list.
    std::vector<int32_t>& GetFitSettings() { return m_vFitSettings; }
    const std::vector<int32_t>& GetFitSettings() const { return m_vFitSettings; }
    // Non-zero: the Kite2 fit writes its step-by-step trace into the stream.
    int32_t GetTraceEnabled() const { return m_nTraceEnabled; }
    void SetTraceEnabled(int32_t value) { m_nTraceEnabled = value; }
    std::stringstream& GetTrace() { return m_Trace; }

private:
    double m_dParentMass = 1000.0;
    double m_dTKite = 10000.0;
    std::vector<int32_t> m_vFitSettings;
    int32_t m_nTraceEnabled = 0;
    std::stringstream m_Trace;
};

// The references of one spectrum of a space-charge corrected ICR
// calibration. The per-point vector is one member with two names: the
// weights of the records' own interface and the intensities under which the
// calibrator's fit reads them.
class CICRSpaceChargeCorrectionCalibrateData : public CBaseCalibrateData
{
public:
    CICRSpaceChargeCorrectionCalibrateData() = default;
    CICRSpaceChargeCorrectionCalibrateData(const CICRSpaceChargeCorrectionCalibrateData&) = default;
    CICRSpaceChargeCorrectionCalibrateData& operator=(const CICRSpaceChargeCorrectionCalibrateData&) = default;

    uint32_t GetCalibrationMode() const override { return 11; }

    void GetWeights(std::vector<double>& out) const { out = m_vWeights; }
    void SetWeights(const std::vector<double>& in) { m_vWeights = in; }
    void GetIntensities(std::vector<double>& out) const { out = m_vWeights; }
    void SetIntensities(const std::vector<double>& in) { m_vWeights = in; }

    void SetSpaceChargeValue(double value)
    {
        m_dSpaceChargeValue = value;
        m_bHasSpaceChargeValue = true;
    }
    // out := the stored value (0.0 when never set); true when it was set.
    bool GetSpaceChargeValue(double& out) const
    {
        out = m_dSpaceChargeValue;
        return m_bHasSpaceChargeValue;
    }

    // The number of complete points: the shortest of raw positions,
    // reference masses and weights.
    uint32_t GetPointCount() const
    {
        return static_cast<uint32_t>(std::min({RawPositionCount(), ReferenceMassCount(), m_vWeights.size()}));
    }

private:
    std::vector<double> m_vWeights;
    double m_dSpaceChargeValue = 0.0;
    bool m_bHasSpaceChargeValue = false;
};

} // namespace KORU::QOR
