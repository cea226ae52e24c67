// One spectrum folder of a TORVE tree as the reader sees it: the raw folder
// with "acqus" and "fid", or a processed folder with "procs" and "1r" below
// its raw folder (processed folder = raw folder/pdata/N).
//
// The parameters and the calibration are read on first use and kept; the
// intensities are read from the data file at every request, so that an
// opened tree of many spectra holds no data arrays. Damage to one folder
// fails only the requests of that spectrum.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "formats/torve/TorveParameters.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace KORU::OMRA::TORVE
{

class CTorveSpectrumSource
{
public:
    // A raw spectrum: "fid" in the raw folder.
    explicit CTorveSpectrumSource(std::string rawFolder);
    // A processed spectrum: "1r" in the processed folder.
    CTorveSpectrumSource(std::string rawFolder, std::string processedFolder);

    bool IsProcessed() const { return !m_ProcessedFolder.empty(); }
    const std::string& GetRawFolder() const { return m_RawFolder; }

    // "acqus" and, for processed data, "procs". COMRAFileException code 3
    // when a file cannot be read; COMRAContentException code 2 for an
    // integer outside the 32-bit range.
    CTorveParameters GetParameters();

    // The number of points: TD for "fid", SI (else TD) for "1r". TD must be
    // present and the count positive (COMRAContentException code 4). The
    // data file must hold the count's values ("fid" also exactly half of
    // them, the rest then reading as 0), checked before anything is
    // allocated (COMRAContentException code 5).
    uint32_t GetPointCount();

    // The intensities: "fid" unscaled, "1r" times 2^NC_proc.
    void ReadIntensities(std::vector<double>& intensities);

    // The spectrum's calibration; empty when its constants do not validate.
    CalibrationTransformatorPtr GetTransformator();
    // Why GetTransformator gives none.
    std::string GetCalibrationProblem();

private:
    struct Layout
    {
        std::string dataPath;
        uint32_t pointCount = 0;
        // The values the data file holds of them.
        uint32_t storedCount = 0;
    };

    // Callers hold m_Mutex.
    const CTorveParameters& LockedParameters();
    const Layout& LockedLayout();
    void LockedCalibration();

    std::string m_RawFolder;
    std::string m_ProcessedFolder;

    std::mutex m_Mutex;
    std::optional<CTorveParameters> m_Parameters;
    std::optional<Layout> m_Layout;
    bool m_CalibrationRead = false;
    CalibrationTransformatorPtr m_Transformator;
    std::string m_CalibrationProblem;
};

} // namespace KORU::OMRA::TORVE
