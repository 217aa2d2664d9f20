// PlayListGrid: the grid table that shows a step sequencer's playlist, one column per event.
#pragma once

#include <functional>
#include <utility>

#include <wx/grid.h>

#include "editors/PlayListTable.h"

namespace sarnox {

class MidiSequencer;

/// The toolkit's grid table over a sequencer's playlist (PlayListTable):
/// 18 rows (channels 1..16, "BPM", "Nb of steps") and one column per event.
/// Channel cells are choices of "1".."64" and "none", the tempo a "double"
/// cell, the steps a "long" cell taken as a number. Every read goes to the
/// playlist, so changes made elsewhere show at the next repaint; cells of
/// events that no longer exist read "none" and take nothing; edited is
/// called after each cell value taken. GUI thread.
class PlayListGrid : public wxGridTableBase {
public:
    PlayListGrid(MidiSequencer& sequencer, std::function<void()> edited)
        : table_(sequencer), edited_(std::move(edited)) {}

    PlayListTable& table() { return table_; }

    int GetNumberRows() override { return PlayListTable::rowCount; }
    int GetNumberCols() override { return table_.columnCount(); }
    bool IsEmptyCell(int, int) override { return false; }
    wxString GetTypeName(int row, int col) override;
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString& value) override;
    bool CanGetValueAs(int row, int col, const wxString& typeName) override;
    bool CanSetValueAs(int row, int col, const wxString& typeName) override;
    long GetValueAsLong(int row, int col) override;
    void SetValueAsLong(int row, int col, long value) override;
    wxString GetRowLabelValue(int row) override;
    wxString GetColLabelValue(int col) override;

private:
    void taken(bool taken) {
        if (taken && edited_) edited_();
    }

    PlayListTable table_;
    std::function<void()> edited_;
};

}  // namespace sarnox
