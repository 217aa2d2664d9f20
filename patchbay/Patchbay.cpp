// The patchbay window: frames, mouse and keys into the scene, and the Edit menu's answers.
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayDropTarget.h"

#include <GL/gl.h>

#include <cmath>

#include <wx/accel.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/menu.h>

#include "engine/Gizmol.h"
#include "engine/GuiIdleGenerator.h"
#include "factory/Factory.h"
#include "io/devices/DeviceCallbackState.h"
#include "patchbay/Body.h"
#include "patchbay/PatchbayCommandProcessor.h"
#include "patchbay/PatchbayShell.h"
#include "patchbay/Scene.h"
#include "platform/AppConfig.h"

namespace sarnox {

namespace {

// A double-buffered RGBA canvas with a 16-bit depth buffer; render swaps the buffers after each
// frame.
wxGLAttributes canvasAttributes() {
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
    return attributes;
}

/// A rate read from the configuration, at least one call a second.
double rateFrom(const char* key) { return static_cast<double>(std::max(1L, AppConfig::instance().readLong(key, 30))); }

}  // namespace

Patchbay::Patchbay(wxWindow* parent, wxCommandProcessor* commands, const wxPoint& position, const wxSize& size)
    : wxGLCanvas(parent, canvasAttributes(), wxID_ANY, position, size, wxWANTS_CHARS, "Patchbay"),
      commands_(commands),
      refreshTimer_(this, idRefreshTimer),
      paintRetryTimer_(this, idPaintRetryTimer) {
    // F2 sends idRename and Ctrl+A sends idSelectAll, the same ids the menus use, so the keys
    // reach the handlers bound below.
    wxAcceleratorEntry entries[] = {{wxACCEL_NORMAL, WXK_F2, idRename}, {wxACCEL_CTRL, 'A', idSelectAll}};
    SetAcceleratorTable(wxAcceleratorTable(2, entries));

    scene_ = std::make_unique<Scene>(commands, nullptr);
    scene_->setPatchbay(this);
    if (auto* processor = dynamic_cast<PatchbayCommandProcessor*>(commands)) processor->setPatchbay(this);

    Bind(wxEVT_PAINT, &Patchbay::onPaint, this);
    Bind(wxEVT_SIZE, &Patchbay::onSize, this);
    // An empty handler keeps the toolkit from erasing the background itself.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_LEFT_DOWN, &Patchbay::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &Patchbay::onLeftUp, this);
    Bind(wxEVT_RIGHT_DOWN, &Patchbay::onRightDown, this);
    Bind(wxEVT_RIGHT_UP, &Patchbay::onRightUp, this);
    // Middle-button presses and releases are taken here and go no further.
    Bind(wxEVT_MIDDLE_DOWN, [](wxMouseEvent&) {});
    Bind(wxEVT_MIDDLE_UP, [](wxMouseEvent&) {});
    Bind(wxEVT_LEFT_DCLICK, &Patchbay::onLeftDClick, this);
    Bind(wxEVT_MOTION, &Patchbay::onMotion, this);
    Bind(wxEVT_MOUSEWHEEL, &Patchbay::onMouseWheel, this);
    Bind(wxEVT_KEY_DOWN, &Patchbay::onKeyDown, this);
    Bind(wxEVT_KEY_UP, &Patchbay::onKeyUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &Patchbay::onCaptureLost, this);
    Bind(wxEVT_TIMER, &Patchbay::onTimer, this, idRefreshTimer);
    Bind(wxEVT_TIMER, &Patchbay::onPaintRetry, this, idPaintRetryTimer);
    Bind(wxEVT_MENU, &Patchbay::onSelectAll, this, idSelectAll);
    Bind(wxEVT_MENU, &Patchbay::onPaletteMenu, this, idPaletteFirst, idPaletteLast);
    Bind(wxEVT_MENU, &Patchbay::onControlFromMidi, this, idLearnFirst, idLearnLast);
    Bind(wxEVT_MENU, &Patchbay::onSyncTo, this, idSyncFirst, idSyncLast);
    // idUnSync lies outside the source range and is bound to the same handler separately.
    Bind(wxEVT_MENU, &Patchbay::onSyncTo, this, idUnSync);
    Bind(wxEVT_MENU, &Patchbay::onProcessingMode, this, idProcess, idPassthrough);
    // One binding covers idRename to idEditLast, idDelete included.
    Bind(wxEVT_MENU, &Patchbay::onEditMenu, this, idRename, idEditLast);
    Bind(wxEVT_MENU, &Patchbay::onGroupSelection, this, idGroupSelection);
    Bind(wxEVT_MENU, &Patchbay::onSaveCurrentGroup, this, idSaveCurrentGroup);
    Bind(wxEVT_MENU, &Patchbay::onSaveSelectedGroup, this, idSaveSelectedGroup);
    Bind(wxEVT_MENU, &Patchbay::onSelectedGroupProperties, this, idSelectedGroupProperties);
    Bind(wxEVT_MENU, &Patchbay::onCurrentGroupProperties, this, idCurrentGroupProperties);
    Bind(wxEVT_MENU, &Patchbay::onExpand, this, idExpand);
    Bind(wxEVT_MENU, &Patchbay::onParentGroup, this, idParentGroup);
    Bind(wxEVT_MENU, &Patchbay::onParameters, this, idParameters);
    Bind(wxEVT_MENU, &Patchbay::onAlign, this, idAlignLeft, idDistributeVertically);
    Bind(wxEVT_MENU, &Patchbay::onPolyphonicAdapter, this, idPolyphonicAdapter);
    Bind(wxEVT_MENU, &Patchbay::onHideAllWindows, this, idHideAllWindows);

    backgroundMenu_ = createBackgroundMenu();
    createObjectMenu();
    // The patchbay listens only when the Factory already exists; the destructor removes it the
    // same way.
    if (Factory* factory = Factory::existingInstance()) factory->addListener(this);

    SetDropTarget(new PatchbayDropTarget(this));  // the window owns it
    SetFocus();
    // One tick every 300 ms; onTimer flips the blink on each one.
    refreshTimer_.Start(300);
    const AppConfig& config = AppConfig::instance();
    // Only the exact value 1 turns timed redraws on.
    timedRefresh_ = config.readLong("/GL/timedRefresh", 0) == 1;
    paintLimiter_ = std::make_unique<TimerRectifier>(rateFrom("/GL/maxFPS"));
    mouseLimiter_ = std::make_unique<TimerRectifier>(rateFrom("/GL/maxMouseFPS"));
    GuiIdleGenerator::instance().addListener(this);
}

// Listeners are removed and timers stopped first, so no idle, catalog or timer call reaches a
// window being taken apart.
Patchbay::~Patchbay() {
    GuiIdleGenerator::instance().removeListener(this);
    if (Factory* factory = Factory::existingInstance()) factory->removeListener(this);
    refreshTimer_.Stop();
    paintRetryTimer_.Stop();
    // Releases the capture only when onLeftDown took it and it was not lost since.
    if (mouseCaptured_ && HasCapture()) ReleaseMouse();
    // The context is made current before the scene is destroyed, and only once OpenGL set-up has
    // run.
    if (context_ && !glSetUpPending_) SetCurrent(*context_);
    scene_.reset();
    categoryMenus_.clear();
    backgroundMenu_.reset();
    objectMenu_.reset();
    syncMenuSources_.clear();
    group_ = nullptr;
}

// ---- Group and scene ----

void Patchbay::setGroup(GizmolGroup* group) {
    group_ = group;
    // Before the first frame has set OpenGL up, only the reset happens; render builds the scene on
    // that frame.
    scene_->reset(group);
    if (!glSetUpPending_) rebuildScene();
    Refresh();
}

void Patchbay::rebuildScene() {
    if (!group_) return;
    // A scene still empty, as setGroup leaves it, is built without a second reset.
    if (!scene_->children().empty()) scene_->reset(group_);
    scene_->buildFromGroup();
}

// ---- Frames ----

bool Patchbay::render(bool fromIdle) {
    // Nothing is drawn while a block is being processed; the false answer keeps an idle request
    // pending.
    if (DeviceCallbackState::blockInProgress()) return false;
    if (fromIdle) wxClientDC dc(this);
    if (!IsShownOnScreen()) return false;
    // The context is made on the first attempt that finds the canvas on screen.
    if (!context_) context_ = std::make_unique<wxGLContext>(this);
    if (!context_->IsOK()) return false;
    SetCurrent(*context_);
    if (glSetUpPending_) {
        // Until the drawing switch is on and there is a group, set-up stays pending and every
        // frame is refused.
        if (!PatchbayShell::current().isDrawingEnabled() || !group_) return false;
        scene_->initGL();
        rebuildScene();
        glSetUpPending_ = false;
        // onSize skips the viewport while set-up is pending, so the first frame sets it from the
        // client size.
        const wxSize size = GetClientSize();
        scene_->resizeViewport(size.x, size.y);
    }
    scene_->drawFrame();
    glFlush();
    SwapBuffers();
    ++framesDrawn_;
    return true;
}

void Patchbay::onPaint(wxPaintEvent&) {
    // The paint context validates the update region whether or not a frame is drawn.
    wxPaintDC dc(this);
    // A refused paint starts the retry only when none is running, so a burst of refused paints
    // ends in one refresh; with a period of 1/30 s the retry waits ceil(33.3) + 1 = 35 ms.
    if (paintLimiter_->isDue()) {
        render(false);
        return;
    }
    // The window system does not repeat a refused paint: ask again once the period is over.
    if (!paintRetryTimer_.IsRunning())
        paintRetryTimer_.StartOnce(static_cast<int>(std::ceil(paintLimiter_->period() * 1000.0)) + 1);
}

// The refresh posts a new paint, which goes through the limiter again.
void Patchbay::onPaintRetry(wxTimerEvent&) { Refresh(); }

void Patchbay::onSize(wxSizeEvent& event) {
    // Skip lets the toolkit's own size handling run as well.
    event.Skip();
    if (glSetUpPending_ || !context_ || !IsShownOnScreen()) return;
    SetCurrent(*context_);
    const wxSize size = GetClientSize();
    scene_->resizeViewport(size.x, size.y);
    Refresh();
}

void Patchbay::onGuiIdle() {
    // Never while a menu is up: its modal loop runs idle time too.
    if (paletteMenuStale_ && !menuOpen_) rebuildPaletteMenu();
    // A scene changed from outside the patchbay (a module renamed in its
    // editor, say) is redrawn here, as is a request from the engine.
    const bool requested = patchbayRedrawRequested.load();
    if (!requested && !sceneNeedsFrame()) return;
    // The request stays until a frame was really drawn.
    if (render(true) && requested) patchbayRedrawRequested.store(false);
}

// Asks for an idle frame only when render could draw one, so idle time does not keep retrying
// frames of a canvas that is not set up.
bool Patchbay::sceneNeedsFrame() const {
    return !glSetUpPending_ && group_ && PatchbayShell::current().isDrawingEnabled() && scene_->isDirty();
}

void Patchbay::onTimer(wxTimerEvent&) {
    // Ticks 0, 1, 2, 3 give blink off, on, off, on: one full cycle every 600 ms.
    scene_->setBlink((tick_ & 1) != 0);
    ++tick_;
    if (timedRefresh_) Refresh();
}

// ---- Mouse ----

void Patchbay::onLeftDown(wxMouseEvent& event) {
    // Focus goes to the canvas so that the keys that follow reach the scene; the capture keeps the
    // drag's events coming when the mouse leaves the window.
    SetFocus();
    if (!HasCapture()) {
        CaptureMouse();
        mouseCaptured_ = true;
    }
    scene_->onMouse(event);
    Refresh();
    updateEditMenus();
}

void Patchbay::onLeftUp(wxMouseEvent& event) {
    if (mouseCaptured_) {
        if (HasCapture()) ReleaseMouse();
        mouseCaptured_ = false;
    }
    scene_->onMouse(event);
    Refresh();
    updateEditMenus();
}

// A lost capture must not be released on the next left up.
void Patchbay::onCaptureLost(wxMouseCaptureLostEvent&) { mouseCaptured_ = false; }

void Patchbay::onRightDown(wxMouseEvent& event) {
    // The highlight follows only the motion the mouse limiter let through:
    // it is brought to the pressed point first, so that the body selected
    // below, and the menu shown for it, are those under the mouse.
    scene_->onHover(event);
    scene_->onMouse(event);
    // With nothing selected after the click, the body under the mouse is selected, so the object
    // menu opens for it rather than the background menu.
    if (scene_->countSelected() == 0)
        if (Body* body = scene_->findHighlightedBody()) body->setSelected(true);
    Refresh();
    updateEditMenus();
}

void Patchbay::onRightUp(wxMouseEvent& event) {
    if (wxMenu* menu = prepareContextMenu(event.GetPosition())) {
        // PopupMenu runs its own loop until the menu closes; meanwhile onGuiIdle does not rebuild
        // the background menu.
        menuOpen_ = true;
        PopupMenu(menu, event.GetPosition());
        menuOpen_ = false;
    }
    Refresh();
    updateEditMenus();
}

void Patchbay::onLeftDClick(wxMouseEvent& event) { scene_->onMouse(event); }

void Patchbay::onMotion(wxMouseEvent& event) {
    // Motion the limiter refuses is dropped entirely, lastMouse_ included.
    if (!mouseLimiter_->isDue()) return;
    lastMouse_ = event.GetPosition();
    // With the left button down the motion drags, otherwise it only moves the highlight; either
    // way only a change redraws.
    const bool changed = event.LeftIsDown() ? scene_->onDrag(event) : scene_->onHover(event);
    if (changed) Refresh();
}

void Patchbay::onMouseWheel(wxMouseEvent& event) {
    // Counts 0 and 1 are only counted; the third event zooms and starts the count again.
    if (wheelCounter_ != 2) {
        ++wheelCounter_;
        return;
    }
    // Whole notches only: a finer wheel turns less than one delta and zooms by nothing.
    const int delta = event.GetWheelDelta();
    // E.g. rotation 240 with delta 120 gives 2 notches and zoomBy(0.2); rotation -120 gives -0.1;
    // rotation 60 gives 0.
    const int notches = delta > 0 ? event.GetWheelRotation() / delta : 0;
    scene_->zoomBy(static_cast<float>(notches) * 0.1f);
    Refresh();
    wheelCounter_ = 0;
}

// ---- Keys and menu commands ----

void Patchbay::onKeyDown(wxKeyEvent& event) {
    scene_->onKeyDown(event);
    Refresh();
    updateEditMenus();
    // Skip lets the key go on to further handling after the scene has had it.
    event.Skip();
}

void Patchbay::onKeyUp(wxKeyEvent& event) { event.Skip(); }

void Patchbay::onSelectAll(wxCommandEvent&) {
    scene_->selectAll();
    Refresh();
    updateEditMenus();
}

// ---- Edit menus ----

bool Patchbay::hasSelection() const { return scene_->countSelected() != 0; }

void Patchbay::updateEditMenus() { PatchbayShell::current().editStateChanged(); }

void Patchbay::clipboardMayHaveChanged() {
    bool hasText = false;
    if (wxTheClipboard->Open()) {
        // Only plain text is asked for here, and empty text counts as none; a clipboard that
        // cannot be opened counts as holding no text too.
        if (wxTheClipboard->IsSupported(wxDF_TEXT)) {
            wxTextDataObject text;
            hasText = wxTheClipboard->GetData(text) && !text.GetText().empty();
        }
        wxTheClipboard->Close();
    }
    clipboardHasText_ = hasText;
    updateEditMenus();
}

}  // namespace sarnox
