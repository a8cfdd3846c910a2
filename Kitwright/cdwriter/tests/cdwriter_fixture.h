/*
 * Gives each test a fresh temporary folder and a burner on one simulated drive. Files go below the
 * source folder, images and dumps beside it, so that adding the source folder doesn't pick them
 * up. Asynchronous writes report to a Completion, which the test waits on before it looks at the
 * result.
 */
#pragma once
// A scratch folder for source trees and images, a burner on a simulated
// drive, and the outside readers (isoinfo, xorriso) that check its images.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include "Kitwright/cdwriter/burner.h"
#include "hwsim/cdwriter/simulated_drive.h"

namespace cdwtest {

namespace fs = std::filesystem;

// Returns standard output and error output together and ignores the exit status. The text is empty
// when the pipe can't be opened.
inline std::string run(const std::string& command) {
    std::string output;
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

// A file that can't be opened gives an empty vector, not an error.
inline std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Collects the one completion call of a write.
struct Completion {
    std::promise<int> promise;
    // Must stay below the promise, because members are initialised in the order of their
    // declaration.
    std::future<int> future = promise.get_future();
    std::atomic<int> calls{0};
    static void store(int status, void* user) {
        auto* self = static_cast<Completion*>(user);
        // Only the first call sets the promise, as a second set_value would throw. Further calls
        // are still counted, so a test can detect them.
        if (self->calls++ == 0) self->promise.set_value(status);
    }
    // The status, or -1 when none came within the time.
    int wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
        if (future.wait_for(limit) != std::future_status::ready) return -1;
        return future.get();
    }
};

struct CdwriterFixture : ::testing::Test {
    fs::path scratch;
    fs::path source;
    std::shared_ptr<hwsim::SimulatedBus> bus = std::make_shared<hwsim::SimulatedBus>();
    std::shared_ptr<hwsim::SimulatedDrive> drive = std::make_shared<hwsim::SimulatedDrive>();
    std::unique_ptr<cdw::CMCDBurner> burner;

    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array.
        char pattern[] = "/tmp/cdwriter-test-XXXXXX";
        scratch = ::mkdtemp(pattern);
        source = scratch / "source";
        fs::create_directories(source);
        bus->attach("/dev/sr0", drive);
        burner = std::make_unique<cdw::CMCDBurner>(bus);
    }
    void TearDown() override {
        // The burner goes first: its threads may still have files open in the folder that is
        // removed next.
        burner.reset();
        std::error_code error;
        fs::remove_all(scratch, error);
    }

    fs::path file(const std::string& relative, size_t size, char fill = 'x') {
        fs::path path = source / relative;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        std::string content(size, fill);
        // Seven characters repeat, and 2048 leaves a remainder of 4 by 7, so neighbouring sectors
        // start at different characters and swapped ones are noticed.
        for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(fill + i % 7);
        out << content;
        return path;
    }

    // Lays out the source folder and writes its image file.
    fs::path image_of_source(const std::string& name = "image.iso") {
        burner->AddFolder("\\", source.string(), "*.*", true, false);
        burner->BuildImage();
        return write_image(name);
    }

    fs::path write_image(const std::string& name = "image.iso") {
        fs::path image = scratch / name;
        Completion done;
        // EXPECT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(burner->WriteImageFile(image.string(), Completion::store, &done));
        EXPECT_EQ(done.wait(), 0);
        return image;
    }
};

}  // namespace cdwtest
