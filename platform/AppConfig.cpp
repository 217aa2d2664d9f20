// The application's configuration ("SarnoxGizmol"), a text file in the user's XDG configuration folder.
#include "platform/AppConfig.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <wx/fileconf.h>
#include <wx/strconv.h>

#include "platform/Log.h"
#include "platform/NumberText.h"

namespace sarnox {

namespace {

const char* const applicationName = "SarnoxGizmol";

std::mutex instanceMutex;
std::unique_ptr<AppConfig> current;
std::string testFolder;

// An XDG_CONFIG_HOME that is not an absolute path is ignored. Without HOME, the file lands under
// the current directory.
std::string userConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.config";
    return ".";
}

// Converts between std::string and wxString through UTF-8, so non-ASCII keys and values
// round-trip.
wxString toWx(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

std::string fromWx(const wxString& text) { return text.utf8_string(); }

/// While the file is read: the toolkit's reader asserts on some hand-edited
/// lines (a group header given twice, an entry without a name) and reads on
/// regardless, so its complaint is a log line, not the toolkit's assertion box.
void logConfigFileAssert(const wxString&, int, const wxString&, const wxString& condition, const wxString& message) {
    logLine("Configuration file: a line was read as well as it could be (" + fromWx(message.empty() ? condition : message) +
            ")");
}

bool parseLong(const std::string& text, long& value) {
    const std::optional<long long> number = parseInteger(text, LONG_MIN, LONG_MAX);
    if (number) value = static_cast<long>(*number);
    return number.has_value();
}

// How wxFileConfig walks the entries or the groups of its current path.
using NameWalk = bool (wxFileConfig::*)(wxString&, long&) const;

// The names of the entries or groups directly inside a group, walked with first and next.
std::vector<std::string> namesInside(wxFileConfig& config, const std::string& group, NameWalk first,
                                     NameWalk next) {
    std::vector<std::string> names;
    const wxString oldPath = config.GetPath();
    // A missing group gives no names and leaves the current path untouched. The root, given as "/"
    // or "", is always walked.
    if (!config.HasGroup(toWx(group)) && group != "/" && !group.empty()) return names;
    config.SetPath(toWx(group.empty() ? "/" : group));
    wxString name;
    long cookie = 0;
    for (bool more = (config.*first)(name, cookie); more; more = (config.*next)(name, cookie))
        names.push_back(fromWx(name));
    // The path is restored because the wxFileConfig is shared, and other calls resolve relative
    // keys against its current path.
    config.SetPath(oldPath);
    return names;
}

}  // namespace

AppConfig& AppConfig::instance() {
    std::lock_guard<std::mutex> guard(instanceMutex);
    // The lock makes two threads calling this first at the same time build only one configuration.
    if (!current) current.reset(new AppConfig(testFolder.empty() ? userConfigFolder() : testFolder));
    return *current;
}

void AppConfig::useFolderForTests(const std::string& folder) {
    std::lock_guard<std::mutex> guard(instanceMutex);
    // Destroying the old object runs its destructor, which flushes pending writes to the old file
    // before the folder changes.
    current.reset();  // flushes
    testFolder = folder;
}

AppConfig::AppConfig(const std::string& folder) {
    const std::filesystem::path directory = std::filesystem::path(folder) / applicationName;
    std::error_code ignored;
    // Errors are ignored here, so a folder that cannot be made shows up later as a failing
    // flush().
    std::filesystem::create_directories(directory, ignored);
    filePath_ = (directory / (std::string(applicationName) + ".conf")).string();
    // The handler is swapped only while the constructor reads the file, and the previous handler
    // is restored right after.
    const wxAssertHandler_t previous = wxSetAssertHandler(&logConfigFileAssert);
    config_ = std::make_unique<wxFileConfig>(toWx(applicationName), wxEmptyString, toWx(filePath_), wxEmptyString,
                                             wxCONFIG_USE_LOCAL_FILE, wxConvUTF8);
    wxSetAssertHandler(previous);
    // Values are kept literally rather than having "$NAME" expanded. Reads with a default never
    // write that default into the file.
    config_->SetExpandEnvVars(false);
    config_->SetRecordDefaults(false);
}

AppConfig::~AppConfig() {
    std::lock_guard<std::mutex> guard(mutex_);
    config_->Flush();
}

std::string AppConfig::readString(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard<std::mutex> guard(mutex_);
    wxString value;
    if (!config_->Read(toWx(key), &value)) return defaultValue;
    return fromWx(value);
}

long AppConfig::readLong(const std::string& key, long defaultValue) const {
    long value = 0;
    // Checking hasEntry first lets an empty stored value and a missing key both fall back to the
    // default, as a value that does not parse does.
    if (!hasEntry(key) || !parseLong(readString(key, std::string()), value)) return defaultValue;
    return value;
}

double AppConfig::readDouble(const std::string& key, double defaultValue) const {
    if (!hasEntry(key)) return defaultValue;
    return parseDouble(readString(key, std::string())).value_or(defaultValue);
}

bool AppConfig::readBool(const std::string& key, bool defaultValue) const {
    if (!hasEntry(key)) return defaultValue;
    std::string text = readString(key, std::string());
    long number = 0;
    // Any integer counts: "0" is false, and "1" or "2" is true. Words are matched without regard
    // to case, and anything else, such as "maybe", gives the default.
    if (parseLong(text, number)) return number != 0;
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "true" || text == "yes" || text == "on") return true;
    if (text == "false" || text == "no" || text == "off") return false;
    return defaultValue;
}

bool AppConfig::writeString(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> guard(mutex_);
    return config_->Write(toWx(key), toWx(value));
}

bool AppConfig::writeLong(const std::string& key, long value) { return writeString(key, std::to_string(value)); }

bool AppConfig::writeDouble(const std::string& key, double value) {
    char text[64];
    // to_chars writes the shortest text that reads back to the same double, independent of the
    // locale. 64 characters is more than any double needs.
    auto result = std::to_chars(text, text + sizeof text, value);
    return writeString(key, std::string(text, result.ptr));
}

// Stored as "1" or "0", which readBool reads back through its integer path.
bool AppConfig::writeBool(const std::string& key, bool value) { return writeString(key, value ? "1" : "0"); }

bool AppConfig::hasEntry(const std::string& key) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return config_->HasEntry(toWx(key));
}

bool AppConfig::deleteEntry(const std::string& key) {
    std::lock_guard<std::mutex> guard(mutex_);
    // The true argument also removes the group when this entry was its last.
    return config_->DeleteEntry(toWx(key), true);
}

bool AppConfig::deleteGroup(const std::string& group) {
    std::lock_guard<std::mutex> guard(mutex_);
    return config_->DeleteGroup(toWx(group));
}

std::vector<std::string> AppConfig::entryNames(const std::string& group) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return namesInside(*config_, group, &wxFileConfig::GetFirstEntry, &wxFileConfig::GetNextEntry);
}

std::vector<std::string> AppConfig::groupNames(const std::string& group) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return namesInside(*config_, group, &wxFileConfig::GetFirstGroup, &wxFileConfig::GetNextGroup);
}

bool AppConfig::flush() {
    std::lock_guard<std::mutex> guard(mutex_);
    return config_->Flush();
}

}  // namespace sarnox
