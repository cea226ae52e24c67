/*
 * Puts the creator function for KEZ readers into the shared read registry and reports whether that
 * same function is in place afterwards.
 */
#include "formats/kez/KezLibrary.h"

#include "dataaccess/CreatorRegistry.h"
#include "formats/kez/KezReadAnalysis.h"

namespace KORU::OMRA::KEZ
{

namespace
{

std::shared_ptr<READ::IAcquiredData> CreateKezReader(const std::string& path)
{
    return CKezReadAnalysis::Create(path);
}

} // namespace

bool InitialiseLibrary()
{
    try
    {
        READ::CreatorRegistry& readers = READ::CreatorRegistry::Instance();
        if (!RegisterAcquiredDataCreator(readers, &CreateKezReader, kKezKind))
        {
            // A refused registration still succeeds if the kind already maps to this function;
            // another creator gives false.
            READ::AcquiredDataCreator present = nullptr;
            LookUpAcquiredDataCreator(readers, present, kKezKind);
            return present == &CreateKezReader;
        }
        return true;
    }
    catch (...)
    {
        return false;
    }
}

} // namespace KORU::OMRA::KEZ
