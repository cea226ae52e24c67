// The type library of the NUVO server: the interface tables from which every
// class answers IDispatch (names, dispatch identifiers, parameter types and
// help strings of its dual interface) and the library's identity for
// registration.
#pragma once

#include "platform/com/Dispatch.h"
#include "platform/com/TypeLibrary.h"

namespace KORU::NUVO
{

using KORU::PLATFORM::CInterfaceTable;
using KORU::PLATFORM::CTypeLibraryInfo;

// One table per interface; a derived interface's table lists its base's
// members first. Each is built once, on first use.
const CInterfaceTable& IMSAnalysisTable();
const CInterfaceTable& IMSAnalysis2Table();
const CInterfaceTable& IMSSpectrumCollectionTable();
const CInterfaceTable& IMSSpectrumTable();
const CInterfaceTable& IMSSpectrum2Table();
const CInterfaceTable& IMSSpectrumEnumeratorTable();
const CInterfaceTable& IMSSpectrumParameterCollectionTable();
const CInterfaceTable& IMSSpectrumParameterTable();
const CInterfaceTable& IMSSpectrumParameterEnumeratorTable();

// Library "NUVO" version 1.0 with its nine dual interfaces.
const CTypeLibraryInfo& NuvoTypeLibrary();

} // namespace KORU::NUVO
