// The grid table of the playlist editor: the toolkit's table calls mapped onto PlayListTable.
#include "editors/PlayListGrid.h"

#include "platform/WxText.h"

namespace sarnox {

// The type depends on the row alone, so all columns of a row share one editor and renderer.
wxString PlayListGrid::GetTypeName(int row, int) { return wx(PlayListTable::typeName(row)); }

wxString PlayListGrid::GetValue(int row, int col) { return wx(table_.valueText(row, col)); }

void PlayListGrid::SetValue(int row, int col, const wxString& value) {
    // The table refuses bad text without touching the playlist; taken then calls edited only for
    // accepted values.
    taken(table_.setValueText(row, col, value.utf8_string()));
}

bool PlayListGrid::CanGetValueAs(int, int, const wxString& typeName) {
    // Accepting the number type lets the grid use the Long calls for the steps row.
    return typeName == wxGRID_VALUE_STRING || typeName == wxGRID_VALUE_NUMBER;
}

bool PlayListGrid::CanSetValueAs(int, int, const wxString& typeName) {
    return typeName == wxGRID_VALUE_STRING || typeName == wxGRID_VALUE_NUMBER;
}

long PlayListGrid::GetValueAsLong(int row, int col) { return table_.valueAsLong(row, col); }

// The table refuses every row except the steps row and values outside 1..maxSteps.
void PlayListGrid::SetValueAsLong(int row, int col, long value) {
    taken(table_.setValueAsLong(row, col, value));
}

wxString PlayListGrid::GetRowLabelValue(int row) { return wx(PlayListTable::rowLabel(row)); }

wxString PlayListGrid::GetColLabelValue(int col) { return wx(PlayListTable::columnLabel(col)); }

}  // namespace sarnox
