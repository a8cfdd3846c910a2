/*
 * Keeps a yes or no flag per command number and answers whether a command may be used. `ids_` and
 * `flags_` are parallel arrays forming a hash table: a number's remainder by `modulus_` gives its
 * first slot, and collisions move on to the next one. Build or Deserialize sets up the table, the
 * setters mark it changed, and Save writes it if marked. Commands outside the table are allowed.
 * The rule functions at the end combine the flag with the program's state.
 */
#include "control/services/security/command_access_table.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "control/services/common/string_table.h"
#include "control/services/language/translate.h"
#include "platform/files/files.h"

namespace shell {
namespace {

// The closing 0 belongs to the mark, so the count byte is at offset 9 and the first command number
// at 10.
constexpr std::array<uint8_t, 9> kMagic = {'D', 'X', 'N', 'S', 'E', 'C', 'v', '3', 0};

constexpr uint16_t kDefaultCommands[] = {
    32828, 32777, 32790, 32816, 32827, 32786, 32857, 32829, 32789, 32788, 32781, 32787, 32866,
    32985, 32867, 32793, 32986, 32773, 32791, 32774, 32783, 32858, 32859, 32886, 32865,
};

// The lathe's list: "Operate Turret" for "Operate ATC", no "Init ATC Stations".
constexpr uint16_t kLatheDefaultCommands[] = {
    32828, 32790, 32827, 32857, 32789, 32781, 32866, 32867, 32986, 32973, 32777, 32816,
    32786, 32829, 32788, 32787, 32793, 32773, 32774, 32783, 32858, 32859, 32886, 32865,
};

// Older numbers of the Run and Verify commands, still found in old files.
constexpr uint16_t kOldRun = 32771, kRun = 32773;
constexpr uint16_t kOldVerify = 32782, kVerify = 32774;

// Low byte first: 05 80 reads as 0x8005, which is 32773. The caller has to make sure that two
// bytes are there.
uint16_t read_u16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

void append_u16(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

int CommandAccessTable::Build(std::span<const uint16_t> ids) {
    if (ids.empty() || ids.size() > kMaxCommands) return 0;
    // 0 marks a free slot, so it cannot be a command number. Both refusals come before any change
    // and leave the former table in place.
    if (std::find(ids.begin(), ids.end(), uint16_t{0}) != ids.end()) return 0;
    const int n = static_cast<int>(ids.size());
    ids_.assign(ids.size(), 0);
    // New tables deny each listed command until a setter says otherwise.
    flags_.assign(ids.size(), 0);
    // A modulus below 1 (tables of one command) would index outside the table.
    modulus_ = std::max(1, (n | 1) - 2);
    for (uint16_t id : ids) Place(id);
    return 1;
}

void CommandAccessTable::Place(uint16_t id) {
    const size_t n = ids_.size();
    size_t slot = id % static_cast<unsigned>(modulus_);
    // Linear probing with wrap-around. In the default table of 25 the modulus is 23, and 32788
    // starts at slot 13, which 32857 holds; 14 and 15 are taken as well, so it ends up in 16.
    for (size_t step = 0; step < n; ++step, slot = (slot + 1) % n) {
        if (ids_[slot] == 0) {
            ids_[slot] = id;
            return;
        }
    }
}

int CommandAccessTable::Find(unsigned id) const {
    const size_t n = ids_.size();
    // Looking for 0 would otherwise hit a free slot.
    if (n == 0 || id == 0) return -1;
    size_t slot = id % static_cast<unsigned>(modulus_);
    // The search goes round the whole table and does not stop at a free slot. Renumbered commands
    // depend on this, as they stay in the slot of their old number.
    for (size_t step = 0; step < n; ++step, slot = (slot + 1) % n) {
        if (ids_[slot] == id) return static_cast<int>(slot);
    }
    return -1;
}

int CommandAccessTable::IsAllowed(unsigned id) const {
    if (allow_all_ || ids_.empty()) return 1;
    const int slot = Find(id);
    // An unlisted command is not restricted.
    return slot < 0 ? 1 : flags_[static_cast<size_t>(slot)];
}

void CommandAccessTable::SetAllowed(unsigned id, int flag) {
    const int slot = Find(id);
    if (slot < 0) return;
    SetFlag(slot, flag);
}

void CommandAccessTable::SetFlag(int slot, int flag) {
    // at() throws for a slot outside the table; a negative one becomes a huge index and throws
    // too.
    flags_.at(static_cast<size_t>(slot)) = flag ? 1 : 0;
    changed_ = 1;
}

void CommandAccessTable::SetAll(int flag) {
    std::fill(flags_.begin(), flags_.end(), static_cast<uint8_t>(flag ? 1 : 0));
    changed_ = 1;
}

int CommandAccessTable::CopyFrom(const CommandAccessTable& other) {
    try {
        // The copies are made first and then swapped in, so running out of memory leaves this
        // table as it was.
        std::vector<uint16_t> ids = other.ids_;
        std::vector<uint8_t> flags = other.flags_;
        ids_.swap(ids);
        flags_.swap(flags);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    modulus_ = other.modulus_;
    allow_all_ = other.allow_all_;
    changed_ = other.changed_;
    return 1;
}

std::vector<uint8_t> CommandAccessTable::Serialize() const {
    // Layout: mark, one count byte, two bytes per number, one byte per flag, two bytes of modulus.
    // That is 12 + 3n bytes, or 87 for 25 commands.
    std::vector<uint8_t> out(kMagic.begin(), kMagic.end());
    out.push_back(static_cast<uint8_t>(ids_.size() & 0xFF));
    for (uint16_t id : ids_) append_u16(out, id);
    out.insert(out.end(), flags_.begin(), flags_.end());
    append_u16(out, static_cast<unsigned>(modulus_) & 0xFFFF);
    return out;
}

int CommandAccessTable::Deserialize(std::span<const uint8_t> b) {
    if (b.size() < kMagic.size() + 1) return 0;
    if (!std::equal(kMagic.begin(), kMagic.end(), b.begin())) return 0;
    const size_t n = b[kMagic.size()];
    const size_t ids_at = kMagic.size() + 1;
    const size_t flags_at = ids_at + 2 * n;
    const size_t modulus_at = flags_at + n;
    // For n = 25 the numbers start at 10, the flags at 60 and the modulus at 85, so at least 87
    // bytes are needed; bytes beyond that are ignored.
    if (n == 0 || b.size() < modulus_at + 2) return 0;
    const unsigned modulus = read_u16(b, modulus_at);
    // A modulus of 0 would divide by zero at every lookup.
    if (modulus == 0 || modulus >= n) return 0;
    std::vector<uint16_t> ids(n);
    std::vector<uint8_t> flags(n);
    for (size_t i = 0; i < n; ++i) {
        ids[i] = read_u16(b, ids_at + 2 * i);
        flags[i] = b[flags_at + i] ? 1 : 0;
    }
    // Swapped in after all checks have passed, so a refused image leaves the table untouched.
    ids_.swap(ids);
    flags_.swap(flags);
    modulus_ = static_cast<int>(modulus);
    return 1;
}

void CommandAccessTable::RenumberOldCommands() {
    for (auto& id : ids_) {
        // Changes the number in place: with modulus 23, 32771 starts at slot 19 but 32773 at 21,
        // and Find still reaches it by wrapping round.
        if (id == kOldRun) id = kRun;
        if (id == kOldVerify) id = kVerify;
    }
}

int CommandAccessTable::Load(const std::string& path) {
    std::string bytes;
    const int loaded = platform::read_file(path, bytes)
                           ? Deserialize({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})
                           : 0;
    // Renumbering does not mark a change either, so the file keeps its old numbers until a setter
    // is used and the table saved.
    changed_ = 0;
    RenumberOldCommands();
    return loaded;
}

int CommandAccessTable::Save(const std::string& path) {
    if (!changed_) return 1;
    const std::vector<uint8_t> bytes = Serialize();
    const std::string_view image(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A true result means failure here; `changed_` then stays set, so a later Save tries again.
    if (platform::atomic_write_file(path, image)) {
        message_box_res(IDS_SECURITY_SAVE_ERROR, MB_OK | MB_ICONERROR, 0);
        return 0;
    }
    changed_ = 0;
    return 1;
}

std::span<const uint16_t> default_access_commands() { return kDefaultCommands; }

std::span<const uint16_t> lathe_default_access_commands() { return kLatheDefaultCommands; }

void build_default_access_table(CommandAccessTable& table, bool latheEdition) {
    table.Build(latheEdition ? lathe_default_access_commands() : default_access_commands());
    // Build leaves the flags at 0, so this opens the listed commands; it also marks the table for
    // saving.
    table.SetAll(1);
}

namespace {

std::string command_text_part(unsigned id, bool name_part) {
    const std::string text = res_string_raw(id);
    if (text.empty()) return load_res_string(IDS_UNKNOWN);
    // The command number is also its string number, and the text reads "description\nname".
    // Without a line break both parts are the whole text.
    const size_t newline = text.find('\n');
    if (newline == std::string::npos) return text;
    return name_part ? text.substr(newline + 1) : text.substr(0, newline);
}

}  // namespace

std::string get_command_name(unsigned id) { return command_text_part(id, true); }
std::string get_command_description(unsigned id) { return command_text_part(id, false); }

bool command_allowed_rule(const CommandAccessTable& table, unsigned id) { return table.IsAllowed(id) != 0; }

bool command_idle_rule(const CommandAccessTable& table, unsigned id, const CommandStateInput& state) {
    return !state.program_running && command_allowed_rule(table, id);
}

// Strictest of the three rules: the command has to be allowed, no program running and no wizard
// open.
bool command_configuration_rule(const CommandAccessTable& table, unsigned id, const CommandStateInput& state) {
    return command_idle_rule(table, id, state) && !state.wizard_open;
}

}  // namespace shell
