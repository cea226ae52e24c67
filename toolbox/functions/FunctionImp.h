// The implementation behind the function handle: a one-dimensional function
// assembled from points, geometry elements (where each piece applies) and
// function elements (what each piece computes), with a list of values that
// the elements index. Two classes derive from it: the element function of
// ElementFunction.h and the fixed-element function of
// FixedElementFunction.h.
//
// The base supplies the element search, the central-difference derivative
// and the inverse (bracket test, Newton steps, bisection). Evaluations move
// search cursors: one object is evaluated by one thread at a time.
#pragma once

#include "toolbox/core/FunctionImp.h"
#include "toolbox/functions/Geometry.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace KORU::QOR
{

class CFuncBaseElem;

class CFunctionImp : public IFunctionImp
{
public:
    ~CFunctionImp() override;

    // Keeps the extra list, then Init(x, y, status).
    void InitWithExtra(const std::vector<double>& x, const std::vector<double>& y,
                       const std::vector<int32_t>& extra, uint32_t* status) override;
    // First match (levels not 0) or the sum of every element holding x
    // (levels 0); 0.0 when no element holds x.
    double GetValue(double x, uint32_t option) override;
    // y[i] = GetValue(x[i], 1) below the smaller length; y is not resized.
    void GetValues(const std::vector<double>& x, std::vector<double>& y) override;
    // (f(x + 1e-6) - f(x - 1e-6)) / 2e-6.
    double GetDerivative(double x, uint32_t option) override;
    // Solves f(x) = y with the tolerance 1e-10 |y|: without a sign change of
    // f - y on [lower, upper], status 0 and the start; else up to 1000 Newton
    // steps from the start, then bisection of [lower, upper]. Status 1 only
    // for a residual within the tolerance, so a target of 0 is reached only
    // by an exact zero.
    double GetInverseValue(double y, double start, double lower, double upper, uint32_t* status,
                           double* residual) override;
    // Each solve starts from the previous solution; xs is not resized.
    void GetInverseValues(const std::vector<double>& targets, std::vector<double>& xs, double start,
                          double lower, double upper, std::vector<uint32_t>& statuses,
                          std::vector<double>& residuals) override;
    // The coordinate of every point.
    void GetXValues(std::vector<double>& out) const override;

    // False for an index beyond the elements; else whether geometry element
    // i holds x.
    bool ElementContains(uint32_t i, double x) const;
    // y[i] = GetDerivative(x[i], 1) below the smaller length.
    void GetDerivatives(const std::vector<double>& x, std::vector<double>& y);

    // What the elements read of their owner.
    double PointCoordinate(uint32_t k) const;
    const CGeomBaseElem& GeomElem(uint32_t g) const;
    const std::vector<double>& Values() const { return m_vValues.Get(); }
    const std::vector<int32_t>& Extra() const { return m_vExtra; }
    size_t PointCount() const { return m_vPoints.size(); }
    size_t ElementCount() const { return m_vFuncElems.size(); }
    uint32_t Levels() const { return m_nLevels; }
    uint32_t Cursor() const { return m_nCursor; }

protected:
    CFunctionImp();
    // Clones every point and element; the cursor starts at 0.
    CFunctionImp(const CFunctionImp& other);
    CFunctionImp& operator=(const CFunctionImp&) = delete;

    // The first element from `cursor` on that holds x, wrapping to the first
    // element at most twice; the cursor rests after the hit (at 0 when there
    // is none). 0.0 when no element holds x, at once when there are none.
    double FirstMatch(uint32_t& cursor, double x, uint32_t option);
    double ElementValue(uint32_t i, double x, uint32_t option);
    CFuncBaseElem& FuncElem(uint32_t i) { return *m_vFuncElems[i]; }
    const CFuncBaseElem& FuncElem(uint32_t i) const { return *m_vFuncElems[i]; }
    bool HasElements() const { return !m_vFuncElems.empty(); }

    void AddPoint(double x);
    // Appends the geometry element and returns its index.
    uint32_t AddGeomElem(std::unique_ptr<CGeomBaseElem> elem);
    void AddFuncElem(std::unique_ptr<CFuncBaseElem> elem);
    uint32_t GeomElemCount() const { return static_cast<uint32_t>(m_vGeomElems.size()); }

    // The value list, shared between a function and its copies until one
    // of them changes it: a function over every point of a spectrum holds a
    // value per point, and the peak searches copy such functions.
    class CSharedValues
    {
    public:
        CSharedValues& operator=(std::vector<double> values)
        {
            m_pValues = std::make_shared<std::vector<double>>(std::move(values));
            return *this;
        }
        // Takes values that another holder shares; an append copies them
        // first, so that the other holder's stay as they are.
        void Share(std::shared_ptr<std::vector<double>> values) { m_pValues = std::move(values); }
        const std::vector<double>& Get() const { return *m_pValues; }
        size_t size() const { return m_pValues->size(); }
        // Appends to a list of its own (copied first when shared).
        void push_back(double value);

    private:
        std::shared_ptr<std::vector<double>> m_pValues = std::make_shared<std::vector<double>>();
    };

    uint32_t m_nLevels = 0;
    std::vector<int32_t> m_vExtra;
    CSharedValues m_vValues;

private:
    std::vector<std::unique_ptr<CGeomBasePoint>> m_vPoints;
    std::vector<std::unique_ptr<CGeomBaseElem>> m_vGeomElems;
    std::vector<std::unique_ptr<CFuncBaseElem>> m_vFuncElems;
    uint32_t m_nCursor = 0;
};

} // namespace KORU::QOR
