// The KEZ spectrum and its data object: parameters, profile and line views.
#include "formats/kez/KezReadSpectrum.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/IndexSequence.h"
#include "formats/kez/KezHandler.h"
#include "toolbox/core/NumericCast.h"

#include <algorithm>
#include <type_traits>

namespace KORU::OMRA::KEZ
{

using namespace KORU::DRL::GENERIC;

namespace
{

template <typename T> uint32_t StatusOf(const std::vector<T>& values)
{
    return values.empty() ? 0 : 2;
}

// The intensities narrowed to float, or truncated toward zero to int32: a
// line intensity is a float of the file, so it may be NaN, infinite or
// beyond the range, which saturates (NaN gives 0).
template <typename T> uint32_t Converted(const std::vector<double>& from, std::vector<T>& to)
{
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, int32_t>);
    to.clear();
    to.reserve(from.size());
    for (const double value : from)
    {
        if constexpr (std::is_same_v<T, int32_t>)
        {
            to.push_back(KORU::QOR::TruncateToInt32(value));
        }
        else
        {
            to.push_back(static_cast<float>(value));
        }
    }
    return StatusOf(to);
}

uint32_t Range(const std::vector<double>& values, double& low, double& high)
{
    if (values.empty())
    {
        low = 0.0;
        high = 0.0;
        return 0;
    }
    low = *std::min_element(values.begin(), values.end());
    high = *std::max_element(values.begin(), values.end());
    return 2;
}

} // namespace

std::shared_ptr<CKezReadSpectrumImpl> CKezReadSpectrumImpl::Create(const TamrinPtr& tamrin,
                                                                   const SpectrumTablePtr& table, uint64_t index,
                                                                   const std::shared_ptr<ParameterTypeMap>& types)
{
    return std::make_shared<CKezReadSpectrumImpl>(tamrin, table, index, types);
}

CKezReadSpectrumImpl::CKezReadSpectrumImpl(const TamrinPtr& tamrin, const SpectrumTablePtr& table, uint64_t index,
                                           const std::shared_ptr<ParameterTypeMap>& types)
    : m_pTable(table), m_Index(index), m_pTamrin(tamrin), m_pTypes(types)
{
    if (!m_pTable)
    {
        throw COMRAContentException(136, "KezReadSpectrumImpl", 198, "CKezReadSpectrumImpl::CKezReadSpectrumImpl");
    }
}

OMRAQuickInfo CKezReadSpectrumImpl::Record() const
{
    if (m_Index >= m_pTable->size())
    {
        throw COMRAInvalidIndexException(32, "KezReadSpectrumImpl", 0,
                                         "invalid spectrum index : " + std::to_string(m_Index));
    }
    return (*m_pTable)[static_cast<size_t>(m_Index)];
}

std::shared_ptr<READ::IMSSpectrumParameter> CKezReadSpectrumImpl::ParameterView()
{
    return std::shared_ptr<READ::IMSSpectrumParameter>(shared_from_this(),
                                                       static_cast<DETAIL::IReadMSSpectrumParameterAdaptor*>(this));
}

std::shared_ptr<READ::IMSSpectrumRawData> CKezReadSpectrumImpl::ProfileView()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (m_ProfileState == 0)
    {
        LoadData(true);
    }
    if (m_ProfileState != 2)
    {
        return nullptr;
    }
    return std::shared_ptr<READ::IMSSpectrumRawData>(shared_from_this(),
                                                     static_cast<DETAIL::IReadMSSpectrumRawDataAdaptor*>(this));
}

std::shared_ptr<READ::IMSSpectrumReducedData> CKezReadSpectrumImpl::LineView()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (m_LineState == 0)
    {
        LoadData(false);
    }
    if (m_LineState != 2)
    {
        return nullptr;
    }
    // A line block without calibration cannot give masses for its peaks.
    if (!m_Transformator && m_PeakCount > 0)
    {
        throw COMRACalibrationException(66, "KezReadSpectrumImpl", 0, "no valid calibrator");
    }
    return std::shared_ptr<READ::IMSSpectrumReducedData>(shared_from_this(),
                                                         static_cast<DETAIL::IReadMSSpectrumReducedDataAdaptor*>(this));
}

