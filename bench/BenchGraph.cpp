// The benchmarks' graph of modules built in code.
#include "BenchGraph.h"

#include "engine/EngineLock.h"

namespace sarnox::bench {

BenchGraph::~BenchGraph() {
    // The whole unlinking runs under one engine lock.
    EngineLockGuard guard;
    // Links are undone in reverse of the order they were made.
    for (auto it = links_.rbegin(); it != links_.rend(); ++it) {
        // Modules are found by id; one not found is skipped on its side of the link.
        Gizmol* listener = findGizmolById(it->listenerId);
        Gizmol* producer = findGizmolById(it->producerId);
        if (listener) {
            listener->removeInputLink(*it);
            listener->inputUnlinked(it->listenerChannel);
        }
        if (producer) producer->outputUnlinked(it->producerChannel);
    }
    // Links go first, then the modules are destroyed with the vector that owns them.
    links_.clear();
    modules_.clear();
}

bool BenchGraph::adopt(std::unique_ptr<Gizmol> module) {
    // init runs outside the lock; a module that fails is destroyed with the parameter and the
    // graph stays unchanged.
    if (!module->init()) return false;
    EngineLockGuard guard;
    modules_.push_back(std::move(module));
    return true;
}

void BenchGraph::link(Gizmol& producer, std::uint16_t outputChannel, Gizmol& listener, std::uint16_t inputChannel) {
    LinkDescription description(producer.getId(), outputChannel, listener.getId(), inputChannel);
    EngineLockGuard guard;
    // Input link first, then both ends told, then the link recorded for the destructor.
    listener.addInputLink(&producer, description);
    listener.inputLinked(inputChannel);
    producer.outputLinked(outputChannel);
    links_.push_back(description);
}

}  // namespace sarnox::bench
