// The patchbay window: an OpenGL canvas that shows one group of the layout through the scene and edits it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/glcanvas.h>
#include <wx/timer.h>

#include "patchbay/PatchbayView.h"
#include "engine/GuiIdleListener.h"
#include "engine/TimerRectifier.h"
#include "factory/FactoryListener.h"

class wxCommandProcessor;
class wxMenu;

namespace sarnox {

class GLObject;
class Gizmol;
class Scene;

/// The canvas named "Patchbay" in the main window. What it needs of the
/// shell (title, modified mark, Edit menu, clipboard commands, the drawing
/// switch, hover texts) it asks the installed PatchbayShell. It owns the
/// scene and an explicit OpenGL context, made current only once the canvas
/// is on screen; the first frame with the drawing switch on and a group to
/// show sets OpenGL up
/// and builds the scene, every later setGroup rebuilds it at once.
///
/// Frames: a paint draws when the paint limiter ("/GL/maxFPS", 30 a second)
/// lets it and otherwise schedules one refresh for when it will; a redraw
/// request (patchbayRedrawRequested) is drawn at GUI idle and cleared only
/// once a frame was really drawn, never while a block is being processed; a
/// scene that became dirty without a paint (a module renamed in its editor)
/// is drawn at GUI idle too.
/// A 300 ms timer drives the blink and, with "/GL/timedRefresh" 1, a redraw.
///
/// Mouse and keys go to the scene (motion at most "/GL/maxMouseFPS" times a
/// second, the wheel zooms on every third event). When its command processor
/// is a PatchbayCommandProcessor the patchbay registers itself there, so the
/// link commands draw their cables here. Module types dragged from the palette
/// are placed by its PatchbayDropTarget.
///
/// A right click opens one of two context menus: with nothing selected the
/// background menu (every creatable type in folders, the clipboard entries,
/// the active group's grouping entries), otherwise the object menu (editing,
/// renaming, alignment, grouping, the polyphonic adapter and, rebuilt for the
/// last selected module at each opening, processing mode, MIDI learn and
/// tempo sync). The background menu follows the Factory's catalog as a
/// FactoryListener: a burst of changes is built once, at the next GUI idle or
/// when the menu opens. The actions live in PatchbayActions.cpp, the menus in
/// PatchbayMenus.cpp. GUI thread only.
class Patchbay : public wxGLCanvas, public PatchbayView, public GuiIdleListener, public FactoryListener {
public:
    /// Menu commands the patchbay handles itself. The toolkit takes item ids
    /// below 32767 only, so the editing and grouping commands count from 25000.
    enum : int {
        idCategoryFolder = 1,        ///< a top-level folder of the background menu
        idNestedFolder = 2,          ///< a folder inside a folder
        idPaletteFirst = 12000,      ///< + record position: create a module of that type
        idPaletteLast = 19000,       ///< entries past it are left out of the menu
        idLearnFirst = 20000,        ///< + linkable parameter: learn it from MIDI
        idLearnLast = 20500,
        idSyncFirst = 21000,         ///< + position in the selectable tempo sources
        idSyncLast = 21500,
        idProcess = 22000,           ///< processing modes 0, 1, 2
        idMute = 22001,
        idPassthrough = 22002,
        idRename = 25000,
        idDelete = 25001,
        idEditLast = 25005,          ///< 25002 to 25005 reach the edit handler and do nothing
        idLearnMenu = 25006,
        idSyncMenu = 25007,
        idUnSync = 25008,
        idProcessingMenu = 25009,
        idGroupSelection = 25010,    ///< "Group selected object(s)", and "New" in the background menu
        idSaveCurrentGroup = 25011,
        idGroupingMenu = 25012,
        idInsertFile = 25013,        ///< reserved: no entry sends it
        idSaveSelectedGroup = 25014,
        idSelectedGroupProperties = 25015,
        idCurrentGroupProperties = 25016,
        idSelectAll = 25017,
        idExpand = 25018,
        idParentGroup = 25019,
        idParameters = 25020,
        idAlignLeft = 25021,
        idAlignRight = 25022,
        idAlignTop = 25023,
        idAlignBottom = 25024,
        idCenterHorizontally = 25025,
        idCenterVertically = 25026,
        idDistributeHorizontally = 25027,
        idDistributeVertically = 25028,
        idAlignmentMenu = 25029,
        idPolyphonicAdapter = 25030,
        idHideAllWindows = 25031,
    };
    /// The refresh timer and the one-shot timer of a paint the limiter refused.
    enum : int { idRefreshTimer = 2001, idPaintRetryTimer = 2002 };

