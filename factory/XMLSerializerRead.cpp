// XMLSerializer: the reading side (layout and group files, element builders).
//
// Implementation notes: every file is outside input. Each builder checks the
// attributes it needs and skips its element with a diagnostic line when one
// is missing or unreadable; nothing read from a file is trusted as a size,
// an index or an id without a check. Modules and groups are built complete
// before a group takes them, and a new layout is not processed until its
// caller installs it, so reading takes the engine lock only inside the
// mutators it calls.
#include "factory/XMLSerializer.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <initializer_list>

#include "engine/Annotation.h"
#include "engine/BoardLayout.h"
#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "engine/ParameterPool.h"
#include "engine/PolyphonyAdapterXml.h"
#include "engine/SyncSource.h"
#include "engine/UnknownGizmol.h"
#include "engine/VirtualParameter.h"
#include "factory/Factory.h"
#include "factory/InstantiationException.h"
#include "factory/LayoutReadScope.h"
#include "factory/LayoutTree.h"
#include "factory/LayoutWords.h"
#include "factory/XmlDom.h"
#include "factory/XmlParser.h"
#include "factory/XmlValues.h"
#include "io/mediapool/MediaPool.h"
#include "platform/AppConfig.h"
#include "platform/Log.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

/// Longest chain of tempo sources followed when looking for a cycle; a longer
/// one (only a broken model could hold it) counts as a cycle.
constexpr int kMaxSyncChain = 100000;

// Every skipped or changed element is reported through here, as one log line with the prefix
// "Layout reader: ".
void diagnostic(const std::string& text) { logLine("Layout reader: " + text); }

/// True when the element carries every named attribute with a value that is
/// not empty; otherwise a diagnostic line says which is missing.
bool requireAttributes(const XmlElement& element, std::initializer_list<const char*> names) {
    // The names are checked in the order given and the loop stops at the first missing one, so an
    // element lacking several attributes gets a single line naming only the first. A value that is
    // present but empty counts as missing.
    for (const char* name : names) {
        const std::optional<std::string> value = attributeValue(element, name);
        if (!value || value->empty()) {
            diagnostic("a <" + elementName(element) + "> element without its \"" + name + "\" attribute is skipped");
            return false;
        }
    }
    return true;
}

/// A float attribute that is a finite number a float can hold.
std::optional<float> finiteFloat(const XmlElement& element, const char* name) {
    const std::optional<double> value = attributeDouble(element, name);
    // Rejects NaN, the infinities and any finite double beyond FLT_MAX, which would become an
    // infinity when narrowed. For example 1e39 parses as a double but gives nullopt here.
    if (!value || !std::isfinite(*value) || std::fabs(*value) > FLT_MAX) return std::nullopt;
    return static_cast<float>(*value);
}

std::optional<int> intAttribute(const XmlElement& element, const char* name) {
    // The integer is asked for within the int range, so the cast below cannot overflow;
    // "3000000000" gives nullopt rather than a wrapped value.
    const std::optional<long long> value = attributeInteger(element, name, INT_MIN, INT_MAX);
    if (!value) return std::nullopt;
    return static_cast<int>(*value);
}

/// The four floats of a `Geometry` element; empty (with a diagnostic) when one is missing or no number.
std::optional<Geometry> readGeometry(const XmlElement& element) {
    if (!requireAttributes(element, {"x", "y", "w", "h"})) return std::nullopt;
    const std::optional<float> x = finiteFloat(element, "x");
    const std::optional<float> y = finiteFloat(element, "y");
    const std::optional<float> w = finiteFloat(element, "w");
    const std::optional<float> h = finiteFloat(element, "h");
    // A missing attribute was already reported by requireAttributes. This line covers attributes
    // that are present but not finite floats.
    if (!x || !y || !w || !h) {
        diagnostic("a <Geometry> element whose values are not all numbers is skipped");
        return std::nullopt;
    }
    return Geometry(*x, *y, *w, *h);
}

// Formats a link as producer:channel -> listener:channel, for example "osc1:0 -> mix:2", for the
// diagnostics.
std::string describeLink(const LinkDescription& link) {
    return link.producerId + ":" + formatUnsigned(link.producerChannel) + " -> " + link.listenerId + ":" +
           formatUnsigned(link.listenerChannel);
}

// Linear search by channel id. When two channels share an id the first one wins, and null means no
// channel carries it.
const ChannelInfo* findChannel(const std::vector<ChannelInfo>& channels, std::uint16_t channelId) {
    for (const ChannelInfo& channel : channels) {
        if (channel.channelId == channelId) return &channel;
    }
    return nullptr;
}

// The copy name comes from the live module holding the id, not from the text. For example, a
// holder named "Filter" with copy number 2 gives "Filter (2)".
std::string copyNameOf(const Gizmol& holder, int copyNumber) {
    return holder.getName() + " (" + formatInteger(copyNumber) + ")";
}

}  // namespace

// ---------------------------------------------------------------------------
// Loading files

std::unique_ptr<BoardLayout> XMLSerializer::load(const std::string& fileName) {
    logLine("--Loading " + fileName);
    // Without this reset, the remaps, built ids and claimed ids of an earlier read on the same
    // serializer would leak into this one.
    resetReadState();
    std::unique_ptr<BoardLayout> layout = loadResolved(fileName, resolveReadPath(fileName));
    logLine("--Loading " + fileName + " done!");
    return layout;
}

