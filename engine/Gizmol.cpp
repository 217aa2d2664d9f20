// The module base class: construction, identity, channels, links and the block pull.
//
// Implementation notes. The processing thread pulls modules inside a block,
// holding the engine lock for the whole block; every change on another thread
// to what the pull walks (input links, link counts, channel buffers, the
// editor pointer that parameter setters read) takes the same lock. The pull
// itself locks nothing and allocates nothing: input links keep the producer
// and channel ids resolved when the link is made, channel lookups are
// positions in vectors, and the MIDI lists reserve their working size when
// the channels are built. Channel buffers are built off the lock and swapped
// in whole (allocateChannels), and the old ones are freed after the lock is
// released.
//
// Input rows. An input with one link reads its producer's row in place, and an
// unlinked one (or one whose producer is inactive) reads a row of zeros shared
// by every module of the block size (SharedZeroRow, mapped read-only: a module
// writing into an input faults at once). An own row exists only while two or
// more links are summed into the input: inputLinked makes it on the second
// link, before it takes the lock, and inputUnlinked gives it up below two
// links, freeing it after the lock; the pull never allocates one. A module
// that writes its own sample inputs (a sink pulling into them) keeps a row for
// each. Spectral inputs follow the same rules with a shared frame of zeros.
#include "engine/Gizmol.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

#include "engine/AlignedMemory.h"
#include "engine/EngineLock.h"
#include "engine/GizmolEditorFactory.h"
#include "engine/GizmolGroup.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/GuiIdleListener.h"
#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "engine/ParameterPool.h"
#include "engine/StaticDSP.h"
#include "platform/Log.h"
#include "platform/Translation.h"
#include "platform/WideLanes.h"

