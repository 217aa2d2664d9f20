// MidiSequencerGUI: the step sequencer's own window, with its toolbar of tools and controls and the step grid.
#pragma once

#include <string>

#include <wx/bitmap.h>
#include <wx/weakref.h>

#include "editors/ModuleEditor.h"
#include "editors/PlayListGridFrame.h"

class wxCheckBox;
class wxChoice;
class wxCommandEvent;
class wxStaticText;
class wxTextCtrl;
class wxToolBar;

namespace sarnox {

class MidiSequencer;
class SequencerCanvas;

/// The step sequencer's window, on the ModuleEditor frame (600 × 400, wider
/// when its toolbar needs more):
///
/// - a toolbar with the pattern-file tools (open, save a ".gmsd" file), zoom
///   in and out, play/stop, and the "BPM" box, the "Steps", "Channel" and
///   "Sequence" choices, the "Playlist Mode" check box and "Edit PlayList";
/// - the step grid (SequencerCanvas) of the pattern "Sequence" names;
/// - a status bar whose field 0 reads "Gizmol Midi Step Sequencer.".
///
/// The "Channel" and "Sequence" choices, the "Sequence" parameter and the
/// shown channel's playing pattern stay in step whichever side changes.
/// "Playlist Mode" disables the tempo box and the steps and channel
/// choices. Values from elsewhere (links, layouts) show at the next GUI idle;
/// channel and pattern numbers are held to 1..16 and 1..64 wherever they are
/// read. The close box hides the window. Tool images are the GIF files of
/// the base directory's "images" folder. GUI thread.
class MidiSequencerGUI : public ModuleEditor {
public:
    enum ControlId {
        BpmBox = 1001,
        SequenceChoice = 1002,
        StepsChoice = 1003,
        ChannelChoice = 1004,
        OpenTool = 1005,
        SaveTool = 1006,
        PlaylistModeBox = 1007,
        EditPlayListButton = 1008,
        ZoomInTool = 1010,
        ZoomOutTool = 1011,
        PlayTool = 1012,
    };

    /// The window of the sequencer, at the rectangle's place and size when it
    /// gives them (a new window: 600 × 400, as wide as its toolbar when that is
    /// wider, centred).
    MidiSequencerGUI(MidiSequencer& sequencer, const Geometry& rect);
    /// Closes the playlist window first. GUI thread; takes no lock.
    ~MidiSequencerGUI() override;

    SequencerCanvas* canvas() const { return canvas_; }
    wxToolBar* toolbar() const { return toolbar_; }
    /// The open playlist window, or null.
    PlayListGridFrame* playListWindow() const { return playList_.get(); }
    /// The images of the play tool while stopped and while playing.
    const wxBitmap& playImage() const { return playImage_; }
    const wxBitmap& stopImage() const { return stopImage_; }

protected:
    void refreshParameter(int id) override;

private:
    void buildToolbar();
    void bindCommands();
    void onBpm(wxCommandEvent& event);
    void onSequence(wxCommandEvent& event);
    void onSteps(wxCommandEvent& event);
    void onChannel(wxCommandEvent& event);
    void onPlaylistMode(wxCommandEvent& event);
    void onEditPlayList(wxCommandEvent& event);
    void onOpen(wxCommandEvent& event);
    void onSave(wxCommandEvent& event);
    void onZoom(wxCommandEvent& event);
    void onPlay(wxCommandEvent& event);

    /// The shown channel, 1..16, and the pattern number "Sequence", 1..64.
    int shownChannel() const;
    int shownSequence() const;
    /// "Sequence" and its choice follow the shown channel's playing pattern.
    void followChannelPattern(bool notify);
    void enableForPlaylistMode(bool playlist);
    void showPlayState(bool playing);
    void updateZoomTools();
    /// A grid edit, pattern load or playlist edit changed the layout.
    void layoutEdited();

    MidiSequencer& sequencer_;
    wxBitmap playImage_;
    wxBitmap stopImage_;
    wxToolBar* toolbar_ = nullptr;
    wxTextCtrl* bpmBox_ = nullptr;
    wxChoice* sequenceChoice_ = nullptr;
    wxChoice* stepsChoice_ = nullptr;
    wxChoice* channelChoice_ = nullptr;
    wxCheckBox* playlistModeBox_ = nullptr;
    SequencerCanvas* canvas_ = nullptr;
    wxStaticText* infoLabel_ = nullptr;
    wxWeakRef<PlayListGridFrame> playList_;
};

}  // namespace sarnox
