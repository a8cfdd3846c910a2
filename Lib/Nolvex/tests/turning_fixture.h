/*
 * Drives the interpreter from program text to a list of records that a test can inspect. A test
 * writes its program to a file, resets channel 0 onto it and queries the output buffer until the
 * stream ends. The image is shared with the interpreter, so settings go in before the program is
 * loaded, and errors and stored cycle words are read from it afterwards. Macro variables come from
 * the image where they are work offsets and from a map otherwise.
 */
#pragma once
// A turning interpreter on its own image, with macro variables held here and
// programs written into a fresh folder; runs programs the way the channel
// streams them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/model/work_offset_variables.h"
#include "Lib/Nolvex/turning/channel_buffer.h"
#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvex::turning::testing {

class TurningFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep test processes that run side by side out of each other's
        // folders.
        folder =
            std::filesystem::temp_directory_path() / ("nolvex_turning_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        image->gCodeSystem = 1;
        image->channels[0].modalCodes[10] = 54;
        image->channels[0].maximumFeed = 100000;
        image->arcTolerance = 0.01;
        store_text(image->firmwareVersion, "30000000");
        store_text(image->subProgramFolder, folder.string() + "/");
        start();
    }
    void TearDown() override {
        // Must come before the members are destroyed: the interpreter was given a pointer to the
        // image and callbacks that capture this fixture.
        NCDecoding_Finalization();
        std::filesystem::remove_all(folder);
    }

    void start() {
        NCDecoding_Initialization(
            image.get(), &buffer,
            [this](int n, double& value) {
                // Work offsets are looked up first, so the limit of 1000 below applies only to the
                // other numbers. Reading an unset variable under 1000 creates it as 0.
                if (double* slot = WorkOffsetVariable(*image, n)) {
                    value = *slot;
                    return 0;
                }
                if (n >= 1000) return 1;
                value = variables[n];
                return 0;
            },
            [this](int n, double value) {
                if (double* slot = WorkOffsetVariable(*image, n))
                    *slot = value;
                else
                    variables[n] = value;
            });
    }

    std::string write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Resets the channel onto the program.
    void load(const std::string& program) {
        store_text(image->channels[0].programPath, write("main.nc", program));
        DoExecute_NCChannel_Reset(0, 0);
    }

    // Runs the loaded program to its end; the stream catches up with every
    // sync point at once.
    std::vector<InterpreterRecord> run_all() {
        std::vector<InterpreterRecord> records;
        // The bound stops a program that never ends; the records gathered so far are then
        // returned.
        for (int q = 0; q < 1000; ++q) {
            DoQuery_NCChannel_GCodeBuffer(0, 0);
            // Records are copied out before the next query refills the buffer, and before the end
            // check, so the final batch with M30 is kept.
            for (int k = 0; k < buffer->recordCount; ++k) records.push_back(buffer->records[k]);
            if (buffer->streamEnd) break;
            buffer->stopLookAhead = 0;
        }
        return records;
    }

    std::vector<InterpreterRecord> run(const std::string& program) {
        load(program);
        return run_all();
    }

    int error() const { return image->channels[0].errorCode; }

    std::unique_ptr<NCSharedMemory> image = std::make_unique<NCSharedMemory>();
    std::map<int, double> variables;
    OutputBuffer* buffer = nullptr;
    std::filesystem::path folder;
};

}  // namespace nolvex::turning::testing
