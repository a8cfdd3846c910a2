// The card's command-line interpreter behind the console rings: "load" and
// "save" of the resident program, "RUN", and the keyword lists.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "control/nextmove/dpr_layout.h"
#include "hwsim/nextmove/card.h"

namespace nmcard {

namespace {

constexpr char kAck = 6;
constexpr char kEndOfText = 26;

std::string upper_trimmed(const std::string& line) {
    std::string text;
    for (char c : line) {
        if (c != '\r') text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    return text;
}

}  // namespace

void NextMoveCard::console_out(const std::string& text) {
    // A cut answer stands for a card reset in the middle of it: the rest never comes.
    const size_t length = console_cut_ < 0 ? text.size() : std::min(text.size(), static_cast<size_t>(console_cut_));
    console_cut_ = -1;
    console_pending_.insert(console_pending_.end(), text.begin(), text.begin() + static_cast<long>(length));
    pump_console();
}

// Moves pending output into the receive ring as far as it has room.
void NextMoveCard::pump_console() {
    using namespace nextmove;
    while (!console_pending_.empty()) {
        const int host = memory_.word(kDprRxHostRead), card = memory_.word(kDprRxCardWrite);
        if (host >= kConsoleRingSize || card >= kConsoleRingSize) return;
        if ((card + 1) % kConsoleRingSize == host) return;
        memory_.set_word(kDprRxRing + card, static_cast<uint8_t>(console_pending_.front()));
        memory_.set_word(kDprRxCardWrite, static_cast<uint16_t>((card + 1) % kConsoleRingSize));
        console_pending_.pop_front();
    }
}

void NextMoveCard::console_char(char c) {
    if (loading_) {
        if (c == kEndOfText) {
            loading_ = false;
            program_ = load_buffer_;
            load_buffer_.clear();
        } else if (c != '\r') {
            load_buffer_.push_back(c);
        }
        return;
    }
    if (c == '\n') {
        const std::string line = console_line_;
        console_line_.clear();
        console_line(line);
        return;
    }
    if (console_line_.size() < 1024) console_line_.push_back(c);
}

void NextMoveCard::console_line(const std::string& line) {
    const std::string text = upper_trimmed(line);
    if (text.empty()) return;
    if (text.rfind("LOAD", 0) == 0) {
        program_running_ = false;
        loading_ = true;
        load_buffer_.clear();
        console_out(std::string(1, kAck));
        return;
    }
    if (text.rfind("SAVE", 0) == 0) {
        std::string body;
        for (char c : program_) {
            if (c == '\n')
                body += "\r\n";
            else
                body.push_back(c);
        }
        console_out(std::string(1, kAck) + body + std::string(1, kEndOfText));
        return;
    }
    if (text == "RUN") {
        if (program_.empty())
            console_out("ERROR: no program\r\n");
        else
            start_program();
        return;
    }
    if (text.find("VIEW KEYWORDS") != std::string::npos) {
        console_out(std::string(1, kAck) + "]\r\nABS\r\nIF\r\nPRINT\r\nWAIT\r\n[" + "]\r\nFALSE\r\nPI\r\nTRUE\r\n[" +
                    "]\r\nCANCEL\r\nGO\r\nMOVEA\r\nPOS\r\n[");
        return;
    }
    console_out("ERROR: " + text + "\r\n");
}

// The program starts: its assignments to the shared values ("COMMS(99) =
// 105" as the first statements of the resident program) take effect.
void NextMoveCard::start_program() {
    program_running_ = true;
    size_t at = 0;
    while ((at = program_.find("COMMS(", at)) != std::string::npos) {
        int index = -1;
        float value = 0.0f;
        if (std::sscanf(program_.c_str() + at, "COMMS(%d) = %f", &index, &value) == 2 && index >= 0 &&
            index < nextmove::kSharedValueCount) {
            memory_.set_real(nextmove::shared_value_address(index), value);
        }
        at += 6;
    }
}

}  // namespace nmcard
