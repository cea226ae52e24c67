// The WISP-2 finder (finder type 9): the bridge from the finder handle to
// the deisotoping engine. It validates the WISP-2 parameters, owns one
// engine (made on its first search with data, kept for its life and never
// handed to a copy) and translates the engine's codes into its statuses:
//   0 -> 1;  2 .. 13 -> 460 + code (462 .. 473);  any other -> 499.
// It stores no spectrum and offers no search near one mass.
#pragma once

#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/peaks/finders/FinderBaseImp.h"
#include "toolbox/peaks/results/WispResult.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

// SetData and FindPeakAtMass: not offered by this finder.
inline constexpr uint32_t kWisp2NotSupported = 4;
// Find: the engine's codes 2 to 13 map to 460 + code.
inline constexpr uint32_t kWisp2EngineCodeBase = 460;
// Find: an engine code outside 0 and 2 to 13.
inline constexpr uint32_t kWisp2UnknownEngineCode = 499;

// The finder status of an engine code.
uint32_t Wisp2StatusOfEngineCode(uint32_t code);

class CWISP2Imp final : public CFinderBaseImp
{
public:
    static constexpr uint32_t kFinderType = 9;

    CWISP2Imp() = default;
    // The parameters (with a periodic table of the copy's own) and the
    // result; no engine: the copy makes its own on its first search.
    CWISP2Imp(const CWISP2Imp& other);

    // 404 for another parameter class; otherwise the parameters are copied
    // (sharing the periodic table) and completed, 407 when the completion
    // refuses them (no calibration, or calibration mode 5; the copy stays).
    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    void SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status) override;
    // 414 when x or y is missing or they differ in length; two empty
    // vectors give 1 and leave the result and the engine as they were.
    // Otherwise the engine runs on the masses and a copy of the
    // intensities (it works on them in place; the caller's stay as given)
    // and picks the peaks itself. The copy lives in a buffer the finder
    // keeps for its next searches, and the engine's peak search may work in
    // it directly.
    void Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    bool FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status) override;
    void GetResult(CBasePeakFinderResult& result, uint32_t* status) override;
    std::unique_ptr<CFinderBaseImp> Clone() const override { return CloneFinder(*this); }

    const CWisp2Parameter& GetParameter() const { return m_Parameter; }
    const CWispResult& GetWispResult() const { return m_Result; }
    const std::shared_ptr<DeisotopingEngine>& GetEngine() const { return m_pEngine; }

private:
    CWisp2Parameter m_Parameter;
    CWispResult m_Result;
    std::shared_ptr<DeisotopingEngine> m_pEngine;
    // The engine's copy of the intensities, reused from search to search;
    // not copied with the finder.
    std::vector<double> m_vIntensities;
};

} // namespace KORU::QOR
