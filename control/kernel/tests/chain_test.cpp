// Chaining from a running program to another file: by name, by a hand-over
// file written while the run waits, and the failures that stop the run.
#include <fstream>
#include <thread>

#include "control/kernel/run/chain.h"
#include "control/kernel/run/chain_port.h"
#include "control/kernel/tests/run_test_support.h"

namespace {

class ChainTest : public run_test::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        StartMill();
        ChainDocuments d;
        d.runningPath = [this] { return running; };
        d.dataFolder = [this] { return folder.path().string(); };
        // Bounded, so that a chain that restarts itself for ever still ends.
        d.runActive = [this] { return ++activeChecks < 200 && ctx->HasRunFlags(RUN_RUNNING); };
        d.openAsRunning = [this](const std::string& path) {
            std::string error;
            if (!program_text_open_file(ctx->program, path, error)) return false;
            running = path;
            opened.push_back(path);
            if (nextDocument) run_hand_over_document(nextDocument);
            return true;
        };
        chain_set_documents(d);
    }
    void TearDown() override {
        chain_set_documents({});
        RunFixture::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder.path() / name, std::ios::binary) << text;
    }

    std::string running;
    std::vector<std::string> opened;
    int activeChecks = 0;
    RunDocument* nextDocument = nullptr;  // the chained file's document, when it has one
};

TEST_F(ChainTest, ChainsByNameAndAppendsTheDefaultExtension) {
    Write("second.NC", "G0 X3\nM30\n");
    const RunOutcome outcome = RunProgram("G0 X1\nM20\nsecond\nG0 X9\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NEAR(At(0), 3.0, 1e-6);  // the old program's line after the name never ran
}

TEST_F(ChainTest, HandOverFileNameLosesItsLineEnd) {
    Write("third.nc", "G0 X4\nM30\n");
    const std::string handOver = (folder.path() / "handover.txt").string();
    std::thread writer([&] {
        // The file appears while the chain command already waits for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ofstream(handOver + ".tmp", std::ios::binary) << "third.nc\r\n";
        std::filesystem::rename(handOver + ".tmp", handOver);
    });
    const RunOutcome outcome = RunProgram("M20\nCHAIN_FILE " + handOver + "\n");
    writer.join();
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_NEAR(At(0), 4.0, 1e-6);
    EXPECT_FALSE(std::filesystem::exists(handOver));  // consumed
}

TEST_F(ChainTest, AFileNamedLikeTheRunningOneInOtherLettersIsAnotherProgram) {
    Write("part.NC", "G0 X3\nM30\n");
    running = (folder.path() / "PART.NC").string();
    const RunOutcome outcome = RunProgram("G0 X1\nM20\npart\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_EQ(opened, std::vector<std::string>{(folder.path() / "part.NC").string()});
    EXPECT_NEAR(At(0), 3.0, 1e-6);
}

struct FailureCase {
    const char* program;
    int stopCode;
};

TEST_F(ChainTest, BadNameLinesStopTheRun) {
    chain_port_set_devices([](int) { return std::string("/nonexistent/tty"); });
    const FailureCase cases[] = {
        {"M20\nCHAIN_FILE   \n", STOP_CHAIN_ERROR},
        {"M20\nCOM5\n", STOP_COM_PORT_INVALID},
        {"M20\nCOM2\n", STOP_COM_PORT_OPEN},
        {"M20\nmissing.nc\n", STOP_CHAIN_ERROR},
    };
    for (const FailureCase& c : cases) {
        const RunOutcome outcome = RunProgram(c.program);
        EXPECT_EQ(outcome.stopCode, c.stopCode) << c.program;
    }
    chain_port_set_devices({});
}

TEST_F(ChainTest, TheChainedDocumentIsReleasedAtTheEndAndShowsTheStop) {
    run_test::TestDocument next;
    EXPECT_FALSE(run_hand_over_document(&next));  // no run of a document to take over
    EXPECT_FALSE(next.running);

    Write("second.NC", "G0 X3\nG0 X4 B7\nM30\n");
    nextDocument = &next;
    const RunOutcome outcome = RunProgram("G0 X1\nM20\nsecond\n");
    ASSERT_EQ(outcome.stopCode, STOP_PARSE_ERROR) << outcome.text;
    EXPECT_FALSE(next.running);
    EXPECT_EQ(next.line, 1);       // the error's line in the chained program
    EXPECT_EQ(document.line, -1);  // the first program's caret stays
    EXPECT_FALSE(document.running);
}

TEST_F(ChainTest, ChainAfterTheRunEndedIsCancelledWithAMessage) {
    auto result = std::make_shared<std::atomic<int32_t>>(0);
    chain_handle_request(new ChainHandOver{"x.nc", result}, false);
    EXPECT_EQ(result->load(), 0);
    ASSERT_FALSE(host.ProgramMessages().empty());
    EXPECT_EQ(host.ProgramMessages().back(), kChainCancelled);
}

}  // namespace
