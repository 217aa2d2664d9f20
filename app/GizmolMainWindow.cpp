// GizmolMainWindow: frame, menus, toolbar, status bar, idle pumps and the file and processing commands.
#include "app/GizmolMainWindow.h"

#include "platform/WxText.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/accel.h>
#include <wx/cmdproc.h>
#include <wx/filehistory.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include "app/AppPaths.h"
#include "app/CatalogGUI.h"
#include "app/DrawingEnabled.h"
#include "app/GizmolApp.h"
#include "app/GizmolDocument.h"
#include "app/GizmolsTree.h"
#include "app/HideOnClose.h"
#include "app/MediaPoolGUI.h"
#include "app/WindowGeometry.h"
#include "app/WindowManagerState.h"
#include "app/WxParameterDialogs.h"
#include "editors/ParameterPoolGUI.h"
#include "engine/DeviceManager.h"
#include "engine/GizmolGroup.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/NonGuiIdleGenerator.h"
#include "engine/ProcessingStopRequest.h"
#include "engine/StaticDSP.h"
#include "io/devices/DeviceCallbackState.h"
#include "patchbay/ChangeGroupCommand.h"
#include "patchbay/CommandBase.h"
#include "patchbay/ClipboardCommandMaker.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayClipboardCommands.h"
#include "patchbay/PatchbayCommandProcessor.h"
#include "platform/AppConfig.h"
#include "platform/Log.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

/// A device callback that failed leaves the stop to the GUI thread; it stops the
/// way the processing switch does, so the window shows the switch off.
void stopProcessingOfTheMainWindow() {
    // The stop goes through the main window when there is one, so the toolbar switch and status
    // field show Stopped as with the switch. Without an app or window, the device manager is
    // stopped directly, and only if one was created.
    GizmolApp* app = gizmolApp();
    if (app && app->mainWindow()) app->mainWindow()->stopProcessingFromWindow();
    else if (DeviceManager* devices = DeviceManager::existingInstance()) devices->stop();
}

// Every tool bitmap is made square at this size. loadToolBitmap rescales to it, and its blank
// fallback clears 20 × 20 = 400 alpha bytes.
constexpr int toolBitmapSize = 20;
// Each tick of the idle timer runs GuiIdleGenerator::idle, which drives onGuiIdle, the status text
// and the focus return.
constexpr int idleTimerPeriodMs = 16;  // about 60 Hz

// Converts a wx string to a UTF-8 std::string for the std::string APIs here, such as the file
// history kept in the configuration.
std::string utf8(const wxString& text) { return text.utf8_string(); }

// True only for an existing regular file. A directory or a path stat cannot reach gives false, so
// callers report the file as not found or skip it.
bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

/// Appends ".gizmol" unless the path holds it somewhere.
std::string withLayoutExtension(std::string path) {
    // Example: "song" becomes "song.gizmol", while "song.gizmol" is returned unchanged.
    if (path.find(".gizmol") == std::string::npos) path += ".gizmol";
    return path;
}

}  // namespace

// Construction only binds handlers and makes the command processor, a nine-entry file history
// whose menu ids start at wxID_FILE1, and the two timers, which are not started yet. initialize()
// builds the menus, document, patchbay and tool frames.
GizmolMainWindow::GizmolMainWindow(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                                   const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style | wxNO_FULL_REPAINT_ON_RESIZE, "TopFrame"),
      commands_(std::make_unique<PatchbayCommandProcessor>()),
      fileHistory_(std::make_unique<wxFileHistory>(9, wxID_FILE1)),
      idleTimer_(this, idIdleTimer),
      refreshTimer_(this, idRefreshTimer) {
    // Every close, whether from the window manager, Quit or Alt+F4, goes through onClose, which
    // asks about unsaved changes.
    Bind(wxEVT_CLOSE_WINDOW, &GizmolMainWindow::onClose, this);
    Bind(wxEVT_MENU, &GizmolMainWindow::onOpen, this, wxID_OPEN);
    Bind(wxEVT_MENU, &GizmolMainWindow::onNew, this, wxID_NEW);
    Bind(wxEVT_MENU, &GizmolMainWindow::onSave, this, wxID_SAVE);
    Bind(wxEVT_MENU, &GizmolMainWindow::onSaveAs, this, wxID_SAVEAS);
    Bind(wxEVT_MENU, &GizmolMainWindow::onSetDefault, this, idSetDefault);
    Bind(wxEVT_MENU, &GizmolMainWindow::onQuit, this, wxID_EXIT);
    Bind(wxEVT_MENU, &GizmolMainWindow::onToggleProcessing, this, idToggleProcessing);
    Bind(wxEVT_MENU, &GizmolMainWindow::onToggleParameters, this, idParameters);
    Bind(wxEVT_MENU, &GizmolMainWindow::onToggleGroupManager, this, idGroupManager);
    Bind(wxEVT_MENU, &GizmolMainWindow::onTogglePalette, this, idPalette);
    Bind(wxEVT_MENU, &GizmolMainWindow::onParentGroup, this, idParentGroup);
    Bind(wxEVT_MENU, &GizmolMainWindow::onToggleMediaPool, this, idMediaPool);
    Bind(wxEVT_MENU, &GizmolMainWindow::onUndo, this, wxID_UNDO);
    Bind(wxEVT_MENU, &GizmolMainWindow::onRedo, this, wxID_REDO);
    // The id range wxID_FILE1..wxID_FILE9 matches the nine history entries; onRecentFile turns the
    // id back into an index.
    Bind(wxEVT_MENU, &GizmolMainWindow::onRecentFile, this, wxID_FILE1, wxID_FILE9);
    Bind(wxEVT_MENU, &GizmolMainWindow::onCut, this, wxID_CUT);
    Bind(wxEVT_MENU, &GizmolMainWindow::onCopy, this, wxID_COPY);
    Bind(wxEVT_MENU, &GizmolMainWindow::onPaste, this, wxID_PASTE);
    Bind(wxEVT_MENU, &GizmolMainWindow::onPreferences, this, wxID_PREFERENCES);
    Bind(wxEVT_MENU, &GizmolMainWindow::onScanPlugins, this, idScanPlugins);
    Bind(wxEVT_MENU, &GizmolMainWindow::onResetHistory, this, idResetHistory);
    Bind(wxEVT_MENU, &GizmolMainWindow::onHelpContents, this, wxID_HELP_CONTENTS);
    Bind(wxEVT_MENU, &GizmolMainWindow::onAbout, this, wxID_ABOUT);
    Bind(wxEVT_MENU, &GizmolMainWindow::onSkinAbout, this, idSkinAbout);
    Bind(wxEVT_MENU, &GizmolMainWindow::onVersionCheck, this, idVersionCheck);
    Bind(wxEVT_MENU, &GizmolMainWindow::onImport, this, idImport);
    Bind(wxEVT_TIMER, &GizmolMainWindow::onIdleTimer, this, idIdleTimer);
    Bind(wxEVT_TIMER, &GizmolMainWindow::onRefreshTimer, this, idRefreshTimer);
    // The clipboard may hold something new when a menu opens or the window comes to the front.
    Bind(wxEVT_MENU_OPEN, &GizmolMainWindow::onMenuOpen, this);
    Bind(wxEVT_ACTIVATE, &GizmolMainWindow::onActivate, this);
}

