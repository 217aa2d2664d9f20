// GizmolDocument: reading, writing and replacing the edited layout.
#include "app/GizmolDocument.h"

#include <sys/stat.h>

#include <exception>

#include <wx/cmdproc.h>

#include "app/AppPaths.h"
#include "app/DrawingEnabled.h"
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

bool GizmolDocument::openLayout(const std::string& path, bool rememberName) {
    // Tear the old layout down first: the reader gives fresh ids only to
    // modules whose ids are taken, so the file's own ids come back as written.
    discardLayout();
    ParameterPool::instance().clear();
    drawingEnabled.store(false, std::memory_order_relaxed);

    std::unique_ptr<BoardLayout> read;
    try {
        XMLSerializer reader(0, false);
        read = reader.loadMainLayout(path);
    } catch (const std::exception& error) {
        logLine("Unable to load file " + path + ": " + error.what());
        UserNotifier::error(tr("Unable to load file ") + path, error.what());
        read.reset();
    }
    drawingEnabled.store(true, std::memory_order_relaxed);
    if (!read || !read->getRootGroup()) {
        newLayout();
        return false;
    }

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
    if (rememberName) fileName_ = path;
    return true;
}

}  // namespace sarnox
