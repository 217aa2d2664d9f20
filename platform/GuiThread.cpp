// Which thread is the GUI thread.
#include "platform/GuiThread.h"

#include <atomic>
#include <thread>

namespace sarnox {

namespace {
// A default-constructed id marks no thread, since it compares unequal to every running thread's
// id.
std::atomic<std::thread::id> guiThread{std::thread::id()};
}

void GuiThread::markCurrent() { guiThread.store(std::this_thread::get_id(), std::memory_order_release); }

void GuiThread::clearMark() { guiThread.store(std::thread::id(), std::memory_order_release); }

bool GuiThread::isCurrent() {
    // Acquire pairs with the release stores in markCurrent() and clearMark().
    const std::thread::id marked = guiThread.load(std::memory_order_acquire);
    return marked != std::thread::id() && marked == std::this_thread::get_id();
}

}  // namespace sarnox
