// The pooled-file hand-over between the GUI thread and the processing thread, and the choice helpers.
#include "io/audiofile/PooledFileSlot.h"

#include "engine/Gizmol.h"
#include "engine/GizmolGUI.h"
#include "engine/Parameter.h"
#include "io/audiofile/QvAudioFile.h"
#include "io/mediapool/MediaPool.h"

namespace sarnox {

const char* const PooledFileSlot::kNone = "        None";

PooledFileSlot::~PooledFileSlot() {
    // Released by pointer: after the pool was emptied at shut-down the files
    // are gone, and the pool then simply finds neither pointer.
    MediaPool& pool = MediaPool::instance();
    // Releases posted earlier are applied first. The second call below then applies the two
    // releases this destructor posts, so neither waits for a later pass.
    pool.applyPostedReleases();
    if (QvAudioFile* waiting = pending_.exchange(nullptr, std::memory_order_acq_rel)) pool.postRelease(waiting);
    if (current_) pool.postRelease(current_);
    current_ = nullptr;
    pool.applyPostedReleases();
}

bool PooledFileSlot::choose(const std::string& text) {
    MediaPool& pool = MediaPool::instance();
    QvAudioFile* file = pool.audioFile(pool.pathForName(text));
    // A name the pool does not hold only clears the file-ok flag. The pending and current files
    // stay where they are.
    if (!file) {
        fileOk_.store(false, std::memory_order_release);
        return false;
    }
    // The use is taken before the exchange, so the file already holds a use from the moment the
    // processing thread can see it. A file that was still pending is displaced and loses its use
    // here at once.
    pool.incrementUseCount(file->getPath());
    if (QvAudioFile* replaced = pending_.exchange(file, std::memory_order_acq_rel))
        pool.decrementUseCount(replaced->getPath());
    fileOk_.store(true, std::memory_order_release);
    return true;
}

bool PooledFileSlot::takePending() {
    // A relaxed load keeps the common empty case to a plain read; the exchange then claims the
    // file and checks for null again.
    if (!pending_.load(std::memory_order_relaxed)) return false;
    QvAudioFile* taken = pending_.exchange(nullptr, std::memory_order_acq_rel);
    if (!taken) return false;
    if (current_) MediaPool::instance().postRelease(current_);
    current_ = taken;
    return true;
}

std::vector<std::string> PooledFileSlot::poolChoices() {
    MediaPool& pool = MediaPool::instance();
    // kNone always comes first, ahead of every pooled short name.
    std::vector<std::string> choices{kNone};
    for (const std::string& path : pool.loadedPaths()) choices.push_back(pool.shortName(path));
    return choices;
}

void PooledFileSlot::followPool(Gizmol& module, int parameterId, const std::string& shortName, bool loaded) {
    if (Parameter* parameter = module.getParameter(parameterId)) {
        if (loaded) parameter->addChoice(shortName);
        else parameter->removeChoice(shortName);
    }
    if (GizmolGUI* editor = module.getGuiWindow()) {
        if (loaded) editor->appendChoice(parameterId, shortName);
        else editor->removeChoice(parameterId, shortName);
    }
    module.notifyParameterChanged(parameterId);
}

}  // namespace sarnox
