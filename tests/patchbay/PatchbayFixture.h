// A small world for the patchbay's tests: own configuration and base directory, a test skin, recorded boxes and hover texts.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "engine/StaticDSP.h"
#include "patchbay/HoverStatus.h"
#include "patchbay/Skin.h"
#include "platform/AppConfig.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

namespace sarnox::test {

/// Per test: a configuration in a temporary folder whose "/base_dir" is that
/// folder, the DSP settings, an empty skin, a notifier that records boxes and
/// a record of the hover texts.
class PatchbayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AppConfig::useFolderForTests((dir_.path() / "config").string());
        AppConfig::instance().writeString("/base_dir", dir_.path().string());
        StaticDSP::reinitializeForTests(44100, 256, 512, 2);
        Skin::instance().resetForTests();
        notifier_ = std::make_unique<RecordingNotifier>();
        setHoverTextSink([this](const std::string& text) { hoverTexts.push_back(text); });
    }

    void TearDown() override {
        setHoverTextSink(nullptr);
        notifier_.reset();
        Skin::instance().resetForTests();
        AppConfig::useFolderForTests("");
    }

    /// The folder of a skin of that name under the base directory.
    std::filesystem::path skinFolder(const std::string& name) const { return dir_.path() / "Skins" / name; }

    /// Writes a skin file and a 64×32 skin image "skin.png" into the skin's folder.
    void writeSkin(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(skinFolder(name));
        writeImage(name, "skin.png", 64, 32);
        std::ofstream(skinFolder(name) / "skin", std::ios::binary) << text;
    }

    /// Writes a PNG of one colour into the skin's folder.
    void writeImage(const std::string& skin, const std::string& file, int width, int height,
                    unsigned char r = 200, unsigned char g = 30, unsigned char b = 30) {
        std::filesystem::create_directories(skinFolder(skin));
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), r, g, b);
        ASSERT_TRUE(image.SaveFile((skinFolder(skin) / file).string(), wxBITMAP_TYPE_PNG));
    }

    /// A skin with the given extra lines that names the three images.
    static std::string skinText(const std::string& more = std::string()) {
        return "image=skin.png\nmute.image=mute.png\npassthrough.image=pass.png\n" + more;
    }

    RecordingNotifier& notifier() { return *notifier_; }

    TempDir dir_;
    std::vector<std::string> hoverTexts;

private:
    std::unique_ptr<RecordingNotifier> notifier_;
};

/// Runs a piece of code and answers what it wrote to standard output.
template <typename Code>
std::string stdoutOf(Code code) {
    testing::internal::CaptureStdout();
    code();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}  // namespace sarnox::test
