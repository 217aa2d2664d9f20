// The width a one-line text field needs to show its texts whole.
//
// Kept apart from the rest of the editor code: it reaches the toolkit's GTK
// side, whose headers bring macros of their own.
#include "editors/TextFieldWidth.h"

#include <algorithm>

#include <wx/textctrl.h>

#include <gtk/gtk.h>

namespace sarnox {

int textFieldWidth(wxTextCtrl& field, std::initializer_list<wxString> texts) {
    // Until its window is realised a field counts no offset of its text
    // within its frame, and comes out narrower than it is drawn.
    if (GtkWidget* widget = field.GetHandle()) {
        GtkWidget* window = gtk_widget_get_toplevel(widget);
        if (gtk_widget_is_toplevel(window)) gtk_widget_realize(window);
    }
    int widest = 0;
    for (const wxString& text : texts) widest = std::max(widest, field.GetTextExtent(text).x);
    return field.GetSizeFromTextSize(widest).x;
}

void fitTextField(wxTextCtrl& field, std::initializer_list<wxString> texts) {
    int width = textFieldWidth(field, {field.GetValue()});
    if (texts.size() > 0) width = std::max(width, textFieldWidth(field, texts));
    const wxSize least = field.GetMinSize();
    if (width > least.x) field.SetMinSize(wxSize(width, least.y));
}

}  // namespace sarnox
