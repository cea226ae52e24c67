// The base of the four WISP stages and the status codes of the pipeline.
//
// A stage is a parameter object (type id and clone of CParameter) with four
// operations, one per stage: each takes the run context of the search and
// returns a status, 1 meaning success. The base answers 450 to all four and
// changes nothing; every stage overrides the one that is its own.
#pragma once

#include "toolbox/core/Parameter.h"

#include <cstdint>

namespace KORU::QOR
{

class CWispRunContext;

// Status codes of the pipeline.
inline constexpr uint32_t kWispSuccess = 1;
// The ab-initio baseline filter's result holds no baseline or no noise
// function.
inline constexpr uint32_t kWispNoBaselineFunctions = 2;
inline constexpr uint32_t kWispNoUsableFit = 401;
inline constexpr uint32_t kWispNegativeHeight = 402;
inline constexpr uint32_t kWispAnnotationFailed = 403;
inline constexpr uint32_t kWispNoTransformator = 407;
// The ab-initio end index is not below the number of points; the run goes
// on.
inline constexpr uint32_t kWispEndIndexBeyondData = 409;
inline constexpr uint32_t kWispNoFurtherCandidate = 411;
inline constexpr uint32_t kWispMassTooSmall = 412;
inline constexpr uint32_t kWispNoPatterns = 413;
inline constexpr uint32_t kWispDataMissing = 414;
inline constexpr uint32_t kWispPatternNotSupported = 415;
inline constexpr uint32_t kWispCorrelationWindowTooShort = 416;
// A missing buffer, vector or object, or a failed allocation.
inline constexpr uint32_t kWispObjectMissing = 417;
inline constexpr uint32_t kWispPatternIndexOutOfRange = 432;
// The stage does not provide the called operation.
inline constexpr uint32_t kWispNotProvided = 450;

// The chi-square of a failed fit and the unbounded maximum intensity: half
// the largest double, 2^1023.
inline constexpr double kWispHalfMaxDouble = 8.98846567431158e307;

class CWispImpParameter : public CParameter
{
public:
    ~CWispImpParameter() override = default;

    virtual uint32_t Do_AbInitioBaseline(CWispRunContext& context);
    virtual uint32_t Do_DetectPeaks(CWispRunContext& context);
    virtual uint32_t Do_WispPeak(CWispRunContext& context);
    virtual uint32_t Do_PeakFit(CWispRunContext& context);

    // The stage's place in the pipeline, 1 to 4.
    uint32_t GetStage() const { return m_nStage; }

protected:
    explicit CWispImpParameter(uint32_t stage) : m_nStage(stage) {}
    CWispImpParameter(const CWispImpParameter&) = default;
    CWispImpParameter& operator=(const CWispImpParameter&) = default;

    uint32_t m_nStage;
};

} // namespace KORU::QOR
