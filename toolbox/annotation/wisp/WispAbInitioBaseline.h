// The first WISP stage (type id 32, stage 1): a baseline and a noise value
// for every point of the spectrum, from one of four baseline filters chosen
// by the parameters and the kind of spectrum:
// - the mean baseline (filter 33) when UseMeanBaseline is true;
// - else the top-hat baseline (filter 29) when the boolean Option7 is true;
// - else, for kinds 5, 6 and 7, a flat noise of half the level of the
//   ion-trap histogram baseline (filter 8) over a zero baseline;
// - else the median baseline (filter 5) over segments of at least 20 mass
//   units, with a histogram-noise preset by kind.
// The filters run on the spectrum in place, as the finder handed it. The
// noise vector is lent to the workspace; both vectors can go to the caller.
#pragma once

#include "toolbox/annotation/wisp/WispImpParameter.h"
#include "toolbox/annotation/wisp/WispStageVector.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CWispParameter;

class CWispP_AbInitioBaseline : public CWispImpParameter
{
public:
    static constexpr uint32_t kTypeId = 32;

    CWispP_AbInitioBaseline() : CWispImpParameter(1) {}
    // A copy owns copies of the vectors the source owned and writes into the
    // caller's vectors the source was given.
    CWispP_AbInitioBaseline(const CWispP_AbInitioBaseline&) = default;
    CWispP_AbInitioBaseline& operator=(const CWispP_AbInitioBaseline&) = default;
    ~CWispP_AbInitioBaseline() override = default;

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override;

    // Before every search: the segment count SegmentFactor * 50 + 0.5
    // truncated (unset reads 0, the value clamped into [0, 2^31]); the
    // caller's baseline and noise vectors when the parameters name them,
    // else new vectors of the stage's own; the index range from FromIndex
    // (0 when not positive) to ToIndex. SegmentFactor, FromIndex and
    // ToIndex are read as values, unset as 0.
    virtual void SetUp(const CWispParameter& parameters);
    uint32_t Do_AbInitioBaseline(CWispRunContext& context) override;
    // Reruns the stage on the index range from..to over a transformator
    // restricted to that range, which stays in the workspace.
    uint32_t RunBaselineOnRange(CWispRunContext& context, uint32_t from, uint32_t to);

    // The vectors the stage writes (null before the first SetUp).
    std::vector<double>* GetBaseline() const { return m_Baseline.Get(); }
    std::vector<double>* GetNoise() const { return m_Noise.Get(); }
    bool OwnsBaseline() const { return m_Baseline.Owns(); }
    bool OwnsNoise() const { return m_Noise.Owns(); }
    uint32_t GetFrom() const { return m_from; }
    uint32_t GetTo() const { return m_to; }
    double GetSegmentFactor() const { return m_SegmentFactor; }
    // Lowered by the main path when segments would be narrower than 20 mass
    // units; it stays lowered until the next SetUp.
    uint32_t GetNumSegments() const { return m_numSegments; }

private:
    uint32_t RunIonTrapPath(CWispRunContext& context, uint32_t status);
    uint32_t RunMedianPath(CWispRunContext& context, uint32_t status, uint32_t end);
    // The top-hat and the mean paths.
    uint32_t RunFunctionPath(CWispRunContext& context, uint32_t status, bool mean);

    CWispStageVector m_Noise;
    CWispStageVector m_Baseline;
    uint32_t m_to = 0;
    uint32_t m_from = 0;
    double m_SegmentFactor = 0.0;
    uint32_t m_numSegments = 0;
};

} // namespace KORU::QOR
