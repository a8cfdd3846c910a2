/*
 * Points XDG_RUNTIME_DIR at a new temporary folder, starts a card there and undoes both on
 * destruction. The variable belongs to the whole process, so clients made in the test see the same
 * folder, and nested fixtures must end in reverse order for the old value to return. Files written
 * for the card go with the folder.
 */
#pragma once
// A simulated card running in the test's own process, with its endpoints in
// a fresh private runtime folder, and firmware files to give it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "control/nextmove/wire/coff.h"
#include "hwsim/nextmove/card.h"

namespace nmcard::testing {

class RunningCard {
public:
    explicit RunningCard(bool pci = true, int number = 0) {
        // mkdtemp fills in the X's in place, so this must be a writable array.
        char pattern[] = "/tmp/nmcard-test-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        const char* previous = std::getenv("XDG_RUNTIME_DIR");
        // Copied now, because setenv may invalidate the pointer getenv gave.
        if (previous) previous_ = previous;
        had_previous_ = previous != nullptr;
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        card_ = std::make_unique<NextMoveCard>(CardOptions{pci, number});
        started_ = card_->start();
    }

    ~RunningCard() {
        // The card goes first, while its folder and the variable still stand.
        card_.reset();
        if (had_previous_)
            ::setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        // With an error code, remove_all reports a failed removal without throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    bool started() const { return started_; }
    NextMoveCard& card() { return *card_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Writes a file into the test folder.
    std::filesystem::path write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto path = folder_ / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path write_text(const std::string& name, const std::string& text) {
        return write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::filesystem::path firmware(uint32_t version, bool packed = false) {
        auto bytes = nextmove::make_firmware_coff(version, 0x2000, 1100);
        if (packed) bytes = nextmove::make_packed_image(bytes);
        return write(packed ? "fw_packed.out" : "fw.out", bytes);
    }

private:
    std::filesystem::path folder_;
    std::string previous_;
    bool had_previous_ = false;
    std::unique_ptr<NextMoveCard> card_;
    bool started_ = false;
};

}  // namespace nmcard::testing
