// The voice records of a polyphony adapter and the rules that share incoming notes among them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/MidiEvent.h"

namespace sarnox {

/// Which sounding notes a new note may not steal. Layouts and the polyphony
/// dialog store the number.
enum class NoteProtection : std::int32_t {
    None = 0,     ///< any sounding note may be stolen
    All = 1,      ///< nothing is stolen: a note that finds no free voice is dropped
    Lowest = 2,   ///< the lowest sounding note is kept
    Highest = 3,  ///< the highest sounding note is kept
};

/// Which sounding note a new note steals when every voice is busy. Layouts
/// and the polyphony dialog store the number.
enum class StealingPriority : std::int32_t {
    Arbitrary = 0,     ///< the first candidate in voice order
    Quietest = 1,      ///< the lowest note-on velocity
    ClosestToNew = 2,  ///< the frequency nearest to the new note's
    Oldest = 3,        ///< the earliest start
    Newest = 4,        ///< the latest start
};

/// Where a voice stands.
enum class VoiceState : std::int32_t {
    Free = 0,      ///< not run; may take a new note
    Playing = 1,   ///< holds a note
    Released = 2,  ///< its note ended; run until its activity output falls silent
};

/// One voice's record.
struct VoiceInfo {
    int note = -1;                      ///< MIDI note, -1 when none
    float detune = 0.0f;                ///< detune of that note in cents
    float frequency = 0.0f;             ///< the note's frequency in Hz with its detune
    std::int8_t velocity = 0;           ///< velocity of the note-on that started the note
    std::uint8_t channel = 0;           ///< MIDI channel of that note-on (0 to 15)
    std::vector<MidiEventList> events;  ///< one list per MIDI input of the voice; [0] gets its events
    VoiceState state = VoiceState::Free;
    std::int64_t startTimeSamples = 0;  ///< sample time of the note-on
    int index = 0;                      ///< the record's number, while it is a steal candidate
    float distanceHz = 0.0f;            ///< |frequency - new note's|, for ClosestToNew
};

/// The settings a block runs with, read once at its start.
struct VoiceSettings {
    NoteProtection protection = NoteProtection::Lowest;
    StealingPriority priority = StealingPriority::Quietest;
    bool retrigger = false;
};

/// The records of N + 1 voices, the list of free ones and the choice of a
/// voice to steal.
///
/// Notes take free records from the back of the free list, which starts as
/// 0, 1, ..., N: the first note goes to the highest-numbered voice, voice 0
/// comes last. One record is always held in reserve: with one free record
/// left, a new note steals a sounding one (which releases) and starts on the
/// reserve; with none left it is dropped.
///
/// Single-voice retrigger mode (two records and retrigger on): every note
/// event goes to record 0, a note-on also marks it Released so it runs until
/// it falls silent, and record 1 never runs.
///
/// Threads: built on the GUI thread (it allocates every list it will use),
/// handed to the processing thread under the engine lock, used there only.
class PolyphonicVoiceTable {
public:
    /// recordCount records (at least 1), each Free with note -1 and
    /// `midiInputs` empty event lists (at least 1) with their working capacity
    /// reserved; free list 0, 1, ..., recordCount - 1. GUI thread; takes no lock.
    PolyphonicVoiceTable(int recordCount, std::size_t midiInputs);

    /// Empties every record's events, then shares the events of one block of
    /// the adapter's MIDI input among the records: note-ons take, retrigger or
    /// steal voices, note-offs release them, all notes off (controller 123)
    /// and all sound off (120) release every record; every other event reaches
    /// no voice. blockTimeSamples is the sample time of the block.
    /// Processing thread only; does not allocate.
    void distribute(const MidiEventList& input, std::int64_t blockTimeSamples, const VoiceSettings& settings);

    /// The record a note (with its detune) steals, or -1 when nothing may be
    /// stolen: the sounding (Playing) records, less the protected one, chosen
    /// by the priority; ties go to the first in record order.
    /// Processing thread only; does not allocate.
    int chooseVoiceToSteal(int note, float detune, NoteProtection protection, StealingPriority priority);

    /// Whether record i runs this block: not Free and, in single-voice
    /// retrigger mode, not record 1. Processing thread only; does not allocate.
    bool runs(int i, const VoiceSettings& settings) const;

    /// After record i ran: a Released record whose activity output ended the
    /// block at exactly 0 is Free again (its note -1, its index back on the
    /// free list once). Processing thread only; does not allocate.
    void blockEnded(int i, bool silent);

    /// True in single-voice retrigger mode for these settings. Any thread; lock-free.
    bool singleVoiceRetrigger(const VoiceSettings& settings) const { return settings.retrigger && recordCount() == 2; }

    /// The number of records. Any thread; lock-free.
    int recordCount() const { return static_cast<int>(records_.size()); }

    /// Record i. Processing thread only; does not allocate.
    VoiceInfo& record(int i) { return records_[static_cast<std::size_t>(i)]; }
    /// Record i. Processing thread only; does not allocate.
    const VoiceInfo& record(int i) const { return records_[static_cast<std::size_t>(i)]; }

    /// The free records' indices; notes take them from the back.
    /// Processing thread only; does not allocate.
    const std::vector<int>& freeVoices() const { return freeVoices_; }

private:
    void startNote(int i, const MidiEvent& event, int note, float detune, std::int64_t timeSamples);
    void releaseAll(const MidiEvent& event);
    void noteOn(const MidiEvent& event, int note, float detune, std::int64_t timeSamples,
                const VoiceSettings& settings);
    void noteOff(const MidiEvent& event, int note, float detune);
    int findNote(int note, float detune) const;
    void give(int i, const MidiEvent& event);

    std::vector<int> freeVoices_;
    std::vector<VoiceInfo> records_;
    std::vector<VoiceInfo*> stealCandidates_;
};

}  // namespace sarnox