void CKezReadSpectrumImpl::LoadData(bool profile)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const OMRAQuickInfo record = Record();
    CBinary block;
    ReadModuleData(*m_pTamrin, record.m_AnalysisId1, record.m_AnalysisId2, record.m_Values.m_SpectrumNumber,
                   profile ? kKindProfile : kKindLine, record.m_ModuleId, block);
    // A spectrum's data blocks are stored behind its record. Where the
    // container lost the blocks behind some damage, the last spectrum whose
    // record survived may have lost its data with them: a block missing
    // there is damage, not a spectrum without such data.
    if (block.IsEmpty() && m_Index + 1 == m_pTable->size() && m_pTamrin->HasLostBlocks())
    {
        throw Tamrin::CDSSException(Tamrin::Codes::kBlockData, "data block lost behind damage", KORU_DRL_HERE);
    }
    if (profile)
    {
        if (block.IsEmpty())
        {
            m_ProfileState = 1;
            return;
        }
        m_ProfileLayout = CheckProfileBlock(block);
        m_ProfileBlock = std::move(block);
        m_ProfileState = 2;
        return;
    }
    if (block.IsEmpty())
    {
        m_LineState = 1;
        return;
    }
    m_LineMasses.clear();
    m_LineIntensities.clear();
    DecodeLineBlock(block);
    m_LineBlock = std::move(block);
    m_LineState = 2;
}

// ---- parameters ----

void CKezReadSpectrumImpl::EnsureLineValues(bool empty)
{
    // An empty list is looked for again on every call.
    if (!empty)
    {
        return;
    }
    if (m_LineState == 0)
    {
        LoadData(false);
    }
    if (m_LineState == 2)
    {
        ReadVariableValues(DataItemList(CKezBlock(m_LineBlock.Data(), m_LineBlock.GetCount(), "line block")),
                           m_FloatValues, m_IntValues, *m_pTypes);
    }
}

uint32_t CKezReadSpectrumImpl::GetDoubleValues(DoubleValues& values)
{
    return Translated(
        [&]() -> uint32_t
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            EnsureLineValues(m_FloatValues.empty());
            values.insert(values.end(), m_FloatValues.begin(), m_FloatValues.end());
            return StatusOf(m_FloatValues);
        });
}

uint32_t CKezReadSpectrumImpl::GetIntValues(IntValues& values)
{
    return Translated(
        [&]() -> uint32_t
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            EnsureLineValues(m_IntValues.empty());
            values.insert(values.end(), m_IntValues.begin(), m_IntValues.end());
            return StatusOf(m_IntValues);
        });
}

uint32_t CKezReadSpectrumImpl::GetCalibrationTransformator(CalibrationTransformatorPtr& transformator)
{
    return Translated(
        [&]() -> uint32_t
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (!m_Transformator && m_LineState == 0)
            {
                LoadData(false);
            }
            transformator = m_Transformator;
            return m_Transformator ? 2 : 0;
        });
}

uint32_t CKezReadSpectrumImpl::GetPrecursorMasses(std::vector<double>& masses)
{
    return Translated(
        [&]() -> uint32_t
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            masses.clear();
            const OMRAQuickInfo record = Record();
            if (record.m_FlagsB[1] != 0)
            {
                masses = record.m_Values.m_ListA;
            }
            else
            {
                if (m_LineState == 0)
                {
                    LoadData(false);
                }
                if (m_LineState == 2)
                {
                    masses = ReadPrecursorItem(
                        DataItemList(CKezBlock(m_LineBlock.Data(), m_LineBlock.GetCount(), "line block")));
                }
            }
            return StatusOf(masses);
        });
}