GizmolMainWindow::~GizmolMainWindow() {
    // Undoes the two installs made in initialize(), before the members they may refer to go away.
    PatchbayShell::uninstall(this);
    EditorShell::uninstall(this);
    // The timers stop first, so no tick reaches a window that is being torn down.
    stopTimers();
    // The listener is removed only if it is still registered, because onClose may already have
    // removed it.
    if (listening_) {
        GuiIdleGenerator::instance().removeListener(this);
        listening_ = false;
    }
    // The recent-file list is written to the configuration on every destruction of the window.
    saveFileHistory();
    if (document_) {
        // A window destroyed without its close sequence still lets go of its
        // layout in order; processing stops without touching the half-gone frame.
        document_->setStopProcessing(nullptr);
        // Removes the handler that initialize() installed for failing device callbacks, so it no
        // longer reaches this window.
        DeviceCallbackState::setStopProcessingHandler(nullptr);
        // The patchbay lets go of the layout's groups before the document deletes the layout.
        if (patchbay_) patchbay_->setGroup(nullptr);
        document_.reset();
    }
    // The app is told only while it still names this window as its main window.
    if (GizmolApp* app = gizmolApp(); app && app->mainWindow() == this) app->mainWindowClosed();
}

// Called from both onClose and the destructor; stopping a timer that does not run is harmless.
void GizmolMainWindow::stopTimers() {
    idleTimer_.Stop();
    refreshTimer_.Stop();
}

// ---- Construction ----

void GizmolMainWindow::createMenus() {
    // The menus become owned by the menu bar once SetMenuBar is called.
    auto* file = new wxMenu;
    file->Append(wxID_NEW, T("&New..."), T("Create a new gizmol layout"));
    file->Append(wxID_OPEN, T("&Open... \t"), T("Open a gizmol layout"));
    file->Append(idImport, T("&Import... \t"), T("Import a gizmol layout in current one"));
    file->Append(wxID_SAVE, T("&Save"), T("Save layout to file."));
    file->Append(wxID_SAVEAS, T("Save &As...\t"), T("Save layout to another file."));
    file->AppendSeparator();
    auto* recent = new wxMenu;
    file->Append(idRecentFiles, T("Recent files"), recent, T("AAA"));
    file->AppendSeparator();
    file->Append(wxID_EXIT, T("&Quit"), T("Quit Gizmol."));

    auto* edit = new wxMenu;
    edit->Append(wxID_UNDO, T("Undo"));
    edit->Append(wxID_REDO, T("Redo"));
    edit->AppendSeparator();
    edit->Append(wxID_CUT, T("Cu&t"));
    edit->Append(wxID_COPY, T("&Copy"));
    edit->Append(wxID_PASTE, T("&Paste"));
    edit->AppendSeparator();
    edit->Append(wxID_PREFERENCES, T("&Preferences"));
    edit->Append(idScanPlugins, T("&Scan plugins"));
    edit->Append(idResetHistory, T("&Reset history"));
    edit->Append(idSetDefault, T("&Set current patch as default"));

    auto* tools = new wxMenu;
    tools->Append(idMediaPool, T("&MediaPool"));
    tools->Append(idParameters, T("&Parameters"));
    tools->Append(idPalette, T("P&alette"));
    tools->Append(idGroupManager, T("&Group Manager"));

    auto* help = new wxMenu;
    help->Append(wxID_HELP_CONTENTS, T("&Content"));
    help->Append(idVersionCheck, T("&Latest version check"));
    help->AppendSeparator();
    help->Append(wxID_ABOUT, T("&About Sarnox Gizmol"));

    auto* bar = new wxMenuBar;
    bar->Append(file, T("&File"));
    bar->Append(edit, T("&Edit"));
    bar->Append(tools, T("&Tools"));
    bar->Append(help, T("&Help"));
    SetMenuBar(bar);

    // The submenu is handed to the file history before the entries are loaded, so each loaded
    // entry also appears in the Recent files menu.
    fileHistory_->UseMenu(recent);
    loadFileHistory();
}

