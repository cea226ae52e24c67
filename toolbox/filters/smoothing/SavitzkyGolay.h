// Savitzky-Golay smoothing (type id 1) and first derivative (type id 17):
// every point becomes the value, or the derivative with respect to the
// point index, of the quadratic least-squares fit over its window of 2m + 1
// points; the first and last m points take the fit of the first and last
// full window, evaluated off centre. The x vector is not read.
//
// A spectrum shorter than one full window (n < 2m + 1) is refused with 1902
// and left unchanged: its edge sums would read past the data.
//
// Each filter also offers an incremental form (SmoothRange,
// DerivativeRange) that treats in[a .. t] as a spectrum of its own and is
// called again with growing t; it uses the tables of the half-width its
// SetUp recorded, kept apart from those Filter computes for its own run.
#pragma once

#include "toolbox/filters/smoothing/SmoothingFilterImp.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// The coefficient tables of half-width m: the edge rows r = -m .. -1 (row r
// at [(r + m)(2m + 1)], column j = -m .. m) and the centre row. Throws
// COutOfMemory for a table that cannot be held.
struct SSavitzkyGolayTables
{
    std::vector<double> edge;
    std::vector<double> centre;
    int32_t m = 0;

    static SSavitzkyGolayTables Smoothing(int32_t m);
    static SSavitzkyGolayTables Derivative(int32_t m);
    bool Empty() const { return edge.empty() || centre.empty(); }
    double Edge(int32_t row, int32_t column) const
    {
        return edge[static_cast<size_t>(row) * static_cast<size_t>(2 * m + 1) + static_cast<size_t>(column)];
    }
};

class CSavitskyGolaySmoothImp : public CSmoothingFilterImp
{
public:
    CSavitskyGolaySmoothImp();
    // Width 5 and Cycles 1 when unset; 1902 for a Cycles below 1, m < 2,
    // no data or fewer than 2m + 1 points.
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    // Records Width (2 when unset) and Cycles (1) and computes their tables;
    // 1902 when they cannot be used.
    void SetUp(uint32_t* status) override;
    // Smooths in[a .. t] into out, recomputing only what the growth of t
    // since the last call changed. 1903 without vectors or parameter, 1904
    // for vectors of different lengths or t beyond them.
    void SmoothRange(const std::vector<double>* x, const std::vector<double>* in, std::vector<double>* out,
                     uint32_t a, uint32_t t, uint32_t* status);
    // The worker: writes out[f .. t] of the spectrum in[a .. t].
    void SmoothFromTo(const std::vector<double>* x, const std::vector<double>& in, std::vector<double>& out,
                      uint32_t a, uint32_t f, uint32_t t, uint32_t* status);

    const SSavitzkyGolayTables& SetUpTables() const { return m_SetUpTables; }
    const SSavitzkyGolayTables& FilterTables() const { return m_FilterTables; }

private:
    bool m_bReady = false;
    bool m_bRangeStarted = false;
    uint32_t m_nLastIndex = 0;
    int32_t m_nHalfWidth = 2;
    int32_t m_nCycles = 1;
    SSavitzkyGolayTables m_SetUpTables;
    SSavitzkyGolayTables m_FilterTables;
};

class CSavitskyGolayDerivativeImp : public CSmoothingFilterImp
{
public:
    CSavitskyGolayDerivativeImp();
    // Width 2 and Cycles 1 when unset (each cycle differentiates again);
    // 1902 for a Width below 1 or fewer than 2m + 1 points.
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
    void SetUp(uint32_t* status) override;
    void DerivativeRange(const std::vector<double>* x, const std::vector<double>* in, std::vector<double>* out,
                         uint32_t a, uint32_t t, uint32_t* status);
    void DerivativeFromTo(const std::vector<double>* x, const std::vector<double>& in, std::vector<double>& out,
                          uint32_t a, uint32_t f, uint32_t t, uint32_t* status);
    // The last index whose derivative no later DerivativeRange call
    // changes; -1 before any.
    int32_t GetFinalIndex() const { return m_nFinalIndex; }

private:
    bool m_bReady = false;
    bool m_bRangeStarted = false;
    uint32_t m_nLastIndex = 0;
    int32_t m_nHalfWidth = 2;
    int32_t m_nCycles = 1;
    int32_t m_nFinalIndex = -1;
    SSavitzkyGolayTables m_Tables;
};

} // namespace KORU::QOR
