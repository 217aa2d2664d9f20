// The voice records of a polyphony adapter: note allocation, stealing, release and the free list.
#include "engine/PolyphonicVoiceTable.h"

#include <algorithm>
#include <cmath>

#include "engine/DspConversions.h"
#include "engine/DspTables.h"
#include "engine/Gizmol.h"
#include "engine/MidiListAppend.h"

namespace sarnox {

namespace {

constexpr std::uint8_t kAllSoundOff = 120;
constexpr std::uint8_t kAllNotesOff = 123;

// The note indexes midiNoteFrequencies, so it must be within 0..127. Callers mask it with 0x7F
// before calling. The product is taken in double, then narrowed to float.
float noteFrequency(int note, float detune) {
    return static_cast<float>(static_cast<double>(midiNoteFrequencies[note]) *
                              static_cast<double>(centsToRatio(detune)));
}

}  // namespace

// Every event list is reserved here, so that distribute never allocates on the processing thread.
PolyphonicVoiceTable::PolyphonicVoiceTable(int recordCount, std::size_t midiInputs) {
    const int count = std::max(recordCount, 1);
    const std::size_t lists = std::max<std::size_t>(midiInputs, 1);
    records_.resize(static_cast<std::size_t>(count));
    for (VoiceInfo& record : records_) {
        record.events.resize(lists);
        for (MidiEventList& list : record.events) list.reserve(Gizmol::kMidiListCapacity);
    }
    freeVoices_.reserve(static_cast<std::size_t>(count));
    // Notes pop from the back of this list. For example, with 3 records the list is [0,1,2]: the
    // first note takes record 2, the second takes record 1, and the third finds one free record
    // left and steals.
    for (int i = 0; i < count; ++i) freeVoices_.push_back(i);
    stealCandidates_.reserve(static_cast<std::size_t>(count));
}

void PolyphonicVoiceTable::distribute(const MidiEventList& input, std::int64_t blockTimeSamples,
                                      const VoiceSettings& settings) {
    // Every list is cleared, not only list 0, so no event from the previous block is heard again.
    for (VoiceInfo& record : records_) {
        for (MidiEventList& list : record.events) list.clear();
    }
    const bool singleVoice = singleVoiceRetrigger(settings);

    for (const MidiEvent& event : input) {
        const std::uint8_t kind = event.status & 0xF0;
        const int note = event.data1 & 0x7F;
        const int velocity = event.data2 & 0x7F;

        if (kind == 0xB0) {
            // Here data1 is compared unmasked, unlike the note number below.
            if (event.data1 == kAllNotesOff || event.data1 == kAllSoundOff) releaseAll(event);
            continue;
        }
        if (kind != 0x90 && kind != 0x80) continue;  // controllers, bend, pressure, programs, system: no voice
        // A note-on with velocity 0 is handled as a note-off.
        const bool on = kind == 0x90 && velocity != 0;

        // Record 0 gets every note event, note-offs included. Its note fields are never set, and
        // the free list is left untouched.
        if (singleVoice) {
            give(0, event);
            if (on) records_[0].state = VoiceState::Released;  // run until it falls silent
            continue;
        }
        // This absolute time is what the Oldest and Newest priorities compare.
        const std::int64_t timeSamples = blockTimeSamples + static_cast<std::int64_t>(event.sampleOffset);
        if (on)
            noteOn(event, note, event.detune, timeSamples, settings);
        else
            noteOff(event, note, event.detune);
    }
}

void PolyphonicVoiceTable::noteOn(const MidiEvent& event, int note, float detune, std::int64_t timeSamples,
                                  const VoiceSettings& settings) {
    // The same note already has a voice: retrigger it, keeping its velocity.
    const int same = findNote(note, detune);
    // findNote can also match a Released record that is still sounding. That record is revived as
    // Playing, with a new start time, while its velocity and channel stay as they were.
    if (same >= 0) {
        VoiceInfo& record = records_[static_cast<std::size_t>(same)];
        record.state = VoiceState::Playing;
        record.startTimeSamples = timeSamples;
        give(same, event);
        return;
    }
    if (freeVoices_.size() >= 2) {
        const int free = freeVoices_.back();
        freeVoices_.pop_back();
        startNote(free, event, note, detune, timeSamples);
        return;
    }
    // The last free record is the reserve. The stolen voice later falls silent and returns through
    // blockEnded, which restores the reserve.
    if (freeVoices_.size() == 1) {
        const int stolen = chooseVoiceToSteal(note, detune, settings.protection, settings.priority);
        // The reserve stays free, so the next note-on can try to steal again.
        if (stolen < 0) return;  // everything sounding is protected: the note is dropped
        const int reserve = freeVoices_.back();
        freeVoices_.pop_back();

        // The stolen voice hears its own note end, on its own channel.
        VoiceInfo& victim = records_[static_cast<std::size_t>(stolen)];
        // The note-off keeps the new note-on's sample offset and data2, but carries the victim's
        // channel, note and detune.
        MidiEvent off = event;
        off.status = static_cast<std::uint8_t>(0x80 | (victim.channel & 0x0F));
        off.data1 = static_cast<std::uint8_t>(victim.note);
        off.detune = victim.detune;
        give(stolen, off);
        victim.state = VoiceState::Released;

        startNote(reserve, event, note, detune, timeSamples);
    }
    // No free record at all: the note is dropped until a released voice falls silent.
}

// Matching is by note and detune only, whatever the channel. A second note-off for a Released
// record reaches no voice.
void PolyphonicVoiceTable::noteOff(const MidiEvent& event, int note, float detune) {
    const int found = findNote(note, detune);
    if (found < 0) return;
    VoiceInfo& record = records_[static_cast<std::size_t>(found)];
    if (record.state == VoiceState::Released) return;
    record.state = VoiceState::Released;
    give(found, event);
}

void PolyphonicVoiceTable::releaseAll(const MidiEvent& event) {
    // A free record runs one block with the event and, being silent, is free again.
    for (int i = 0; i < recordCount(); ++i) {
        // Free records are marked Released too. They run one block and return through blockEnded,
        // whose duplicate check keeps them on the free list only once.
        records_[static_cast<std::size_t>(i)].state = VoiceState::Released;
        give(i, event);
    }
}

void PolyphonicVoiceTable::startNote(int i, const MidiEvent& event, int note, float detune, std::int64_t timeSamples) {
    VoiceInfo& record = records_[static_cast<std::size_t>(i)];
    record.state = VoiceState::Playing;
    record.startTimeSamples = timeSamples;
    record.velocity = static_cast<std::int8_t>(event.data2 & 0x7F);
    record.channel = static_cast<std::uint8_t>(event.status & 0x0F);
    record.note = note;
    record.detune = detune;
    record.frequency = noteFrequency(note, detune);
    give(i, event);
}

// Returns the first match in record order. The detune must be exactly equal as a float.
int PolyphonicVoiceTable::findNote(int note, float detune) const {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].note == note && records_[i].detune == detune) return static_cast<int>(i);
    }
    return -1;
}

