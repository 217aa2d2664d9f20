// MyGridCellAttrProvider: the playlist grid's cell attributes, every other row on a light grey ground.
#pragma once

#include <wx/grid.h>

namespace sarnox {

/// Gives the odd rows (the even-numbered channels and "Nb of steps") a light
/// grey background: a cell without attribute gets the provider's shared grey
/// one, a cell whose attribute has no background a grey copy of it, and a
/// background set on a cell stays. GUI thread.
class MyGridCellAttrProvider : public wxGridCellAttrProvider {
public:
    MyGridCellAttrProvider();
    ~MyGridCellAttrProvider() override;

    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) const override;

    /// The background of the shaded rows.
    static wxColour shade() { return wxColour(220, 220, 220); }

private:
    wxGridCellAttr* shaded_;
};

}  // namespace sarnox
