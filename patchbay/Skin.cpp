/*
 * Loads a skin into one process-wide Skin and hands its pieces to the drawing code. load turns a
 * skin name into a path under the "/base_dir" setting, and loadFile reads that file's key/value
 * lines through SkinFile. loadFile then opens the image the "image" key names and hands the
 * remaining keys to parseKeys. parseKeys cuts the image into parts by rectangle keys and fills in
 * colours, connector spacings and the name, author and description. uploadTextures needs an OpenGL
 * context and must run after loadFile, since it turns the mute and passthrough images named there
 * into textures.
 */
#include "patchbay/Skin.h"

#include <GL/gl.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "platform/AppConfig.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

// Colour keys indexed by the SkinColor value; 17 entries, matching the 0 to 16 range getColor
// accepts.
const char* const kColorKeys[17] = {
    "cable.sample.color",           "cable.midi.color",
    "cable.frequency.color",        "cable.magnitude.color",
    "cable.sample.color.selected",  "cable.midi.color.selected",
    "cable.frequency.color.selected", "cable.magnitude.color.selected",
    "cable.sample.color.highlight", "cable.midi.color.highlight",
    "cable.frequency.color.highlight", "cable.magnitude.color.highlight",
    "body.color.highlight",         "body.color.selected",
    "background.color",             "defective.color",
    "font.color",
};

// Colours in the order the keys are applied.
const SkinColor kColorOrder[] = {
    SkinColor::Background,           SkinColor::MidiCable,
    SkinColor::MidiCableSelected,    SkinColor::SampleCable,
    SkinColor::SampleCableSelected,  SkinColor::FrequencyCable,
    SkinColor::FrequencyCableSelected, SkinColor::MagnitudeCable,
    SkinColor::MagnitudeCableSelected, SkinColor::SampleCableHighlight,
    SkinColor::MidiCableHighlight,   SkinColor::MagnitudeCableHighlight,
    SkinColor::FrequencyCableHighlight, SkinColor::BodyHighlight,
    SkinColor::BodySelected,         SkinColor::Font,
    SkinColor::Defective,
};

// Ties a part of the skin to the key holding its rectangle in the image.
struct PartKey {
    Skin::Part part;
    const char* key;
};

// Parts in the order they are cut.
const PartKey kPartKeys[] = {
    {Skin::BodyCenter, "body.center.position"},
    {Skin::BodyLeft, "body.left.position"},
    {Skin::BodyRight, "body.right.position"},
    {Skin::MidiIn, "connector.midi.in.position"},
    {Skin::MidiOut, "connector.midi.out.position"},
    {Skin::SampleIn, "connector.sample.in.position"},
    {Skin::SampleOut, "connector.sample.out.position"},
    {Skin::MagnitudeIn, "connector.magnitude.in.position"},
    {Skin::MagnitudeOut, "connector.magnitude.out.position"},
    {Skin::FrequencyIn, "connector.frequencies.in.position"},
    {Skin::FrequencyOut, "connector.frequencies.out.position"},
};

// Returned for colour indices outside the table.
const GLColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// A power of two has exactly one bit set: 64 & 63 is 0, 96 & 95 is 64. The n > 0 test turns away
// 0.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Value of a key, or the fallback when the file lacks it.
std::string valueOr(const std::map<std::string, std::string>& keys, const char* key, const std::string& fallback) {
    auto it = keys.find(key);
    return it == keys.end() ? fallback : it->second;
}

}  // namespace

Skin::Skin() = default;

Skin& Skin::instance() {
    static Skin* skin = new Skin;  // never deleted: drawn objects may read it until the process ends
    return *skin;
}

const GLColor& Skin::getColor(int index) const {
    // Indices outside 0..16 give white rather than reading past the colour table.
    if (index < 0 || index > 16) return kWhite;
    return colors_[index];
}

const GLColor& Skin::getColor(SkinColor index) const { return getColor(static_cast<int>(index)); }

bool Skin::load(const std::string& name) {
    // Example: name "dark" with base "/opt" reads "/opt/Skins/dark/skin".
    const std::string base = AppConfig::instance().readString("/base_dir", "");
    return loadFile(base + "/Skins/" + name + "/skin");
}

bool Skin::loadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::printf("ERROR: Cant read Skin:%s\n", path.c_str());
        return false;
    }
    std::printf("Reading Skin:%s\n", path.c_str());
    const std::size_t slash = path.rfind('/');
    // The folder is kept so the image and the texture names resolve next to the skin file; a path
    // without a slash uses ".".
    folder_ = slash == std::string::npos ? std::string(".") : path.substr(0, slash);

    std::ostringstream text;
    text << file.rdbuf();
    std::map<std::string, std::string> keys = SkinFile::parseLines(text.str());

    const std::string imageName = valueOr(keys, "image", "");
    const std::string imagePath = folder_ + "/" + imageName;
    // A missing or unreadable image fails the load and leaves the previous image and parts in
    // place.
    if (imageName.empty() || !wxFileName::FileExists(wxString::FromUTF8(imagePath))) return false;
    wxImage image;
    {
        // wxLogNull silences wxWidgets' own log messages while the image loads; the failure is
        // reported below instead.
        wxLogNull quiet;
        image.LoadFile(wxString::FromUTF8(imagePath), wxBITMAP_TYPE_ANY);
    }
    if (!image.IsOk()) {
        std::printf("ERROR: image not ok\n");
        return false;
    }
    image_ = image;
    muteImage_ = valueOr(keys, "mute.image", "");
    passImage_ = valueOr(keys, "passthrough.image", "");
    keys.erase("image");
    parseKeys(keys);
    return true;
}

