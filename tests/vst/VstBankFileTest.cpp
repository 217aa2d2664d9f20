// Tests of "fxb" bank files: the byte form, the checks on reading, and banks moved into and out of a plug-in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Parameter.h"
#include "vst/VstBankFile.h"
#include "vst/VstTestSupport.h"

namespace sarnox::test {
namespace {

// Checks VstBankFile against a test plug-in. Banks are saved and read back as raw bytes, then
// checked field by field at fixed big-endian offsets. Hand-built or altered byte strings are
// written to a temporary folder and loaded, to see which are refused and which message box each
// refusal shows. The helpers read and write whole files, read and patch 32-bit big-endian words,
// and build program banks through VstBankFile itself. The fixture loads a test module with its
// init output swallowed, collects each of three programs' name and values through the dispatcher,
// and checks that exactly one error box was raised.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Assembles four bytes at offset, most significant first: bytes 00 00 00 0A give 10. Going through
// unsigned char keeps bytes above 0x7F from sign-extending. There is no bounds check, so offset +
// 4 must lie within bytes.
std::uint32_t be32(const std::string& bytes, std::size_t offset) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void putBe32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    // Step i = 0 shifts by 24 and step i = 3 by 0, so 2 becomes 00 00 00 02. The bytes are
    // overwritten in place, so the string must already reach offset + 4.
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (24 - 8 * i));
}

// Gives the same 32-bit number fourCharCode builds, so putBe32 can write a tag where a header
// expects one.
std::uint32_t magic(const char* text) { return static_cast<std::uint32_t>(fourCharCode(text[0], text[1], text[2], text[3])); }

std::optional<VstBankFile> parse(const std::string& bytes) {
    // Passes the string's bytes and full size, so embedded zero bytes count toward the length the
    // reader sees.
    return VstBankFile::parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A bank of programs with the given value counts, values j / 10 and names "P<i>".
std::string programBank(const std::vector<int>& valueCounts, std::int32_t id = fourCharCode('T', 'P', 'r', 'g')) {
    VstBankFile bank;
    bank.pluginId = id;
    bank.pluginVersion = 7;
    for (std::size_t i = 0; i < valueCounts.size(); ++i) {
        VstBankFile::Program program;
        program.name = "P" + std::to_string(i);
        // Program i's value j is j / 10, so a count of 3 gives 0, 0.1 and 0.2; later tests rely on
        // this to recognise values read back.
        for (int j = 0; j < valueCounts[i]; ++j) program.values.push_back(static_cast<float>(j) / 10.0f);
        bank.programs.push_back(program);
    }
    // The writer under test produces these bytes, so tests built on this helper check the reader
    // against the writer.
    return bank.bytes();
}

class VstBankFileTest : public VstHostTest {
protected:
    std::unique_ptr<GizmolVST> load(const std::string& name, const std::string& prefix) {
        // Only the programs plug-in gets the TPrg code; every other name gets TGan, which the
        // chunk and gain tests put in their banks.
        auto module = makeModule(name, prefix, name == "programs" ? "TPrg" : "TGan");
        // Init's console output is captured and thrown away; the EXPECT still fails the test if
        // init fails.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(module->init());
        testing::internal::GetCapturedStdout();
        return module;
    }

    std::string path(const std::string& name) const { return (folder.path() / name).string(); }

    // Every program's name and values, as the plug-in gives them.
    static std::vector<std::pair<std::string, std::vector<float>>> contents(GizmolVST& module) {
        std::vector<std::pair<std::string, std::vector<float>>> all;
        // The current program is saved first and restored after the loop, so reading all three
        // programs leaves the plug-in on the program it was on. The loop reads exactly three
        // programs of ten parameters.
        std::intptr_t current = 0;
        module.callDispatcher(effGetProgram, 0, 0, nullptr, 0.0f, &current);
        for (int i = 0; i < 3; ++i) {
            module.callDispatcher(effSetProgram, 0, i, nullptr, 0.0f);
            // The zeroed buffer keeps the name terminated whatever length the plug-in writes.
            char name[64] = {};
            module.callDispatcher(effGetProgramName, 0, 0, name, 0.0f);
            std::vector<float> values(10);
            for (int j = 0; j < 10; ++j) module.callGetParameter(j, values[j]);
            all.emplace_back(name, values);
        }
        module.callDispatcher(effSetProgram, 0, current, nullptr, 0.0f);
        return all;
    }

    void expectBox(const std::string& title, const std::string& text) {
        // The ASSERT stops here when no box or more than one box was shown.
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0].kind, MessageKind::Error);
        EXPECT_EQ(notifier.messages[0].title, title);
        EXPECT_EQ(notifier.messages[0].text, text);
        // Clearing the list means the next check sees only messages raised after this one.
        notifier.messages.clear();
    }

    // Every file a test writes goes here; path() joins names onto it.
    TempDir folder;
};

