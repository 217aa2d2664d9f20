// The Preferences entries, reading them from the configuration and applying a closed dialog's changes.
#include "app/Preferences.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <wx/log.h>

#include "platform/AppConfig.h"

namespace sarnox {

namespace {

// The sample rate texts in the order the grid lists them, each starting with the number that is
// stored, so "22050 Hz" stores 22050.
std::vector<std::string> sampleRateChoices() {
    return {"8000 Hz",  "9600 Hz",  "12000 Hz", "11025 Hz", "16000 Hz", "19200 Hz", "22050 Hz", "24000 Hz",
            "32000 Hz", "38400 Hz", "44100 Hz", "48000 Hz", "88200 Hz", "96000 Hz", "192000 Hz"};
}

// An empty path counts as missing; the error_code overload keeps a failing filesystem query from
// throwing and makes it count as missing as well.
bool folderExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

const std::vector<PreferenceEntry>& preferenceEntries() {
    // Built once, on the first call. With no key the FFT window size reads 512 and shows "512"; a
    // stored value outside its list, such as 300, shows "256".
    static const std::vector<PreferenceEntry> entries = {
        {"Sample Rate", "/DSP/SampleRate", PreferenceKind::Choice, false, sampleRateChoices(), 44100, "44100 Hz"},
        {"Buffer Size", "/DSP/BufferSize", PreferenceKind::Choice, false, {"32", "64", "128", "256"}, 256, "256"},
        {"FFT Window Size", "/DSP/FFTSize", PreferenceKind::Choice, false, {"256", "512", "1024", "2048", "4096"}, 512,
         "256"},
        {"FFT Overlap", "/DSP/FFTOverlap", PreferenceKind::Choice, false, {"1", "2", "4", "8"}, 2, "1"},
        {"VST Plugins path", "/VST/Path", PreferenceKind::Folder, true, {}, 0, ""},
        {"VST by Company Names", "/VST/Sort By Company Names", PreferenceKind::Switch, true, {}, 1, ""},
        {"VST by Internal Names", "/VST/Sort By Internal Names", PreferenceKind::Switch, true, {}, 1, ""},
        {"Show tips at startup", "/show_tips", PreferenceKind::Switch, true, {}, 1, ""},
        {"Show processing modes", "/show_processingmodes", PreferenceKind::Switch, true, {}, 1, ""},
        {"Show sync masters/slaves", "/show_masterslaves", PreferenceKind::Switch, true, {}, 1, ""},
        {"Process at startup", "/auto_process", PreferenceKind::Switch, true, {}, 0, ""},
        {"Floating frames", "/float_on_parent", PreferenceKind::Switch, true, {}, 0, ""},
    };
    return entries;
}

// strtol reads the leading digits and stops at the first non-digit; a text with no leading number
// gives 0.
long preferenceChoiceNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

PreferenceValues readPreferences(const AppConfig& config) {
    PreferenceValues values;
    const std::vector<PreferenceEntry>& entries = preferenceEntries();
    for (std::size_t i = 0; i < preferenceCount; ++i) {
        const PreferenceEntry& entry = entries[i];
        switch (entry.kind) {
            case PreferenceKind::Folder:
                values[i] = config.readString(entry.key, "");
                break;
            case PreferenceKind::Switch:
                // Any stored value other than exactly 1, such as 2, reads as off.
                values[i] = config.readLong(entry.key, entry.preset) == 1 ? "1" : "0";
                break;
            case PreferenceKind::Choice: {
                const long number = config.readLong(entry.key, entry.preset);
                // The other choice shows unless some choice's number equals the stored one; a
                // stored 44100 picks "44100 Hz".
                values[i] = entry.otherChoice;
                for (const std::string& choice : entry.choices)
                    if (preferenceChoiceNumber(choice) == number) values[i] = choice;
                break;
            }
        }
    }
    return values;
}

PreferencesOutcome applyPreferenceChanges(AppConfig& config, const PreferenceValues& old,
                                          const PreferenceChanges& changed) {
    PreferencesOutcome outcome;
    const std::vector<PreferenceEntry>& entries = preferenceEntries();
    // A pointer into changed, valid for this call; null for an entry the dialog did not report.
    auto changeOf = [&changed](std::size_t index) -> const std::string* {
        auto found = changed.find(index);
        return found == changed.end() ? nullptr : &found->second;
    };
    // An empty optional when the switch was not changed; otherwise it writes 1 or 0 and gives the
    // new state, so a caller testing the result as a bool learns whether it changed, not whether
    // it is on.
    auto writeSwitch = [&](std::size_t index) -> std::optional<bool> {
        const std::string* value = changeOf(index);
        if (!value) return std::nullopt;
        const bool on = *value == "1";
        config.writeLong(entries[index].key, on ? 1 : 0);
        outcome.writtenAny = true;
        return on;
    };

    // The plug-in folder
    if (const std::string* folder = changeOf(prefPluginFolder); folder && *folder != old[prefPluginFolder]) {
        // Clearing the folder to an empty path is refused just like a missing folder, because
        // folderExists rejects an empty path.
        if (!folderExists(*folder)) {
            outcome.folderRefused = true;
        } else {
            config.writeString(entries[prefPluginFolder].key, *folder);
            outcome.writtenAny = true;
            outcome.rescanDue = true;
        }
    }

    // The sort options of plug-in names
    for (std::size_t index : {prefSortByCompany, prefSortByInternal})
        if (writeSwitch(index)) outcome.catalogRebuildDue = true;

    // DSP settings: in use from the next start
    for (std::size_t index : {prefSampleRate, prefBufferSize, prefFftSize, prefFftOverlap}) {
        // Nothing compares with old here: choosing the same rate again still writes it and sets
        // restartDue.
        if (const std::string* choice = changeOf(index)) {
            config.writeLong(entries[index].key, preferenceChoiceNumber(*choice));
            outcome.writtenAny = true;
            outcome.restartDue = true;
        }
    }
    // A rescan rebuilds the catalogs too.
    if (outcome.rescanDue) outcome.catalogRebuildDue = false;

    // Interface switches
    for (std::size_t index : {prefShowTips, prefProcessAtStartup, prefFloatingFrames}) writeSwitch(index);
    // These two carry the new state up only when the switch changed and stay empty otherwise.
    outcome.showProcessingModes = writeSwitch(prefShowProcessingModes);
    outcome.showSyncMarks = writeSwitch(prefShowSyncMarks);

    if (outcome.writtenAny) {
        wxLogNull quiet;  // the window reports a failed write in a box of its own
        // flush runs only after some write, so an unchanged dialog leaves the file alone; its
        // failure becomes fileUnwritten, with wxLogNull muting toolkit log messages for this
        // scope.
        outcome.fileUnwritten = !config.flush();
    }
    return outcome;
}

}  // namespace sarnox
