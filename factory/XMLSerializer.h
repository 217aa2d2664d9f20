// XMLSerializer: writes layout files and group files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "factory/XmlTextWriter.h"

namespace sarnox {

class BoardLayout;
class Gizmol;
class GizmolGroup;
class LayoutTree;

/// Writes the layout XML: layout files (".gizmol") and group files (".ggrp",
/// a layout whose root group is the saved group).
///
/// A serializer is a plain object made for one operation with its copy number
/// and media-pool flag: the document saves with (0, true), the save-group
/// command with (0, whether to keep media pool references).
///
/// Files are ISO-8859-1 (with character references for what it cannot hold),
/// numbers are written in the C locale, and the layout is written in a fixed
/// order, so the same layout always gives the same bytes.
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

private:
    void writeLayoutBody(XmlTextWriter& out, BoardLayout& layout);
    void writePolyphonyAdapter(XmlTextWriter& out, Gizmol& adapter, int depth);
    void writeSyncLinksOf(XmlTextWriter& out, const std::vector<Gizmol*>& modules, int depth);

    int copyNumber_;
    bool includeMediaPool_;

    // Writing
    GizmolGroup* savedRoot_ = nullptr;           // the root of the save in progress
    std::unique_ptr<LayoutTree> savedTree_;      // what lies inside it
};

}  // namespace sarnox