TEST_F(VstBankFileTest, BankOfThreeProgramsOfTenValuesIs444BytesWithBigEndianHeaders) {
    TestPluginControl plugin("programs");
    auto module = load("programs", "Progs");
    for (int p = 0; p < 3; ++p) {
        module->callDispatcher(effSetProgram, 0, p, nullptr, 0.0f);
        // Program p, parameter j gets (10p + j) / 100; for example program 2, parameter 5 is 0.25.
        // This makes every value in the file distinct.
        for (int j = 0; j < 10; ++j) module->callSetParameter(j, static_cast<float>(p * 10 + j) / 100.0f);
    }
    // Values the plug-in reports outside 0..1 are saved clamped.
    module->callDispatcher(effSetProgram, 0, 2, nullptr, 0.0f);
    module->callSetParameter(0, 1.5f);
    module->callSetParameter(1, -0.25f);
    // The test ends on program 1, so after the save it can check that the plug-in is back on the
    // program it started on.
    module->callDispatcher(effSetProgram, 0, 1, nullptr, 0.0f);

    ASSERT_EQ(VstBankFile::save(*module, path("bank.fxb")), VstBankFile::Transfer::Done);
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(plugin.program(), 1);
    const std::string bytes = readBytes(path("bank.fxb"));
    // The size is 444 = 156-byte bank header + 3 programs of 96 bytes each, where a program is a
    // 56-byte header plus 10 four-byte floats.
    ASSERT_EQ(bytes.size(), 444u);
    EXPECT_EQ(bytes.substr(0, 4), "CcnK");
    // The size field at offset 4 is expected to be written as zero.
    EXPECT_EQ(be32(bytes, 4), 0u);
    EXPECT_EQ(bytes.substr(8, 4), "FxBk");
    EXPECT_EQ(be32(bytes, 12), 1u);
    EXPECT_EQ(bytes.substr(16, 4), "TPrg");
    EXPECT_EQ(be32(bytes, 20), 7u);
    EXPECT_EQ(be32(bytes, 24), 3u);
    // 128 reserved zero bytes follow the program count, ending the bank header at 156.
    EXPECT_EQ(bytes.substr(28, 128), std::string(128, '\0'));
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        // Program p starts at 156 + 96p, so the three programs start at 156, 252 and 348.
        const std::size_t at = 156 + 96 * static_cast<std::size_t>(p);
        EXPECT_EQ(bytes.substr(at, 4), "CcnK");
        EXPECT_EQ(bytes.substr(at + 8, 4), "FxCk");
        EXPECT_EQ(be32(bytes, at + 12), 1u);
        EXPECT_EQ(bytes.substr(at + 16, 4), "TPrg");
        EXPECT_EQ(be32(bytes, at + 20), 7u);
        EXPECT_EQ(be32(bytes, at + 24), 10u);
        // The name field is 28 bytes: "Program 1" is 9 characters padded with 19 zeros. These are
        // the test plug-in's default names, since none were set.
        EXPECT_EQ(bytes.substr(at + 28, 28), "Program " + std::to_string(p + 1) + std::string(19, '\0'));
        // The loop starts at 2 because program 2's first two values were overwritten with
        // out-of-range numbers, which are checked below.
        for (int j = 2; j < 10; ++j) {
            float value = static_cast<float>(p * 10 + j) / 100.0f;
            std::uint32_t bits;
            // memcpy gives the float's bit pattern and be32 reads the file most significant byte
            // first, so a match means the floats are stored big-endian.
            std::memcpy(&bits, &value, 4);
            EXPECT_EQ(be32(bytes, at + 56 + 4 * static_cast<std::size_t>(j)), bits) << j;
        }
    }
    // This is the offset of program 2's first value: 156 + 2 * 96 + 56 = 404.
    const std::size_t third = 156 + 2 * 96 + 56;
    EXPECT_EQ(be32(bytes, third), 0x3F800000u);  // 1.5 saved as 1
    EXPECT_EQ(be32(bytes, third + 4), 0u);       // -0.25 saved as 0
}

