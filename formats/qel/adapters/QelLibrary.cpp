/*
 * Enters the QEL reader creator in the shared reader registry and then registers the writer; a
 * repeated call passes the reader step because it finds its own creator there, while another
 * creator under the same kind ends it before the writer's turn.
 */
#include "formats/qel/adapters/QelLibrary.h"

#include "dataaccess/CreatorRegistry.h"
#include "formats/qel/adapters/QelReadAcqData.h"
#include "formats/qel/adapters/QelWriteAcqData.h"

namespace KORU::OMRA::QEL
{

bool InitialiseLibrary()
{
    try
    {
        KORU::OMRA::READ::CreatorRegistry& readers = KORU::OMRA::READ::CreatorRegistry::Instance();
        if (!RegisterAcquiredDataCreator(readers, &CreateQelReader, CQelReadAcqData::kQelKind))
        {
            // A second initialisation finds its own creator in place.
            KORU::OMRA::READ::AcquiredDataCreator present = nullptr;
            LookUpAcquiredDataCreator(readers, present, CQelReadAcqData::kQelKind);
            if (present != &CreateQelReader)
            {
                return false;
            }
        }
        return RegisterQelWriter();
    }
    catch (...)
    {
        return false;
    }
}

} // namespace KORU::OMRA::QEL
