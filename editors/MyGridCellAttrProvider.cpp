// The playlist grid's attribute provider: odd rows shaded light grey.
#include "editors/MyGridCellAttrProvider.h"

namespace sarnox {

MyGridCellAttrProvider::MyGridCellAttrProvider() : shaded_(new wxGridCellAttr) {
    shaded_->SetBackgroundColour(shade());
}

MyGridCellAttrProvider::~MyGridCellAttrProvider() { shaded_->DecRef(); }

wxGridCellAttr* MyGridCellAttrProvider::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) const {
    wxGridCellAttr* attr = wxGridCellAttrProvider::GetAttr(row, col, kind);
    if (row % 2 == 0) return attr;
    if (!attr) {
        shaded_->IncRef();
        return shaded_;
    }
    if (attr->HasBackgroundColour()) return attr;
    // The cell's own attribute is shared: shade a copy.
    wxGridCellAttr* copy = attr->Clone();
    attr->DecRef();
    copy->SetBackgroundColour(shade());
    return copy;
}

}  // namespace sarnox