TEST_F(VstBankFileTest, BankSavedAndLoadedBackRestoresNamesAndValuesAndTheCurrentProgram) {
    TestPluginControl plugin("programs");
    auto module = load("programs", "Progs");
    for (int p = 0; p < 3; ++p) {
        module->callDispatcher(effSetProgram, 0, p, nullptr, 0.0f);
        char name[32];
        // The three programs are named "Sound A", "Sound B" and "Sound C".
        std::snprintf(name, sizeof name, "Sound %c", 'A' + p);
        module->callDispatcher(effSetProgramName, 0, 0, name, 0.0f);
        // Program p, parameter j gets (p + j) / 20; for example program 2, parameter 3 is 0.25.
        for (int j = 0; j < 10; ++j) module->callSetParameter(j, static_cast<float>(p + j) / 20.0f);
    }
    module->callDispatcher(effSetProgram, 0, 0, nullptr, 0.0f);
    const auto saved = contents(*module);
    ASSERT_EQ(VstBankFile::save(*module, path("x.fxbak")), VstBankFile::Transfer::Done);  // "fxb" is what counts

    // The ASSERT_NE below ensures the reset changed something, so the equality after loading
    // proves the load restored it.
    plugin.resetState();
    // Switching to program 2 before loading lets the test check that the load keeps that program
    // current.
    module->callDispatcher(effSetProgram, 0, 2, nullptr, 0.0f);
    ASSERT_NE(contents(*module), saved);
    ASSERT_EQ(VstBankFile::load(*module, path("x.fxbak")), VstBankFile::Transfer::Done);
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(contents(*module), saved);
    EXPECT_EQ(plugin.program(), 2);
    // The module's parameters follow the plug-in's current program.
    float value = 0.0f;
    module->getParameter(3)->getFloat(value);
    // Program 2, parameter 3 is (2 + 3) / 20 = 0.25, read through the module's own parameter
    // rather than the dispatcher.
    EXPECT_FLOAT_EQ(value, 5.0f / 20.0f);
}

