// The step sequencer's step grid: drawing rows, lines and note shapes, and the mouse gestures.
#include "editors/SequencerCanvas.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "engine/DspTables.h"
#include "engine/Parameter.h"
#include "midi/MidiSequencer.h"

namespace sarnox {

namespace {

wxColour grey(unsigned char level) { return wxColour(level, level, level); }

/// The step line colour at step edge i: beat lines brighter, the lines past
/// the steps that play dark.
wxColour stepLineColour(int i, int steps) {
    // Edge i is the left edge of step i; edge 16 is the middle of the 32 steps and edges 8 and 24
    // its quarters. With Steps 16, edge 16 (the right edge of the last played step) still draws
    // bright 225, while edge 24 draws dark 50.
    const bool half = i == 16;
    const bool quarter = i == 8 || i == 24;
    if (i <= steps) return grey(half ? 225 : quarter ? 175 : 125);
    return grey(half ? 75 : quarter ? 50 : 25);
}

/// A note's colour: its pitch class's colour scaled by twice the velocity.
wxColour noteColour(int note, int velocity) {
    const RgbColour& colour = midiNoteColours[note];
    auto scaled = [velocity](float part) {
        // Each part is multiplied by 2 × velocity, rounded and held to 0..255: a part of 1.0 gives
        // 254 at velocity 127 and 128 at velocity 64.
        return static_cast<unsigned char>(std::clamp<long>(std::lround(part * 2.0f * velocity), 0, 255));
    };
    return wxColour(scaled(colour.r), scaled(colour.g), scaled(colour.b));
}

// The shape's points are relative to its cell; DrawPolygon adds the cell's corner x, y and one
// pixel down.
void drawShape(wxDC& dc, const std::vector<GridPoint>& shape, int x, int y) {
    std::vector<wxPoint> points;
    points.reserve(shape.size());
    for (const GridPoint& point : shape) points.emplace_back(point.x, point.y);
    dc.DrawPolygon(static_cast<int>(points.size()), points.data(), x, y + 1, wxODDEVEN_RULE);
}

// When the sequencer has no parameter of this id, the fallback is what comes back.
int parameterInt(const MidiSequencer& sequencer, int id, int fallback) {
    int value = fallback;
    if (Parameter* parameter = sequencer.getParameter(id)) parameter->getInt(value);
    return value;
}

}  // namespace

SequencerCanvas::SequencerCanvas(wxWindow* parent, MidiSequencer& sequencer, std::function<void()> edited)
    : wxScrolledWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 200), wxSUNKEN_BORDER | wxVSCROLL),
      sequencer_(sequencer),
      edited_(std::move(edited)),
      gestures_(sequencer) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxBLACK);
    SetCursor(wxCursor(wxCURSOR_CROSS));
    // No horizontal scroll units, and 129 vertical units of 16 pixels: 2064 pixels, room for the
    // 2053 the grid takes at the starting zoom 32 (5 + 128 rows × 16).
    SetScrollbars(StepGridGeometry::initialScrollPixels, StepGridGeometry::initialScrollPixels, 0,
                  StepGridGeometry::initialScrollUnits);
    Bind(wxEVT_PAINT, &SequencerCanvas::onPaint, this);
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                                                     wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION})
        Bind(type, &SequencerCanvas::onMouse, this);
}

void SequencerCanvas::setZoom(int zoom) {
    geometry_.setZoom(zoom);
    // At zoom 20 the rows are 10 pixels high and zoomedScrollUnits gives 69 units of 20, which is
    // 1380 pixels for a grid 1285 high; the trailing 0, 0 scroll back to the top.
    SetScrollbars(StepGridGeometry::zoomedScrollPixelsX, StepGridGeometry::zoomedScrollPixelsY, 0,
                  geometry_.zoomedScrollUnits(), 0, 0);
    Refresh(false);
}

// Sequence counts patterns from 1; a missing parameter means 1, and 0 or a number above
// userPatternCount is held to the first or last pattern before the 1 is taken off.
int SequencerCanvas::shownPattern() const {
    return std::clamp(parameterInt(sequencer_, MidiSequencer::SequenceParameter, 1), 1,
                      MidiSequencer::userPatternCount) -
           1;
}

int SequencerCanvas::shownSteps() const {
    return std::clamp(parameterInt(sequencer_, MidiSequencer::StepsParameter, MidiSequencer::maxSteps), 1,
                      MidiSequencer::maxSteps);
}

void SequencerCanvas::onPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    // Moves the origin by the scroll position, so everything below draws in grid coordinates.
    DoPrepareDC(dc);
    // Only the rows the damaged area touches are drawn: after an edit that is
    // a band of a few rows, after an expose the visible part.
    wxRect box = GetUpdateRegion().GetBox();
    // The update box is in window coordinates; only its corner is moved into the grid's, and its
    // size stays.
    const wxPoint top = CalcUnscrolledPosition(box.GetTopLeft());
    box.SetTopLeft(top);
    if (box.width <= 0) box.width = StepGridGeometry::drawnWidth;
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    // With the paint background style nothing is erased beforehand, so the damaged box is cleared
    // to black first.
    dc.DrawRectangle(box);
    int firstRow = 0;
    int lastRow = 0;
    geometry_.rowsTouched(box.GetTop(), box.GetBottom(), firstRow, lastRow);
    drawRows(dc, firstRow, lastRow);
}

