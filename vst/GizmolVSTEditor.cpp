// GizmolVST's editor side: the plug-in's own editor in its window, programs, keys, idle time and file dialogs.
//
// Implementation notes: the plug-in may ask for a resize, a display update,
// idle time or a file dialog from any thread. Only flags and a packed size
// are written there; the GUI thread applies them at the next GUI idle
// (PluginReports runs applyGuiWork). A file dialog is modal and its answer is
// needed before the plug-in's call returns, so a request from a thread other
// than the GUI thread waits on a condition until the GUI thread has run it;
// the processing thread never waits (its requests are refused). The request
// lives in a shared record so that a requester woken while the module closes
// still holds valid memory. Every call into the plug-in from here is guarded;
// after a call fails the editor side makes no further calls.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "engine/EngineLock.h"
#include "engine/GizmolEditorFactory.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/NonGuiIdleGenerator.h"
#include "platform/FileDialogs.h"
#include "platform/GuiThread.h"
#include "platform/Log.h"
#include "vst/GizmolVST.h"
#include "vst/PluginCall.h"

namespace sarnox {

namespace {

TimerRectifier::TimeSource idleTimeSource = nullptr;

constexpr std::uint64_t kSizePendingBit = std::uint64_t{1} << 63;

// A size request as one word: the pending bit, the width in bits 32 to 62 and
// the height in bits 0 to 30 (negative values count as 0).
std::uint64_t packSize(int width, int height) {
    const auto w = static_cast<std::uint64_t>(width < 0 ? 0 : width) & 0x7FFFFFFFu;
    const auto h = static_cast<std::uint64_t>(height < 0 ? 0 : height) & 0x7FFFFFFFu;
    return kSizePendingBit | (w << 32) | h;
}

std::string rectText(const ERect& r) {
    return "(l:" + std::to_string(r.left) + " r:" + std::to_string(r.right) + " t:" + std::to_string(r.top) +
           " b:" + std::to_string(r.bottom) + ")";
}

}  // namespace

/// A file-selector request one thread leaves for the GUI thread.
struct GizmolVST::FileRequest {
    std::mutex mutex;
    std::condition_variable changed;
    VstFileSelect* select = nullptr;
    bool pending = false;  // a requester waits
    bool started = false;  // the GUI thread took it up
    bool done = false;
    bool closed = false;  // the module is closing: no more requests
    std::intptr_t answer = 0;
};

namespace {
// Work for the GUI thread that may be done at once: on the GUI thread, outside a block.
bool onGuiThreadOutsideABlock() { return GuiThread::isCurrent() && !EngineLock::isProcessingBlock(); }
}  // namespace

void GizmolVST::setIdleTimeSourceForTests(TimerRectifier::TimeSource source) { idleTimeSource = source; }

void GizmolVST::prepareEditorSide() { std::atomic_store(&fileRequest_, std::make_shared<FileRequest>()); }

void GizmolVST::buildIdleLimiters() {
    pluginIdleLimiter_ = std::make_unique<TimerRectifier>(refreshRate_, idleTimeSource);
    editorIdleLimiter_ = std::make_unique<TimerRectifier>(refreshRate_, idleTimeSource);
}

void GizmolVST::applyEditorRequests() {
    const std::uint64_t size = pendingEditorSize_.exchange(0, std::memory_order_acq_rel);
    if (size & kSizePendingBit)
        applyEditorSize(static_cast<int>((size >> 32) & 0x7FFFFFFFu), static_cast<int>(size & 0x7FFFFFFFu));
    if (needIdleLogPending_.exchange(false, std::memory_order_acq_rel)) logNeedIdle();
    serveFileRequest();
}

// ---------------------------------------------------------------------------
// Guarded calls

bool GizmolVST::editorCall(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt,
                           std::intptr_t* answer, const char* report) {
    if (answer) *answer = 0;
    if (!effect_ || pluginFailed_) return false;
    std::string failure;
    if (dispatch(opcode, index, value, ptr, opt, answer, failure)) return true;
    pluginFailed_ = true;
    logMessage(true, report);
    return false;
}

bool GizmolVST::askEditorRect(const char* report, bool& gotRect) {
    gotRect = false;
    ERect* rect = nullptr;
    if (!editorCall(effEditGetRect, 0, 0, &rect, 0.0f, nullptr, report)) return false;
    if (!rect) return true;
    ERect copy{0, 0, 0, 0};
    std::string failure;
    if (!callPlugin([&] { std::memcpy(&copy, rect, sizeof copy); }, &failure)) {
        pluginFailed_ = true;
        logMessage(true, report);
        return false;
    }
    editorRect_ = copy;
    gotRect = true;
    return true;
}

// ---------------------------------------------------------------------------
// The editor window

void GizmolVST::openEditor() {
    if (!effect_ || !(effectFlags_ & effFlagsHasEditor)) {
        Gizmol::createGui();
        return;
    }

    // The size the plug-in's editor wants
    bool gotRect = false;
    if (!askEditorRect("crashed on effEditGetRect (we didnt open yet though)", gotRect) || !gotRect)
        if (!editorWindow_) editorRect_ = ERect{0, 0, 0, 0};
    const ERect before = editorRect_;

    if (!editorWindow_) {
        GizmolEditorFactory* factory = GizmolEditorFactory::installed();
        std::unique_ptr<GizmolGUI> made = factory ? factory->createEditor(*this) : nullptr;
        auto* window = dynamic_cast<VstEditorWindow*>(made.get());
        if (!window) return;  // no GUI, or it gives this module no editor window
        made.release();
        editorWindow_.reset(window);

        fillProgramNames();

        // Attach the plug-in's editor to the window's panel
        const std::uintptr_t parent = editorWindow_->editorParentHandle();
        if (!pluginFailed_) {
            const char* report = "crashed on effEditOpen or effEditTop";
            editorOpened_ = editorCall(effEditOpen, 0, 0, reinterpret_cast<void*>(parent), 0.0f, nullptr, report);
            if (editorOpened_) editorCall(effEditTop, 0, 0, nullptr, 0.0f, nullptr, report);
        }

        // Some editors know their size only once open
        if (!pluginFailed_ && askEditorRect("crashed on second effEditGetRect", gotRect) && gotRect) {
            const ERect& after = editorRect_;
            if (after.left != before.left || after.right != before.right || after.top != before.top ||
                after.bottom != before.bottom) {
                logMessage(false, ("mysteriously resized from" + rectText(before) + " to " + rectText(after)).c_str());
                const int width = std::max(0, after.right - after.left);
                const int height = std::max(0, after.bottom - after.top);
                Geometry rect = editorWindow_->getRect();
                rect.w = static_cast<float>(width + VstEditorWindow::kFrameExtraWidth);
                rect.h = static_cast<float>(editorWindow_->toolStripHeight() + height +
                                            VstEditorWindow::kFrameExtraHeight);
                editorWindow_->setRect(rect);
                editorWindow_->setEditorSize(width, height);
            }
        }
    }

    editorWindow_->show(true);
    registerIdle();
}

void GizmolVST::showGui(bool show) {
    if (!effect_ || !(effectFlags_ & effFlagsHasEditor)) {
        Gizmol::showGui(show);
        return;
    }
    if (editorWindow_)
        editorWindow_->show(show);
    else if (show)
        openEditor();
}

void GizmolVST::destroyGui() {
    if (!effect_) {
        Gizmol::destroyGui();
        return;
    }
    if (!(effectFlags_ & effFlagsHasEditor)) {
        Gizmol::destroyGui();
        return;
    }
    if (editorOpened_) editorCall(effEditClose, 0, 0, nullptr, 0.0f, nullptr, "crashed on effEditClose");
    editorOpened_ = false;
    unregisterIdle();
    if (editorWindow_) {
        editorWindow_->show(false);
        editorWindow_.reset();
    }
}

void GizmolVST::forgetEditorWindow() {
    static_cast<void>(editorWindow_.release());
    editorOpened_ = false;
    unregisterIdle();
}

GizmolGUI* GizmolVST::getGuiWindow() const {
    if (editorWindow_) return editorWindow_.get();
    return Gizmol::getGuiWindow();
}

void GizmolVST::registerIdle() {
    if (idleRegistered_) return;
    NonGuiIdleGenerator::instance().addListener(this);
    GuiIdleGenerator::instance().addListener(this);
    idleRegistered_ = true;
}

void GizmolVST::unregisterIdle() {
    if (!idleRegistered_) return;
    NonGuiIdleGenerator::instance().removeListener(this);
    GuiIdleGenerator::instance().removeListener(this);
    idleRegistered_ = false;
}

// ---------------------------------------------------------------------------
// Requests about the editor

void GizmolVST::sizeWindow(int width, int height) {
    if (onGuiThreadOutsideABlock()) {
        applyEditorSize(width, height);
        return;
    }
    pendingEditorSize_.store(packSize(width, height), std::memory_order_release);
}

void GizmolVST::applyEditorSize(int width, int height) {
    if (!editorWindow_) return;
    editorWindow_->setFrameClientSize(width, editorWindow_->toolStripHeight() + height);
    editorWindow_->setEditorSize(width, height + 10);
}

void GizmolVST::needIdle() {
    if (needsIdle_.exchange(true, std::memory_order_acq_rel)) return;
    if (onGuiThreadOutsideABlock())
        logNeedIdle();
    else
        needIdleLogPending_.store(true, std::memory_order_release);
}

void GizmolVST::logNeedIdle() { logLine(namePrefix_ + " by " + vendorText_ + " " + " needs idle from now on"); }

// ---------------------------------------------------------------------------
// Idle

void GizmolVST::idle() {
    if (!isActive()) return;

    // The plug-in's own idle time
    if (effect_ && wantsIdle() && pluginIdleLimiter_ && pluginIdleLimiter_->isDue())
        editorCall(effIdle, 0, 0, nullptr, 0.0f, nullptr, "doesn't like having effIdle called");

    if (!effect_ || !(effectFlags_ & effFlagsHasEditor) || !editorWindow_ || !editorWindow_->isShown()) return;

    // The choice follows a program change the plug-in announced
    if (takeDisplayUpdate()) {
        std::intptr_t program = 0;
        if (editorCall(effGetProgram, 0, 0, nullptr, 0.0f, &program, "crashed on effGetProgram") &&
            program >= 0 && program < editorWindow_->programCount() &&
            editorWindow_->selectedProgram() != static_cast<int>(program))
            editorWindow_->selectProgram(static_cast<int>(program));
    }

    if (editorIdleLimiter_ && editorIdleLimiter_->isDue())
        editorCall(effEditIdle, 0, 0, nullptr, 0.0f, nullptr, "doesn't like having effEditIdle called");
}

// ---------------------------------------------------------------------------
// Programs

void GizmolVST::fillProgramNames() {
    if (!editorWindow_ || !effect_) return;
    VstEditorWindow& window = *editorWindow_;
    window.clearPrograms();

    std::intptr_t categories = 0;
    if (!editorCall(effGetNumProgramCategories, 0, 0, nullptr, 0.0f, &categories, "crashed on effGetNumProgramCategories"))
        return;
    std::int32_t numPrograms = 0;
    std::string failure;
    AEffect* effect = effect_;
    if (!callPlugin([&] { numPrograms = effect->numPrograms; }, &failure)) return;
    if (categories <= 0 && numPrograms < 1) {
        window.enablePrograms(false);
        return;
    }

    // The program the plug-in is on: listing by effSetProgram moves it, and
    // it is put back afterwards so the user's edits of it stay.
    std::intptr_t current = 0;
    const bool knowsCurrent = editorCall(effGetProgram, 0, 0, nullptr, 0.0f, &current, "crashed on effGetProgram");
    bool programMoved = false;

    char name[256];
    // One entry read through effSetProgram and effGetProgramName; false
    // when a call failed (the plug-in is then left alone).
    auto readBySetting = [&](std::int32_t n) {
        programMoved = true;
        if (pluginFailed_) return false;
        std::string ignored;
        if (dispatch(effSetProgram, 0, n, nullptr, 0.0f, nullptr, ignored) &&
            dispatch(effGetProgramName, 0, 0, name, 0.0f, nullptr, ignored))
            return true;
        pluginFailed_ = true;
        return false;
    };
    // Lists one category (or all programs when category is -1); answers the
    // number of names appended.
    auto listCategory = [&](std::int32_t category) {
        std::int32_t n = 0;
        bool goOn = true;
        while (goOn && n < numPrograms) {
            std::memset(name, 0, sizeof name);
            if (category < 0) {
                goOn = readBySetting(n);
            } else if (pluginFailed_) {
                goOn = false;
            } else {
                std::intptr_t answer = 0;
                std::string ignored;
                if (!dispatch(effGetProgramNameIndexed, n, category, name, 0.0f, &answer, ignored)) {
                    pluginFailed_ = true;
                    goOn = false;
                } else {
                    goOn = answer == 1 || readBySetting(n);
                }
            }
            name[sizeof name - 1] = 0;
            if (name[0] && goOn) {
                window.appendProgram(name);
                ++n;
            } else if (name[0]) {
                logMessage(true, "is saying there's no presets for that index but said there was one and also "
                                 "return a name for it.");
            } else if (goOn) {
                logMessage(true, "is saying there's more presets but return NULL presets.");
                goOn = false;
            }
        }
        return n;
    };

    if (categories > 0) {
        for (std::int32_t i = 0; i < categories; ++i) {
            const std::int32_t listed = listCategory(i);
            if (i == 0 && listed == 0) window.enablePrograms(false);
        }
    } else {
        listCategory(-1);
    }

    if (programMoved && knowsCurrent && !pluginFailed_) {
        std::string ignored;
        if (!dispatch(effSetProgram, 0, current, nullptr, 0.0f, nullptr, ignored)) pluginFailed_ = true;
    }
    if (knowsCurrent && current >= 0 && current < window.programCount())
        window.selectProgram(static_cast<int>(current));
}

void GizmolVST::chooseProgram(int index) {
    if (!effect_) return;
    std::int32_t numPrograms = 0;
    std::string failure;
    AEffect* effect = effect_;
    if (!callPlugin([&] { numPrograms = effect->numPrograms; }, &failure)) return;
    if (numPrograms <= 0 || index < 0 || index >= numPrograms) return;
    if (editorCall(effSetProgram, 0, index, nullptr, 0.0f, nullptr, "crashed on effSetProgram"))
        editorCall(effEditIdle, 0, 0, nullptr, 0.0f, nullptr, "doesn't like having effEditIdle called");
}

// ---------------------------------------------------------------------------
// Keys

std::intptr_t GizmolVST::sendEditorKey(int character, int virtualKey, float modifiers, bool down) {
    std::intptr_t answer = 0;
    editorCall(down ? effEditKeyDown : effEditKeyUp, character, virtualKey & 0xFF, nullptr, modifiers, &answer,
               "crashed on a key for its editor");
    return answer;
}

// ---------------------------------------------------------------------------
// File dialogs

std::intptr_t GizmolVST::openFileSelector(void* fileSelect) {
    auto* select = static_cast<VstFileSelect*>(fileSelect);
    if (!select || !FileDialogs::installed() || EngineLock::isProcessingBlock()) return 0;
    if (GuiThread::isCurrent()) return openFileSelectorNow(select);

    // Another thread: the GUI thread runs the dialog while this one waits.
    std::shared_ptr<FileRequest> request = std::atomic_load(&fileRequest_);
    if (!request) return 0;
    std::unique_lock<std::mutex> lock(request->mutex);
    if (request->pending || request->closed) return 0;  // one request at a time, none while closing
    request->select = select;
    request->pending = true;
    request->started = false;
    request->done = false;
    request->answer = 0;
    const bool taken = request->changed.wait_for(lock, std::chrono::milliseconds(kFileRequestStartLimitMs),
                                                 [&] { return request->started || request->done; });
    if (taken) request->changed.wait(lock, [&] { return request->done; });
    const std::intptr_t answer = request->done ? request->answer : 0;
    request->pending = false;
    request->select = nullptr;
    return answer;
}

bool GizmolVST::hasWaitingFileRequest() const {
    std::shared_ptr<FileRequest> request = std::atomic_load(&fileRequest_);
    if (!request) return false;
    std::lock_guard<std::mutex> lock(request->mutex);
    return request->pending && !request->done;
}

void GizmolVST::serveFileRequest() {
    std::shared_ptr<FileRequest> request = std::atomic_load(&fileRequest_);
    if (!request) return;
    VstFileSelect* select = nullptr;
    {
        std::lock_guard<std::mutex> lock(request->mutex);
        if (!request->pending || request->started || request->done) return;
        request->started = true;
        select = request->select;
    }
    const std::intptr_t answer = openFileSelectorNow(select);
    {
        std::lock_guard<std::mutex> lock(request->mutex);
        request->answer = answer;
        request->done = true;
    }
    request->changed.notify_all();
}

void GizmolVST::dropFileRequest() {
    std::shared_ptr<FileRequest> request = std::atomic_load(&fileRequest_);
    if (!request) return;
    {
        std::lock_guard<std::mutex> lock(request->mutex);
        request->closed = true;
        if (request->pending && !request->started) {
            request->answer = 0;
            request->done = true;
        }
    }
    request->changed.notify_all();
}

std::intptr_t GizmolVST::openFileSelectorNow(VstFileSelect* select) {
    FileDialogs* dialogs = FileDialogs::installed();
    if (!dialogs) return 0;

    // What the plug-in asks, read within the record's sizes
    FileSelectRequest request;
    std::string failure;
    if (!callPlugin([&] { request = FileSelectRequest::read(*select); }, &failure)) {
        logMessage(true, "sent a file selector that cannot be read");
        return 0;
    }

    std::vector<std::string> paths;
    bool chosen = false;
    switch (request.command) {
    case kVstDirectorySelect: {
        std::string folder;
        chosen = dialogs->chooseFolder(request.title, std::string(), folder);
        if (chosen) paths.push_back(folder);
        break;
    }
    case kVstFileLoad:
    case kVstFileSave:
    case kVstMultipleFilesLoad: {
        const FileDialogKind kind = request.command == kVstFileSave          ? FileDialogKind::Save
                                    : request.command == kVstMultipleFilesLoad ? FileDialogKind::OpenSeveral
                                                                               : FileDialogKind::Open;
        chosen = dialogs->chooseFiles(kind, request.title, request.initialPath, request.wildcard(), paths);
        break;
    }
    default: logLine("openFileSelector:command:heing?"); return 0;
    }

    // The answer, written into the plug-in's record
    bool answered = false;
    if (!callPlugin(
            [&] {
                if (chosen && !paths.empty())
                    answered = fileReturns_.answer(*select, paths);
                else
                    fileReturns_.clear(*select);
            },
            &failure)) {
        logMessage(true, "sent a file selector that cannot be written");
        return 0;
    }
    return answered ? reinterpret_cast<std::intptr_t>(select) : 0;
}

std::intptr_t GizmolVST::closeFileSelector(void* fileSelect) {
    auto* select = static_cast<VstFileSelect*>(fileSelect);
    if (!select || EngineLock::isProcessingBlock()) return 0;
    std::string failure;
    if (!callPlugin([&] { fileReturns_.release(*select); }, &failure)) return 0;
    return reinterpret_cast<std::intptr_t>(select);
}

}  // namespace sarnox
