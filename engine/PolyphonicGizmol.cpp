// PolyphonicGizmol, the polyphony adapter: voices cloned from a group, notes shared among them, outputs summed.
//
// Implementation notes. The processing thread walks voices_ and table_ inside
// a block, under the engine lock. Changing the voices follows prepare, commit,
// retire: clones are built and their parameter values copied while nothing of
// them is reachable (prepareClones); they join voices_, get linked to voice 0
// and a new record table is swapped in under one hold of the lock
// (commitVoices); removed voices and the old table are deleted after the lock
// is released (retireVoices). Note protection, stealing priority and
// retrigger are atomics read once per block into applied_, which
// processSamples uses for the same block.
#include "engine/PolyphonicGizmol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/EngineLock.h"
#include "engine/GizmolGroup.h"
#include "engine/GroupConnector.h"
#include "engine/Parameter.h"
#include "engine/ParameterPool.h"
#include "engine/PolyphonicVoiceCloner.h"
#include "engine/StaticDSP.h"
#include "engine/VirtualParameter.h"
#include "platform/Log.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

int clampVoiceCount(int n) {
    return std::clamp(n, PolyphonicGizmol::kMinVoiceCount, PolyphonicGizmol::kMaxVoiceCount);
}

// The sound outputs whose voice rows are gathered and summed several at a pass; any beyond are added voice by voice.
constexpr int kMaxOutputsSummed = 8;

// How many sounding voices are walked as one batch: what a batch's modules write is still in the
// first-level cache when the next step (and the sum) reads it, and the side-by-side kernels take
// eight lanes at a time.
constexpr int kVoicesWalkedTogether = 8;

std::string formatCreatingVoice(int i, int n) {
    char text[96];
    std::snprintf(text, sizeof(text), tr("Creating voice %d of %d").c_str(), i, n);
    return text;
}

void leaveParameterPool(Gizmol& module) {
    if (ParameterPool* pool = ParameterPool::existingInstance()) pool->removeSource(module);
}

