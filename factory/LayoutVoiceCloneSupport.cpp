// LayoutVoiceCloneSupport: a voice written as a selection, parsed once, built with fresh ids for each clone.
#include "factory/LayoutVoiceCloneSupport.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "engine/PolyphonicGizmol.h"
#include "engine/VoiceCloneSupport.h"
#include "factory/Factory.h"
#include "factory/XMLSerializer.h"
#include "factory/XmlDom.h"
#include "factory/XmlParser.h"
#include "factory/XmlText.h"
#include "platform/Translation.h"

namespace sarnox {
namespace {

// Holds the parsed selection document, so one parse serves every clone that build makes from it.
class ParsedSelection : public VoiceCloneSupport::ParsedVoice {
public:
    explicit ParsedSelection(XmlDocument document) : document_(std::move(document)) {}

    std::unique_ptr<GizmolGroup> build(std::string& error) override {
        // Each clone has a serializer of its own, so its ids are renewed afresh
        // and its parameter links find its own modules.
        XMLSerializer serializer(0, false);
        std::unique_ptr<GizmolGroup> clone;
        std::vector<const XmlElement*> parameterLinks;
        try {
            // Only the first GizmolGroup child becomes the clone; ParameterLink elements are
            // gathered and built after it, so their ends can be found among the clone's modules.
            // Other elements are passed over.
            for (const XmlElement* child : childElements(*document_.root())) {
                const std::string name = elementName(*child);
                if (name == "GizmolGroup" && !clone) {
                    clone = serializer.buildGroup(*child, nullptr);
                } else if (name == "ParameterLink") {
                    parameterLinks.push_back(child);
                }
            }
            // Without a group the links are never built and the message below is set instead.
            if (clone) {
                for (const XmlElement* element : parameterLinks) serializer.buildParameterLink(*element);
            }
        } catch (const std::exception& failure) {
            error = failure.what();
            return nullptr;
        }
        if (!clone) error = tr("The voice could not be read back.");
        return clone;
    }

private:
    XmlDocument document_;
};

class LayoutVoiceCloneSupport : public VoiceCloneSupport {
public:
    std::string groupText(GizmolGroup& group) override { return XMLSerializer(0, false).groupSelectionText(group); }

    // Only XmlParseError is caught here; any other exception leaves the call.
    std::unique_ptr<ParsedVoice> parse(const std::string& text, std::string& error) override {
        try {
            // A selection text is ISO-8859-1 without a declaration; the parser reads UTF-8.
            return std::make_unique<ParsedSelection>(
                parseXmlText(latin1ToUtf8(text), "fake", XmlParseOptions::selection()));
        } catch (const XmlParseError& failure) {
            error = failure.what();
            return nullptr;
        }
    }

    // The type is made through the program's factory with an empty second argument; a null result
    // gets a message naming the type, and any std::exception, such as an InstantiationException,
    // passes its what() on as the error.
    std::unique_ptr<Gizmol> createModule(const std::string& typeId, std::string& error) override {
        try {
            std::unique_ptr<Gizmol> module = Factory::instance().createGizmol(typeId, std::string());
            if (!module) error = tr("A module of type ") + typeId + tr(" could not be made.");
            return module;
        } catch (const std::exception& failure) {
            error = failure.what();
            return nullptr;
        }
    }
};

}  // namespace

// The support object is a function-local static, so it lives to the program's end and a second
// call installs that same object again.
void installPolyphonySupport() {
    static LayoutVoiceCloneSupport support;
    VoiceCloneSupport::install(&support);
    PolyphonicGizmol::installAsLayoutMaker();
}

}  // namespace sarnox
