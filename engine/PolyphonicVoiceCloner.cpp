// PolyphonicVoiceCloner: one text of voice 0, parsed once, built into as many clones as asked.
#include "engine/PolyphonicVoiceCloner.h"

#include <exception>
#include <utility>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>

#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "factory/Factory.h"
#include "factory/XMLSerializer.h"
#include "factory/XmlDom.h"
#include "factory/XmlText.h"
#include "platform/Translation.h"

namespace sarnox {

PolyphonicVoiceCloner::PolyphonicVoiceCloner(Gizmol& voiceZero) : voiceZero_(voiceZero) {
    auto* group = dynamic_cast<GizmolGroup*>(&voiceZero);
    isGroup_ = group != nullptr;
    if (!group) return;
    text_ = XMLSerializer(0, false).groupSelectionText(*group);
    try {
        // A selection text is ISO-8859-1 without a declaration; the parser reads UTF-8.
        parsed_.emplace(parseXmlText(latin1ToUtf8(text_), "fake", XmlParseOptions::selection()));
    } catch (const XmlParseError& error) {
        error_ = error.what();
    }
}

PolyphonicVoiceCloner::~PolyphonicVoiceCloner() = default;

std::string PolyphonicVoiceCloner::textOf(Gizmol& voiceZero) {
    auto* group = dynamic_cast<GizmolGroup*>(&voiceZero);
    return group ? XMLSerializer(0, false).groupSelectionText(*group) : std::string();
}

std::unique_ptr<Gizmol> PolyphonicVoiceCloner::makeClone() {
    if (!isGroup_) {
        error_.clear();
        std::unique_ptr<Gizmol> module;
        try {
            module = Factory::instance().createGizmol(voiceZero_.getType(), std::string());
        } catch (const std::exception& failure) {
            error_ = failure.what();
            return nullptr;
        }
        if (!module || !module->init()) {
            error_ = tr("A module of type ") + voiceZero_.getType() + tr(" could not be made.");
            return nullptr;
        }
        return module;
    }
    if (!parsed_) return nullptr;  // error_ holds the parser's message
    error_.clear();

    // Each clone has a serializer of its own, so its ids are renewed afresh
    // and its parameter links find its own modules.
    XMLSerializer serializer(0, false);
    std::unique_ptr<GizmolGroup> clone;
    std::vector<const xercesc::DOMElement*> parameterLinks;
    try {
        for (const xercesc::DOMElement* child : childElements(*parsed_->root())) {
            const std::string name = elementName(*child);
            if (name == "GizmolGroup" && !clone) {
                clone = serializer.buildGroup(*child, nullptr);
            } else if (name == "ParameterLink") {
                parameterLinks.push_back(child);
            }
        }
        if (clone) {
            for (const xercesc::DOMElement* element : parameterLinks) serializer.buildParameterLink(*element);
        }
    } catch (const std::exception& failure) {
        error_ = failure.what();
        return nullptr;
    }
    if (!clone) {
        error_ = tr("The voice could not be read back.");
        return nullptr;
    }
    return clone;
}

}  // namespace sarnox
