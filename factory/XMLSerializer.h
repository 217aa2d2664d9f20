// XMLSerializer: writes and reads layout files, group files and clipboard selections.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/LinkDescription.h"
#include "factory/SelectedObject.h"
#include "factory/XmlElement.h"
#include "factory/XmlTextWriter.h"

namespace sarnox {

class Annotation;
class BoardLayout;
class Gizmol;
class GizmolGroup;
class LayoutTree;
class UnknownGizmol;

/// Reads and writes the layout XML: layout files (".gizmol"), group files
/// (".ggrp", a layout whose root group is the saved group) and the clipboard's
/// `GizmolSelection` texts, which also clone polyphony voices.
///
/// A serializer is a plain object made for one operation (a load, a save, a
/// selection written or pasted) with its copy number and media-pool flag:
///
///   document open         (0, false)  load / loadMainLayout
///   document save         (0, true)   save
///   import, groups library (0, true)  load
///   insert a file         (paste count, true)  load
///   save a group          (0, whether to keep media pool references)  save
///   copy, cut, delete     (paste count, true)  writeSelection
///   paste                 (paste count, false) pasteSelection
///   undo of cut or delete (paste count, true)  pasteSelection, then idRemap()
///   polyphony voice clone (0, false)  writeGroupAsSelection, pasteSelection
///
/// Files are ISO-8859-1 and selection texts UTF-8 (both with character
/// references for what their encoding cannot hold), numbers are written and
/// read in the C locale, and the layout is written in a fixed order, so the
/// same layout always gives the same bytes.
///
/// Reading treats every file and clipboard text as outside input: elements
/// without a required attribute, links the group refuses, out-of-range numbers
/// and the second of two modules with one id are dropped with a diagnostic
/// line on standard output; counts are bounded; a module a factory refuses
/// (InstantiationException) is kept as an UnknownGizmol of its type, and the
/// refusal is shown once per read. The process's working directory is never
/// changed. Pastes join the target group under the engine lock in one step;
/// parsing and building happen before, outside it.
///
/// GUI thread only.
class XMLSerializer {
public:
    /// copyNumber: when not 0, a module read under the id of a live module is
    /// named after that module with " (copyNumber)" appended. includeMediaPool:
    /// save writes the media pool's files.
    XMLSerializer(int copyNumber, bool includeMediaPool);
    ~XMLSerializer();

    XMLSerializer(const XMLSerializer&) = delete;
    XMLSerializer& operator=(const XMLSerializer&) = delete;

    // ---------------------------------------------------------------------
    // Layout and group files

    /// Writes the layout to the file: through a temporary file in the target's
    /// folder renamed over the target, so the old file survives any failure.
    /// Throws FileWriteError (message for the user) when the file cannot be
    /// written. GUI thread; takes no lock.
    void save(BoardLayout& layout, const std::string& fileName);

    /// The bytes save writes for the layout. GUI thread; takes no lock.
    std::string layoutText(BoardLayout& layout);

    /// Reads a layout or group file into a new layout, or null. A relative
    /// name is taken relative to the base directory ("/base_dir"). A file that
    /// does not parse or holds no layout is reported in a box titled "Unable
    /// to load file". Ids in use get fresh ones (see idRemap). The modules
    /// read are registered with the parameter pool. GUI thread; takes no lock
    /// (the new layout is not processed yet).
    std::unique_ptr<BoardLayout> load(const std::string& fileName);

    /// load for the document's main layout: a file whose root group has
    /// channels of its own is a group file and is refused with the box "Cannot
    /// open a group as main layout\nPlease add it as a regular gizmol from the
    /// palette" (title "Error"); null then. GUI thread; takes no lock.
    std::unique_ptr<BoardLayout> loadMainLayout(const std::string& fileName);

    // ---------------------------------------------------------------------
    // Clipboard selections

    /// Writes the patchbay's selection as a `GizmolSelection` element: the
    /// modules of the bodies, the links of the cables, and the parameter links
    /// inside the selected groups. GUI thread; takes no lock.
    void writeSelection(const std::vector<SelectedObject>& objects, XmlTextWriter& out);