wxBitmap GizmolMainWindow::loadToolBitmap(const std::string& fileName) const {
    // Tool images are looked up under images/ in the base directory.
    std::string path = basePath("images/" + fileName);
    wxImage image;
    // The file is checked first, so a missing image skips LoadFile and goes straight to the blank
    // fallback.
    if (fileExists(path)) {
        wxLogNull quiet;  // a broken image becomes a blank tool, not a box
        image.LoadFile(wx(path), wxBITMAP_TYPE_ANY);
    }
    // Whether the image is missing or broken, it becomes a fully transparent 20 × 20 tool, so the
    // toolbar keeps its layout and the path is logged.
    if (!image.IsOk()) {
        logLine("Toolbar image missing: " + path);
        image.Create(toolBitmapSize, toolBitmapSize);
        image.InitAlpha();
        std::fill(image.GetAlpha(), image.GetAlpha() + toolBitmapSize * toolBitmapSize, 0);
    } else if (image.GetWidth() != toolBitmapSize || image.GetHeight() != toolBitmapSize) {
        // Any other size is scaled to fit, for example 16 × 16 becomes 20 × 20.
        image.Rescale(toolBitmapSize, toolBitmapSize, wxIMAGE_QUALITY_HIGH);
    }
    return wxBitmap(image);
}

void GizmolMainWindow::createToolBar() {
    toolBar_ = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    toolBar_->SetMargins(3, 3);
    toolBar_->SetToolBitmapSize(wxSize(toolBitmapSize, toolBitmapSize));
    // Each tool gets no label; the short help serves as its tooltip and the long help goes to the
    // status bar.
    auto add = [this](int id, const char* image, const char* shortHelp, const char* longHelp) {
        toolBar_->AddTool(id, wxEmptyString, loadToolBitmap(image), wxNullBitmap, wxITEM_NORMAL, T(shortHelp),
                          T(longHelp));
    };
    add(wxID_NEW, "New.gif", "New", "Create a new gizmol layout");
    add(wxID_OPEN, "Open.gif", "Open", "Opens an existing gizmol layout");
    add(wxID_SAVE, "Save.gif", "Save", "Save the current gizmol layout");
    toolBar_->AddSeparator();
    add(wxID_UNDO, "Undo.gif", "Undo", "Undoes the last action");
    add(wxID_REDO, "Redo.gif", "Redo", "Redoes the last undone action");
    toolBar_->AddSeparator();
    // Both switch pictures are kept so that showProcessingState can swap them. The tool starts
    // with the off picture, matching processing_ being false.
    switchOff_ = loadToolBitmap("PowerSwitchOff.gif");
    switchOn_ = loadToolBitmap("PowerSwitchOn.gif");
    toolBar_->AddTool(idToggleProcessing, wxEmptyString, switchOff_, wxNullBitmap, wxITEM_NORMAL,
                      T("Toggles signal processing"), T("Activates / deactivates signal processing"));
    toolBar_->AddSeparator();
    add(idParentGroup, "Up.gif", "Parent group", "Go back to parent group");
    toolBar_->AddSeparator();
    add(idParameters, "Parameter.gif", "Parameter links", "Opens / Closes the parameter links window");
    add(idMediaPool, "Media.gif", "Media pool", "Opens / Closes the media pool");
    add(idPalette, "Palette.gif", "Palette", "Opens / Closes the palette");
    toolBar_->AddSeparator();
    add(wxID_HELP_CONTENTS, "Help.gif", "Help", "Browse the documentation");
    // The tool starts disabled, and updateParentGroupTool enables it once the shown group has a
    // parent.
    toolBar_->EnableTool(idParentGroup, false);
    // Realize must follow the last AddTool for the tools to be laid out and shown.
    toolBar_->Realize();
}

void GizmolMainWindow::setupAccelerators() {
    // Ctrl+Q and Alt+F4 both lead to onQuit and then to onClose, so each of them asks about
    // unsaved changes.
    wxAcceleratorEntry entries[] = {
        {wxACCEL_CTRL, 'P', idParameters},       {wxACCEL_CTRL, 'M', idMediaPool},
        {wxACCEL_CTRL, 'S', wxID_SAVE},          {wxACCEL_CTRL, 'N', wxID_NEW},
        {wxACCEL_CTRL, 'Q', wxID_EXIT},          {wxACCEL_CTRL, WXK_SPACE, idToggleProcessing},
        {wxACCEL_CTRL, 'G', idGroupManager},     {wxACCEL_CTRL, 'O', wxID_OPEN},
        {wxACCEL_NORMAL, WXK_F1, wxID_HELP_CONTENTS}, {wxACCEL_ALT, WXK_F4, wxID_EXIT},
        {wxACCEL_CTRL, 'Z', wxID_UNDO},          {wxACCEL_CTRL, 'Y', wxID_REDO},
        {wxACCEL_CTRL, 'B', idPalette},          {wxACCEL_CTRL, 'X', wxID_CUT},
        {wxACCEL_CTRL, 'C', wxID_COPY},          {wxACCEL_CTRL, 'V', wxID_PASTE},
    };
    // The count comes from the array, 16 entries, so adding an entry needs no second edit.
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(entries)), entries));
}

