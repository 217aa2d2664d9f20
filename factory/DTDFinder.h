// The XML parser's entity resolver: gives the parser the program's own DTD and nothing else.
#pragma once

#include <string>

#include <xercesc/sax/EntityResolver.hpp>

namespace sarnox {

/// Resolves the one DTD a reader expects ("Gizmol.dtd" for layout and group
/// files, "Catalog.dtd" for catalogs) to the file of that name in the DTD
/// folder, read afresh on every call. Every other external entity or DTD —
/// another system id, a URL, a local path — is refused: the parser is set up
/// never to fetch anything itself, so a refused entity ends the parse with a
/// fatal error. GUI thread.
class DTDFinder : public xercesc::EntityResolver {
public:
    /// A finder for the DTD file name, taken from the "layouts" folder of the
    /// base directory ("/base_dir"), looked up afresh on every resolve.
    explicit DTDFinder(std::string dtdName);
    /// A finder for the DTD file name, taken from the given folder (empty: as above).
    DTDFinder(std::string dtdName, std::string folder);
    ~DTDFinder() override = default;

    /// The parser's callback: an input source holding the DTD file when the
    /// system id equals the DTD name exactly, else null (refused).
    xercesc::InputSource* resolveEntity(const XMLCh* const publicId, const XMLCh* const systemId) override;

    /// The path of the DTD file when the last resolve could not read it, else empty.
    const std::string& unreadablePath() const { return unreadablePath_; }

    const std::string& dtdName() const { return dtdName_; }
    /// The path the DTD is read from now.
    std::string dtdPath() const;

    /// The "layouts" folder of the base directory ("/base_dir"), which holds
    /// the program's DTDs.
    static std::string baseDirectoryLayoutsFolder();

private:
    std::string dtdName_;
    std::string folder_;  // empty: the base directory's "layouts" folder
    std::string unreadablePath_;
};

}  // namespace sarnox