// The parameters of voice 0 every clone follows: its linkable ones and every parameter it exports,
// linkable or not (a Constant's value set through the adapter's editor moves every voice's Constant).
void followedParameters(Gizmol& voiceZero, std::vector<Parameter*>& out) {
    voiceZero.getLinkableParameters(out);
    std::vector<Parameter*> all;
    voiceZero.getParameters(all);
    for (Parameter* p : all) {
        if (dynamic_cast<VirtualParameter*>(p) && std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

std::string PolyphonicGizmol::whyCannotBeVoice(const Gizmol& voice) {
    if (voice.getChannelCounts().sampleOut < 2) {
        return tr(
            "This group cannot be made polyphonic: it needs at least two sample outputs, its sound and, "
            "last, an activity output that falls to 0 when a released voice has become silent.");
    }
    return std::string();
}

bool PolyphonicGizmol::acceptsVoice(const Gizmol& voice) {
    const std::string why = whyCannotBeVoice(voice);
    if (why.empty()) return true;
    logLine("Group to polyphonise is wrong!");
    UserNotifier::error(tr("Error"), why);
    return false;
}

std::unique_ptr<PolyphonicGizmol> PolyphonicGizmol::create(std::unique_ptr<Gizmol>& voice, int voiceCount) {
    if (!voice || !acceptsVoice(*voice)) return nullptr;
    std::unique_ptr<PolyphonicGizmol> adapter(new PolyphonicGizmol(std::move(voice)));
    std::vector<std::unique_ptr<Gizmol>> clones = adapter->prepareClones(clampVoiceCount(voiceCount), Progress::Shown);
    std::vector<std::unique_ptr<Gizmol>> removed;
    std::unique_ptr<PolyphonicVoiceTable> old = adapter->commitVoices(std::move(clones), 1, removed);
    return adapter;
}

PolyphonicGizmol::PolyphonicGizmol(std::unique_ptr<Gizmol> voiceZero) {
    setType("com.sarnox.PolyphonicGizmol");
    namePrefix_ = "Polyphonic Adapter";

    // Voice 0 is edited through the adapter: it leaves the pool as a source of its own.
    leaveParameterPool(*voiceZero);

    voiceCounts_ = voiceZero->getChannelCounts();
    channelCounts_ = voiceCounts_;
    channelCounts_.sampleOut = voiceCounts_.sampleOut - 1;  // the activity output is not passed on
    guiKind_ = voiceZero->getGuiKind();
    Gizmol::setGeometries(voiceZero->getGeometries());
    Gizmol::setGuiRect(voiceZero->getGuiRect());

    Voice voice;
    voice.group = dynamic_cast<GizmolGroup*>(voiceZero.get());
    if (voice.group) voice.group->setFedByOwner(true);
    voice.module = std::move(voiceZero);
    voices_.push_back(std::move(voice));
}

PolyphonicGizmol::~PolyphonicGizmol() {
    // Every clone with voice 0 as reference, then voice 0 itself.
    std::vector<std::unique_ptr<Gizmol>> removed;
    std::unique_ptr<PolyphonicVoiceTable> old;
    {
        EngineLockGuard guard;
        while (voices_.size() > 1) {
            unlinkFromVoiceZeroLocked(*voices_.back().module);
            removed.push_back(std::move(voices_.back().module));
            voices_.pop_back();
        }
        if (!voices_.empty()) {
            removed.push_back(std::move(voices_.front().module));
            voices_.clear();
        }
        lanesVersion_ = 0;
        old = std::move(table_);
    }
    retireVoices(removed);
}

// ---------------------------------------------------------------------------
// Voices: prepare, commit, retire

std::vector<std::unique_ptr<Gizmol>> PolyphonicGizmol::prepareClones(int count, Progress shown) {
    std::vector<std::unique_ptr<Gizmol>> clones;
    if (count <= 0 || voices_.empty()) return clones;
    Gizmol& voiceZero = *voices_.front().module;

    std::unique_ptr<ProgressReporter> progress;
    if (shown == Progress::Shown)
        progress = UserNotifier::current().beginProgress(tr("Polyphonize"), tr("Creating voices"), count, false);

    // One text of voice 0 for every clone.
    PolyphonicVoiceCloner cloner(voiceZero);
    cloneSource_ = cloner.sourceText();

    std::vector<Parameter*> sources;
    followedParameters(voiceZero, sources);

    std::string failure;
    int failed = 0;
    for (int i = 1; i <= count; ++i) {
        if (progress) progress->update(i - 1, formatCreatingVoice(i, count));
        std::unique_ptr<Gizmol> clone = cloner.makeClone();
        if (!clone) {
            ++failed;
            if (failure.empty()) failure = cloner.error();
            continue;
        }
        // The clone starts where voice 0 stands, as a link would move it.
        for (Parameter* p : sources) {
            if (!clone->getParameter(p->getId())) continue;
            if (clone->setParameter(p->getId(), *p)) clone->notifyParameterChanged(p->getId());
        }
        clones.push_back(std::move(clone));
    }
    progress.reset();

    if (failed > 0) {
        char counts[64];
        std::snprintf(counts, sizeof(counts), "%d / %d", failed, count);
        std::string text = tr("Some voices could not be created and were left out: ") + counts;
        if (!failure.empty()) text += "\n" + failure;
        UserNotifier::error(tr("Error"), text);
    }
    return clones;
}

std::unique_ptr<PolyphonicVoiceTable> PolyphonicGizmol::commitVoices(std::vector<std::unique_ptr<Gizmol>> clones,
                                                                     std::size_t keep,
                                                                     std::vector<std::unique_ptr<Gizmol>>& removed) {
    // Prepare the records for the voices there will be.
    const std::size_t kept = std::min(keep, voices_.size());
    const int recordCount = static_cast<int>(kept + clones.size());
    std::unique_ptr<PolyphonicVoiceTable> table =
        std::make_unique<PolyphonicVoiceTable>(recordCount, voiceCounts_.midiIn);

    EngineLockGuard guard;
    // Voices leave from the end, unlinked from voice 0.
    while (voices_.size() > kept) {
        unlinkFromVoiceZeroLocked(*voices_.back().module);
        removed.push_back(std::move(voices_.back().module));
        voices_.pop_back();
    }
    voices_.reserve(kept + clones.size());
    for (std::unique_ptr<Gizmol>& clone : clones) {
        clone->setParentGroup(getParentGroup());
        linkToVoiceZeroLocked(*clone);
        Voice voice;
        voice.group = dynamic_cast<GizmolGroup*>(clone.get());
        if (voice.group) voice.group->setFedByOwner(true);
        voice.module = std::move(clone);
        voices_.push_back(std::move(voice));
    }
    std::swap(table_, table);
    lanesVersion_ = 0;
    return table;  // the old records, deleted by the caller after the lock
}

void PolyphonicGizmol::retireVoices(std::vector<std::unique_ptr<Gizmol>>& removed) {
    for (std::unique_ptr<Gizmol>& voice : removed) {
        if (!voice) continue;
        leaveParameterPool(*voice);
        voice->setParentGroup(nullptr);
        voice.reset();
    }
    removed.clear();
}

void PolyphonicGizmol::linkToVoiceZeroLocked(Gizmol& clone) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    Gizmol& voiceZero = *voices_.front().module;
    std::vector<Parameter*> sources;
    followedParameters(voiceZero, sources);
    for (Parameter* p : sources) {
        if (Parameter* q = clone.getParameter(p->getId())) p->getOwner()->addLinkLocked(p->getId(), q);
    }
}

void PolyphonicGizmol::unlinkFromVoiceZeroLocked(Gizmol& clone) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    if (voices_.empty() || voices_.front().module.get() == &clone) return;
    Gizmol& voiceZero = *voices_.front().module;
    std::vector<Parameter*> sources;
    followedParameters(voiceZero, sources);
    for (Parameter* p : sources) {
        if (Parameter* q = clone.getParameter(p->getId())) p->getOwner()->removeLinkLocked(p->getId(), q);
    }
}

std::unique_ptr<PolyphonicVoiceTable> PolyphonicGizmol::makeTable() const {
    return std::make_unique<PolyphonicVoiceTable>(static_cast<int>(std::max<std::size_t>(voices_.size(), 1)),
                                                  voiceCounts_.midiIn);
}

std::uint32_t PolyphonicGizmol::getVoiceCount() const {
    return voices_.empty() ? 0u : static_cast<std::uint32_t>(voices_.size() - 1);
}

int PolyphonicGizmol::setVoiceCount(int n) {
    if (voices_.empty()) return 0;
    const int wanted = clampVoiceCount(n);
    const int current = static_cast<int>(voices_.size()) - 1;
    std::vector<std::unique_ptr<Gizmol>> clones =
        prepareClones(wanted - current, wanted - current > 1 ? Progress::Shown : Progress::Hidden);
    std::vector<std::unique_ptr<Gizmol>> removed;
    std::unique_ptr<PolyphonicVoiceTable> old =
        commitVoices(std::move(clones), static_cast<std::size_t>(std::min(wanted, current)) + 1, removed);
    old.reset();
    retireVoices(removed);
    return static_cast<int>(getVoiceCount());
}

void PolyphonicGizmol::rebuildVoices() {
    if (voices_.empty()) return;
    const int count = static_cast<int>(voices_.size()) - 1;
    std::vector<std::unique_ptr<Gizmol>> clones = prepareClones(count, count > 1 ? Progress::Shown : Progress::Hidden);
    std::vector<std::unique_ptr<Gizmol>> removed;
    std::unique_ptr<PolyphonicVoiceTable> old = commitVoices(std::move(clones), 1, removed);
    old.reset();
    retireVoices(removed);
}

std::unique_ptr<Gizmol> PolyphonicGizmol::takeGroup() {
    if (voices_.empty()) return nullptr;
    std::vector<std::unique_ptr<Gizmol>> removed;
    std::unique_ptr<PolyphonicVoiceTable> old;
    std::unique_ptr<Gizmol> group;
    {
        EngineLockGuard guard;
        while (voices_.size() > 1) {
            unlinkFromVoiceZeroLocked(*voices_.back().module);
            removed.push_back(std::move(voices_.back().module));
            voices_.pop_back();
        }
        if (GizmolGroup* handed = voices_.front().group) {
            handed->setFedByOwner(false);
            // Its input connector keeps its feed itself again.
            if (GroupConnector* input = handed->getInputConnector()) input->keepFeedIn(nullptr);
        }
        group = std::move(voices_.front().module);
        voices_.clear();
        lanesVersion_ = 0;
        old = std::move(table_);
    }
    old.reset();
    retireVoices(removed);
    return group;
}

std::vector<Gizmol*> PolyphonicGizmol::getVoices() const {
    std::vector<Gizmol*> voices;
    voices.reserve(voices_.size());
    for (const Voice& voice : voices_) voices.push_back(voice.module.get());
    return voices;
}

Gizmol* PolyphonicGizmol::getVoiceZero() const {
    return voices_.empty() ? nullptr : voices_.front().module.get();
}

// ---------------------------------------------------------------------------
// Settings

NoteProtection PolyphonicGizmol::getNoteProtection() const {
    return noteProtection_.load(std::memory_order_relaxed);
}

void PolyphonicGizmol::setNoteProtection(NoteProtection protection) {
    noteProtection_.store(protection, std::memory_order_relaxed);
}

StealingPriority PolyphonicGizmol::getStealingPriority() const {
    return stealingPriority_.load(std::memory_order_relaxed);
}

void PolyphonicGizmol::setStealingPriority(StealingPriority priority) {
    stealingPriority_.store(priority, std::memory_order_relaxed);
}

bool PolyphonicGizmol::getRetrigger() const {
    return retrigger_.load(std::memory_order_relaxed);
}

void PolyphonicGizmol::setRetrigger(bool retrigger) {
    retrigger_.store(retrigger, std::memory_order_relaxed);
}

PolyphonyAdapterXml::Settings PolyphonicGizmol::getPolyphonySettings() const {
    Settings settings;
    settings.noteProtection = static_cast<int>(getNoteProtection());
    settings.stealingPriority = static_cast<int>(getStealingPriority());
    settings.retrigger = getRetrigger();
    return settings;
}

void PolyphonicGizmol::setPolyphonySettings(const Settings& settings) {
    setNoteProtection(static_cast<NoteProtection>(settings.noteProtection));
    setStealingPriority(static_cast<StealingPriority>(settings.stealingPriority));
    setRetrigger(settings.retrigger);
}

void PolyphonicGizmol::installAsLayoutMaker() {
    PolyphonyAdapterXml::installMaker(
        [](std::unique_ptr<Gizmol>& voiceZero, std::uint32_t polyphony) -> std::unique_ptr<Gizmol> {
            return create(voiceZero, static_cast<int>(std::min<std::uint32_t>(polyphony, kMaxVoiceCount)));
        });
}

// ---------------------------------------------------------------------------
// The module

bool PolyphonicGizmol::init() {
    // Prepare the records and the silent spectral input of the voices.
    std::unique_ptr<PolyphonicVoiceTable> table = makeTable();
    const std::size_t frameLength = static_cast<std::size_t>(StaticDSP::fftSize / 2 + 2);
    const std::size_t framesPerBlock = static_cast<std::size_t>(std::max(StaticDSP::framesPerBlock, 1));
    const std::size_t spectralInputs = std::max(voiceCounts_.magnitudeIn, voiceCounts_.frequencyIn);
    std::vector<float> silentFrame(frameLength, 0.0f);
    std::vector<float*> silentFrameTable(framesPerBlock, nullptr);
    std::vector<float**> silentSpectral(std::max<std::size_t>(spectralInputs, 1), nullptr);
    {
        EngineLockGuard guard;
        std::swap(table_, table);
        lanesVersion_ = 0;
        std::swap(silentFrame_, silentFrame);
        std::swap(silentFrameTable_, silentFrameTable);
        std::swap(silentSpectral_, silentSpectral);
        for (float*& frame : silentFrameTable_) frame = silentFrame_.data();
        for (float**& frames : silentSpectral_) frames = silentFrameTable_.data();
    }
    return allocateChannels();
}

bool PolyphonicGizmol::voiceFits(const GizmolGroup& group) const {
    const ChannelCounts& counts = group.getChannelCounts();
    return counts.sampleIn == channelCounts_.sampleIn && counts.magnitudeIn <= silentSpectral_.size() &&
           counts.frequencyIn <= silentSpectral_.size() && counts.sampleOut <= voiceCounts_.sampleOut;
}

void PolyphonicGizmol::refreshLanes(std::uint64_t version) {
    const std::size_t count = std::min(voices_.size(), static_cast<std::size_t>(kMaxVoiceCount + 1));
    for (std::size_t i = 0; i < count; ++i) {
        GizmolGroup* group = voices_[i].group;
        VoiceLane& lane = lanes_[i];
        lane.output = group && voiceFits(*group) ? group->getOutputConnector() : nullptr;
        lane.input = lane.output ? group->getInputConnector() : nullptr;
        lane.outputs = lane.output ? static_cast<int>(group->getChannelCounts().sampleOut) : 0;
        // The input connector keeps its feed here, starting as not fed.
        GroupConnector* input = group ? group->getInputConnector() : nullptr;
        if (input) input->keepFeedIn(&feeds_[i]);
        lane.feedsTimeOnly = input && input->getChannelCounts().sampleOut == 0;
    }
    for (std::size_t i = count; i <= static_cast<std::size_t>(kMaxVoiceCount); ++i) lanes_[i] = VoiceLane();
    lanesVersion_ = version;
}

void PolyphonicGizmol::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>&) {
    // Pending settings become this block's.
    applied_.protection = noteProtection_.load(std::memory_order_relaxed);
    applied_.priority = stealingPriority_.load(std::memory_order_relaxed);
    applied_.retrigger = retrigger_.load(std::memory_order_relaxed);
    if (!table_) return;
    table_->distribute(inputs.empty() ? noInput_ : inputs.front(), getCurrentTime(), applied_);
}