void GizmolMainWindow::initialize() {
    // The guard lets initialize() build the window only once, however often it is called.
    if (initialized_) return;
    initialized_ = true;

    // Menus and status bar
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    createMenus();
    wxStatusBar* status = CreateStatusBar(3, wxSTB_DEFAULT_STYLE);
    // Negative widths are proportions: the three fields share the width 2:1:3, so on 600 pixels
    // they get 200, 100 and 300.
    int widths[] = {-2, -1, -3};
    status->SetStatusWidths(3, widths);
    SetStatusText(T("Stopped"), stateField);

    // Document and patchbay
    document_ = std::make_unique<GizmolDocument>(commands_.get());
    // The document calls this hook before deleting a layout, so the switch goes off the same way
    // it does when clicked.
    document_->setStopProcessing([this] { stopProcessingFromWindow(); });
    DeviceCallbackState::setStopProcessingHandler(&stopProcessingOfTheMainWindow);
    // The default place starts at x 251, just right of the palette, which is placed at x 0 with
    // width 250.
    wxRect place(251, 0, 600, 500);
    // Each positive part of the root group's stored view overrides the default. Example: a view of
    // (0, 40, 800, 0) gives a place of (251, 40, 800, 500).
    if (GizmolGroup* root = document_->getRootGroup()) {
        Geometry view = root->getViewRect();
        if (view.x > 0) place.x = static_cast<int>(std::lround(view.x));
        if (view.y > 0) place.y = static_cast<int>(std::lround(view.y));
        if (view.w > 0) place.width = static_cast<int>(std::lround(view.w));
        if (view.h > 0) place.height = static_cast<int>(std::lround(view.h));
    }
    auto* patchbay = new Patchbay(this, commands_.get(), place.GetPosition(), place.GetSize());
    patchbay_ = patchbay;
    patchbayWindow_ = patchbay;
    // The minimum size keeps SetSizerAndFit below from shrinking the patchbay under its stored
    // size.
    patchbay->SetMinSize(place.GetSize());
    sizer->Add(patchbay, 1, wxEXPAND);
    // Only now can the document keep the patchbay in step, and the patchbay is given the root
    // group to show.
    document_->setPatchbay(patchbay_);
    patchbay_->setGroup(document_->getRootGroup());
    patchbayClipboard_ = std::make_unique<PatchbayClipboardCommands>();
    setClipboardCommands(patchbayClipboard_.get());
    PatchbayShell::install(this);
    EditorShell::install(this);

    // Tool frames
    long toolStyle = GizmolApp::getFrameStyle();
    // The parameter pool starts hidden and gets callbacks that restore and save its geometry. Its
    // close is then handed to closeByHiding.
    auto* parameters = new ParameterPoolGUI(
        this, toolStyle | wxNO_FULL_REPAINT_ON_RESIZE,
        {[](wxFrame& frame) { WindowGeometry::restore(frame); }, [](wxFrame& frame) { WindowGeometry::save(frame); }});
    parameters->Hide();
    closeByHiding(*parameters);
    WxParameterDialogs::installForPatchbay();
    // The group manager starts hidden; the palette is shown at once, at the left edge.
    auto* groups = new CatalogGUI(this, "Group Manager", wxDefaultPosition, wxSize(700, 600), toolStyle, "CatalogGUI");
    groups->Hide();
    palette_ = new GizmolsTree(this, "Palette", wxPoint(0, 70), wxSize(250, 425),
                               toolStyle | wxNO_FULL_REPAINT_ON_RESIZE, "Palette");
    palette_->Show();

    createToolBar();
    setupAccelerators();

    // Window icon (a missing picture leaves the toolkit's default)
    const std::string iconPath = basePath("images/gizmol.png");
    // Any missing or unreadable picture leaves the icon unset; wxLogNull keeps a decode error from
    // opening a box.
    if (fileExists(iconPath)) {
        wxLogNull quiet;
        wxImage picture(wx(iconPath), wxBITMAP_TYPE_PNG);
        if (picture.IsOk()) {
            wxIcon icon;
            icon.CopyFromBitmap(wxBitmap(picture));
            if (icon.IsOk()) SetIcon(icon);
        }
    }

    // Idle pumps
    cpuLimiter_ = std::make_unique<TimerRectifier>(2.0);
    statusLimiter_ = std::make_unique<TimerRectifier>(0.1);
    // From here on, GUI idle ticks reach onGuiIdle; listening_ records that for removal on close
    // or destruction.
    GuiIdleGenerator::instance().addListener(this);
    listening_ = true;

    // A non-zero /auto_process starts processing at startup, through the same handler as the
    // switch, using a dummy event.
    if (AppConfig::instance().readLong("/auto_process", 0) != 0 && !processing_) {
        wxCommandEvent none;
        onToggleProcessing(none);
    }

    SetSizerAndFit(sizer);

    // The rate is clamped to 5..30 Hz before the period is derived. Example: 10 Hz gives 100 ms, 3
    // becomes 5 and gives 200 ms, and 50 becomes 30 and gives 1000/30 = 33 ms.
    long rate = std::clamp(AppConfig::instance().readLong("/VST/Refresh", 10), 5L, 30L);
    logLine("VST Refresh in use:" + std::to_string(rate) + " Hz.");
    refreshPeriodMs_ = static_cast<int>(1000 / rate);
    refreshTimer_.Start(refreshPeriodMs_);
    idleTimer_.Start(idleTimerPeriodMs);
    patchbayWindow_->Refresh();
}

// ---- Title, status and idle ----