namespace sarnox {

std::atomic<bool> patchbayRedrawRequested{false};

namespace {

// ---------------------------------------------------------------------------
// Registry and unique ids

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::int64_t& counterValue() {
    static std::int64_t value = static_cast<std::int64_t>(std::time(nullptr));
    return value;
}

void enterInRegistry(const std::string& id, Gizmol* module) {
    std::lock_guard<std::mutex> guard(registryMutex());
    gizmolRegistry()[id] = module;
}

void leaveRegistry(const std::string& id, const Gizmol* module) {
    std::lock_guard<std::mutex> guard(registryMutex());
    GizmolRegistry& registry = gizmolRegistry();
    auto found = registry.find(id);
    if (found != registry.end() && found->second == module) registry.erase(found);
}

// ---------------------------------------------------------------------------
// Buffer helpers

std::atomic<int> allocationFaultCountdown{0};

// True when the test fault says this allocation fails.
bool faultInjected() {
    int left = allocationFaultCountdown.load(std::memory_order_relaxed);
    if (left <= 0) return false;
    allocationFaultCountdown.store(left - 1, std::memory_order_relaxed);
    return left == 1;
}

void reportFailedAllocation(const char* what, bool& ok) {
    logLine(std::string("BAD ") + what + " ALLOC!");
    ok = false;
}

float** allocRows(std::uint32_t count, int columns, const char* what, bool& ok) {
    if (count == 0) return nullptr;
    float** rows = faultInjected() ? nullptr : allocAligned2D(count, static_cast<std::size_t>(columns));
    if (!rows) {
        reportFailedAllocation(what, ok);
        return nullptr;
    }
    std::memset(rows[0], 0, sizeof(float) * count * static_cast<std::size_t>(columns));
    return rows;
}

float*** allocFrames(std::uint32_t count, int frames, int frameLength, const char* what, bool& ok) {
    if (count == 0) return nullptr;
    float*** table = faultInjected() ? nullptr
                                     : allocAligned3D(count, static_cast<std::size_t>(frames),
                                                      static_cast<std::size_t>(frameLength));
    if (!table) {
        logLine(std::string("BAD ") + what + " ALLOC!");
        ok = false;
        return nullptr;
    }
    for (std::uint32_t c = 0; c < count; ++c)
        for (int f = 0; f < frames; ++f) std::memset(table[c][f], 0, sizeof(float) * static_cast<std::size_t>(frameLength));
    return table;
}

void zeroFloats(float* data, int count) { std::memset(data, 0, sizeof(float) * static_cast<std::size_t>(count)); }

// Adds source into target; block sizes are multiples of 8, so the loop runs in
// groups of eight and vectorises.
void addBlock(float* __restrict target, const float* __restrict source, int count) {
    for (int i = 0; i < count; ++i) target[i] += source[i];
}

// How many rows a sink adds in one pass over its buffer.
constexpr int rowsPerPass = 8;

// Adds count sources into target, for each sample one after the other: the very sums of adding
// them a block at a time, with one pass over target.
template <int count>
inline __attribute__((always_inline)) void addRows(float* __restrict target, const float* const* sources, int n) {
    const float* __restrict row[count];
    for (int k = 0; k < count; ++k) row[k] = sources[k];
    for (int i = 0; i < n; ++i) {
        float sum = target[i];
        for (int k = 0; k < count; ++k) sum += row[k][i];
        target[i] = sum;
    }
}

// Adds two to rowsPerPass sources into target (addRows).
inline __attribute__((always_inline)) void addSomeRows(float* __restrict target, const float* const* sources,
                                                       int sourceCount, int count) {
    switch (sourceCount) {
        case 2: addRows<2>(target, sources, count); break;
        case 3: addRows<3>(target, sources, count); break;
        case 4: addRows<4>(target, sources, count); break;
        case 5: addRows<5>(target, sources, count); break;
        case 6: addRows<6>(target, sources, count); break;
        case 7: addRows<7>(target, sources, count); break;
        default: addRows<8>(target, sources, count); break;
    }
}

#if GIZMOL_WIDE_LANES
// addSomeRows in AVX2 registers: the same additions per sample, eight samples at a time.
GIZMOL_WIDE_TARGET void addBlocksWide(float* __restrict target, const float* const* sources, int sourceCount,
                                      int count) {
    addSomeRows(target, sources, sourceCount, count);
}
#endif

// addSomeRows, in AVX2 registers where WideLanes allows.
void addBlocks(float* __restrict target, const float* const* sources, int sourceCount, int count) {
#if GIZMOL_WIDE_LANES
    if (WideLanes::enabled()) {
        addBlocksWide(target, sources, sourceCount, count);
        return;
    }
#endif
    addSomeRows(target, sources, sourceCount, count);
}

void appendEvents(MidiEventList& target, const MidiEventList& source) { appendMidiEvents(target, source); }

struct KindNames {
    ChannelType type;
    const char* longIn;
    const char* shortIn;
    const char* longOut;
    const char* shortOut;
};

// The order in which channel ids are counted on each side.
constexpr KindNames kindOrder[] = {
    {ChannelType::Samples, "Sample Input Channel ", "SampleIn", "Sample Output Channel ", "SampleOut"},
    {ChannelType::Midi, "Midi Input Channel ", "MidiIn", "Midi Output Channel ", "MidiOut"},
    {ChannelType::Frequencies, "Frequency Input Channel ", "FreqIn", "Frequency Output Channel ", "FreqOut"},
    {ChannelType::Magnitudes, "Magnitude Input Channel ", "MagIn", "Magnitude Output Channel ", "MagOut"},
};

std::uint32_t countOf(const ChannelCounts& counts, ChannelType type, bool input) {
    switch (type) {
        case ChannelType::Samples: return input ? counts.sampleIn : counts.sampleOut;
        case ChannelType::Midi: return input ? counts.midiIn : counts.midiOut;
        case ChannelType::Magnitudes: return input ? counts.magnitudeIn : counts.magnitudeOut;
        case ChannelType::Frequencies: return input ? counts.frequencyIn : counts.frequencyOut;
    }
    return 0;
}

// Appends the records of one side; false when the side has more channels than 16-bit ids number.
bool buildRecords(std::vector<ChannelInfo>& records, const ChannelCounts& counts, bool input) {
    std::uint64_t total = 0;
    for (const KindNames& kind : kindOrder) total += countOf(counts, kind.type, input);
    if (total > 65536) return false;
    records.reserve(static_cast<std::size_t>(total));
    std::uint32_t nextId = 0;
    for (const KindNames& kind : kindOrder) {
        std::uint32_t count = countOf(counts, kind.type, input);
        for (std::uint32_t i = 0; i < count; ++i) {
            ChannelInfo info;
            info.channelId = static_cast<std::uint16_t>(nextId++);
            info.type = kind.type;
            info.index = static_cast<std::uint16_t>(i);
            // "<name> <number>" built in place: every module names every channel.
            char digits[12];
            const std::string_view number(digits, static_cast<std::size_t>(
                                                      std::to_chars(digits, digits + sizeof digits, i + 1).ptr - digits));
            info.longName.append(input ? kind.longIn : kind.longOut).append(number);
            info.shortName.append(input ? kind.shortIn : kind.shortOut).append(number);
            records.push_back(std::move(info));
        }
    }
    return true;
}

void makeMidiLists(std::vector<MidiEventList>& lists, std::uint32_t count) {
    lists.resize(count);
    for (MidiEventList& list : lists) list.reserve(Gizmol::kMidiListCapacity);
}

// The frame tables of spectral inputs: each frame of input c at its own frame, or at the zeros.
void makeInputTables(const std::vector<float**>& own, float* zeros, int framesPerBlock, std::vector<float*>& store,
                     std::vector<float**>& tables) {
    const std::size_t count = own.size();
    if (count == 0) return;
    store.resize(count * static_cast<std::size_t>(framesPerBlock));
    tables.resize(count);
    for (std::size_t c = 0; c < count; ++c) {
        tables[c] = store.data() + c * static_cast<std::size_t>(framesPerBlock);
        for (int f = 0; f < framesPerBlock; ++f) tables[c][f] = own[c] ? own[c][f] : zeros;
    }
}

// One spectral input's own frames, zeroed: framesPerBlock rows of frameLength floats, each row
// starting on the alignment (the rows are padded to it).
float** allocFrameBlock(int framesPerBlock, int frameLength) {
    constexpr std::size_t perAlignment = bufferAlignment / sizeof(float);
    const std::size_t stride = (static_cast<std::size_t>(frameLength) + perAlignment - 1) / perAlignment * perAlignment;
    return allocAligned2D(static_cast<std::size_t>(framesPerBlock), stride);
}

void zeroFrames(float** frames, int framesPerBlock, int frameLength) {
    for (int f = 0; f < framesPerBlock; ++f) zeroFloats(frames[f], frameLength);
}

}  // namespace

GizmolRegistry& gizmolRegistry() {
    static GizmolRegistry registry;
    return registry;
}

Gizmol* findGizmolById(const std::string& id) {
    std::lock_guard<std::mutex> guard(registryMutex());
    const GizmolRegistry& registry = gizmolRegistry();
    auto found = registry.find(id);
    return found == registry.end() ? nullptr : found->second;
}

std::string generateUniqueId() {
    std::lock_guard<std::mutex> guard(registryMutex());
    const GizmolRegistry& registry = gizmolRegistry();
    for (;;) {
        std::int64_t n = counterValue()++;
        std::string id = "UID_" + std::to_string(n);
        if (registry.find(id) == registry.end()) return id;
    }
}

std::int64_t uniqueIdCounter() {
    std::lock_guard<std::mutex> guard(registryMutex());
    return counterValue();
}

void setUniqueIdCounter(std::int64_t next) {
    std::lock_guard<std::mutex> guard(registryMutex());
    counterValue() = next;
}

void Gizmol::failAllocationForTests(int n) { allocationFaultCountdown.store(n, std::memory_order_relaxed); }

// ---------------------------------------------------------------------------
// Construction and destruction

Gizmol::Gizmol() {
    id_ = generateUniqueId();
    enterInRegistry(id_, this);

    auto mode = std::make_unique<Parameter>(this, -2, tr("Processing mode"), 0.0f, ParameterWidget::NoGui, true,
                                            std::string(), std::uint16_t{0}, 0.0f, 2.0f, 1.0f,
                                            ParameterCurve::Linear);
    mode->setChoices({tr("Processing"), tr("Mute"), tr("Passthrough")});
    addParameter(std::move(mode));
}

Gizmol::~Gizmol() {
    // Leave the tempo source first: its tick must not reach a module being destroyed.
    if (getSyncSource()) setSyncSource(nullptr);
    destroyGui();
    {
        EngineLockGuard guard;
        inputLinks_.clear();
        noteGraphChanged();
    }
    // Every module frees its buffers, active or not.
    freeChannels();
    leaveRegistry(id_, this);
    // Without a pool there is nothing to take the module out of.
    if (ParameterPool* pool = ParameterPool::existingInstance()) pool->removeSource(*this);
}

void Gizmol::ChannelStore::release() {
    if (sampleInBlock) {
        freeAligned2D(sampleInBlock);
    } else {
        for (float* row : sampleInRows) freeAligned(row);
    }
    for (float** frames : magnitudeInFrames) freeAligned2D(frames);
    for (float** frames : frequencyInFrames) freeAligned2D(frames);
    if (sampleOutRows) freeAligned2D(sampleOutRows);
    if (magnitudeOutFrames)
        freeAligned3D(magnitudeOutFrames, magnitudeOutCount, static_cast<std::size_t>(framesPerBlock));
    if (frequencyOutFrames)
        freeAligned3D(frequencyOutFrames, frequencyOutCount, static_cast<std::size_t>(framesPerBlock));
    *this = ChannelStore();
}

// ---------------------------------------------------------------------------
// Identity

bool Gizmol::setId(const std::string& id) {
    {
        // The check and the move in one hold of the registry lock.
        std::lock_guard<std::mutex> guard(registryMutex());
        GizmolRegistry& registry = gizmolRegistry();
        auto holder = registry.find(id);
        if (holder != registry.end() && holder->second != this) return false;
        auto own = registry.find(id_);
        if (own != registry.end() && own->second == this) registry.erase(own);
        registry[id] = this;
    }
    id_ = id;
    return true;
}

void Gizmol::setNamePrefix(const std::string& prefix) {
    namePrefix_ = prefix;
    modified_ = true;
}

void Gizmol::setName(const std::string& name) {
    ParameterSource::setName(name);
    if (editor_) editor_->setTitle(name);
    modified_ = true;
}

// ---------------------------------------------------------------------------
// Editor window

void Gizmol::destroyGui() {
    showGui(false);
    std::unique_ptr<GizmolGUI> old;
    {
        EngineLockGuard guard;
        old = std::move(editor_);
    }
    if (old && editorTakesIdle_) {
        if (auto* idle = dynamic_cast<GuiIdleListener*>(old.get())) GuiIdleGenerator::instance().removeListener(idle);
    }
    editorTakesIdle_ = false;
}

void Gizmol::createGui() { showGui(true); }

void Gizmol::showGui(bool show) {
    if (show && !editor_ && guiKind_ != GuiKind::None) {
        if (GizmolEditorFactory* factory = GizmolEditorFactory::installed()) {
            std::unique_ptr<GizmolGUI> editor = factory->createEditor(*this);
            if (editor) {
                GuiIdleListener* idle = dynamic_cast<GuiIdleListener*>(editor.get());
                setGui(std::move(editor));
                if (idle) {
                    GuiIdleGenerator::instance().addListener(idle);
                    editorTakesIdle_ = true;
                }
            }
        }
    }
    if (editor_) editor_->show(show);
}

void Gizmol::setGui(std::unique_ptr<GizmolGUI> editor) {
    if (editor_ && editor_ != editor) destroyGui();
    EngineLockGuard guard;
    editor_ = std::move(editor);
}

// ---------------------------------------------------------------------------
// Geometries and custom data

Geometry Gizmol::getGeometry(std::size_t index) const {
    return index < geometries_.size() ? geometries_[index] : Geometry();
}

void Gizmol::setGeometry(const Geometry& rect, std::size_t index) {
    if (index >= geometries_.size()) geometries_.resize(index + 1);
    geometries_[index] = rect;
}

void Gizmol::setCustomData(const std::string& name, const std::string& value) { customData_[name] = value; }

bool Gizmol::getCustomData(const std::string& name, std::string& value) const {
    auto found = customData_.find(name);
    if (found == customData_.end()) return false;
    value = found->second;
    return true;
}

std::vector<std::string> Gizmol::getCustomDataNames() const {
    std::vector<std::string> names;
    names.reserve(customData_.size());
    for (const auto& entry : customData_) names.push_back(entry.first);
    return names;
}

bool Gizmol::removeCustomData(const std::string& name) { return customData_.erase(name) > 0; }

// ---------------------------------------------------------------------------
// Channels

bool Gizmol::allocateChannels() { return rebuildChannels(channelCounts_); }

bool Gizmol::changeChannelCounts(const ChannelCounts& counts) {
    // One hold of the lock for the change and the parent's links through it:
    // a link whose channels no longer fit (an output turned from samples into
    // MIDI) comes down before a block could read the freed buffers through it.
    EngineLockGuard guard;
    const bool ok = rebuildChannels(counts);
    if (GizmolGroup* parent = getParentGroup()) parent->removeLinksThatNoLongerFitLocked(getId());
    return ok;
}

bool Gizmol::rebuildChannels(const ChannelCounts& counts) {
    // Prepare: build the new records and buffers off the lock.
    ChannelStore fresh;
    PassCounts pass;
    const ChannelCounts c = counts;
    pass.samples = std::min(c.sampleIn, c.sampleOut);
    pass.midi = std::min(c.midiIn, c.midiOut);
    pass.magnitudes = std::min(c.magnitudeIn, c.magnitudeOut);
    pass.frequencies = std::min(c.frequencyIn, c.frequencyOut);

    fresh.blockSize = StaticDSP::bufferSize;
    fresh.frameLength = StaticDSP::fftSize / 2 + 2;
    fresh.framesPerBlock = StaticDSP::framesPerBlock;
    const int block = fresh.blockSize;
    const int frames = fresh.framesPerBlock;
    const int frameLength = fresh.frameLength;

    bool ok = buildRecords(fresh.inputs, c, true) && buildRecords(fresh.outputs, c, false);
    if (!ok) {
        logLine("BAD channel count: more than 65536 channels on one side!");
    }

    if (ok) {
        // The links stay through a rebuild: so do their counts.
        for (ChannelInfo& input : fresh.inputs) {
            input.linkCount = getInputLinkCount(input.channelId);
            if (input.linkCount > 1 && input.type != ChannelType::Midi) ++fresh.summedInputs;
        }
        // Inputs: own sample rows for a module that writes them, else only where links are summed.
        fresh.sampleInCount = c.sampleIn;
        fresh.sampleInRows.assign(c.sampleIn, nullptr);
        if (writesOwnSampleInputs()) {
            fresh.sampleInBlock = allocRows(c.sampleIn, block, "_sampleIn", ok);
            if (fresh.sampleInBlock)
                std::copy(fresh.sampleInBlock, fresh.sampleInBlock + c.sampleIn, fresh.sampleInRows.begin());
        } else if (c.sampleIn > 0) {
            fresh.zeroRow = SharedZeroRow::acquire(static_cast<std::size_t>(block));
            fresh.zeros = fresh.zeroRow ? fresh.zeroRow->row() : nullptr;
            if (!fresh.zeros) reportFailedAllocation("_zeroRow", ok);
            for (const ChannelInfo& input : fresh.inputs) {
                if (!ok || input.type != ChannelType::Samples || input.linkCount < 2 || input.index >= c.sampleIn)
                    continue;
                fresh.sampleInRows[input.index] = allocAlignedFloats(static_cast<std::size_t>(block));
                if (!fresh.sampleInRows[input.index]) reportFailedAllocation("_sampleIn", ok);
            }
        }
        fresh.sampleInPointers.resize(c.sampleIn);
        for (std::uint32_t i = 0; i < c.sampleIn; ++i)
            fresh.sampleInPointers[i] = fresh.sampleInRows[i] ? fresh.sampleInRows[i] : fresh.zeros;
        fresh.sampleInConstant.assign(c.sampleIn, 1);
        makeMidiLists(fresh.midiIn, c.midiIn);
        // Spectral inputs: own frames only where links are summed, else one shared frame of zeros.
        fresh.frequencyInCount = c.frequencyIn;
        fresh.magnitudeInCount = c.magnitudeIn;
        fresh.frequencyInFrames.assign(c.frequencyIn, nullptr);
        fresh.magnitudeInFrames.assign(c.magnitudeIn, nullptr);
        if (ok && c.frequencyIn + c.magnitudeIn > 0) {
            fresh.frameZeroRow = SharedZeroRow::acquire(static_cast<std::size_t>(frameLength));
            fresh.frameZeros = fresh.frameZeroRow ? fresh.frameZeroRow->row() : nullptr;
            if (!fresh.frameZeros) reportFailedAllocation("_frameZeros", ok);
            for (const ChannelInfo& input : fresh.inputs) {
                if (!ok || input.linkCount < 2) continue;
                std::vector<float**>* own = input.type == ChannelType::Magnitudes    ? &fresh.magnitudeInFrames
                                            : input.type == ChannelType::Frequencies ? &fresh.frequencyInFrames
                                                                                      : nullptr;
                if (!own || input.index >= own->size()) continue;
                (*own)[input.index] = allocFrameBlock(frames, frameLength);
                if (!(*own)[input.index]) reportFailedAllocation("_spectralIn", ok);
            }
        }
        makeInputTables(fresh.frequencyInFrames, fresh.frameZeros, frames, fresh.frequencyInPointerStore,
                        fresh.frequencyInTables);
        makeInputTables(fresh.magnitudeInFrames, fresh.frameZeros, frames, fresh.magnitudeInPointerStore,
                        fresh.magnitudeInTables);
        // Outputs.
        fresh.sampleOutCount = c.sampleOut;
        fresh.sampleOutRows = allocRows(c.sampleOut, block, "_sampleOut", ok);
        makeMidiLists(fresh.midiOut, c.midiOut);
        fresh.frequencyOutCount = c.frequencyOut;
        fresh.frequencyOutFrames = allocFrames(c.frequencyOut, frames, frameLength, "_frequencyOut", ok);
        fresh.magnitudeOutCount = c.magnitudeOut;
        fresh.magnitudeOutFrames = allocFrames(c.magnitudeOut, frames, frameLength, "_magnitudeOut", ok);
        // Scratch objects of the pull.
        fresh.magnitudeScratch.assign(static_cast<std::size_t>(frames), nullptr);
        fresh.frequencyScratch.assign(static_cast<std::size_t>(frames), nullptr);
    }
    // A module that could not get all its buffers has none: nothing half-built is left to pull.
    if (!ok) fresh.release();

    // Commit: swap under the lock.
    {
        EngineLockGuard guard;
        std::swap(store_, fresh);
        inputsTakenBy_ = nullptr;
        channelCounts_ = c;
        passCounts_ = ok ? pass : PassCounts();
        noteGraphChanged();
    }
    // Retire: free the previous buffers after the lock is released.
    fresh.release();
    return ok;
}

void Gizmol::freeChannels() {
    ChannelStore old;
    {
        EngineLockGuard guard;
        std::swap(store_, old);
        inputsTakenBy_ = nullptr;
        noteGraphChanged();
    }
    old.release();
}

bool Gizmol::setChannelLongName(bool inputSide, std::uint16_t channelId, const std::string& longName) {
    EngineLockGuard guard;
    std::vector<ChannelInfo>& records = inputSide ? store_.inputs : store_.outputs;
    if (channelId >= records.size()) return false;
    records[channelId].longName = longName;
    return true;
}

int Gizmol::findChannel(ChannelType kind, int n, bool inputSide, int start) const {
    const std::vector<ChannelInfo>& records = inputSide ? store_.inputs : store_.outputs;
    int seen = 0;
    for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < records.size(); ++i) {
        if (records[i].type != kind) continue;
        if (seen == n) return records[i].channelId;
        ++seen;
    }
    return -1;
}