void PolyphonicGizmol::processSamples(float** inputs, float** outputs, int frames) {
    // Silence first, also without records: outputs keep nothing of an earlier block.
    const int outputCount = sampleOutputCount();
    for (int k = 0; k < outputCount; ++k) std::memset(outputs[k], 0, sizeof(float) * static_cast<std::size_t>(frames));
    if (!table_) return;

    const std::int64_t timeSamples = getCurrentTime();
    const int records = std::min(table_->recordCount(), static_cast<int>(voices_.size()));
    const std::uint64_t version = graphVersion();
    if (lanesVersion_ != version) refreshLanes(version);

    // Feed the voices that sound on the adapter's inputs and their records' events.
    // Per record: 0 not run, 1 run but cannot (silent), 2 run with its output connector collecting.
    enum : std::uint8_t { NotRun, Silent, Collects };
    std::uint8_t runState[kMaxVoiceCount + 1] = {};
    Gizmol* roots[kMaxVoiceCount + 1];
    int sounding = 0;
    for (int i = 0; i < records && i <= kMaxVoiceCount; ++i) {
        if (!table_->runs(i, applied_)) continue;
        const VoiceLane& lane = lanes_[i];
        if (!lane.output) {
            runState[i] = Silent;
            continue;
        }
        if (lane.input) {
            // Fed as last block and no events to deliver: only the time changes, in the record kept here.
            GroupConnector::Feed& feed = feeds_[i];
            std::vector<MidiEventList>* events = &table_->record(i).events;
            float*** const silent = silentSpectral_.data();
            bool same = lane.feedsTimeOnly && feed.samples == inputs && feed.midi == events && !feed.inPlace &&
                        feed.magnitudes == silent && feed.frequencies == silent;
            for (std::size_t k = 0; same && k < events->size(); ++k) same = (*events)[k].empty();
            if (same) feed.time = timeSamples;
            else lane.input->setInputPointers(inputs, events, silent, silent, timeSamples, false, this);
        }
        runState[i] = Collects;
        roots[sounding++] = lane.output;
    }
    // Each voice's outputs, less the activity output, summed in voice order: output k
    // collects the rows of the voices that have one, added several at a pass.
    const float* rows[kMaxOutputsSummed][kMaxVoiceCount + 1];
    int rowCounts[kMaxOutputsSummed] = {};
    const auto sumRows = [&](int k) {
        addRowsInto(outputs[k], rows[k], rowCounts[k], frames);
        rowCounts[k] = 0;
    };
    // The sounding voices in batches of kVoicesWalkedTogether, the last one taking what remains: each
    // batch's insides walked as one, like modules of its voices side by side, then its rows summed
    // while they are still in the cache. Where the voices' schedules do not allow it, each output
    // connector pulls its voice below as before.
    int walked = 0;
    for (int next = 0; next < records;) {
        const int left = sounding - walked;
        const int batch = left < 2 * kVoicesWalkedTogether ? left : kVoicesWalkedTogether;
        // The records up to the batch's last voice; the last batch takes every record after it.
        int end = next;
        for (int taken = 0; end < records && taken < batch; ++end)
            if (end <= kMaxVoiceCount && runState[end] == Collects) ++taken;
        if (batch == left) end = records;
        // The rows of each voice walked whole, as the walk found them; null: the voice is pulled.
        const float* const* walkedRows[kMaxVoiceCount + 1];
        std::size_t walkedRowCounts[kMaxVoiceCount + 1];
        const bool together =
            batch > 1 && walkBlockSchedulesTogether(roots + walked, batch, timeSamples, walkedRows, walkedRowCounts);
        int root = 0;  // the batch's voice at hand
        walked += batch;
        for (int i = next; i < end; ++i) {
            const std::uint8_t state = i <= kMaxVoiceCount ? runState[i] : std::uint8_t{NotRun};
            if (state == NotRun) continue;
            if (state == Silent) {
                table_->blockEnded(i, true);  // a voice that cannot run produces nothing: silent
                continue;
            }
            GroupConnector* output = lanes_[i].output;
            const int voiceOutputs = lanes_[i].outputs;
            // A voice walked whole reads the rows its schedule resolved: no pull through its output connector.
            const float* const* voiceOut = nullptr;
            if (together) {
                if (walkedRowCounts[root] == static_cast<std::size_t>(voiceOutputs)) voiceOut = walkedRows[root];
                ++root;
            } else {
                const BlockSchedule* schedule = output->getBlockSchedule();
                if (schedule && schedule->holdsBlock(timeSamples, version) &&
                    schedule->rootSampleRowCount() == static_cast<std::size_t>(voiceOutputs))
                    voiceOut = schedule->rootSampleRows();
            }
            const bool pulled = voiceOut == nullptr;
            if (pulled) {
                output->pullInputs(timeSamples);
                voiceOut = output->getSampleInputs();
            }
            const int summed = std::min(outputCount, voiceOutputs);
            for (int k = 0; k < summed; ++k) {
                if (k >= kMaxOutputsSummed) {
                    addRowsInto(outputs[k], &voiceOut[k], 1, frames);
                    continue;
                }
                rows[k][rowCounts[k]++] = voiceOut[k];
            }
            // Only a released voice asks whether it fell silent: the activity row is read for it alone.
            if (table_->record(i).state == VoiceState::Released)
                table_->blockEnded(i, voiceOutputs <= outputCount || voiceOut[outputCount][frames - 1] == 0.0f);
            if (!pulled) continue;
            // Rows collected stay as they are until the mix buffers are cleared: those of a voice
            // whose output connector sums into its own rows are added before that.
            if (output->hasSummedInputs()) {
                for (int k = 0; k < summed && k < kMaxOutputsSummed; ++k) sumRows(k);
            }
            output->clearMixBuffers();
        }
        for (int k = 0; k < outputCount && k < kMaxOutputsSummed; ++k) sumRows(k);
        next = end;
    }
}

