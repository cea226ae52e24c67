// The hierarchical sequence baseline (processor kind 2). For every point of
// the common x axis it follows one value per spectrum along the sequence
// and reduces that series in a pyramid of robust smoothing stages to a few
// nodes. The series is, by the feed mode of the parameter (a
// CHierarchBaseLineParameter, type id 4), the intensity itself (0, a
// baseline), a weighted absolute high-pass residual of the intensity along
// the sequence (1, a noise level) or their sum (2). The common axis may be
// cut into sections of a fixed width, each processed with a margin of 5.5
// on both sides; their cores, [a, a + width) with the last running to the
// range's high end, are joined so that every axis value appears once.
//
// Parameter fields: Option1 of the baseline base (the segment target S),
// the parameter's own real option (the noise weight w = value * 5.75, 1.0
// when unset), the feed mode, the section range and width (500 when
// unset), a cancel request and a progress receiver.
//
// Statuses: 3019 for fewer spectra than S + 3; 3052 when cancelled (an
// empty result); 3053 for a section range that holds no section; 3054 for
// a mode above 2; 3055 when an exception was caught (it is not thrown on).
// 3019, 3053 and 3054 leave the previous result in place.
//
// The pyramid: every level passes its entries through two robust
// smoothing stages that damp sudden rises, then hands every second result,
// smoothed 1/4, 1/2, 1/4, to the next level; the ends are mirrored, a level
// of an even number of entries merges its two middle ones, and the last
// entry flushes each level. The top level's entries are the nodes.
#pragma once

#include "toolbox/core/Progress.h"
#include "toolbox/sequences/processors/SpectraSeqProc.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CSSPHierarchBaseLineImp : public CSpectraSeqProcImp
{
public:
    // Three value vectors held by reference: rotating or exchanging slots
    // moves vectors, storing into a slot copies values.
    struct SRing
    {
        std::vector<double>& operator[](size_t slot) { return m_Vectors[m_Slots[slot]]; }
        // slot 0 := slot 1, slot 1 := slot 2, slot 2 := the old slot 0.
        void Rotate();
        void Exchange(size_t a, size_t b);
        // The vector in `slot` now; it keeps its identity when slots move.
        std::vector<double>* At(size_t slot) { return &m_Vectors[m_Slots[slot]]; }

        std::array<std::vector<double>, 3> m_Vectors;
        std::array<uint8_t, 3> m_Slots{0, 1, 2};
    };

    // One level of the pyramid below the top.
    struct SLevel
    {
        uint32_t m_nEven = 0;  // E: the level receives an even number of entries
        uint32_t m_nHalf = 0;  // H: half that number, else 0
        uint32_t m_nKept = 0;  // C: the entries kept (one fewer when even)
        uint32_t m_nMirror = 1; // D: the start of the second stage is still to be mirrored
        uint32_t m_nReceived = 0; // A
        uint32_t m_nFill = 0;   // B: fill of the entry ring, 0, 1 or 3
        uint32_t m_nFirstFill = 0;  // K1
        uint32_t m_nSecondFill = 0; // K2
        SRing m_Entries;
        SRing m_First;
        SRing m_Second;
        // A shift register of four positions, oldest first.
        std::array<double, 4> m_Positions{};
        std::vector<double> m_Output;
    };

    // The state of one pyramid: the levels of the plan for m entries and
    // the segment target, and the top level's nodes.
    struct SPyramid
    {
        SPyramid(uint32_t entries, int32_t target);

        std::vector<SLevel> m_Levels;
        size_t m_nTop = 0;
        std::vector<std::vector<double>> m_TopValues;
        std::vector<double> m_TopPositions;
    };

    // Receives the fed value vector of spectrum i.
    using FeedSink = std::function<void(const std::vector<double>& values, uint32_t i)>;

    CSSPHierarchBaseLineImp();
    ~CSSPHierarchBaseLineImp() override;

    void Process(CSpectraSeqData& input, uint32_t* status) override;

    // The pyramid over one section. positions holds the input's sequence
    // axis on entry; on success the node positions, and traces per
    // common-axis point of the section the node values. S < 3 gives the
    // two-node form: the first and the last position, (2 v0 + v1) / 3 and
    // (2 v[K-1] + v[K-2]) / 3.
    static void ComputeHierarchy(CSpectraSeqData& section, std::vector<std::vector<double>>& traces,
                                 std::vector<double>& positions, int32_t target, uint32_t mode, double weight,
                                 IRequest* request, IProgressEvent* progress, uint32_t* status,
                                 double progressStart, double progressSpan);

    // Reads the m spectra (groups) of the section in order and hands the
    // fed value of each to `sink`, every vector with one value per
    // common-axis point. Mode 0 feeds the intensities; modes 1 and 2 the
    // residual r = |20 c3 - c0 - 3 c1 - 6 c2 - 6 c4 - 3 c5 - c6| w / 27 over
    // the seven spectra around spectrum i (c3), mirrored about both ends of
    // the sequence (m >= 4), mode 2 adding c3 to it. Progress is reported
    // every 25 spectra, the request asked for every spectrum: 3052 at the
    // first refusal, and nothing further is fed; else 1.
    static uint32_t FeedSpectra(CSpectraSeqData& section, uint32_t mode, double weight, IRequest* request,
                                IProgressEvent* progress, double progressStart, double progressSpan,
                                const FeedSink& sink);

    // Hands one entry to a level; a level hands its outputs on to the next.
    static void FeedLevel(SPyramid& pyramid, size_t level, const std::vector<double>& values, double position,
                          uint32_t last);
    // One smoothing stage from the full ring `in` into `out`: mode 1 the
    // first stage, mode 2 the second; `count` is the fill of `out`.
    static void SmoothStage(SRing& in, SRing& out, uint32_t mode, uint32_t& count);

private:
    // One section's run: copy, range, common axis, pyramid. Returns false
    // when the run was cancelled.
    bool RunSection(CSpectraSeqData& input, const std::vector<double>& sequence, uint32_t section,
                    uint32_t sections, bool ranged, double low, double high, double width, int32_t target,
                    uint32_t mode, double weight, IRequest* request, uint32_t& result,
                    std::vector<double>& positions, std::vector<std::vector<double>>& joinedTraces,
                    std::vector<double>& joinedAxis);

    std::shared_ptr<CRecursiveProgress> m_pProgress;
};

} // namespace KORU::QOR
