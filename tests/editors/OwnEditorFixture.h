// The hand-made editors' tests: real modules, their editors opened as a double click opens them, synthetic events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/slider.h>
#include <wx/textctrl.h>

#include "EditorFixture.h"
#include "editors/NumberField.h"
#include "editors/OwnEditors.h"

namespace sarnox::test {

/// EditorFixture with the hand-made editors registered and real modules.
class OwnEditorFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        registerOwnEditors(EditorFactory::instance());
    }

    void TearDown() override {
        owned_.clear();
        EditorFixture::TearDown();
    }

    /// A new module of the class, set up (without set-up when `init` is false), named.
    template <typename Module>
    Module& make(const std::string& name, bool init = true) {
        auto made = std::make_unique<Module>();
        if (init) EXPECT_TRUE(made->init());
        made->setName(name);
        Module& module = *made;
        owned_.push_back(std::move(made));
        return module;
    }

    /// Opens the module's editor as a double click does and returns it as its class.
    template <typename Editor>
    Editor& open(Gizmol& module) {
        module.showGui(true);
        auto* editor = dynamic_cast<Editor*>(module.getGuiWindow());
        EXPECT_NE(editor, nullptr) << module.getType();
        return *editor;
    }

    /// Types the text into the field and presses Enter.
    static void enter(wxTextCtrl& field, const std::string& text) {
        field.ChangeValue(wxString::FromUTF8(text.c_str()));
        send(field, wxEVT_TEXT_ENTER);
    }

    /// Moves the slider to the position as the user does.
    static void slide(wxSlider& slider, int position) {
        slider.SetValue(position);
        send(slider, wxEVT_SLIDER, position);
    }

    static std::string text(const wxTextCtrl& field) { return field.GetValue().utf8_string(); }

    static float floatOf(const Gizmol& module, int id) {
        float value = 0.0f;
        module.getParameter(id)->getFloat(value);
        return value;
    }

    static bool boolOf(const Gizmol& module, int id) {
        bool value = false;
        module.getParameter(id)->getBool(value);
        return value;
    }

    std::vector<std::unique_ptr<Gizmol>> owned_;
};

}  // namespace sarnox::test
