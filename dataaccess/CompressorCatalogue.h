// The process-wide catalogue of compressor plug-in libraries: the libraries
// found next to the running program (or in the folder the registry names),
// the standard compressor named by the registry and the compressor selected
// for writing.
//
// A library is found by its file name: "Compressor_" followed by the GUID
// text of the compressor (bare, or in braces or parentheses) and the
// system's shared-library suffix, compared without regard to case. It is
// loaded only by the absolute path under which it was found.
#pragma once

#include "dataaccess/Compressor.h"
#include "foundation/Guid.h"

#include <map>
#include <memory>
#include <string>

namespace KORU::OMRA
{

class CompressorCatalogue
{
public:
    // The catalogue of the running program, built on first use from its
    // folder and the registry. A "Standard" value that is no GUID text lets
    // the foundation's GUID exception leave; the next call tries again.
    static CompressorCatalogue& Instance();

    // A catalogue built as Instance() builds it, but with programFolder in
    // place of the running program's folder.
    explicit CompressorCatalogue(const std::string& programFolder);
    CompressorCatalogue(const CompressorCatalogue&) = delete;
    CompressorCatalogue& operator=(const CompressorCatalogue&) = delete;

    bool IsAvailable(const KORU::DRL::GENERIC::CGuid& guid) const;
    // Copies the standard GUID; true when it is not nil.
    bool GetStandardCompressor(KORU::DRL::GENERIC::CGuid& guid) const;
    // True and the selected GUID when one is selected; otherwise false and
    // guid untouched.
    bool GetSelectedCompressor(KORU::DRL::GENERIC::CGuid& guid) const;
    // False when neither a compressor is selected nor a standard one named;
    // otherwise the flag SelectCompressor set.
    bool IsCompressionEnabled() const;
    // Sets the enabled flag to enable in every case; selects the GUID and
    // returns true when it is not nil and a library of it was found.
    bool SelectCompressor(const KORU::DRL::GENERIC::CGuid& guid, bool enable);
    // A new compressor over the library of the GUID (each call loads the
    // library anew and gets its own handle), or an empty pointer when the
    // GUID is nil or unknown. The loading errors of CompressionImpl leave as
    // std::invalid_argument.
    void CreateCompressor(std::shared_ptr<ICompressor>& compressor,
                          const KORU::DRL::GENERIC::CGuid& guid) const;

private:
    void ScanFolder(const std::string& folder);

    std::string m_Location;
    KORU::DRL::GENERIC::CGuid m_StandardGuid;
    KORU::DRL::GENERIC::CGuid m_SelectedGuid;
    std::map<KORU::DRL::GENERIC::CGuid, std::string> m_Libraries;
    bool m_bCompressionEnabled = false;
};

} // namespace KORU::OMRA
