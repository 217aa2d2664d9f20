// SlaveCom, what the slave device drives of its link to a host program.
#pragma once

namespace sarnox {

/// The link between a slave device and the host program that uses Gizmol as
/// its audio engine. While started, the link's own thread runs the engine's
/// blocks through the slave device. GUI thread only.
class SlaveCom {
public:
    virtual ~SlaveCom() = default;

    /// Starts the link's thread. False when the link cannot run (no usable
    /// library, no semaphores, no thread); the link has logged why.
    /// GUI thread; takes no lock.
    virtual bool start() = 0;

    /// Ends the link's thread and waits for it; true. Returns only when no block
    /// of the link runs any more. GUI thread (never the link's thread).
    virtual bool stop() = 0;

    /// Nothing to do between blocks; true. GUI thread; takes no lock.
    virtual bool idle() { return true; }
};

}  // namespace sarnox