std::unique_ptr<BoardLayout> XMLSerializer::loadMainLayout(const std::string& fileName) {
    // The check below needs the built root group, so the file is read in full first. On refusal
    // the built layout is discarded when layout goes out of scope.
    std::unique_ptr<BoardLayout> layout = load(fileName);
    GizmolGroup* root = layout ? layout->getRootGroup() : nullptr;
    // A root group with any input or output channel marks a group file. A main layout's root has
    // neither.
    if (root && (!root->getInputChannels().empty() || !root->getOutputChannels().empty())) {
        UserNotifier::error(tr("Error"),
                            tr("Cannot open a group as main layout\nPlease add it as a regular gizmol from the palette"));
        return nullptr;
    }
    return layout;
}

std::unique_ptr<BoardLayout> XMLSerializer::loadResolved(const std::string& fileName, const std::string& path) {
    // A group file read for a module of this read shares its depth and module budget.
    const LayoutReadScope scope;
    std::unique_ptr<BoardLayout> layout;
    std::string failure;
    try {
        // A group file that fills the read many times over is parsed once
        const std::shared_ptr<const XmlDocument> document =
            LayoutReadScope::parseFileOnce(path, XmlParseOptions::layoutFile());
        const XmlElement& root = *document->root();
        const std::string rootName = elementName(root);
        // The root element must be exactly BoardLayout. A file whose root is, say, GizmolSelection
        // is reported with that root's name.
        if (rootName != "BoardLayout") {
            failure = tr("The file holds no layout: its root element is <") + rootName + tr(">, not <BoardLayout>.");
        } else {
            layout = buildBoardLayout(root);
            if (!layout) failure = tr("The file holds no layout: its <BoardLayout> element has no usable <GizmolGroup>.");
        }
        // A voice clone refused for the budget was caught where it was made.
        if (scope.outermost() && LayoutReadScope::exhausted()) {
            layout.reset();
            failure = LayoutReadScope::budgetMessage();
        }
    } catch (const LayoutBudgetExceeded& error) {
        // The whole read is refused, not only the group file that went over.
        if (!scope.outermost()) throw;
        layout.reset();
        failure = error.what();
    } catch (const XmlParseError& error) {
        // Parse errors and any other standard exception become the failure text, so no exception
        // of these kinds leaves load.
        layout.reset();
        failure = error.what();
    } catch (const std::exception& error) {
        layout.reset();
        failure = error.what();
    }
    // failure is only set on paths where layout is null or has just been reset, so an empty
    // failure means the layout is complete.
    if (!failure.empty()) {
        // The message names the file as the caller gave it, not the resolved path.
        const std::string message = tr("Unable to load ") + fileName + "\n" + failure;
        logLine("Unable to load file " + message);
        UserNotifier::error(tr("Unable to load file"), message);
        return nullptr;
    }
    return layout;
}

std::string XMLSerializer::resolveReadPath(const std::string& fileName) const {
    // An absolute path and the empty name are returned unchanged.
    if (fileName.empty() || fileName.front() == '/') return fileName;
    std::string base = AppConfig::instance().readString("/base_dir", "");
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // With no base directory configured, the relative name is returned as it stands and so
    // resolves against the process's working directory.
    if (base.empty()) return fileName;
    return base == "/" ? "/" + fileName : base + "/" + fileName;
}

void XMLSerializer::resetReadState() {
    // Every read starts from empty sets. With pasting_ false, references from the text resolve
    // only to modules this read builds.
    builtIds_.clear();
    idRemap_.clear();
    readIds_.clear();
    refusalShown_ = false;
    pasting_ = false;
    builtAdapterIds_.clear();
}

// Adapters are looked up again by id because they have been moved into their groups by now. An id
// that no longer finds a module, or finds one that is not an adapter, is passed over. The list is
// cleared, so a second call does nothing.
void XMLSerializer::finishAdapters() {
    // The adapters were made before the parameter links inside their voice 0.
    for (const std::string& id : builtAdapterIds_) {
        if (Gizmol* module = findGizmolById(id)) {
            if (PolyphonyAdapterXml* adapter = asPolyphonyAdapter(*module)) adapter->readFinished();
        }
    }
    builtAdapterIds_.clear();
}

// ---------------------------------------------------------------------------
// Ids

bool XMLSerializer::claimId(const std::string& elementName, const std::string& id) {
    if (id.empty()) {
        diagnostic("a <" + elementName + "> element with an empty id is skipped");
        return false;
    }
    // readIds_ holds ids as written in the text, before any renaming. The first element carrying
    // an id keeps it, and every later one is skipped, whatever its element name.
    if (!readIds_.insert(id).second) {
        diagnostic("a second <" + elementName + "> with the id \"" + id + "\" is skipped; the first one is kept");
        return false;
    }
    return true;
}

// There are three cases. If another module holds the id, the module keeps the fresh id it was made
// with, the remap records the change and copyName is filled when copyNumber_ is not 0. If nobody
// holds the id, the module takes it. If the module itself holds it, nothing changes. For example,
// text id "g1" held by a live group named "Bus", with copy number 3, gives a remap g1 -> the
// module's fresh id and the name "Bus (3)". In every case the final id is recorded in builtIds_
// and returned.
std::string XMLSerializer::takeId(Gizmol& module, const std::string& id, std::string& copyName) {
    Gizmol* holder = findGizmolById(id);
    if (holder && holder != &module) {
        // Taken: the module keeps the fresh id it was made with.
        idRemap_[id] = module.getId();
        if (copyNumber_ != 0) copyName = copyNameOf(*holder, copyNumber_);
    } else if (!holder) {
        module.setId(id);
    }
    builtIds_.insert(module.getId());
    return module.getId();
}

std::string XMLSerializer::mapId(const std::string& id) const {
    // An id that was not renamed maps to itself.
    auto renamed = idRemap_.find(id);
    return renamed == idRemap_.end() ? id : renamed->second;
}

