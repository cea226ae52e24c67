// The spectra-sequence operation filter (filter type 19): it combines the
// spectra fed to it one per call into one result spectrum. The operation
// selector of its parameter (CSpectraSeqOpParameter::GetOperation, unset
// 0) chooses the worker:
//
//   0, 1, 2, 4 and every value above 9   accumulation on a common mass axis
//                                        that grows with the spectra
//                                        (SpectraSeqOpAxis.cpp)
//   3, 5                                 tolerance clustering of peaks
//                                        (SpectraSeqOpClusters.cpp)
//   6, 7                                 a fixed grid of averaging records
//                                        (SpectraSeqOpGrid.cpp)
//   8, 9                                 a growing list of cluster records
//                                        (SpectraSeqOpRecords.cpp)
//
// and the sub-mode (GetSubMode, unset 0) how the sums accumulate and how
// they become result intensities (1 divided by the total weight, 2 plain
// sums with every weight sum 1.0, 3 each sum by its own weight sum, 0 no
// accumulation by selectors 1 to 5). The first spectrum fixes the layout
// (axis, grid or cluster list) and the number of extra columns; nothing
// accumulated is ever cleared. The results are built in
// SpectraSeqOpResults.cpp.
//
// Empty spectra and spectra whose x and y differ in length are ignored
// (status 1; 1904 for selectors 6 and 7). A selector changed after the
// first spectrum keeps working on the layout that spectrum built as long
// as it belongs to the same group; a spectrum for a worker of another group
// is refused with 1902, as that worker has no layout to add to. A common axis or a grid that
// would take more than kSequenceMemoryBudget bytes is refused before
// anything is allocated: the spectrum is ignored with status 1902.
#pragma once

