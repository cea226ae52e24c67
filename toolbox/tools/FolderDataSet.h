// CIoTOF: one spectrum stored as a folder data set of the TORVE folder
// format, as the toolbox's stand-alone loaders and dumps use it. The raw
// folder holds the acquisition parameters "acqus" and the raw data "fid";
// its folder "pdata/<number>" (the processed folder) holds the processing
// parameters "procs" and the processed data "1r" (real) and "1i"
// (imaginary). Paths are joined with "/".
//
// Only the keys listed below are read; every other line is ignored. The
// lines follow the rules of foundation/ParameterLines.h, the parser the
// TORVE format reads the same files with; the data files are headerless
// 32-bit little-endian integers whatever BYTORDA and BYTORDP say.
//
// acqus: "##$DW=", "##$DELAY=", "##$TD=" (the point count), "##$ML1=",
// "##$ML2=", "##$ML3=", "##$Parent=", "##$Urefl=", "##$RefFull=",
// "##$TKite=", "##$FR_low=", "##$SW_h=", "##$BYTORDA=", "##$Calmet=",
// "##$NC=", "##$DM=", "##$NoSHOTS=", "##$QORCal=" (a calibrator in the
// facade's text form).
// procs: "##$NC_proc" (the intensity-scaling exponent), "##$TILT=" (1 for
// exactly " yes", else 0), "##$BYTORDP=", "##$DM=" (replacing the acqus
// value), "##$SI=" (the point count; not read for raw data when acqus holds
// FR_low), "##$ID=" (its last two characters dropped when it is longer
// than two).
//
// Status codes: 1 success; 202 a file cannot be opened, read or written, or
// the data set is not usable; 203 procs cannot be rewritten. A point count
// that is negative, outside 32 bits or larger than its data file holds, an
// integer value outside 32 bits, and an NC_proc outside [-1023, 1023]
// (whose power of two would overflow) give 202 before anything is
// allocated, read or written; so does a processed value whose scaling by
// 2^NC_proc is not finite, on load (nothing of the data is taken) and on
// save (a value that would load back as infinity; nothing is written). Files are written beside their place and
// renamed into it, so a failed write leaves the old file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KORU::QOR::UNSUPPORTED
{

struct TOFSpectrumParameters;
class CCoTrans;

class CIoTOF
{
public:
    // The location texts take part in no path. Forms the paths at once, so
    // a data set is never bad after construction.
    CIoTOF(std::string location1, std::string location2, std::string rawFolder, std::string number);
    CIoTOF(const CIoTOF&) = delete;
    CIoTOF& operator=(const CIoTOF&) = delete;
    ~CIoTOF();

    // The raw folder is rawFolder, the processed folder rawFolder +
    // "/pdata/" + number; returns 1.
    int32_t SetPaths(std::string location1, std::string location2, std::string rawFolder, std::string number);
    bool IsBad() const { return !m_valid; }
    std::string GetRawPath() const { return m_rawPath; }

    // Reads acqus and procs, then the intensities of "fid" (loadRaw), else
    // of "1r" (loadReal), else of "1i". "fid" must hold the point count's
    // values or exactly half of them (the rest stay as they were, 0.0 on a
    // new data set) and is not scaled; processed data must hold them all and
    // is scaled by 2^NC_proc.
    int32_t LoadSpec(bool loadRaw, bool loadReal);
    // Writes m_intensities as "fid" (writeRaw, unscaled), else "1r"
    // (writeReal), else "1i" (both scaled by 2^-NC_proc), each value rounded
    // to the nearest integer, halves away from zero; a value that is not
    // finite or does not fit 32 bits gives 202 before anything is written.
    int32_t SaveSpec(bool writeRaw, bool writeReal);
    // Rewrites procs with "##$NC_proc= " and the current m_ncproc on every
    // line that holds "##$NC_proc="; a procs without such a line gets one,
    // before its first "##END=" line or at its end, so that saved data reads
    // back with the exponent it was saved with.
    int32_t UpdateProcs();

    // The TOF acquisition values of the data set (see
    // TOFCoordinateTransform.h); the delay truncated toward zero, saturating.
    void GetTOFSpectrumParameters(TOFSpectrumParameters& record) const;
    // m_masses becomes the mass of every index 0 .. m_si - 1 by the transform.
    void FillMassAxis(CCoTrans& transform);

    // The value readers of one parameter line: false, with the target
    // untouched, when the key does not occur or the line holds no "=" (texts:
    // neither "<" nor "="); integers outside the 32-bit range give false too.
    static bool ReadDoubleValue(const std::string& line, const std::string& key, double& value);
    static bool ReadIntValue(const std::string& line, const std::string& key, int32_t& value);
    static bool ReadStringValue(const std::string& line, const std::string& key, std::string& value);

    // The data read from "fid" (also the write buffer of SaveSpec) and from
    // "1r" or "1i".
    std::vector<int32_t> m_rawData;
    std::vector<int32_t> m_procData;
    std::vector<double> m_intensities;
    std::vector<double> m_masses;
    // Members whose key a file lacks keep their value; those without a
    // default of their own start at 0.
    double m_ml1 = 0.0;
    double m_ml2 = 0.0;
    double m_ml3 = 0.0;
    double m_delay = -1.0;
    double m_dw = -1.0;
    double m_frlow = 0.0;
    double m_swh = 0.0;
    double m_parent = 0.0;
    double m_urefl = 0.0;
    double m_reffull = 0.0;
    double m_tkite = 0.0;
    int32_t m_si = -1;
    int32_t m_nc = 0;
    int32_t m_ncproc = -1;
    int32_t m_tilt = -1;
    int32_t m_dm = 0;
    int32_t m_calmet = 0;
    // Kept only: the data files are little-endian whatever they say.
    int32_t m_bytorda = 0;
    int32_t m_bytordp = 0;
    int32_t m_noshots = 0;
    std::string m_calibDefinition;
    std::string m_id;
    bool m_valid = false;
    std::string m_rawPath;
    std::string m_procPath;
    std::string m_acqusPath;
    std::string m_procsPath;
    std::string m_location1;
    std::string m_location2;
    std::string m_rawFolder;
    std::string m_number;

private:
    // Reads acqus and procs into the members; false (202) when a file cannot
    // be read or a value is refused. foundFrLow tells whether acqus holds
    // FR_low.
    bool ReadAcqus(bool& foundFrLow);
    bool ReadProcs(bool skipSi);
    int32_t LoadRaw();
    int32_t LoadProcessed(const std::string& path);
};

} // namespace KORU::QOR::UNSUPPORTED