void Skin::parseKeys(const std::map<std::string, std::string>& keys) {
    for (const PartKey& part : kPartKeys) {
        auto it = keys.find(part.key);
        if (it == keys.end()) continue;
        const SkinRect r = SkinFile::parseRect(it->second);
        // A rectangle must lie wholly inside the image. Example: in a 256-wide image x 200 with
        // width 56 fits (200 <= 200), width 57 does not.
        const bool inside = image_.IsOk() && r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 &&
                            r.x <= image_.GetWidth() - r.w && r.y <= image_.GetHeight() - r.h;
        if (inside) {
            parts_[part.part] = image_.GetSubImage(wxRect(r.x, r.y, r.w, r.h));
        } else {
            // An unusable rectangle leaves the part empty instead of keeping the previous skin's.
            parts_[part.part] = wxImage();
            std::printf("%s not ok\n", part.key);
        }
    }
    for (SkinColor index : kColorOrder) {
        auto it = keys.find(kColorKeys[static_cast<int>(index)]);
        // Colours the file does not name keep their current values.
        if (it != keys.end()) colors_[static_cast<int>(index)] = SkinFile::parseColor(it->second);
    }
    auto spacing = keys.find("connector.in.spacing");
    // Connector spacing defaults to 8 when the key is absent.
    inSpacing_ = spacing == keys.end() ? 8 : SkinFile::parseInt(spacing->second);
    spacing = keys.find("connector.out.spacing");
    outSpacing_ = spacing == keys.end() ? 8 : SkinFile::parseInt(spacing->second);
    name_ = valueOr(keys, "name", "Unknown Skin");
    author_ = valueOr(keys, "author", "Unknown Skinner");
    description_ = valueOr(keys, "description", "No description provided");
}

void Skin::uploadTextures() {
    // Texture names are made once and kept; a failed load deletes the name and zeroes it so the
    // next call makes a new one.
    if (muteTexture_ == 0) glGenTextures(1, &muteTexture_);
    if (passThroughTexture_ == 0) glGenTextures(1, &passThroughTexture_);
    if (!loadTexture(folder_ + "/" + muteImage_, muteTexture_)) {
        glDeleteTextures(1, &muteTexture_);
        muteTexture_ = 0;
    }
    if (!loadTexture(folder_ + "/" + passImage_, passThroughTexture_)) {
        glDeleteTextures(1, &passThroughTexture_);
        passThroughTexture_ = 0;
    }
}

// Binds the texture and sets its filters first, so a failed load still leaves it bound with these
// parameters.
bool Skin::loadTexture(const std::string& path, unsigned texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    wxImage image;
    if (wxFileName::FileExists(wxString::FromUTF8(path))) {
        wxLogNull quiet;
        image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_ANY);
    }
    if (!image.IsOk()) {
        UserNotifier::error(_("Error").utf8_string(), (_("Unable to load : ") + wxString::FromUTF8(path)).utf8_string());
        return false;
    }
    // Mirror(false) flips the image top to bottom, since OpenGL takes rows bottom-up.
    image = image.Mirror(false);
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // Sizes that are not powers of two are refused with a message to the user.
    if (!isPowerOfTwo(w) || !isPowerOfTwo(h)) {
        UserNotifier::error(_("Error").utf8_string(),
                            (_("Image size not a power of 2 : ") + wxString::FromUTF8(path)).utf8_string());
        return false;
    }
    // Rows of 3*w bytes need not be 4-byte aligned, so unpacking is set to 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (image.HasMask()) {
        const unsigned char mr = image.GetMaskRed(), mg = image.GetMaskGreen(), mb = image.GetMaskBlue();
        std::string rgba(static_cast<std::size_t>(w) * h * 4, '\0');
        const unsigned char* rgb = image.GetData();
        for (int i = 0; i < w * h; ++i) {
            const unsigned char r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
            rgba[4 * i] = static_cast<char>(r);
            rgba[4 * i + 1] = static_cast<char>(g);
            rgba[4 * i + 2] = static_cast<char>(b);
            // Pixels of exactly the mask colour become fully transparent; all others opaque.
            rgba[4 * i + 3] = static_cast<char>(r == mr && g == mg && b == mb ? 0 : 255);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, image.GetData());
    }
    return true;
}

// Frees the pixel data of the image and its parts; colours and textures are kept.
void Skin::release() {
    image_.Destroy();
    for (wxImage& part : parts_) part.Destroy();
}

// Drops the images, then returns every field to its default.
void Skin::resetForTests() {
    release();
    *this = Skin();
}

}  // namespace sarnox
