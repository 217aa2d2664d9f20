// PlayListGridFrame: the step sequencer's playlist editor, a grid of events with boxes for length, bounds, defaults.
#pragma once

#include <functional>

#include <wx/frame.h>
#include <wx/timer.h>

class wxGrid;
class wxTextCtrl;
class wxCommandEvent;
class wxTimerEvent;

namespace sarnox {

class MidiSequencer;
class PlayListGrid;

/// "Playlist for <name>": a toolbar of boxes ("PlayList Length", "PlayList
/// Start", "PlayList End", "BPM" with "Set BPM", "Num Steps" with "Set Num
/// Steps", and "Reset Events"), the playlist as a grid (PlayListGrid) and a
/// status bar whose field 1 shows "Current event: n" four times a second.
///
/// Boxes take their value on Enter (length, start, end) or through their
/// button (tempo, steps); a value refused shows the current one again. Every
/// change goes through the sequencer's playlist calls, and edited is called
/// after each one that was taken. Closing the frame destroys it.
/// GUI thread.
class PlayListGridFrame : public wxFrame {
public:
    enum ControlId {
        LengthBox = 2002,
        StartBox = 2003,
        EndBox = 2004,
        BpmBox = 2005,
        SetBpmButton = 2006,
        StepsBox = 2007,
        SetStepsButton = 2008,
        ResetButton = 2009,
    };
    static constexpr int timerPeriodMs = 250;

    /// A frame over parent (the sequencer window) with its style, 745 × 500 or
    /// as wide as its toolbar when that is wider.
    PlayListGridFrame(wxWindow* parent, MidiSequencer& sequencer, std::function<void()> edited);
    ~PlayListGridFrame() override;

    wxGrid* grid() const { return grid_; }
    wxTextCtrl* box(ControlId id) const;
    const wxTimer& timer() const { return timer_; }

    /// Stops the timer and destroys the frame (the sequencer window goes).
    void close();

private:
    void onLength(wxCommandEvent& event);
    void onStart(wxCommandEvent& event);
    void onEnd(wxCommandEvent& event);
    void onSetBpm(wxCommandEvent& event);
    void onSetSteps(wxCommandEvent& event);
    void onReset(wxCommandEvent& event);
    void onTimer(wxTimerEvent& event);
    void changed();

    MidiSequencer& sequencer_;
    std::function<void()> edited_;
    PlayListGrid* table_ = nullptr;  // owned by the grid
    wxGrid* grid_ = nullptr;
    wxTimer timer_;
};

}  // namespace sarnox
