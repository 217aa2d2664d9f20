// The process-wide server that runs posted operations.
#pragma once

#include <memory>

#include "engine/Operation.h"
#include "engine/Singleton.h"

namespace sarnox {

/// Runs the operations posted to it. Every operation runs at once, on the
/// posting thread (the GUI thread), and the server deletes it afterwards: the
/// poster keeps no reference to it. Nothing is ever held back, so the queue
/// stays empty.
class MessageServer : public Singleton<MessageServer> {
public:
    /// Runs the operation at once, deletes it and answers its result (false
    /// for none). GUI thread; takes no lock.
    bool post(std::unique_ptr<Operation> operation);

    /// Empties the queue of held-back operations (called once at exit); since
    /// every operation runs when posted, there is never one to drop.
    /// GUI thread; takes no lock.
    void clearQueue() {}

private:
    friend class Singleton<MessageServer>;
    MessageServer() = default;
};

}  // namespace sarnox