void PolyphonicGizmol::readFinished() {
    // Parameter links inside voice 0 are read after the adapter made its
    // clones: when voice 0 now reads differently, the clones are made again.
    if (voices_.size() > 1 && voices_.front().group &&
        PolyphonicVoiceCloner::textOf(*voices_.front().module) != cloneSource_)
        rebuildVoices();
}

void PolyphonicGizmol::layoutLoaded() {
    for (const Voice& voice : voices_) voice.module->layoutLoaded();
    readFinished();
}

void PolyphonicGizmol::prepareToSave() {
    Gizmol::prepareToSave();
    if (Gizmol* voice = getVoiceZero()) voice->prepareToSave();
}

void PolyphonicGizmol::resetState() {
    for (const Voice& voice : voices_) voice.module->resetState();
}

void PolyphonicGizmol::clearOutputs() {
    Gizmol::clearOutputs();
    for (const Voice& voice : voices_) voice.module->clearOutputs();
}

void PolyphonicGizmol::setParentGroup(GizmolGroup* group) {
    Gizmol::setParentGroup(group);
    for (const Voice& voice : voices_) voice.module->setParentGroup(group);
}

// ---------------------------------------------------------------------------
// Passed to voice 0

Geometry PolyphonicGizmol::getGeometry(std::size_t index) const {
    const Gizmol* voice = getVoiceZero();
    return voice ? voice->getGeometry(index) : Gizmol::getGeometry(index);
}