void Gizmol::clearSampleInputs() {
    for (float* row : store_.sampleInRows)
        if (row) zeroFloats(row, store_.blockSize);
}

void Gizmol::clearMagnitudeInputs() {
    for (float** own : store_.magnitudeInFrames)
        if (own) zeroFrames(own, store_.framesPerBlock, store_.frameLength);
}

void Gizmol::clearFrequencyInputs() {
    for (float** own : store_.frequencyInFrames)
        if (own) zeroFrames(own, store_.framesPerBlock, store_.frameLength);
}

float*** Gizmol::ownFrames(ChannelType type, std::uint32_t u) {
    std::vector<float**>* own = type == ChannelType::Magnitudes    ? &store_.magnitudeInFrames
                                : type == ChannelType::Frequencies ? &store_.frequencyInFrames
                                                                    : nullptr;
    return own && u < own->size() ? &(*own)[u] : nullptr;
}

void Gizmol::clearMidiInputs() {
    // Lists left empty are not written: most blocks bring no events.
    for (MidiEventList& list : store_.midiIn)
        if (!list.empty()) list.clear();
}

void Gizmol::clearSampleOutputs() {
    for (std::uint32_t i = 0; i < store_.sampleOutCount; ++i) zeroFloats(store_.sampleOutRows[i], store_.blockSize);
}

void Gizmol::clearMidiOutputs() {
    for (MidiEventList& list : store_.midiOut)
        if (!list.empty()) list.clear();
}

void Gizmol::clearOutputs() { muteOutputs(); }

void Gizmol::muteOutputs() {
    wakeUp();
    clearSampleOutputs();
    clearMidiOutputs();
    for (std::uint32_t c = 0; c < store_.magnitudeOutCount; ++c)
        for (int f = 0; f < store_.framesPerBlock; ++f) zeroFloats(store_.magnitudeOutFrames[c][f], store_.frameLength);
    for (std::uint32_t c = 0; c < store_.frequencyOutCount; ++c)
        for (int f = 0; f < store_.framesPerBlock; ++f) zeroFloats(store_.frequencyOutFrames[c][f], store_.frameLength);
}