    Patchbay(wxWindow* parent, wxCommandProcessor* commands, const wxPoint& position, const wxSize& size);
    ~Patchbay() override;

    void setGroup(GizmolGroup* group) override;
    GizmolGroup* shownGroup() const override { return group_; }
    GizmolGroup* getGroup() const { return group_; }
    void refreshView() override { Refresh(); }
    /// Whether the scene has anything selected.
    bool hasSelection() const override;
    /// Whether the clipboard held text when it was last looked at (the shell
    /// has it looked at when one of its menus opens, when its window becomes
    /// active and after the program's own clipboard commands, not on every
    /// click or key).
    bool clipboardHasText() const override { return clipboardHasText_; }
    /// Tells the shell that the Edit menu's answers may have changed
    /// (PatchbayShell::editStateChanged).
    void updateEditMenus() override;
    /// Looks at the clipboard again, then updateEditMenus.
    void clipboardMayHaveChanged() override;
    void onGuiIdle() override;

    /// The scene (made by the constructor).
    Scene* getScene() const { return scene_.get(); }
    wxCommandProcessor* getCommandProcessor() const { return commands_; }
    /// Makes the drawn objects of the group shown anew.
    void rebuildScene();
    /// Draws one frame when it can (no block in progress, on screen, a
    /// context, a group); true when a frame was drawn.
    bool render(bool fromIdle);

    /// Whether the OpenGL set-up still waits for the first frame.
    bool isGlSetUpPending() const { return glSetUpPending_; }
    /// Whether the refresh timer redraws ("/GL/timedRefresh" is 1).
    bool isTimedRefresh() const { return timedRefresh_; }
    /// Frames drawn so far.
    long framesDrawn() const { return framesDrawn_; }
    /// The last mouse position the motion handler processed (window pixels).
    wxPoint lastMousePosition() const { return lastMouse_; }
    /// Wheel events counted towards the next zoom step.
    int wheelCount() const { return wheelCounter_; }