void PolyphonicGizmol::setGeometry(const Geometry& rect, std::size_t index) {
    if (Gizmol* voice = getVoiceZero()) voice->setGeometry(rect, index);
    Gizmol::setGeometry(rect, index);
}

void PolyphonicGizmol::addGeometry(const Geometry& rect) {
    if (Gizmol* voice = getVoiceZero()) voice->addGeometry(rect);
    Gizmol::addGeometry(rect);
}

const std::vector<Geometry>& PolyphonicGizmol::getGeometries() const {
    const Gizmol* voice = getVoiceZero();
    return voice ? voice->getGeometries() : Gizmol::getGeometries();
}

void PolyphonicGizmol::setGeometries(const std::vector<Geometry>& geometries) {
    if (Gizmol* voice = getVoiceZero()) voice->setGeometries(geometries);
    Gizmol::setGeometries(geometries);
}

GuiKind PolyphonicGizmol::getGuiKind() const {
    const Gizmol* voice = getVoiceZero();
    return voice ? voice->getGuiKind() : Gizmol::getGuiKind();
}

void PolyphonicGizmol::setGuiRect(const Geometry& rect) {
    if (Gizmol* voice = getVoiceZero()) voice->setGuiRect(rect);
    Gizmol::setGuiRect(rect);
}