void Gizmol::zeroOwnInput(const ChannelInfo& channel) {
    const std::uint32_t u = channel.index;
    switch (channel.type) {
        case ChannelType::Samples:
            if (u < store_.sampleInCount && store_.sampleInRows[u]) zeroFloats(store_.sampleInRows[u], store_.blockSize);
            break;
        case ChannelType::Magnitudes:
        case ChannelType::Frequencies:
            if (float*** own = ownFrames(channel.type, u))
                if (*own) zeroFrames(*own, store_.framesPerBlock, store_.frameLength);
            break;
        case ChannelType::Midi:
            break;
    }
}

void Gizmol::pointInputAtOwnBuffer(const ChannelInfo& channel) {
    const std::uint32_t u = channel.index;
    inputsTakenBy_ = nullptr;
    switch (channel.type) {
        case ChannelType::Samples:
            // Silence: the shared zeros, or the own row (zeroed below) of a module that writes its inputs.
            if (u < store_.sampleInCount)
                store_.sampleInPointers[u] = silentRow(u);
            break;
        case ChannelType::Magnitudes:
        case ChannelType::Frequencies:
            if (float*** own = ownFrames(channel.type, u)) {
                float** table = channel.type == ChannelType::Magnitudes ? store_.magnitudeInTables[u]
                                                                        : store_.frequencyInTables[u];
                for (int f = 0; f < store_.framesPerBlock; ++f) table[f] = *own ? (*own)[f] : store_.frameZeros;
            }
            break;
        case ChannelType::Midi:
            break;
    }
    zeroOwnInput(channel);
}

// ---------------------------------------------------------------------------
// Links

void Gizmol::addInputLink(Gizmol* producer, const LinkDescription& link) {
    EngineLockGuard guard;
    inputLinks_.emplace_back(producer, link);
    noteGraphChanged();
    modified_ = true;
}

void Gizmol::removeInputLink(const LinkDescription& link) {
    EngineLockGuard guard;
    inputLinks_.erase(std::remove_if(inputLinks_.begin(), inputLinks_.end(),
                                     [&](const InputLink& entry) { return entry.description.equals(link); }),
                      inputLinks_.end());
    noteGraphChanged();
    modified_ = true;
}

void Gizmol::inputLinked(std::uint16_t channelId) {
    // Prepare: an input about to sum two links gets its own row (sample) or frames (spectral),
    // made before the lock (this thread alone changes the counts and the rows).
    const ChannelInfo* before = channelId < store_.inputs.size() ? &store_.inputs[channelId] : nullptr;
    float* freshRow = nullptr;
    float** freshFrames = nullptr;
    if (before && getInputLinkCount(channelId) == 1) {
        bool ok = true;
        if (before->type == ChannelType::Samples) {
            if (before->index < store_.sampleInCount && !store_.sampleInRows[before->index]) {
                freshRow = allocAlignedFloats(static_cast<std::size_t>(store_.blockSize));
                if (!freshRow) reportFailedAllocation("_sampleIn", ok);  // the input then sums nothing: silence
            }
        } else if (float*** own = ownFrames(before->type, before->index)) {
            if (!*own) {
                freshFrames = allocFrameBlock(store_.framesPerBlock, store_.frameLength);
                if (!freshFrames) reportFailedAllocation("_spectralIn", ok);
            }
        }
    }
    {
        EngineLockGuard guard;
        const std::int32_t count = ++inputLinkCounts_[channelId];
        noteGraphChanged();
        ChannelInfo* record = channelId < store_.inputs.size() ? &store_.inputs[channelId] : nullptr;
        if (record) record->linkCount = count;
        if (count == 1) firstInputLinked(channelId);
        // From the second link on the pull sums into the own row or frames. Commit them.
        if (count == 2 && record) {
            if (record->type != ChannelType::Midi) ++store_.summedInputs;
            if (freshRow) std::swap(store_.sampleInRows[record->index], freshRow);
            if (freshFrames)
                if (float*** own = ownFrames(record->type, record->index)) std::swap(*own, freshFrames);
            zeroOwnInput(*record);
        }
    }
    // Retire what was not needed.
    freeAligned(freshRow);
    freeAligned2D(freshFrames);
}

void Gizmol::inputUnlinked(std::uint16_t channelId) {
    float* releasedRow = nullptr;
    float** releasedFrames = nullptr;
    {
        EngineLockGuard guard;
        std::int32_t& stored = inputLinkCounts_[channelId];
        const std::int32_t previous = stored;
        stored = std::max(stored - 1, 0);
        const std::int32_t count = stored;
        noteGraphChanged();
        ChannelInfo* record = channelId < store_.inputs.size() ? &store_.inputs[channelId] : nullptr;
        if (record) record->linkCount = count;
        if (record && previous >= 2 && count < 2) {
            if (record->type != ChannelType::Midi && store_.summedInputs > 0) --store_.summedInputs;
            // Back to one link, read in place by the next pull: the row or frames made for the sum
            // go (a module writing its sample inputs keeps its rows). Until that pull the input
            // reads silence.
            const std::uint32_t u = record->index;
            if (record->type == ChannelType::Samples) {
                if (u < store_.sampleInCount && !store_.sampleInBlock) {
                    std::swap(releasedRow, store_.sampleInRows[u]);
                    store_.sampleInPointers[u] = store_.zeros;
                    inputsTakenBy_ = nullptr;
                }
            } else if (float*** own = ownFrames(record->type, u)) {
                std::swap(releasedFrames, *own);
                pointInputAtOwnBuffer(*record);
            }
        }
        if (count == 0) {
            lastInputUnlinked(channelId);
            if (record) pointInputAtOwnBuffer(*record);
        }
    }
    // Retire: freed after the lock (when the caller does not hold it still).
    freeAligned(releasedRow);
    freeAligned2D(releasedFrames);
}

void Gizmol::outputLinked(std::uint16_t channelId) {
    EngineLockGuard guard;
    noteGraphChanged();
    if (++outputLinkCounts_[channelId] == 1) firstOutputLinked(channelId);
}

void Gizmol::outputUnlinked(std::uint16_t channelId) {
    EngineLockGuard guard;
    std::int32_t& stored = outputLinkCounts_[channelId];
    stored = std::max(stored - 1, 0);
    noteGraphChanged();
    if (stored == 0) lastOutputUnlinked(channelId);
}

std::int32_t Gizmol::getInputLinkCount(std::uint16_t channelId) const {
    auto found = inputLinkCounts_.find(channelId);
    return found == inputLinkCounts_.end() ? 0 : found->second;
}

std::int32_t Gizmol::getOutputLinkCount(std::uint16_t channelId) const {
    auto found = outputLinkCounts_.find(channelId);
    return found == outputLinkCounts_.end() ? 0 : found->second;
}

// ---------------------------------------------------------------------------
// The block pull
//
// A pull leaves its marks as it found them however it ends: a block that throws
// unwinds through the guards below on its way to the device's guard, and every
// module it marked as pulling is free to run in the next block. The guards cost
// one store on the way out; a fault that jumps out of a block (the fault guard)
// skips them, and processing clears every mark when it starts again.

namespace {

/// Clears a pull mark when the pull that set it ends.
class PullMarkRelease {
public:
    explicit PullMarkRelease(std::atomic<bool>& mark) : mark_(mark) {}
    ~PullMarkRelease() { mark_.store(false, std::memory_order_relaxed); }
    PullMarkRelease(const PullMarkRelease&) = delete;
    PullMarkRelease& operator=(const PullMarkRelease&) = delete;

private:
    std::atomic<bool>& mark_;
};

}  // namespace

int Gizmol::getOutputBuffer(std::uint16_t channelId, std::int64_t timeSamples, float** sampleOut,
                            MidiEventList* midiOut, float** magnitudeOut, float** frequencyOut) {
    if (!isActive()) return 0;
    if (timeSamples != doneTime() && !pulling_.load(std::memory_order_relaxed)) {
        pulling_.store(true, std::memory_order_relaxed);
        PullMarkRelease release(pulling_);
        dropSkipRecord();
        currentTime_ = timeSamples;
        processPulledBlock(timeSamples);
    }
    return handOut(channelId, sampleOut, midiOut, magnitudeOut, frequencyOut);
}

void Gizmol::processPulledBlock(std::int64_t timeSamples) {
    // A module holding still whose producers are all done and unchanged takes nothing from them.
    if (staysStill(timeSamples)) {
        finishStillBlock(timeSamples);
        return;
    }
    pullLinks(timeSamples);
    // Producers pulled just now may have found nothing to change either.
    if (staysStill(timeSamples)) {
        zeroSummedInputs();
        clearMidiInputs();
        finishStillBlock(timeSamples);
        return;
    }
    finishPulledBlock(timeSamples);
}

void Gizmol::finishStillBlock(std::int64_t timeSamples) {
    // Nothing to take or process: the outputs hold this block already, the inputs were
    // not taken (their own rows and lists are as the last processed block left them).
    pulling_.store(false, std::memory_order_relaxed);
    lastTime_ = timeSamples;
}

