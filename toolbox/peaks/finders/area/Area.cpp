/*
 * Puts one calling surface in front of several area implementations. Unsigned indexes and
 * fractional baseline positions become signed indexes, and each operation then goes through Run,
 * which replaces null result pointers with locals, presets the status and fetches the
 * implementation from Create. The implementation is made on first use and kept, so later calls on
 * the same object reuse it.
 */
#include "toolbox/peaks/finders/area/Area.h"

#include "toolbox/core/NumericCast.h"
#include "toolbox/peaks/finders/area/AreaImp.h"

namespace KORU::QOR
{

namespace
{

// Never yields null, since every number without a case of its own gets CAreaV1Imp. The class
// numbers do not follow the version: 1 makes CAreaV2Imp, while 2 falls to the default.
std::unique_ptr<CAreaImp> MakeAreaImp(uint32_t version)
{
    switch (version)
    {
    case 1:
        return std::make_unique<CAreaV2Imp>();
    case 3:
        return std::make_unique<CAreaV3Imp>();
    case 4:
        return std::make_unique<CAreaV4Imp>();
    default:
        return std::make_unique<CAreaV1Imp>();
    }
}

// The calculators take indexes as signed 32-bit values: one above that range
// becomes negative and so lies outside every curve.
int32_t AsIndex(uint32_t index)
{
    return static_cast<int32_t>(index);
}

int32_t RoundedIndex(double position)
{
    // 12.4 gives 12 and 12.5 gives 13. Because truncation goes toward zero, a position between
    // -1.5 and 0 also becomes index 0.
    return TruncateToInt32(position + 0.5);
}

} // namespace

CArea& CArea::operator=(const CArea& other)
{
    // Self-assignment must not throw away the existing implementation.
    if (this != &other)
    {
        m_Version = other.m_Version;
        // If making the new one throws, the object is left with the new version and no
        // implementation, which Create can still supply later.
        m_pImp.reset();
        m_pImp = MakeAreaImp(m_Version);
    }
    return *this;
}

CArea::~CArea() = default;

CAreaImp* CArea::Create()
{
    // The pointer handed out stays owned by m_pImp and dangles once this object is assigned to or
    // destroyed.
    if (!m_pImp)
    {
        m_pImp = MakeAreaImp(m_Version);
    }
    return m_pImp.get();
}

template <class Call> void CArea::Run(double* area, uint32_t* status, Call call)
{
    uint32_t localStatus = 1;
    double localArea = 0.0;
    // Versions 3 and 4 write a status only when they refuse or fail, so the preset is what reports
    // their success.
    uint32_t* s = status != nullptr ? status : &localStatus;
    *s = 1;
    call(*Create(), area != nullptr ? area : &localArea, s);
}

void CArea::Area(double* area, const std::vector<double>& x, const std::vector<double>& y, uint32_t start,
                 uint32_t end, uint32_t baselineMode, uint32_t* status)
{
    Run(area, status,
        [&](CAreaImp& imp, double* a, uint32_t* s)
        { imp.Area(a, x, y, AsIndex(start), AsIndex(end), baselineMode, s); });
}

void CArea::AreaWithBaseline(double* area, const std::vector<double>& x, const std::vector<double>& y,
                             uint32_t start, uint32_t end, double baseStart, double baseEnd,
                             double baseLevel1, double baseLevel2, uint32_t* status)
{
    Run(area, status,
        [&](CAreaImp& imp, double* a, uint32_t* s)
        {
            imp.AreaWithBaseline(a, x, y, AsIndex(start), AsIndex(end), RoundedIndex(baseStart),
                                 RoundedIndex(baseEnd), baseLevel1, baseLevel2, s);
        });
}

void CArea::IndexArea(double* area, const std::vector<double>& y, uint32_t start, uint32_t end,
                      uint32_t baselineMode, uint32_t* status)
{
    Run(area, status,
        [&](CAreaImp& imp, double* a, uint32_t* s)
        { imp.IndexArea(a, y, AsIndex(start), AsIndex(end), baselineMode, s); });
}

void CArea::IndexAreaWithBaseline(double* area, const std::vector<double>& y, uint32_t start, uint32_t end,
                                  double baseStart, double baseEnd, double baseLevel1, double baseLevel2,
                                  uint32_t* status)
{
    Run(area, status,
        [&](CAreaImp& imp, double* a, uint32_t* s)
        {
            imp.IndexAreaWithBaseline(a, y, AsIndex(start), AsIndex(end), RoundedIndex(baseStart),
                                      RoundedIndex(baseEnd), baseLevel1, baseLevel2, s);
        });
}

} // namespace KORU::QOR
