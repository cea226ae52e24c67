// The function implementation over bars of sample points (kinds 7 and 8):
// element type 3 (and every type but 1 and 2) a polyline through the data,
// type 1 a step function, one bar per sample step, searched with a cursor;
// type 2 a Haar expansion of the data, searched level by level, one element
// per level. Outside the bars the function is 0.
//
// The Haar expansion: with n samples, L = trunc(log(n - 1.5) / log 2 + 1)
// and N = 2^L + 1 points (the data mirrored about its last point up to N);
// levels 0 .. L hold 1, 2, 4 .. 2^L Haar elements on dyadic blocks and the
// last level one constant element over all N points. The coefficients are a
// two-point quadrature (a quarter and three quarters into each sample step)
// of the linearly interpolated data against each orthonormal basis
// function.
#pragma once

#include "toolbox/functions/FunctionImp.h"

namespace KORU::QOR
{

class CFixedElementFunction : public CFunctionImp
{
public:
    explicit CFixedElementFunction(uint32_t elemType);
    // The per-level cursors start afresh.
    CFixedElementFunction(const CFixedElementFunction& other);

    std::unique_ptr<IFunctionImp> Clone() const override;
    // Throws "Container(s) empty" (category 2) for fewer y values than x
    // values or no y at all, and for the Haar form also for fewer than two
    // x values. x must ascend.
    void Init(const std::vector<double>& x, const std::vector<double>& y, uint32_t* status) override;
    double GetValue(double x, uint32_t option) override;
    uint32_t GetType() const override { return 2; }

    uint32_t GetElemType() const { return m_nElemType; }
    const std::vector<uint32_t>& GetLevelStarts() const { return m_vLevelStart; }
    // The values and coefficients the elements index (for the Haar form the
    // coefficients of the levels in order, then that of the constant).
    const std::vector<double>& GetValueList() const { return m_vValues.Get(); }
    // Replaces them by a list of the same length; false (nothing changed)
    // for another length.
    bool SetValueList(const std::vector<double>& values);

private:
    void CreateElements(const std::vector<double>& x, const std::vector<double>& y);
    void CreateHaarElements(const std::vector<double>& x, const std::vector<double>& y);
    double LevelSearch(double x, uint32_t option);

    uint32_t m_nElemType;
    std::vector<uint32_t> m_vLevelStart;
    uint32_t m_nFixedCursor = 0;
    bool m_bLevelCursorReady = false;
    std::vector<uint32_t> m_vLevelCursor;
};

} // namespace KORU::QOR