void Gizmol::finishPulledBlock(std::int64_t timeSamples) {
    still_.store(false, std::memory_order_relaxed);
    outputsKept_ = false;
    clearMidiOutputs();
    sortMidiInputs();
    applyProcessingMode();
    if (!outputsKept_) lastChange_ = timeSamples;
    zeroSummedInputs();
    clearMidiInputs();
    pulling_.store(false, std::memory_order_relaxed);
    lastTime_ = timeSamples;
    lastProcessedTime_ = timeSamples;
}

void Gizmol::holdStill() {
    // The producers are kept beside the flag, so that the check does not walk the links;
    // a module fed by more of them than there is room for processes every block.
    std::uint8_t count = 0;
    for (const InputLink& link : inputLinks_) {
        if (!link.producer) continue;
        if (count == maxStillProducers) return;
        stillProducers_[count++] = link.producer;
    }
    stillProducerCount_ = count;
    stillVersion_ = graphVersion();
    still_.store(true, std::memory_order_seq_cst);
}

bool Gizmol::staysStill(std::int64_t timeSamples) const {
    if (!still_.load(std::memory_order_relaxed)) return false;
    if (getProcessingMode() != ProcessingMode::Process || stillVersion_ != graphVersion()) return false;
    if (lastProcessedTime_ < 0 || timeSamples <= lastProcessedTime_) return false;
    // Every producer done with this block and unchanged since the last block processed here
    // (one that changed in that very block may have come after it: a feedback link). The
    // graph is as it was when they were kept.
    for (std::uint8_t i = 0; i < stillProducerCount_; ++i) {
        const Gizmol* producer = stillProducers_[i];
        if (!producer->tracksChanges_ || producer->doneTime() != timeSamples ||
            producer->pulling_.load(std::memory_order_relaxed) || producer->lastChange_ >= lastProcessedTime_)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The compiled block schedule

namespace {
std::atomic<std::uint64_t> graphVersionCounter{1};
std::atomic<std::uint64_t> wakeCounter{0};
}

std::uint64_t Gizmol::graphVersion() { return graphVersionCounter.load(std::memory_order_acquire); }

std::uint64_t Gizmol::wakeCount() { return wakeCounter.load(std::memory_order_seq_cst); }

void Gizmol::wakeUp() {
    // Only a module that held still can be skipped on a schedule's record: waking one that
    // did not (a muted module, every block) leaves the records alone.
    if (still_.exchange(false, std::memory_order_seq_cst)) wakeCounter.fetch_add(1, std::memory_order_seq_cst);
}

void Gizmol::noteGraphChanged() { graphVersionCounter.fetch_add(1, std::memory_order_acq_rel); }

bool Gizmol::hasCurrentBlockSchedule() const {
    return schedule_ && schedule_->graphVersion() == graphVersion();
}

void Gizmol::clearPullMarks() {
    std::lock_guard<std::mutex> guard(registryMutex());
    for (const auto& entry : gizmolRegistry()) {
        Gizmol* module = entry.second;
        module->pulling_.store(false, std::memory_order_relaxed);
        module->scheduledBeginTime_ = -1;
        module->dropSkipRecord();
        // Times may start again from anywhere: every module processes its next block.
        module->still_.store(false, std::memory_order_relaxed);
        module->lastProcessedTime_ = -1;
    }
    wakeCounter.fetch_add(1, std::memory_order_seq_cst);
}

void Gizmol::refreshBlockSchedules() {
    // The modules of the moment; only this thread creates and deletes them.
    std::vector<Gizmol*> modules;
    {
        std::lock_guard<std::mutex> guard(registryMutex());
        modules.reserve(gizmolRegistry().size());
        for (const auto& entry : gizmolRegistry()) modules.push_back(entry.second);
    }
    for (Gizmol* module : modules) {
        const std::uint64_t version = graphVersion();
        bool outputsLinked = false;
        for (const auto& count : module->outputLinkCounts_) outputsLinked = outputsLinked || count.second > 0;
        const bool pullsItself = module->scheduleWanted_.load(std::memory_order_relaxed) ||
                                 (!module->inputLinks_.empty() && !outputsLinked);
        if (pullsItself && module->schedule_ && module->schedule_->graphVersion() == version) continue;
        if (!pullsItself && !module->schedule_) continue;
        // Prepare.
        std::unique_ptr<BlockSchedule> fresh = pullsItself ? BlockSchedule::compile(*module, version) : nullptr;
        // Commit, unless the graph moved on while it was compiled (then the next refresh does it).
        {
            EngineLockGuard guard;
            if (graphVersion() == version) {
                std::swap(module->schedule_, fresh);
                // The modules bound to the old schedule's records count their own times again.
                if (fresh) fresh->unbindModules();
                module->scheduleWanted_.store(false, std::memory_order_relaxed);
            }
        }
        // Retire: the old schedule (or the unused new one) goes here, after the lock.
        fresh.reset();
    }
}

void Gizmol::walkBlockSchedule(std::int64_t timeSamples) {
    BlockSchedule* schedule = schedule_.get();
    if (!schedule || schedule->graphVersion() != graphVersion()) {
        if (!scheduleWanted_.load(std::memory_order_relaxed)) scheduleWanted_.store(true, std::memory_order_relaxed);
        return;
    }
    if (schedule->walkedTime == timeSamples) return;
    // A group seen through that stopped processing (muted, passed through) runs as a step
    // of its own again from the next compile; until then the pull runs recursively.
    if (!schedule->flatGroupsProcess()) return;
    schedule->previousWalkedTime = schedule->walkedTime;
    schedule->walkedTime = timeSamples;
    const BlockSchedule::Step* walk = schedule->walkSteps();
    const std::size_t walkSize = schedule->walkSize();
    // A walk cut short by a throw leaves no module marked by one of its begin steps.
    struct BeginMarksRelease {
        const BlockSchedule::Step* walk;
        std::size_t walkSize;
        std::int64_t timeSamples;
        bool done = false;
        ~BeginMarksRelease() {
            if (done) return;
            for (std::size_t k = 0; k < walkSize; ++k) {
                const BlockSchedule::Step& step = walk[k];
                Gizmol* module = step.module;
                if (!step.begin || module->scheduledBeginTime_ != timeSamples) continue;
                module->scheduledBeginTime_ = -1;
                module->pulling_.store(false, std::memory_order_relaxed);
            }
        }
    } beginMarks{walk, walkSize, timeSamples};
    bool whole = true;
    for (std::size_t i = 0; i < walkSize;) {
        const BlockSchedule::Step& step = walk[i];
        if (step.sideBySide > 1) {
            const BlockSchedule* schedules[BlockSchedule::maxSideBySide];
            const BlockSchedule::Step* steps[BlockSchedule::maxSideBySide];
            const int count = std::min<int>(step.sideBySide, BlockSchedule::maxSideBySide);
            for (int k = 0; k < count; ++k) {
                schedules[k] = schedule;
                steps[k] = &walk[i + static_cast<std::size_t>(k)];
            }
            runSideBySide(schedules, steps, count, timeSamples);
            for (std::size_t k = i; k < i + step.sideBySide; ++k) whole = whole && walk[k].module->doneTime() == timeSamples;
            i += step.sideBySide;
            continue;
        }
        if (step.begin) {
            step.module->beginScheduledPull(timeSamples);
        } else if (step.mayHold) {
            whole = runHeldStep(timeSamples, *schedule, i) && whole;
        } else {
            step.module->runScheduledPull(timeSamples, *schedule, step);
            whole = whole && step.module->doneTime() == timeSamples;
        }
        ++i;
    }
    beginMarks.done = true;
    schedule->walkedWhole = whole;
}

void Gizmol::takeInputs(std::int64_t timeSamples, const BlockSchedule& schedule, const BlockSchedule::Step& step) {
    if (!step.resolved) {
        pullLinks(timeSamples);
        return;
    }
    // The same step took them last, under the same graph: the rows and fixed flags are in
    // place already, only answers that may change are asked again (most steps have none).
    const bool taken = inputsTakenBy_ == &step && inputsTakenVersion_ == schedule.graphVersion();
    if (taken && !step.asksSteady) return;
    // The producers ran earlier in this walk: their rows, as the pull would hand them out.
    // Inputs no link feeds hold their value (their row is silence); where every input is
    // resolved each one's flag is simply written.
    ChannelStore& s = store_;
    float** pointers = s.sampleInPointers.data();
    std::uint8_t* constant = s.sampleInConstant.data();
    if (!taken && !step.everyInputResolved)
        std::fill(s.sampleInConstant.begin(), s.sampleInConstant.end(), std::uint8_t{1});
    const BlockSchedule::ResolvedInput* inputs = schedule.resolvedInputs(step);
    BlockSchedule::SteadyAnswer* answers = schedule.steadyAnswers() + step.firstResolved;
    const BlockSchedule::HeldRecord* records = schedule.heldRecords();
    for (int i = 0; i < step.resolvedCount; ++i) {
        const BlockSchedule::ResolvedInput& input = inputs[i];
        if (taken && !input.askSteady) continue;
        if (!taken) pointers[input.input] = input.row;
        bool steady = input.steady;
        if (input.askSteady) {
            // A producer skipped on its record has not processed since the run of held walks
            // began: an answer it gave in that run still holds, and the producer is not read.
            BlockSchedule::SteadyAnswer& answer = answers[i];
            const BlockSchedule::HeldRecord* held =
                records && input.askSteadyStep != BlockSchedule::noIndex ? &records[input.askSteadyStep] : nullptr;
            if (held && held->skippedAt == timeSamples && held->since >= 0 && answer.at >= held->since) {
                steady = answer.steady;
                // Kept since the run began, and written when it was asked.
                if (taken) continue;
            } else {
                steady = input.askSteady->isSampleOutputConstant(input.channelId);
                answer.at = timeSamples;
                answer.steady = steady;
            }
        }
        constant[input.input] = steady ? 1 : 0;
    }
    inputsTakenBy_ = &step;
    inputsTakenVersion_ = schedule.graphVersion();
}

void Gizmol::runSideBySide(const BlockSchedule* const* schedules, const BlockSchedule::Step* const* steps,
                           int count, std::int64_t timeSamples) {
    // No begin steps where modules run side by side: a module already pulling is under
    // some other pull, and is left to it as runScheduledPull leaves it.
    Gizmol* ready[BlockSchedule::maxSideBySide];
    bool handled[BlockSchedule::maxSideBySide] = {};
    int readyCount = 0;
    struct ReadyMarksRelease {
        Gizmol* const* ready;
        const int& count;
        ~ReadyMarksRelease() {
            for (int i = 0; i < count; ++i) ready[i]->pulling_.store(false, std::memory_order_relaxed);
        }
    } readyMarks{ready, readyCount};
    for (int i = 0; i < count && i < BlockSchedule::maxSideBySide; ++i) {
        Gizmol* module = steps[i]->module;
        if (!module->isActive() || timeSamples == module->doneTime() || module->pulling_.load(std::memory_order_relaxed))
            continue;
        module->pulling_.store(true, std::memory_order_relaxed);
        ready[readyCount++] = module;
        module->dropSkipRecord();
        module->currentTime_ = timeSamples;
        module->takeInputs(timeSamples, *schedules[i], *steps[i]);
        module->clearMidiOutputs();
        module->sortMidiInputs();
    }
    if (readyCount > 1) ready[0]->processSideBySide(ready, readyCount, handled);
    for (int i = 0; i < readyCount; ++i)
        if (!handled[i]) ready[i]->applyProcessingMode();
    for (int i = 0; i < readyCount; ++i) {
        Gizmol* module = ready[i];
        module->zeroSummedInputs();
        module->clearMidiInputs();
        module->pulling_.store(false, std::memory_order_relaxed);
        module->lastTime_ = timeSamples;
    }
}

bool Gizmol::walkBlockSchedulesTogether(Gizmol* const* roots, int count, std::int64_t timeSamples,
                                        const float* const** rootRows, std::size_t* rootRowCounts) {
    if (count < 1 || count > maxWalkedTogether) return false;
    // Every walk current and free to interleave with the others; else each root pulls as before.
    // Draws from shared state keep the order the roots one after another would give them
    // only when each walk has at most one, all at the same step.
    BlockSchedule* schedules[maxWalkedTogether];
    std::size_t longest = 0;
    std::size_t drawingStep = BlockSchedule::noStep;
    const std::uint64_t version = graphVersion();
    for (int r = 0; r < count; ++r) {
        BlockSchedule* schedule = roots[r]->isActive() ? roots[r]->schedule_.get() : nullptr;
        if (!schedule || schedule->graphVersion() != version || !schedule->interleaves() ||
            schedule->walkedTime == timeSamples || !schedule->flatGroupsProcess())
            return false;
        const std::size_t drawing = schedule->sharedStateStep();
        if (drawing != BlockSchedule::noStep) {
            if (drawingStep != BlockSchedule::noStep && drawingStep != drawing) return false;
            drawingStep = drawing;
        }
        schedules[r] = schedule;
        longest = std::max(longest, schedule->walkSize());
    }
    bool whole[maxWalkedTogether];
    for (int r = 0; r < count; ++r) {
        schedules[r]->previousWalkedTime = schedules[r]->walkedTime;
        schedules[r]->walkedTime = timeSamples;
        whole[r] = true;
        // Taken now, while the schedule is at hand; kept below only for a walk done whole.
        if (rootRows) {
            rootRows[r] = schedules[r]->rootSampleRows();
            rootRowCounts[r] = schedules[r]->rootSampleRowCount();
        }
    }

    // Step by step across the walks; the modules of one kind at a step side by side.
    const BlockSchedule* batchSchedules[maxWalkedTogether];
    const BlockSchedule::Step* batchSteps[maxWalkedTogether];
    // No prefetch of the next step's modules: asking for their lines cost more than the misses it hid.
    for (std::size_t k = 0; k < longest; ++k) {
        for (int r = 0; r < count;) {
            const BlockSchedule::Step* walk = schedules[r]->walkSteps();
            if (k >= schedules[r]->walkSize()) {
                ++r;
                continue;
            }
            const BlockSchedule::Step& step = walk[k];
            const void* kind = step.kind;
            int batch = 0;
            if (kind) {
                for (int q = r; q < count; ++q) {
                    const BlockSchedule::Step* other = schedules[q]->walkSteps();
                    if (k >= schedules[q]->walkSize() || other[k].kind != kind) break;
                    batchSchedules[batch] = schedules[q];
                    batchSteps[batch] = &other[k];
                    ++batch;
                }
            }
            if (batch > 1) {
                runSideBySide(batchSchedules, batchSteps, batch, timeSamples);
                for (int q = 0; q < batch; ++q)
                    whole[r + q] = whole[r + q] && batchSteps[q]->module->doneTime() == timeSamples;
                r += batch;
            } else {
                if (step.mayHold) {
                    whole[r] = runHeldStep(timeSamples, *schedules[r], k) && whole[r];
                } else {
                    step.module->runScheduledPull(timeSamples, *schedules[r], step);
                    whole[r] = whole[r] && step.module->doneTime() == timeSamples;
                }
                ++r;
            }
        }
    }
    for (int r = 0; r < count; ++r) {
        schedules[r]->walkedWhole = whole[r];
        if (rootRows && !whole[r]) {
            rootRows[r] = nullptr;
            rootRowCounts[r] = 0;
        }
    }
    return true;
}

void Gizmol::addRowsInto(float* target, const float* const* sources, int sourceCount, int frames) {
    for (int first = 0; first < sourceCount; first += rowsPerPass) {
        const int rows = std::min(rowsPerPass, sourceCount - first);
        if (rows == 1) addBlock(target, sources[first], frames);
        else addBlocks(target, sources + first, rows, frames);
    }
}

void Gizmol::beginScheduledPull(std::int64_t timeSamples) {
    if (!isActive() || timeSamples == doneTime() || pulling_.load(std::memory_order_relaxed)) return;
    pulling_.store(true, std::memory_order_relaxed);
    dropSkipRecord();
    currentTime_ = timeSamples;
    scheduledBeginTime_ = timeSamples;
}

bool Gizmol::runScheduledPull(std::int64_t timeSamples, const BlockSchedule& schedule,
                              const BlockSchedule::Step& step) {
    if (!isActive() || timeSamples == doneTime()) return false;
    if (pulling_.load(std::memory_order_relaxed)) {
        // Pulling: marked by a begin step of this block, else some other pull is under way.
        if (scheduledBeginTime_ != timeSamples) return false;
        scheduledBeginTime_ = -1;
    } else {
        pulling_.store(true, std::memory_order_relaxed);
        dropSkipRecord();
        currentTime_ = timeSamples;
    }
    PullMarkRelease release(pulling_);
    if (staysStill(timeSamples)) {
        finishStillBlock(timeSamples);
        return true;
    }
    takeInputs(timeSamples, schedule, step);
    finishPulledBlock(timeSamples);
    return false;
}

bool Gizmol::skipHeldStep(std::int64_t timeSamples, const BlockSchedule& schedule, std::size_t k) {
    BlockSchedule::HeldRecord* records = schedule.heldRecords();
    BlockSchedule::HeldRecord& record = records[k];
    // Held through the walk just before this one, nothing woken since (the count is read
    // here, after every pull this block made before the step).
    if (record.heldAt < 0 || record.heldAt != schedule.previousWalkedTime || timeSamples <= record.heldAt ||
        record.wakes != wakeCounter.load(std::memory_order_seq_cst))
        return false;
    const BlockSchedule::Step& step = schedule.walkSteps()[k];
    // Every producer unchanged since the module's last processed block: skipped in this walk
    // on its own record, or done with the block without a change since then (as staysStill).
    const BlockSchedule::HeldProducer* producers = schedule.heldProducers(step);
    for (std::uint16_t i = 0; i < step.heldProducerCount; ++i) {
        const BlockSchedule::HeldProducer& held = producers[i];
        if (held.step != BlockSchedule::noIndex && records[held.step].skippedAt == timeSamples) continue;
        const Gizmol* producer = held.module;
        if (!producer->tracksChanges_ || producer->doneTime() != timeSamples ||
            producer->pulling_.load(std::memory_order_relaxed) || producer->lastChange_ >= record.lastProcessed)
            return false;
    }
    // What finishStillBlock leaves, without the load of the rest of the module (the graph is
    // the schedule's, so the module is active; without feedback no pull of it is under way).
    // Once the module is bound to the record its times are read from the record: a skip then
    // writes nothing of the module's own.
    if (!record.bound) {
        Gizmol* module = step.module;
        module->bindSkipRecord(record, schedule.graphVersion());
        module->currentTime_ = timeSamples;
        module->lastTime_ = timeSamples;
    }
    record.heldAt = timeSamples;
    record.skippedAt = timeSamples;
    return true;
}

bool Gizmol::runHeldStep(std::int64_t timeSamples, const BlockSchedule& schedule, std::size_t k) {
    if (skipHeldStep(timeSamples, schedule, k)) return true;
    const BlockSchedule::Step& step = schedule.walkSteps()[k];
    BlockSchedule::HeldRecord& record = schedule.heldRecords()[k];
    // Read before the module is: a wake from now on moves it past what the record keeps.
    const std::uint64_t wakes = wakeCounter.load(std::memory_order_seq_cst);
    Gizmol* module = step.module;
    if (module->runScheduledPull(timeSamples, schedule, step)) {
        // Found holding still: a run of held walks begins here.
        record.heldAt = timeSamples;
        record.since = timeSamples;
        record.lastProcessed = module->lastProcessedTime_;
        record.wakes = wakes;
    } else {
        record.heldAt = -1;
        record.since = -1;
    }
    return module->doneTime() == timeSamples;
}

void Gizmol::bindSkipRecord(BlockSchedule::HeldRecord& record, std::uint64_t graphVersion) {
    if (skipRecord_ != &record || skipVersion_ != graphVersion) dropSkipRecord();
    skipRecord_ = &record;
    skipVersion_ = graphVersion;
    record.bound = true;
}

bool Gizmol::pullInputHalf(std::int64_t timeSamples) {
    if (!isActive()) return false;
    if (timeSamples == doneTime() || pulling_.load(std::memory_order_relaxed)) return false;
    pulling_.store(true, std::memory_order_relaxed);
    PullMarkRelease release(pulling_);
    dropSkipRecord();
    currentTime_ = timeSamples;
    pullLinks(timeSamples);
    clearMidiOutputs();
    sortMidiInputs();
    lastTime_ = timeSamples;
    pulling_.store(false, std::memory_order_relaxed);
    return true;
}

void Gizmol::pullLinks(std::int64_t timeSamples) {
    ChannelStore& s = store_;
    const int block = s.blockSize;
    const int frames = s.framesPerBlock;
    const int frameLength = s.frameLength;
    float** magnitudeScratch = s.magnitudeScratch.data();
    float** frequencyScratch = s.frequencyScratch.data();
    inputsTakenBy_ = nullptr;
    std::fill(s.sampleInConstant.begin(), s.sampleInConstant.end(), std::uint8_t{1});

    for (const InputLink& link : inputLinks_) {
        Gizmol* producer = link.producer;
        if (!producer || link.listenerChannelId >= s.inputs.size()) continue;
        const ChannelInfo& input = s.inputs[link.listenerChannelId];
        const std::uint32_t u = input.index;
        const bool summed = input.linkCount > 1;
        float* samples = nullptr;

        switch (input.type) {
            case ChannelType::Samples: {
                if (u >= s.sampleInCount) break;
                int answer = 0;
                if (!summed) {
                    // The input reads the producer's buffer in place.
                    answer = producer->getOutputBuffer(link.producerChannelId, timeSamples, &s.sampleInPointers[u],
                                                       nullptr, magnitudeScratch, frequencyScratch);
                    if (answer == 0) pointInputAtOwnBuffer(input);  // an inactive producer: silence, not its old buffer
                } else {
                    // Summed into the own row (none only when it could not be had: then silence).
                    float* row = s.sampleInRows[u];
                    s.sampleInPointers[u] = row ? row : s.zeros;
                    answer = producer->getOutputBuffer(link.producerChannelId, timeSamples, &samples, nullptr,
                                                       magnitudeScratch, frequencyScratch);
                    if (answer != 0 && samples && row) addBlock(row, samples, block);
                }
                if (answer != 0 && !producer->isSampleOutputConstant(link.producerChannelId))
                    s.sampleInConstant[u] = 0;
                break;
            }
            case ChannelType::Midi: {
                if (u >= s.midiIn.size()) break;
                // A producer done with the block that emitted nothing is not asked.
                if (producer->emittedNothing(timeSamples)) break;
                // The producer appends its events to the input list itself.
                producer->getOutputBuffer(link.producerChannelId, timeSamples, &samples, &s.midiIn[u],
                                          magnitudeScratch, frequencyScratch);
                break;
            }
            case ChannelType::Magnitudes:
            case ChannelType::Frequencies: {
                const bool magnitudes = input.type == ChannelType::Magnitudes;
                if (u >= (magnitudes ? s.magnitudeInCount : s.frequencyInCount)) break;
                float** table = magnitudes ? s.magnitudeInTables[u] : s.frequencyInTables[u];
                float** own = (magnitudes ? s.magnitudeInFrames : s.frequencyInFrames)[u];
                float** scratch = magnitudes ? magnitudeScratch : frequencyScratch;
                if (!summed) {
                    int answer = magnitudes ? producer->getOutputBuffer(link.producerChannelId, timeSamples, &samples,
                                                                        nullptr, table, frequencyScratch)
                                            : producer->getOutputBuffer(link.producerChannelId, timeSamples, &samples,
                                                                        nullptr, magnitudeScratch, table);
                    if (answer == 0) pointInputAtOwnBuffer(input);
                } else {
                    for (int f = 0; f < frames; ++f) scratch[f] = nullptr;
                    int answer = producer->getOutputBuffer(link.producerChannelId, timeSamples, &samples,
                                                           nullptr, magnitudeScratch, frequencyScratch);
                    // Summed into the own frames (none only when they could not be had: then silence).
                    for (int f = 0; f < frames; ++f) {
                        table[f] = own ? own[f] : s.frameZeros;
                        if (answer != 0 && scratch[f] && own) addBlock(own[f], scratch[f], frameLength);
                    }
                }
                break;
            }
        }
    }
}

void Gizmol::sortMidiInputs() {
    // Stable, in place and without allocation: events at one offset keep the order their
    // producers gave them (a note-off stays before the next note-on of its note). The lists
    // are runs of sorted events, one per producer, so insertion costs little.
    for (MidiEventList& list : store_.midiIn) {
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (list[i - 1].sampleOffset <= list[i].sampleOffset) continue;
            const MidiEvent event = list[i];
            std::size_t j = i;
            for (; j > 0 && list[j - 1].sampleOffset > event.sampleOffset; --j) list[j] = list[j - 1];
            list[j] = event;
        }
    }
}

void Gizmol::applyProcessingMode() {
    ChannelStore& s = store_;
    switch (getProcessingMode()) {
        case ProcessingMode::Process:
            processAll();
            break;
        case ProcessingMode::Mute:
            muteOutputs();
            break;
        case ProcessingMode::Passthrough:
            passMidi(s.midiIn, s.midiOut);
            passSamples(s.sampleInPointers.data(), s.sampleOutRows, s.blockSize);
            passMagnitudes(s.magnitudeInTables.data(), s.magnitudeOutFrames, s.frameLength);
            passFrequencies(s.frequencyInTables.data(), s.frequencyOutFrames, s.frameLength);
            break;
    }
}

void Gizmol::zeroSummedInputs() {
    // Most modules sum nothing: then the channel records are not walked at all.
    if (store_.summedInputs == 0) return;
    for (const ChannelInfo& input : store_.inputs) {
        if (input.linkCount > 1 && input.type != ChannelType::Midi) zeroOwnInput(input);
    }
}

int Gizmol::handOut(std::uint16_t channelId, float** sampleOut, MidiEventList* midiOut, float** magnitudeOut,
                    float** frequencyOut) {
    const ChannelStore& s = store_;
    if (channelId >= s.outputs.size()) return 0;
    const ChannelInfo& output = s.outputs[channelId];
    const std::uint32_t u = output.index;
    switch (output.type) {
        case ChannelType::Samples:
            if (sampleOut) {
                *sampleOut = s.sampleOutRows[u];
                // A connector's row handed out in place of a copy, while the graph is as it was then.
                if (sampleHandOut_ && sampleHandOut_[u] && sampleHandOutVersion_ == graphVersion())
                    *sampleOut = sampleHandOut_[u];
            }
            return s.blockSize;
        case ChannelType::Midi:
            if (midiOut) appendEvents(*midiOut, s.midiOut[u]);
            return kMidiAnswer;
        case ChannelType::Magnitudes:
            if (magnitudeOut)
                for (int f = 0; f < s.framesPerBlock; ++f) magnitudeOut[f] = s.magnitudeOutFrames[u][f];
            return s.frameLength;
        case ChannelType::Frequencies:
            if (frequencyOut)
                for (int f = 0; f < s.framesPerBlock; ++f) frequencyOut[f] = s.frequencyOutFrames[u][f];
            return s.frameLength;
    }
    return 0;
}

void Gizmol::processAll() {
    ChannelStore& s = store_;
    processMidi(s.midiIn, s.midiOut);
    processSamples(s.sampleInPointers.data(), s.sampleOutRows, s.blockSize);
    processMagnitudes(s.magnitudeInTables.data(), s.magnitudeOutFrames, s.frameLength);
    processFrequencies(s.frequencyInTables.data(), s.frequencyOutFrames, s.frameLength);
}

void Gizmol::pullMidiInputs(int, std::int64_t timeSamples) {
    if (!isActive()) return;
    walkBlockSchedule(timeSamples);
    ChannelStore& s = store_;
    currentTime_ = timeSamples;
    float* samples = nullptr;
    for (const InputLink& link : inputLinks_) {
        if (!link.producer || link.listenerChannelId >= s.inputs.size()) continue;
        const ChannelInfo& input = s.inputs[link.listenerChannelId];
        if (input.type != ChannelType::Midi || input.index >= s.midiIn.size()) continue;
        if (link.producer->emittedNothing(timeSamples)) continue;
        link.producer->getOutputBuffer(link.producerChannelId, timeSamples, &samples, &s.midiIn[input.index],
                                       s.magnitudeScratch.data(), s.frequencyScratch.data());
    }
    sortMidiInputs();
}

int Gizmol::pullInput(std::uint16_t channelId, std::int64_t timeSamples, float* buffer) {
    ChannelStore& s = store_;
    walkBlockSchedule(timeSamples);
    // Rows handed out stay as they are for the rest of the block: up to eight are added in one pass.
    const float* pending[rowsPerPass];
    int waiting = 0;
    const auto addPending = [&] {
        if (waiting == 1) addBlock(buffer, pending[0], s.blockSize);
        else if (waiting > 1) addBlocks(buffer, pending, waiting, s.blockSize);
        waiting = 0;
    };
    // Every producer done by this block's walk: their rows, without asking each of them.
    const BlockSchedule* schedule = schedule_.get();
    const std::vector<const float*>* rows =
        schedule && schedule->holdsBlock(timeSamples, graphVersion()) ? schedule->rootRows(channelId)
            : nullptr;
    if (rows) {
        if (!buffer) return s.blockSize;
        for (const float* row : *rows) {
            pending[waiting++] = row;
            if (waiting == rowsPerPass) addPending();
        }
        addPending();
        return s.blockSize;
    }
    for (const InputLink& link : inputLinks_) {
        if (!link.producer || link.listenerChannelId != channelId) continue;
        float* samples = nullptr;
        if (link.producer->getOutputBuffer(link.producerChannelId, timeSamples, &samples, nullptr,
                                           s.magnitudeScratch.data(), s.frequencyScratch.data()) != 0 &&
            samples && buffer) {
            pending[waiting++] = samples;
            if (waiting == rowsPerPass) addPending();
        }
    }
    addPending();
    return s.blockSize;
}

void Gizmol::passSamples(float** inputs, float** outputs, int frames) {
    clearSampleOutputs();
    for (std::uint32_t i = 0; i < passCounts_.samples; ++i)
        std::memcpy(outputs[i], inputs[i], sizeof(float) * static_cast<std::size_t>(frames));
}

void Gizmol::passMagnitudes(float*** inputs, float*** outputs, int frameLength) {
    const ChannelStore& s = store_;
    for (std::uint32_t c = 0; c < s.magnitudeOutCount; ++c)
        for (int f = 0; f < s.framesPerBlock; ++f) zeroFloats(outputs[c][f], frameLength);
    for (std::uint32_t c = 0; c < passCounts_.magnitudes; ++c)
        for (int f = 0; f < s.framesPerBlock; ++f)
            std::memcpy(outputs[c][f], inputs[c][f], sizeof(float) * static_cast<std::size_t>(frameLength));
}

void Gizmol::passFrequencies(float*** inputs, float*** outputs, int frameLength) {
    const ChannelStore& s = store_;
    for (std::uint32_t c = 0; c < s.frequencyOutCount; ++c)
        for (int f = 0; f < s.framesPerBlock; ++f) zeroFloats(outputs[c][f], frameLength);
    for (std::uint32_t c = 0; c < passCounts_.frequencies; ++c)
        for (int f = 0; f < s.framesPerBlock; ++f)
            std::memcpy(outputs[c][f], inputs[c][f], sizeof(float) * static_cast<std::size_t>(frameLength));
}

void Gizmol::passMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) {
    for (MidiEventList& list : outputs) list.clear();
    for (std::uint32_t i = 0; i < passCounts_.midi && i < inputs.size() && i < outputs.size(); ++i)
        appendEvents(outputs[i], inputs[i]);
}

