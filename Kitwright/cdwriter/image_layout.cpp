/*
 * Decides where each part of the image goes, before any of it is written. Sectors are handed out
 * in one forward pass, from the descriptors through the path tables and directories to the boot
 * parts and the files, so each part's size must be known before the next gets its place. The
 * numbers are relative to the start of the image; the header writer adds the session start.
 * Results are stored in the tree itself and hold until it is changed.
 */
#include <algorithm>
#include <map>

#include "Kitwright/cdwriter/image_records.h"
#include "Kitwright/cdwriter/image_tree.h"

namespace cdw {
namespace {

// Bounds the loop should the order never settle; the numbers still match the last order, as each
// new order is renumbered.
constexpr int kMaxOrderPasses = 1000;

// Folders by parent number, then by long name, renumbered until a pass
// changes nothing.
void order_path_table(ImageTree& tree) {
    std::vector<ImageDir*> order;
    for (auto& folder : tree.folders) order.push_back(folder.get());
    std::map<const ImageDir*, uint32_t> number;
    auto renumber = [&] {
        for (size_t i = 0; i < order.size(); ++i) number[order[i]] = static_cast<uint32_t>(i + 1);
    };
    renumber();
    for (int pass = 0; pass < kMaxOrderPasses; ++pass) {
        std::vector<ImageDir*> sorted = order;
        // The root stays first, so the tree must have at least that one folder. Sorting by parent
        // number changes the numbers themselves, hence the passes: root, B, X inside B, A becomes
        // root, A, B, X, and the next pass finds nothing to move.
        std::stable_sort(sorted.begin() + 1, sorted.end(), [&](const ImageDir* a, const ImageDir* b) {
            uint32_t pa = number[a->parent], pb = number[b->parent];
            return pa != pb ? pa < pb : a->long_name < b->long_name;
        });
        if (sorted == order) break;
        order = std::move(sorted);
        renumber();
    }
    for (ImageDir* folder : order) folder->path_number = number[folder];
    tree.path_order = std::move(order);
}

uint32_t path_table_size(const ImageTree& tree, bool joliet) {
    // The root's record: 8 bytes, a one-byte name and a pad byte. Joliet names below need no
    // padding, being two bytes a character.
    uint32_t size = 10;
    for (size_t i = 1; i < tree.folders.size(); ++i) {
        const ImageDir& folder = *tree.folders[i];
        size += joliet ? 8 + 2 * static_cast<uint32_t>(ucs2_length(folder.long_name))
                       : 8 + static_cast<uint32_t>(folder.iso_name.size()) + (folder.iso_name.size() % 2);
    }
    return size;
}

}  // namespace

// Rounds up: 2048 bytes take one sector, 2049 take two, and 0 take none.
uint32_t sectors_of(uint64_t bytes) { return static_cast<uint32_t>((bytes + kSector - 1) / kSector); }

uint32_t folder_bytes(const ImageDir& folder, bool joliet) {
    // 68 bytes are the two 34-byte records for the folder itself and its parent, so even an empty
    // folder takes a sector.
    uint32_t sectors = 1, used = 68;
    for (const ImageEntry* child : folder.children) {
        const uint32_t length = record_length(*child, joliet);
        if (used + length > kSector) {
            ++sectors;
            used = 0;
        }
        used += length;
    }
    return sectors * kSector;
}

uint32_t cdw_build_layout(ImageTree& tree) {
    ImageLayout& layout = tree.layout;
    // Clearing the old layout leaves 0 for the parts this image lacks, which the header writer
    // takes as absent.
    layout = ImageLayout{};
    order_path_table(tree);
    uint32_t next = kFirstDescriptorSector + 1;
    if (!tree.boot_image_path.empty()) layout.boot_record = next++;
    if (tree.joliet) layout.joliet_descriptor = next++;
    layout.terminator = next++;

    layout.iso_path_size = path_table_size(tree, false);
    layout.iso_path_le = next;
    layout.iso_path_be = next + sectors_of(layout.iso_path_size);
    next = layout.iso_path_be + sectors_of(layout.iso_path_size);
    if (tree.joliet) {
        layout.joliet_path_size = path_table_size(tree, true);
        layout.joliet_path_le = next;
        layout.joliet_path_be = next + sectors_of(layout.joliet_path_size);
        next = layout.joliet_path_be + sectors_of(layout.joliet_path_size);
    }
    for (auto& folder : tree.folders) {
        folder->iso_size = folder_bytes(*folder, false);
        folder->iso_sector = next;
        next += folder->iso_size / kSector;
    }
    if (tree.joliet) {
        for (auto& folder : tree.folders) {
            folder->joliet_size = folder_bytes(*folder, true);
            folder->joliet_sector = next;
            next += folder->joliet_size / kSector;
        }
    }
    if (!tree.boot_image_path.empty()) {
        layout.boot_catalogue = next++;
        layout.boot_image = next;
        // An image of 1474560 bytes takes 720 sectors.
        next += tree.boot_image_size / kSector;
    }
    layout.first_file_sector = next;
    uint32_t file_sectors = 0;
    // File contents have to follow in this same order, since sectors are given out one after
    // another. Sizes of 5000, 0 and 100 bytes give sectors 0, 0 and 3 and a total of 4.
    // Carried-over files keep their sector and take no room.
    for (auto& entry : tree.entries) {
        if (entry->is_folder || entry->carried_over) continue;
        if (entry->size == 0) {
            entry->sector = 0;
            continue;
        }
        entry->sector = file_sectors;
        file_sectors += sectors_of(entry->size);
    }
    layout.image_sectors = layout.first_file_sector + file_sectors;
    // Lets cdw_write_header() accept the tree; adding an entry or setting the boot image clears it
    // again.
    tree.layout_current = true;
    return layout.image_sectors;
}

}  // namespace cdw
