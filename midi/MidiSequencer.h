// The step sequencer: a bank of 64 step patterns played on the 16 MIDI channels, with a playlist; a tempo source.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/SyncSource.h"
#include "midi/PlayListEvent.h"

namespace sarnox {

// Gizmol's NamedObject base and SyncSource's virtual one are two name
// holders; the module's name is Gizmol's, as with groups.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
/// "com.sarnox.MidiStepSequencer": no inputs, one MIDI output.
///
/// Each channel plays one pattern of up to 32 steps over the 128 notes; with 32
/// steps a pattern lasts one 4/4 bar at the tempo (a step is a thirty-second
/// note). A step byte is 0 (rest: a sounding note ends), 1..127 (a note starts
/// with that velocity, a sounding one of the same number ends first) or
/// 128..255 (tie: a sounding note goes on). In playlist mode the events of the
/// playlist between its start and end play one after the other, looping, each
/// giving the patterns, the tempo and the step count.
///
/// Work is split in two: the tempo-source tick at block start prepares the
/// block's events (advanceBlock), the pull hands them to the output
/// (processMidi). A pattern is rendered whole, in time order, when it starts;
/// changes of tempo, steps, patterns, playlist or bank are heard from the next
/// pattern on.
///
/// Threads: the bank, the playlist and its bounds are changed on the GUI thread
/// under the engine lock (the playlist is built aside and swapped in), so a
/// render inside a block never sees them half-changed. Start and stop
/// requests are an atomic the block takes with one exchange. Everything the
/// render and the block walk touch is reserved at construction.
class MidiSequencer : public Gizmol, public SyncSource {
public:
    enum ParameterId {
        BpmParameter = 0,
        SequenceParameter = 1,
        StepsParameter = 2,
        ChannelParameter = 3,
        PlaylistModeParameter = 4,
        PlayingParameter = 5,
        FirstChannelSequenceParameter = 6,  ///< "Sequence for Channel 1"; 6 + 15 is channel 16
    };

    static constexpr int channelCount = 16;
    static constexpr int noteCount = 128;
    static constexpr int maxSteps = 32;
    static constexpr int userPatternCount = 64;
    /// The pattern index that is never edited and plays nothing.
    static constexpr int silentPattern = PlayListEvent::silentPattern;
    static constexpr int patternBytes = maxSteps * noteCount;                   // 4096
    static constexpr int bankBytes = (userPatternCount + 1) * patternBytes;    // 266240
    static constexpr int savedBankBytes = userPatternCount * patternBytes;     // 262144
    static constexpr int seqsPlayingBytes = channelCount * 4;                  // 64
    /// Size of a pattern file: the saved bank, then the 16 channel patterns.
    static constexpr int patternFileBytes = savedBankBytes + seqsPlayingBytes;  // 262208
    /// Most playlist events a layout or the editor can ask for.
    static constexpr int maxPlayListSize = 4096;
    /// Tempo range of a pattern: the highest, and the lowest at which a 32-step
    /// pattern at the highest sample rate still fits in 32-bit sample positions.
    static constexpr double maxBpm = 999.999;
    static constexpr double minBpm = 0.0215;
    /// Events a pattern can hold: a note-on and a note-off for every step byte.
    static constexpr std::size_t maxPatternEvents = 2u * maxSteps * noteCount * channelCount;

    /// Parameters, defaults 120 BPM and 32 steps for new playlist events,
    /// channel n playing pattern n, registered as a tempo source.
    /// GUI thread; takes the engine lock.
    MidiSequencer();
    /// Leaves the tempo-source lists. GUI thread; takes the engine lock.
    ~MidiSequencer() override;

    /// Allocates the channels; clears the bank, the pattern start and the sync
    /// block; unless playlist values came from custom data, makes the playlist
    /// 16 silent events played from the first to the last. GUI thread; takes the engine lock.
    bool init() override;

    /// Processing starts: in playlist mode the playlist starts again at its
    /// start event. A running sequencer stays running.
    /// GUI thread; caller holds the engine lock.
    void resetState() override;

    /// "Playing" asks for a start or a stop at the next block; "Sequence for
    /// Channel n" (outside playlist mode) sets the pattern of channel n and,
    /// when that channel is shown, "Sequence". Any thread; lock-free.
    void parameterChanged(int id) override;

    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    /// Hands the events prepared for this block to the output.
    /// Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;

    /// The tempo-source tick: when active, prepares this block (advanceBlock);
    /// then hands the sync block to the followers. Processing thread only; does not allocate.
    void tick() override;
    /// The module's unique id. Any thread; lock-free.
    const std::string& getOwnerId() const override { return getId(); }
    /// Renames the module and its tempo source alike. GUI thread; takes the engine lock.
    void setName(const std::string& name) override;
    /// The module's name. Any thread; lock-free.
    const std::string& getName() const override { return Gizmol::getName(); }

