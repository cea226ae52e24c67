/*
 * Hands intensities, masses and a recalibrated mass axis from a reader's data object to the
 * caller, running each read inside Translated. The list operations empty the caller's vector
 * first, so nothing from an earlier call is mixed in. No result is kept between calls, so each one
 * goes back to the reader. The shared operations are written once as a template and instantiated
 * here for profile and for line data; profile data adds only its point count.
 */
#include "automation/generic/SpectrumData.h"

#include "automation/generic/PeloException.h"

#include <utility>

namespace PELO
{

using KORU::OMRA::READ::StatusComplete;

template <typename TInterface, typename TReaderData>
CSpectrumData<TInterface, TReaderData>::CSpectrumData(std::shared_ptr<TReaderData> data,
                                                      TransformatorPtr transformator)
    : m_pData(std::move(data)), m_Transformator(std::move(transformator))
{
    // The parameter has already been moved from, so the test has to look at the member.
    if (!m_pData)
    {
        throw PELOBaseException(CodeMissingObject);
    }
}

template <typename TInterface, typename TReaderData>
uint32_t CSpectrumData<TInterface, TReaderData>::GetIntensities(std::vector<double>& values)
{
    return Translated(
        [&]
        {
            values.clear();
            return m_pData->GetIntensity(values);
        });
}

template <typename TInterface, typename TReaderData>
uint32_t CSpectrumData<TInterface, TReaderData>::GetMasses(std::vector<double>& values)
{
    return Translated(
        [&]
        {
            values.clear();
            return m_pData->GetMZ(values);
        });
}

template <typename TInterface, typename TReaderData>
void CSpectrumData<TInterface, TReaderData>::GetRecalibratedMasses(std::vector<double>& values)
{
    Translated(
        [&]
        {
            values.clear();
            if (!m_Transformator)
            {
                m_pData->GetMZ(values);
                return;
            }
            std::vector<double> axis;
            // The intensities serve only to find out whether there is any data; their values are
            // dropped.
            m_pData->GetIntensity(axis);
            if (axis.empty())
            {
                return;
            }
            // The buffer still holds intensities; emptying it makes the next test speak of raw
            // axis values alone.
            axis.clear();
            m_pData->GetRawAxis(axis);
            if (axis.empty())
            {
                m_pData->GetMZ(values);
                return;
            }
            // Recalibrated masses always come from the raw axis, never from the
            // reader's masses; a failing conversion is not replaced by them.
            m_Transformator->RawToMasses(axis, values);
        });
}

template <typename TInterface, typename TReaderData>
void CSpectrumData<TInterface, TReaderData>::GetIntensitySum(double& sum)
{
    Translated(
        [&]
        {
            std::vector<double> intensities;
            m_pData->GetIntensity(intensities);
            double total = 0.0;
            for (const double value : intensities)
            {
                total += value;
            }
            // Assigned only after the read succeeded, so a throwing reader leaves the caller's sum
            // as it was. Intensities 1.5 and 2.0 give 3.5.
            sum = total;
        });
}

template <typename TInterface, typename TReaderData>
uint32_t CSpectrumData<TInterface, TReaderData>::GetValuePair(double& first, double& second)
{
    return Translated([&] { return m_pData->GetRange(first, second); });
}

// The member definitions are in this source file, so other files can link only against the
// pairings instantiated here; a further pairing needs its own line.
template class CSpectrumData<ISpectrumRawData, KORU::OMRA::READ::IMSSpectrumRawData>;
template class CSpectrumData<ISpectrumReducedData, KORU::OMRA::READ::IMSSpectrumReducedData>;

COMRASpectrumRawData::COMRASpectrumRawData(std::shared_ptr<KORU::OMRA::READ::IMSSpectrumRawData> data,
                                           TransformatorPtr transformator)
    : CSpectrumData(std::move(data), std::move(transformator))
{
}

uint32_t COMRASpectrumRawData::GetCountValue(uint32_t& value)
{
    return Translated(
        [&]
        {
            uint32_t count = 0;
            const uint32_t status = m_pData->GetPointCount(count);
            // A count delivered with any other status is discarded, while the status itself still
            // reaches the caller.
            value = status == StatusComplete ? count : 0;
            return status;
        });
}

COMRASpectrumReducedData::COMRASpectrumReducedData(
    std::shared_ptr<KORU::OMRA::READ::IMSSpectrumReducedData> data, TransformatorPtr transformator)
    : CSpectrumData(std::move(data), std::move(transformator))
{
}

} // namespace PELO
