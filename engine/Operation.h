// A request posted to the message server and run there.
#pragma once

namespace sarnox {

/// One request, posted to the MessageServer, which runs it and then deletes it.
class Operation {
public:
    virtual ~Operation() = default;

    /// Carries the request out; answers whether it took effect. GUI thread; takes no lock.
    virtual bool execute() = 0;
};

}  // namespace sarnox
