// A graph of modules built in code for the benchmarks: owns the modules and links them as a group does.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/LinkDescription.h"

namespace sarnox::bench {

/// Owns modules and records links at both ends the way a group records them
/// (the listener's input link, then the counts at both ends), every edit under
/// the engine lock. Stands in for the root group until layouts can be loaded.
class BenchGraph {
public:
    BenchGraph() = default;
    ~BenchGraph();
    BenchGraph(const BenchGraph&) = delete;
    BenchGraph& operator=(const BenchGraph&) = delete;

    /// Makes a module, runs its init() and keeps it; null when init() fails.
    /// GUI thread; takes the engine lock.
    template <typename Module, typename... Args>
    Module* add(Args&&... args) {
        auto module = std::make_unique<Module>(std::forward<Args>(args)...);
        Module* made = module.get();
        return adopt(std::move(module)) ? made : nullptr;
    }

    /// Keeps a module made elsewhere after running its init(); false when init() fails.
    /// GUI thread; takes the engine lock.
    bool adopt(std::unique_ptr<Gizmol> module);

    /// Links a producer's output channel to a listener's input channel.
    /// GUI thread; takes the engine lock.
    void link(Gizmol& producer, std::uint16_t outputChannel, Gizmol& listener, std::uint16_t inputChannel);

    /// The modules, in the order added. GUI thread; takes no lock.
    const std::vector<std::unique_ptr<Gizmol>>& modules() const { return modules_; }

private:
    std::vector<std::unique_ptr<Gizmol>> modules_;
    std::vector<LinkDescription> links_;
};

}  // namespace sarnox::bench
