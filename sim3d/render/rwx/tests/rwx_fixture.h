// Model file tests: the library on "NullDevice", a scratch folder for
// model files, and the log lines the reader writes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/files/tests/test_folder.h"
#include "platform/log/logger.h"
#include "platform/log/memory_log_sink.h"
#include "sim3d/render/modelling/tests/modelling_fixture.h"

namespace rwl::testing {

// Everything a test reads or writes goes through the scratch folder, which is the whole search
// path during the test. TearDown undoes SetUp in reverse, with the base class last.
class RwxTest : public ModellingTest {
protected:
    void SetUp() override {
        ModellingTest::SetUp();
        route_ = platform::program_log().add_sink(log_);
        RwSetShapePath(folder_.path().c_str(), 1);
    }
    void TearDown() override {
        platform::program_log().remove_sink(route_);
        // The path belongs to the shared library object, so it is cleared before the scratch
        // folder goes away.
        RwSetShapePath("", 1);
        ModellingTest::TearDown();
    }
    std::filesystem::path write(const std::string& name, const std::string& text) {
        const std::filesystem::path file = folder_ / name;
        // Lets a test name a file in subfolders, such as "models/PART.RWX", without making them
        // first.
        std::filesystem::create_directories(file.parent_path());
        platform::test::write_bytes(file, text);
        return file;
    }
    std::vector<std::string> logLines() const { return log_->texts(); }

    platform::test::TempFolder folder_;
    std::shared_ptr<platform::MemoryLogSink> log_ = std::make_shared<platform::MemoryLogSink>();
    // Given by add_sink and needed to take the same sink out again.
    platform::Logger::RouteId route_ = 0;
};

}  // namespace rwl::testing