Gizmol* XMLSerializer::findReferenced(const std::string& id, Reach reach) const {
    const std::string current = mapId(id);
    // BuiltOnly finds only modules this read made, so references resolved here never reach an
    // unrelated live module under the same id. BuiltThenLive, used by pastes, also falls back to
    // the live module holding the id.
    if (builtIds_.count(current) != 0) return findGizmolById(current);
    return reach == Reach::BuiltThenLive ? findGizmolById(current) : nullptr;
}

// ---------------------------------------------------------------------------
// Builders

std::unique_ptr<BoardLayout> XMLSerializer::buildBoardLayout(const XmlElement& element) {
    std::unique_ptr<BoardLayout> layout;
    // Children are handled in document order. A ParameterLink or SyncLink placed before the root
    // group finds nothing in builtIds_ and is dropped.
    for (const XmlElement* child : childElements(element)) {
        const std::string name = elementName(*child);
        if (name == "GizmolGroup") {
            std::unique_ptr<GizmolGroup> root = buildGroup(*child, nullptr);
            if (!root) continue;
            // When two root groups are read, the later one is the layout kept.
            if (layout) diagnostic("a second root <GizmolGroup> replaces the first");
            layout = std::make_unique<BoardLayout>(std::move(root));
            // Each root kept is registered with the parameter pool as soon as its layout is made.
            ParameterPool::instance().addGroup(*layout->getRootGroup());
        } else if (name == "MediaPool") {
            buildMediaPool(*child);
        } else if (name == "ParameterLink") {
            buildParameterLink(*child);
        } else if (name == "SyncLink") {
            buildSyncLink(*child);
        }
        // Automation, AutomationCurve and anything else: nothing to build.
    }
    // Runs after every ParameterLink and SyncLink of the layout element, so each adapter is
    // finished with the links inside its voice 0 already made.
    finishAdapters();
    return layout;
}

std::unique_ptr<GizmolGroup> XMLSerializer::buildGroup(const XmlElement& element, GizmolGroup* containingGroup) {
    // A line per module: they go out in one write when the outermost group is built.
    const LogBatch lines;
    const LayoutReadScope scope;
    const LayoutReadScope::GroupLevel level;
    // Past kMaxGroupDepth the subtree is skipped before its id is read, so none of the ids inside
    // it are claimed or counted.
    if (!level.entered()) {
        diagnostic("a <GizmolGroup> nested more than " + formatInteger(LayoutReadScope::kMaxGroupDepth) +
                   " levels deep is skipped with everything inside it");
        return nullptr;
    }
    if (!requireAttributes(element, {"id"})) return nullptr;
    const std::string id = attributeOr(element, "id");
    if (!claimId("GizmolGroup", id)) return nullptr;
    // The module budget is charged only after the id is claimed, so skipped duplicates do not use
    // it up.
    LayoutReadScope::countModule();

    auto group = std::make_unique<GizmolGroup>(containingGroup);
    std::string copyName;
    // The group's final id is fixed before its members are read, so member links that name the
    // group resolve to the id it now has.
    takeId(*group, id, copyName);

    group->setProcessingMode(processingModeFromWord(attributeOr(element, "processingMode")));
    // A copy name, given only when the id was taken and copyNumber_ is not 0, wins over the text's
    // displayName.
    if (!copyName.empty()) {
        group->setName(copyName);
    } else if (const std::optional<std::string> name = attributeValue(element, "displayName")) {
        group->setName(*name);
    }
    // A zoom that is present but unreadable becomes 1.0. An absent zoom leaves the group's own
    // value.
    if (hasAttribute(element, "zoom")) group->setZoom(finiteFloat(element, "zoom").value_or(1.0f));
    if (const std::optional<std::string> type = attributeValue(element, "type")) group->setType(*type);
    if (const std::optional<std::string> author = attributeValue(element, "author")) group->setAuthor(*author);
    if (const std::optional<std::string> version = attributeValue(element, "version")) {
        // Each part is bounded by 65535, so the casts to 16 bits keep the parsed values exactly.
        if (const std::optional<Version> parsed = parseVersion(*version, 65535)) {
            group->setVersion(static_cast<std::uint16_t>(parsed->major), static_cast<std::uint16_t>(parsed->minor));
        } else {
            diagnostic("group " + id + ": the version \"" + *version + "\" is not two numbers from 0 to 65535");
        }
    }

    // Channels come first because links between the group's own channels and its members are
    // checked against them. Parameters, geometry and custom data follow with their ranges checked,
    // and members come last.
    buildChannels(*group, element);
    keepValuesInRange(*group, buildModuleChildren(*group, element));
    buildGroupMembers(*group, element);
    // Called once everything inside the group, members included, has been applied.
    group->customDataRestored();
    return group;
}

