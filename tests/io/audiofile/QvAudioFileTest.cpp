// Audio files held whole in memory: loading in chunks, guard frames, markers, progress, broken files and writing.
#include "io/audiofile/QvAudioFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestAudioFiles.h"

namespace sarnox {
namespace {

// Each test gets its own temporary folder, a notifier whose progress calls the tests inspect, and
// the standard output of its latest openAndLoad call.
class QvAudioFileTest : public ::testing::Test {
protected:
    /// Opens and loads the file quietly; answers what load answered, or -2 when it did not open.
    int openAndLoad(QvAudioFile& file) {
        testing::internal::CaptureStdout();
        // load runs only after OpenHeader succeeds; -2 lies outside the codes load gives in these
        // tests (0 loaded, 1 failed or cancelled, 2 too large), so a header failure stays
        // distinguishable.
        const int result = file.OpenHeader() ? file.load() : -2;
        // The captured log is kept for the tests that look for its rule, its messages or the
        // format name.
        logged = testing::internal::GetCapturedStdout();
        return result;
    }

    test::TempDir folder;
    test::RecordingNotifier notifier;
    std::string logged;
};

// 100000 frames: the chunk boundaries checked below are 32768, 65536 and 98304, and the size stays
// under the progress threshold.
TEST_F(QvAudioFileTest, MonoFileLoadsInChunksWithoutProgressAndIsMarkedAtBothEnds) {
    const std::string path = folder.file("mono.wav");
    test::writeRampFile(path, 100000);
    QvAudioFile file(path);
    ASSERT_EQ(openAndLoad(file), 0);

    // Loading reads the whole file into memory and leaves it closed, while frame and channel
    // counts stay available.
    EXPECT_FALSE(file.isOpen());
    // 100000 frames lies below the 196608-frame threshold tested further down, so no progress is
    // shown.
    EXPECT_TRUE(notifier.progressTitles.empty());
    EXPECT_EQ(file.frameCount(), 100000);
    EXPECT_EQ(file.channelCount(), 1);
    // A fresh load marks the first frame and the last one, 100000 - 1 = 99999.
    EXPECT_EQ(file.getMarkers(), (std::vector<int>{0, 99999}));
    // Each side of every chunk boundary (32768, 65536, 98304) and the end.
    const float* data = file.channelData(0);
    for (long frame : {0L, 32767L, 32768L, 65535L, 65536L, 98303L, 98304L, 99999L}) {
        EXPECT_FLOAT_EQ(data[frame], test::rampSample(frame, 0)) << frame;
    }
    // The channel buffer starts on a 16-byte boundary, which the next test checks for every
    // channel.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % 16, 0u);
    // The log opens with a rule of 79 dashes before the reading message.
    EXPECT_NE(logged.find(std::string(79, '-') + "\n"), std::string::npos);
    EXPECT_NE(logged.find("Reading wav file and putting it in RAM ... "), std::string::npos);
}

TEST_F(QvAudioFileTest, ChannelsAreDeinterleavedAlignedAndWrapIntoTheGuardFrames) {
    const std::string path = folder.file("three.wav");
    // Three interleaved channels of 40000 frames: frame 33000 of each channel comes from the
    // second 32768-frame chunk, so deinterleaving must carry across chunks.
    test::writeRampFile(path, 40000, 3);
    QvAudioFile file(path);
    ASSERT_EQ(openAndLoad(file), 0);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const float* data = file.channelData(c);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % 16, 0u);
        EXPECT_FLOAT_EQ(data[33000], test::rampSample(33000, c));
        // Past the last frame each channel repeats its first guardFrames samples, so reads running
        // a little beyond the end wrap to the start.
        for (int g = 0; g < QvAudioFile::guardFrames; ++g) EXPECT_EQ(data[40000 + g], data[g]);
    }
    // Channel indexes outside 0..channelCount-1, above or below, give nullptr rather than data.
    EXPECT_EQ(file.channelData(3), nullptr);
    EXPECT_EQ(file.channelData(-1), nullptr);
}

TEST_F(QvAudioFileTest, GuardFramesOfAFileShorterThanTheGuardWrapWithinTheFile) {
    const std::string path = folder.file("short.wav");
    // Three frames are fewer than the guard, so the guard repeats the file over and over: frame 3
    // + g holds sample g mod 3, giving 0.1, 0.2, 0.3, 0.1 ... in the first ten floats.
    test::writeAudioFile(path, {0.1f, 0.2f, 0.3f}, 1);
    QvAudioFile file(path);
    ASSERT_EQ(openAndLoad(file), 0);
    const float* data = file.channelData(0);
    const std::vector<float> expected = {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f};
    EXPECT_EQ(std::vector<float>(data, data + 10), expected);
    // The end marker sits at the last frame, 2, even here.
    EXPECT_EQ(file.getMarkers(), (std::vector<int>{0, 2}));
}

