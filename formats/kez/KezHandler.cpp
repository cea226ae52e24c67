#include "formats/kez/KezHandler.h"

#include "dataaccess/DataAccessException.h"
#include "formats/kez/KezInstrumentInfo.h"
#include "formats/kez/container/DSSException.h"
#include "foundation/DrlException.h"

namespace KORU::OMRA::KEZ
{

void TranslateCurrentException()
{
    try
    {
        throw;
    }
    catch (const KORU::DRL::GENERIC::CDrlSuppException& e)
    {
        if (e.GetSuppCode() == 25)
        {
            throw COMRAContentException(7, "KezHandler", 43, e.GetMessage());
        }
        throw COMRADrlException(6, "KezHandler", 46, e.GetMessage());
    }
    catch (const Tamrin::CDSSException& e)
    {
        if (e.GetCode() == Tamrin::Codes::kNotTamrin)
        {
            throw COMRAContentException(133, "KezHandler", 54, e.GetMessage());
        }
        throw COMRADrlException(6, "KezHandler", 57, e.GetMessage());
    }
    catch (const KORU::CInstrumentInformationException& e)
    {
        throw COMRAContentException(304, "KezHandler", 63, e.GetMessage());
    }
    catch (const KORU::DRL::GENERIC::DRLBaseException& e)
    {
        const char* text = e.what();
        throw COMRADrlException(6, "KezHandler", 69, text != nullptr ? text : "");
    }
}

void ThrowIncomplete(const std::string& block)
{
    throw COMRAContentException(100, "KezBlocks", 0, "reading incomplete: " + block);
}

} // namespace KORU::OMRA::KEZ
