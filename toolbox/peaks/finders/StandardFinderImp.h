// The standard finder (finder type 1, parameter type id 29): an adapter
// over the standard peak search core CPeakFinder. It completes its own copy
// of the parameter with defaults, supplies positions from the parameter's
// calibration when the caller gives intensities only, turns the core's
// peak entries into peak records, limits and orders them, fills their
// border intensities, applies the optional intensity-dependent mass
// correction and copies the result out as a peak list or a sum result.
//
// Statuses: 1 success; 1200 a parameter of another type; 1201 a result that
// is neither a peak list nor a sum result; 1202 FindPeakAtMass without data
// stored by SetData; 1204 positions are needed from the calibration (no x,
// or the mass correction) and there is none, or its conversion of the
// indexes failed (threw, or gave another count); 1205 no intensities; 1206
// x and y differ in length and there is no calibration. The statuses of the
// mass correction pass through. Every operation presets its status to 1;
// a refused SetData, Find or RefinePeaks keeps the previous data and
// result, except 1206, which leaves an empty result.
#pragma once

#include "toolbox/core/parameters/FinderParameter.h"
#include "toolbox/peaks/finders/FinderBaseImp.h"
#include "toolbox/peaks/finders/StandardPeakFinder.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

inline constexpr uint32_t kStandardFinderType = 1;

inline constexpr uint32_t kStandardWrongParameter = 1200;
inline constexpr uint32_t kStandardWrongResult = 1201;
inline constexpr uint32_t kStandardNoStoredData = 1202;
inline constexpr uint32_t kStandardNoCalibration = 1204;
inline constexpr uint32_t kStandardNoIntensities = 1205;
inline constexpr uint32_t kStandardLengthMismatch = 1206;

class CStandardFinderImp : public CFinderBaseImp
{
public:
    CStandardFinderImp();
    CStandardFinderImp(const CStandardFinderImp& other);
    CStandardFinderImp& operator=(const CStandardFinderImp& other);
    ~CStandardFinderImp() override;

    // 1200 for another class, the parameter kept. Otherwise the copy is
    // completed: peak width 0 (which also clears the width in points),
    // relative threshold 0, minimum intensity 0, maximum intensity 2^1023,
    // centroid level 80 and peak mode 0 where unset; the noise floors
    // (Option6, Option7) from a six-value noise descriptor (Option8); area
    // baseline mode 1 where unset; sort key 4 (Option9) for a maximum number
    // of peaks without one.
    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    // Stores the spectrum (x, or the calibration's masses of 0 .. n - 1) and
    // prepares the core for FindPeakAtMass.
    void SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status) override;
    // A full search on a core of its own; the stored spectrum is not
    // touched. x of another length than y is replaced by the calibration's
    // masses when there is a calibration (1206 otherwise).
    void Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    // Searches a window around the mass in the stored spectrum and keeps
    // the peak nearest to it; its left and right y are the stored
    // intensities at its borders. True when a peak was found, whatever the
    // status of the mass correction.
    bool FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status) override;
    void GetResult(CBasePeakFinderResult& result, uint32_t* status) override;
    // The Gaussian refit of the last result over x (the calibration's masses
    // when absent) and y; masses, widths and heights are written back only
    // when the refit gave one value per record.
    void RefinePeaks(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status) override;
    std::unique_ptr<CFinderBaseImp> Clone() const override { return CloneFinder(*this); }

    const CStandardFinderParameter& GetParameter() const { return m_Parameter; }
    const CPeakFinderResult& GetOwnResult() const { return m_Result; }
    const CPeakFinder& GetCore() const { return m_Core; }

private:
    // The parameter's calibration, when it holds a transformator.
    bool Calibration(TransformatorPtr& out) const;
    // The records of the core's entries, in list order.
    static std::vector<tagPeakFinderResult> Records(const CMSPeakList& list);
    // The intensity-dependent mass correction of the result's records.
    uint32_t CorrectMasses(CPeakFinderResult& result) const;
    // The finder's result into the caller's peak list or sum result; false
    // for another result type.
    bool CopyOut(CBasePeakFinderResult& result) const;

    // The number of points stored by SetData.
    int32_t m_nDataCount = 0;
    // SetData stored a spectrum: its positions are the core's.
    bool m_bDataStored = false;
    // The intensities given to SetData (the core may have removed a
    // baseline from its own), for the border intensities of FindPeakAtMass.
    std::vector<double> m_vStoredIntensities;
    CPeakFinder m_Core;
    CStandardFinderParameter m_Parameter;
    CPeakFinderResult m_Result;
};

} // namespace KORU::QOR