TEST_F(QvAudioFileTest, ProgressShowsFrom196608FramesOn) {
    // 196608 is six chunks of 32768: one frame less shows no progress, while exactly six chunks
    // shows it.
    for (long frames : {196607L, 196608L}) {
        SCOPED_TRACE(frames);
        const std::string path = folder.file("long" + std::to_string(frames) + ".wav");
        test::writeRampFile(path, frames);
        QvAudioFile file(path);
        notifier.progressTitles.clear();
        notifier.progressValues.clear();
        ASSERT_EQ(openAndLoad(file), 0);
        if (frames == 196607) {
            EXPECT_TRUE(notifier.progressTitles.empty());
            continue;
        }
        // Progress is titled once, names the file, takes the frame count as its maximum and
        // advances one 32768-frame chunk at a time.
        EXPECT_EQ(notifier.progressTitles, std::vector<std::string>{"Media Pool loading..."});
        EXPECT_EQ(notifier.progressTexts.back(), path);
        EXPECT_EQ(notifier.progressMaximums.back(), 196608);
        EXPECT_EQ(notifier.progressValues, (std::vector<int>{32768, 65536, 98304, 131072, 163840, 196608}));
    }
}

TEST_F(QvAudioFileTest, CancellingTheProgressGivesOneAndKeepsNothing) {
    const std::string path = folder.file("stereo.wav");
    test::writeRampFile(path, 200000, 2);
    // The notifier cancels at the value 65536: load stops after the second chunk, answers 1, keeps
    // no channel data and leaves the file closed.
    notifier.cancelProgressAt(65536);
    QvAudioFile file(path);
    EXPECT_EQ(openAndLoad(file), 1);
    EXPECT_EQ(notifier.progressValues, (std::vector<int>{32768, 65536}));
    EXPECT_EQ(file.channelData(0), nullptr);
    EXPECT_FALSE(file.isOpen());
}

TEST_F(QvAudioFileTest, AFileLargerThanTheLimitIsRefusedBeforeAllocating) {
    const std::string path = folder.file("big.wav");
    test::writeRampFile(path, 5000, 2);
    QvAudioFile file(path);
    file.setLoadByteLimit(2 * 5000 * sizeof(float));  // the guard frames do not fit
    // 40000 bytes would hold the 5000 stereo frames but not their guard frames, so load answers 2
    // before allocating and logs why.
    EXPECT_EQ(openAndLoad(file), 2);
    EXPECT_NE(logged.find("the file is too large to hold in memory"), std::string::npos);
    EXPECT_EQ(file.channelData(0), nullptr);
    EXPECT_TRUE(file.getMarkers().empty());
}

TEST_F(QvAudioFileTest, MarkersStaySortedUniqueInsideTheFileAndAtMostTwo) {
    const std::string path = folder.file("m.wav");
    test::writeRampFile(path, 100);
    QvAudioFile file(path);
    ASSERT_EQ(openAndLoad(file), 0);
    // The two end markers already exist, so a third is refused until one is removed.
    EXPECT_FALSE(file.addMarker(5));
    file.removeMarker(0);
    EXPECT_FALSE(file.addMarker(99));  // already the end marker
    // Frames outside 0..99 are refused; a new marker inside is kept in sorted order, as 2 before 5
    // shows below.
    EXPECT_FALSE(file.addMarker(-1));
    EXPECT_FALSE(file.addMarker(100));
    EXPECT_TRUE(file.addMarker(5));
    EXPECT_EQ(file.getMarkers(), (std::vector<int>{5, 99}));
    file.removeMarker(99);
    EXPECT_TRUE(file.addMarker(2));
    EXPECT_EQ(file.getMarkers(), (std::vector<int>{2, 5}));
}

