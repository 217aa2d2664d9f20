// XMLSerializer: construction and the writing side (layout and group files, element writers).
#include "factory/XMLSerializer.h"

#include <chrono>
#include <set>
#include <utility>

#include "engine/Annotation.h"
#include "engine/BoardLayout.h"
#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "engine/PolyphonyAdapterXml.h"
#include "engine/SyncSource.h"
#include "engine/UnknownGizmol.h"
#include "engine/VirtualParameter.h"
#include "factory/LayoutTree.h"
#include "factory/LayoutWords.h"
#include "factory/XmlText.h"
#include "factory/XmlValues.h"
#include "io/mediapool/MediaPool.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Log.h"

namespace sarnox {
namespace {

// Writes an empty Geometry element holding the rectangle's four values as float attributes. It is
// used for group view rectangles, module geometries and editor rectangles.
void writeGeometry(XmlTextWriter& out, const Geometry& rect, int depth) {
    out.startTag("Geometry", depth)
        .floatAttribute("x", rect.x)
        .floatAttribute("y", rect.y)
        .floatAttribute("w", rect.w)
        .floatAttribute("h", rect.h)
        .endEmptyTag();
}

// Writes one channel link of a group as an empty Link element naming the producer and listener
// module ids and their channel numbers.
void writeLink(XmlTextWriter& out, const LinkDescription& link, int depth) {
    out.startTag("Link", depth)
        .attribute("producerId", link.producerId)
        .unsignedAttribute("producerChannel", link.producerChannel)
        .attribute("listenerId", link.listenerId)
        .unsignedAttribute("listenerChannel", link.listenerChannel)
        .endEmptyTag();
}

}  // namespace

// includeMediaPool_ decides in writeLayoutBody whether a MediaPool element comes before the root
// group.
XMLSerializer::XMLSerializer(int copyNumber, bool includeMediaPool)
    : copyNumber_(copyNumber), includeMediaPool_(includeMediaPool) {}

XMLSerializer::~XMLSerializer() = default;

// ---------------------------------------------------------------------------
// Layout and group files

void XMLSerializer::save(BoardLayout& layout, const std::string& fileName) {
    // The whole text is built in memory before anything is handed to the file writer, so an
    // exception while building leaves the file untouched.
    const std::string bytes = layoutText(layout);
    AtomicFileWriter::writeFile(fileName, bytes);
}

std::string XMLSerializer::layoutText(BoardLayout& layout) {
    XmlTextWriter out(XmlOutputEncoding::Latin1);
    // savedRoot_ and savedTree_ hold the layout's root and its module tree only while the body is
    // written. writeSyncLinksOf reads them to decide whether a sync source lies inside the saved
    // layout.
    savedRoot_ = layout.getRootGroup();
    if (savedRoot_) savedTree_ = std::make_unique<LayoutTree>(*savedRoot_);
    try {
        writeLayoutBody(out, layout);
    } catch (...) {
        savedRoot_ = nullptr;
        savedTree_.reset();
        throw;
    }
    savedRoot_ = nullptr;
    savedTree_.reset();
    return out.takeBytes();
}

void XMLSerializer::writeLayoutBody(XmlTextWriter& out, BoardLayout& layout) {
    // The order is declaration, doctype, BoardLayout, the optional media pool, the root group with
    // all modules, the fixed Automation element, then parameter and sync links after every module
    // they name.
    out.writeDeclaration();
    out.writeDoctype("BoardLayout", "Gizmol.dtd");
    out.startTag("BoardLayout", 0).endStartTag();
    if (includeMediaPool_) writeMediaPool(out, 1);
    if (savedRoot_) writeGroup(out, *savedRoot_, 1);
    out.writeLine("<Automation id=\"Automation\"/>", 1);
    if (savedRoot_) {
        writeParameterLinks(out, *savedRoot_, 1);
        writeSyncLinks(out, *savedRoot_, 1);
    }
    out.endTag("BoardLayout", 0);
}

// ---------------------------------------------------------------------------
// Element writers

void XMLSerializer::writeGroup(XmlTextWriter& out, GizmolGroup& group, int depth) {
    // Both start at 0 so formatVersion gets defined numbers even if getVersion does not set them.
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    group.getVersion(major, minor);

    out.startTag("GizmolGroup", depth).attribute("id", group.getId()).attribute("displayName", group.getName());
    out.floatAttribute("zoom", group.getZoom());
    // type and author are written only when not empty; all other attributes are always written.
    if (!group.getType().empty()) out.attribute("type", group.getType());
    out.attribute("processingMode", processingModeWord(group.getProcessingMode()));
    if (!group.getAuthor().empty()) out.attribute("author", group.getAuthor());
    out.attribute("version", formatVersion(major, minor));
    out.endStartTag();

    const int inner = depth + 1;
    writeGeometry(out, group.getViewRect(), inner);
    // Inputs are written before outputs, each with its direction word; index is the channel's id.
    for (const ChannelInfo& channel : group.getInputChannels()) {
        out.startTag("Channel", inner)
            .unsignedAttribute("index", channel.channelId)
            .attribute("name", channel.longName)
            .attribute("direction", "input")
            .attribute("type", channelTypeWord(channel.type))
            .endEmptyTag();
    }
    for (const ChannelInfo& channel : group.getOutputChannels()) {
        out.startTag("Channel", inner)
            .unsignedAttribute("index", channel.channelId)
            .attribute("name", channel.longName)
            .attribute("direction", "output")
            .attribute("type", channelTypeWord(channel.type))
            .endEmptyTag();
    }
    writeParametersAndCustomData(out, group, inner);

    // Children are written in getChildIds order, and an id with no child is skipped. Nested groups
    // recurse one level deeper through writeGroup; every other child goes through writeGizmol,
    // which also handles polyphony adapters.
    for (const std::string& id : group.getChildIds()) {
        Gizmol* member = group.getChild(id);
        if (!member) continue;
        if (auto* nested = dynamic_cast<GizmolGroup*>(member)) {
            writeGroup(out, *nested, inner);
        } else {
            writeGizmol(out, *member, inner);
        }
    }
    // Channel links follow all children.
    for (const LinkDescription& link : group.getLinks()) writeLink(out, link, inner);
    // writeAnnotations adds one level itself, so it is given depth and the annotations land beside
    // the other inner elements.
    writeAnnotations(out, group, depth);

    // An exported parameter whose target is missing or has no owner is left out. GUI is written
    // only when its widget differs from the target's; a widget with no word is logged and the
    // attribute is omitted.
    for (VirtualParameter* exported : group.getVirtualParameters()) {
        Parameter* target = exported->getTarget();
        if (!target || !target->getOwner()) continue;
        out.startTag("VirtualParameter", inner)
            .integerAttribute("id", exported->getId())
            .attribute("source", target->getOwner()->getId())
            .integerAttribute("param", target->getId())
            .attribute("displayName", exported->getName());
        if (exported->getWidget() != target->getWidget()) {
            if (const char* word = widgetWord(exported->getWidget())) {
                out.attribute("GUI", word);
            } else {
                logLine("UNSUPPORTED GUI TYPE");
            }
        }
        out.endEmptyTag();
    }
    out.endTag("GizmolGroup", depth);
}

void XMLSerializer::writeGizmol(XmlTextWriter& out, Gizmol& module, int depth) {
    // A polyphony adapter gets its own element and does not write the Gizmol element below.
    if (asPolyphonyAdapter(module)) {
        writePolyphonyAdapter(out, module, depth);
        return;
    }
    // For an UnknownGizmol the type it was read with is written back, so the module keeps that
    // type across a save.
    const auto* unknown = dynamic_cast<const UnknownGizmol*>(&module);
    const std::string& type = unknown ? unknown->getOriginalType() : module.getType();
    // Called before any geometry, channel or parameter is read for writing.
    module.prepareToWrite();

    out.startTag("Gizmol", depth)
        .attribute("id", module.getId())
        .attribute("type", type)
        .attribute("displayName", module.getName())
        .attribute("processingMode", processingModeWord(module.getProcessingMode()))
        .endStartTag();

    const int inner = depth + 1;
    for (const Geometry& geometry : module.getGeometries()) writeGeometry(out, geometry, inner);
    writeChannelConfig(out, module, inner);
    const GuiKind guiKind = module.getGuiKind();
    // A Gui element is written only for modules with an editor kind. hidden is true when there is
    // no window or it is not shown, and generic marks the generic editor.
    if (guiKind != GuiKind::None) {
        GizmolGUI* window = module.getGuiWindow();
        out.startTag("Gui", inner)
            .attribute("state", "normal")
            .boolAttribute("hidden", !(window && window->isShown()))
            .boolAttribute("generic", guiKind == GuiKind::Generic)
            .endStartTag();
        // A module whose editor was never opened still has the rectangle a
        // layout gave it; it is kept, not replaced by an empty one.
        writeGeometry(out, window ? window->getRect() : module.getGuiRect(), inner + 1);
        out.endTag("Gui", inner);
    }
    writeParametersAndCustomData(out, module, inner);
    out.endTag("Gizmol", depth);
}

void XMLSerializer::writePolyphonyAdapter(XmlTextWriter& out, Gizmol& adapter, int depth) {
    const PolyphonyAdapterXml& polyphony = *asPolyphonyAdapter(adapter);
    const PolyphonyAdapterXml::Settings settings = polyphony.getPolyphonySettings();
    out.startTag("PolyphonyAdapter", depth)
        .attribute("id", adapter.getId())
        .attribute("displayName", adapter.getName())
        .unsignedAttribute("polyphony", polyphony.getVoiceCount())
        .integerAttribute("noteProtection", settings.noteProtection)
        .integerAttribute("stealingPriority", settings.stealingPriority)
        .boolAttribute("retrigger", settings.retrigger)
        .attribute("processingMode", processingModeWord(adapter.getProcessingMode()))
        .endStartTag();
    // Only voice 0 is written, with the voice count as an attribute. A group voice is written as a
    // nested group and any other voice as a module; with no voice, the element stays empty.
    if (Gizmol* voice = polyphony.getVoiceZero()) {
        if (auto* group = dynamic_cast<GizmolGroup*>(voice)) {
            writeGroup(out, *group, depth + 1);
        } else {
            writeGizmol(out, *voice, depth + 1);
        }
    }
    out.endTag("PolyphonyAdapter", depth);
}

void XMLSerializer::writeChannelConfig(XmlTextWriter& out, Gizmol& module, int depth) {
    // Counted from the channel records, by kind.
    std::uint32_t in[4] = {0, 0, 0, 0};
    std::uint32_t outCounts[4] = {0, 0, 0, 0};
    // The type is masked to two bits to index the four counters. For example, two sample inputs
    // and one MIDI output give numSampleIn 2 and numMidiOut 1.
    for (const ChannelInfo& channel : module.getInputChannels()) ++in[static_cast<int>(channel.type) & 3];
    for (const ChannelInfo& channel : module.getOutputChannels()) ++outCounts[static_cast<int>(channel.type) & 3];
    const int samples = static_cast<int>(ChannelType::Samples);
    const int midi = static_cast<int>(ChannelType::Midi);
    const int frequencies = static_cast<int>(ChannelType::Frequencies);
    const int magnitudes = static_cast<int>(ChannelType::Magnitudes);
    out.startTag("ChannelConfig", depth)
        .unsignedAttribute("numSampleIn", in[samples])
        .unsignedAttribute("numSampleOut", outCounts[samples])
        .unsignedAttribute("numMidiIn", in[midi])
        .unsignedAttribute("numMidiOut", outCounts[midi])
        .unsignedAttribute("numFreqIn", in[frequencies])
        .unsignedAttribute("numFreqOut", outCounts[frequencies])
        .unsignedAttribute("numMagIn", in[magnitudes])
        .unsignedAttribute("numMagOut", outCounts[magnitudes])
        .endEmptyTag();
}

void XMLSerializer::writeParametersAndCustomData(XmlTextWriter& out, Gizmol& module, int depth) {
    std::vector<Parameter*> parameters;
    module.getParameters(parameters);
    for (Parameter* parameter : parameters) {
        // Null and unsaveable parameters are skipped. Each saved parameter writes its value text
        // from getString together with its user range.
        if (!parameter || !parameter->isSaveable()) continue;
        std::string text;
        parameter->getString(text);
        out.startTag("Parameter", depth)
            .integerAttribute("id", parameter->getId())
            .floatAttribute("userMin", parameter->getUserMin())
            .floatAttribute("userMax", parameter->getUserMax())
            .endWithText(text);
    }
    for (const std::string& name : module.getCustomDataNames()) {
        std::string value;
        module.getCustomData(name, value);
        // Only the writing of one CustomData element is timed; its name, its size in bytes and the
        // milliseconds taken are logged.
        const auto started = std::chrono::steady_clock::now();
        out.startTag("CustomData", depth).attribute("name", name).endWithText(value);
        const auto tookMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        logLine("Ouptput Content of " + name + " size : " + formatUnsigned(value.size()) + " took " +
                formatInteger(static_cast<long long>(tookMs)));
    }
}

void XMLSerializer::writeAnnotations(XmlTextWriter& out, GizmolGroup& group, int depth) {
    // Null annotations are skipped; each of the others is written one level below depth.
    for (const auto& annotation : group.getAnnotations()) {
        if (!annotation) continue;
        out.startTag("Annotation", depth + 1)
            .attribute("author", annotation->getAuthor())
            .attribute("date", annotation->getDate())
            .attribute("gizmolVersion", annotation->getVersion())
            .endWithText(annotation->getText());
    }
}

void XMLSerializer::writeMediaPool(XmlTextWriter& out, int depth) {
    out.startTag("MediaPool", depth).endStartTag();
    // Each path loaded in the media pool becomes a MediaEntry, with a blank written before '=' and
    // before '/'.
    for (const std::string& path : MediaPool::instance().loadedPaths()) {
        out.startTag("MediaEntry", depth + 1)
            .attribute("filename", path, AttributeSpacing::BlankBeforeEquals)
            .endEmptyTag(EmptyTagSpacing::BlankBeforeSlash);
    }
    out.endTag("MediaPool", depth);
}

void XMLSerializer::writeParameterLinks(XmlTextWriter& out, GizmolGroup& root, int depth) {
    // Walked in writing order, each module's links by source id and in the
    // order made, so the same layout always gives the same lines. A polyphony
    // adapter lists voice 0's links among its own, and voice 0 lists them
    // again: each pair is written once.
    const LayoutTree tree(root);
    // Keyed by the source and target parameter pointers, so a pair reached from two modules is
    // written once.
    std::set<std::pair<const Parameter*, const Parameter*>> written;
    for (Gizmol* module : tree.modules()) {
        std::vector<ParameterLink> links;
        module->getLinks(links);
        for (const ParameterLink& link : links) {
            if (!link.source || !link.target) continue;
            auto* sourceOwner = dynamic_cast<Gizmol*>(link.source->getOwner());
            auto* targetOwner = dynamic_cast<Gizmol*>(link.target->getOwner());
            // Links whose owners are not modules, or that reach outside the root's tree, are
            // dropped.
            if (!sourceOwner || !targetOwner || !tree.contains(sourceOwner) || !tree.contains(targetOwner)) continue;
            // The forwarding link between an exported parameter and its
            // target, which the exported parameter makes again itself.
            const auto* virtualSource = dynamic_cast<const VirtualParameter*>(link.source);
            const auto* virtualTarget = dynamic_cast<const VirtualParameter*>(link.target);
            // Both directions of a forwarding link are skipped, whichever side is the exported
            // parameter.
            if (virtualSource && virtualSource->getTarget() == link.target) continue;
            if (virtualTarget && virtualTarget->getTarget() == link.source) continue;
            // emplace reports false for a pair already written, for example when it is met once
            // from an adapter and again from voice 0.
            if (!written.emplace(link.source, link.target).second) continue;
            out.startTag("ParameterLink", depth)
                .attribute("producerId", sourceOwner->getId())
                .integerAttribute("producerParamId", link.source->getId())
                .attribute("listenerId", targetOwner->getId())
                .integerAttribute("listenerParamId", link.target->getId())
                .endEmptyTag();
        }
    }
}

void XMLSerializer::writeSyncLinks(XmlTextWriter& out, GizmolGroup& group, int depth) {
    // A tree is built for the given group, separate from savedTree_, which only decides whether a
    // source lies inside.
    const LayoutTree tree(group);
    writeSyncLinksOf(out, tree.modules(), depth);
}

void XMLSerializer::writeSyncLinksOf(XmlTextWriter& out, const std::vector<Gizmol*>& modules, int depth) {
    for (Gizmol* member : modules) {
        SyncSource* source = member->getSyncSource();
        if (!source) continue;
        Gizmol* sourceModule = moduleOfSyncSource(source);
        // A sync link is written when no layout is being saved, when its source is the root
        // itself, or when the source lies in the saved tree. A source outside, or with no module
        // found, is skipped.
        const bool inside = !savedRoot_ || sourceModule == savedRoot_ ||
                            (sourceModule && savedTree_ && savedTree_->contains(sourceModule));
        if (!inside) continue;
        out.startTag("SyncLink", depth)
            .attribute("source", source->getOwnerId())
            .attribute("destination", member->getId())
            .endEmptyTag();
    }
}

// Attribute mode is used for the text.
std::string XMLSerializer::escape(const std::string& text) { return xmlEscape(text, XmlEscapeMode::Attribute); }

}  // namespace sarnox
