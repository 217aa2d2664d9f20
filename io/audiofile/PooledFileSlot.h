// One pooled-file choice of a module: the file the processing side plays, the one chosen and not yet taken.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace sarnox {

class Gizmol;
class QvAudioFile;

/// The hand-over of a pooled file from the GUI thread, where a choice is
/// evaluated, to the processing thread, which plays it.
///
/// choose() looks the chosen text up in the media pool, takes a use on the
/// file and puts it in the pending slot (an atomic pointer, written with
/// release order); takePending(), at the start of a block, swaps the slot
/// empty (acquire order) and makes the file current. A file replaced in the
/// slot before the processing side took it loses its use on the GUI thread at
/// once; the current file replaced by a taken one is released through
/// MediaPool::postRelease. Each file the slot holds (pending or current) keeps
/// one use, so the pool never unloads it; the destructor gives both back.
///
/// Threads: choose, the choice helpers and the destructor on the GUI thread;
/// takePending and current on the processing thread; fileOk and pending on any.
class PooledFileSlot {
public:
    /// The choice that names no file: eight blanks, then "None".
    static const char* const kNone;

    PooledFileSlot() = default;
    /// Gives back the uses of the current and the pending file. GUI thread; takes no lock.
    ~PooledFileSlot();
    PooledFileSlot(const PooledFileSlot&) = delete;
    PooledFileSlot& operator=(const PooledFileSlot&) = delete;

    /// Evaluates a choice: the text as a short name of the pool (or as a path).
    /// Found: the file waits in the pending slot with a use taken, and the
    /// file-ok flag is set; the answer is true. Not found: the file-ok flag is
    /// cleared, nothing else changes. GUI thread; takes no lock; allocates.
    bool choose(const std::string& text);

    /// Takes the pending file when one waits: the current file's use is posted
    /// back and the pending file becomes current. True when a file was taken.
    /// Processing thread only; does not allocate.
    bool takePending();

    /// The file the processing side plays, or null. Processing thread (the GUI
    /// thread while no block runs); lock-free.
    QvAudioFile* current() const { return current_; }

    /// Whether the last evaluation found a pooled file. Any thread; lock-free.
    bool fileOk() const { return fileOk_.load(std::memory_order_acquire); }

    /// The file waiting to be taken, or null. Any thread; lock-free.
    QvAudioFile* pending() const { return pending_.load(std::memory_order_acquire); }

    /// The choices of a new file parameter: kNone, then the short name of every
    /// pooled path in the pool's order. GUI thread; takes no lock; allocates.
    static std::vector<std::string> poolChoices();

    /// Follows a pool load (loaded) or unload: adds or removes the short name
    /// among the parameter's choices, tells an open editor, then notifies the
    /// parameter so the module evaluates it again. GUI thread; takes the engine lock.
    static void followPool(Gizmol& module, int parameterId, const std::string& shortName, bool loaded);

private:
    std::atomic<QvAudioFile*> pending_{nullptr};
    QvAudioFile* current_ = nullptr;
    std::atomic<bool> fileOk_{false};
};

}  // namespace sarnox
