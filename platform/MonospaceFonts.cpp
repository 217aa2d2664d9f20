/*
 * Finds font files for a bold and a bold-italic monospaced face. Each face is asked of fontconfig
 * first, and two fixed paths are tried in order only when that gives no readable file. A face
 * found neither way stays an empty string.
 */
#include "platform/MonospaceFonts.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

namespace sarnox {

namespace {

// Returns the file of fontconfig's best match for pattern, after its config and default
// substitutions. It is empty when fontconfig does not initialise, the pattern does not parse, the
// match has no file, or that file is not readable.
std::string match(const char* pattern) {
    std::string file;
    if (!FcInit()) return file;
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!wanted) return file;
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    if (FcPattern* found = FcFontMatch(nullptr, wanted, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(found);
    }
    FcPatternDestroy(wanted);
    if (!file.empty() && access(file.c_str(), R_OK) != 0) file.clear();
    return file;
}

// Empty when none of the paths is readable.
std::string firstReadable(std::initializer_list<const char*> paths) {
    for (const char* path : paths)
        if (access(path, R_OK) == 0) return path;
    return std::string();
}

}  // namespace

MonospaceFonts MonospaceFonts::find() {
    MonospaceFonts fonts;
    fonts.bold = match("monospace:bold");
    fonts.boldItalic = match("monospace:bold:italic");
    if (fonts.bold.empty())
        fonts.bold = firstReadable({"/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
                                    "/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf"});
    if (fonts.boldItalic.empty())
        fonts.boldItalic = firstReadable({"/usr/share/fonts/truetype/dejavu/DejaVuSansMono-BoldOblique.ttf",
                                          "/usr/share/fonts/truetype/liberation/LiberationMono-BoldItalic.ttf"});
    return fonts;
}

}  // namespace sarnox