void XMLSerializer::buildGroupMembers(GizmolGroup& group, const XmlElement& element) {
    // Members are built in document order and each joins the group complete. The group is not yet
    // in any layout.
    for (const XmlElement* child : childElements(element)) {
        const std::string name = elementName(*child);
        if (name == "PolyphonyAdapter") {
            if (std::unique_ptr<Gizmol> adapter = buildPolyphonyAdapter(*child)) group.addChild(std::move(adapter));
        } else if (name == "Gizmol") {
            if (std::unique_ptr<Gizmol> module = buildGizmol(*child)) group.addChild(std::move(module));
        } else if (name == "GizmolGroup") {
            if (std::unique_ptr<GizmolGroup> nested = buildGroup(*child, &group)) group.addChild(std::move(nested));
        } else if (name == "Link") {
            const std::optional<LinkDescription> link = buildLink(*child);
            if (!link) continue;
            // buildLink has already renamed both ends, so the ids are compared as they are now.
            // The group itself is in builtIds_, so links to its own channels pass. A Link placed
            // before one of its modules in the text is dropped here.
            if (builtIds_.count(link->producerId) == 0 || builtIds_.count(link->listenerId) == 0) {
                diagnostic("link " + describeLink(*link) + " dropped: an end was not read from this text");
                continue;
            }
            // addLink decides on membership, channels and duplicates. Only when it refuses is the
            // reason worked out, by reportLinkRefusal.
            if (!group.addLink(*link)) reportLinkRefusal(group, *link);
        } else if (name == "Annotation") {
            if (std::unique_ptr<Annotation> annotation = buildAnnotation(*child)) {
                group.addAnnotation(std::move(annotation));
            }
        } else if (name == "VirtualParameter") {
            addVirtualParameter(group, *child);
        }
    }
}

void XMLSerializer::addVirtualParameter(GizmolGroup& group, const XmlElement& element) {
    // id is the exported parameter's number on the group, source a module id in the text and param
    // that module's parameter number.
    if (!requireAttributes(element, {"id", "source", "param"})) return;
    const std::optional<int> id = intAttribute(element, "id");
    const std::optional<int> param = intAttribute(element, "param");
    const std::string source = attributeOr(element, "source");
    if (!id || !param) {
        diagnostic("a <VirtualParameter> whose id or param is not a number is skipped");
        return;
    }
    // The source is renamed through the remap and looked up only among the modules this read
    // built.
    Gizmol* module = findReferenced(source, Reach::BuiltOnly);
    Parameter* target = module ? module->getParameter(*param) : nullptr;
    if (!target) {
        diagnostic("exported parameter " + formatInteger(*id) + " of group " + group.getId() + ": no parameter " +
                   formatInteger(*param) + " of " + source + " was read");
        return;
    }
    Parameter* existing = group.getParameter(*id);
    // Only a parameter of the group's own blocks the id here. An existing exported parameter under
    // that id is left for addVirtualParameter to accept or refuse.
    if (existing && !dynamic_cast<VirtualParameter*>(existing)) {
        diagnostic("exported parameter " + formatInteger(*id) + " of group " + group.getId() +
                   " would replace a parameter of the group's own; skipped");
        return;
    }
    auto exported = std::make_unique<VirtualParameter>(&group, *id, target);
    if (const std::optional<std::string> gui = attributeValue(element, "GUI")) {
        // An unknown GUI word leaves the exported parameter's default widget.
        if (const std::optional<ParameterWidget> widget = widgetFromWord(*gui)) exported->setWidget(*widget);
    }
    const std::string displayName = attributeOr(element, "displayName");
    // An empty or missing displayName leaves the default name.
    if (!displayName.empty()) exported->setName(displayName);
    if (!group.addVirtualParameter(std::move(exported))) {
        diagnostic("exported parameter " + formatInteger(*id) + " of group " + group.getId() + " refused by the group");
    }
}

std::unique_ptr<Gizmol> XMLSerializer::makeModule(const std::string& type, const std::string& id) {
    try {
        // The factory may hand back a module whose id differs from the one asked for. buildGizmol
        // compares the ids and records any change.
        return Factory::instance().createGizmol(type, id);
    } catch (const InstantiationException& refusal) {
        // Kept as a placeholder of its type with the channels the file gives,
        // so its links are made and a later save loses nothing.
        diagnostic("the module " + id + " of type " + type + " was refused (" + refusal.what() +
                   "); it is kept as an unknown module");
        // The box appears for the first refusal of a read only, while every refusal still gets its
        // own diagnostic line.
        if (!refusalShown_) {
            refusalShown_ = true;
            UserNotifier::error(tr("Error"), refusal.what());
        }
        auto placeholder = std::make_unique<UnknownGizmol>(type);
        // The placeholder takes the text id only when no module holds it. Otherwise it keeps the
        // id it was made with, and buildGizmol records the remap.
        if (!findGizmolById(id)) placeholder->setId(id);
        return placeholder;
    }
}

std::unique_ptr<Gizmol> XMLSerializer::buildGizmol(const XmlElement& element) {
    if (!requireAttributes(element, {"id", "type"})) return nullptr;
    const std::string type = attributeOr(element, "type");
    const std::string id = attributeOr(element, "id");
    // The id is claimed before the module is made and before the read scope is opened, so a
    // duplicate costs neither a factory call nor budget.
    if (!claimId("Gizmol", id)) return nullptr;
    const LayoutReadScope scope;
    logLine("XMLSerializer::buildGizmol of type : " + type + " with ID : " + id);

    std::unique_ptr<Gizmol> module = makeModule(type, id);
    if (!module) {
        diagnostic("no factory makes a module of type " + type + "; " + id + " is skipped");
        return nullptr;
    }
    // A group made from a group file was counted, with everything in it, as that file was read.
    if (!dynamic_cast<GizmolGroup*>(module.get())) LayoutReadScope::countModule();
    std::string copyName;
    // A differing id means the text id was taken. The text id is mapped to the new one, and with a
    // copy number the module is named after the live holder, as in takeId.
    if (module->getId() != id) {
        idRemap_[id] = module->getId();
        if (copyNumber_ != 0) {
            if (Gizmol* holder = findGizmolById(id)) copyName = copyNameOf(*holder, copyNumber_);
        }
    }
    // Recorded under the final id, which is the form that links and references use after mapId.
    builtIds_.insert(module->getId());

    module->setProcessingMode(processingModeFromWord(attributeOr(element, "processingMode")));
    if (!copyName.empty()) {
        module->setName(copyName);
    } else if (const std::optional<std::string> name = attributeValue(element, "displayName")) {
        module->setName(*name);
    }
    // Parameters, geometry and custom data are applied before init so that init sees them. Since
    // init may widen a range, the range check runs only after it, on the real parameters whose
    // text was a finite number.
    const std::vector<int> realIds = buildModuleChildren(*module, element);
    if (!module->init()) logLine("ERROR!! init return false!");
    keepValuesInRange(*module, realIds);
    for (const XmlElement* child : childElements(element)) {
        const std::string name = elementName(*child);
        if (name == "Gui") {
            buildGui(*module, *child);
        } else if (name == "ChannelConfig") {
            // ChannelConfig is applied only to an unknown module. Other modules keep the channels
            // their type gives them.
            if (auto* unknown = dynamic_cast<UnknownGizmol*>(module.get())) applyChannelConfig(*unknown, *child);
        }
    }
    // These two calls come last, once every child element has been applied.
    module->customDataRestored();
    module->addedToLayout();
    return module;
}

