// Registrar scripts: the self-registration of a COM server, written as a
// tree of keys and values that is written into the registry store on
// registration and removed again on unregistration.
//
// Grammar (tokens are separated by white space; a quoted token is written
// in single quotes with '' for a quote inside):
//
//   script := { root '{' { key } '}' }
//   root   := HKCR | HKCU | HKLM | HKU | HKCC, or their HKEY_... names
//   key    := [ NoRemove | ForceRemove | Delete ] name [ '=' value ]
//             [ '{' { key | val name '=' value } '}' ]
//   value  := s text | e text | d number | b hexdigits
//
// s writes REG_SZ, e REG_EXPAND_SZ, d REG_DWORD (decimal or 0x hex), b
// REG_BINARY. Registration creates each key, sets its default value when
// one is given and its named values ("val"); ForceRemove first removes the
// key with everything below it; Delete only removes the key. Unregistration
// removes the named values, then each key whose sub-keys are all gone;
// ForceRemove keys go with everything below them; NoRemove keys stay (their
// contents are still processed); Delete keys are left alone. Keys and
// values that are already gone are no error.
//
// %NAME% inside a token is replaced by the value given for NAME, and %% by
// one '%'. Replacement happens after the script is split into tokens, so a
// replaced value (such as a path holding quotes or braces) is always plain
// text and can never change the structure of the script.
#pragma once

#include "platform/com/ComTypes.h"

#include <map>
#include <string>
#include <string_view>

namespace KORU::PLATFORM
{

// Runs the script. The whole script is read first: a malformed script, or
// one that names an unknown %NAME%, gives DISP_E_EXCEPTION and writes
// nothing. A failing registry call stops the run with its error as an
// HRESULT (HRESULT_FROM_WIN32).
HRESULT RunRegistrarScript(std::string_view script, const std::map<std::string, std::string>& replacements,
                           bool doRegister);

} // namespace KORU::PLATFORM
