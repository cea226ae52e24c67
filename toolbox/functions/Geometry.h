// Points and geometry elements of a function implementation. A function
// keeps its knots as point objects; each function element has a geometry
// element that says, through indices into the owner's point list, where the
// element applies.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CFunctionImp;

class CGeomBasePoint
{
public:
    CGeomBasePoint() = default;
    CGeomBasePoint(const CGeomBasePoint& other) = default;
    virtual ~CGeomBasePoint() = default;
    // Copies the dimension; nothing for the point itself.
    virtual CGeomBasePoint& operator=(const CGeomBasePoint& other);
    virtual std::unique_ptr<CGeomBasePoint> Clone() const = 0;
    virtual double GetCoordinate() const = 0;

    uint32_t GetDimension() const { return m_nDim; }

protected:
    uint32_t m_nDim = 0;
};

class CGeomPoint1d : public CGeomBasePoint
{
public:
    explicit CGeomPoint1d(double x);
    // A copy always has dimension 1.
    CGeomPoint1d(const CGeomPoint1d& other);
    CGeomPoint1d& operator=(const CGeomBasePoint& other) override;
    CGeomPoint1d& operator=(const CGeomPoint1d& other);
    std::unique_ptr<CGeomBasePoint> Clone() const override;
    double GetCoordinate() const override { return m_dX; }

private:
    double m_dX;
};

class CGeomBaseElem
{
public:
    virtual ~CGeomBaseElem() = default;
    virtual std::unique_ptr<CGeomBaseElem> Clone() const = 0;
    virtual bool Contains(const CFunctionImp& owner, double x) const = 0;
    // Distance in x between the region's end points.
    virtual double GetLength(const CFunctionImp& owner) const = 0;
    // Size of the region in sample steps.
    virtual double GetMeasure() const = 0;
    virtual uint32_t GetPointIndex(uint32_t i) const = 0;
    virtual uint32_t GetPointCount() const = 0;
    // 1 bar, 2 the single region of an element function.
    virtual uint32_t GetType() const = 0;
    virtual CGeomBaseElem& operator=(const CGeomBaseElem& other) = 0;

protected:
    CGeomBaseElem() = default;
    CGeomBaseElem(const CGeomBaseElem&) = default;
};

// The one region of an element function: between the owner's points 0 and
// 1, closed, without tolerance.
class CSpec1dElem : public CGeomBaseElem
{
public:
    CSpec1dElem() = default;
    CSpec1dElem(const CSpec1dElem&) = default;
    std::unique_ptr<CGeomBaseElem> Clone() const override;
    bool Contains(const CFunctionImp& owner, double x) const override;
    double GetLength(const CFunctionImp& owner) const override;
    double GetMeasure() const override { return 1.0; }
    uint32_t GetPointIndex(uint32_t i) const override { return i < 2 ? i : 0; }
    uint32_t GetPointCount() const override { return 2; }
    uint32_t GetType() const override { return 2; }
    CSpec1dElem& operator=(const CGeomBaseElem& other) override;
    CSpec1dElem& operator=(const CSpec1dElem& other) { return operator=(static_cast<const CGeomBaseElem&>(other)); }
};

// An interval of sample points [start, end], with an optional middle point
// for the blocks of the Haar levels. For ascending points the interval is
// widened by 1e-8 on both sides, so that neighbouring bars overlap.
class CBar1dElem : public CGeomBaseElem
{
public:
    CBar1dElem(uint32_t start, uint32_t end);
    CBar1dElem(uint32_t start, uint32_t end, uint32_t middle);
    CBar1dElem(const CBar1dElem&) = default;
    std::unique_ptr<CGeomBaseElem> Clone() const override;
    bool Contains(const CFunctionImp& owner, double x) const override;
    double GetLength(const CFunctionImp& owner) const override;
    // end index - start index.
    double GetMeasure() const override;
    // 0 for an index beyond the list.
    uint32_t GetPointIndex(uint32_t i) const override;
    // 2, also for a bar with a middle.
    uint32_t GetPointCount() const override { return 2; }
    uint32_t GetType() const override { return 1; }
    // Copies the indices only from another bar.
    CBar1dElem& operator=(const CGeomBaseElem& other) override;
    CBar1dElem& operator=(const CBar1dElem& other) { return operator=(static_cast<const CGeomBaseElem&>(other)); }

private:
    std::vector<uint32_t> m_vPointIndices;
};

} // namespace KORU::QOR
