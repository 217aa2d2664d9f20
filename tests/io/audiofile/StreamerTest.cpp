// The streaming thread's queues, served by hand: read-ahead, jumps, wrap-around, short files, writes and shut-down.
#include "io/audiofile/Streamer.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/ProcessingLog.h"
#include "io/audiofile/AudioFileException.h"
#include "io/audiofile/StreamedAudioFile.h"
#include "support/TempDir.h"
#include "support/TestAudioFiles.h"

namespace sarnox {
namespace {

std::vector<int> readOffsets(const std::vector<IORequest>& queued) {
    std::vector<int> offsets;
    for (const IORequest& request : queued)
        if (request.type == RequestType::Read) offsets.push_back(request.offset);
    return offsets;
}

std::string drainedLog() {
    std::FILE* out = std::tmpfile();
    ProcessingLog::drain(out);
    std::rewind(out);
    std::string text;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, out)) text += chunk;
    std::fclose(out);
    return text;
}

class StreamerTest : public testing::Test {
protected:
    void SetUp() override { drainedLog(); }
    std::string mono(long frames) {
        const std::string path = folder.file("mono" + std::to_string(frames) + ".wav");
        test::writeRampFile(path, frames, 1);
        return path;
    }
    test::TempDir folder;
    Streamer streamer{StreamerThread::Manual};
};

TEST_F(StreamerTest, OpenKeepsThreeBuffersReadAheadWithTheFilesSamples) {
    StreamedAudioFile* file = streamer.openRead(mono(100000), 32768, 3);
    EXPECT_EQ(file->getBufferSize(), 32768);
    EXPECT_EQ(file->getReadAhead(), 3);
    EXPECT_FALSE(file->isShort());
    EXPECT_EQ(file->readyOffsetsForTests(), (std::vector<int>{0, 32768, 65536}));

    SampleBuffer* buffer = streamer.getBuffer(file, 40000);
    ASSERT_EQ(buffer->getOffset(), 32768);  // the one at 0 is passed over
    ASSERT_EQ(buffer->getFill(), 32768);
    EXPECT_NEAR(buffer->data()[100], test::rampSample(32868, 0), 1e-6);
    buffer->release();
    streamer.closeFile(file);
    streamer.waitUntilIdle();
}

TEST_F(StreamerTest, BadSettingsAreRaisedToOneFrameAndOneBuffer) {
    StreamedAudioFile* file = streamer.openRead(mono(10), 0, 0);
    EXPECT_EQ(file->getBufferSize(), 1);
    EXPECT_EQ(file->getReadAhead(), 1);
    EXPECT_EQ(file->readyOffsetsForTests(), (std::vector<int>{0}));
    streamer.closeFile(file);
    streamer.waitUntilIdle();
}

TEST_F(StreamerTest, AJumpDiscardsTheBuffersBeforeItAndPlaysSilenceUntilTheReadsCome) {
    // The reads go on from the silence's end, and past the end of the file from its start
    // 65536 frames: the third read at open finds nothing, so 0 and 32768 are ready
    StreamedAudioFile* file = streamer.openRead(mono(65536), 32768, 3);
    ASSERT_EQ(file->readyOffsetsForTests(), (std::vector<int>{0, 32768}));
    drainedLog();

    SampleBuffer* buffer = streamer.getBuffer(file, 70000);
    EXPECT_EQ(buffer->getOffset(), 70000);
    EXPECT_EQ(buffer->getFill(), 32768);
    bool silent = true;
    for (int i = 0; i < buffer->getFill(); ++i) silent = silent && buffer->data()[i] == 0.0f;
    EXPECT_TRUE(silent);
    EXPECT_EQ(drainedLog(), "Discarding buffer at offset 0\nDiscarding buffer at offset 32768\n");
    // The first read wraps; the one after 32768 would start at the end and is not asked for
    EXPECT_EQ(readOffsets(streamer.queuedForTests(file)), (std::vector<int>{0, 32768}));
    buffer->release();
    streamer.closeFile(file);
    streamer.waitUntilIdle();
}

