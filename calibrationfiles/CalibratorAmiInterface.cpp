/*
 * Opens the calibration file of an analysis folder and moves its content into the organizer, which
 * then answers the recalibration queries. The kind in the file header selects the path: text
 * calibrators are gathered entry by entry and merged, while an organizer blob is parsed as one
 * record. The file object exists only during the load, so the exclusive lock ends with it and
 * later queries work from memory alone.
 */
#include "calibrationfiles/CalibratorAmiInterface.h"

#include "calibrationfiles/CalibratorDataFile.h"
#include "calibrationfiles/CalibratorRecords.h"
#include "foundation/DrlException.h"

#include <sstream>
#include <string>
#include <vector>

namespace GENERIC = KORU::DRL::GENERIC;

namespace
{

bool LoadTextCalibrators(CCalibratorDataFile& file, CDataFileCalibrationOrganizer& organizer)
{
    int32_t count = 0;
    file.GetEntryCount(count);
    // An empty list counts as loaded, and the organizer is left without a calibrator list if it
    // had none.
    if (count == 0)
    {
        return true;
    }
    // Entries collect in this local list first. A failed entry or an exception from the text
    // reader therefore leaves the organizer as it was.
    CReferenceCalibrators loaded;
    // Nothing is reserved for the count: the entries are read one by one
    // and the first one that is not in the file ends the load.
    for (int32_t i = 0; i < count; ++i)
    {
        ReferenceCalibrator entry;
        std::string text;
        if (!file.ReadEntry(entry.m_PolarityKey, entry.m_SecondKey, text))
        {
            return false;
        }
        std::istringstream input(text);
        ReadTransformatorFromText(input, entry.m_Transformator);
        loaded.AddEntry(entry);
    }
    if (!organizer.m_pReferenceCalibrators)
    {
        organizer.m_pReferenceCalibrators = std::make_shared<CReferenceCalibrators>();
    }
    return organizer.m_pReferenceCalibrators->Merge(loaded);
}

void LoadOrganizer(CCalibratorDataFile& file, CDataFileCalibrationOrganizer& organizer)
{
    std::vector<uint8_t> blob;
    // With the file open, this fails when the length field is cut short or announces more bytes
    // than remain, for example 100 with 60 left.
    if (!file.ReadBlob(blob))
    {
        throw GENERIC::CDrlSuppException(21, "the calibration organizer of " + file.GetPath() +
                                                 " is longer than the file");
    }
    GENERIC::IHeapBinary stream(blob.data(), blob.size());
    // Must be set before the record is read, since it determines how the stream interprets stored
    // lengths.
    stream.SetStorageFlags(GENERIC::StorageFlags::Length32);
    ReadCalibrationOrganizer(organizer, stream);
}

} // namespace

CCalibratorAmiInterface::CCalibratorAmiInterface()
    : m_pOrganizer(std::make_unique<CDataFileCalibrationOrganizer>())
{
}

CCalibratorAmiInterface::~CCalibratorAmiInterface() = default;

bool CCalibratorAmiInterface::LoadReferenceCalibrators(const char* folder)
{
    // A local object, so its destructor closes and unlocks the file on every way out, including
    // exceptions.
    CCalibratorDataFile file;
    if (folder == nullptr || !file.Open(folder))
    {
        return false;
    }
    switch (file.GetKind())
    {
    case CCalibratorDataFile::KindOrganizer:
        LoadOrganizer(file, *m_pOrganizer);
        return true;
    case CCalibratorDataFile::KindTextCalibrators:
        return LoadTextCalibrators(file, *m_pOrganizer);
    default:
        return false;
    }
}

bool CCalibratorAmiInterface::HasRecalibrations() const
{
    return m_pOrganizer->HasRecalibrations();
}

bool CCalibratorAmiInterface::GetRecalibration(uint32_t index, bool negativePolarity, uint32_t mode,
                                               TransformatorPtr& transformator)
{
    return m_pOrganizer->GetRecalibrationTransformator(index, negativePolarity ? 1u : 0u, mode,
                                                       transformator);
}
