#pragma once
// Which operator commands are allowed in user mode.
//
// The table keeps command ids in an open-addressing hash table with one flag
// per slot. In administrator mode (allow-all) every command is allowed; in
// user mode a listed command is allowed by its flag and an unlisted command
// is always allowed. The table is stored per machine model in `Security.dat`.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace shell {

class CommandAccessTable {
public:
    // Largest table the file can describe (its count is one byte).
    static constexpr int kMaxCommands = 255;

    // Replaces the table with the given ids, every flag 0. Returns 0 for an
    // empty list, a list longer than kMaxCommands or an id of 0 (0 marks a
    // free slot).
    int Build(std::span<const uint16_t> ids);
    int Find(unsigned id) const;
    int IsAllowed(unsigned id) const;
    void SetAllowed(unsigned id, int flag);
    void SetAll(int flag);

    int GetCount() const { return static_cast<int>(ids_.size()); }
    unsigned GetId(int slot) const { return ids_.at(static_cast<size_t>(slot)); }
    int GetFlag(int slot) const { return flags_.at(static_cast<size_t>(slot)); }
    void SetFlag(int slot, int flag);
    int GetModulus() const { return modulus_; }

    int GetAllowAll() const { return allow_all_; }
    void SetAllowAll(int on) { allow_all_ = on ? 1 : 0; }
    int IsChanged() const { return changed_; }

    int CopyFrom(const CommandAccessTable& other);

    // Reads `Security.dat`; a damaged or missing file keeps the table as it
    // was. Returns 1 when the file was taken.
    int Load(const std::string& path);
    // Writes the table when it changed; reports a failure to the operator.
    int Save(const std::string& path);

    // The bytes of the file form of the table.
    std::vector<uint8_t> Serialize() const;
    // Takes a file image; 0 (table unchanged) when it is not a valid one.
    int Deserialize(std::span<const uint8_t> bytes);

private:
    void Place(uint16_t id);
    void RenumberOldCommands();

    int allow_all_ = 1;
    std::vector<uint16_t> ids_;
    std::vector<uint8_t> flags_;
    int modulus_ = 1;
    int changed_ = 0;
};

// The 25 commands listed when no `Security.dat` can be read.
std::span<const uint16_t> default_access_commands();
// The lathe edition's 24 commands.
std::span<const uint16_t> lathe_default_access_commands();
// Builds the edition's default list with every command allowed.
void build_default_access_table(CommandAccessTable& table, bool latheEdition = false);

// Short name ("Setup Offsets") and prompt of a command from the string table.
std::string get_command_name(unsigned id);
std::string get_command_description(unsigned id);

// Command-state rules of the commands guarded by the table.
struct CommandStateInput {
    bool program_running = false;  // RUN_RUNNING
    bool wizard_open = false;      // APP_WIZARD_OPEN
};
bool command_allowed_rule(const CommandAccessTable& table, unsigned id);
bool command_idle_rule(const CommandAccessTable& table, unsigned id, const CommandStateInput& state);
bool command_configuration_rule(const CommandAccessTable& table, unsigned id, const CommandStateInput& state);

}  // namespace shell