TEST_F(StreamerTest, NothingReadyGivesASilentBufferAtTheAskedOffset) {
    StreamedAudioFile* file = streamer.openRead(mono(100000), 32768, 3);
    for (int offset : {0, 32768, 65536}) streamer.getBuffer(file, offset)->release();
    drainedLog();
    SampleBuffer* buffer = streamer.getBuffer(file, 98304 + 5);
    EXPECT_EQ(buffer->getOffset(), 98309);
    EXPECT_EQ(buffer->getFill(), 32768);
    EXPECT_EQ(drainedLog(), "Shit. Nothing's ready.\n");
    buffer->release();
    streamer.closeFile(file);
    streamer.waitUntilIdle();
}

TEST_F(StreamerTest, ReadsAheadWrapToTheStartAtTheEndOfTheFile) {
    StreamedAudioFile* file = streamer.openRead(mono(98304), 32768, 3);
    ASSERT_EQ(file->readyOffsetsForTests(), (std::vector<int>{0, 32768, 65536}));
    streamer.getBuffer(file, 0)->release();
    EXPECT_EQ(readOffsets(streamer.queuedForTests(file)), (std::vector<int>{0}));

    // The read at 0 is owed already: it is not asked for twice
    SampleBuffer* buffer = streamer.getBuffer(file, 32768);
    EXPECT_EQ(buffer->getOffset(), 32768);
    EXPECT_EQ(readOffsets(streamer.queuedForTests(file)), (std::vector<int>{0, 32768}));
    buffer->release();

    streamer.waitUntilIdle();
    EXPECT_EQ(file->readyOffsetsForTests(), (std::vector<int>{65536, 0, 32768}));
    streamer.closeFile(file);
    streamer.waitUntilIdle();
}

TEST_F(StreamerTest, OnlyTheFirstReadOfATopUpGoesOnFromTheStart) {
    // Buffers of 32768 frames, three read ahead (four buffers in all). Right after
    // the open the player asks for one offset; the reads that top the file up must
    // not fill the read-ahead with the start of the file after a read that reaches its end.
    struct Case {
        long frames;
        int asked;
        std::vector<int> reads;  // queued by the top-up, and ready once served
    };
    const Case cases[] = {
        {100000, 65536, {98304}},     // the last read reaches the end: nothing after it
        {100000, 32768, {98304}},     // 65536 still ready: the second read would be past the end
        {98304, 32768, {0, 32768}},   // 65536 ends at the end: the first read goes on from the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, asked " + std::to_string(c.asked));
        StreamedAudioFile* file = streamer.openRead(mono(c.frames), 32768, 3);
        SampleBuffer* buffer = streamer.getBuffer(file, c.asked);
        EXPECT_EQ(buffer->getOffset(), c.asked);
        EXPECT_EQ(readOffsets(streamer.queuedForTests(file)), c.reads);
        std::vector<int> ready = file->readyOffsetsForTests();
        streamer.waitUntilIdle();
        ready.insert(ready.end(), c.reads.begin(), c.reads.end());
        EXPECT_EQ(file->readyOffsetsForTests(), ready);
        buffer->release();
        streamer.closeFile(file);
        streamer.waitUntilIdle();
    }
}

// Plays the file from the offset to its end the way the file streamer module
// does (each buffer asked for where the last one ended), the thread serving
// its requests after each ask; every sample must be the file's.
void playToTheEnd(Streamer& streamer, StreamedAudioFile* file, SampleBuffer* buffer, int offset) {
    const int channels = file->fileInfo().channels;
    const std::int64_t total = file->sampleCount();
    for (;;) {
        streamer.waitUntilIdle();
        ASSERT_EQ(buffer->getOffset(), offset);
        ASSERT_GT(buffer->getFill(), 0);
        for (int i = 0; i < buffer->getFill() && offset + i < total; ++i) {
            const int sample = offset + i;
            ASSERT_EQ(buffer->data()[i], test::rampSample(sample / channels, sample % channels)) << "sample " << sample;
        }
        offset += buffer->getFill();
        buffer->release();
        if (offset >= total) return;
        buffer = streamer.getBuffer(file, offset);
    }
}

