// The application's configuration ("SarnoxGizmol"), a text file in the user's XDG configuration folder.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class wxFileConfig;

namespace sarnox {

/// Configuration keys and values of the application "SarnoxGizmol", kept in
/// $XDG_CONFIG_HOME/SarnoxGizmol/SarnoxGizmol.conf (~/.config/... by default).
///
/// Keys are paths such as "/DSP/SampleRate" ("Streamer/BufferSize" counts
/// from the root). Every read takes its default at the call and returns it
/// when the key is missing or its value does not parse; reads never write the
/// default back. Numbers are stored in the C locale. Writes reach the file on
/// flush() and when the program ends; the file is replaced atomically.
/// All methods may be called from any thread except the processing thread.
class AppConfig {
public:
    /// The program's configuration, made on first use.
    static AppConfig& instance();

    /// TEST ONLY: flushes the current configuration, then keeps the file under
    /// folder/SarnoxGizmol/ from now on (an empty folder returns to the
    /// user's). References from instance() taken before become invalid.
    static void useFolderForTests(const std::string& folder);

    long readLong(const std::string& key, long defaultValue) const;
    std::string readString(const std::string& key, const std::string& defaultValue) const;
    double readDouble(const std::string& key, double defaultValue) const;
    bool readBool(const std::string& key, bool defaultValue) const;

    /// Each returns false when the value could not be stored.
    bool writeLong(const std::string& key, long value);
    bool writeString(const std::string& key, const std::string& value);
    bool writeDouble(const std::string& key, double value);
    bool writeBool(const std::string& key, bool value);

    /// True when the key holds a value.
    bool hasEntry(const std::string& key) const;
    /// Removes a value (and its group when that becomes empty). False when missing.
    bool deleteEntry(const std::string& key);
    /// Removes a group with everything below it. False when missing.
    bool deleteGroup(const std::string& group);
    /// The names of the values directly inside a group ("/History" gives the type ids).
    std::vector<std::string> entryNames(const std::string& group) const;
    /// The names of the groups directly inside a group.
    std::vector<std::string> groupNames(const std::string& group) const;

    /// Writes pending changes to the file; false when it could not be written.
    bool flush();

    /// The file the configuration lives in.
    const std::string& filePath() const { return filePath_; }

    ~AppConfig();
    AppConfig(const AppConfig&) = delete;
    AppConfig& operator=(const AppConfig&) = delete;

private:
    explicit AppConfig(const std::string& folder);

    mutable std::mutex mutex_;
    std::string filePath_;
    std::unique_ptr<wxFileConfig> config_;
};

}  // namespace sarnox