    // ---------------------------------------------------------------------
    // Playback

    /// Prepares the events of one block: takes a pending start or stop, renders
    /// the next pattern at every boundary inside the block and copies the
    /// events that fall in it with their offsets. Processing thread only; does not allocate.
    void advanceBlock();

    /// Renders the pattern at the playlist position (or the per-channel
    /// patterns outside playlist mode) into the event list, in time order.
    /// first starts the musical position at 0. Processing thread only; does not allocate.
    void renderPattern(bool first);

    /// The time signature of a step count: n/32 reduced, the denominator never
    /// below 4; 32 and counts outside 1..31 give 4/4. Any thread; lock-free.
    static void stepsToSignature(int steps, SyncInfo& info);

    /// Inverts "Playing" (notified, so the request follows) and returns the new state.
    /// GUI thread; takes no lock.
    bool togglePlaying();
    /// The state last asked for through "Playing". Any thread; lock-free.
    bool isPlaying() const { return playState_.load(std::memory_order_relaxed); }
    /// Whether the sequencer plays (the block side's state). Processing thread only; does not allocate.
    bool isRunning() const { return running_; }

    /// The events prepared for the current block. Processing thread only; does not allocate.
    const MidiEventList& getBlockEvents() const { return blockEvents_; }
    /// The events of the current pattern, in time order. Processing thread only; does not allocate.
    const MidiEventList& getPatternEvents() const { return patternEvents_; }
    /// Length of the current pattern in samples. Processing thread only; does not allocate.
    std::int64_t getPatternLength() const { return patternLength_; }
    /// Samples per step of the current pattern. Processing thread only; does not allocate.
    float getSamplesPerStep() const { return samplesPerStep_; }
    /// Samples per bar at the current pattern's tempo. Processing thread only; does not allocate.
    float getSamplesPerBar() const { return samplesPerBar_; }

    // ---------------------------------------------------------------------
    // Pattern bank

    /// The step byte of a pattern (0..64), step (0..31) and note (0..127);
    /// indices outside those ranges give 0. GUI thread; takes no lock.
    std::uint8_t getStep(int pattern, int step, int note) const;
    /// Stores a step byte of a user pattern (0..63; the silent pattern and
    /// indices outside the ranges are refused with false) and marks the module
    /// modified. GUI thread; takes the engine lock.
    bool setStep(int pattern, int step, int note, std::uint8_t value);
    /// The pattern channel 0..15 plays outside playlist mode (0 for another channel).
    /// Any thread; lock-free.
    int getSeqPlaying(int channel) const;
    /// Sets the pattern of a channel (held to 0..64) and marks the module
    /// modified; another channel index is ignored. GUI thread; takes no lock.
    void setSeqPlaying(int channel, int pattern);

    /// Reads a pattern file into the bank and the channel patterns. An empty
    /// path does nothing. A file that cannot be opened shows the box "Midi
    /// Sequencer loading error" / "Unable to load <path>" and changes nothing;
    /// a short file replaces only the bytes it holds; bytes past 262,208 are
    /// ignored; channel patterns outside 0..64 are held to that range.
    /// GUI thread; takes the engine lock.
    bool loadPattern(const std::string& path);
    /// Writes the 64 user patterns and the channel patterns (262,208 bytes)
    /// atomically. An empty path does nothing. A file that cannot be written
    /// shows "Midi Sequencer saving error" / "Unable to save <path>" and returns false.
    /// GUI thread; takes no lock.
    bool savePattern(const std::string& path);

    // ---------------------------------------------------------------------
    // State in layouts

    /// Logs how long encoding the bank and the channel patterns takes, then
    /// clears the modified flag. The texts themselves are made whenever they
    /// are asked for (getCustomData). GUI thread; takes no lock.
    void prepareToSave() override;
    /// Restores the bank and channel patterns from custom data the layout
    /// brought, and holds the playlist bounds to the playlist.
    /// GUI thread; takes the engine lock.
    void layoutLoaded() override;
    /// As layoutLoaded, for a module built from a layout, group file, pasted
    /// selection or voice clone. GUI thread; takes the engine lock.
    void customDataRestored() override;

    /// The six playlist names go to the playlist members (values held to their
    /// ranges, the playlist's start and end held to it when all values are in);
    /// any other name to the store. GUI thread; takes the engine lock.
    void setCustomData(const std::string& name, const std::string& value) override;
    /// "seqsPlaying", "seqsPlayingSum", "sequences", "sequencesSum" and the six
    /// playlist names are made from the members; others come from the store.
    /// GUI thread; takes no lock.
    bool getCustomData(const std::string& name, std::string& value) const override;
    /// The store's names with the four bank names, in ascending order, then
    /// the six playlist names. GUI thread; takes no lock.
    std::vector<std::string> getCustomDataNames() const override;

