// Opening audio files for streaming: header, buffer size, bit widths, failures, and writing WAV files.
#include "io/audiofile/AudioFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "io/audiofile/AudioFileException.h"
#include "io/audiofile/SampleBuffer.h"
#include "io/audiofile/SampleFormat.h"
#include "support/TempDir.h"
#include "support/TestAudioFiles.h"

namespace sarnox {
namespace {

/// The smallest streamed file: reads, writes and seeks straight through the library.
class DirectAudioFile : public AudioFile {
public:
    DirectAudioFile(const std::string& path, int bufferFrames) : AudioFile(path, bufferFrames) {}
    DirectAudioFile(const std::string& path, int rate, int bits, int channels, int bufferSize)
        : AudioFile(path, rate, bits, channels, bufferSize) {}
    // Returns no buffer, because this subclass reads and writes straight through the library.
    SampleBuffer* getBuffer(int) override { return nullptr; }
    void write(const float* samples, int count) override { writeSamples(samples, count); }
    // Turns a sample offset into a frame by dividing by the channel count. For example, offset 20
    // in a stereo file is frame 10.
    void seek(int sampleOffset) override { seekFrame(sampleOffset / fileInfo().channels); }
    // Makes the protected readSamples callable from the tests and returns the count it reports.
    std::int64_t read(float* samples, std::int64_t count) { return readSamples(samples, count); }
};

// Splits on '\n' and keeps only complete lines. Text after the last newline is dropped, and an
// empty string gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        result.push_back(text.substr(start, end - start));
    }
    return result;
}

// OpenHeader prints the header to stdout, so the output is captured around the call and returned.
std::string openAndCaptureHeader(DirectAudioFile& file) {
    testing::internal::CaptureStdout();
    file.OpenHeader();
    return testing::internal::GetCapturedStdout();
}

// The 32768 frames asked for, times 2 channels, make a buffer of 65536 samples.
TEST(AudioFileTest, OpenHeaderLogsTheHeaderAndCountsTheBufferInSamples) {
    test::TempDir folder;
    const std::string path = folder.file("stereo.wav");
    test::writeRampFile(path, 1000, 2);
    DirectAudioFile file(path, 32768);
    const std::vector<std::string> logged = lines(openAndCaptureHeader(file));

    EXPECT_EQ(file.getBufferSize(), 65536);
    EXPECT_TRUE(file.isForReading());
    // The format is logged as a decimal number: 65538 is 0x010002, the value wavFormatForBits
    // gives for 16 bits.
    EXPECT_EQ(logged, (std::vector<std::string>{"File opened : " + path, "Sample Rate : 44100", "Samples     : 1000",
                                                "Channels    : 2", "Bit Width   : 16", "Format      : 65538",
                                                "Sections    : 1", "Seekable    : TRUE"}));
    std::vector<float> samples(4);
    // Offset 20 on a stereo file seeks to frame 10. The four samples read are then frames 10 and
    // 11 interleaved, so samples[3] is frame 11 channel 1.
    file.seek(2 * 10);
    ASSERT_EQ(file.read(samples.data(), 4), 4);
    EXPECT_FLOAT_EQ(samples[0], test::rampSample(10, 0));
    EXPECT_FLOAT_EQ(samples[3], test::rampSample(11, 1));
}

// U-law and A-law count as 8 bits and double as 64. IMA ADPCM has no fixed width and gives 0. The
// reported bitWidth and the logged line must agree with bitsPerSample.
TEST(AudioFileTest, BitWidthFollowsTheFormatSubtype) {
    struct Case {
        int format;
        int bits;
    };
    const Case cases[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8},  {SF_FORMAT_RAW | SF_FORMAT_PCM_S8, 8},
        {SF_FORMAT_WAV | SF_FORMAT_ULAW, 8},    {SF_FORMAT_WAV | SF_FORMAT_ALAW, 8},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16}, {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_32, 32}, {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32},
        {SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 64}, {SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(bitsPerSample(c.format), c.bits);
        if ((c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW) continue;  // raw files have no header to open
        test::TempDir folder;
        const std::string path = folder.file("f.wav");
        // Writes 2048 mono samples of 0.25 in the case's format. The 16-frame buffer below is the
        // smallest size these tests use.
        test::writeAudioFile(path, std::vector<float>(2048, 0.25f), 1, c.format);
        DirectAudioFile file(path, 16);
        const std::string logged = openAndCaptureHeader(file);
        EXPECT_EQ(file.bitWidth(), c.bits);
        // The trailing newline stops one width from matching as the start of a longer number.
        EXPECT_NE(logged.find("Bit Width   : " + std::to_string(c.bits) + "\n"), std::string::npos);
    }
}