// ---------------------------------------------------------------------------
// Processing mode and parameters

namespace {
// A new mode ends every run of skips on schedules' records; schedules see through a group only while
// it processes, so a group's new mode has them compiled again.
void noteProcessingModeChanged(const Gizmol& module, ProcessingMode before, ProcessingMode after) {
    if (before == after) return;
    wakeCounter.fetch_add(1, std::memory_order_seq_cst);  // after the mode is stored
    if (dynamic_cast<const GizmolGroup*>(&module)) Gizmol::noteGraphChanged();
}
}  // namespace

void Gizmol::setProcessingMode(ProcessingMode mode) {
    const ProcessingMode before = processingMode_.exchange(mode, std::memory_order_relaxed);
    noteProcessingModeChanged(*this, before, mode);
    ParameterSource::setParameterInt(-2, static_cast<int>(mode));
    notifyParameterChanged(-2);
    patchbayRedrawRequested.store(true, std::memory_order_relaxed);
}

void Gizmol::parameterChanged(int id) {
    wakeUp();
    if (id != -2) return;
    Parameter* mode = getParameter(-2);
    if (!mode) return;
    int value = 0;
    mode->getInt(value);
    const ProcessingMode after = static_cast<ProcessingMode>(value);
    const ProcessingMode before = processingMode_.exchange(after, std::memory_order_relaxed);
    noteProcessingModeChanged(*this, before, after);
    patchbayRedrawRequested.store(true, std::memory_order_relaxed);
}