TEST_F(VstBankFileTest, ChunkBankIs160BytesAndTheChunkAndRoundTrips) {
    TestPluginControl plugin("chunk");
    auto module = load("chunk", "Chunky");
    // The eleven bytes include one above 0x7F and a trailing zero, so the round trip must keep
    // every byte exactly.
    const std::vector<std::uint8_t> state{1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFE, 0};
    plugin.setChunk(state);
    ASSERT_EQ(VstBankFile::save(*module, path("chunk.fxb")), VstBankFile::Transfer::Done);
    const std::string bytes = readBytes(path("chunk.fxb"));
    // A chunk bank is the 156-byte header, a 4-byte chunk size and then the chunk: 160 + 11 = 171
    // bytes.
    ASSERT_EQ(bytes.size(), 160u + state.size());
    EXPECT_EQ(bytes.substr(8, 4), "FBCh");
    EXPECT_EQ(bytes.substr(16, 4), "TGan");
    // Offset 24 holds 1 here, the place where a program bank keeps its program count.
    EXPECT_EQ(be32(bytes, 24), 1u);
    EXPECT_EQ(be32(bytes, 156), state.size());
    EXPECT_EQ(bytes.substr(160), std::string(state.begin(), state.end()));

    // The chunk is changed and the call log cleared, so the load has to write the saved chunk back
    // and its setChunk call is seen on its own.
    plugin.setChunk({7});
    plugin.reset();
    ASSERT_EQ(VstBankFile::load(*module, path("chunk.fxb")), VstBankFile::Transfer::Done);
    EXPECT_EQ(plugin.chunk(), state);
    // The call log shows the chunk was handed over with first argument 0 and all 11 bytes.
    EXPECT_NE(plugin.calls().find("setChunk 0 size=11;"), std::string::npos) << plugin.calls();

    // An empty chunk makes no bank.
    plugin.setChunk({});
    // The refusal shows the allocation message, and no file is left behind.
    EXPECT_EQ(VstBankFile::save(*module, path("empty.fxb")), VstBankFile::Transfer::Refused);
    expectBox("fxb save error", "Bank saver could not allocate memory!");
    EXPECT_FALSE(std::filesystem::exists(path("empty.fxb")));
}