GizmolGUI* PolyphonicGizmol::getGuiWindow() const {
    const Gizmol* voice = getVoiceZero();
    return voice ? voice->getGuiWindow() : Gizmol::getGuiWindow();
}

void PolyphonicGizmol::setGui(std::unique_ptr<GizmolGUI> editor) {
    if (Gizmol* voice = getVoiceZero()) {
        voice->setGui(std::move(editor));
    } else {
        Gizmol::setGui(std::move(editor));
    }
}

void PolyphonicGizmol::showGui(bool show) {
    if (Gizmol* voice = getVoiceZero()) {
        voice->showGui(show);
    } else {
        Gizmol::showGui(show);
    }
}

bool PolyphonicGizmol::isModified() const {
    const Gizmol* voice = getVoiceZero();
    return voice ? voice->isModified() : Gizmol::isModified();
}

void PolyphonicGizmol::setModified(bool modified) {
    if (Gizmol* voice = getVoiceZero()) voice->setModified(modified);
    Gizmol::setModified(modified);
}

bool PolyphonicGizmol::hasCapability(std::uint32_t mask) const {
    const Gizmol* voice = getVoiceZero();
    return voice ? voice->hasCapability(mask) : Gizmol::hasCapability(mask);
}

void PolyphonicGizmol::setCustomData(const std::string& name, const std::string& value) {
    if (Gizmol* voice = getVoiceZero()) {
        voice->setCustomData(name, value);
    } else {
        Gizmol::setCustomData(name, value);
    }
}