    // Event handlers (public so that tests can drive them with made events).
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onRightDown(wxMouseEvent& event);
    void onRightUp(wxMouseEvent& event);
    void onLeftDClick(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onMouseWheel(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onKeyUp(wxKeyEvent& event);
    void onTimer(wxTimerEvent& event);
    void onSelectAll(wxCommandEvent& event);

    // ---- Context menus (PatchbayMenus.cpp) ----

    /// Builds the background menu anew from the Factory's catalog (the
    /// preferences and a plug-in rescan call it).
    void rebuildPaletteMenu();
    /// A catalog change: the background menu is built again at the next GUI
    /// idle (or when it opens first), once for a whole burst.
    void entriesAdded(const std::vector<CatalogRecord>& records) override;
    void entriesRemoved(const std::vector<CatalogRecord>& records) override;
    /// Whether a catalog change waits for the background menu to be rebuilt.
    bool isPaletteMenuStale() const { return paletteMenuStale_; }
    /// How often the background menu was built (tests count bursts with it).
    int paletteMenuBuilds() const { return paletteMenuBuilds_; }

    /// Prepares the menu a right click at the window point opens (the
    /// background menu with nothing selected, else the object menu) and
    /// answers it; the point is where "New" and the palette entries place
    /// what they make. onRightUp pops it up; tests inspect it.
    wxMenu* prepareContextMenu(const wxPoint& where);
    wxMenu* getBackgroundMenu() const { return backgroundMenu_.get(); }
    wxMenu* getObjectMenu() const { return objectMenu_.get(); }
    /// The window point of the last menu opening.
    wxPoint menuPoint() const { return menuPoint_; }
    /// The owner ids of the tempo sources of the last sync submenu, by menu id.
    const std::map<int, std::string>& syncMenuSources() const { return syncMenuSources_; }

    // ---- Menu actions (PatchbayActions.cpp) ----

    void onPaletteMenu(wxCommandEvent& event);
    void onEditMenu(wxCommandEvent& event);
    void onGroupSelection(wxCommandEvent& event);
    void onCurrentGroupProperties(wxCommandEvent& event);
    void onSelectedGroupProperties(wxCommandEvent& event);
    void onExpand(wxCommandEvent& event);
    void onParentGroup(wxCommandEvent& event);
    void onParameters(wxCommandEvent& event);
    void onAlign(wxCommandEvent& event);
    void onProcessingMode(wxCommandEvent& event);
    void onControlFromMidi(wxCommandEvent& event);
    void onSyncTo(wxCommandEvent& event);
    void onPolyphonicAdapter(wxCommandEvent& event);
    void onHideAllWindows(wxCommandEvent& event);
    void onSaveCurrentGroup(wxCommandEvent& event);
    void onSaveSelectedGroup(wxCommandEvent& event);

    /// Saves the group as a group file chosen by the user (FileDialogs, in the
    /// groups library's folder) and offers it in the groups library. The file
    /// is written whole or not at all; the group stays where it is, and nothing
    /// enters the undo history. Nothing happens for no group.
    void saveGroupAs(GizmolGroup* group);
    /// The file name offered for a group: its name with path separators and
    /// ".." made harmless, followed by ".ggrp".
    static std::string groupFileName(const std::string& groupName);
    /// Whether making `module` follow the tempo source of `ownerId` would make
    /// it follow, directly or through the modules that follow it, its own tempo.
    static bool hasCircularSync(Gizmol* module, const std::string& ownerId);
    /// Hides every editor window of the group's modules, nested groups included.
    static void hideAllWindows(GizmolGroup* group);

private:
    void onPaintRetry(wxTimerEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    bool sceneNeedsFrame() const;

    // Menus (PatchbayMenus.cpp)
    std::unique_ptr<wxMenu> createBackgroundMenu();
    wxMenu* getCategoryMenu(const std::string& path);
    void createObjectMenu();
    void prepareBackgroundMenu();
    void prepareObjectMenu(const std::vector<GLObject*>& selection);
    void appendSyncMenu(Gizmol& module);
    void setEditEntries(wxMenu& menu, bool anySelected);

    // Actions (PatchbayActions.cpp)
    std::vector<GLObject*> selection() const;
    Gizmol* firstSelectedModule() const;
    /// The module of the one selected body, or null unless exactly one body is selected.
    Gizmol* onlySelectedModule() const;
    /// The scene point under the menu point.
    void menuPointInScene(double& x, double& y) const;
    void layoutChangedHere();

    wxCommandProcessor* commands_;
    std::unique_ptr<wxGLContext> context_;
    std::unique_ptr<Scene> scene_;
    GizmolGroup* group_ = nullptr;
    bool glSetUpPending_ = true;
    bool mouseCaptured_ = false;
    bool timedRefresh_ = false;
    bool clipboardHasText_ = false;
    int wheelCounter_ = 0;
    int tick_ = 0;
    long framesDrawn_ = 0;
    wxPoint lastMouse_{0, 0};
    std::unique_ptr<TimerRectifier> mouseLimiter_;
    std::unique_ptr<TimerRectifier> paintLimiter_;
    wxTimer refreshTimer_;
    wxTimer paintRetryTimer_;

    std::unique_ptr<wxMenu> backgroundMenu_;
    std::unique_ptr<wxMenu> objectMenu_;
    std::map<std::string, wxMenu*> categoryMenus_;
    /// The type id of each record position the background menu was built from.
    std::vector<std::string> paletteTypeIds_;
    std::map<int, std::string> syncMenuSources_;
    wxPoint menuPoint_{0, 0};
    bool paletteMenuStale_ = false;
    bool menuOpen_ = false;  // a context menu is up (its own modal loop runs)
    int paletteMenuBuilds_ = 0;
};

}  // namespace sarnox