std::unique_ptr<Gizmol> XMLSerializer::buildPolyphonyAdapter(const XmlElement& element) {
    if (!requireAttributes(element, {"polyphony"})) return nullptr;
    // The value is read over the whole long long range so that an out-of-range number is clamped
    // rather than refused. 0 becomes kMinPolyphony, and a value above kMaxPolyphony becomes
    // kMaxPolyphony.
    const std::optional<long long> requested = attributeInteger(element, "polyphony", LLONG_MIN, LLONG_MAX);
    if (!requested) {
        diagnostic("a <PolyphonyAdapter> whose polyphony is not a number is skipped");
        return nullptr;
    }
    long long polyphony = *requested;
    if (polyphony < PolyphonyAdapterXml::kMinPolyphony || polyphony > PolyphonyAdapterXml::kMaxPolyphony) {
        polyphony = polyphony < PolyphonyAdapterXml::kMinPolyphony ? PolyphonyAdapterXml::kMinPolyphony
                                                                    : PolyphonyAdapterXml::kMaxPolyphony;
        diagnostic("a polyphony of " + formatInteger(*requested) + " is outside 1 to 50; " + formatInteger(polyphony) +
                   " is taken");
    }
    // The id is optional. An adapter without one, or with an empty one, is still built and keeps
    // the id it was made with.
    std::optional<std::string> id = attributeValue(element, "id");
    if (id && id->empty()) id.reset();
    if (id && !claimId("PolyphonyAdapter", *id)) return nullptr;
    const LayoutReadScope scope;
    LayoutReadScope::countModule();

    std::unique_ptr<Gizmol> voice;
    // Each Gizmol or GizmolGroup child is built in full and claims its id. When several are built,
    // each replaces the one before, and the last becomes voice 0.
    for (const XmlElement* child : childElements(element)) {
        const std::string name = elementName(*child);
        std::unique_ptr<Gizmol> made;
        if (name == "Gizmol") {
            made = buildGizmol(*child);
        } else if (name == "GizmolGroup") {
            made = buildGroup(*child, nullptr);
        }
        if (made) voice = std::move(made);  // the last one made is voice 0
    }
    if (!voice) {
        diagnostic("a <PolyphonyAdapter> without a voice is skipped");
        return nullptr;
    }

    std::unique_ptr<Gizmol> adapter;
    // With no maker registered, or when the maker makes no polyphony adapter, the voice is
    // returned alone.
    if (const PolyphonyAdapterXml::Maker& maker = PolyphonyAdapterXml::maker()) {
        adapter = maker(voice, static_cast<std::uint32_t>(polyphony));
    }
    PolyphonyAdapterXml* polyphonic = adapter ? asPolyphonyAdapter(*adapter) : nullptr;
    if (!adapter || !polyphonic) {
        diagnostic("no polyphony adapter can be made; its voice 0 is kept as a plain member");
        return voice ? std::move(voice) : std::move(adapter);
    }

    // The text's name is set before init and set again after it, so init cannot change the name
    // kept. With copy number 2, displayName "Pad" becomes "Pad (2)" whether or not the id was
    // taken.
    const std::optional<std::string> displayName = attributeValue(element, "displayName");
    if (displayName) adapter->setName(*displayName);
    std::string collisionName;
    if (id) {
        takeId(*adapter, *id, collisionName);
    } else {
        builtIds_.insert(adapter->getId());
    }
    if (const std::optional<std::string> mode = attributeValue(element, "processingMode")) {
        adapter->setProcessingMode(processingModeFromWord(*mode));
    }

    // Starts from the adapter's current settings, so an absent attribute leaves its setting as it
    // was. A present but unreadable or out-of-range attribute is ignored with a line.
    PolyphonyAdapterXml::Settings settings = polyphonic->getPolyphonySettings();
    if (hasAttribute(element, "noteProtection")) {
        if (const auto value = attributeInteger(element, "noteProtection", 0, PolyphonyAdapterXml::kMaxNoteProtection)) {
            settings.noteProtection = static_cast<int>(*value);
        } else {
            diagnostic("a note protection outside 0 to 3 is ignored");
        }
    }
    if (hasAttribute(element, "stealingPriority")) {
        if (const auto value =
                attributeInteger(element, "stealingPriority", 0, PolyphonyAdapterXml::kMaxStealingPriority)) {
            settings.stealingPriority = static_cast<int>(*value);
        } else {
            diagnostic("a stealing priority outside 0 to 4 is ignored");
        }
    }
    if (hasAttribute(element, "retrigger")) {
        if (const std::optional<bool> value = parseBool(attributeOr(element, "retrigger"))) {
            settings.retrigger = *value;
        } else {
            diagnostic("a retrigger that is not \"true\" or \"false\" is ignored");
        }
    }
    // The settings are applied before init, so init works with them.
    polyphonic->setPolyphonySettings(settings);

    if (!adapter->init()) logLine("ERROR!! init return false!");
    if (displayName) {
        adapter->setName(copyNumber_ != 0 ? *displayName + " (" + formatInteger(copyNumber_) + ")" : *displayName);
    }
    // Recorded for finishAdapters, which runs after the links of the whole read are made.
    builtAdapterIds_.push_back(adapter->getId());
    return adapter;
}