TEST_F(StreamerTest, StartRestartAndSeekPlaySampleForSampleAtEveryReadAhead) {
    for (int channels : {1, 2}) {
        const std::string path = folder.file("ramp" + std::to_string(channels) + ".wav");
        test::writeRampFile(path, 5000, channels);
        for (int readAhead = 1; readAhead <= 8; ++readAhead) {
            for (bool servedBeforeStart : {false, true}) {
                SCOPED_TRACE(std::to_string(channels) + " channels, read-ahead " + std::to_string(readAhead) +
                             (servedBeforeStart ? ", open served" : ""));
                drainedLog();
                // The module opens, takes its first buffer, and starts: from the beginning
                StreamedAudioFile* file = streamer.openRead(path, 256, readAhead);
                SampleBuffer* buffer = streamer.getBuffer(file, 0);
                if (servedBeforeStart) streamer.waitUntilIdle();
                buffer->release();
                file->seek(0);
                playToTheEnd(streamer, file, streamer.getBuffer(file, 0), 0);
                // Started again halfway through, then moved to an offset inside a buffer
                buffer = streamer.getBuffer(file, 0);
                buffer->release();
                file->seek(0);
                buffer = streamer.getBuffer(file, 0);
                buffer->release();
                const int middle = 1234 * channels;
                file->seek(middle);
                playToTheEnd(streamer, file, streamer.getBuffer(file, middle), middle);
                EXPECT_EQ(drainedLog(), "");
                streamer.closeFile(file);
                streamer.waitUntilIdle();
            }
        }
    }
}

TEST_F(StreamerTest, AReadThatFindsNoSpareBufferIsDoneWhenOneComesBack) {
    // One buffer read ahead: the file has four buffers at most, and the player holds them all
    StreamedAudioFile* file = streamer.openRead(mono(10000), 256, 1);
    std::vector<SampleBuffer*> held;
    for (int offset = 0; offset < 4 * 256; offset += 256) {
        held.push_back(streamer.getBuffer(file, offset));
        streamer.waitUntilIdle();
    }
    EXPECT_TRUE(file->readyOffsetsForTests().empty());  // the read at 1024 had no buffer
    for (SampleBuffer* buffer : held) buffer->release();
    streamer.waitUntilIdle();
    EXPECT_EQ(file->readyOffsetsForTests(), (std::vector<int>{1024}));
    drainedLog();
    SampleBuffer* buffer = streamer.getBuffer(file, 1024);
    EXPECT_EQ(buffer->getOffset(), 1024);
    EXPECT_EQ(buffer->data()[0], test::rampSample(1024, 0));
    EXPECT_EQ(drainedLog(), "");
    buffer->release();
    streamer.closeFile(file);
    streamer.waitUntilIdle();
}

TEST_F(StreamerTest, AShortFileStaysInMemoryAndReplays) {
    StreamedAudioFile* file = streamer.openRead(mono(1000), 32768, 3);
    EXPECT_TRUE(file->isShort());
    EXPECT_EQ(file->getReadAhead(), 1);
    SampleBuffer* first = streamer.getBuffer(file, 0);
    EXPECT_EQ(first->getFill(), 1000);
    EXPECT_TRUE(readOffsets(streamer.queuedForTests(file)).empty());  // nothing more to read
    streamer.waitUntilIdle();
    EXPECT_TRUE(file->readyOffsetsForTests().empty());

    first->release();
    EXPECT_EQ(file->readyOffsetsForTests(), (std::vector<int>{0}));
    EXPECT_EQ(streamer.getBuffer(file, 0), first);
    first->release();
    streamer.closeFile(file);
    streamer.waitUntilIdle();
}

TEST_F(StreamerTest, AStereoFileBelowTwoBuffersOfFramesIsShort) {
    const std::string path = folder.file("stereo.wav");
    test::writeRampFile(path, 40000, 2);
    StreamedAudioFile* file = streamer.openRead(path, 32768, 3);
    EXPECT_EQ(file->getBufferSize(), 65536);
    EXPECT_TRUE(file->isShort());
    EXPECT_EQ(file->readyOffsetsForTests(), (std::vector<int>{0}));
    streamer.closeFile(file);
    streamer.waitUntilIdle();
}

