// The step sequencer's state: pattern bank access, pattern files, custom data in layouts and the playlist.
//
// Implementation notes. Layout texts and pattern files come from outside:
// decoding never writes more than the bank's saved part and the 64 bytes of
// channel patterns, every pattern index is held to 0..64, the playlist to
// maxPlayListSize events, tempos and step counts to what a pattern can play.
// Start and end are held to the playlist once all values of a module are in
// (customDataRestored, layoutLoaded), since a layout may give them before the
// size. The bank and the playlist change under the engine lock; a new playlist
// is built aside and swapped in, the old one freed after the lock is released.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/Base64.h"
#include "engine/EngineLock.h"
#include "engine/StaticDSP.h"
#include "midi/MidiSequencer.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/RegularFile.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

// Names of the six playlist values, which setCustomData sends to members rather than to the store;
// the four names after them carry the bank and the channel patterns.
const char* const startName = "playListStartEvent";
const char* const endName = "playListEndEvent";
const char* const sizeName = "playListSize";
const char* const bpmName = "defaultBPM";
const char* const stepsName = "defaultNumSteps";
const char* const playListName = "playList";
const char* const sequencesName = "sequences";
const char* const sequencesSumName = "sequencesSum";
const char* const seqsPlayingName = "seqsPlaying";
const char* const seqsPlayingSumName = "seqsPlayingSum";

// True for exactly the six playlist names. setCustomData uses it to route them, and
// getCustomDataNames uses it to drop them from the store's names before appending them in a fixed
// order.
bool isPlayListName(const std::string& name) {
    return name == startName || name == endName || name == sizeName || name == bpmName || name == stepsName ||
           name == playListName;
}

// A non-finite tempo falls back to 120; any other value is clamped to the pattern's range, so 1500
// becomes 999.999 and 0.001 becomes 0.0215.
float heldBpm(double bpm) {
    if (!std::isfinite(bpm)) return 120.0f;
    return static_cast<float>(std::clamp(bpm, MidiSequencer::minBpm, MidiSequencer::maxBpm));
}

