// The calibration file of the ZEST fragment-analysis mode: a reference
// voltage, a parent mass and two sets of five calibration constants (SPC and
// OCP), read from
//   ZESTCalib / URefFull
//   ZESTCalib / ZESTCalibrationParentMass
//   ZESTCalib / ZESTCalibrationConstants / SPCCalibrationConstants /
//       SPCCalibrationConstant0 ... SPCCalibrationConstant4
//   ZESTCalib / ZESTCalibrationConstants / OCPCalibrationConstants /
//       OCPCalibrationConstant0 ... OCPCalibrationConstant4
// Numbers are the trimmed text of their element and must be one decimal
// number each. Nothing here throws: failures make Load or the getters answer
// false, and values read before a failure stay.
#pragma once

#include <string>
#include <vector>

namespace KORU::OMRA
{

class CXMLZESTCalib
{
public:
    CXMLZESTCalib() = default;
    virtual ~CXMLZESTCalib() = default;

    // Reads the file; true only when the reference voltage, the parent mass
    // and both constant sets were read completely. All four are attempted.
    bool Load(const std::string& path);

    // When the set holds exactly five values, copies them into the caller's
    // vector and returns true; otherwise returns false and leaves it alone.
    bool GetSPCConstants(std::vector<double>& constants) const;
    bool GetOCPConstants(std::vector<double>& constants) const;

    // -1.0 until read.
    double GetURefFull() const { return m_URefFull; }
    double GetZESTParentMass() const { return m_ZESTParentMass; }

private:
    double m_URefFull = -1.0;
    double m_ZESTParentMass = -1.0;
    std::vector<double> m_SPCConstants;
    std::vector<double> m_OCPConstants;
};

} // namespace KORU::OMRA