void GizmolMainWindow::updateTitle() {
    // Example: a modified file "a.gizmol" gives the title "Sarnox Gizmol [ a.gizmol ]*", and an
    // unnamed one shows "unnamed".
    std::string name = document_ ? document_->getFileName() : std::string();
    if (name.empty()) name = "unnamed";
    std::string title = "Sarnox Gizmol [ " + name + " ]";
    if (document_ && document_->isModified()) title += "*";
    SetTitle(wx(title));
}

// The text is only posted into statusSlot_ here. updateStatus shows it on a later GUI idle tick.
void GizmolMainWindow::setStatusMessage(const std::string& text) { statusSlot_.tryPost(text.c_str()); }

void GizmolMainWindow::updateCpuMeter() {
    DeviceManager* devices = DeviceManager::existingInstance();
    double load = devices ? devices->cpuLoad() : 0.0;
    // The load is read as a fraction and shown as a percentage: 0.1234 shows as "cpu: 12.34 %".
    SetStatusText(wxString::Format("cpu: %5.2f %%", load * 100.0), cpuField);
}

void GizmolMainWindow::updateStatus() {
    std::string text;
    // A posted message is shown and restarts the limiter, so it stays up until the limiter is due
    // again.
    if (statusSlot_.take(text)) {
        SetStatusText(wx(text), stateField);
        statusLimiter_->reset();
    }
    // Once the limiter is due, the field goes back to showing the processing state.
    if (statusLimiter_->isDue()) SetStatusText(processing_ ? T("Playing") : T("Stopped"), stateField);
}

void GizmolMainWindow::onGuiIdle() {
    // A pending stop request is taken once and stops processing. An empty reason stops silently;
    // any other reason is also shown in an error box.
    if (const char* reason = ProcessingStopRequest::take()) {
        stopProcessingFromWindow();
        if (reason[0]) UserNotifier::error(tr("Error"), reason);
    }
    // The meter is updated only while processing; stopping clears its field.
    if (processing_ && cpuLimiter_->isDue()) updateCpuMeter();
    updateStatus();
    returnKeysToPatchbay();
}

void GizmolMainWindow::returnKeysToPatchbay() {
    // The accelerators hear a key only through a window that holds the focus.
    // A dialog, or the progress of a command that disables every window while
    // it runs (cloning voices), can leave this window active with the focus
    // nowhere: Ctrl+Z and Ctrl+Y would then do nothing until a click. The
    // patchbay is the one window here that takes keys, so it gets them back,
    // whatever dialog came and went.
    if (!patchbayWindow_ || !IsActive() || !IsEnabled() || wxWindow::FindFocus()) return;
    if (patchbayWindow_->IsShownOnScreen() && patchbayWindow_->IsEnabled()) patchbayWindow_->SetFocus();
}

void GizmolMainWindow::onIdleTimer(wxTimerEvent&) { GuiIdleGenerator::instance().idle(); }

void GizmolMainWindow::onRefreshTimer(wxTimerEvent&) { NonGuiIdleGenerator::instance().idle(); }

void GizmolMainWindow::markShownGroupModified() {
    // With no shown group, the root group is marked instead; with neither, nothing is marked.
    GizmolGroup* shown = patchbay_ ? patchbay_->shownGroup() : nullptr;
    if (!shown && document_) shown = document_->getRootGroup();
    if (!shown) return;
    shown->setModified(true);
    // An edit that applies directly is not in the undo history: undoing an
    // earlier command must not make the layout look unmodified.
    CommandBase::noteLayoutChangedOutsideHistory();
    updateTitle();
}

void GizmolMainWindow::updateParentGroupTool() {
    GizmolGroup* shown = patchbay_ ? patchbay_->shownGroup() : nullptr;
    if (toolBar_) {
        // Enabled only when a group is shown and it has a parent, so the root group disables the
        // tool.
        toolBar_->EnableTool(idParentGroup, shown && shown->getParentGroup());
        toolBar_->Refresh();
    }
}

void GizmolMainWindow::shownGroupChanged() {
    updateParentGroupTool();
    updateTitle();
}

void GizmolMainWindow::editStateChanged() {
    wxMenuBar* bar = GetMenuBar();
    if (!bar || !patchbay_) return;
    const bool anySelected = patchbay_->hasSelection();
    auto enable = [bar](int id, bool on) {
        // Items missing from the bar are skipped, since Enable would assert on an unknown id.
        if (bar->FindItem(id)) bar->Enable(id, on);
    };
    enable(wxID_CUT, anySelected);
    enable(wxID_COPY, anySelected);
    // Paste depends on the clipboard's text, not on the selection.
    enable(wxID_PASTE, patchbay_->clipboardHasText());
}

// The flag is shared through the atomic drawingEnabled, so it is read and written without a lock.
bool GizmolMainWindow::isDrawingEnabled() const { return drawingEnabled.load(); }

void GizmolMainWindow::setDrawingEnabled(bool enabled) { drawingEnabled.store(enabled); }

void GizmolMainWindow::showHoverText(const std::string& text) {
    // Hover text goes to the help field, and only once a status bar exists.
    if (GetStatusBar()) SetStatusText(wx(text), helpField);
}

void GizmolMainWindow::gizmolTypePlaced(const std::string& typeId) {
    if (palette_) palette_->addToHistory(typeId);
}

long GizmolMainWindow::editorFrameStyle() const { return GizmolApp::getFrameStyle(); }

void GizmolMainWindow::onMenuOpen(wxMenuEvent& event) {
    // Skip lets the menu open as usual; the patchbay only refreshes what it knows about the
    // clipboard.
    event.Skip();
    if (patchbay_) patchbay_->clipboardMayHaveChanged();
}

