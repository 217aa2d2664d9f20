// What layout files need of a polyphony adapter: its voice 0, voice count and voice settings, and how to make one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace sarnox {

class Gizmol;

/// The side of a polyphony adapter that XMLSerializer writes and reads. The
/// adapter module (a Gizmol) also derives from this interface; the serializer
/// recognises an adapter by it and writes a `PolyphonyAdapter` element around
/// voice 0 instead of a `Gizmol` element. The other voices are never written:
/// the adapter rebuilds them from voice 0.
///
/// Reading needs a way to make an adapter around a voice 0 just read: the
/// adapter's code installs it with installMaker. Without a maker, a
/// `PolyphonyAdapter` element yields its voice 0 as a plain member (with a
/// diagnostic line), so nothing inside it is lost.
class PolyphonyAdapterXml {
public:
    /// How the adapter shares out notes among its voices. The numbers are
    /// those written in layouts.
    struct Settings {
        int noteProtection = 2;    ///< 0 None, 1 All, 2 Lowest, 3 Highest
        int stealingPriority = 1;  ///< 0 Arbitrary, 1 Quietest, 2 Closest to new, 3 Oldest, 4 Newest
        bool retrigger = false;    ///< single-voice retrigger mode
    };

    /// Highest note protection and stealing priority a layout may give.
    static constexpr int kMaxNoteProtection = 3;
    static constexpr int kMaxStealingPriority = 4;
    /// The voice counts a layout may give (the `polyphony` attribute).
    static constexpr std::uint32_t kMinPolyphony = 1;
    static constexpr std::uint32_t kMaxPolyphony = 50;

    virtual ~PolyphonyAdapterXml() = default;

    /// The number of voices besides voice 0 (the `polyphony` attribute). GUI thread; takes no lock.
    virtual std::uint32_t getVoiceCount() const = 0;

    /// Voice 0, the module the other voices are cloned from (a group as a
    /// rule); null when the adapter has none. GUI thread; takes no lock.
    virtual Gizmol* getVoiceZero() const = 0;

    /// The note settings. GUI thread; takes no lock.
    virtual Settings getPolyphonySettings() const = 0;

    /// Applies note settings read from a layout (values already checked
    /// against the ranges above). GUI thread; takes the engine lock.
    virtual void setPolyphonySettings(const Settings& settings) = 0;

    /// The read that made the adapter is over: the parameter links inside
    /// voice 0, which a layout or selection holds after the adapter, are made
    /// now, and the adapter brings the other voices up to date with voice 0.
    /// The base does nothing. GUI thread; takes the engine lock.
    virtual void readFinished() {}

    /// Makes an adapter module around voice 0 with that many voices besides
    /// it, not yet initialised. On success the adapter takes voice 0 over
    /// (voiceZero is left empty); null, with voiceZero untouched, when it
    /// cannot. The module must derive from PolyphonyAdapterXml.
    using Maker = std::function<std::unique_ptr<Gizmol>(std::unique_ptr<Gizmol>& voiceZero, std::uint32_t polyphony)>;

    /// Installs the maker the layout reader uses (an empty one removes it).
    /// GUI thread; takes no lock.
    static void installMaker(Maker maker);

    /// The installed maker (empty when none). GUI thread; takes no lock.
    static const Maker& maker();
};

}  // namespace sarnox
