#pragma once
// A small list of texts kept in one buffer: the pieces of a text that end
// with a delimiter ("Verbose~LogDesc: Verbose~" holds two items). A piece
// after the last delimiter is not an item.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CStringTable {
public:
    // Null clears the table.
    void SetText(const char* text, char delimiter);
    // The text of a string resource, found through `lookup`; false (table
    // unchanged) when the resource does not exist.
    bool LoadFromResource(unsigned id, char delimiter,
                          const std::function<std::optional<std::string>(unsigned)>& lookup);
    int32_t GetCount() const { return static_cast<int32_t>(items_.size()); }
    // The item, or null outside 0..count-1.
    const char* GetAt(int32_t index) const;

private:
    std::string buffer_;              // every delimiter replaced by a terminator
    std::vector<std::size_t> items_;  // start of each item in the buffer
};
