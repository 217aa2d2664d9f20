// GizmolApp: start-up and shut-down of the whole program, and the shell's shared services.
//
// Implementation notes: start-up runs in a fixed order because later steps use
// what earlier ones made (the log before anything logs, the base directory
// before the splash and the DTDs, the DSP settings before the devices, the XML
// parser before the factory reads its caches, the factory before the document
// reads the default layout). Shut-down takes things down in reverse, after the
// main window's close sequence has stopped processing and deleted the layout.
#include "app/GizmolApp.h"

#include "platform/WxText.h"

#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <wx/cmdline.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dirdlg.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/splash.h>
#include <wx/tipdlg.h>

#include "app/AppPaths.h"
#include "app/CrashReporter.h"
#include "app/FileAssociation.h"
#include "app/GizmolDocument.h"
#include "app/GizmolMainWindow.h"
#include "app/GroupConfigDialogAsker.h"
#include "app/WindowGeometry.h"
#include "app/WxFileDialogs.h"
#include "app/WxUserNotifier.h"
#include "editors/EditorFactory.h"
#include "editors/OwnEditors.h"
#include "engine/DeviceManager.h"
#include "engine/GizmolGroup.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/MessageServer.h"
#include "engine/NameChangeRegistry.h"
#include "engine/NonGuiIdleGenerator.h"
#include "engine/StaticDSP.h"
#include "factory/Factory.h"
#include "patchbay/ClipboardData.h"
#include "factory/XmlPlatform.h"
#include "io/devices/RewireManager.h"
#include "io/devices/SystemMidiPortTable.h"
#include "io/audiofile/Streamer.h"
#include "io/mediapool/MediaPool.h"
#include "patchbay/PatchbayView.h"
#include "patchbay/Skin.h"
#include "platform/AppConfig.h"
#include "platform/FileDialogs.h"
#include "platform/GuiThread.h"
#include "platform/Log.h"
#include "platform/MidiSystem.h"
#include "platform/StatusText.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

const std::string dashLine(79, '-');
constexpr const char* supportAddress = "support@sarnox.example";

void makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    ::mkdir(path.c_str(), 0755);
}

/// Logs the audio-file library's version and the formats it reads.
void logAudioFileTypes() {
    char version[1024] = {};
    sf_command(nullptr, SFC_GET_LIB_VERSION, version, sizeof version - 1);
    logLine(std::string("Using ") + version + " supporting these file types:");
}

}  // namespace

GizmolApp* gizmolApp() { return dynamic_cast<GizmolApp*>(wxApp::GetInstance()); }

GizmolApp::GizmolApp() {
    SetAppName("Gizmol");
    SetExitOnFrameDelete(true);
}

GizmolApp::~GizmolApp() = default;

long GizmolApp::getFrameStyle() {
    long style = wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR;
    if (AppConfig::instance().readLong("/float_on_parent", 0) == 1) style |= wxFRAME_FLOAT_ON_PARENT;
    return style;
}

long GizmolApp::mainWindowStyle() { return wxDEFAULT_FRAME_STYLE; }

// ---- Start-up ----

void GizmolApp::chooseBaseDirectory() {
    AppConfig& config = AppConfig::instance();
    std::string base = config.readString("/base_dir", "");
    if (base.empty()) {
        wxDirDialog dialog(nullptr, T("Select your 'gizmol' base directory"), wxEmptyString, 0);
        if (dialog.ShowModal() == wxID_OK) base = dialog.GetPath().utf8_string();
        if (!base.empty()) {
            config.writeString("/base_dir", base);
            config.flush();
        } else {
            // Never run without a base directory: this run uses one in the
            // data folder, filled from the program's own data where they are
            // at hand; it is forgotten at exit, so the question comes again
            // at the next start.
            base = fallbackBaseDirectory();
            makeFolders(base + "/layouts");
            namespace fs = std::filesystem;
            std::error_code ignored;
            fs::copy(GIZMOL_DATA_DIR, base, fs::copy_options::recursive | fs::copy_options::skip_existing, ignored);
            config.writeString("/base_dir", base);
            baseDirectoryIsFallback_ = true;
            logLine("No base directory chosen; using " + base + " for this run");
        }
    }
    logLine("Base directory: " + baseDirectory());
}