std::vector<int> XMLSerializer::buildModuleChildren(Gizmol& module, const XmlElement& element) {
    // Collects the ids of real parameters whose text passed the finiteness check. Non-real
    // parameters, and ids the module does not have, go straight to setParameterString without a
    // check.
    std::vector<int> realIds;
    for (const XmlElement* child : childElements(element)) {
        const std::string name = elementName(*child);
        if (name == "CustomData") {
            if (!requireAttributes(*child, {"name"})) continue;
            module.setCustomData(attributeOr(*child, "name"), elementText(*child));
        } else if (name == "Geometry") {
            if (const std::optional<Geometry> rect = readGeometry(*child)) module.addGeometry(*rect);
        } else if (name == "Parameter") {
            if (!requireAttributes(*child, {"id"})) continue;
            const std::optional<int> id = intAttribute(*child, "id");
            if (!id) {
                diagnostic("a <Parameter> whose id is not a number is skipped");
                continue;
            }
            const std::string text = elementText(*child);
            const Parameter* target = module.getParameter(*id);
            if (target && target->getType() == ParameterType::Real) {
                // "nan", "inf" or a number beyond a float would reach the signal chain as it stands.
                const double value = leadingDouble(text);
                // For example "nan", "inf" or "1e40" on a real parameter is skipped here. The
                // parameter keeps its value and its user range is not read.
                if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
                    diagnostic("module " + module.getId() + ": the value \"" + text + "\" of parameter " +
                               formatInteger(*id) + " is not a finite number; the parameter keeps its value");
                    continue;
                }
                realIds.push_back(*id);
            }
            // A refused value is only logged. When the parameter exists, its user range below is
            // still applied.
            if (!module.setParameterString(*id, text)) {
                logLine("Failed to setParameter(" + formatInteger(*id) + ", " + text + ")");
            }
            Parameter* parameter = module.getParameter(*id);
            if (!parameter) continue;
            // A userMin or userMax that is missing or not a finite float is ignored without a
            // line.
            const std::optional<float> userMin = finiteFloat(*child, "userMin");
            const std::optional<float> userMax = finiteFloat(*child, "userMax");
            // The minimum again after the maximum: a range that moves up past
            // the old maximum needs the maximum first.
            if (userMin) parameter->setUserMin(*userMin);
            if (userMax) parameter->setUserMax(*userMax);
            if (userMin) parameter->setUserMin(*userMin);
        }
    }
    return realIds;
}

void XMLSerializer::keepValuesInRange(Gizmol& module, const std::vector<int>& ids) {
    for (int id : ids) {
        const Parameter* parameter = module.getParameter(id);
        if (!parameter || parameter->getType() != ParameterType::Real) continue;
        const float low = parameter->getMin();
        const float high = parameter->getMax();
        float value = 0.0f;
        // A range whose minimum exceeds its maximum, or holds a NaN (the negated comparison
        // catches both), is passed over, as is a parameter whose float cannot be read.
        if (!(low <= high) || !parameter->getFloat(value)) continue;
        if (value >= low && value <= high) continue;
        // For example, range 0 to 1 with 1.5 read gives 1. The value is set and then the change is
        // announced.
        const float kept = std::clamp(value, low, high);
        diagnostic("module " + module.getId() + ": parameter " + formatInteger(id) + " read as " +
                   formatFloat(value) + " is outside " + formatFloat(low) + " to " + formatFloat(high) + "; " +
                   formatFloat(kept) + " is taken");
        module.setParameterFloat(id, kept);
        module.notifyParameterChanged(id);
    }
}

void XMLSerializer::buildGui(Gizmol& module, const XmlElement& element) {
    if (!requireAttributes(element, {"state", "hidden", "generic"})) return;
    // The editor is opened only when hidden is exactly "false". Any other value leaves it closed.
    const bool shown = attributeOr(element, "hidden") == "false";
    // Each readable Geometry child is applied in turn, so the last one gives the editor rectangle.
    // Unreadable ones are passed over.
    for (const XmlElement* child : childElements(element, "Geometry")) {
        const std::optional<Geometry> rect = readGeometry(*child);
        if (!rect) continue;
        module.setGuiRect(*rect);
        if (shown) module.showGui(true);
    }
}

