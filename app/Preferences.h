// The settings the Preferences dialog edits: its twelve entries, the values it shows and how a closed dialog's changes apply.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnox {

class AppConfig;

/// How an entry is edited.
enum class PreferenceKind {
    Choice,  ///< one of a fixed list of texts; the number at the start of the text is stored
    Folder,  ///< a folder chosen with the directory dialog; stored as a string
    Switch   ///< true or false; stored as 1 or 0
};

/// One entry of the dialog.
struct PreferenceEntry {
    const char* label;           ///< the text shown (translated unless it is a DSP entry)
    const char* key;             ///< the configuration key
    PreferenceKind kind;
    bool translated;             ///< whether the label goes through the translation lookup
    std::vector<std::string> choices;  ///< Choice only, in the order shown
    long preset;                 ///< the value in effect when the key is absent (not for Folder)
    const char* otherChoice;     ///< Choice only: shown when the key holds a value outside the choices
};

/// The entries' places, in the order the dialog shows them.
enum PreferenceIndex : std::size_t {
    prefSampleRate,
    prefBufferSize,
    prefFftSize,
    prefFftOverlap,
    prefPluginFolder,
    prefSortByCompany,
    prefSortByInternal,
    prefShowTips,
    prefShowProcessingModes,
    prefShowSyncMarks,
    prefProcessAtStartup,
    prefFloatingFrames,
    preferenceCount
};

/// The value of every entry as the dialog shows it: the choice text, the
/// folder, or "1" / "0" for a switch.
using PreferenceValues = std::array<std::string, preferenceCount>;

/// The entries the user changed (by the grid's change event) and their new
/// values, in the form of PreferenceValues.
using PreferenceChanges = std::map<std::size_t, std::string>;

/// What applying the changes asks of the window above: every configuration
/// write is done already, and the configuration file written.
struct PreferencesOutcome {
    bool writtenAny = false;         ///< some key was written
    bool fileUnwritten = false;      ///< the configuration file could not be written: the changes hold in memory
    bool folderRefused = false;      ///< the new plug-in folder does not exist: "The directory cannot be found"
    bool restartDue = false;         ///< a DSP entry changed: the restart notice, once
    bool rescanDue = false;          ///< the plug-in folder changed: Factory::rescanAll
    bool catalogRebuildDue = false;  ///< a sort option changed and no rescan is due: Factory::rebuildAllCatalogs
    std::optional<bool> showProcessingModes;  ///< set when that switch changed: the scene's flag 4 follows
    std::optional<bool> showSyncMarks;        ///< set when that switch changed: the scene's flag 2 follows
};

/// The twelve entries, in the order shown.
const std::vector<PreferenceEntry>& preferenceEntries();

/// Reads every entry from the configuration, with the values in effect where
/// a key is absent (the FFT entries 512 and 2 as the engine uses them,
/// "Floating frames" off as the frames read it). A switch is on only when its
/// key holds exactly 1; a DSP key holding a value outside the choices shows
/// the entry's other choice.
PreferenceValues readPreferences(const AppConfig& config);

/// The number a choice text stands for ("48000 Hz" gives 48000).
long preferenceChoiceNumber(const std::string& text);

/// Writes the changed entries in this order and says what is left to do:
/// the folder (only when it differs from the old one, and only when it
/// exists; a missing folder is refused and every other change still
/// applies), the two sort options, the four DSP entries (written even when
/// the value chosen is the one it had), then the remaining switches; then
/// writes the configuration file, so that the changes outlive a crash. An
/// unchanged dialog writes nothing. GUI thread.
PreferencesOutcome applyPreferenceChanges(AppConfig& config, const PreferenceValues& old,
                                          const PreferenceChanges& changed);

/// The display flags with the bit set or cleared.
inline int withDisplayFlag(int flags, int bit, bool on) { return on ? (flags | bit) : (flags & ~bit); }

}  // namespace sarnox