    // ---------------------------------------------------------------------
    // Playlist (start and end through 1-based numbers where said)

    /// Sets the number of events (held to 0..maxPlayListSize), keeping the
    /// first ones; new ones are silent with the default tempo and steps. A start
    /// or end past the new size is pulled in. GUI thread; takes the engine lock.
    void resizePlayList(int size);
    /// The events. GUI thread; takes no lock.
    const std::vector<PlayListEvent>& getPlayList() const { return playList_; }
    /// Event index (0-based), or null outside the list. GUI thread; takes no lock.
    const PlayListEvent* getPlayListEvent(int index) const;
    /// Replaces event index with its values held to their ranges; false outside
    /// the list. GUI thread; takes the engine lock.
    bool setPlayListEvent(int index, const PlayListEvent& event);
    /// 1-based first event; false, nothing changed, unless 1 <= a <= size and a <= the end.
    /// GUI thread; takes the engine lock.
    bool setPlayListStart(int a);
    /// 1-based first event. GUI thread; takes no lock.
    int getPlayListStart() const { return playListStart_ + 1; }
    /// 1-based last event; false, nothing changed, unless 1 <= a <= size and a >= the start.
    /// GUI thread; takes the engine lock.
    bool setPlayListEnd(int a);
    /// 1-based last event. GUI thread; takes no lock.
    int getPlayListEnd() const { return playListEnd_ + 1; }
    /// The index of the next event to render. Any thread; lock-free.
    int getPlayListPosition() const { return playListPosition_.load(std::memory_order_relaxed); }
    /// Default tempo, given to every event; false unless 0 < b < 1000.
    /// GUI thread; takes the engine lock.
    bool setDefaultBPM(float bpm);
    /// Default step count, given to every event; false unless 1 <= s <= 32.
    /// GUI thread; takes the engine lock.
    bool setDefaultNumSteps(int steps);
    float getDefaultBPM() const { return defaultBpm_; }
    int getDefaultNumSteps() const { return defaultNumSteps_; }
    /// Every event silent with the default tempo and steps; start, end and size stay.
    /// GUI thread; takes the engine lock.
    void resetPlayListEvents();

    /// The playlist text of layouts: per event the 16 patterns each followed by
    /// ",", the tempo (six significant digits), ",", the steps, a newline.
    /// GUI thread; takes no lock.
    static std::string formatPlayList(const std::vector<PlayListEvent>& events);
    /// Fills events from playlist text line by line, lines past the list's size
    /// ignored; fields are held to their ranges, missing ones keep their value.
    /// GUI thread; takes no lock.
    static void parsePlayList(const std::string& text, std::vector<PlayListEvent>& events);

private:
    enum class Request : std::uint8_t { None, Start, Stop };

    float parameterFloat(int id, float fallback) const;
    bool playlistMode() const;
    void appendPatternEvents(std::int64_t endPosition, std::int64_t shift);
    void restoreBankFromCustomData();
    void holdPlayListBounds();
    void swapPlayList(std::vector<PlayListEvent>& events);
    void writeSeqsPlayingBytes(std::uint8_t* bytes) const;
    void setSeqsPlayingFromBytes(const std::uint8_t* bytes);
    static PlayListEvent heldEvent(const PlayListEvent& event);

    // Block side (processing thread).
    bool running_ = false;
    std::int64_t patternStartSample_ = 0;
    double patternStartQuarters_ = 0.0;
    std::int64_t patternPosition_ = 0;
    std::int64_t patternLength_ = 0;
    std::int64_t samplesLeft_ = 0;
    float secondsPerBar_ = 0.0f;
    float samplesPerBar_ = 0.0f;
    float secondsPerStep_ = 0.0f;
    float samplesPerStep_ = 0.0f;
    MidiEventList blockEvents_;
    MidiEventList patternEvents_;
    std::size_t eventCursor_ = 0;

    // Requests and shared values.
    std::atomic<Request> request_{Request::None};
    std::atomic<bool> playState_{false};
    std::array<std::atomic<std::int32_t>, channelCount> seqsPlaying_{};
    std::atomic<std::int32_t> playListPosition_{0};

    // Written under the engine lock on the GUI thread, read by the render.
    std::vector<std::uint8_t> patternBank_;
    std::vector<PlayListEvent> playList_;
    std::int32_t playListStart_ = 0;
    std::int32_t playListEnd_ = 0;
    float defaultBpm_ = 120.0f;
    std::int32_t defaultNumSteps_ = 32;
    bool playListLoaded_ = false;
};
#pragma GCC diagnostic pop

}  // namespace sarnox
