// The base of every editor window: its rectangle, whether it is shown, showing and hiding.
#pragma once

#include <string>

#include "engine/Geometry.h"

namespace sarnox {

class Parameter;

/// What a module, a layout and the patchbay see of an editor window.
///
/// Window classes supply the position and size from their frame; the base
/// keeps a stored rectangle (-1, -1, 0, 0 when new) and the shown flag (false
/// when new). The editor operations after show() are those a module calls on
/// its editor; the base bodies do nothing.
class GizmolGUI {
public:
    GizmolGUI() = default;
    virtual ~GizmolGUI() = default;
    GizmolGUI(const GizmolGUI&) = delete;
    GizmolGUI& operator=(const GizmolGUI&) = delete;

    /// The frame's width. GUI thread; takes no lock.
    virtual int getWidth() = 0;
    /// The frame's height. GUI thread; takes no lock.
    virtual int getHeight() = 0;
    /// The frame's horizontal position. GUI thread; takes no lock.
    virtual int getX() = 0;
    /// The frame's vertical position. GUI thread; takes no lock.
    virtual int getY() = 0;

    /// The stored rectangle; window editors first copy their frame's position
    /// and size into it. GUI thread; takes no lock.
    virtual Geometry& getRect() { return rect_; }

    /// Stores the rectangle; window editors also move and size their frame.
    /// GUI thread; takes no lock.
    virtual void setRect(const Geometry& rect) { rect_ = rect; }

    /// Whether the editor is shown. GUI thread; takes no lock.
    virtual bool isShown() { return shown_; }

    /// Shows or hides the editor; the base does nothing. GUI thread; takes no lock.
    virtual void show(bool show) {}

    /// Takes the module's new name as the window title; the base does nothing.
    /// GUI thread; takes no lock.
    virtual void setTitle(const std::string& title) {}

    /// A parameter of the module changed: queue it so the control shows the new
    /// value at the next GUI idle. May be called on the processing thread, so
    /// an override must not allocate, block or touch the window toolkit here.
    /// Any thread; lock-free.
    virtual void onParameterChanged(Parameter& parameter) {}

    /// Appends a text to the choice control of the parameter (a generic
    /// editor's row of kind Choice); the base does nothing. GUI thread; takes no lock.
    virtual void appendChoice(int parameterId, const std::string& text) {}
    /// Removes a text from the choice control of the parameter when it holds
    /// it; the base does nothing. GUI thread; takes no lock.
    virtual void removeChoice(int parameterId, const std::string& text) {}
    /// Enables or disables the parameter's control; the base does nothing.
    /// GUI thread; takes no lock.
    virtual void enableControl(int parameterId, bool enabled) {}

protected:
    Geometry rect_;
    bool shown_ = false;
};

}  // namespace sarnox