// A missing file throws "File not found" and prints nothing. A text file, an empty audio file, a
// named pipe and a directory each throw "Can not open file header" and print the library's failure
// line.
TEST(AudioFileTest, OpeningForReadingRefusesWhatIsNotAudio) {
    test::TempDir folder;
    const std::string text = folder.file("notes.wav");
    std::ofstream(text) << "these are words, not samples\n";
    const std::string empty = folder.file("empty.wav");
    // An audio file written with no samples has a header but zero frames.
    test::writeAudioFile(empty, {}, 1);
    const std::string pipe = folder.file("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    {
        DirectAudioFile missing(folder.file("missing.wav"), 16);
        testing::internal::CaptureStdout();
        try {
            missing.OpenHeader();
            ADD_FAILURE() << "a missing file opened";
        } catch (const AudioFileException& error) {
            EXPECT_EQ(std::string(error.what()), "File not found : " + folder.file("missing.wav"));
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    for (const std::string& path : {text, empty, pipe, folder.path().string()}) {
        SCOPED_TRACE(path);
        DirectAudioFile file(path, 16);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        try {
            file.OpenHeader();
            ADD_FAILURE() << "opened";
        } catch (const AudioFileException& error) {
            EXPECT_EQ(std::string(error.what()), "Can not open file header : " + path);
        }
        // The library's stderr output is captured only to keep it out of the test log.
        testing::internal::GetCapturedStderr();
        const std::string logged = testing::internal::GetCapturedStdout();
        // rfind with position 0 returns 0 only when the log starts with the expected prefix.
        EXPECT_EQ(logged.rfind("QvAudioFile::OpenHeader() sf_open_read *" + path + "* failed with error : ", 0), 0u)
            << logged;
    }
}

// Four samples make two stereo frames. Integer formats clip 1.5 to their largest code and -1.5 to
// -1.0, while 32 bits keeps both values.
TEST(AudioFileTest, WritesWavInTheDepthAskedForUnderItsNameOnlyOnceClosed) {
    struct Case {
        int bits;
        int format;
        float expectedOverFullScale;
    };
    const float pcmMax = 32767.0f / 32768.0f;
    // Asking for 8 bits gives the same 16-bit format as asking for 16, because wavFormatForBits
    // maps 8 to its default.
    const Case cases[] = {{16, 0x010002, pcmMax}, {8, 0x010002, pcmMax}, {24, 0x010003, 8388607.0f / 8388608.0f},
                          {32, 0x010006, 1.5f}};
    const std::vector<float> written = {0.5f, -0.25f, 1.5f, -1.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        test::TempDir folder;
        const std::string path = folder.file("take.wav");
        {
            DirectAudioFile file(path, 48000, c.bits, 2, 4096);
            EXPECT_FALSE(file.isForReading());
            EXPECT_EQ(file.getBufferSize(), 4096);
            file.write(written.data(), 4);
            // While the writer is open, nothing exists under the final name. The file appears only
            // when the writer is destroyed at the end of this scope.
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        ASSERT_TRUE(std::filesystem::exists(path));
        // Exactly one entry is left in the folder once the writer closes, so no side file remains.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
        SF_INFO info{};
        SNDFILE* check = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.samplerate, 48000);
        EXPECT_EQ(info.channels, 2);
        std::vector<float> read(4);
        EXPECT_EQ(sf_read_float(check, read.data(), 4), 4);
        sf_close(check);
        EXPECT_FLOAT_EQ(read[0], 0.5f);
        EXPECT_FLOAT_EQ(read[1], -0.25f);
        EXPECT_FLOAT_EQ(read[2], c.expectedOverFullScale);
        EXPECT_FLOAT_EQ(read[3], c.bits == 32 ? -1.5f : -1.0f);
    }
}

// The constructor throws when the folder does not exist, and the temporary folder must stay empty.
TEST(AudioFileTest, WritingIntoAMissingFolderThrowsAndLeavesNothing) {
    test::TempDir folder;
    const std::string path = folder.file("absent/take.wav");
    try {
        DirectAudioFile file(path, 44100, 16, 2, 1024);
        ADD_FAILURE() << "opened";
    } catch (const AudioFileException& error) {
        EXPECT_EQ(std::string(error.what()), "Can not open file for writing : " + path);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// Starting from a fill of 10 and a buffer full of 0.75, silence zeroes all 65536 samples, marks
// the buffer full and prints "Silence..".
TEST(AudioFileTest, SilenceZeroesTheWholeBufferAndFillsIt) {
    SampleBuffer buffer(nullptr, 65536);
    std::fill(buffer.data(), buffer.data() + 65536, 0.75f);
    buffer.setFill(10);
    testing::internal::CaptureStdout();
    buffer.silence();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Silence..\n");
    EXPECT_EQ(buffer.getFill(), 65536);
    EXPECT_EQ(std::count(buffer.data(), buffer.data() + 65536, 0.0f), 65536);
}

// Only 24 and 32 bits pick other formats. Every other value, including 0, 8 and 64, gives 16-bit
// PCM.
TEST(AudioFileTest, WavFormatForBitsDefaultsTo16BitPcm) {
    EXPECT_EQ(wavFormatForBits(24), 0x010003);
    EXPECT_EQ(wavFormatForBits(32), 0x010006);
    for (int bits : {0, 8, 16, 20, 64}) EXPECT_EQ(wavFormatForBits(bits), 0x010002) << bits;
}

}  // namespace
}  // namespace sarnox