void GizmolApp::writeLogHeader(const LogFile& log) {
    logLine(std::string(versionText) + " log file");
    logLine(dashLine);
    if (!log.path().empty() && log.path() != "./gizmol.log") logLine("Log file: " + log.path());
}

void GizmolApp::showSplash() {
    std::string path = basePath("splash.png");
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return;
    wxImage image;
    {
        wxLogNull quiet;
        if (!image.LoadFile(wx(path), wxBITMAP_TYPE_PNG)) return;
    }
    wxBitmap bitmap(image);
    {
        // The version goes onto the picture before it is shown.
        wxMemoryDC dc(bitmap);
        dc.SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
        dc.SetTextForeground(*wxWHITE);
        wxString text = T(versionText);
        wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, bitmap.GetWidth() - extent.x - 10, bitmap.GetHeight() - extent.y - 10);
    }
    splash_ = new wxSplashScreen(bitmap, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_NO_TIMEOUT, 0, nullptr, wxID_ANY,
                                 wxDefaultPosition, wxDefaultSize, wxSIMPLE_BORDER);
}

void GizmolApp::startEngine() {
    // 1-2. Configuration and file association
    AppConfig::instance();
    FileAssociation(xdgDataHome(), FileAssociation::currentExecutable()).update();

    // 3-4. Log
    log_.open(".");
    installCrashReporter();
    writeLogHeader(log_);

    notifier_ = std::make_unique<WxUserNotifier>();
    UserNotifier::install(notifier_.get());
    fileDialogs_ = std::make_unique<WxFileDialogs>();
    FileDialogs::install(fileDialogs_.get());
    GroupPropertiesAsker::install(&groupPropertiesAsker_);
    PolyphonyAsker::install(&polyphonyAsker_);
    GuiThread::markCurrent();

    // 5. Idle broadcasters, and the editors modules open
    GuiIdleGenerator::instance();
    NonGuiIdleGenerator::instance();
    GizmolEditorFactory::install(&EditorFactory::instance());
    registerOwnEditors(EditorFactory::instance());

    // 6-9. Base directory, images, splash
    chooseBaseDirectory();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF)) wxImage::AddHandler(new wxGIFHandler);
    showSplash();
    Yield(true);

    // 10. The patchbay's skin
    Skin::instance().load("default");

    // 11-13. DSP settings
    AppConfig& config = AppConfig::instance();
    long sampleRate = config.readLong("/DSP/SampleRate", 44100);
    long bufferSize = config.readLong("/DSP/BufferSize", 256);
    long fftSize = config.readLong("/DSP/FFTSize", 512);
    long fftOverlap = config.readLong("/DSP/FFTOverlap", 2);
    long whatIsIt = config.readLong("/DSP/WhatIsIt", 1);
    long vstDebug = config.readLong("/VST/Debug", 2);
    if (vstDebug == 1) logLine("VST Plugin debugging turned on, THIS MIGHT slow down Gizmol!");
    StaticDSP::init(static_cast<int>(sampleRate), static_cast<int>(bufferSize), static_cast<int>(whatIsIt),
                    static_cast<int>(fftSize), static_cast<int>(fftOverlap), static_cast<int>(vstDebug));
    logLine(dashLine);

    // 14. Audio files and the media pool
    logAudioFileTypes();
    MediaPool::instance().fileDialogWildcard();  // completes the list of file types
    Streamer::instance();  // the streaming thread
    logLine(dashLine);

    // 15. Devices. MIDI ports come from the ALSA sequencer unless "/MIDI/API" is "JACK".
    const MidiApi midiApi = MidiSystem::apiFromName(config.readString("/MIDI/API", "ALSA"));
    MidiSystem::setApi(midiApi);
    logLine(std::string("MIDI ports through ") + (midiApi == MidiApi::JackMidi ? "JACK" : "the ALSA sequencer"));
    DeviceManager::instance().setMidiPortTable(std::make_unique<SystemMidiPortTable>());
    DeviceManager::instance().init();
    // The mixer host looks for its library in the base folder.
    RewireManager::instance().setLibraryFolder(baseDirectory());
    RewireManager::instance().start();

    // 17-18. XML parser and the module factory
    XmlPlatform::initialize();
    engineUp_ = true;
    Factory::instance();

    // 19.
    logLine(dashLine);
    logLine("Opening Main Window");
}

