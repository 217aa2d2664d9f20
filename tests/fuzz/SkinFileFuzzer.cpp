// libFuzzer target: skin file texts from arbitrary bytes, split into keys and every value read as a rectangle, a colour and a number.
//
// Skin files are outside input (any user may drop a skin folder in); whatever the text, the readers must answer values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "patchbay/SkinFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& [key, value] : sarnox::SkinFile::parseLines(text)) {
        volatile int width = sarnox::SkinFile::parseRect(value).w;
        volatile int number = sarnox::SkinFile::parseInt(value);
        volatile float alpha = sarnox::SkinFile::parseColor(value).a;
        (void)width;
        (void)number;
        (void)alpha;
        (void)key;
    }
    return 0;
}