void Gizmol::notifyEditor(bool changed, int id) {
    if (!changed || !editor_) return;
    if (Parameter* parameter = getParameter(id)) editor_->onParameterChanged(*parameter);
}

bool Gizmol::setParameter(int id, const Parameter& from) {
    bool changed = ParameterSource::setParameter(id, from);
    notifyEditor(changed, id);
    return changed;
}

bool Gizmol::setParameterBool(int id, bool value) {
    bool changed = ParameterSource::setParameterBool(id, value);
    notifyEditor(changed, id);
    return changed;
}

bool Gizmol::setParameterString(int id, const std::string& value) {
    bool changed = ParameterSource::setParameterString(id, value);
    notifyEditor(changed, id);
    return changed;
}

bool Gizmol::setParameterInt(int id, int value) {
    bool changed = ParameterSource::setParameterInt(id, value);
    notifyEditor(changed, id);
    return changed;
}

bool Gizmol::setParameterFloat(int id, float value) {
    bool changed = ParameterSource::setParameterFloat(id, value);
    notifyEditor(changed, id);
    return changed;
}

bool Gizmol::setParameterEnabled(int id, bool enabled) {
    bool changed = ParameterSource::setParameterEnabled(id, enabled);
    notifyEditor(changed, id);
    return changed;
}

void Gizmol::dropProcessingModeParameter() {
    if (hasCapability(GizmolCapability::ProcessingMode)) return;
    // Taken out under the lock, deleted after it is released.
    std::unique_ptr<Parameter> dropped = takeParameter(-2);
}

void Gizmol::getLinkableParameters(std::vector<Parameter*>& out) {
    dropProcessingModeParameter();
    ParameterSource::getLinkableParameters(out);
}

void Gizmol::getExportableParameters(std::vector<Parameter*>& out) {
    dropProcessingModeParameter();
    ParameterSource::getExportableParameters(out);
}

}  // namespace sarnox