bool GizmolApp::openMainWindow() {
    bool maximized = AppConfig::instance().readBool("/MainWindow/Maximized", false);
    try {
        mainWindow_ = new GizmolMainWindow(nullptr, wxID_ANY, T(versionText), wxPoint(260, 0), wxDefaultSize,
                                           mainWindowStyle());
        SetTopWindow(mainWindow_);
        StatusText::install([this](const std::string& text) {
            if (mainWindow_) mainWindow_->setStatusMessage(text);
        });
        mainWindow_->initialize();
        // The saved place comes after the content: initialize fits the frame
        // to the patchbay, which would undo a size given before.
        WindowGeometry::restore(*mainWindow_);
        if (maximized) mainWindow_->Maximize(true);
        mainWindow_->updateTitle();
        mainWindow_->Show(true);
        if (splash_) {
            splash_->Destroy();
            splash_ = nullptr;
        }
        parseCommandLine();
        showTipOfTheDay();
    } catch (const std::exception& error) {
        logLine(std::string("Major Application fault! ") + error.what());
        wxMessageBox(wx(error.what()), T("Major Application fault!"), wxOK | wxICON_ERROR);
    } catch (...) {
        logLine("unknown exception in GizmolMainWindow!");
        wxMessageBox(T("Please send your Gizmol.log to ") + supportAddress, T("Major Application fault!"),
                     wxOK | wxICON_ERROR);
    }
    if (splash_) {
        splash_->Destroy();
        splash_ = nullptr;
    }
    // The program runs on with whatever part of the main window was built, but
    // it must be visible, or nothing could ever end the program.
    if (mainWindow_ && !mainWindow_->IsShown()) mainWindow_->Show(true);
    return mainWindow_ != nullptr;
}

void GizmolApp::showTipOfTheDay() {
    AppConfig& config = AppConfig::instance();
    if (config.readLong("/show_tips", 1) != 1) return;
    std::string tips = basePath("tips.txt");
    struct stat info {};
    if (::stat(tips.c_str(), &info) != 0) return;
    std::unique_ptr<wxTipProvider> provider(
        wxCreateFileTipProvider(wx(tips), static_cast<size_t>(config.readLong("/last_tip", 0))));
    if (!wxShowTip(mainWindow_, provider.get(), true)) config.writeLong("/show_tips", 0);
    config.writeLong("/last_tip", static_cast<long>(provider->GetCurrentTip()));
}

bool GizmolApp::OnInit() {
    try {
        startEngine();
    } catch (const std::exception& error) {
        logLine(std::string("Gizmol could not start: ") + error.what());
        wxMessageBox(wx(error.what()), T("Gizmol could not start"), wxOK | wxICON_ERROR);
        shutDown();
        return false;
    } catch (...) {
        logLine("Gizmol could not start: unknown failure");
        wxMessageBox(T("Please send your Gizmol.log to ") + supportAddress, T("Gizmol could not start"),
                     wxOK | wxICON_ERROR);
        shutDown();
        return false;
    }
    // A terminal's Ctrl+C and the session's end close the main window the
    // usual way (the handler runs from the event loop, not in the signal).
    SetSignalHandler(SIGINT, &GizmolApp::onTerminationSignal);
    SetSignalHandler(SIGTERM, &GizmolApp::onTerminationSignal);
    if (!openMainWindow()) {
        shutDown();
        return false;
    }
    return true;
}

void GizmolApp::onTerminationSignal(int signalNumber) {
    GizmolApp* app = gizmolApp();
    logLine("Signal " + std::to_string(signalNumber) + " received: closing");
    // The signal may overtake window events the display sent before it (a
    // maximise just before the session ends): take those in first, so that the
    // close saves the state the user last saw.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop && !loop->IsYielding())
        loop->YieldFor(wxEVT_CATEGORY_UI);
    if (app && app->mainWindow()) app->mainWindow()->Close(true);
    else if (app) app->ExitMainLoop();
}

// ---- Shut-down ----

