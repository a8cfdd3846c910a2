#pragma once
// The tree of files and folders that goes on the disc, and its layout as a
// single-session ISO 9660 image with Joliet names (and optionally an
// El Torito floppy-emulation boot image).

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cdw {

constexpr size_t kMaxEntries = 100000;
constexpr size_t kMaxFolders = 65000;
// 34 + 2 x 110 is the longest Joliet directory record that fits 255 bytes.
constexpr size_t kMaxJolietName = 110;
constexpr uint32_t kBootImageSize = 1474560;
constexpr uint32_t kFirstDescriptorSector = 16;

// What the file system tells about one file or folder.
struct FindData {
    std::string name;
    std::string short_name;  // Linux has none: the tree makes one as a Windows volume would
    uint64_t size = 0;
    std::time_t write_time = 0;
    bool is_folder = false;
    bool hidden = false;
};

struct ImageDir;

struct ImageEntry {
    std::string long_name;
    std::string iso_name;
    uint32_t size = 0;
    std::tm time{};
    bool is_folder = false;
    bool hidden = false;
    std::string source_path;
    uint32_t sector = 0;
    bool carried_over = false;
    ImageDir* folder = nullptr;
};

struct ImageDir {
    ImageDir* parent = nullptr;
    std::string long_name;
    std::string iso_name;
    std::vector<ImageEntry*> children;  // in order of addition
    uint32_t path_number = 0;           // from 1, in path-table order
    uint32_t iso_sector = 0, joliet_sector = 0;
    uint32_t iso_size = 0, joliet_size = 0;
};

struct ImageLayout {
    uint32_t boot_record = 0, joliet_descriptor = 0, terminator = 0;
    uint32_t iso_path_size = 0, iso_path_le = 0, iso_path_be = 0;
    uint32_t joliet_path_size = 0, joliet_path_le = 0, joliet_path_be = 0;
    uint32_t boot_catalogue = 0, boot_image = 0;
    uint32_t first_file_sector = 0;
    uint32_t image_sectors = 0;
};

struct ImageTree {
    std::vector<std::unique_ptr<ImageEntry>> entries;
    std::vector<std::unique_ptr<ImageDir>> folders;  // the root first
    std::vector<ImageDir*> path_order;
    std::string volume_name;
    bool joliet = true;
    std::string boot_image_path;
    uint32_t boot_image_size = 0;
    uint32_t session_start = 0;
    int timezone_quarters = 0;  // local offset from UTC in 15-minute units
    ImageLayout layout;
    bool layout_current = false;
};

void cdw_reset_tree(ImageTree& tree);
ImageDir* cdw_find_dir(ImageTree& tree, const std::string& image_path);
// Null when refused: a name too long for a Joliet record, a file of 4 GiB
// or more, or a full entry table.
ImageEntry* cdw_add_entry(ImageTree& tree, ImageDir& folder, const FindData& find, const std::string& source_path,
                          std::optional<uint32_t> carried_over_address = std::nullopt);
ImageDir* cdw_add_dir(ImageTree& tree, ImageDir& parent, const FindData& find);
int cdw_add_folder(ImageTree& tree, const std::string& image_path, const std::string& source_folder,
                   const std::string& pattern, bool recurse, bool mirror_path);
ImageEntry* cdw_add_file(ImageTree& tree, const std::string& image_path, const std::string& file);
bool cdw_set_boot_image(ImageTree& tree, const char* path);
uint32_t cdw_build_layout(ImageTree& tree);
// The metadata: every sector before the boot image (or the first file);
// empty when the layout is not current.
std::vector<uint8_t> cdw_write_header(const ImageTree& tree);

// The find data of a file or folder on disk, or nothing.
std::optional<FindData> find_data_of(const std::string& path);

}  // namespace cdw