void GizmolMainWindow::onActivate(wxActivateEvent& event) {
    event.Skip();
    if (event.GetActive() && patchbay_) patchbay_->clipboardMayHaveChanged();
}

void GizmolMainWindow::onParentGroup(wxCommandEvent&) {
    GizmolGroup* shown = patchbay_ ? patchbay_->shownGroup() : nullptr;
    // The root group has no parent, so nothing happens there.
    if (!shown || !shown->getParentGroup()) return;
    // With a real Patchbay the change goes through an undoable ChangeGroupCommand; otherwise the
    // group is switched directly, outside the undo history.
    if (auto* patchbay = dynamic_cast<Patchbay*>(patchbay_)) {
        commands_->Submit(new ChangeGroupCommand(*shown, *shown->getParentGroup(), patchbay), true);
    } else {
        patchbay_->setGroup(shown->getParentGroup());
        shownGroupChanged();
    }
}

// ---- Processing ----

void GizmolMainWindow::showProcessingState(bool on) {
    SetStatusText(on ? T("Playing") : T("Stopped"), stateField);
    if (toolBar_) {
        // The switch bitmap and the status text always change together here.
        toolBar_->SetToolNormalBitmap(idToggleProcessing, on ? switchOn_ : switchOff_);
        toolBar_->Refresh();
    }
}

void GizmolMainWindow::stopProcessingFromWindow() {
    // Does nothing while stopped, so the hooks, idle stop requests and closing can all call it
    // freely.
    if (!processing_) return;
    showProcessingState(false);
    // The app stops processing when it exists; otherwise the device manager is stopped directly,
    // if one exists.
    if (GizmolApp* app = gizmolApp()) app->stopProcessing();
    else if (DeviceManager* devices = DeviceManager::existingInstance()) devices->stop();
    // processing_ is cleared only after the stop call, and the CPU field is emptied because the
    // meter no longer updates.
    processing_ = false;
    SetStatusText(wxEmptyString, cpuField);
}

void GizmolMainWindow::onToggleProcessing(wxCommandEvent&) {
    if (processing_) {
        stopProcessingFromWindow();
        return;
    }
    GizmolApp* app = gizmolApp();
    if (!app) return;
    // The switch shows on before starting is tried, and reverts if the start fails.
    showProcessingState(true);
    if (!app->startProcessing()) {
        // Nothing drives the blocks: the reason was shown; the switch stays off.
        showProcessingState(false);
        return;
    }
    // processing_ becomes true only after a successful start.
    processing_ = true;
}

// ---- Files ----

bool GizmolMainWindow::querySaveChanges() {
    // Nothing to ask without a document, a root group or changes: the caller may go on.
    if (!document_ || !document_->getRootGroup() || !document_->isModified()) return true;
    std::string name = document_->getFileName();
    bool unnamed = name.empty();
    if (unnamed) name = "<Unnamed>";
    wxMessageDialog box(this, T("Save changes to ") + wx(name), T("Sarnox Gizmol"),
                        wxYES_NO | wxCANCEL | wxICON_QUESTION);
    int answer = box.ShowModal();
    if (answer == wxID_CANCEL) return false;
    // Yes saves, through the Save As dialog while unnamed. A failed or cancelled save returns
    // false, so the caller stops.
    if (answer == wxID_YES) return unnamed ? saveAs() : save();
    // No: the caller goes on to replace or drop the layout. The changes stay
    // marked until then, so a layout kept after all (a file that cannot be
    // opened) still asks before its changes are lost.
    return true;
}

// Collects the top-level children other than the named tool frames and the patchbay. They are held
// by weak references, so a frame destroyed in the meantime reads as null.
std::vector<wxWeakRef<wxWindow>> GizmolMainWindow::framesOfTheLayout() {
    std::vector<wxWeakRef<wxWindow>> frames;
    for (wxWindow* child : GetChildren()) {
        const wxString name = child->GetName();
        if (name == "ParameterPoolGUI" || name == "MediaPool" || name == "Palette" || name == "CatalogGUI" ||
            name == "Patchbay" || !child->IsTopLevel())
            continue;
        frames.emplace_back(child);
    }
    return frames;
}

void GizmolMainWindow::closeFrames(const std::vector<wxWeakRef<wxWindow>>& frames) {
    // A module's editor may have gone with its module.
    for (const wxWeakRef<wxWindow>& frame : frames) {
        if (!frame) continue;
        // The frame's children are destroyed before it is asked to close.
        frame->DestroyChildren();
        frame->Close();
    }
}

void GizmolMainWindow::closeToolWindows() {
    // The document is emptied first, and only then are the layout's frames closed.
    document_->newLayout();
    closeFrames(framesOfTheLayout());
}

bool GizmolMainWindow::openFile(const std::string& path) {
    // Processing stops before the file is checked or any layout is swapped.
    stopProcessingFromWindow();
    if (!fileExists(path)) {
        wxMessageDialog box(this, T("The file specified cannot be found"), T("File not found"), wxOK | wxICON_ERROR);
        box.ShowModal();
        return false;
    }
    // The windows of the layout open now close once the new layout took its
    // place; the new layout's own editors stay open.
    const std::vector<wxWeakRef<wxWindow>> oldFrames = framesOfTheLayout();
    if (!document_->openLayout(path, true)) {
        // The document reported the file and kept its layout (or, when the
        // file changed while it was read, started an empty one).
        if (!patchbay_->shownGroup()) patchbay_->setGroup(document_->getRootGroup());
        updateParentGroupTool();
        updateTitle();
        return false;
    }
    closeFrames(oldFrames);
    // Only a file that was opened joins the recent-file list.
    fileHistory_->AddFileToHistory(wx(path));
    patchbay_->setGroup(document_->getRootGroup());
    updateParentGroupTool();
    updateTitle();
    return true;
}