void GizmolApp::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (splash_) {
        splash_->Destroy();
        splash_ = nullptr;
    }
    logLine("GizmolApp::OnExit()");
    if (DeviceManager* devices = DeviceManager::existingInstance()) {
        devices->stop();
        devices->shutdown();
    }
    if (RewireManager* mixer = RewireManager::existingInstance()) mixer->stop();
    // Processing has stopped: recordings still open are written out and completed
    if (Streamer* streamer = Streamer::existingInstance()) streamer->requestStop();
    if (MediaPool* pool = MediaPool::existingInstance()) pool->unloadAll();
    if (MessageServer* server = MessageServer::existingInstance()) server->clearQueue();
    StaticDSP::freeTables();
    Skin::instance().release();
    if (Factory* factory = Factory::existingInstance()) factory->clear();
    if (NameChangeRegistry* names = NameChangeRegistry::existingInstance()) names->clear();
    releaseClipboardData();
    if (baseDirectoryIsFallback_) AppConfig::instance().deleteEntry("/base_dir");
    AppConfig::instance().flush();
    StatusText::install({});
    GizmolEditorFactory::install(nullptr);
    UserNotifier::install(nullptr);
    notifier_.reset();
    FileDialogs::install(nullptr);
    fileDialogs_.reset();
    GroupPropertiesAsker::uninstall(&groupPropertiesAsker_);
    PolyphonyAsker::uninstall(&polyphonyAsker_);
    log_.close();
    if (engineUp_) {
        Factory::release();
        Streamer::release();  // deletes what the modules left open
        XmlPlatform::terminate();
        engineUp_ = false;
    }
}

int GizmolApp::OnExit() {
    shutDown();
    return wxApp::OnExit();
}

// ---- Processing ----

bool GizmolApp::startProcessing() {
    if (mainWindow_ && mainWindow_->getDocument())
        if (GizmolGroup* root = mainWindow_->getDocument()->getRootGroup()) root->resetState();
    DeviceManager& devices = DeviceManager::instance();
    if (!devices.start()) return false;
    if (devices.sysTimerRunning())
        logLine("No audio device in the layout drives processing: running on the system timer");
    return true;
}

void GizmolApp::stopProcessing() {
    if (DeviceManager* devices = DeviceManager::existingInstance()) devices->stop();
    if (mainWindow_ && mainWindow_->getPatchbay())
        if (GizmolGroup* shown = mainWindow_->getPatchbay()->shownGroup()) shown->clearOutputs();
}

// ---- Files ----

bool GizmolApp::selectFile(FileKind kind, FileMode mode, std::string& path, const std::string& defaultName) {
    AppConfig& config = AppConfig::instance();
    std::string folder;
    std::string filter;
    if (kind == FileKind::Layout) {
        folder = config.readString("/gizmol_dir", "");
        if (folder.empty()) folder = basePath("layouts");
        filter = tr("Gizmol files (*.gizmol)|*.gizmol");
    } else if (kind == FileKind::Group) {
        folder = basePath("groups");
        filter = tr("Gizmol groups (*.ggrp)|*.ggrp");
    }
    // The toolkit wants the folder and the file name apart: a default name
    // with a folder (Save As of a named layout) starts in that folder.
    std::string name = defaultName;
    if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) {
        if (slash > 0) folder = name.substr(0, slash);
        else folder = "/";
        name.erase(0, slash + 1);
    }
    path.clear();
    FileDialogs* dialogs = FileDialogs::installed();
    std::vector<std::string> paths;
    if (!dialogs ||
        !dialogs->chooseFilesNamed(mode == FileMode::Save ? FileDialogKind::Save : FileDialogKind::Open,
                                   tr("Select a file"), folder, name, filter, paths) ||
        paths.empty())
        return false;
    path = paths.front();
    if (kind != FileKind::Group) config.writeString("/gizmol_dir", FileDialogs::folderOf(path));
    return true;
}

// ---- Command line ----

void GizmolApp::parseCommandLine() {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i].utf8_string());
    parseCommandLine(arguments);
}

void GizmolApp::parseCommandLine(const std::vector<std::string>& arguments) {
    static const wxCmdLineEntryDesc description[] = {
        {wxCMD_LINE_SWITCH, "s", "start", "Start playing", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "File to load", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
        {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0}};
    std::vector<std::string> words{"gizmol"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    wxCmdLineParser parser(description);
    parser.SetCmdLine(static_cast<int>(words.size()), pointers.data());
    parser.Parse(true);
    if (!mainWindow_) return;
    if (parser.GetParamCount() == 1) mainWindow_->openFile(parser.GetParam(0).utf8_string());
    if (parser.Found("s") && !mainWindow_->isProcessing()) {
        wxCommandEvent none;
        mainWindow_->onToggleProcessing(none);
    }
}

}  // namespace sarnox