TEST_F(VstBankFileTest, RefusedFilesShowTheirBoxAndLeaveThePluginAsItWas) {
    TestPluginControl plugin("programs");
    auto module = load("programs", "Progs");
    ASSERT_EQ(VstBankFile::save(*module, path("good.fxb")), VstBankFile::Transfer::Done);
    const std::string good = readBytes(path("good.fxb"));

    std::string version2 = good;
    // This sets the format version at offset 12 to 2.
    putBe32(version2, 12, 2);
    std::string firstByte = good;
    // This breaks the leading CcnK tag.
    firstByte[0] = 'X';
    // One byte short, so the last program's last value is cut.
    std::string truncated = good.substr(0, good.size() - 1);
    std::string negativeCount = good;
    // The program count at offset 24 is read as a signed -1.
    putBe32(negativeCount, 24, 0xFFFFFFFFu);
    std::string hugeValueCount = good;
    putBe32(hugeValueCount, 156 + 24, 0x40000000u);  // 4 GiB of values: ends far past the file
    std::string otherKind = good;
    // The bank kind tag at offset 8 is replaced by FxCk.
    putBe32(otherKind, 8, magic("FxCk"));
    // This is a well-formed bank under another plug-in ID, the only case with its own message.
    const std::string otherPlugin = programBank({10, 10, 10}, fourCharCode('O', 't', 'h', 'r'));

    struct Case {
        const char* name;
        std::string bytes;
        const char* text;
    };
    // "header.fxb" is 155 bytes, one short of the bank header.
    const std::vector<Case> cases = {
        {"version2.fxb", version2, "Bank could not be loaded!"},
        {"firstbyte.fxb", firstByte, "Bank could not be loaded!"},
        {"truncated.fxb", truncated, "Bank could not be loaded!"},
        {"header.fxb", good.substr(0, 155), "Bank could not be loaded!"},
        {"negative.fxb", negativeCount, "Bank could not be loaded!"},
        {"huge.fxb", hugeValueCount, "Bank could not be loaded!"},
        {"kind.fxb", otherKind, "Bank could not be loaded!"},
        {"other.fxb", otherPlugin, "This bank is not made for this plugin!"},
    };
    plugin.resetState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(c.name), c.bytes);
        // The call log is cleared for each case, so finding no "set" means this refused load set
        // no program, value, name or chunk.
        plugin.reset();
        EXPECT_EQ(VstBankFile::load(*module, path(c.name)), VstBankFile::Transfer::Refused);
        expectBox("fxb load error", c.text);
        EXPECT_EQ(plugin.calls().find("set"), std::string::npos) << plugin.calls();
    }
    // A missing file gets the same message as a malformed one.
    EXPECT_EQ(VstBankFile::load(*module, path("missing.fxb")), VstBankFile::Transfer::Refused);
    expectBox("fxb load error", "Bank could not be loaded!");
    // Only regular files: a named pipe would block, a link to /dev/zero read without end
    ASSERT_EQ(::mkfifo(path("pipe.fxb").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", path("zero.fxb"));
    for (const char* name : {"pipe.fxb", "zero.fxb"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(VstBankFile::load(*module, path(name)), VstBankFile::Transfer::Refused);
        expectBox("fxb load error", "Bank could not be loaded!");
    }

    // Program files are refused by their extension, both ways.
    writeBytes(path("one.fxp"), good);
    EXPECT_EQ(VstBankFile::load(*module, path("one.fxp")), VstBankFile::Transfer::Refused);
    // Program files get their own title and text, and saving one writes no file.
    expectBox("fxp loader", "not yet supported!");
    EXPECT_EQ(VstBankFile::save(*module, path("two.fxp")), VstBankFile::Transfer::Refused);
    expectBox("fxp loader", "not yet supported!");
    EXPECT_FALSE(std::filesystem::exists(path("two.fxp")));

    // Other extensions (the compare is case-sensitive) do nothing and show nothing.
    writeBytes(path("BANK.FXB"), good);
    for (const char* name : {"BANK.FXB", "bank.txt", "bank"}) {
        EXPECT_EQ(VstBankFile::load(*module, path(name)), VstBankFile::Transfer::Ignored) << name;
        // The save names become "savedBANK.FXB", "savedbank.txt" and "savedbank"; the last is
        // checked below not to exist.
        EXPECT_EQ(VstBankFile::save(*module, path(std::string("saved") + name)), VstBankFile::Transfer::Ignored);
    }
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(path("savedbank")));
}

TEST_F(VstBankFileTest, ChunkBankIntoAPluginWithoutChunksIsRefused) {
    TestPluginControl plugin("gain");
    auto module = load("gain", "Gain");
    VstBankFile bank;
    // The bank carries the gain plug-in's own ID, so only the lack of chunk support can cause the
    // refusal.
    bank.isChunk = true;
    bank.pluginId = fourCharCode('T', 'G', 'a', 'n');
    bank.chunk = {1, 2, 3};
    writeBytes(path("chunk.fxb"), bank.bytes());
    EXPECT_EQ(VstBankFile::load(*module, path("chunk.fxb")), VstBankFile::Transfer::Refused);
    expectBox("fxb load error", "The plugin can't handle that type of chunk banks!");
}

TEST_F(VstBankFileTest, BankLoadsOnlyWhatThePluginHasAndFillsShortProgramsWithZero) {
    TestPluginControl plugin("programs");
    auto module = load("programs", "Progs");
    for (int p = 0; p < 3; ++p) {
        module->callDispatcher(effSetProgram, 0, p, nullptr, 0.0f);
        // Every value starts at 0.9, so values the bank writes can be told apart from ones it
        // leaves.
        for (int j = 0; j < 10; ++j) module->callSetParameter(j, 0.9f);
    }
    module->callDispatcher(effSetProgram, 0, 0, nullptr, 0.0f);
    // Five programs of twelve values, the second with only three.
    writeBytes(path("big.fxb"), programBank({12, 3, 12, 12, 12}));
    plugin.reset();
    ASSERT_EQ(VstBankFile::load(*module, path("big.fxb")), VstBankFile::Transfer::Done);
    const std::string calls = plugin.calls();
    // The plug-in has three programs, so the file's programs 3 and 4 are never selected.
    EXPECT_EQ(calls.find("setProgram 3"), std::string::npos) << calls;
    const auto all = contents(*module);
    EXPECT_EQ(all[0].first, "P0");
    EXPECT_EQ(all[1].first, "P1");
    EXPECT_FLOAT_EQ(all[0].second[9], 0.9f);
    // Program 1 holds three values in the file, so index 2 is 2 / 10 = 0.2. Indexes 3 to 9 become
    // 0 instead of keeping 0.9.
    EXPECT_FLOAT_EQ(all[1].second[2], 0.2f);
    EXPECT_FLOAT_EQ(all[1].second[3], 0.0f);
    EXPECT_FLOAT_EQ(all[1].second[9], 0.0f);
}

TEST_F(VstBankFileTest, FailedSaveLeavesTheOldBankAndShowsItsBox) {
    TestPluginControl plugin("programs");
    auto module = load("programs", "Progs");
    ASSERT_EQ(VstBankFile::save(*module, path("bank.fxb")), VstBankFile::Transfer::Done);
    const std::string before = readBytes(path("bank.fxb"));

    testing::internal::CaptureStdout();
    // The folder does not exist, and stdout is captured because the failure prints.
    EXPECT_EQ(VstBankFile::save(*module, path("no-such-folder/bank.fxb")), VstBankFile::Transfer::Refused);
    testing::internal::GetCapturedStdout();
    expectBox("fxb save error", "Bank could not be saved!");

    // A folder that cannot take the temporary file keeps the bank in it as it was.
    ::chmod(folder.path().c_str(), 0555);
    // Changing a value makes a new save differ, so an unchanged file proves the old bank was kept.
    module->callSetParameter(0, 0.5f);
    testing::internal::CaptureStdout();
    const VstBankFile::Transfer result = VstBankFile::save(*module, path("bank.fxb"));
    testing::internal::GetCapturedStdout();
    ::chmod(folder.path().c_str(), 0755);
    // Root ignores directory permissions and its save could succeed, so the checks run only for
    // other users.
    if (::geteuid() != 0) {
        EXPECT_EQ(result, VstBankFile::Transfer::Refused);
        expectBox("fxb save error", "Bank could not be saved!");
        EXPECT_EQ(readBytes(path("bank.fxb")), before);
    }
}

TEST_F(VstBankFileTest, ReaderKeepsEveryProgramsOwnCountAndIgnoresBytesAfterTheBank) {
    // The bank holds programs with 2, 0 and 1 values, followed by 8 bytes that belong to no
    // program.
    std::string bytes = programBank({2, 0, 1}) + "trailing";
    const std::optional<VstBankFile> bank = parse(bytes);
    ASSERT_TRUE(bank);
    EXPECT_FALSE(bank->isChunk);
    EXPECT_EQ(bank->pluginVersion, 7);
    ASSERT_EQ(bank->programs.size(), 3u);
    // The values are j / 10, so the two values are 0 and 0.1.
    EXPECT_EQ(bank->programs[0].values, (std::vector<float>{0.0f, 0.1f}));
    EXPECT_TRUE(bank->programs[1].values.empty());
    EXPECT_EQ(bank->programs[2].name, "P2");

    // A name filling all 28 bytes without a zero is cut there.
    std::string named = programBank({0});
    // The only program's name field starts at 156 + 28 = 184.
    for (int i = 0; i < 28; ++i) named[156 + 28 + i] = 'n';
    EXPECT_EQ(parse(named)->programs[0].name, std::string(28, 'n'));

    // Chunk banks: the chunk must fit, and a negative size is refused.
    VstBankFile chunk;
    chunk.isChunk = true;
    chunk.chunk = {1, 2, 3};
    std::string chunkBytes = chunk.bytes();
    EXPECT_TRUE(parse(chunkBytes));
    EXPECT_FALSE(parse(chunkBytes.substr(0, chunkBytes.size() - 1)));
    // At 158 bytes the 4-byte chunk size field at 156 is incomplete.
    EXPECT_FALSE(parse(chunkBytes.substr(0, 158)));
    // The size field is now read as signed -16.
    putBe32(chunkBytes, 156, 0xFFFFFFF0u);
    EXPECT_FALSE(parse(chunkBytes));
    // A null pointer with zero length gives no bank.
    EXPECT_FALSE(VstBankFile::parse(nullptr, 0));
}

}  // namespace
}  // namespace sarnox::test
