// Per-thread error information: the error object that a COM method leaves
// for its caller after returning a failure.
//
// Each thread has one slot. SetErrorInfo puts an error object there (with a
// reference), GetErrorInfo hands it to the caller and empties the slot, so
// an error is read once. Error objects made by CreateErrorInfo hold a GUID
// (the interface of the failing method), a source (a ProgID), a
// description, a help file and a help context; they are safe to pass
// between threads.
#pragma once

#include "platform/com/Interfaces.h"

namespace KORU::PLATFORM
{

extern "C"
{
    // Replaces the thread's error object by perrinfo (null empties the
    // slot). dwReserved must be 0 (E_INVALIDARG otherwise).
    HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);

    // Hands out the thread's error object and empties the slot: S_OK with
    // the object, or S_FALSE with null when there is none. dwReserved must
    // be 0; a null output pointer gives E_INVALIDARG.
    HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);

    // A new, empty error object (null texts, zero GUID and help context);
    // query it for IErrorInfo to pass it to SetErrorInfo.
    HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);
}

} // namespace KORU::PLATFORM
