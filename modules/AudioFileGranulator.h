// The audio file granulator: a pooled audio file played as an endless stream of overlapping grains.
#pragma once

#include <string>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/GuiHandOver.h"
#include "io/mediapool/MediaPoolUser.h"
#include "modules/GrainEngine.h"

namespace sarnox {

class QvAudioFile;

/// "com.sarnox.AudioFileGranulator": the two-voice grain engine over the
/// pooled file chosen in "Wave File"; output 0 plays its channel 0, output 1
/// its channel 1 (channel 0 again for a mono file). No file: silence.
///
/// The file is taken on the GUI thread under the engine lock, together with
/// its frame count and the restarted grain cycle, so the processing thread
/// always reads a file with the counts that belong to it. The module holds one
/// use of its file in the pool while it plays it.
class AudioFileGranulator : public Gizmol, public MediaPoolUser {
public:
    enum ParameterId {
        WaveFileParameter = 0,
        MediaPoolShortcutParameter,
        MinStaticLengthParameter,
        MaxStaticLengthParameter,
        ZeroPercentParameter,
        MinPitchParameter,
        MaxPitchParameter,
        ChangePitchParameter,
        Stretch1Parameter,
        Stretch2Parameter,
        FadeParameter
    };

    /// Largest fade, the size of the fade table.
    static constexpr int kMaxFade = 4000;
    /// The choice that stands for no file.
    static const char* const kNoFile;

    /// Type id, name prefix, 2 outputs, the parameters, the choices of the
    /// pooled files; registers with the pool. GUI thread; takes the engine lock.
    AudioFileGranulator();
    /// Lets go of its file and leaves the pool's users. GUI thread; takes the engine lock.
    ~AudioFileGranulator() override;

    /// Allocates the channels and the fade table, applies the parameters.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// "Wave File" (and -1): takes the chosen pooled file and restarts the
    /// grain cycle; "Fade" (and -1): new fade table. On the processing thread
    /// both wait for the GUI thread. GUI thread; takes the engine lock.
    void parameterChanged(int id) override;

    /// One block of grains. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// Keeps the choices current; re-takes the file when the chosen name comes
    /// or goes. GUI thread; takes the engine lock.
    void fileLoaded(const std::string& path, const std::string& shortName) override;
    void fileUnloaded(const std::string& path, const std::string& shortName) override;

    /// For tests. GUI thread, or the processing thread between blocks.
    const GrainEngine<false>& engine() const { return engine_; }
    const float* fadeTable() const { return fade_.data(); }
    int fadeLength() const { return fadeLength_; }
    const QvAudioFile* file() const { return file_; }

private:
    void takeFile();
    void releaseFile();

    std::vector<float> fade_;
    int fadeLength_ = kMaxFade;
    QvAudioFile* file_ = nullptr;
    std::string filePath_;
    const float* left_ = nullptr;
    const float* right_ = nullptr;
    int frames_ = 0;
    GrainEngine<false> engine_;
    GuiHandOver handOver_{*this};
};

}  // namespace sarnox
