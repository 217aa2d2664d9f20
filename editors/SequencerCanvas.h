// SequencerCanvas: the step sequencer's scrolled step grid, drawn with a device context and edited with the mouse.
#pragma once

#include <functional>

#include <wx/scrolwin.h>

#include "editors/StepGridGeometry.h"
#include "editors/StepGridGestures.h"

class wxDC;

namespace sarnox {

class MidiSequencer;

/// The grid of 32 steps by 128 notes of the pattern "Sequence" names, on a
/// black ground: bright lines over the steps that play ("Steps"), dark ones
/// over those that do not (their notes are still drawn and kept), note
/// names on the left, each note as a shape coloured by its pitch class and
/// as bright as its velocity.
///
/// Mouse: a left press on an empty cell places a note of velocity 127 and a
/// drag right ties it up to just before the next note; a right drag changes
/// a note's velocity (up louder); a middle press, or a left drag with
/// Control, erases whole notes. After an edit only the rows around the mouse
/// are drawn again. The zoom (14..32, row height zoom / 2) comes from the
/// sequencer window's tools. GUI thread.
class SequencerCanvas : public wxScrolledWindow {
public:
    /// The grid of the sequencer's pattern; edited is called after each
    /// gesture step that changed a step byte.
    SequencerCanvas(wxWindow* parent, MidiSequencer& sequencer, std::function<void()> edited);

    /// Sets the zoom (held to 14..32, even): row height, note shapes, scroll
    /// units (reset to the top), then a full repaint.
    void setZoom(int zoom);
    int zoom() const { return geometry_.zoom(); }
    const StepGridGeometry& geometry() const { return geometry_; }

    /// The pattern shown: "Sequence" − 1, held to the user patterns 0..63.
    int shownPattern() const;
    /// The steps that play: "Steps", held to 1..32.
    int shownSteps() const;

private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void drawRows(wxDC& dc, int firstRow, int lastRow);
    void drawNotes(wxDC& dc, int row, int pattern);
    void repaintBand(int row);

    MidiSequencer& sequencer_;
    std::function<void()> edited_;
    StepGridGeometry geometry_;
    StepGridGestures gestures_;
};

}  // namespace sarnox