void XMLSerializer::buildChannels(GizmolGroup& group, const XmlElement& element) {
    // Slots in the order of setChannelCounts: sample, MIDI, frequency, magnitude; input before output.
    std::uint32_t counts[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    bool capped = false;
    for (const XmlElement* child : childElements(element, "Channel")) {
        if (!requireAttributes(*child, {"index", "name", "direction", "type"})) continue;
        // The index is only validated. Channels are counted per kind and direction, not placed by
        // index.
        if (!attributeInteger(*child, "index", 0, 65535)) {
            diagnostic("a <Channel> whose index is not a number from 0 to 65535 is skipped");
            continue;
        }
        int slot = 0;
        // For example, two sample inputs and one MIDI output give counts {2, 0, 0, 1, 0, 0, 0, 0}.
        switch (channelTypeFromWord(attributeOr(*child, "type"))) {
            case ChannelType::Samples:
                slot = 0;
                break;
            case ChannelType::Midi:
                slot = 2;
                break;
            case ChannelType::Frequencies:
                slot = 4;
                break;
            case ChannelType::Magnitudes:
                slot = 6;
                break;
        }
        // Any direction other than exactly "input" counts as output.
        if (attributeOr(*child, "direction") != "input") ++slot;
        // Channels past the cap of a slot are dropped one by one, and a single diagnostic line
        // after the loop covers them all.
        if (counts[slot] >= GizmolGroup::kMaxChannelsPerKind) {
            capped = true;
            continue;
        }
        ++counts[slot];
    }
    if (capped) {
        diagnostic("group " + group.getId() + " has more than " + formatUnsigned(GizmolGroup::kMaxChannelsPerKind) +
                   " channels of one kind on one side; the rest are dropped");
    }
    // Called even when there are no Channel children, so such a group is given zero channels of
    // every kind.
    if (!group.setChannelCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], counts[6],
                                counts[7])) {
        diagnostic("group " + group.getId() + " could not take its channels");
    }
}

void XMLSerializer::applyChannelConfig(UnknownGizmol& module, const XmlElement& element) {
    static const char* const names[8] = {"numSampleIn", "numSampleOut", "numMidiIn", "numMidiOut",
                                         "numFreqIn",   "numFreqOut",   "numMagIn",  "numMagOut"};
    // All eight counts are required. A missing one skips the element and leaves the module's
    // channels as they were.
    if (!requireAttributes(element, {names[0], names[1], names[2], names[3], names[4], names[5], names[6], names[7]})) {
        return;
    }
    std::uint32_t counts[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        // Negative or unreadable counts stop the element at the first such name, and none of the
        // counts are applied.
        const std::optional<long long> count = attributeInteger(element, names[i], 0, LLONG_MAX);
        if (!count) {
            diagnostic("module " + module.getId() + ": a <ChannelConfig> whose " + names[i] +
                       " is not a number is skipped");
            return;
        }
        // An oversized count is cut rather than refused. For example, numSampleIn 1000 becomes
        // kMaxChannelsPerKind, with a line.
        if (*count > static_cast<long long>(UnknownGizmol::kMaxChannelsPerKind)) {
            diagnostic("module " + module.getId() + ": " + names[i] + " " + formatInteger(*count) + " is cut to " +
                       formatUnsigned(UnknownGizmol::kMaxChannelsPerKind));
        }
        counts[i] = static_cast<std::uint32_t>(
            std::min<long long>(*count, static_cast<long long>(UnknownGizmol::kMaxChannelsPerKind)));
    }
    if (!module.setChannelCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], counts[6],
                                 counts[7])) {
        diagnostic("module " + module.getId() + " could not take its channels");
    }
}

std::optional<LinkDescription> XMLSerializer::buildLink(const XmlElement& element) {
    if (!requireAttributes(element, {"producerId", "producerChannel", "listenerId", "listenerChannel"})) {
        return std::nullopt;
    }
    // Channels must lie between 0 and 65535, so the 16-bit casts below keep their values.
    const std::optional<long long> producerChannel = attributeInteger(element, "producerChannel", 0, 65535);
    const std::optional<long long> listenerChannel = attributeInteger(element, "listenerChannel", 0, 65535);
    if (!producerChannel || !listenerChannel) {
        // The diagnostic quotes the raw text of the attributes, since the values could not be read
        // as numbers.
        diagnostic("link " + attributeOr(element, "producerId") + ":" + attributeOr(element, "producerChannel") +
                   " -> " + attributeOr(element, "listenerId") + ":" + attributeOr(element, "listenerChannel") +
                   " dropped: a channel is not a number from 0 to 65535");
        return std::nullopt;
    }
    // Both ends are renamed through the remap here. Whether they were built by this read is
    // checked by the caller.
    return LinkDescription(mapId(attributeOr(element, "producerId")), static_cast<std::uint16_t>(*producerChannel),
                           mapId(attributeOr(element, "listenerId")), static_cast<std::uint16_t>(*listenerChannel));
}

std::unique_ptr<Annotation> XMLSerializer::buildAnnotation(const XmlElement& element) {
    if (!requireAttributes(element, {"author", "date", "gizmolVersion"})) return nullptr;
    // The element's text is the note itself and may be empty.
    return std::make_unique<Annotation>(attributeOr(element, "author"), attributeOr(element, "date"),
                                        elementText(element), attributeOr(element, "gizmolVersion"));
}

void XMLSerializer::buildMediaPool(const XmlElement& element) {
    for (const XmlElement* entry : childElements(element, "MediaEntry")) {
        if (!requireAttributes(*entry, {"filename"})) continue;
        const std::string fileName = attributeOr(*entry, "filename");
        // A relative file name is resolved against the base directory, as layout files are.
        const MediaLoadResult result = MediaPool::instance().load(resolveReadPath(fileName));
        // Each failing entry gets its own box. Results other than these three raise none.
        if (result == MediaLoadResult::NotFound || result == MediaLoadResult::NotAudio ||
            result == MediaLoadResult::Failed) {
            UserNotifier::error(tr("Gizmol Error"), tr("Unable to load : ") + fileName);
        }
    }
}

