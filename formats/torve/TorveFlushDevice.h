// The flush device of the TORVE writer: it collects the parameters and the
// profile data of one spectrum as they Accept it, and writes them as the
// next numbered spectrum folder below the tree's folder: "acqus" with TD
// and the calibration, and "fid" with the intensities as signed 32-bit
// little-endian values, unscaled.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "dataaccess/write/FlushDevice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KORU::OMRA::TORVE
{

// The intensities as data values: each rounded to the nearest integer
// (halves away from zero). A value that is not finite or lies outside the
// 32-bit range throws COMRAContentException code 6 naming its index.
std::vector<int32_t> ToDataValues(const std::vector<double>& intensities);

// The acqus text of a spectrum of count points with the calibration.
std::string AcqusText(size_t count, const CalibrationTransformatorPtr& calibration);

class CTorveFlushDevice final : public KORU::OMRA::WRITE::FlushDevice
{
public:
    explicit CTorveFlushDevice(std::string folder);

    // No peak lists are written by this writer.
    void Visit(CTorveWritePeakList& peakList) override;
    void Visit(CTorveWriteProfileData& profile) override;
    void Visit(CTorveWriteSpectrumParameter& parameter) override;

    // Writes the collected spectrum as folder k = 1, 2, ... (the next number
    // whose folder does not exist yet, so that nothing present is replaced)
    // and forgets it. Everything is checked before the folder is made:
    // parameters and profile data must have been visited
    // (COMRAContentException code 1), the intensities must fit
    // (ToDataValues), there must be a calibration and it must be writable
    // (COMRACalibrationException code 66). Files are
    // renamed into place once complete, "fid" last, so that a reader never
    // sees a partial spectrum; a write that fails removes what it made of
    // the spectrum (its folder too), and the next spectrum takes the number.
    // Returns the folder written.
    std::string FlushSpectrum();

private:
    std::string m_Folder;
    uint32_t m_NextNumber = 1;
    bool m_HasParameter = false;
    bool m_HasProfile = false;
    CalibrationTransformatorPtr m_Calibration;
    std::vector<double> m_Intensities;
};

} // namespace KORU::OMRA::TORVE