uint32_t CKezReadSpectrumImpl::GetRetentionTime(double& seconds)
{
    return Translated(
        [&]() -> uint32_t
        {
            seconds = Record().m_Values.m_RetentionTime;
            return seconds != 0.0 ? 2 : 0;
        });
}

uint32_t CKezReadSpectrumImpl::GetPolarity(uint32_t& code)
{
    return Translated(
        [&]() -> uint32_t
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            const std::vector<double> listB = Record().m_Values.m_ListB;
            if (m_Polarity == 255 && listB.size() > 2)
            {
                // Truncated, as the spectrum stores it (the quick information rounds).
                m_Polarity = CodeOfListBElement(listB[2], false, kHighestPolarityCode);
            }
            code = m_Polarity;
            return m_Polarity != 255 ? 2 : 0;
        });
}

uint32_t CKezReadSpectrumImpl::GetScanModeCode(uint32_t& code)
{
    return Translated(
        [&]() -> uint32_t
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            const std::vector<double> listB = Record().m_Values.m_ListB;
            if (m_ScanMode == 255 && listB.size() > 3)
            {
                m_ScanMode = CodeOfListBElement(listB[3], true, kHighestScanModeCode);
            }
            code = m_ScanMode;
            return m_ScanMode != 255 ? 2 : 0;
        });
}

uint32_t CKezReadSpectrumImpl::GetAcquisitionModeCode(uint32_t& code)
{
    code = 255;
    return 0;
}

uint32_t CKezReadSpectrumImpl::GetSpectrumKey(SpectrumTypeKey& key)
{
    key = SpectrumTypeKey(255, 255, 255, 0xFFFFFFFFu);
    return 0;
}

// ---- profile ----

uint32_t CKezReadSpectrumImpl::RawDataIntensities(std::vector<double>& v)
{
    v.clear();
    if (m_ProfileState == 2)
    {
        DecodeProfileIntensities(m_ProfileBlock, m_ProfileLayout, v);
    }
    return StatusOf(v);
}

uint32_t CKezReadSpectrumImpl::RawDataIntensitiesFloat(std::vector<float>& v)
{
    std::vector<double> intensities;
    RawDataIntensities(intensities);
    return Converted(intensities, v);
}

uint32_t CKezReadSpectrumImpl::RawDataIntensitiesInt32(std::vector<int32_t>& v)
{
    std::vector<double> intensities;
    RawDataIntensities(intensities);
    return Converted(intensities, v);
}

uint32_t CKezReadSpectrumImpl::RawDataIntensitiesUInt32(std::vector<uint32_t>& v)
{
    v.clear();
    return 0;
}

uint32_t CKezReadSpectrumImpl::RawDataMasses(std::vector<double>& v)
{
    v.clear();
    if (m_ProfileState == 2)
    {
        // The transformator keeps a status of its own: one thread at a
        // time converts with it.
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        ProfileMasses(m_ProfileLayout, v);
    }
    return StatusOf(v);
}

uint32_t CKezReadSpectrumImpl::RawDataAxisValues(std::vector<double>& v)
{
    // The raw axis is the point index: first, first + 1, ...
    FillIndexSequence(v, m_ProfileState == 2 ? static_cast<size_t>(m_ProfileLayout.m_Points) : 0);
    for (double& value : v)
    {
        value += m_ProfileLayout.m_First;
    }
    return StatusOf(v);
}

uint32_t CKezReadSpectrumImpl::RawDataIntensityRange(double& low, double& high)
{
    std::vector<double> intensities;
    RawDataIntensities(intensities);
    return Range(intensities, low, high);
}

// ---- line ----

uint32_t CKezReadSpectrumImpl::ReducedDataIntensities(std::vector<double>& v)
{
    v = m_LineIntensities;
    return StatusOf(v);
}

uint32_t CKezReadSpectrumImpl::ReducedDataIntensitiesFloat(std::vector<float>& v)
{
    return Converted(m_LineIntensities, v);
}

