// The patchbay's skin: colours, connector spacings and the two module mark images.
#pragma once

#include <map>
#include <string>

#include <wx/image.h>

#include "patchbay/GLColor.h"
#include "patchbay/SkinFile.h"

namespace sarnox {

/// Index of a skin colour.
enum class SkinColor : int {
    SampleCable = 0,
    MidiCable = 1,
    FrequencyCable = 2,
    MagnitudeCable = 3,
    SampleCableSelected = 4,
    MidiCableSelected = 5,
    FrequencyCableSelected = 6,
    MagnitudeCableSelected = 7,
    SampleCableHighlight = 8,
    MidiCableHighlight = 9,
    FrequencyCableHighlight = 10,
    MagnitudeCableHighlight = 11,
    BodyHighlight = 12,
    BodySelected = 13,
    Background = 14,
    Defective = 15,
    Font = 16,
};

/// The skin of the whole run, read from "<base dir>/Skins/<name>/skin".
///
/// One object for the program (instance()); start-up loads the skin
/// "default", the scene uploads the mark textures when it sets up OpenGL,
/// drawn objects copy colours and sizes when they are made. GUI thread only;
/// uploadTextures needs the patchbay's OpenGL context current.
class Skin {
public:
    /// The eleven parts cut from the skin image.
    enum Part {
        BodyLeft, BodyCenter, BodyRight,
        SampleIn, SampleOut, MidiIn, MidiOut, MagnitudeIn, MagnitudeOut, FrequencyIn, FrequencyOut,
        PartCount
    };

    /// The skin, made empty on first use.
    static Skin& instance();

    /// Reads the skin of that name; true when it was accepted. Writes
    /// "ERROR: Cant read Skin:<path>" when the file cannot be opened,
    /// "Reading Skin:<path>" when it can, "ERROR: image not ok" for a bad skin
    /// image and "<key> not ok" for a part outside the skin image.
    bool load(const std::string& name);

    /// Reads a skin file at an explicit path (load() builds the path).
    bool loadFile(const std::string& path);

    /// Loads the mute and pass-through images as textures (names from
    /// glGenTextures, kept here). Each failure shows an error box.
    void uploadTextures();

    /// One image file into the texture; false (after its error box) when the
    /// image cannot be read or its sides are not powers of two.
    bool loadTexture(const std::string& path, unsigned texture);

    /// The texture of the mute mark, of the pass-through mark (0: none).
    unsigned muteTexture() const { return muteTexture_; }
    unsigned passThroughTexture() const { return passThroughTexture_; }

    /// The colour at the index; white past the last index.
    const GLColor& getColor(SkinColor index) const;
    const GLColor& getColor(int index) const;

    int getConnectorSpacing() const { return inSpacing_; }
    int getOutputConnectorSpacing() const { return outSpacing_; }
    const std::string& getName() const { return name_; }
    const std::string& getAuthor() const { return author_; }
    const std::string& getDescription() const { return description_; }
    const std::string& getFolder() const { return folder_; }
    const std::string& getMuteImageName() const { return muteImage_; }
    const std::string& getPassThroughImageName() const { return passImage_; }
    /// A part cut from the skin image (invalid when its key was missing or wrong).
    const wxImage& getPart(Part part) const { return parts_[part]; }

    /// Applies every key but the three image names.
    void parseKeys(const std::map<std::string, std::string>& keys);

    /// Frees the skin image and its parts.
    void release();

    /// TEST ONLY: back to the empty skin of start-up (textures forgotten, not deleted).
    void resetForTests();

private:
    Skin();

    std::string folder_;
    std::string muteImage_;
    std::string passImage_;
    wxImage image_;
    wxImage parts_[PartCount];
    GLColor colors_[17];
    // Spacings before any load: the defaults a skin file gets, so bodies keep a
    // usable size when the default skin is missing.
    int inSpacing_ = 8;
    int outSpacing_ = 8;
    std::string name_;
    std::string author_;
    std::string description_;
    unsigned muteTexture_ = 0;
    unsigned passThroughTexture_ = 0;
};

}  // namespace sarnox
