// StepGridGeometry: where the step grid's cells and lines lie at a zoom, its scroll units and its note shapes.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace sarnox {

/// A point of a note shape, relative to the top-left corner of its cell.
struct GridPoint {
    int x = 0;
    int y = 0;
    bool operator==(const GridPoint& other) const { return x == other.x && y == other.y; }
};

/// The step grid's geometry: 32 step columns of 16 pixels right of a 28-pixel
/// column of note names, 128 note rows (row 0, at the top, is note 127) below
/// a 5-pixel margin. The zoom runs from 14 to 32 in steps of 2; a row is half
/// the zoom high. All coordinates are the grid's own (scrolled) ones.
/// Plain values; any thread.
class StepGridGeometry {
public:
    static constexpr int leftMargin = 28;
    static constexpr int topMargin = 5;
    static constexpr int columnWidth = 16;
    static constexpr int stepCount = 32;
    static constexpr int rowCount = 128;
    static constexpr int minZoom = 14;
    static constexpr int maxZoom = 32;
    static constexpr int zoomStep = 2;
    /// The right edge of the last step column (540).
    static constexpr int gridRight = leftMargin + stepCount * columnWidth;
    /// The width the grid's area is drawn to when the window reports none.
    static constexpr int drawnWidth = 700;

    /// Scrolling of a new grid: 16 × 16 pixels per unit, 129 vertical units.
    static constexpr int initialScrollPixels = 16;
    static constexpr int initialScrollUnits = 129;
    /// Scrolling after a zoom: 16 pixels across and 20 down per unit.
    static constexpr int zoomedScrollPixelsX = 16;
    static constexpr int zoomedScrollPixelsY = 20;

    explicit StepGridGeometry(int zoom = maxZoom) { setZoom(zoom); }

    /// Sets the zoom, held to 14..32 and made even.
    void setZoom(int zoom) {
        zoom_ = std::clamp(zoom - zoom % 2, minZoom, maxZoom);
        rowHeight_ = zoom_ / 2;
    }
    int zoom() const { return zoom_; }
    /// Pixels per note row: zoom / 2.
    int rowHeight() const { return rowHeight_; }

    bool canZoomIn() const { return zoom_ < maxZoom; }
    bool canZoomOut() const { return zoom_ > minZoom; }

    /// Vertical scroll units after a zoom: 50 at zoom 14, otherwise
    /// (row height × 128 / 20) × 1.08 truncated, which leaves room below the
    /// last row (zoom 16: 55, 20: 69, 32: 110).
    int zoomedScrollUnits() const {
        if (zoom_ == minZoom) return 50;
        return static_cast<int>(static_cast<double>(rowHeight_ * rowCount / zoomedScrollPixelsY) * 1.08);
    }

    /// The left edge of a step column, the top edge of a row.
    static int stepLeft(int step) { return leftMargin + columnWidth * step; }
    int rowTop(int row) const { return topMargin + row * rowHeight_; }
    /// The bottom edge of the last row.
    int gridBottom() const { return topMargin + rowCount * rowHeight_; }
    /// The note a row shows, and the row of a note.
    static int noteOfRow(int row) { return rowCount - 1 - row; }
    static int rowOfNote(int note) { return rowCount - 1 - note; }

    /// The cell under a point: (x − 28) / 16 and (y − 5) / row height divided as
    /// real numbers and truncated toward zero, so a point less than a cell
    /// left of or above the grid still counts as step 0 or row 0. Answers
    /// whether the cell lies inside the grid; step and row are set either way.
    bool cellAt(int x, int y, int& step, int& row) const {
        step = static_cast<int>(std::trunc(static_cast<double>(x - leftMargin) / columnWidth));
        row = static_cast<int>(std::trunc(static_cast<double>(y - topMargin) / rowHeight_));
        return step >= 0 && step < stepCount && row >= 0 && row < rowCount;
    }

    /// The rows a window band from top to bottom (grid coordinates) touches,
    /// one more on each side, held to the grid.
    void rowsTouched(int top, int bottom, int& firstRow, int& lastRow) const {
        firstRow = std::clamp((top - topMargin) / rowHeight_ - 1, 0, rowCount - 1);
        lastRow = std::clamp((bottom - topMargin) / rowHeight_ + 1, 0, rowCount - 1);
    }

    /// The top of the band repainted after an edit at mouse y (window
    /// coordinates): 0.75 row above the mouse, and its height.
    int bandTop(int mouseY) const { return static_cast<int>(mouseY - 0.75 * rowHeight_); }
    int bandHeight() const { return topMargin + 2 * rowHeight_; }

    // Note shapes, drawn at the cell's top-left corner plus one pixel down.

    /// A note without a tie: a diamond.
    std::vector<GridPoint> singleNote() const {
        const int w = columnWidth, h = rowHeight_, m = h / 2 - 1;
        return {{0, m}, {w / 2, h - 2}, {w, m}, {w / 2, 0}};
    }
    /// A note start followed by a tie: pointed on the left, square on the right.
    std::vector<GridPoint> noteStartWithTie() const {
        const int w = columnWidth, h = rowHeight_, m = h / 2 - 1;
        return {{0, m}, {w / 2, h - 2}, {w, h - 2}, {w, 0}, {w / 2, 0}};
    }
    /// The body of a tie over a number of steps.
    std::vector<GridPoint> tieBody(int steps) const {
        const int w = columnWidth * steps, h = rowHeight_;
        return {{0, 0}, {0, h - 2}, {w, h - 2}, {w, 0}};
    }
    /// The closing step of a tie: square on the left, pointed on the right.
    std::vector<GridPoint> tieEnd() const {
        const int w = columnWidth, h = rowHeight_, m = h / 2 - 1;
        return {{0, 0}, {0, h - 2}, {w / 2, h - 2}, {w, m}, {w / 2, 0}};
    }

private:
    int zoom_ = maxZoom;
    int rowHeight_ = maxZoom / 2;
};

}  // namespace sarnox
