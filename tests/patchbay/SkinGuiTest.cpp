// The skin: its file format, its defaults and failures, and the mark textures.
#include <GL/gl.h>

#include <wx/frame.h>
#include <wx/glcanvas.h>

#include "patchbay/Skin.h"
#include "patchbay/SkinFile.h"
#include "support/GuiTestApp.h"
#include "patchbay/PatchbayFixture.h"

namespace sarnox::test {
namespace {

using SkinTest = PatchbayFixture;

// With only the lines skinText writes, colours 0 to 16 fall back to transparent black and 17 to
// opaque white, both spacings to 8, and name, author and description to fixed texts; the load
// prints just one line with the skin file's path.
TEST_F(SkinTest, SkinWithOnlyTheImagesTakesTheDefaults) {
    writeSkin("plain", skinText());
    Skin& skin = Skin::instance();
    std::string out = stdoutOf([&] { EXPECT_TRUE(skin.load("plain")); });
    EXPECT_EQ(out, "Reading Skin:" + (skinFolder("plain") / "skin").string() + "\n");
    for (int i = 0; i <= 16; ++i) EXPECT_EQ(skin.getColor(i), GLColor(0, 0, 0, 0)) << i;
    EXPECT_EQ(skin.getColor(17), GLColor(1, 1, 1, 1));
    EXPECT_EQ(skin.getConnectorSpacing(), 8);
    EXPECT_EQ(skin.getOutputConnectorSpacing(), 8);
    EXPECT_EQ(skin.getName(), "Unknown Skin");
    EXPECT_EQ(skin.getAuthor(), "Unknown Skinner");
    EXPECT_EQ(skin.getDescription(), "No description provided");
    EXPECT_EQ(skin.getMuteImageName(), "mute.png");
    EXPECT_EQ(skin.getPassThroughImageName(), "pass.png");
}

// Each line shows a rule: a line starting with # is ignored, CR LF endings are accepted, a
// repeated key keeps its last value, keys match exactly, and a value is everything after the first
// "=".
TEST_F(SkinTest, KeysFollowTheFileRules) {
    writeSkin("rules", skinText("# comment=ignored\r\n"
                                "cable.midi.color=255,0,0\r\n"
                                "cable.sample.color=0,0,255,255\n"
                                "cable.sample.color=0,255,0,51\n"
                                "connector.in.spacing=wide\n"
                                "connector.out.spacing=12\n"
                                "name =Spaced\n"
                                "author=A. Skinner\r\n"
                                "just a line\n"
                                "font.file=x.ttf\n"
                                "description=Has = inside\n"));
    Skin& skin = Skin::instance();
    ASSERT_TRUE(skin.load("rules"));
    // 255 maps to 1.0; the missing fourth field takes the third field's value, 0.
    EXPECT_EQ(skin.getColor(SkinColor::MidiCable), GLColor(1, 0, 0, 0));  // third field repeated as alpha
    const GLColor sample = skin.getColor(SkinColor::SampleCable);          // last line wins
    EXPECT_FLOAT_EQ(sample.g, 1.0f);
    // The alpha is 51 / 255 = 0.2.
    EXPECT_NEAR(sample.a, 0.2f, 1e-6);
    // "wide" has no leading digits, so it reads as 0 instead of keeping the default 8.
    EXPECT_EQ(skin.getConnectorSpacing(), 0);  // not a number
    EXPECT_EQ(skin.getOutputConnectorSpacing(), 12);
    EXPECT_EQ(skin.getName(), "Unknown Skin");  // "name " is another key
    EXPECT_EQ(skin.getAuthor(), "A. Skinner");
    EXPECT_EQ(skin.getDescription(), "Has = inside");
}

// Fewer than four fields repeat the last one, extra fields are dropped, and each field is read as
// a leading signed integer: "x" gives 0, "9abc" gives 9, and a trailing comma adds an empty field
// read as 0.
TEST(SkinFileTest, RectanglesAndColoursRepeatTheirLastField) {
    struct Case {
        const char* text;
        SkinRect rect;
    };
    const Case cases[] = {
        {"10,20,30", {10, 20, 30, 30}}, {"1,2,3,4,5", {1, 2, 3, 4}}, {"7", {7, 7, 7, 7}},
        {"", {0, 0, 0, 0}},             {"x,5", {0, 5, 5, 5}},       {" -3,+4,9abc,", {-3, 4, 9, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(SkinFile::parseRect(c.text), c.rect) << c.text;
    // A number too large for an int is clamped to 2147483647.
    EXPECT_EQ(SkinFile::parseInt("99999999999999"), 2147483647);
    // A single field fills every channel, so "51" gives 51 / 255 = 0.2 for red and alpha alike.
    const GLColor grey = SkinFile::parseColor("51");
    EXPECT_NEAR(grey.r, 0.2f, 1e-6);
    EXPECT_NEAR(grey.a, 0.2f, 1e-6);
}

// A failed load prints an error naming the path it tried under the Skins folder and keeps the name
// and folder of the skin loaded before it.
TEST_F(SkinTest, MissingSkinLogsItsPathAndChangesNothing) {
    writeSkin("good", skinText("name=Good\n"));
    Skin& skin = Skin::instance();
    ASSERT_TRUE(skin.load("good"));
    const std::string path = (dir_.path() / "Skins" / "gone" / "skin").string();
    std::string out = stdoutOf([&] { EXPECT_FALSE(skin.load("gone")); });
    EXPECT_EQ(out, "ERROR: Cant read Skin:" + path + "\n");
    EXPECT_EQ(skin.getName(), "Good");
    EXPECT_EQ(skin.getFolder(), skinFolder("good").string());
}

// When the image named in the file does not exist, load fails after the usual "Reading Skin:" line
// with no error line, and the name from the file is not kept.
TEST_F(SkinTest, SkinWithoutItsImageIsRefusedSilently) {
    std::filesystem::create_directories(skinFolder("bare"));
    std::ofstream(skinFolder("bare") / "skin") << "image=nothing.png\nname=Bare\n";
    std::string out = stdoutOf([&] { EXPECT_FALSE(Skin::instance().load("bare")); });
    EXPECT_EQ(out, "Reading Skin:" + (skinFolder("bare") / "skin").string() + "\n");
    EXPECT_EQ(Skin::instance().getName(), "");
}

// Each part rectangle is checked against the skin image: one reaching past its bounds is reported
// as "<key> not ok" and leaves an invalid part, while one inside is cut out at its given size, 32
// wide here.
TEST_F(SkinTest, PartsOutsideTheSkinImageAreReported) {
    writeSkin("parts", skinText("body.left.position=0,0,5000,5000\nbody.center.position=8,0,32,16\n"
                                "connector.midi.in.position=60,30,8,8\n"));
    std::string out = stdoutOf([&] { EXPECT_TRUE(Skin::instance().load("parts")); });
    EXPECT_NE(out.find("body.left.position not ok\n"), std::string::npos);
    EXPECT_NE(out.find("connector.midi.in.position not ok\n"), std::string::npos);
    EXPECT_EQ(out.find("body.center.position not ok"), std::string::npos);
    EXPECT_TRUE(Skin::instance().getPart(Skin::BodyCenter).IsOk());
    EXPECT_EQ(Skin::instance().getPart(Skin::BodyCenter).GetWidth(), 32);
    EXPECT_FALSE(Skin::instance().getPart(Skin::BodyLeft).IsOk());
}

// Pointing the base directory at the repository's data folder lets the "default" skin be found
// there.
TEST_F(SkinTest, TheRepositorysDefaultSkinLoads) {
    AppConfig::instance().writeString("/base_dir", GIZMOL_DATA_DIR);
    ASSERT_TRUE(Skin::instance().load("default"));
    EXPECT_EQ(Skin::instance().getName(), "Default");
    EXPECT_GT(Skin::instance().getColor(SkinColor::Background).b, 0.0f);
}

/// A frame with an OpenGL canvas whose context is current.
class GlWindow {
public:
    // The frame is shown and events are pumped before the context is made, so the canvas is
    // realised on screen when the context is made current on it.
    GlWindow(int width, int height, const wxPoint& where) {
        wxGLAttributes attributes;
        attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
        frame_ = new wxFrame(nullptr, wxID_ANY, "patchbay GL", where, wxSize(width, height));
        canvas_ = new wxGLCanvas(frame_, attributes, wxID_ANY, wxDefaultPosition, wxSize(width, height));
        frame_->Show();
        pumpEvents(100);
        context_ = std::make_unique<wxGLContext>(canvas_);
        canvas_->SetCurrent(*context_);
    }
    // The context is released before the frame that holds the canvas is destroyed; pumping events
    // then lets the deferred Destroy finish.
    ~GlWindow() {
        context_.reset();
        frame_->Destroy();
        pumpEvents();
    }
    wxGLCanvas& canvas() { return *canvas_; }

private:
    wxFrame* frame_;
    wxGLCanvas* canvas_;
    std::unique_ptr<wxGLContext> context_;
};

// A mark image is uploaded only if both sides are powers of two: the 256 x 128 mute image gets a
// texture name, while the 100 x 100 pass-through image stays 0 and posts one "Error" notice naming
// its path.
TEST_F(SkinTest, MarkTexturesNeedPowerOfTwoSides) {
    writeSkin("marks", skinText());
    writeImage("marks", "mute.png", 256, 128);
    writeImage("marks", "pass.png", 100, 100);
    ASSERT_TRUE(Skin::instance().load("marks"));
    // uploadTextures needs a current GL context, which this window provides.
    GlWindow window(120, 80, wxPoint(1350, 800));
    Skin::instance().uploadTextures();
    EXPECT_NE(Skin::instance().muteTexture(), 0u);
    EXPECT_EQ(Skin::instance().passThroughTexture(), 0u);
    ASSERT_EQ(notifier().messages.size(), 1u);
    EXPECT_EQ(notifier().messages[0].title, "Error");
    EXPECT_EQ(notifier().messages[0].text, "Image size not a power of 2 : " + (skinFolder("marks") / "pass.png").string());
}

// With no mark images on disk, the uploads post two notices, the first naming the skin folder
// followed by a slash, and the mute texture stays 0.
TEST_F(SkinTest, MissingMarkImagesShowUnableToLoad) {
    std::filesystem::create_directories(skinFolder("nomarks"));
    writeImage("nomarks", "skin.png", 64, 32);
    std::ofstream(skinFolder("nomarks") / "skin") << "image=skin.png\n";
    ASSERT_TRUE(Skin::instance().load("nomarks"));
    GlWindow window(120, 80, wxPoint(1350, 800));
    Skin::instance().uploadTextures();
    ASSERT_EQ(notifier().messages.size(), 2u);
    EXPECT_EQ(notifier().messages[0].text, "Unable to load : " + skinFolder("nomarks").string() + "/");
    EXPECT_EQ(Skin::instance().muteTexture(), 0u);
}

// loadTexture gives alpha 0 to pixels in the image's mask colour and 255 to all others, even to a
// colour only one step away from the mask colour.
TEST_F(SkinTest, MaskColourBecomesTransparentExactlyOnItsPixels) {
    writeSkin("masked", skinText());
    // Two columns: the left one in the mask colour, the right one a colour one step away from it.
    const char* const xpm[] = {"2 2 2 1", "a c None", "b c #FF00FE", "ab", "ab"};
    wxImage marks(xpm);
    ASSERT_TRUE(marks.HasMask());
    GlWindow window(120, 80, wxPoint(1350, 800));
    // A fresh texture name from the current context, for loadTexture to fill.
    const unsigned texture = [] {
        GLuint name = 0;
        glGenTextures(1, &name);
        return name;
    }();
    const std::string path = (skinFolder("masked") / "mark.xpm").string();
    ASSERT_TRUE(marks.SaveFile(path, wxBITMAP_TYPE_XPM));
    ASSERT_TRUE(Skin::instance().loadTexture(path, texture));
    // Two by two RGBA pixels make 16 bytes row by row, so bytes 3 and 11 are the left column's
    // alpha in rows 0 and 1, and bytes 7 and 15 the right column's.
    unsigned char rgba[16] = {};
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[3], 0);     // mask colour
    EXPECT_EQ(rgba[7], 255);   // near it, not it
    EXPECT_EQ(rgba[11], 0);
    EXPECT_EQ(rgba[15], 255);
    glDeleteTextures(1, &texture);
}

}  // namespace
}  // namespace sarnox::test
