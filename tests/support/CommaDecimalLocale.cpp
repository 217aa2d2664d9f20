// Switches the process to a locale that writes numbers with a decimal comma, for tests of locale independence.
#include "support/CommaDecimalLocale.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <stdexcept>

namespace sarnox::test {
namespace {

const char* const localeName = "de_DE.UTF-8";

bool trySetLocale() {
    if (!std::setlocale(LC_ALL, localeName)) return false;
    try {
        std::locale::global(std::locale(localeName));
    } catch (const std::runtime_error&) {
        std::setlocale(LC_ALL, "C");
        return false;
    }
    return true;
}

/// Generates the locale into <test build folder>/locales once; several test
/// processes may race here, so it is built aside and renamed into place.
std::string generatedLocaleFolder() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(GIZMOL_TEST_BINARY_DIR) / "locales";
    if (fs::exists(folder / localeName)) return folder.string();
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    const fs::path building = folder / (std::string(localeName) + ".building" + std::to_string(::getpid()));
    const std::string command = "localedef -i de_DE -f UTF-8 '" + building.string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());  // warnings give a non-zero status; what counts is the output
    if (fs::exists(building)) fs::rename(building, folder / localeName, ignored);
    fs::remove_all(building, ignored);
    return fs::exists(folder / localeName) ? folder.string() : std::string();
}

}  // namespace

CommaDecimalLocale::CommaDecimalLocale() {
    previousGlobal_ = std::locale();
    previousCLocale_ = std::setlocale(LC_ALL, nullptr);
    if (const char* locPath = std::getenv("LOCPATH")) {
        hadLocPath_ = true;
        previousLocPath_ = locPath;
    }
    active_ = trySetLocale();
    if (!active_) {
        const std::string folder = generatedLocaleFolder();
        if (folder.empty()) {
            reason_ = "no de_DE locale installed and localedef could not make one";
            return;
        }
        ::setenv("LOCPATH", folder.c_str(), 1);
        active_ = trySetLocale();
        if (!active_) reason_ = "the generated de_DE locale does not load";
    }
    if (active_) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
        if (std::string(buffer) != "0,5") {
            active_ = false;
            reason_ = "the de_DE locale does not write a decimal comma";
        }
    }
}

CommaDecimalLocale::~CommaDecimalLocale() {
    std::locale::global(previousGlobal_);  // may set the C locale too, so it goes first
    std::setlocale(LC_ALL, previousCLocale_.c_str());
    if (hadLocPath_) {
        ::setenv("LOCPATH", previousLocPath_.c_str(), 1);
    } else {
        ::unsetenv("LOCPATH");
    }
}

}  // namespace sarnox::test
