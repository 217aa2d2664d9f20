// PolyphonicVoiceCloner: one text of voice 0, parsed once, built into as many clones as asked.
#include "engine/PolyphonicVoiceCloner.h"

#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "platform/Translation.h"

namespace sarnox {
namespace {

// Used both by the constructor and by makeClone for non-group voices, and translated each time
// through tr.
const char* const noSupportText = "Voices cannot be cloned: the layout code is not installed.";

}  // namespace

// Only a group is written and parsed here. Any other module is made afresh on each makeClone call.
// Without installed support, or when parsing fails, parsed_ stays null and error_ keeps the
// reason.
PolyphonicVoiceCloner::PolyphonicVoiceCloner(Gizmol& voiceZero) : voiceZero_(voiceZero) {
    auto* group = dynamic_cast<GizmolGroup*>(&voiceZero);
    isGroup_ = group != nullptr;
    if (!group) return;
    VoiceCloneSupport* support = VoiceCloneSupport::installed();
    if (!support) {
        error_ = tr(noSupportText);
        return;
    }
    text_ = support->groupText(*group);
    parsed_ = support->parse(text_, error_);
}

PolyphonicVoiceCloner::~PolyphonicVoiceCloner() = default;

std::string PolyphonicVoiceCloner::textOf(Gizmol& voiceZero) {
    auto* group = dynamic_cast<GizmolGroup*>(&voiceZero);
    VoiceCloneSupport* support = VoiceCloneSupport::installed();
    // Empty both for a module that is not a group and when no support is installed.
    return group && support ? support->groupText(*group) : std::string();
}

std::unique_ptr<Gizmol> PolyphonicVoiceCloner::makeClone() {
    if (!isGroup_) {
        // The non-group path clears error_ and looks up the support on every call, so error() only
        // ever describes this attempt.
        error_.clear();
        VoiceCloneSupport* support = VoiceCloneSupport::installed();
        if (!support) {
            error_ = tr(noSupportText);
            return nullptr;
        }
        std::unique_ptr<Gizmol> module = support->createModule(voiceZero_.getType(), error_);
        if (!module) return nullptr;
        // A module that fails init is dropped here, deleted by its unique_ptr, and reported with
        // voice 0's type.
        if (!module->init()) {
            error_ = tr("A module of type ") + voiceZero_.getType() + tr(" could not be made.");
            return nullptr;
        }
        return module;
    }
    // error_ is not cleared here, so the reason set by the constructor stays readable.
    if (!parsed_) return nullptr;  // error_ says why
    error_.clear();
    return parsed_->build(error_);
}

}  // namespace sarnox
