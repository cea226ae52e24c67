// Error information at the COM boundary of the NUVO server: the library's
// string table, the two routines that leave an error object for the caller,
// and the rules by which a caught exception becomes an HRESULT.
//
// No exception leaves a COM method: each catches what its callee throws and
// reports it here. The description of an error object is a text of the
// string table or the message of an adapter exception; the error object
// also carries the interface of the failing method and, for the registered
// classes, their ProgID as source.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/server/StringTable.h"

#include <string>

namespace KORU::NUVO
{

using namespace KORU::PLATFORM;

// Identifiers of the string table.
enum NuvoStringId : UINT
{
    IDS_PROJNAME = 100,                  // "SIVAWrapper"
    IDS_ERROR_READING = 101,             // "Error accessing Trap data file"
    IDS_ERROR_POINTER_ACCESS = 102,      // "Pointer error accessing Trap data file"
    IDS_ERROR_CREATE_SPECTRUM = 103,     // "Error creating/initializing MSSpectrum object"
    IDS_ERROR_CREATE_SPECTRA = 104,      // "Error creating MSSpectra object"
    IDS_ERROR_CREATE_ENUMERATOR = 105,   // "Error creating/initializing MSSpectrumEnumerator object"
    IDS_ERROR_INDEX = 106,               // "Index out of range"
    IDS_ERROR_GET_SPECTRUM = 107,        // "Error retrieving MSSpectrum object"
    IDS_ERROR_NOT_OPEN = 108,            // "Open() must be called first"
    IDS_ERROR_UNEXPECTED = 109,          // "Unexpected Error"
    IDS_ERROR_POINTER = 110,             // "Pointer Error"
    IDS_ERROR_RELEASE = 111,             // "Error releasing resources"
    IDS_ERROR_ALREADY_OPEN = 112,        // "Data file is already open"
    IDS_ERROR_GET_PARAMETER = 113,       // "Error retrieving MSSpectrumParameter object"
    IDS_ERROR_CREATE_PARAMETER = 114,    // "Error creating/initializing MSSpectrumParameter object"
    IDS_ERROR_PARAMETER_NOT_FOUND = 115, // "MSParameter not found"
    IDS_ERROR_NO_FILE = 116,             // "Requested Trap Data file does not exist"
    IDS_ERROR_CORRUPT_FILE = 117         // "Requested Trap data file is corrupt"
};

// The string table of the library (identifiers 100 to 117).
const CStringTable& NuvoStringTable();

// Sets the thread's error object from a text of the string table. A text
// the table does not hold is "Unknown Error". An HRESULT of 0 becomes
// 0x80040000 plus the identifier. The source is the ProgID registered for
// the class, when there is one; help context and file are set only when
// both are given. Returns the HRESULT (E_OUTOFMEMORY when the text cannot
// be converted, with nothing set).
HRESULT SetComErrorInfo(REFCLSID clsid, UINT stringId, DWORD helpContext, const OLECHAR* helpFile, REFIID iid,
                        HRESULT hr, const CStringTable& resources = NuvoStringTable());

// The same with a description text; a null text is read as identifier 0.
// An HRESULT of 0 sets the error object and returns DISP_E_EXCEPTION.
HRESULT SetComErrorInfo(REFCLSID clsid, const OLECHAR* text, DWORD helpContext, const OLECHAR* helpFile,
                        REFIID iid, HRESULT hr);

// The form for texts built at run time: narrow text and help file (UTF-8)
// are converted and handed to SetComErrorInfo. A null text gives E_POINTER.
HRESULT SetComErrorText(REFCLSID clsid, const char* text, DWORD helpContext, const char* helpFile, REFIID iid,
                        HRESULT hr);

// The class and interface that a class's errors name.
struct CErrorOrigin
{
    CLSID clsid;
    IID iid;
};

// Shorthands without help context or file.
HRESULT ReportError(const CErrorOrigin& origin, UINT stringId, HRESULT hr);
HRESULT ReportErrorText(const CErrorOrigin& origin, const std::string& text, HRESULT hr);

// How a caught exception is reported (always with E_FAIL):
//   SIVAAnalysisCorruptException: its message;
//   SIVAUnexpectedException: string 109, or its message when
//     unexpectedAsMessage;
//   SIVANoAnalysisException: its message when noAnalysisAsMessage, else as
//     any other exception;
//   any other exception: otherStringId.
struct CCatchRules
{
    UINT otherStringId = IDS_ERROR_READING;
    bool unexpectedAsMessage = false;
    bool noAnalysisAsMessage = false;
};

inline constexpr CCatchRules kReadRules{IDS_ERROR_READING, false, false};

// Reports the exception being handled; call only from inside a catch
// handler. Never throws.
HRESULT ReportCaughtException(const CErrorOrigin& origin, const CCatchRules& rules = kReadRules) noexcept;

} // namespace KORU::NUVO
