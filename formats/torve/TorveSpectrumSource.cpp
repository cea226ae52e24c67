#include "formats/torve/TorveSpectrumSource.h"

#include "dataaccess/DataAccessException.h"
#include "formats/torve/TorveCalibration.h"
#include "formats/torve/TorveFiles.h"

#include <algorithm>
#include <cmath>

namespace KORU::OMRA::TORVE
{

namespace
{

[[noreturn]] void ThrowPointCount(const std::string& folder, const std::string& what)
{
    throw COMRAContentException(kErrorPointCount, __FILE__, __LINE__, "TORVE spectrum " + folder + ": " + what);
}

} // namespace

CTorveSpectrumSource::CTorveSpectrumSource(std::string rawFolder) : m_RawFolder(std::move(rawFolder)) {}

CTorveSpectrumSource::CTorveSpectrumSource(std::string rawFolder, std::string processedFolder)
    : m_RawFolder(std::move(rawFolder)), m_ProcessedFolder(std::move(processedFolder))
{
}

const CTorveParameters& CTorveSpectrumSource::LockedParameters()
{
    if (!m_Parameters)
    {
        CTorveParameters parameters;
        ReadAcqusFile(FileInFolder(m_RawFolder, kAcqusName), parameters);
        if (IsProcessed())
        {
            ReadProcsFile(FileInFolder(m_ProcessedFolder, kProcsName), parameters);
        }
        m_Parameters = parameters;
    }
    return *m_Parameters;
}

CTorveParameters CTorveSpectrumSource::GetParameters()
{
    std::lock_guard lock(m_Mutex);
    return LockedParameters();
}

const CTorveSpectrumSource::Layout& CTorveSpectrumSource::LockedLayout()
{
    if (m_Layout)
    {
        return *m_Layout;
    }
    const CTorveParameters& parameters = LockedParameters();
    const std::string& folder = IsProcessed() ? m_ProcessedFolder : m_RawFolder;
    if (!parameters.m_Td)
    {
        ThrowPointCount(folder, "acqus holds no TD");
    }
    const int32_t declared = IsProcessed() && parameters.m_Si ? *parameters.m_Si : *parameters.m_Td;
    if (declared <= 0)
    {
        ThrowPointCount(folder, "the point count " + std::to_string(declared) + " is not positive");
    }
    Layout layout;
    layout.dataPath = FileInFolder(folder, IsProcessed() ? kRealName : kFidName);
    layout.pointCount = static_cast<uint32_t>(declared);
    const uint64_t held = CountDataValues(layout.dataPath);
    // Of the count's values, "1r" must hold all and "fid" all or exactly
    // half (integer half).
    const uint32_t half = layout.pointCount / 2;
    if (held >= layout.pointCount)
    {
        layout.storedCount = layout.pointCount;
    }
    else if (!IsProcessed() && held == half)
    {
        layout.storedCount = half;
    }
    else
    {
        COMRAContentException damaged(kErrorDataSize, __FILE__, __LINE__,
                                      "TORVE data file " + layout.dataPath + " holds " + std::to_string(held) +
                                          " values of " + std::to_string(layout.pointCount));
        damaged.SetFileName(layout.dataPath);
        throw damaged;
    }
    m_Layout = layout;
    return *m_Layout;
}

uint32_t CTorveSpectrumSource::GetPointCount()
{
    std::lock_guard lock(m_Mutex);
    return LockedLayout().pointCount;
}

void CTorveSpectrumSource::ReadIntensities(std::vector<double>& intensities)
{
    Layout layout;
    int32_t exponent = 0;
    {
        std::lock_guard lock(m_Mutex);
        layout = LockedLayout();
        exponent = IsProcessed() ? LockedParameters().m_NcProc : 0;
    }
    // The stored values are read with one read into a working vector of
    // the thread, whose memory a spectrum read after spectrum reuses, and
    // converted straight into the caller's array; only the points the file
    // does not hold are set to 0.
    thread_local std::vector<int32_t> stored;
    ReadDataValues(layout.dataPath, layout.storedCount, stored);
    intensities.resize(layout.pointCount);
    const size_t held = std::min<size_t>(stored.size(), intensities.size());
    // Scaling by a power of two is exact. A factor that is itself a normal
    // number scales by one multiplication; exponents beyond that range go
    // through ldexp value by value.
    const double factor = std::ldexp(1.0, exponent);
    if (std::isnormal(factor))
    {
        for (size_t i = 0; i < held; ++i)
        {
            intensities[i] = static_cast<double>(stored[i]) * factor;
        }
    }
    else
    {
        for (size_t i = 0; i < held; ++i)
        {
            intensities[i] = std::ldexp(static_cast<double>(stored[i]), exponent);
        }
    }
    std::fill(intensities.begin() + static_cast<std::ptrdiff_t>(held), intensities.end(), 0.0);
}

void CTorveSpectrumSource::LockedCalibration()
{
    if (m_CalibrationRead)
    {
        return;
    }
    const CTorveParameters& parameters = LockedParameters();
    // The ICR constants carry the point count; it is taken as declared, so
    // that a calibration does not depend on the data file.
    const int32_t declared = IsProcessed() && parameters.m_Si ? *parameters.m_Si : parameters.m_Td.value_or(0);
    m_Transformator = TransformatorFromParameters(parameters, declared, m_CalibrationProblem);
    m_CalibrationRead = true;
}

CalibrationTransformatorPtr CTorveSpectrumSource::GetTransformator()
{
    std::lock_guard lock(m_Mutex);
    LockedCalibration();
    return m_Transformator;
}

std::string CTorveSpectrumSource::GetCalibrationProblem()
{
    std::lock_guard lock(m_Mutex);
    LockedCalibration();
    return m_CalibrationProblem;
}

} // namespace KORU::OMRA::TORVE
