// Walking what a layout file holds: the modules inside a group, polyphony adapters included.
#include "factory/LayoutTree.h"

#include "engine/GizmolGroup.h"
#include "engine/PolyphonyAdapterXml.h"
#include "engine/SyncSource.h"

namespace sarnox {
namespace {

/// Deeper than any layout a person builds; a deeper nesting (only a broken
/// model could make one) is cut here rather than overflowing the stack.
constexpr int kMaxDepth = 512;

}  // namespace

PolyphonyAdapterXml* asPolyphonyAdapter(Gizmol& module) { return dynamic_cast<PolyphonyAdapterXml*>(&module); }

const PolyphonyAdapterXml* asPolyphonyAdapter(const Gizmol& module) {
    return dynamic_cast<const PolyphonyAdapterXml*>(&module);
}

Gizmol* moduleOfSyncSource(SyncSource* source) {
    if (!source) return nullptr;
    if (auto* module = dynamic_cast<Gizmol*>(source)) return module;
    return findGizmolById(source->getOwnerId());
}

LayoutTree::LayoutTree(const GizmolGroup& root) { collect(root, 0); }

void LayoutTree::collect(const GizmolGroup& group, int depth) {
    if (depth > kMaxDepth) return;
    for (const std::string& id : group.getChildIds()) {
        if (Gizmol* child = group.getChild(id)) collectMember(*child, depth + 1);
    }
}

void LayoutTree::collectMember(Gizmol& member, int depth) {
    if (depth > kMaxDepth || !set_.insert(&member).second) return;
    modules_.push_back(&member);
    if (auto* group = dynamic_cast<GizmolGroup*>(&member)) {
        collect(*group, depth);
    } else if (auto* adapter = asPolyphonyAdapter(member)) {
        if (Gizmol* voice = adapter->getVoiceZero()) collectMember(*voice, depth + 1);
    }
}

}  // namespace sarnox
