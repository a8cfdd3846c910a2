#pragma once
// The in-memory INI model every configuration object reads and writes
// through: sections, keys and comment lines in file order, names looked up
// without regard to case, nothing ever removed (deletion only marks an item,
// and marked items are left out when the file is written).
//
// Sections are shared objects: a section handed to a client stays valid for
// as long as the client holds it, whatever happens to the model.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mivocfg {

// One line of a section: key=value, or a comment line (key = the whole line,
// beginning with ";").
class INIValue {
public:
    INIValue() = default;
    INIValue(std::string key, std::string value) { Set(std::move(key), std::move(value)); }

    // Sets key and value; a key beginning with ";" makes a comment line. Live afterwards.
    int Set(std::string key, std::string value);
    INIValue Clone() const { return *this; }

    const std::string& key() const { return key_; }
    const std::string& value() const { return value_; }
    void set_value(std::string value) { value_ = std::move(value); }
    bool is_comment() const { return comment_; }
    bool is_deleted() const { return deleted_; }
    void mark_deleted() { deleted_ = true; }
    void revive() { deleted_ = false; }

private:
    std::string key_;
    std::string value_;
    bool deleted_ = false;
    bool comment_ = false;
};

class INISection {
public:
    explicit INISection(std::string name = {}) : name_(std::move(name)) {}

    int SetName(std::string name);
    int AddValue(INIValue value);
    // A new section with the same name and state and a copy of every entry,
    // deleted ones included.
    std::shared_ptr<INISection> Clone() const { return std::make_shared<INISection>(*this); }

    // The first entry that is not a comment line and whose key equals `key`
    // without regard to case, live or deleted; nullptr when absent.
    INIValue* FindValue(std::string_view key);
    const INIValue* FindValue(std::string_view key) const;

    // An entry found keeps its state (a deleted one stays deleted) and gets
    // the new value: returns 0. Otherwise a new live entry is appended: 1.
    int SetValue(std::string_view key, std::string value);

    const std::string& name() const { return name_; }
    bool is_deleted() const { return deleted_; }
    void mark_deleted() { deleted_ = true; }
    const std::vector<INIValue>& entries() const { return entries_; }

private:
    std::string name_;
    bool deleted_ = false;
    std::vector<INIValue> entries_;
};

class CMemINI {
public:
    // Appends the sections of the file at `path` (a Windows-style path is
    // accepted, and names are matched on disk without regard to case).
    // 1 when read, 0 when it could not be opened (model unchanged).
    int Load(std::string_view path);

    // Writes the model atomically (temporary file, flush, rename): 1 when
    // written, 0 when not, the previous file then being left as it was.
    int Save(std::string_view path) const;

    // The first section named `name` without regard to case, live or deleted.
    std::shared_ptr<INISection> FindSection(std::string_view name) const;

    // Empty name: nothing, 0. Otherwise a new live section, attached: 1.
    int AddSection(std::string name);
    int AttachSection(std::shared_ptr<INISection> section);

    // One line of a file, leading blanks removed, outside section headers.
    void ParseLine(std::string_view line);

    // Reading and writing without files: what Load and Save do with the text.
    void load_text(std::string_view text);
    std::string saved_text() const;

    const std::vector<std::shared_ptr<INISection>>& sections() const { return sections_; }

private:
    std::vector<std::shared_ptr<INISection>> sections_;
    std::shared_ptr<INISection> current_;
};

}  // namespace mivocfg
