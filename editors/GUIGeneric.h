// GUIGeneric: the editor window built from a module's parameter list, one row per parameter that asks for a control.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "editors/ModuleEditor.h"

class wxCommandEvent;
class wxFlexGridSizer;
class wxPanel;
class wxScrolledWindow;
class wxTextUrlEvent;
class wxWindow;

namespace sarnox {

enum class ParameterWidget : int;

/// The generic module editor. Every parameter whose control kind is not
/// NoGui gets a row: its name and a control (slider, check box, choice, text
/// box, text area, "Send command" button, file selector, media-pool shortcut
/// or toggle button). Controls are numbered 300 + the parameter's position in
/// the module's parameter list (rows without a control leave their number
/// unused). Rows are fixed when the editor is built. The frame is as wide as
/// the rows plus 20 pixels (wider when its title needs more) and at most 500
/// pixels high, scrolling vertically, unless the module's editor rectangle
/// gives a size. GUI thread, apart from
/// onParameterChanged (ModuleEditor).
class GUIGeneric : public ModuleEditor {
public:
    /// The number of the first row's control.
    static constexpr int firstControlId = 300;
    /// Highest height the frame takes by itself, in pixels.
    static constexpr int maxAutoHeight = 500;

    GUIGeneric(Gizmol& module, const Geometry& rect);
    ~GUIGeneric() override;

    /// Enables or disables the parameter's control (nothing without a row).
    void enableControl(int parameterId, bool enabled) override;
    /// Appends a text to the parameter's choice (rows of kind Choice only).
    void appendChoice(int parameterId, const std::string& text) override;
    /// Removes a text from the parameter's choice when it holds it.
    void removeChoice(int parameterId, const std::string& text) override;

    /// The control of the parameter's row, or null.
    wxWindow* controlOf(int parameterId) const;
    /// The control number of the parameter's row, or -1.
    int controlIdOf(int parameterId) const;
    /// The scrolled window that holds the rows.
    wxScrolledWindow* scrolledWindow() const { return scrolled_; }
    /// The panel of the rows.
    wxPanel* rowPanel() const { return panel_; }

protected:
    void refreshParameter(int id) override;

private:
    struct Row {
        int parameterId;
        ParameterWidget kind;
        wxWindow* control;
    };

    void addRow(Parameter& parameter, int controlId);
    const Row* rowOfControl(int controlId) const;
    const Row* rowOfParameter(int parameterId) const;
    void onControlEvent(wxCommandEvent& event);
    void onTextUrl(wxTextUrlEvent& event);
    void loadIntoMediaPool();
    void bringChoicesInLine(wxWindow* control, const Parameter& parameter);

    wxScrolledWindow* scrolled_ = nullptr;
    wxPanel* panel_ = nullptr;
    wxFlexGridSizer* grid_ = nullptr;
    std::vector<Row> rows_;
    std::map<int, std::size_t> rowByControl_;    // control id -> row
    std::map<int, std::size_t> rowByParameter_;  // parameter id -> row
};

}  // namespace sarnox
