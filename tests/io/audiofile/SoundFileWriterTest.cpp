// The sound file writer: a refused format, a commit and a discard each leave the process's descriptors as they were.
#include "io/audiofile/SoundFileAccess.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/TempDir.h"

namespace sarnox {
namespace {

// Names of the process's open descriptors, read from /proc/self/fd on Linux; comparing two
// snapshots shows any descriptor opened and not closed in between.
std::set<std::string> openDescriptors() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        names.insert(entry.path().filename().string());
    return names;
}

SF_INFO waveInfo(int format) {
    // Zero-initialised, so only rate, channel count and format are set; frames and the other
    // fields start at 0.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = format;
    return info;
}

// The three ways a writer can end: open refused, data committed, or discarded.
enum class Ending { Refused, Committed, Discarded };

TEST(SoundFileWriterTest, EveryEndingLeavesTheDescriptorsAsTheyWere) {
    const struct {
        const char* name;
        int format;
        Ending ending;
    } cases[] = {
        {"refused format", 0x7fff0000, Ending::Refused},
        {"committed", SF_FORMAT_WAV | SF_FORMAT_PCM_16, Ending::Committed},
        {"discarded", SF_FORMAT_WAV | SF_FORMAT_PCM_16, Ending::Discarded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string target = dir.file("take.wav");
        const std::set<std::string> before = openDescriptors();
        {
            // The writer lives only in this block, so its destructor has run before the
            // descriptors are compared.
            SoundFileWriter writer;
            SF_INFO info = waveInfo(c.format);
            const bool opened = writer.open(target, info);
            // Only the first case's format is expected to fail to open.
            ASSERT_EQ(opened, c.ending != Ending::Refused);
            if (c.ending == Ending::Committed) {
                const float samples[4] = {0.0f, 0.25f, -0.25f, 0.5f};
                // Four mono frames go straight through the libsndfile handle.
                ASSERT_EQ(sf_write_float(writer.handle(), samples, 4), 4);
                EXPECT_TRUE(writer.commit());
            } else if (c.ending == Ending::Discarded) {
                writer.discard();
            }
        }
        EXPECT_EQ(openDescriptors(), before);
        // The target exists only after a commit, and no other file remains in the folder whatever
        // the ending.
        EXPECT_EQ(std::filesystem::exists(target), c.ending == Ending::Committed);
        std::size_t leftovers = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename() != "take.wav") ++leftovers;
        EXPECT_EQ(leftovers, 0u);
        if (c.ending == Ending::Committed) {
            // Reading the committed file back confirms all 4 frames reached it.
            SF_INFO read{};
            SNDFILE* file = sf_open(target.c_str(), SFM_READ, &read);
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(read.frames, 4);
            sf_close(file);
        }
    }
}

}  // namespace
}  // namespace sarnox
