// Which thread is the GUI thread: marked once at start-up, asked by code that plug-ins and devices call from anywhere.
#pragma once

namespace sarnox {

/// The program's GUI thread. The application marks its main thread at
/// start-up; until then no thread counts as the GUI thread.
class GuiThread {
public:
    /// Marks the calling thread as the GUI thread (start-up; tests mark
    /// theirs). Any thread; lock-free.
    static void markCurrent();

    /// Forgets the mark (tests). Any thread; lock-free.
    static void clearMark();

    /// True when the calling thread is the marked GUI thread. Any thread; lock-free.
    static bool isCurrent();
};

}  // namespace sarnox
