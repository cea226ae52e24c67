// The WISP finder (finder type 2): the bridge from the finder handle to the
// peak annotation pipeline. It completes the caller's WISP parameters with
// defaults by the class of the spectrum, prepares the intensities and the
// calibration, and runs the four stages of the pipeline in their order
// (ab-initio baseline, detection set-up, building blocks, detection, which
// runs the WISP peak and the peak fit stages per candidate). The stages
// fill the finder's WISP result.
//
// The finder is the run context the stages receive: its parameters, stages,
// workspace, spectrum pointers, result and records are those of
// CWispRunContext, whose stages come from the pipeline's one creator.
//
// The spectrum class (Option1) follows from the calibration mode of the
// parameters' transformator when the caller leaves it unset:
//   mode 1, 12: 8 when the charge limit is set and above 2, else 1;
//   2: 5;  3, 11: 9;  4, 6: 4;  7, 10: 10;  8, 9, 13: 8;
//   5 (no calibration): SetParameter refuses with 407;
//   any other: the class stays unset.
#pragma once

#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/peaks/finders/FinderBaseImp.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

// SetParameter: the parameter is not a WISP parameter (type id 23).
inline constexpr uint32_t kWispWrongParameter = 404;
// GetResult, FindPeakAtMass: the result is neither a peak list nor a WISP
// result.
inline constexpr uint32_t kWispWrongResult = 405;
// SetParameter: the excluded mass intervals are not in pairs (odd count);
// every other default is still completed.
inline constexpr uint32_t kWispOddPairList = 408;

class CWispFinderImp final : public CFinderBaseImp, public CWispRunContext
{
public:
    static constexpr uint32_t kFinderType = 2;
    // The lowest mass bound of a search.
    static constexpr double kLowestMass = 10.0;
    // Defaults of SetParameter that a search also takes for a value left
    // unset (after a SetParameter that stopped early).
    static constexpr uint32_t kDefaultMaxPeaks = 1000;
    static constexpr double kDefaultThreshSN = 3.0;
    static constexpr double kDefaultPatternParam = 0.01;

    CWispFinderImp();
    // The parameters, the stages (each through its clone), the result, the
    // records and the state. When the source's state is 1, the copy also
    // gets its own copies of the workspace and of the stored spectrum, and
    // a copy whose storage fails has state 417; otherwise it has neither.
    // The spectrum pointers start null.
    CWispFinderImp(const CWispFinderImp& other);
    ~CWispFinderImp() override;

    // 404 for another parameter class. A copy of the parameters, completed:
    // 407 without a transformator (the copy stays, incomplete) or for a
    // transformator of calibration mode 5 (the state becomes 407); 408 for
    // an odd pair list, with every default completed; else 1.
    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    // Copies of both vectors for FindPeakAtMass; 414 when one is missing,
    // 417 when there is no storage for them.
    void SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status) override;
    // Runs the pipeline on the spectrum. 414 when x or y is missing or they
    // differ in length; an empty spectrum gives an empty result and 1; 407
    // without transformator; 417 when the workspace cannot be made;
    // otherwise the first status of a stage that is not 1, or the
    // detection's. For spectrum classes 1 and 2 the caller's y is smoothed
    // in place (unless SmoothSpectrum is false). The spectrum pointers are
    // null again when Find returns.
    void Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    // The isotope pattern of the stored spectrum that best explains `mass`:
    // a search in a window of about 20 mass units around it, then the
    // record whose pattern peak within 0.6 of the mass is the most intense
    // (the first pattern peak counted eight times) among the records at or
    // above the entry signal-to-noise threshold. 405 for a result of
    // another type (checked first), 407 without transformator, 417 without
    // stored spectrum; false with status 1 when the window is shorter than
    // 2.0 or lies beyond the data, or when no record explains the mass.
    // The parameters are as before on every return.
    bool FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status) override;
    // Into a peak list: the WISP records as plain peak records; into a WISP
    // result: the whole result; 405 for any other result.
    void GetResult(CBasePeakFinderResult& result, uint32_t* status) override;
    std::unique_ptr<CFinderBaseImp> Clone() const override { return CloneFinder(*this); }

    // 1 after construction and after a completed SetParameter; 407 after a
    // SetParameter that met calibration mode 5; 417 after a copy whose
    // storage failed.
    uint32_t GetState() const { return m_State; }
    const std::vector<double>* GetStoredX() const { return m_pStoredX.get(); }
    const std::vector<double>* GetStoredY() const { return m_pStoredY.get(); }

private:
    // Steps of SetParameter after the copy and the spectrum class: every
    // unset value its default; returns 1 or 408.
    uint32_t CompleteDefaults();
    // The pipeline on a spectrum that is present, of equal lengths and not
    // empty, with the transformator of the parameters.
    uint32_t RunPipeline(const std::vector<double>& x, std::vector<double>& y,
                         const TransformatorPtr& calibration);
    // FindPeakAtMass after its checks, on parameters that the caller
    // restores.
    bool SearchNearMass(double mass, CBasePeakFinderResult& result, const TransformatorPtr& calibration,
                        uint32_t* status);
    // The chemical-noise smoothing of y for classes 1 and 2; the status of
    // the filter's SetParameter when it is not 1, else 1.
    uint32_t SmoothIntensities(const std::vector<double>& x, std::vector<double>& y,
                               const TransformatorPtr& derived);

    std::unique_ptr<std::vector<double>> m_pStoredX;
    std::unique_ptr<std::vector<double>> m_pStoredY;
    uint32_t m_State = 1;
};

} // namespace KORU::QOR