TEST_F(QvAudioFileTest, WritesAndReadsBackInTheThreeDepths) {
    struct Case {
        int bits;
        int format;
        // What 1.5 reads back as: the 16- and 24-bit files clip it to their largest code,
        // 32767/32768 or 8388607/8388608, while the 32-bit file keeps it.
        float overFullScale;
    };
    const Case cases[] = {
        {16, 0x010002, 32767.0f / 32768.0f}, {24, 0x010003, 8388607.0f / 8388608.0f}, {32, 0x010006, 1.5f}};
    // Three stereo frames, interleaved: left 0.5, 1.5, -1.0 and right -0.25, -1.5, 0.0.
    const std::vector<float> frames = {0.5f, -0.25f, 1.5f, -1.5f, -1.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const std::string path = folder.file("take" + std::to_string(c.bits) + ".wav");
        QvAudioFile writer(path);
        ASSERT_TRUE(writer.openWrite(44100, c.bits, 2));
        EXPECT_EQ(writer.writeFrames(frames.data(), 3), 3);
        // Nothing appears at the target path until close, which is when the file shows up there.
        EXPECT_FALSE(std::filesystem::exists(path));
        writer.close();
        ASSERT_TRUE(std::filesystem::exists(path));

        QvAudioFile reader(path);
        ASSERT_EQ(openAndLoad(reader), 0);
        EXPECT_EQ(reader.fileInfo().format, c.format);
        EXPECT_EQ(reader.bitWidth(), c.bits);
        const float* left = reader.channelData(0);
        const float* right = reader.channelData(1);
        EXPECT_FLOAT_EQ(left[0], 0.5f);
        EXPECT_FLOAT_EQ(right[0], -0.25f);
        EXPECT_FLOAT_EQ(left[1], c.overFullScale);
        // -1.5 reads back as exactly -1.0 at 16 and 24 bits, while the 32-bit file keeps -1.5.
        EXPECT_FLOAT_EQ(right[1], c.bits == 32 ? -1.5f : -1.0f);
        EXPECT_FLOAT_EQ(left[2], -1.0f);
        EXPECT_NE(logged.find("WAVE"), std::string::npos) << logged;
    }
    // A folder that does not exist makes openWrite fail, and writeFrames on the unopened file
    // writes 0 frames.
    QvAudioFile nowhere(folder.file("absent/x.wav"));
    EXPECT_FALSE(nowhere.openWrite(44100, 16, 1));
    EXPECT_EQ(nowhere.writeFrames(frames.data(), 1), 0);
}

TEST_F(QvAudioFileTest, SixteenBitFullScaleReadsNearPlusAndMinusOne) {
    const std::string path = folder.file("full.wav");
    test::writeAudioFile(path, {1.0f, -1.0f}, 1, 0x010002);
    QvAudioFile file(path);
    ASSERT_EQ(openAndLoad(file), 0);
    // The tolerance lets +1.0 read back a step short of full scale, as the clipped 1.5 above reads
    // 32767/32768.
    EXPECT_NEAR(file.channelData(0)[0], 1.0f, 1e-4);
    EXPECT_NEAR(file.channelData(0)[1], -1.0f, 1e-4);
}

// --- Broken files ------------------------------------------------------------

