/*
 * Keeps the options of a histogram-based noise estimate and fills gaps from a preset mode. Reset
 * stores defaults unset, so SetPreset may still replace them, while options set by the caller
 * stay.
 */
#include "toolbox/core/parameters/HistogramNoiseParameter.h"

namespace KORU::QOR
{

CHistogramNoiseParameter::CHistogramNoiseParameter()
{
    Reset();
}

void CHistogramNoiseParameter::Reset()
{
    m_Option1.Store(false);
    m_Option2.Store(20);
    m_Option3.Store(0.0);
    m_OptionVector.Store({});
    m_Option4.Store(false);
    m_Option5.Store(true);
    m_Option6.Store(true);
    m_Option7.Store(false);
    m_Option8.Store(false);
    m_Option9.Store(false);
    m_Option10.Store(0);
    m_nPreset = 0;
    m_Option11.Store(false);
    m_Option12.Store(0.0);
    m_Option13.Store(0);
}

bool CHistogramNoiseParameter::SetPreset(int32_t mode)
{
    // Filled options count as set, so a second preset does not replace them: after mode 3 gives
    // Option2 40, mode 5 leaves it at 40 and only the mode number changes, until Reset.
    m_nPreset = mode;
    if (mode == 1)
    {
        m_Option11.Fill(true);
        m_Option12.Fill(1.1);
        m_Option13.Fill(10);
        m_Option3.Fill(0.0);
        m_Option1.Fill(false);
        m_Option2.Fill(20);
        m_Option4.Fill(false);
        m_Option5.Fill(false);
        m_Option6.Fill(false);
        m_Option7.Fill(true);
        m_Option8.Fill(true);
        return true;
    }
    // Modes 2 to 6 share one set that differs in Option2 and Option6; every
    // other mode has Option6 true.
    const bool shared = mode >= 2 && mode <= 6;
    m_Option3.Fill(1.0);
    m_Option1.Fill(false);
    m_Option2.Fill(mode == 3 ? 40u : mode == 5 ? 5u : 20u);
    m_Option4.Fill(false);
    m_Option5.Fill(false);
    // Within the shared set only mode 5 gives true.
    m_Option6.Fill(!shared || mode == 5);
    m_Option7.Fill(false);
    m_Option8.Fill(false);
    return true;
}

} // namespace KORU::QOR
