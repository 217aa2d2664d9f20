// The audio monitor: a sink that tracks its input's extremes and denormals and keeps a short activity log.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/ClockListener.h"
#include "engine/Gizmol.h"
#include "engine/GuiIdleListener.h"
#include "engine/SpscRing.h"

namespace sarnox {

/// "com.sarnox.AudioMonitor": one sample input, no outputs. At every clock
/// tick it pulls its input, keeps the running minimum and maximum (both start
/// at 0) and notices denormal samples. Every block whose start time is a
/// multiple of 4096 adds a log line ("00008192  0.25": the time in eight
/// digits, the block's first sample); every tenth line publishes the log in
/// "Audio Activity", and the line after that starts a new log with the
/// summary ("Min:    -0.5 Max:        1"). "Freeze" keeps the log and the
/// published text as they are; the extremes are tracked on.
///
/// The processing side only counts and compares: it hands the numbers of
/// each log event to the GUI thread through a lock-free ring, and the texts
/// are built and "Audio Activity" written at GUI idle (the monitor is a
/// GuiIdleListener from init on). A ring the GUI does not drain in time drops
/// events and counts them.
class AudioMonitor : public Gizmol, public ClockListener, public GuiIdleListener {
public:
    enum ParameterId { FreezeParameter = 0, AudioActivityParameter = 1 };
    /// Log lines between two publications of the log.
    static constexpr int linesPerLog = 10;
    /// A log line is due when the block's start time is a multiple of this.
    static constexpr std::int64_t samplesPerLine = 4096;

    /// Type id, name prefix, 1 sample input, "Freeze" and "Audio Activity".
    /// GUI thread; takes the engine lock.
    AudioMonitor();

    /// Leaves the clock and the GUI idle broadcast. GUI thread; takes the engine lock.
    ~AudioMonitor() override;

    /// Allocates the channels, applies the parameters, starts the log with a
    /// zero summary, zeroes the extremes and the line count, and joins the
    /// clock and the GUI idle broadcast. GUI thread; takes the engine lock.
    bool init() override;
    /// Its tick pulls its inputs into its own rows. GUI thread; takes no lock.
    bool writesOwnSampleInputs() const override { return true; }

    /// Pulls the input and hands the block's log events to the GUI thread.
    /// Nothing while the module is inactive. Processing thread only; does not allocate.
    void tick(std::int64_t timeSamples) override;

    /// Builds the log from the events handed over and publishes it in "Audio
    /// Activity" when ten lines are in. GUI thread; takes the engine lock (to write the text).
    void onGuiIdle() override;

    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The summary of the extremes seen so far, as a reset log starts.
    /// GUI thread; takes no lock.
    std::string getSummaryText() const;
    /// The log as built so far. GUI thread; takes no lock.
    const std::string& getLogText() const { return log_; }
    /// Log events the ring had to drop. Any thread; lock-free.
    std::uint64_t droppedEvents() const { return events_.droppedCount(); }

    /// The running extremes and the denormal flag of a monitor.
    struct Extremes {
        float minimum = 0.0f;
        float maximum = 0.0f;
        bool denormal = false;
    };
    /// Widens the extremes by a block of samples and raises the flag for a
    /// denormal sample (exponent field 0, mantissa not 0); true when anything
    /// changed. NaN samples are passed over. Any thread; lock-free.
    static bool scanBlock(const float* samples, int frames, Extremes& extremes);

    /// The summary text of the given extremes: "Min:", a blank when the minimum
    /// is above 0, the minimum in eight columns, " Max:", a blank when the
    /// maximum is 0 or more, the maximum in eight columns, " DENORM FOUND!"
    /// when denormals were seen, and two line ends. Any thread; allocates.
    static std::string summaryText(float minimum, float maximum, bool denormal);
    /// A log line: the time in eight digits (zero padded, longer ones whole), a
    /// blank, another when the sample is above 0, the sample, a line end.
    /// Any thread; allocates.
    static std::string lineText(std::int64_t timeSamples, float firstSample);

private:
    /// One log event handed from the processing thread to the GUI thread.
    struct Event {
        enum Kind : std::int32_t { Restart, Line } kind;
        bool publish;             // Line: the log is complete, publish it
        bool denormal;            // Restart: the summary's denormal note
        float value;              // Line: the first sample; Restart: the minimum
        float maximum;            // Restart
        std::int64_t timeSamples;  // Line
    };

    void registerListeners();

    Parameter* freeze_ = nullptr;
    // Processing side.
    Extremes extremes_;
    int lineCount_ = 0;
    SpscRing<Event, 64> events_;
    // The extremes for the GUI's summary.
    std::atomic<float> shownMinimum_{0.0f};
    std::atomic<float> shownMaximum_{0.0f};
    std::atomic<bool> shownDenormal_{false};
    // GUI side.
    std::string log_;
    bool listening_ = false;
};

}  // namespace sarnox
