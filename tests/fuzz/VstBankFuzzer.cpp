// libFuzzer target: "fxb" bank files from arbitrary bytes.
//
// A bank file comes from anywhere the user found it; whatever its bytes, the
// reader must stay inside them, and every bank it accepts must write back to
// bytes that read as the same bank.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "vst/VstBankFile.h"

namespace {

bool sameValues(const std::vector<float>& a, const std::vector<float>& b) {
    // Compared bit for bit: NaN values must survive too.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sarnox;
    const std::optional<VstBankFile> bank = VstBankFile::parse(data, size);
    if (!bank) return 0;
    if (bank->isChunk && bank->chunk.size() + VstBankFile::kHeaderBytes + 4 > size) std::abort();
    const std::string bytes = bank->bytes();
    const std::optional<VstBankFile> again =
        VstBankFile::parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!again || again->isChunk != bank->isChunk || again->pluginId != bank->pluginId ||
        again->pluginVersion != bank->pluginVersion || again->chunk != bank->chunk ||
        again->programs.size() != bank->programs.size())
        std::abort();
    for (std::size_t i = 0; i < bank->programs.size(); ++i) {
        const VstBankFile::Program& a = bank->programs[i];
        const VstBankFile::Program& b = again->programs[i];
        // A name of 28 characters without a zero is written cut to 27.
        if (b.name != a.name.substr(0, VstBankFile::kProgramNameBytes - 1) || !sameValues(a.values, b.values))
            std::abort();
    }
    return 0;
}