uint32_t CKezReadSpectrumImpl::ReducedDataIntensitiesUInt32(std::vector<uint32_t>& v)
{
    v.clear();
    return 0;
}

uint32_t CKezReadSpectrumImpl::ReducedDataIntensitiesInt32(std::vector<int32_t>& v)
{
    return Converted(m_LineIntensities, v);
}

uint32_t CKezReadSpectrumImpl::ReducedDataMasses(std::vector<double>& v)
{
    v = m_LineMasses;
    return StatusOf(v);
}

uint32_t CKezReadSpectrumImpl::ReducedDataAxisValues(std::vector<double>& v)
{
    v.clear();
    return 0;
}

uint32_t CKezReadSpectrumImpl::ReducedDataIntensityRange(double& low, double& high)
{
    return Range(m_LineIntensities, low, high);
}

uint32_t CKezReadSpectrumImpl::GetLineLayout(uint32_t& layout)
{
    layout = 255;
    return 0;
}

uint32_t CKezReadSpectrumImpl::GetLineValuesA(std::vector<double>& v)
{
    v.clear();
    return 0;
}

uint32_t CKezReadSpectrumImpl::GetLineValuesB(std::vector<double>& v)
{
    v.clear();
    return 0;
}

uint32_t CKezReadSpectrumImpl::GetLineValuesC(std::vector<double>& v)
{
    v.clear();
    return 0;
}

uint32_t CKezReadSpectrumImpl::GetLineValuesD(std::vector<double>& v)
{
    v.clear();
    return 0;
}

uint32_t CKezReadSpectrumImpl::GetPositionRange(double& first, double& last)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (m_Transformator)
    {
        // Values 2 and 3 are m/z; the range lies on the raw axis.
        const SpectrumValues values = Record().m_Values;
        first = m_Transformator->MassToRaw(values.m_Values[1]);
        last = m_Transformator->MassToRaw(values.m_Values[2]);
    }
    return 0;
}

// ---- the spectrum ----

std::shared_ptr<READ::IMSSpectrum> CKezReadSpectrum::Create(const TamrinPtr& tamrin, const SpectrumTablePtr& table,
                                                            uint64_t index,
                                                            const std::shared_ptr<ParameterTypeMap>& types)
{
    return std::make_shared<CKezReadSpectrum>(tamrin, table, index, types);
}

CKezReadSpectrum::CKezReadSpectrum(const TamrinPtr& tamrin, const SpectrumTablePtr& table, uint64_t index,
                                   const std::shared_ptr<ParameterTypeMap>& types)
    : m_pTable(table), m_Index(index), m_pTamrin(tamrin), m_pTypes(types)
{
}

std::shared_ptr<CKezReadSpectrumImpl> CKezReadSpectrum::DataObject()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::shared_ptr<CKezReadSpectrumImpl> object = m_DataObject.lock();
    if (!object)
    {
        object = CKezReadSpectrumImpl::Create(m_pTamrin, m_pTable, m_Index, m_pTypes);
        m_DataObject = object;
    }
    return object;
}

uint32_t CKezReadSpectrum::GetSpectrumParameter(std::shared_ptr<READ::IMSSpectrumParameter>& parameter)
{
    return Translated(
        [&]() -> uint32_t
        {
            parameter = DataObject()->ParameterView();
            return 2;
        });
}

uint32_t CKezReadSpectrum::GetRawData(std::shared_ptr<READ::IMSSpectrumRawData>& data)
{
    return Translated(
        [&]() -> uint32_t
        {
            data = DataObject()->ProfileView();
            return data ? 2 : 0;
        });
}

uint32_t CKezReadSpectrum::GetReducedData(std::shared_ptr<READ::IMSSpectrumReducedData>& data)
{
    return Translated(
        [&]() -> uint32_t
        {
            data = DataObject()->LineView();
            return data ? 2 : 0;
        });
}

} // namespace KORU::OMRA::KEZ