TEST_F(StreamerTest, AMissingFileThrowsAndKeepsNothing) {
    const std::string path = folder.file("none.wav");
    try {
        streamer.openRead(path, 32768, 3);
        FAIL() << "no exception";
    } catch (const AudioFileException& error) {
        EXPECT_EQ(std::string(error.what()), "File not found : " + path);
    }
}

TEST_F(StreamerTest, WritesGoOverInWholeBlocksAndTheRestWithTheClose) {
    const std::string path = folder.file("out.wav");
    StreamedAudioFile* file = streamer.openWrite(path, 44100, 32, 1, 32768);
    std::vector<float> all;
    std::vector<int> firstWriteAt;
    for (int block = 1; block <= 20; ++block) {
        std::vector<float> samples(4096);
        for (int i = 0; i < 4096; ++i) samples[i] = static_cast<float>(all.size() + i) / 100000.0f;
        all.insert(all.end(), samples.begin(), samples.end());
        const size_t before = streamer.queuedForTests(file).size();
        file->write(samples.data(), 4096);
        if (streamer.queuedForTests(file).size() > before) firstWriteAt.push_back(block);
    }
    EXPECT_EQ(firstWriteAt, (std::vector<int>{9, 17}));
    streamer.closeFile(file);
    const std::vector<IORequest> queued = streamer.queuedForTests(file);
    ASSERT_EQ(queued.size(), 4u);
    EXPECT_EQ(queued[2].type, RequestType::Write);
    EXPECT_EQ(queued[2].count, 16384);
    EXPECT_EQ(queued[3].type, RequestType::Close);
    streamer.waitUntilIdle();

    SF_INFO info;
    EXPECT_EQ(test::readAudioFile(path, info), all);
}

TEST_F(StreamerTest, AWriteLargerThanTheBlockGoesOverInPieces) {
    const std::string path = folder.file("big.wav");
    StreamedAudioFile* file = streamer.openWrite(path, 44100, 32, 2, 1000);
    std::vector<float> samples(2500);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i) / 4096.0f;
    file->write(samples.data(), 2500);
    streamer.closeFile(file);
    std::vector<int> counts;
    for (const IORequest& request : streamer.queuedForTests(file))
        if (request.type == RequestType::Write) counts.push_back(request.count);
    EXPECT_EQ(counts, (std::vector<int>{1000, 1000, 500}));
    streamer.waitUntilIdle();
    SF_INFO info;
    EXPECT_EQ(test::readAudioFile(path, info), samples);
}

TEST(StreamerStopTest, ARecordingOpenAtTheStopIsACompleteFile) {
    test::TempDir folder;
    const std::string path = folder.file("atexit.wav");
    Streamer streamer;
    StreamedAudioFile* file = streamer.openWrite(path, 48000, 16, 2, 4096);
    std::vector<float> samples(3000, 0.25f);
    file->write(samples.data(), 3000);
    file->write(samples.data(), 3000);
    streamer.requestStop();

    SF_INFO info;
    const std::vector<float> back = test::readAudioFile(path, info);
    EXPECT_EQ(info.frames, 3000);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(back, std::vector<float>(6000, 0.25f));
    streamer.closeFile(file);  // the holder still lets go of it afterwards
}

TEST(StreamerStopTest, ReadsQueuedBeforeACloseAreServedFirstAndTheFileGoes) {
    test::TempDir folder;
    const std::string path = folder.file("r.wav");
    test::writeRampFile(path, 100000, 1);
    Streamer streamer{StreamerThread::Manual};
    StreamedAudioFile* file = streamer.openRead(path, 32768, 3);
    streamer.getBuffer(file, 0)->release();
    streamer.getBuffer(file, 32768)->release();
    streamer.closeFile(file);
    EXPECT_GT(streamer.queuedRequestsForTests(), 1u);
    streamer.waitUntilIdle();
    EXPECT_EQ(streamer.queuedRequestsForTests(), 0u);
}

}  // namespace
}  // namespace sarnox