#include "toolbox/core/parameters/CalibrationSetting.h"
#include "toolbox/sequences/AverageData.h"
#include "toolbox/sequences/SequenceFilterBase.h"
#include "toolbox/sequences/SequenceParameters.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace KORU::QOR
{

// The memory budget of one filter's common axis or grid: 1 GiB of sums.
// A first spectrum from 0 to 10^9 with the default step of 0.1 would
// otherwise ask for ten billion points.
inline constexpr size_t kSequenceMemoryBudget = size_t{1} << 30;

class CSpectraSeqOpImp : public CSpectraSeqFilterImp
{
public:
    CSpectraSeqOpImp();
    ~CSpectraSeqOpImp() override;

    void FilterWithData(const std::vector<double>* x, std::vector<double>* y, const CParameter& data,
                        uint32_t* status) override;
    // Builds the result of everything fed so far and copies it into the
    // caller's result (1961 for a result of another class).
    void GetResult(CBaseFilterResult& result, uint32_t* status) override;

    // The default mass offset of a grid: the intensity-weighted mean of the
    // fractional masses (or of the fractional masses shifted by a half,
    // whichever spreads less) of the points with positive intensity; 0
    // without such points, for a spread that is no number, and for an
    // offset beyond +-1.
    static double EstimateMassOffset(const std::vector<double>& x, const std::vector<double>& y);

private:
    // The offset estimate of EstimateMassOffset; without positiveOnly every
    // point counts with its intensity as weight (the centroid binning's
    // estimate from its first spectrum).
    static double FractionalOffset(const std::vector<double>& x, const std::vector<double>& y, bool positiveOnly);

    // The spectrum's extra columns when every one is present and as long as
    // x; otherwise none.
    struct Columns
    {
        ExtraColumnList list;
        uint32_t count = 0;
    };
    // One new cluster or record: the point's index and its insertion place.
    using Insertion = std::pair<size_t, size_t>;
    // The layout a group of selectors works on.
    enum class Layout
    {
        Axis,
        Clusters,
        Grid,
        Records
    };
    static Layout LayoutOf(uint32_t selector);

    // What every worker reads at the start of a call.
    struct Call
    {
        uint32_t selector = 0;
        uint32_t mode = 0;
        double weight = 1.0;
        Columns columns;
    };

    const CSpectraSeqOpParameter& Parameter() const;
    uint32_t Selector() const;
    uint32_t SubMode() const;
    static double WeightOf(const CSpectrumDataParameter& data);
    static Columns ColumnsOf(const CSpectrumDataParameter& data, size_t n);
    // The selector, sub-mode, weight and extra columns of a call with n
    // points.
    Call ReadCall(const CSpectrumDataParameter& data, size_t n) const;
    // The first mass of x that is a finite number, or null.
    static const double* FirstPlaced(const std::vector<double>& x);
    // Distance of a mass to a reference mass by the filter's tolerance kind.
    double Distance(double mass, double reference) const;
    // Whether a cluster of members from low to high stays within the
    // tolerance of the candidate mass c.
    bool SpanHolds(double c, double low, double high) const;

    // First-call set-up of the tolerances and, for the axis selectors, of
    // the common axis over [axis low, axis high]. False when the axis is
    // refused; the filter is then unprepared again.
    bool PrepareAxis(uint32_t* status, uint32_t selector);
    // Grows the common axis to cover [low, high]; false (nothing changed)
    // when the axis would outgrow the budget or has no points.
    bool ExtendAxis(double low, double high);
    void ResetAxis();

    void AccumulateOnAxis(const std::vector<double>& x, const std::vector<double>& y,
                          const CSpectrumDataParameter& data, uint32_t* status);
    void InterpolateOntoAxis(const std::vector<double>& x, const std::vector<double>& y, double w,
                             const Columns& columns);
    // Adds the fraction f of point k and 1 - f of point k + 1 (weighted
    // intensities, weights and column values) to axis point i.
    void AddToAxisPoint(size_t i, size_t k, double f, const std::vector<double>& y, double w,
                        const Columns& columns);
    // Whether the call's extra columns add to the sums.
    bool ColumnsAdd(const Columns& columns) const
    {
        return m_nExtraColumns != 0 && columns.count == m_nExtraColumns;
    }
    // Adds the column values of point j to the extra-column sums of entry
    // i, when the call's columns add.
    void AddColumnsAt(size_t i, size_t j, const Columns& columns);
    // Nearest-point binning (selector 1) or, with centroids, binning of the
    // offset-corrected masses with an intensity-weighted centroid per point
    // (selector 4).
    void BinOntoAxis(const std::vector<double>& x, const std::vector<double>& y, double w, const Columns& columns,
                     bool centroids);
    void ClusterPeaks(const std::vector<double>& x, const std::vector<double>& y,
                      const CSpectrumDataParameter& data, uint32_t* status);
    void InsertClusters(const std::vector<Insertion>& added, const std::vector<double>& x,
                        const std::vector<double>& y, double w, const Columns& columns);
    void AccumulateGridBins(const std::vector<double>& x, const std::vector<double>& y,
                            const CSpectrumDataParameter& data, uint32_t* status);
    bool PrepareGrid(const std::vector<double>& x, const std::vector<double>& y, uint32_t columnCount,
                     uint32_t* status);
    void AccumulateClusterRecords(const std::vector<double>& x, const std::vector<double>& y,
                                  const CSpectrumDataParameter& data, uint32_t* status);
    // Fractional index of each mass along the record order, the record
    // positions as knots.
    void LocateInClusters(const std::vector<double>& masses, std::vector<double>& out) const;
    void InsertClusterRecords(const std::vector<Insertion>& added, const std::vector<double>& x,
                              const std::vector<double>& y, double w, const Columns& columns, bool weighted);
    CAverageData& RecordAt(size_t number);

    void BuildAxisResult();
    void BuildRecordResult();
    // Moves an index offset of the axis transformator into its raw range,
    // so that index i of the result is axis point i.
    void NormaliseTransformator();

    // The layout of the selector that prepared the filter.
    Layout m_Layout = Layout::Axis;
    TransformatorPtr m_pAxis;
    double m_dAxisLow = 0.0;
    double m_dAxisHigh = 0.0;
    double m_dStep = 0.1;
    double m_dReciprocal = -1.0;
    double m_dPpm = -1.0;
    double m_dTolerance = 0.1;
    double m_dMassOffset = 0.0;
    size_t m_nPointCount = 0;
    double m_dTotalWeight = 0.0;
    std::vector<double> m_AxisMasses;
    std::vector<double> m_GridMasses;
    std::vector<double> m_IntensitySums;
    std::vector<double> m_WeightSums;
    std::vector<double> m_PointCounts;
    std::vector<double> m_SecondSums;
    std::vector<double> m_ClusterLow;
    std::vector<double> m_ClusterHigh;
    std::vector<double> m_ResultIntensities;
    uint32_t m_nExtraColumns = 0;
    double m_dGridLow = 0.0;
    double m_dGridHigh = 0.0;
    double m_dGridLogStep = 1.0;
    std::vector<std::vector<double>> m_ExtraSums;
    bool m_bClusterMode = false;
    // Set until the first merge of the first clustering call.
    bool m_bFirstMergePending = false;
    std::vector<CAverageData> m_Records;
    std::vector<double> m_RecordPositions;
    std::vector<size_t> m_RecordOrder;
};

} // namespace KORU::QOR
