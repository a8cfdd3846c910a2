#pragma once
// Sizes and byte forms shared by the layout and the metadata writer.

#include <cstdint>
#include <string>

#include "Kitwright/cdwriter/image_tree.h"

namespace cdw {

constexpr uint32_t kSector = 2048;

uint32_t sectors_of(uint64_t bytes);
// Characters of a name in UCS-2 (the names are taken as UTF-8).
size_t ucs2_length(const std::string& name);
std::u16string to_ucs2(const std::string& name);
uint32_t record_length(const ImageEntry& entry, bool joliet);
// Bytes of a folder's records in whole sectors; no record straddles two.
uint32_t folder_bytes(const ImageDir& folder, bool joliet);

}  // namespace cdw
