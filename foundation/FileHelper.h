// File helpers of the foundation: "file://" texts, existence checks, file
// information with times as CDateTimeTZI, and joining a directory and a
// name.
#pragma once

#include "foundation/DateTime.h"

#include <cstdint>
#include <string>

namespace KORU::DRL::GENERIC
{

class CFileHelper
{
public:
    // Bits of the attributes that GetFileInformationEx reports, with the
    // values they have in the attribute words of stored analyses.
    static constexpr uint32_t kAttributeReadOnly = 0x01;
    static constexpr uint32_t kAttributeDirectory = 0x10;
    static constexpr uint32_t kAttributeNormal = 0x80;

    // A path that starts with "file://" (any case) loses those 7
    // characters, and its '\' become '/' and its '|' become ':'; any other
    // path comes back unchanged.
    static std::string StripFileUrl(const std::string& path);

    // True when a file or folder exists at StripFileUrl(path), false when
    // nothing does. Throws CDrlSuppException code 13 when access is denied
    // and code 12 for any other failure.
    static bool CheckExists(const std::string& path);

    // Information about the file or folder at path; a null path does
    // nothing, and every output is optional (null when not wanted). Times
    // are the file times in UTC with the current local offset; a time the
    // file system does not record (the creation time on many) is the unset
    // value. sizeLow receives the low 32 bits of the size; a size above 32
    // bits throws code 15 unless sizeHigh is given for the high 32 bits.
    // attributes receives kAttributeDirectory for a folder, kAttributeReadOnly
    // for an entry without write permission, kAttributeNormal when neither
    // applies. A path whose status cannot be read throws code 12.
    static void GetFileInformationEx(const char* path, CDateTimeTZI* created, CDateTimeTZI* modified,
                                     CDateTimeTZI* accessed, uint32_t* sizeLow, uint32_t* attributes,
                                     uint32_t* sizeHigh);

    // The directory and the name with exactly one separator between them: a
    // leading '/' or '\' of the name is dropped, an empty directory gives the
    // name, a directory that ends in a separator is followed directly by the
    // name, otherwise '/' is put between them.
    static std::string Combine(const std::string& directory, const std::string& name);
};

} // namespace KORU::DRL::GENERIC
