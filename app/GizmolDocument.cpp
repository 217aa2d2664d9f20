// GizmolDocument: reading, writing and replacing the edited layout.
#include "app/GizmolDocument.h"

#include <sys/stat.h>

#include <exception>
#include <memory>
#include <vector>

#include <wx/cmdproc.h>

#include "app/AppPaths.h"
#include "app/DrawingEnabled.h"
#include "patchbay/CommandBase.h"
#include "patchbay/PatchbayView.h"
#include "engine/BoardLayout.h"
#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/GizmolGroup.h"
#include "engine/ParameterPool.h"
#include "factory/XMLSerializer.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Log.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

/// Holds back the boxes shown while it lives (questions and progress dialogs
/// still reach the user), for a read that may be thrown away.
class HeldMessages : public UserNotifier {
public:
    HeldMessages() : shown_(UserNotifier::current()), previous_(UserNotifier::install(this)) {}
    ~HeldMessages() override { UserNotifier::install(previous_); }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    bool empty() const { return held_.empty(); }

    /// Shows the held boxes, in order, and holds nothing more.
    void showHeld() {
        UserNotifier::install(previous_);
        for (const Held& message : held_) shown_.showMessage(message.kind, message.title, message.text);
        held_.clear();
    }

    void showMessage(MessageKind kind, const std::string& title, const std::string& text) override {
        held_.push_back({kind, title, text});
    }
    bool askYesNo(const std::string& title, const std::string& text) override {
        return shown_.askYesNo(title, text);
    }
    std::unique_ptr<ProgressReporter> beginProgress(const std::string& title, const std::string& text, int maximum,
                                                    bool canCancel) override {
        return shown_.beginProgress(title, text, maximum, canCancel);
    }

private:
    struct Held {
        MessageKind kind;
        std::string title;
        std::string text;
    };
    UserNotifier& shown_;
    UserNotifier* previous_;
    std::vector<Held> held_;
};

}  // namespace

GizmolDocument::GizmolDocument(wxCommandProcessor* commands, PatchbayView* patchbay)
    : commands_(commands), patchbay_(patchbay) {
    drawingEnabled.store(true, std::memory_order_relaxed);
    std::string defaultLayout = basePath("layouts/default.gizmol");
    if (!isRegularFile(defaultLayout) || !openLayout(defaultLayout, false)) {
        if (!layout_) {
            ParameterPool::instance().clear();
            layout_ = std::make_unique<BoardLayout>();
        }
    }
}

GizmolDocument::~GizmolDocument() {
    drawingEnabled.store(false, std::memory_order_relaxed);
    discardLayout();
    ParameterPool::instance().clear();
}

GizmolGroup* GizmolDocument::getRootGroup() const { return layout_ ? layout_->getRootGroup() : nullptr; }

bool GizmolDocument::isModified() const {
    GizmolGroup* root = getRootGroup();
    return root && root->isModified();
}

void GizmolDocument::discardLayout() {
    if (!layout_) return;
    if (stopProcessing_) {
        stopProcessing_();
    } else if (DeviceManager* devices = DeviceManager::existingInstance()) {
        devices->stop();
    }
    if (patchbay_) patchbay_->setGroup(nullptr);
    if (commands_) commands_->ClearCommands();
    layout_.reset();
}

void GizmolDocument::newLayout() {
    discardLayout();
    ParameterPool::instance().clear();
    layout_ = std::make_unique<BoardLayout>();
    fileName_.clear();
    if (patchbay_) patchbay_->setGroup(layout_->getRootGroup());
}

std::unique_ptr<BoardLayout> GizmolDocument::readLayout(const std::string& path, bool* asWritten) {
    drawingEnabled.store(false, std::memory_order_relaxed);
    std::unique_ptr<BoardLayout> read;
    try {
        XMLSerializer reader(0, false);
        read = reader.loadMainLayout(path);
        if (asWritten) *asWritten = reader.idRemap().empty();
    } catch (const std::exception& error) {
        logLine("Unable to load file " + path + ": " + error.what());
        UserNotifier::error(tr("Unable to load file ") + path, error.what());
        read.reset();
    }
    drawingEnabled.store(true, std::memory_order_relaxed);
    if (read && !read->getRootGroup()) read.reset();
    return read;
}

bool GizmolDocument::openLayout(const std::string& path, bool rememberName) {
    std::unique_ptr<BoardLayout> read;
    if (!layout_) {
        read = readLayout(path, nullptr);
        if (!read) return false;
    } else {
        // Read the file fully while the current layout stays: a file that
        // cannot be read is reported and leaves everything as it was.
        bool asWritten = false;
        bool quiet = false;
        {
            HeldMessages held;
            read = readLayout(path, &asWritten);
            quiet = held.empty();
            if (!read) {
                held.showHeld();
                return false;
            }
        }
        if (!asWritten || !quiet) {
            // The current layout changed what came out: ids it holds were
            // given fresh ones, or modules were refused beside its own (a
            // second audio device). The file is read again once the current
            // layout is gone, so that it comes back as written and only its
            // own reports are shown.
            read.reset();
            discardLayout();
            ParameterPool::instance().clear();
            read = readLayout(path, nullptr);
            if (!read) {
                // The file changed between the two reads.
                newLayout();
                return false;
            }
        }
    }

    discardLayout();
    ParameterPool::instance().clear();
    layout_ = std::move(read);
    GizmolGroup* root = layout_->getRootGroup();
    root->layoutLoaded();
    if (rememberName) fileName_ = path;
    else fileName_.clear();
    root->setModified(false);
    ParameterPool::instance().addGroup(*root);
    return true;
}

bool GizmolDocument::saveLayout(const std::string& path, bool rememberName) {
    if (!layout_) {
        if (rememberName) fileName_ = path;
        return true;
    }
    GizmolGroup* root = layout_->getRootGroup();
    std::string bytes;
    try {
        // Modules store their state while no block runs; the file is written
        // after the lock is given back.
        EngineLockGuard guard;
        if (root) root->prepareToSave();
        XMLSerializer writer(0, true);
        bytes = writer.layoutText(*layout_);
    } catch (const std::exception& error) {
        if (root) root->setModified(true);
        UserNotifier::error(tr("Error"), error.what());
        return false;
    }
    try {
        AtomicFileWriter::writeFile(path, bytes);
    } catch (const std::exception& error) {
        logLine(error.what());
        if (root) root->setModified(true);
        UserNotifier::error(tr("Error"), error.what());
        return false;
    }
    if (rememberName) {
        fileName_ = path;
        // The layout's own file now holds the edits done so far: undoing one
        // of them makes the layout differ from it.
        CommandBase::noteLayoutChangedOutsideHistory();
    }
    return true;
}

}  // namespace sarnox