void PolyphonicVoiceTable::give(int i, const MidiEvent& event) {
    // Only a record's first event list ever receives events.
    pushMidiEvent(records_[static_cast<std::size_t>(i)].events.front(), event);
}

int PolyphonicVoiceTable::chooseVoiceToSteal(int note, float detune, NoteProtection protection,
                                             StealingPriority priority) {
    if (protection == NoteProtection::All) return -1;

    // Candidates: the sounding records, in record order.
    stealCandidates_.clear();
    const float newFrequency = noteFrequency(note & 0x7F, detune);
    for (std::size_t i = 0; i < records_.size(); ++i) {
        VoiceInfo& record = records_[i];
        // Released records and records without a note are never candidates. The index is written
        // so that a pointer can be mapped back to its record.
        if (record.note == -1 || record.state != VoiceState::Playing) continue;
        record.index = static_cast<int>(i);
        if (priority == StealingPriority::ClosestToNew) record.distanceHz = std::fabs(record.frequency - newFrequency);
        stealCandidates_.push_back(&record);
    }

    // Protection keeps the lowest or the highest sounding note (the first of equal ones).
    if (!stealCandidates_.empty() && (protection == NoteProtection::Lowest || protection == NoteProtection::Highest)) {
        auto kept = stealCandidates_.begin();
        for (auto it = stealCandidates_.begin() + 1; it != stealCandidates_.end(); ++it) {
            const bool better = protection == NoteProtection::Lowest ? (*it)->frequency < (*kept)->frequency
                                                                     : (*it)->frequency > (*kept)->frequency;
            if (better) kept = it;
        }
        stealCandidates_.erase(kept);
    }

    // With a single sounding note that is protected, nothing is left to steal, so the new note is
    // dropped.
    if (stealCandidates_.empty()) return -1;
    if (stealCandidates_.size() == 1) return stealCandidates_.front()->index;

    // By priority; strict comparisons keep the first of equal candidates.
    const VoiceInfo* chosen = stealCandidates_.front();
    switch (priority) {
        // Keeps the first candidate, which is the lowest-numbered Playing record.
        case StealingPriority::Arbitrary:
            break;
        case StealingPriority::Quietest:
            for (const VoiceInfo* c : stealCandidates_)
                if (c->velocity < chosen->velocity) chosen = c;
            break;
        case StealingPriority::ClosestToNew:
            for (const VoiceInfo* c : stealCandidates_)
                if (c->distanceHz < chosen->distanceHz) chosen = c;
            break;
        case StealingPriority::Oldest:
            for (const VoiceInfo* c : stealCandidates_)
                if (c->startTimeSamples < chosen->startTimeSamples) chosen = c;
            break;
        case StealingPriority::Newest:
            for (const VoiceInfo* c : stealCandidates_)
                if (c->startTimeSamples > chosen->startTimeSamples) chosen = c;
            break;
        default:
            // Returning -1 drops the new note.
            return -1;  // a priority value no setting names
    }
    return chosen->index;
}

bool PolyphonicVoiceTable::runs(int i, const VoiceSettings& settings) const {
    if (records_[static_cast<std::size_t>(i)].state == VoiceState::Free) return false;
    // Free records are skipped. In single-voice retrigger mode record 1 never runs, because record
    // 0 takes every note.
    return !(i == 1 && singleVoiceRetrigger(settings));
}

void PolyphonicVoiceTable::blockEnded(int i, bool silent) {
    VoiceInfo& record = records_[static_cast<std::size_t>(i)];
    // Playing records are never freed, even when silent. The find check stops an index from being
    // added twice when releaseAll marked a record that was already free.
    if (record.state != VoiceState::Released || !silent) return;
    if (std::find(freeVoices_.begin(), freeVoices_.end(), i) == freeVoices_.end()) freeVoices_.push_back(i);
    record.state = VoiceState::Free;
    // Setting note to -1 keeps findNote and the steal search from matching the freed record.
    record.note = -1;
}

}  // namespace sarnox
