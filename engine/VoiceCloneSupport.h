// VoiceCloneSupport: how the polyphony adapter writes, reads back and makes the modules it clones its voices from.
#pragma once

#include <memory>
#include <string>

namespace sarnox {

class Gizmol;
class GizmolGroup;

/// What the polyphony adapter needs of the layout code and the module
/// factory to clone voice 0: a group written as a selection text, that text
/// parsed once and built into as many groups as asked, and a module made
/// anew from its type id. The layout code installs its implementation at
/// start-up (with the start-up factories); until then no clone can be made.
///
/// GUI thread only; no lock.
class VoiceCloneSupport {
public:
    /// A selection text parsed once.
    class ParsedVoice {
    public:
        virtual ~ParsedVoice() = default;
        /// A new group built from the text, with fresh unique ids throughout
        /// and the links and parameter links inside it following them; null,
        /// with error set, when it cannot be built.
        virtual std::unique_ptr<GizmolGroup> build(std::string& error) = 0;
    };

    virtual ~VoiceCloneSupport() = default;

    /// The group written as a selection text (ISO-8859-1).
    virtual std::string groupText(GizmolGroup& group) = 0;

    /// The text parsed; null, with error set, when it does not parse.
    virtual std::unique_ptr<ParsedVoice> parse(const std::string& text, std::string& error) = 0;

    /// A new module of typeId, not initialised; null, with error set, when none is made.
    virtual std::unique_ptr<Gizmol> createModule(const std::string& typeId, std::string& error) = 0;

    /// Installs the implementation (null removes it); the caller keeps it alive while installed.
    static void install(VoiceCloneSupport* support);

    /// The installed implementation; null when none is.
    static VoiceCloneSupport* installed();
};

}  // namespace sarnox