void SequencerCanvas::drawRows(wxDC& dc, int firstRow, int lastRow) {
    const int steps = shownSteps();
    const int pattern = shownPattern();
    const int rowHeight = geometry_.rowHeight();
    // The right edge of the last step that plays: Steps 16 gives 28 + 16 × 16 = 284, and the row
    // lines turn dark from there to 540.
    const int playedRight = StepGridGeometry::stepLeft(steps);

    // Row lines
    for (int i = firstRow; i <= lastRow + 1; ++i) {
        const int y = geometry_.rowTop(i);
        dc.SetPen(wxPen(grey(225)));
        dc.DrawLine(StepGridGeometry::leftMargin, y, playedRight, y);
        dc.SetPen(wxPen(grey(75)));
        dc.DrawLine(playedRight, y, StepGridGeometry::gridRight, y);
    }

    // Note names
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Smaller());
    dc.SetTextForeground(wxColour(200, 200, 200));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (int row = firstRow; row <= lastRow; ++row)
        dc.DrawText(wxString::FromUTF8(midiNoteNames[StepGridGeometry::noteOfRow(row)].c_str()), 2,
                    rowHeight / 2 + row * rowHeight);

    // Step lines over these rows
    const int top = geometry_.rowTop(firstRow);
    const int bottom = geometry_.rowTop(lastRow + 1);
    // 33 edges, 0..32, so the right edge of step 31 is drawn too.
    for (int i = 0; i <= StepGridGeometry::stepCount; ++i) {
        dc.SetPen(wxPen(stepLineColour(i, steps)));
        const int x = StepGridGeometry::stepLeft(i);
        dc.DrawLine(x, top, x, bottom);
    }

    for (int row = firstRow; row <= lastRow; ++row) drawNotes(dc, row, pattern);
}

void SequencerCanvas::drawNotes(wxDC& dc, int row, int pattern) {
    const int note = StepGridGeometry::noteOfRow(row);
    const int y = geometry_.rowTop(row);
    auto byteAt = [&](int step) { return sequencer_.getStep(pattern, step, note); };
    // Every step is drawn, also those past "Steps": they are kept.
    for (int step = 0; step < StepGridGeometry::stepCount; ++step) {
        const int velocity = byteAt(step);
        // 0 is a rest and 128..255 are tie bytes, which are drawn with the note they continue.
        if (velocity < 1 || velocity > 127) continue;
        const wxColour colour = noteColour(note, velocity);
        dc.SetPen(wxPen(colour));
        dc.SetBrush(wxBrush(colour));
        const int x = StepGridGeometry::stepLeft(step);
        // For a tie the grid made, bytes 100, 255, 255, 254 from this step: end stops at the 254
        // three steps on, body is 2 and the closing shape goes on the 254; a run of 255 reaching
        // step 31 draws no closing shape.
        if (step + 1 < StepGridGeometry::stepCount && byteAt(step + 1) >= 128) {
            drawShape(dc, geometry_.noteStartWithTie(), x, y);
            int end = step + 1;
            while (end < StepGridGeometry::stepCount && byteAt(end) == StepGridGestures::tieGoesOn) ++end;
            const int body = end - (step + 1);
            if (body > 0) drawShape(dc, geometry_.tieBody(body), StepGridGeometry::stepLeft(step + 1), y);
            if (end < StepGridGeometry::stepCount)
                drawShape(dc, geometry_.tieEnd(), StepGridGeometry::stepLeft(end), y);
            step = end;
        } else {
            drawShape(dc, geometry_.singleNote(), x, y);
        }
    }
}

void SequencerCanvas::repaintBand(int row) {
    // The band is centred on the edited note's row, wherever the mouse went
    // since the press (a velocity drag leaves the row by design).
    const int windowY = CalcScrolledPosition(wxPoint(0, geometry_.rowTop(row) + geometry_.rowHeight() / 2)).y;
    // At row height 16 with no scroll, row 10's middle is at 173, so the band runs from 161 for 37
    // pixels, over rows 9 to 11; onPaint then adds one more row on each side.
    RefreshRect(wxRect(0, geometry_.bandTop(windowY), StepGridGeometry::gridRight, geometry_.bandHeight()), false);
}

void SequencerCanvas::onMouse(wxMouseEvent& event) {
    const wxPoint grid = CalcUnscrolledPosition(event.GetPosition());
    int step = 0;
    int row = 0;
    // The cell is passed on whether it lies inside the grid or not; the gestures test it
    // themselves.
    geometry_.cellAt(grid.x, grid.y, step, row);
    const wxEventType type = event.GetEventType();
    bool changed = false;
    // The pattern is read at each press, so a change of Sequence takes effect from the next
    // gesture.
    if (type == wxEVT_LEFT_DOWN)
        changed = gestures_.leftPress(shownPattern(), step, row, grid.y, event.ControlDown());
    else if (type == wxEVT_MIDDLE_DOWN)
        changed = gestures_.middlePress(shownPattern(), step, row, grid.y);
    else if (type == wxEVT_RIGHT_DOWN)
        changed = gestures_.rightPress(shownPattern(), step, row, grid.y);
    else if (type == wxEVT_LEFT_UP || type == wxEVT_MIDDLE_UP || type == wxEVT_RIGHT_UP)
        gestures_.release();
    else if (type == wxEVT_MOTION)
        changed = gestures_.motion(step, row, grid.y);
    if (changed) {
        repaintBand(gestures_.editedRow());
        if (edited_) edited_();
    }
    event.Skip();
}

}  // namespace sarnox