    /// writeSelection into a UTF-8 text. GUI thread; takes no lock.
    std::string selectionText(const std::vector<SelectedObject>& objects);

    /// Writes one whole group as a selection (voice clones of the polyphony
    /// adapter). GUI thread; takes no lock.
    void writeGroupAsSelection(GizmolGroup& group, XmlTextWriter& out);

    /// writeGroupAsSelection into a UTF-8 text. GUI thread; takes no lock.
    std::string groupSelectionText(GizmolGroup& group);

    /// Pastes a selection text into the target group: modules with fresh ids
    /// where theirs are taken, their links (ends renamed), parameter links and
    /// polyphony adapters; the pasted modules are registered with the
    /// parameter pool. False, with the box "Unable to parse clipboard selection
    /// \n" and the parser's message (title "Error"), when the text is not a
    /// selection; nothing is added then. GUI thread; takes the engine lock.
    bool pasteSelection(const std::string& text, GizmolGroup& target);

    /// The ids of the last read that changed: id in the text -> id now.
    /// GUI thread; takes no lock.
    const std::map<std::string, std::string>& idRemap() const { return idRemap_; }

    /// The ids of every module, group and adapter the last read made.
    /// GUI thread; takes no lock.
    const std::set<std::string>& builtIds() const { return builtIds_; }

    // ---------------------------------------------------------------------
    // Element writers (depth: TABs before the element's own lines)

    /// One `GizmolGroup` element, recursively. GUI thread; takes no lock.
    void writeGroup(XmlTextWriter& out, GizmolGroup& group, int depth);
    /// One `Gizmol` element, or a `PolyphonyAdapter` element around voice 0
    /// for a polyphony adapter. GUI thread; takes no lock.
    void writeGizmol(XmlTextWriter& out, Gizmol& module, int depth);
    /// The `ParameterLink` elements whose ends both lie inside the group (voice
    /// 0 of adapters included), module by module in writing order, each
    /// module's links by source id and in the order made. GUI thread; takes no lock.
    void writeParameterLinks(XmlTextWriter& out, GizmolGroup& root, int depth);
    /// The `SyncLink` elements of every module inside the group (voice 0 of
    /// adapters included) whose source lies inside the saved root or is it.
    /// GUI thread; takes no lock.
    void writeSyncLinks(XmlTextWriter& out, GizmolGroup& group, int depth);
    /// The `MediaPool` element. GUI thread; takes no lock.
    void writeMediaPool(XmlTextWriter& out, int depth);
    /// The `ChannelConfig` element. GUI thread; takes no lock.
    void writeChannelConfig(XmlTextWriter& out, Gizmol& module, int depth);
    /// The `Parameter` elements of the saveable parameters, then the
    /// `CustomData` elements. GUI thread; takes no lock.
    void writeParametersAndCustomData(XmlTextWriter& out, Gizmol& module, int depth);
    /// The `Annotation` elements of the group, at depth + 1. GUI thread; takes no lock.
    void writeAnnotations(XmlTextWriter& out, GizmolGroup& group, int depth);

    /// The text with "&quot;", "&amp;", "&lt;" and "&gt;" put in (and TAB, CR
    /// and LF as character references, which attribute values need).
    /// Any thread; lock-free.
    static std::string escape(const std::string& text);

    // ---------------------------------------------------------------------
    // Element builders (each takes one parsed element)