void XMLSerializer::buildParameterLink(const XmlElement& element) {
    if (!requireAttributes(element, {"producerId", "producerParamId", "listenerId", "listenerParamId"})) return;
    // A paste may link its modules to live ones, while a file links only modules it built.
    const Reach reach = pasting_ ? Reach::BuiltThenLive : Reach::BuiltOnly;
    const std::string producerId = mapId(attributeOr(element, "producerId"));
    const std::string listenerId = mapId(attributeOr(element, "listenerId"));
    // An end named "Automation" finds no module, so such a link goes no further here.
    Gizmol* producer = producerId == "Automation" ? nullptr : findReferenced(producerId, reach);
    Gizmol* listener = listenerId == "Automation" ? nullptr : findReferenced(listenerId, reach);
    if (!producer || !listener) {
        logLine("Cannot find either the producer or the listener of this paramlink");
        return;
    }
    const std::optional<int> producerParam = intAttribute(element, "producerParamId");
    const std::optional<int> listenerParam = intAttribute(element, "listenerParamId");
    if (!producerParam || !listenerParam) {
        diagnostic("a <ParameterLink> whose parameter ids are not numbers is skipped");
        return;
    }
    Parameter* source = producer->getParameter(*producerParam);
    Parameter* target = listener->getParameter(*listenerParam);
    if (!source || !target) {
        diagnostic("parameter link " + producerId + ":" + formatInteger(*producerParam) + " -> " + listenerId + ":" +
                   formatInteger(*listenerParam) + " dropped: a parameter does not exist");
        return;
    }
    // A file may repeat a link or close a cycle any number of times: such
    // links are dropped here with a line each, not with a box each.
    const std::string described = producerId + ":" + formatInteger(*producerParam) + " -> " + listenerId + ":" +
                                  formatInteger(*listenerParam);
    std::vector<ParameterLink> existing;
    producer->getLinks(existing);
    // Any existing link from the producer module to the same target parameter blocks this one,
    // whichever source parameter it starts at. If 1 -> target exists, a new 2 -> target is
    // dropped.
    for (const ParameterLink& made : existing) {
        if (made.target == target) {
            diagnostic("parameter link " + described + " dropped: the target is already linked from that module");
            return;
        }
    }
    ParameterPool& pool = ParameterPool::instance();
    // Asks the pool whether the source is already reachable from the target. If it is, the new
    // edge from source to target would close a loop.
    if (pool.isReachable(target, source)) {
        diagnostic("parameter link " + described + " dropped: it would close a cycle");
        return;
    }
    pool.link(source, target, ParameterPool::Quiet::No);
}

void XMLSerializer::buildSyncLink(const XmlElement& element) {
    if (!requireAttributes(element, {"source", "destination"})) return;
    const Reach reach = pasting_ ? Reach::BuiltThenLive : Reach::BuiltOnly;
    const std::string sourceId = attributeOr(element, "source");
    const std::string destinationId = attributeOr(element, "destination");
    Gizmol* sourceModule = findReferenced(sourceId, reach);
    Gizmol* destination = findReferenced(destinationId, reach);
    // The source must be a SyncSource module. The destination may be any module built, or, when
    // pasting, live.
    auto* source = dynamic_cast<SyncSource*>(sourceModule);
    if (!source || !destination) {
        diagnostic("sync link " + sourceId + " -> " + destinationId + " dropped: no such tempo source or module");
        return;
    }
    // Following the source's own chain back to the destination would close a cycle.
    Gizmol* step = sourceModule;
    for (int hops = 0; step; ++hops) {
        // The hop limit bounds the walk, so a chain longer than kMaxSyncChain counts as a cycle.
        if (step == destination || hops > kMaxSyncChain) {
            diagnostic("sync link " + sourceId + " -> " + destinationId + " dropped: it would close a cycle");
            return;
        }
        step = moduleOfSyncSource(step->getSyncSource());
    }
    // Both sides are set: the destination follows the source, and the source lists the destination
    // among its listeners.
    destination->setSyncSource(source);
    source->addListener(destination);
}

void XMLSerializer::reportLinkRefusal(const GizmolGroup& group, const LinkDescription& link) const {
    // A link end that names the group itself stands for the group's own channels, seen from
    // inside.
    const bool producerIsGroup = link.producerId == group.getId();
    const bool listenerIsGroup = link.listenerId == group.getId();
    const Gizmol* producer = producerIsGroup ? &group : group.getChild(link.producerId);
    const Gizmol* listener = listenerIsGroup ? &group : group.getChild(link.listenerId);
    std::string reason;
    // The reasons are tried in order: producer membership, listener membership, channel ids,
    // channel kinds, and an existing equal link. The first one that holds is reported, otherwise
    // the generic one.
    if (!producer) {
        reason = "its producer is not in group " + group.getId();
    } else if (!listener) {
        reason = "its listener is not in group " + group.getId();
    } else {
        // Seen from inside, the group's inputs produce and its outputs listen.
        const ChannelInfo* out = findChannel(
            producerIsGroup ? group.getInputChannels() : producer->getOutputChannels(), link.producerChannel);
        const ChannelInfo* in = findChannel(
            listenerIsGroup ? group.getOutputChannels() : listener->getInputChannels(), link.listenerChannel);
        if (!out) {
            reason = "its producer has no such channel";
        } else if (!in) {
            reason = "its listener has no such channel";
        } else if (out->type != in->type) {
            reason = "it joins channels of different kinds";
        } else if (group.hasLink(link)) {
            reason = "the same link exists already";
        } else {
            reason = "the group refused it";
        }
    }
    diagnostic("link " + describeLink(link) + " dropped: " + reason);
}

}  // namespace sarnox