void GizmolMainWindow::onOpen(wxCommandEvent&) {
    if (!querySaveChanges()) return;
    std::string path;
    // selectFile fills path, and only a confirmed choice is opened.
    if (gizmolApp() && gizmolApp()->selectFile(FileKind::Layout, FileMode::Open, path, "New Document"))
        openFile(path);
}

void GizmolMainWindow::onRecentFile(wxCommandEvent& event) {
    if (!querySaveChanges()) return;
    // Example: wxID_FILE3 gives index 2. An index past the current history count is ignored.
    std::size_t index = static_cast<std::size_t>(event.GetId() - wxID_FILE1);
    if (index >= fileHistory_->GetCount()) return;
    openFile(utf8(fileHistory_->GetHistoryFile(index)));
}

void GizmolMainWindow::onNew(wxCommandEvent&) {
    if (!querySaveChanges()) return;
    // Order: stop processing, clear the undo history, empty the layout and close its frames, then
    // load the default layout or start an empty one.
    stopProcessingFromWindow();
    commands_->ClearCommands();
    closeToolWindows();
    std::string defaultLayout = basePath("layouts/default.gizmol");
    // The default layout is loaded without taking its name. If it cannot be read, the empty layout
    // made by closeToolWindows stays.
    if (fileExists(defaultLayout)) document_->openLayout(defaultLayout, false);
    else document_->newLayout();
    // A freshly loaded default counts as unchanged, so the title shows no star.
    document_->getRootGroup()->setModified(false);
    patchbay_->setGroup(document_->getRootGroup());
    // The patchbay sets its view up again for the new layout.
    wxSizeEvent resized(patchbayWindow_->GetSize(), patchbayWindow_->GetId());
    resized.SetEventObject(patchbayWindow_);
    patchbayWindow_->GetEventHandler()->ProcessEvent(resized);
    patchbayWindow_->Refresh();
    // Drawing is turned back on for the new layout.
    drawingEnabled.store(true, std::memory_order_relaxed);
    updateParentGroupTool();
    updateTitle();
}

bool GizmolMainWindow::confirmOverwrite(const std::string& path) {
    // A new path needs no confirmation; an existing one must be confirmed with Yes.
    if (!fileExists(path)) return true;
    wxMessageDialog box(this, T("File exists. Overwrite?"), T("Save as..."), wxYES_NO | wxICON_QUESTION);
    return box.ShowModal() == wxID_YES;
}

bool GizmolMainWindow::saveTo(const std::string& path) {
    // The title is refreshed on failure too, because the document sets the modified flag again
    // then.
    if (!document_->saveLayout(path, true)) {
        updateTitle();
        return false;
    }
    // Only a file that was written joins the recent-file list; the document remembers it as its
    // file name.
    fileHistory_->AddFileToHistory(wx(path));
    updateTitle();
    return true;
}

bool GizmolMainWindow::save() {
    std::string path = document_->getFileName();
    // While unnamed, Save behaves like Save As and proposes the shown group's name, or "Unnamed",
    // plus ".gizmol".
    if (path.empty()) {
        GizmolGroup* shown = patchbay_ ? patchbay_->shownGroup() : nullptr;
        std::string name = shown && !shown->getName().empty() ? shown->getName() : std::string("Unnamed");
        if (!gizmolApp() || !gizmolApp()->selectFile(FileKind::Layout, FileMode::Save, path, name + ".gizmol"))
            return false;
        path = withLayoutExtension(path);
        // A name chosen here may be taken, as in Save As.
        if (!confirmOverwrite(path)) return false;
    }
    return saveTo(path);
}

bool GizmolMainWindow::saveAs() {
    if (!patchbay_) return false;
    // The current file name is proposed; an unnamed layout gets a proposal built the same way as
    // in save().
    std::string name = document_->getFileName();
    if (name.empty()) {
        GizmolGroup* shown = patchbay_->shownGroup();
        name = (shown && !shown->getName().empty() ? shown->getName() : std::string("Unnamed")) + ".gizmol";
    }
    std::string path;
    if (!gizmolApp() || !gizmolApp()->selectFile(FileKind::Layout, FileMode::Save, path, name)) return false;
    path = withLayoutExtension(path);
    if (!confirmOverwrite(path)) return false;
    return saveTo(path);
}

// The command is handled whether or not anything was written: a skipped
// command would travel on to the next handler of the key, menu or tool and
// ask again.
void GizmolMainWindow::onSave(wxCommandEvent&) { save(); }

void GizmolMainWindow::onSaveAs(wxCommandEvent&) { saveAs(); }

void GizmolMainWindow::onSetDefault(wxCommandEvent&) {
    if (!patchbay_) return;
    // Another file was written: the layout's own file still lacks the changes.
    bool wasModified = document_->isModified();
    document_->saveLayout(basePath("layouts/default.gizmol"), false);
    if (wasModified) document_->getRootGroup()->setModified(true);
}

void GizmolMainWindow::onUndo(wxCommandEvent&) {
    // Undo runs only when there is something to undo; the title follows, since undoing changes the
    // modified state.
    if (commands_->CanUndo()) commands_->Undo();
    updateTitle();
}

