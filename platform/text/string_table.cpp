/*
 * Splits a text in place: delimiters become terminators and item starts are kept as offsets, so
 * GetAt returns pointers into the shared buffer. They hold only until the next SetText.
 */
#include "platform/text/string_table.h"

void CStringTable::SetText(const char* text, char delimiter) {
    buffer_.clear();
    items_.clear();
    if (!text) return;
    buffer_ = text;
    std::size_t start = 0;
    for (std::size_t i = 0; i < buffer_.size(); ++i) {
        if (buffer_[i] != delimiter) continue;
        buffer_[i] = '\0';
        // With '~', "a~~b~" stores starts 0, 2 and 3; the second item is empty.
        items_.push_back(start);
        start = i + 1;
    }
}

bool CStringTable::LoadFromResource(unsigned id, char delimiter,
                                    const std::function<std::optional<std::string>(unsigned)>& lookup) {
    const std::optional<std::string> text = lookup ? lookup(id) : std::nullopt;
    if (!text) return false;
    SetText(text->c_str(), delimiter);
    return true;
}

const char* CStringTable::GetAt(int32_t index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return buffer_.c_str() + items_[static_cast<std::size_t>(index)];
}