/// A valid 16-bit mono WAV file of n frames, as bytes.
std::string wavBytes(const test::TempDir& folder, long frames) {
    // Each call rewrites source.wav in the same folder, then returns its bytes read whole.
    const std::string path = folder.file("source.wav");
    test::writeRampFile(path, frames);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(QvAudioFileTest, BrokenFilesAreRefusedAndNothingIsLoggedForAMissingOne) {
    const std::string wav = wavBytes(folder, 64);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"text.wav", "RIFF? no, only some words in a text file\n"},
        {"truncated-header.wav", wav.substr(0, 20)},
        {"header-only.wav", wav.substr(0, 44)},
        {"empty.wav", ""},
        {"garbage.aiff", std::string(300, '\xff')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        // The temporary stream is flushed and closed at the end of the statement, before the file
        // is opened.
        std::ofstream(path, std::ios::binary) << c.bytes;
        QvAudioFile file(path);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(file.OpenHeader());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("::OpenHeader() sf_open_read *" + path + "* failed with error : "), std::string::npos);
        EXPECT_FALSE(file.isOpen());
        // load after a failed OpenHeader answers 1.
        EXPECT_EQ(file.load(), 1);
    }
    const std::string pipe = folder.file("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A named pipe and a folder both exist but are refused as not regular files.
    for (const std::string& path : {pipe, folder.path().string()}) {
        QvAudioFile file(path);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(file.OpenHeader()) << path;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("failed with error : not a regular file"),
                  std::string::npos);
    }
    QvAudioFile missing(folder.file("missing.wav"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(missing.OpenHeader());
    // A file that is not there fails quietly: the log stays empty.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A FLAC file of nothing but its stream header, which claims the frames given.
std::string flacHeaderOnly(std::uint64_t frames, int channels) {
    std::string bytes = "fLaC";
    bytes += std::string("\x80\x00\x00\x22", 4);  // the last block: stream information, 34 bytes
    bytes += std::string("\x10\x00\x10\x00", 4);  // blocks of 4096 frames
    bytes += std::string(6, '\0');                   // frame sizes unknown
    // frames is OR'd into the bits below the field shifted by 36, so counts up to 2^36 - 1 stay
    // clear of the other fields.
    const std::uint64_t packed = (std::uint64_t{44100} << 44) | (std::uint64_t(channels - 1) << 41) |
                                 (std::uint64_t{15} << 36) | frames;
    // The 64-bit field goes out most significant byte first.
    for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((packed >> shift) & 0xff);
    bytes += std::string(16, '\0');  // no checksum
    return bytes;
}

TEST_F(QvAudioFileTest, AHeaderClaimingMoreFramesThanTheFileCanHoldIsRefusedBeforeAnyAllocation) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"claims-2^28.flac", flacHeaderOnly(std::uint64_t{1} << 28, 1)},
        {"claims-2^29-of-8.flac", flacHeaderOnly(std::uint64_t{1} << 29, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 4 + 4 + 4 + 6 + 8 + 16 = 42 bytes: a header with no audio after it.
        ASSERT_EQ(c.bytes.size(), 42u);
        const std::string path = folder.file(c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        QvAudioFile file(path);
        // A 64 MiB byte limit; the refusal checked below comes from OpenHeader's frame-count
        // check, so it happens before any load.
        file.setLoadByteLimit(std::uint64_t{64} << 20);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(file.OpenHeader());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("failed with error : the header claims more frames than the file holds"), std::string::npos)
            << out;
        // The refused file cannot be loaded afterwards and holds no channel data.
        EXPECT_EQ(file.load(), 1);
        EXPECT_EQ(file.channelData(0), nullptr);
    }
    // What a file of that size may claim: its size over the frame size, or a ceiling per byte when coded
    EXPECT_EQ(maxFramesForFileSize(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 4044), 1011);
    // 80 bytes of mono doubles give 80 / 8 = 10 frames, as 4044 / (2 channels x 2 bytes) = 1011
    // above: no header size is taken off.
    EXPECT_EQ(maxFramesForFileSize(SF_FORMAT_AIFF | SF_FORMAT_DOUBLE, 1, 80), 10);
    // Compressed and coded formats have no fixed frame size, so each byte of the file may claim
    // codedFramesPerByte frames.
    EXPECT_EQ(maxFramesForFileSize(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 42), 42 * codedFramesPerByte);
    EXPECT_EQ(maxFramesForFileSize(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 10), 10 * codedFramesPerByte);
    // No channels gives 0 frames rather than a division by zero.
    EXPECT_EQ(maxFramesForFileSize(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 4044), 0);
}

TEST_F(QvAudioFileTest, AFileShorterThanItsHeaderSaysEndsInSilence) {
    // FLAC keeps the frame count in its header: cutting the file leaves the count standing.
    const std::string whole = folder.file("whole.flac");
    std::vector<float> samples(100000, 0.5f);
    test::writeAudioFile(whole, samples, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const auto size = std::filesystem::file_size(whole);
    // With half the bytes removed, the header still says 100000 frames.
    std::filesystem::resize_file(whole, size / 2);
    QvAudioFile file(whole);
    ASSERT_EQ(openAndLoad(file), 0);
    // frameCount keeps the header's count even though the file cannot supply it.
    ASSERT_EQ(file.frameCount(), 100000);
    const std::vector<int>& markers = file.getMarkers();
    ASSERT_EQ(markers.size(), 2u);
    // The end marker moves back from 99999 to where the readable audio ends.
    EXPECT_LT(markers[1], 99999);
    const float* data = file.channelData(0);
    EXPECT_FLOAT_EQ(data[0], 0.5f);
    // Every frame after the end marker is zero-filled silence.
    for (long frame = markers[1] + 1; frame < 100000; ++frame) ASSERT_EQ(data[frame], 0.0f) << frame;
    // The guard frames still copy the file's start, not its silent tail.
    for (int g = 0; g < QvAudioFile::guardFrames; ++g) EXPECT_EQ(data[100000 + g], data[g]);
}

}  // namespace
}  // namespace sarnox
