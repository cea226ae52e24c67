// The input record of the calibrate-from-data operations: measured raw-axis
// positions of reference peaks, their reference masses, and the mass
// deviations in ppm that the calibrator writes back.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CBaseCalibrateData
{
public:
    CBaseCalibrateData() = default;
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

private:
    std::vector<double> m_vRawPositions;
    std::vector<double> m_vReferenceMasses;
    std::vector<double> m_vMassDeviations;
};

} // namespace KORU::QOR
