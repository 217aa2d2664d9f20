// GizmolDocument: the layout the main window edits, with its file name.
#pragma once

#include <functional>
#include <memory>
#include <string>

class wxCommandProcessor;

namespace sarnox {

class BoardLayout;
class GizmolGroup;
class PatchbayView;

/// Holds the layout being edited (owned), its root group and the file name it
/// was opened or saved under (empty while unnamed). It replaces the layout by
/// an empty one, reads layout files (refusing group files), writes the layout
/// and tells whether anything changed since the last save.
///
/// Before any layout is deleted the document stops processing (through the
/// stop hook the main window installs, which also resets its switch), the
/// patchbay lets go of the layout's groups and the undo history, whose
/// commands refer to that layout, is cleared; then the layout is deleted and
/// the parameter pool follows the new one.
///
/// GUI thread only.
class GizmolDocument {
public:
    /// Opens "layouts/default.gizmol" of the base directory when it exists
    /// (the document stays unnamed), else starts with an empty layout.
    explicit GizmolDocument(wxCommandProcessor* commands, PatchbayView* patchbay = nullptr);
    virtual ~GizmolDocument();
    GizmolDocument(const GizmolDocument&) = delete;
    GizmolDocument& operator=(const GizmolDocument&) = delete;

    /// The patchbay to keep in step (null: none). Does not show anything.
    void setPatchbay(PatchbayView* patchbay) { patchbay_ = patchbay; }

    /// Called before a layout is deleted while processing may run; must return
    /// only when no block runs. Without one, the device manager is stopped.
    void setStopProcessing(std::function<void()> stop) { stopProcessing_ = std::move(stop); }

    /// The root group of the current layout (never null).
    virtual GizmolGroup* getRootGroup() const;

    /// Replaces the layout by an empty, unnamed one and shows it in the patchbay.
    virtual void newLayout();

    /// The root group's modified flag.
    virtual bool isModified() const;

    /// Writes the layout to the path; with rememberName the path becomes the
    /// file name once the write succeeded. Modules prepare their state and the
    /// text is made under the engine lock; the file is written after it. True
    /// when the file was written; false after showing the writer's message,
    /// with the modified flag set again.
    virtual bool saveLayout(const std::string& path, bool rememberName);

    /// Reads the layout file fully, then makes it the document's layout; true
    /// then (the caller shows it in the patchbay). A file that does not parse,
    /// holds no layout or is a group file is reported in a box and the layout
    /// that was open stays, unchanged (name, modified flag, undo history);
    /// false then. The file's module ids come back as written.
    virtual bool openLayout(const std::string& path, bool rememberName);

    /// The file name (empty while unnamed).
    virtual const std::string& getFileName() const { return fileName_; }

private:
    /// Stops processing, detaches the patchbay, clears the undo history and
    /// deletes the current layout.
    void discardLayout();
    /// Reads a main layout, or null after the reader's report. asWritten
    /// (when given) tells whether every module kept the file's id.
    std::unique_ptr<BoardLayout> readLayout(const std::string& path, bool* asWritten);

    wxCommandProcessor* commands_;
    PatchbayView* patchbay_;
    std::function<void()> stopProcessing_;
    std::unique_ptr<BoardLayout> layout_;
    std::string fileName_;
};

}  // namespace sarnox
