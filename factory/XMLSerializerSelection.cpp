// XMLSerializer: clipboard selections, written from the patchbay's selection and pasted into a group.
//
// Implementation notes: a paste may land in a group that is being processed.
// Everything slow (parsing, making and initialising the modules, building
// nested groups) happens first, while nothing of it is reachable from the
// processing thread; the pasted modules and links then join the target in one
// step under the engine lock, so a block never sees half a paste.
#include "factory/XMLSerializer.h"

#include "engine/EngineLock.h"
#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "engine/ParameterPool.h"
#include "engine/PolyphonyAdapterXml.h"
#include "factory/LayoutReadScope.h"
#include "factory/LayoutTree.h"
#include "factory/XmlDom.h"
#include "factory/XmlParser.h"
#include "factory/XmlText.h"
#include "platform/Log.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

void writeSelectionLink(XmlTextWriter& out, const LinkDescription& link) {
    out.startTag("Link", 1)
        .attribute("producerId", link.producerId)
        .unsignedAttribute("producerChannel", link.producerChannel)
        .attribute("listenerId", link.listenerId)
        .unsignedAttribute("listenerChannel", link.listenerChannel)
        .endEmptyTag();
}

void reportPasteFailure(const std::string& reason) {
    const std::string message = tr("Unable to parse clipboard selection \n") + reason;
    logLine(message);
    UserNotifier::error(tr("Error"), message);
}

}  // namespace

void XMLSerializer::writeSelection(const std::vector<SelectedObject>& objects, XmlTextWriter& out) {
    GizmolGroup* parent = nullptr;
    for (const SelectedObject& object : objects) {
        if (object.kind == SelectedObject::Kind::Body && object.module) {
            parent = object.module->getParentGroup();
            break;
        }
    }
    out.startTag("GizmolSelection", 0);
    if (parent) out.attribute("parentGroup", parent->getId());
    out.endStartTag();

    std::vector<std::string> groupIds;
    for (const SelectedObject& object : objects) {
        if (object.kind != SelectedObject::Kind::Body || !object.module) continue;
        if (auto* group = dynamic_cast<GizmolGroup*>(object.module)) {
            writeGroup(out, *group, 1);
            groupIds.push_back(group->getId());
        } else {
            writeGizmol(out, *object.module, 1);
            // The parameter links inside a polyphony adapter's voice 0 go with it.
            const PolyphonyAdapterXml* adapter = asPolyphonyAdapter(*object.module);
            if (adapter && dynamic_cast<GizmolGroup*>(adapter->getVoiceZero()))
                groupIds.push_back(adapter->getVoiceZero()->getId());
        }
    }
    for (const SelectedObject& object : objects) {
        if (object.kind == SelectedObject::Kind::Cable) writeSelectionLink(out, object.link);
    }
    for (const std::string& id : groupIds) {
        if (auto* group = dynamic_cast<GizmolGroup*>(findGizmolById(id))) writeParameterLinks(out, *group, 1);
    }
    out.endTag("GizmolSelection", 0);
}

std::string XMLSerializer::selectionText(const std::vector<SelectedObject>& objects) {
    XmlTextWriter out(XmlOutputEncoding::Latin1);
    writeSelection(objects, out);
    return out.takeBytes();
}

void XMLSerializer::writeGroupAsSelection(GizmolGroup& group, XmlTextWriter& out) {
    out.startTag("GizmolSelection", 0).endStartTag();
    writeGroup(out, group, 1);
    for (const LinkDescription& link : group.getLinks()) writeSelectionLink(out, link);
    writeParameterLinks(out, group, 1);
    out.endTag("GizmolSelection", 0);
}

std::string XMLSerializer::groupSelectionText(GizmolGroup& group) {
    XmlTextWriter out(XmlOutputEncoding::Latin1);
    writeGroupAsSelection(group, out);
    return out.takeBytes();
}

bool XMLSerializer::pasteSelection(const std::string& text, GizmolGroup& target) {
    resetReadState();
    const LayoutReadScope scope;

    // Selections are ISO-8859-1 text without a declaration, as the writer
    // makes them; a text that opens with a declaration names its encoding itself.
    const bool latin1 = text.compare(0, 5, "<?xml") != 0;
    std::optional<XmlDocument> document;
    try {
        document.emplace(parseXmlText(latin1 ? latin1ToUtf8(text) : text, "fake", XmlParseOptions::selection()));
    } catch (const XmlParseError& error) {
        reportPasteFailure(error.what());
        return false;
    }
    const XmlElement& root = *document->root();
    if (elementName(root) != "GizmolSelection") {
        reportPasteFailure(tr("The text is not a Gizmol selection."));
        return false;
    }
    pasting_ = true;

    // The group the selection was taken from, when it still exists.
    std::string sourceGroupId;
    if (const std::optional<std::string> parent = attributeValue(root, "parentGroup")) {
        if (dynamic_cast<GizmolGroup*>(findGizmolById(*parent))) sourceGroupId = *parent;
    }

    // Prepare: build every module and group, not yet reachable from the processing thread.
    struct Pasted {
        std::unique_ptr<Gizmol> module;
    };
    std::vector<Pasted> pasted;
    std::vector<LinkDescription> links;
    std::vector<const XmlElement*> parameterLinks;
    try {
        for (const XmlElement* child : childElements(root)) {
            const std::string name = elementName(*child);
            if (name == "Gizmol") {
                if (std::unique_ptr<Gizmol> module = buildGizmol(*child)) pasted.push_back({std::move(module)});
            } else if (name == "GizmolGroup") {
                if (std::unique_ptr<GizmolGroup> group = buildGroup(*child, &target)) {
                    pasted.push_back({std::move(group)});
                }
            } else if (name == "PolyphonyAdapter") {
                if (std::unique_ptr<Gizmol> adapter = buildPolyphonyAdapter(*child)) {
                    pasted.push_back({std::move(adapter)});
                }
            } else if (name == "Link") {
                if (std::optional<LinkDescription> link = buildLink(*child)) links.push_back(*link);
            } else if (name == "ParameterLink") {
                parameterLinks.push_back(child);
            }
        }
    } catch (const std::exception& error) {
        pasting_ = false;
        reportPasteFailure(error.what());
        return false;
    }

    // Commit: the modules and their links join the target in one step.
    std::vector<Gizmol*> added;
    {
        EngineLockGuard lock;
        for (Pasted& item : pasted) {
            if (Gizmol* module = target.addChildLocked(std::move(item.module))) added.push_back(module);
        }
        for (const LinkDescription& link : links) {
            // A link with the external channels of the group the selection
            // came from means nothing in another group.
            if (!sourceGroupId.empty() && sourceGroupId != target.getId() &&
                (link.producerId == sourceGroupId || link.listenerId == sourceGroupId)) {
                continue;
            }
            if (!target.addLinkLocked(link)) reportLinkRefusal(target, link);
        }
    }

    // Register the pasted modules and make the parameter links between them.
    ParameterPool& pool = ParameterPool::instance();
    for (Gizmol* module : added) {
        if (auto* group = dynamic_cast<GizmolGroup*>(module)) {
            pool.addGroup(*group);
        } else {
            pool.addSource(*module);
        }
    }
    for (const XmlElement* element : parameterLinks) buildParameterLink(*element);
    finishAdapters();
    pasting_ = false;
    return true;
}

}  // namespace sarnox