// Clamps in long before narrowing, so the cast to 32 bits is exact for the int bounds the callers
// pass; for example, a parsed 5000 with bounds 0..4096 gives 4096.
std::int32_t heldInt(long value, long low, long high) {
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

/// Decodes one base64 text into at most capacity bytes and checks it against
/// its stored sum. False, with the exception line logged, when the text is
/// not base64; the destination is then untouched.
bool decodeChecked(const std::string& text, const std::string* sumText, std::uint8_t* destination,
                   std::size_t capacity, int& count, const char* what) {
    // Decodes into a scratch buffer of the full capacity, so a rejected text leaves the
    // destination as it was.
    std::vector<std::uint8_t> bytes(capacity);
    std::int32_t sum = 0;
    const Base64Error error = base64Decode(text, count, sum, bytes.data(), capacity);
    // Only these two errors abort; with any other result the count decoded bytes are used.
    if (error == Base64Error::BadCharacter || error == Base64Error::BadLength) {
        logLine(std::string("ERROR! Unhandled exception in ") + what + " decoding!");
        return false;
    }
    // A missing or unparsable sum text counts as a mismatch. A mismatch is only logged: the
    // decoded bytes still replace the destination's.
    const std::optional<long long> stored =
        sumText ? parseInteger(*sumText, INT32_MIN, INT32_MAX) : std::optional<long long>();
    if (!stored || *stored != sum) logLine(std::string("ERROR! Checksum failed on ") + what + " load!");
    // Copies just count bytes. Callers prefill the destination with the current values, so a short
    // text replaces only its leading part and the rest is kept.
    std::memcpy(destination, bytes.data(), static_cast<std::size_t>(count));
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pattern bank

std::uint8_t MidiSequencer::getStep(int pattern, int step, int note) const {
    // The silent pattern (64) is readable here. The offset is pattern*4096 + step*128 + note; for
    // example, pattern 2, step 3, note 60 gives 8192 + 384 + 60 = 8636.
    if (pattern < 0 || pattern > silentPattern || step < 0 || step >= maxSteps || note < 0 || note >= noteCount)
        return 0;
    return patternBank_[static_cast<std::size_t>(pattern) * patternBytes + static_cast<std::size_t>(step) * noteCount +
                        static_cast<std::size_t>(note)];
}

bool MidiSequencer::setStep(int pattern, int step, int note, std::uint8_t value) {
    // Pattern 64 fails this test, so the silent pattern can never be written through here.
    if (pattern < 0 || pattern >= userPatternCount || step < 0 || step >= maxSteps || note < 0 || note >= noteCount)
        return false;
    {
        // The lock covers only the byte store, keeping a render from reading the bank mid-change;
        // setModified runs after the lock is released.
        EngineLockGuard guard;
        patternBank_[static_cast<std::size_t>(pattern) * patternBytes + static_cast<std::size_t>(step) * noteCount +
                     static_cast<std::size_t>(note)] = value;
    }
    setModified(true);
    return true;
}

int MidiSequencer::getSeqPlaying(int channel) const {
    // 0 for an out-of-range channel is also a valid pattern index, so callers cannot tell it from
    // a real answer.
    if (channel < 0 || channel >= channelCount) return 0;
    return seqsPlaying_[channel].load(std::memory_order_relaxed);
}

void MidiSequencer::setSeqPlaying(int channel, int pattern) {
    if (channel < 0 || channel >= channelCount) return;
    // Each channel is a separate relaxed atomic, so the store needs no engine lock; the clamp
    // keeps every stored index in 0..64.
    seqsPlaying_[channel].store(std::clamp(pattern, 0, static_cast<int>(silentPattern)), std::memory_order_relaxed);
    setModified(true);
}

// Four little-endian bytes per channel, channel 0 first, 64 in all. For example, pattern 5 on
// channel 1 fills bytes 4..7 with 05 00 00 00.
void MidiSequencer::writeSeqsPlayingBytes(std::uint8_t* bytes) const {
    for (int channel = 0; channel < channelCount; ++channel) {
        const std::uint32_t value = static_cast<std::uint32_t>(seqsPlaying_[channel].load(std::memory_order_relaxed));
        for (int b = 0; b < 4; ++b) bytes[channel * 4 + b] = static_cast<std::uint8_t>(value >> (8 * b));
    }
}

// The inverse of writeSeqsPlayingBytes. The word is read as signed and clamped, so FF FF FF FF
// gives -1 and then 0, and 00 01 00 00 gives 256 and then 64.
void MidiSequencer::setSeqsPlayingFromBytes(const std::uint8_t* bytes) {
    for (int channel = 0; channel < channelCount; ++channel) {
        std::uint32_t value = 0;
        for (int b = 0; b < 4; ++b) value |= static_cast<std::uint32_t>(bytes[channel * 4 + b]) << (8 * b);
        const int pattern = std::clamp(static_cast<int>(static_cast<std::int32_t>(value)), 0,
                                       static_cast<int>(silentPattern));
        seqsPlaying_[channel].store(pattern, std::memory_order_relaxed);
    }
}

// ---------------------------------------------------------------------------
// Pattern files

bool MidiSequencer::loadPattern(const std::string& path) {
    // An empty path fails quietly, with no notification.
    if (path.empty()) return false;
    // Only a regular file: a named pipe would stall the GUI thread, a device never end.
    // A file longer than the image gives its first bytes.
    std::string bytes;
    const FileReadRefusal refusal = readRegularFile(path, bytes, patternFileBytes, LongerFile::ReadFirstBytes);
    // Any refusal, whether no regular file or an unreadable one, notifies the user and leaves the
    // bank and the channels unchanged.
    if (refusal != FileReadRefusal::None) {
        UserNotifier::error("Midi Sequencer loading error", "Unable to load " + path);
        return false;
    }
    // The whole image first: the bank changes in one step, and only the bytes the file holds.
    std::vector<std::uint8_t> image(patternFileBytes);
    // count never exceeds the image, so both copies below stay in bounds.
    const std::size_t count = std::min<std::size_t>(bytes.size(), patternFileBytes);
    std::memcpy(image.data(), bytes.data(), count);
    // Prefilled with the current channel patterns, so a file ending inside the channel section
    // changes only what it covers. With 262,150 bytes, six channel bytes come in: channel 0 whole,
    // and the low two bytes of channel 1 with its high two bytes kept.
    std::uint8_t channelBytes[seqsPlayingBytes];
    writeSeqsPlayingBytes(channelBytes);
    if (count > static_cast<std::size_t>(savedBankBytes))
        std::memcpy(channelBytes, image.data() + savedBankBytes, count - savedBankBytes);
    {
        // The bank and the channels change in one lock hold. The bank copy stops at
        // savedBankBytes, so the silent pattern's bytes are never touched.
        EngineLockGuard guard;
        std::memcpy(patternBank_.data(), image.data(), std::min<std::size_t>(count, savedBankBytes));
        setSeqsPlayingFromBytes(channelBytes);
    }
    setModified(true);
    return true;
}

bool MidiSequencer::savePattern(const std::string& path) {
    if (path.empty()) return false;
    // A zeroed image laid out as the file is: patterns 0..63, then the 64 channel bytes. The
    // silent pattern is not saved.
    std::string image(patternFileBytes, '\0');
    std::memcpy(image.data(), patternBank_.data(), savedBankBytes);
    writeSeqsPlayingBytes(reinterpret_cast<std::uint8_t*>(image.data()) + savedBankBytes);
    // Failure arrives as FileWriteError; other exception types are not caught here.
    try {
        AtomicFileWriter::writeFile(path, image);
    } catch (const FileWriteError& error) {
        logErrorLine(error.what());
        UserNotifier::error("Midi Sequencer saving error", "Unable to save " + path);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// State in layouts

void MidiSequencer::prepareToSave() {
    // Both encodings are only timed and then discarded: the layout text is made later, by
    // getCustomData. Gizmol::prepareToSave runs after both timings.
    std::string text;
    double started = StaticDSP::now();
    base64Encode(patternBank_.data(), savedBankBytes, text);
    logLine("Encoding sequences took " + formatFloat(StaticDSP::now() - started) + " seconds");
    std::uint8_t channelBytes[seqsPlayingBytes];
    writeSeqsPlayingBytes(channelBytes);
    started = StaticDSP::now();
    base64Encode(channelBytes, seqsPlayingBytes, text);
    logLine("Encoding seqsPlaying took " + formatFloat(StaticDSP::now() - started) + " seconds");
    Gizmol::prepareToSave();
}

void MidiSequencer::restoreBankFromCustomData() {
    std::string text;
    std::string sum;
    if (Gizmol::getCustomData(sequencesName, text)) {
        const bool hasSum = Gizmol::getCustomData(sequencesSumName, sum);
        // The decode target is a copy of the current saved bank, so a short text keeps the later
        // patterns, and the lock is held for one memcpy only.
        std::vector<std::uint8_t> bank(patternBank_.begin(), patternBank_.begin() + savedBankBytes);
        int count = 0;
        if (decodeChecked(text, hasSum ? &sum : nullptr, bank.data(), bank.size(), count, "sequences")) {
            EngineLockGuard guard;
            std::memcpy(patternBank_.data(), bank.data(), static_cast<std::size_t>(count));
        }
    }
    // The channel text is decoded over the current values, then clamped by
    // setSeqsPlayingFromBytes; those stores are atomic, so no lock is taken.
    if (Gizmol::getCustomData(seqsPlayingName, text)) {
        const bool hasSum = Gizmol::getCustomData(seqsPlayingSumName, sum);
        std::uint8_t channelBytes[seqsPlayingBytes];
        writeSeqsPlayingBytes(channelBytes);
        int count = 0;
        if (decodeChecked(text, hasSum ? &sum : nullptr, channelBytes, seqsPlayingBytes, count, "seqsPlaying"))
            setSeqsPlayingFromBytes(channelBytes);
    }
    // The large texts are not kept; getCustomData makes them from the bank.
    clearCustomData();
}

// An empty list puts both bounds at 0. Otherwise the start is clamped into the list and the end
// into start..last. For example, size 10, start 12 and end 5 give start 9 and end 9.
void MidiSequencer::holdPlayListBounds() {
    EngineLockGuard guard;
    const std::int32_t size = static_cast<std::int32_t>(playList_.size());
    if (size == 0) {
        playListStart_ = 0;
        playListEnd_ = 0;
        return;
    }
    playListStart_ = std::clamp(playListStart_, 0, size - 1);
    playListEnd_ = std::clamp(playListEnd_, playListStart_, size - 1);
}

// The bank comes first; the bounds are held here because a layout may give start and end before
// the size.
void MidiSequencer::layoutLoaded() {
    restoreBankFromCustomData();
    holdPlayListBounds();
}

// Same steps as layoutLoaded: by now every custom value of the module has arrived through
// setCustomData.
void MidiSequencer::customDataRestored() {
    restoreBankFromCustomData();
    holdPlayListBounds();
}

void MidiSequencer::setCustomData(const std::string& name, const std::string& value) {
    if (!isPlayListName(name)) {
        Gizmol::setCustomData(name, value);
        return;
    }
    // Marks that the playlist came from custom data, so init does not replace it with 16 silent
    // events.
    playListLoaded_ = true;
    // resizePlayList and swapPlayList both set the modified flag, so the earlier value is put back
    // at the end.
    const bool wasModified = isModified();  // restoring saved state is no edit
    if (name == sizeName) {
        // For example, "5000" is held to 4096. Events past the old size arrive silent with the
        // current defaults.
        resizePlayList(heldInt(leadingLong(value), 0, maxPlayListSize));
    } else if (name == playListName) {
        // Parsed over a copy of the current list, so missing lines or fields keep their values.
        // Lines past the current size are dropped, so a playlist text that comes before its size
        // loses its later events.
        std::vector<PlayListEvent> events = playList_;
        parsePlayList(value, events);
        // After the swap, events holds the old list, which is freed when this block ends, outside
        // the lock.
        swapPlayList(events);
    } else {
        EngineLockGuard guard;
        // Start and end are stored 0-based and held only to the largest possible list, since the
        // size may come later; holdPlayListBounds narrows them.
        if (name == startName) playListStart_ = heldInt(leadingLong(value), 0, maxPlayListSize - 1);
        if (name == endName) playListEnd_ = heldInt(leadingLong(value), 0, maxPlayListSize - 1);
        // Only the defaults change here; unlike setDefaultBPM and setDefaultNumSteps, the events
        // are not rewritten.
        if (name == bpmName) defaultBpm_ = heldBpm(leadingDouble(value));
        if (name == stepsName) defaultNumSteps_ = heldInt(leadingLong(value), 1, maxSteps);
    }
    setModified(wasModified);
}

bool MidiSequencer::getCustomData(const std::string& name, std::string& value) const {
    // Each call encodes the whole 262,144-byte saved bank, for the text and again for its sum.
    if (name == sequencesName || name == sequencesSumName) {
        std::string text;
        const std::int32_t sum = base64Encode(patternBank_.data(), savedBankBytes, text);
        value = name == sequencesName ? text : formatInteger(sum);
        return true;
    }
    if (name == seqsPlayingName || name == seqsPlayingSumName) {
        std::uint8_t channelBytes[seqsPlayingBytes];
        writeSeqsPlayingBytes(channelBytes);
        std::string text;
        const std::int32_t sum = base64Encode(channelBytes, seqsPlayingBytes, text);
        value = name == seqsPlayingName ? text : formatInteger(sum);
        return true;
    }
    // Start and end are written 0-based, matching what setCustomData reads, unlike the 1-based
    // getters.
    if (name == startName) value = formatInteger(playListStart_);
    else if (name == endName) value = formatInteger(playListEnd_);
    else if (name == sizeName) value = formatInteger(static_cast<long long>(playList_.size()));
    else if (name == bpmName) value = formatFixed(defaultBpm_, 6);
    else if (name == stepsName) value = formatInteger(defaultNumSteps_);
    else if (name == playListName) value = formatPlayList(playList_);
    else return Gizmol::getCustomData(name, value);
    return true;
}

std::vector<std::string> MidiSequencer::getCustomDataNames() const {
    std::vector<std::string> names = Gizmol::getCustomDataNames();
    // Added when absent, because restoreBankFromCustomData clears the store once it has decoded
    // the bank.
    for (const char* name : {sequencesName, sequencesSumName, seqsPlayingName, seqsPlayingSumName}) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    // Store names are sorted with the playlist names taken out. The six are then appended in a
    // fixed order, with the size before the playlist text that needs it.
    names.erase(std::remove_if(names.begin(), names.end(), isPlayListName), names.end());
    std::sort(names.begin(), names.end());
    for (const char* name : {startName, endName, sizeName, bpmName, stepsName, playListName}) names.push_back(name);
    return names;
}

// ---------------------------------------------------------------------------
// Playlist

PlayListEvent MidiSequencer::heldEvent(const PlayListEvent& event) {
    // Every field is clamped. For example, patterns -3 and 70 become 0 and 64, 40 steps become 32,
    // and a NaN tempo becomes 120.
    PlayListEvent held = event;
    for (std::int32_t& pattern : held.patterns) pattern = std::clamp(pattern, 0, static_cast<int>(silentPattern));
    held.bpm = heldBpm(event.bpm);
    held.steps = std::clamp(event.steps, 1, static_cast<int>(maxSteps));
    return held;
}

void MidiSequencer::swapPlayList(std::vector<PlayListEvent>& events) {
    {
        EngineLockGuard guard;
        // The swap moves only the buffers under the lock; the caller's vector now holds the old
        // list.
        playList_.swap(events);
    }
    setModified(true);
    // events now holds the old list, freed by the caller after the lock is gone.
}

void MidiSequencer::resizePlayList(int size) {
    size = std::clamp(size, 0, static_cast<int>(maxPlayListSize));
    // Keeps the first min(size, old size) events. For example, going from 16 to 20 adds four
    // silent events with the defaults.
    std::vector<PlayListEvent> events(playList_.begin(),
                                      playList_.begin() + std::min<std::size_t>(playList_.size(), size));
    events.resize(static_cast<std::size_t>(size), PlayListEvent::silent(defaultBpm_, defaultNumSteps_));
    {
        EngineLockGuard guard;
        playList_.swap(events);
        // A start past the end of the list goes back to 0, and an end goes to the last event. For
        // example, start 10 and end 14 with a new size of 8 give 0 and 7; size 0 gives 0 and 0.
        if (playListStart_ >= size) playListStart_ = 0;
        if (playListEnd_ >= size) playListEnd_ = std::max(0, size - 1);
    }
    setModified(true);
}

const PlayListEvent* MidiSequencer::getPlayListEvent(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= playList_.size()) return nullptr;
    // The pointer is into playList_, so any resize or playlist swap leaves it dangling.
    return &playList_[static_cast<std::size_t>(index)];
}

bool MidiSequencer::setPlayListEvent(int index, const PlayListEvent& event) {
    if (index < 0 || static_cast<std::size_t>(index) >= playList_.size()) return false;
    {
        EngineLockGuard guard;
        // The event is clamped to the ranges a pattern can play before it is stored.
        playList_[static_cast<std::size_t>(index)] = heldEvent(event);
    }
    setModified(true);
    return true;
}

bool MidiSequencer::setPlayListStart(int a) {
    // The comparison uses the 1-based getter. With the end at index 7, getPlayListEnd gives 8, so
    // a = 9 is refused.
    if (a < 1 || static_cast<std::size_t>(a) > playList_.size() || a > getPlayListEnd()) return false;
    {
        EngineLockGuard guard;
        playListStart_ = a - 1;
    }
    setModified(true);
    return true;
}

bool MidiSequencer::setPlayListEnd(int a) {
    if (a < 1 || static_cast<std::size_t>(a) > playList_.size() || a < getPlayListStart()) return false;
    {
        EngineLockGuard guard;
        playListEnd_ = a - 1;
    }
    setModified(true);
    return true;
}

bool MidiSequencer::setDefaultBPM(float bpm) {
    // Written as a negation so that NaN is refused as well.
    if (!(bpm > 0.0f && bpm < 1000.0f)) return false;
    {
        EngineLockGuard guard;
        defaultBpm_ = bpm;
        // Every existing event takes the new tempo, not only events added later.
        for (PlayListEvent& event : playList_) event.bpm = bpm;
    }
    setModified(true);
    return true;
}

bool MidiSequencer::setDefaultNumSteps(int steps) {
    if (steps < 1 || steps > maxSteps) return false;
    {
        EngineLockGuard guard;
        defaultNumSteps_ = steps;
        // As with the tempo, every event's step count is overwritten.
        for (PlayListEvent& event : playList_) event.steps = steps;
    }
    setModified(true);
    return true;
}

void MidiSequencer::resetPlayListEvents() {
    {
        EngineLockGuard guard;
        // Each event becomes silent with the defaults; the size, start and end stay as they were.
        for (PlayListEvent& event : playList_) event = PlayListEvent::silent(defaultBpm_, defaultNumSteps_);
    }
    setModified(true);
}

// One line per event. For example, channel n playing pattern n at 120 BPM with 32 steps gives
// "0,1,...,15,120,32".
std::string MidiSequencer::formatPlayList(const std::vector<PlayListEvent>& events) {
    std::string text;
    for (const PlayListEvent& event : events) {
        for (std::int32_t pattern : event.patterns) {
            text += formatInteger(pattern);
            text += ',';
        }
        text += formatFloat(event.bpm);
        text += ',';
        text += formatInteger(event.steps);
        text += '\n';
    }
    return text;
}

void MidiSequencer::parsePlayList(const std::string& text, std::vector<PlayListEvent>& events) {
    std::size_t lineStart = 0;
    // Stops at whichever ends first, the text or the events. A final newline leaves lineStart at
    // the text's end, so it adds no empty line.
    for (std::size_t index = 0; index < events.size() && lineStart < text.size(); ++index) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        const std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        PlayListEvent& event = events[index];
        std::size_t fieldStart = 0;
        // Returns false once a field has run past the end of the line. With last set, it takes the
        // rest of the line, commas included. For example, the line "3,4" sets patterns 0 and 1
        // only; the other patterns, the tempo and the steps keep their values.
        auto nextField = [&line, &fieldStart](bool last, std::string& field) {
            if (fieldStart > line.size()) return false;
            std::size_t fieldEnd = last ? std::string::npos : line.find(',', fieldStart);
            if (fieldEnd == std::string::npos) fieldEnd = line.size();
            field = line.substr(fieldStart, fieldEnd - fieldStart);
            fieldStart = fieldEnd + 1;
            return true;
        };
        std::string field;
        for (std::int32_t& pattern : event.patterns) {
            if (!nextField(false, field)) break;
            // Each parsed pattern is held to 0..64.
            pattern = heldInt(leadingLong(field), 0, silentPattern);
        }
        if (nextField(false, field)) event.bpm = heldBpm(leadingDouble(field));
        // The step count takes the rest of the line and is held to 1..32.
        if (nextField(true, field)) event.steps = heldInt(leadingLong(field), 1, maxSteps);
    }
}

}  // namespace sarnox
