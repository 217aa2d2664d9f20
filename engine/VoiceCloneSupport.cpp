// VoiceCloneSupport: the installed implementation.
#include "engine/VoiceCloneSupport.h"

namespace sarnox {
namespace {

// A function-local static, so the slot is null before any install and depends on no order of
// static initialisation across files.
VoiceCloneSupport*& current() {
    static VoiceCloneSupport* support = nullptr;
    return support;
}

}  // namespace

void VoiceCloneSupport::install(VoiceCloneSupport* support) { current() = support; }

VoiceCloneSupport* VoiceCloneSupport::installed() { return current(); }

}  // namespace sarnox