    /// A layout of a `BoardLayout` element, or null (reported) when it holds no group.
    /// GUI thread; takes no lock.
    std::unique_ptr<BoardLayout> buildBoardLayout(const XmlElement& element);
    /// A new group of a `GizmolGroup` element; null when the element is
    /// skipped (no id, or an id read before). GUI thread; takes no lock.
    std::unique_ptr<GizmolGroup> buildGroup(const XmlElement& element, GizmolGroup* containingGroup);
    /// A new module of a `Gizmol` element, complete (init and addedToLayout
    /// done), or null when it is skipped. GUI thread; takes no lock.
    std::unique_ptr<Gizmol> buildGizmol(const XmlElement& element);
    /// A new polyphony adapter of a `PolyphonyAdapter` element (or its voice 0
    /// when no adapter can be made), named, with its final id; null when
    /// skipped. GUI thread; takes no lock.
    std::unique_ptr<Gizmol> buildPolyphonyAdapter(const XmlElement& element);
    /// The link of a `Link` element with its ends renamed; empty (with a
    /// diagnostic) when an attribute is missing or out of range. GUI thread; takes no lock.
    std::optional<LinkDescription> buildLink(const XmlElement& element);
    /// The note of an `Annotation` element; null when an attribute is missing.
    /// GUI thread; takes no lock.
    std::unique_ptr<Annotation> buildAnnotation(const XmlElement& element);
    /// Makes the parameter link of a `ParameterLink` element. GUI thread; takes the engine lock.
    void buildParameterLink(const XmlElement& element);
    /// Makes the tempo-source link of a `SyncLink` element. GUI thread; takes the engine lock.
    void buildSyncLink(const XmlElement& element);
    /// Pools the files of a `MediaPool` element. GUI thread; takes no lock.
    void buildMediaPool(const XmlElement& element);
    /// Applies the `Geometry`, `Parameter` and `CustomData` children. GUI thread; takes no lock.
    /// Answers the ids of the real parameters given a value, for keepValuesInRange.
    std::vector<int> buildModuleChildren(Gizmol& module, const XmlElement& element);
    /// Moves the real parameters with those ids into their range (after init,
    /// which may widen a range), each with a diagnostic line.
    static void keepValuesInRange(Gizmol& module, const std::vector<int>& ids);
    /// Applies a `Gui` element: editor rectangle, and the editor opened when
    /// it was shown. GUI thread; takes the engine lock.
    void buildGui(Gizmol& module, const XmlElement& element);
    /// Gives the group the channel counts of its `Channel` children. GUI thread; takes the engine lock.
    void buildChannels(GizmolGroup& group, const XmlElement& element);
    /// Gives an unknown module the counts of a `ChannelConfig` element. GUI thread; takes the engine lock.
    void applyChannelConfig(UnknownGizmol& module, const XmlElement& element);

private:
    /// Where a reference by id may lead.
    enum class Reach { BuiltOnly, BuiltThenLive };

    void resetReadState();
    void finishAdapters();
    std::unique_ptr<BoardLayout> loadResolved(const std::string& fileName, const std::string& path);
    void writeLayoutBody(XmlTextWriter& out, BoardLayout& layout);
    void writePolyphonyAdapter(XmlTextWriter& out, Gizmol& adapter, int depth);
    void writeSyncLinksOf(XmlTextWriter& out, const std::vector<Gizmol*>& modules, int depth);
    void buildGroupMembers(GizmolGroup& group, const XmlElement& element);
    void addVirtualParameter(GizmolGroup& group, const XmlElement& element);
    std::unique_ptr<Gizmol> makeModule(const std::string& type, const std::string& id);
    bool claimId(const std::string& elementName, const std::string& id);
    std::string takeId(Gizmol& module, const std::string& id, std::string& copyName);
    std::string mapId(const std::string& id) const;
    Gizmol* findReferenced(const std::string& id, Reach reach) const;
    void reportLinkRefusal(const GizmolGroup& group, const LinkDescription& link) const;
    std::string resolveReadPath(const std::string& fileName) const;

    int copyNumber_;
    bool includeMediaPool_;

    // Writing
    GizmolGroup* savedRoot_ = nullptr;           // the root of the save in progress
    std::unique_ptr<LayoutTree> savedTree_;      // what lies inside it

    // Reading
    std::set<std::string> builtIds_;             // ids (as now) of everything this read made
    std::map<std::string, std::string> idRemap_; // id in the text -> id now
    std::set<std::string> readIds_;              // ids in the text already read
    bool pasting_ = false;                       // the read is a paste
    bool refusalShown_ = false;                  // a factory refusal was shown in this read
    std::vector<std::string> builtAdapterIds_;   // ids of the polyphony adapters this read made
};

}  // namespace sarnox
