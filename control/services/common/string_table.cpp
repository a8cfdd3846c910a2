/*
 * Keeps one process-wide map from number to text behind a mutex. The first use builds it from
 * shell_strings(), so texts added later replace those and never the reverse. Lookups return
 * copies, which outlive the lock.
 */
#include "control/services/common/string_table.h"

#include <map>
#include <mutex>
#include <span>

namespace shell {

std::span<const ResString> shell_strings();  // shell_strings.cpp

namespace {

struct Table {
    std::mutex mutex;
    std::map<unsigned, std::string> texts;

    Table() {
        for (const auto& s : shell_strings()) texts[s.id] = s.text;
    }
};

Table& table() {
    static Table instance;
    return instance;
}

}  // namespace

void add_res_strings(std::initializer_list<ResString> strings) {
    Table& t = table();
    std::lock_guard guard(t.mutex);
    // A null text is stored as an empty one: has_res_string then reports the number, though
    // res_string_raw returns nothing.
    for (const auto& s : strings) t.texts[s.id] = s.text ? s.text : "";
}

std::string res_string_raw(unsigned id) {
    Table& t = table();
    std::lock_guard guard(t.mutex);
    auto it = t.texts.find(id);
    return it == t.texts.end() ? std::string() : it->second;
}

bool has_res_string(unsigned id) {
    Table& t = table();
    std::lock_guard guard(t.mutex);
    return t.texts.count(id) != 0;
}

}  // namespace shell