void GizmolMainWindow::onRedo(wxCommandEvent&) {
    commands_->Redo();
    updateTitle();
}

// ---- Clipboard ----

void GizmolMainWindow::submitClipboardCommand(wxCommand* command) {
    // A null command with no clipboard_ reports that it is not available; a null command from an
    // existing maker is dropped silently.
    if (command) commands_->Submit(command, true);
    else if (!clipboard_) SetStatusText(T("Not available in this build"), helpField);
}

void GizmolMainWindow::onCut(wxCommandEvent&) {
    if (!patchbay_) return;
    submitClipboardCommand(clipboard_ ? clipboard_->makeCutOrCopy(*patchbay_, ClipboardCommandMaker::Mode::Cut,
                                                                  T("Cut Selection"))
                                      : nullptr);
    // Cut sets the paste count to 0, Copy sets it to 1, and each paste adds one.
    patchbay_->setPasteCount(0);
    patchbay_->clipboardMayHaveChanged();
    updateTitle();
}

void GizmolMainWindow::onCopy(wxCommandEvent&) {
    if (!patchbay_) return;
    submitClipboardCommand(clipboard_ ? clipboard_->makeCutOrCopy(*patchbay_, ClipboardCommandMaker::Mode::Copy,
                                                                  T("Copy Selection"))
                                      : nullptr);
    patchbay_->setPasteCount(1);
    patchbay_->clipboardMayHaveChanged();
    updateTitle();
}

void GizmolMainWindow::onPaste(wxCommandEvent&) {
    if (!patchbay_) return;
    submitClipboardCommand(clipboard_ ? clipboard_->makePaste(*patchbay_) : nullptr);
    // The count moves on whatever the paste did.
    patchbay_->setPasteCount(patchbay_->getPasteCount() + 1);
    // The edit menu is refreshed after the paste, since the selection may have changed.
    patchbay_->updateEditMenus();
    updateTitle();
}

void GizmolMainWindow::onToggleMediaPool(wxCommandEvent&) {
    // The pool is found by its window name. An existing one is toggled, and it is raised when
    // shown.
    if (wxWindow* pool = FindWindowByName("MediaPool", this)) {
        if (pool->IsShown()) {
            pool->Hide();
        } else {
            pool->Show();
            pool->Raise();
        }
        return;
    }
    // The first use creates the pool under the name "MediaPool", which framesOfTheLayout leaves
    // out, so opening or emptying a layout does not close it.
    auto* pool = new MediaPoolGUI(this, T("Media Pool"), wxDefaultPosition, wxDefaultSize, GizmolApp::getFrameStyle(),
                                  "MediaPool");
    // The layout saves the pool: the user's additions and removals are edits.
    pool->setPoolEdited([this] { markShownGroupModified(); });
    pool->Show();
}

// ---- Closing ----

void GizmolMainWindow::onQuit(wxCommandEvent&) { Close(false); }

void GizmolMainWindow::saveSettings() {
    AppConfig& config = AppConfig::instance();
    const WindowManagerState shown = WindowManagerState::of(*this);
    // The geometry is saved only for a normal window; a maximized one stores just its flag, and a
    // minimized one keeps the geometry saved before.
    if (shown.maximized) {
        config.writeBool("/MainWindow/Maximized", true);
    } else {
        config.writeBool("/MainWindow/Maximized", false);
        if (!shown.minimized) WindowGeometry::save(*this);
    }
    // Stores hiddenModeCode while StaticDSP::hiddenMode is set, else 1.
    config.writeLong("/DSP/WhatIsIt", StaticDSP::hiddenMode ? StaticDSP::hiddenModeCode : 1);
}

void GizmolMainWindow::onClose(wxCloseEvent& event) {
    // A cancelled question vetoes the close when it can; a close that cannot be vetoed goes on,
    // and the changes are lost.
    if (!querySaveChanges()) {
        if (event.CanVeto()) {
            event.Veto();
            return;
        }
    }
    // Timers and the idle listener stop first, so no tick runs during teardown.
    if (listening_) {
        GuiIdleGenerator::instance().removeListener(this);
        listening_ = false;
    }
    stopTimers();
    saveSettings();
    Hide();
    // The window stops through its own switch, and the app is then told to stop as well.
    stopProcessingFromWindow();
    if (GizmolApp* app = gizmolApp()) app->stopProcessing();
    // The patchbay drops its groups before the document and its layout go, so the destructor finds
    // document_ empty.
    if (patchbay_) patchbay_->setGroup(nullptr);
    document_.reset();
    Destroy();
}

// ---- File history in the configuration ----

void GizmolMainWindow::loadFileHistory() {
    AppConfig& config = AppConfig::instance();
    // Entries are read from file9 down to file1. Each new entry goes to the top, so file1 ends up
    // first again.
    for (int i = 9; i >= 1; --i) {
        std::string file = config.readString("/RecentFiles/file" + std::to_string(i), "");
        if (!file.empty()) fileHistory_->AddFileToHistory(wx(file));
    }
}

void GizmolMainWindow::saveFileHistory() {
    AppConfig& config = AppConfig::instance();
    // The group is cleared first, so entries from a longer earlier list do not remain. Entry i is
    // written as file(i+1).
    config.deleteGroup("/RecentFiles");
    for (std::size_t i = 0; i < fileHistory_->GetCount(); ++i)
        config.writeString("/RecentFiles/file" + std::to_string(i + 1), utf8(fileHistory_->GetHistoryFile(i)));
}

}  // namespace sarnox