bool PolyphonicGizmol::getCustomData(const std::string& name, std::string& value) const {
    const Gizmol* voice = getVoiceZero();
    return voice ? voice->getCustomData(name, value) : Gizmol::getCustomData(name, value);
}

std::vector<std::string> PolyphonicGizmol::getCustomDataNames() const {
    const Gizmol* voice = getVoiceZero();
    return voice ? voice->getCustomDataNames() : Gizmol::getCustomDataNames();
}

// ---------------------------------------------------------------------------
// Parameter source

const std::string& PolyphonicGizmol::getName() const {
    const Gizmol* voice = getVoiceZero();
    return voice ? voice->getName() : Gizmol::getName();
}

void PolyphonicGizmol::setName(const std::string& name) {
    if (Gizmol* voice = getVoiceZero()) {
        voice->setName(name);
    } else {
        Gizmol::setName(name);
    }
}

std::string PolyphonicGizmol::getValueText(const Parameter& parameter) const {
    const Gizmol* voice = getVoiceZero();
    if (!voice || parameter.getOwner() == this) return Gizmol::getValueText(parameter);
    return voice->getValueText(parameter);
}

bool PolyphonicGizmol::setParameter(int id, const Parameter& from) {
    Gizmol* voice = getVoiceZero();
    return id == -2 || !voice ? Gizmol::setParameter(id, from) : voice->setParameter(id, from);
}

bool PolyphonicGizmol::setParameterBool(int id, bool value) {
    Gizmol* voice = getVoiceZero();
    return id == -2 || !voice ? Gizmol::setParameterBool(id, value) : voice->setParameterBool(id, value);
}

bool PolyphonicGizmol::setParameterString(int id, const std::string& value) {
    Gizmol* voice = getVoiceZero();
    return id == -2 || !voice ? Gizmol::setParameterString(id, value) : voice->setParameterString(id, value);
}

bool PolyphonicGizmol::setParameterInt(int id, int value) {
    Gizmol* voice = getVoiceZero();
    return id == -2 || !voice ? Gizmol::setParameterInt(id, value) : voice->setParameterInt(id, value);
}

bool PolyphonicGizmol::setParameterFloat(int id, float value) {
    Gizmol* voice = getVoiceZero();
    return id == -2 || !voice ? Gizmol::setParameterFloat(id, value) : voice->setParameterFloat(id, value);
}

bool PolyphonicGizmol::setParameterEnabled(int id, bool enabled) {
    Gizmol* voice = getVoiceZero();
    return id == -2 || !voice ? Gizmol::setParameterEnabled(id, enabled) : voice->setParameterEnabled(id, enabled);
}

Parameter* PolyphonicGizmol::getParameter(int id) const {
    const Gizmol* voice = getVoiceZero();
    return id == -2 || !voice ? Gizmol::getParameter(id) : voice->getParameter(id);
}

void PolyphonicGizmol::addLink(int id, Parameter* target) {
    Gizmol* voice = getVoiceZero();
    if (id == -2 || !voice) {
        Gizmol::addLink(id, target);
    } else {
        voice->addLink(id, target);
    }
}

void PolyphonicGizmol::removeLink(int id, Parameter* target) {
    Gizmol* voice = getVoiceZero();
    if (id == -2 || !voice) {
        Gizmol::removeLink(id, target);
    } else {
        voice->removeLink(id, target);
    }
}

void PolyphonicGizmol::notifyParameterChanged(int id) {
    Gizmol* voice = getVoiceZero();
    if (id == -2 || !voice) {
        Gizmol::notifyParameterChanged(id);
    } else {
        voice->notifyParameterChanged(id);
    }
}

void PolyphonicGizmol::getLinkableParameters(std::vector<Parameter*>& out) {
    if (Gizmol* voice = getVoiceZero()) {
        std::vector<Parameter*> voiceParameters;
        voice->getLinkableParameters(voiceParameters);
        for (Parameter* p : voiceParameters)
            if (p->getId() != -2) out.push_back(p);
    }
    Gizmol::getLinkableParameters(out);
}

void PolyphonicGizmol::getExportableParameters(std::vector<Parameter*>& out) {
    if (Gizmol* voice = getVoiceZero()) {
        std::vector<Parameter*> voiceParameters;
        voice->getExportableParameters(voiceParameters);
        for (Parameter* p : voiceParameters)
            if (p->getId() != -2) out.push_back(p);
    }
    Gizmol::getExportableParameters(out);
}

void PolyphonicGizmol::getParameters(std::vector<Parameter*>& out) const {
    if (const Gizmol* voice = getVoiceZero()) {
        std::vector<Parameter*> voiceParameters;
        voice->getParameters(voiceParameters);
        for (Parameter* p : voiceParameters)
            if (p->getId() != -2) out.push_back(p);
    }
    Gizmol::getParameters(out);
}

void PolyphonicGizmol::getLinks(std::vector<ParameterLink>& out) const {
    if (const Gizmol* voice = getVoiceZero()) {
        const Parameter* mode = voice->getParameter(-2);
        std::vector<ParameterLink> voiceLinks;
        voice->getLinks(voiceLinks);
        for (const ParameterLink& link : voiceLinks)
            if (!mode || (link.source != mode && link.target != mode)) out.push_back(link);
    }
    Gizmol::getLinks(out);
}

}  // namespace sarnox
