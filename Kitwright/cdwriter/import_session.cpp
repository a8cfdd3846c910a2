// Reading an earlier session's Joliet tree back into the image tree, so a
// further session can carry its files over. The disc is outside data: every
// record is checked against its sector and the walk is bounded, so a
// corrupt disc neither loops nor reads past a buffer.

#include <cstring>
#include <ctime>
#include <algorithm>
#include <set>
#include <string>

#include "Kitwright/cdwriter/burner.h"
#include "Kitwright/cdwriter/mmc_commands.h"
#include "platform/log/logger.h"

namespace cdw {
namespace {

constexpr uint32_t kDescriptorSearch = 33;
constexpr uint32_t kMaxFolderBytes = 64 * kSectorSize;  // a folder of ~2000 records
constexpr int kMaxDepth = 64;

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

uint32_t msf_address(const uint8_t* msf) { return msf[1] * 4500u + msf[2] * 75u + msf[3] - 150u; }

struct Extent {
    uint32_t sector = 0;
    uint32_t size = 0;
};

// One file or folder found on the disc; its parent is an earlier folder of
// the list, or the image folder imported into (-1).
struct Found {
    long parent = -1;
    FindData find;
    uint32_t address = 0;
};

// Reads the whole tree before anything joins the image tree, so a damaged
// disc leaves the image tree as it was.
class SessionReader {
public:
    explicit SessionReader(DriveContext& drive) : drive_(drive) {}

    const std::vector<Found>& found() const { return found_; }

    bool read_tree(uint32_t session_address) {
        std::vector<uint8_t> sector(kSectorSize);
        for (uint32_t i = 0; i < kDescriptorSearch; ++i) {
            if (!cdw_read10(drive_, session_address + i, 1, sector.data())) return false;
            if (sector[0] == 2 && std::memcmp(sector.data() + 1, "CD001", 5) == 0) {
                const uint8_t* root = sector.data() + 156;
                return walk(Extent{le32(root + 2), le32(root + 10)}, -1, 0);
            }
            if (sector[0] == 255 && std::memcmp(sector.data() + 1, "CD001", 5) == 0)
                return false;  // the set ended without a Joliet descriptor
        }
        return false;
    }

private:
    bool walk(Extent folder, long parent, int depth) {
        if (depth > kMaxDepth || folder.size == 0 || folder.size > kMaxFolderBytes ||
            !visited_.insert(folder.sector).second)
            return false;
        const uint32_t sectors = (folder.size + kSectorSize - 1) / kSectorSize;
        std::vector<uint8_t> data(size_t{sectors} * kSectorSize);
        if (!cdw_read10(drive_, folder.sector, static_cast<uint16_t>(sectors), data.data())) return false;
        for (uint32_t s = 0; s < sectors; ++s) {
            const uint8_t* base = data.data() + size_t{s} * kSectorSize;
            for (uint32_t at = 0; at < kSectorSize;) {
                const uint8_t length = base[at];
                if (length == 0) break;  // the rest of the sector is padding
                if (length < 34 || at + length > kSectorSize || 33u + base[at + 32] > length) return false;
                if (!record(base + at, parent, depth)) return false;
                at += length;
            }
        }
        return true;
    }

    bool record(const uint8_t* r, long parent, int depth) {
        const uint8_t name_length = r[32];
        if (name_length == 1 && (r[33] == 0 || r[33] == 1)) return true;  // "." and ".."
        if (found_.size() >= kMaxEntries) return false;
        FindData find;
        for (uint32_t i = 0; i + 1 < name_length; i += 2) {
            const char ch = static_cast<char>(r[33 + i + 1]);
            if (ch == ';') break;
            find.name += ch;
        }
        if (find.name.empty()) return false;
        std::tm when{};
        when.tm_year = r[18];
        when.tm_mon = r[19] - 1;
        when.tm_mday = r[20];
        when.tm_hour = r[21];
        when.tm_min = r[22];
        when.tm_sec = r[23];
        when.tm_isdst = -1;
        find.write_time = std::mktime(&when);
        find.hidden = r[25] & 1;
        const Extent extent{le32(r + 2), le32(r + 10)};
        if (r[25] & 2) {
            find.is_folder = true;
            found_.push_back(Found{parent, find, 0});
            return walk(extent, static_cast<long>(found_.size() - 1), depth + 1);
        }
        find.size = extent.size;
        // The name as the file system would give it: the suffix is added again.
        if (find.name.back() == '.') find.name.pop_back();
        found_.push_back(Found{parent, find, extent.sector});
        return true;
    }

    DriveContext& drive_;
    std::vector<Found> found_;
    std::set<uint32_t> visited_;
};

void carry_over(ImageTree& tree, ImageDir& into, const std::vector<Found>& found) {
    std::vector<ImageDir*> folders(found.size(), nullptr);
    for (size_t i = 0; i < found.size(); ++i) {
        ImageDir* parent = found[i].parent < 0 ? &into : folders[static_cast<size_t>(found[i].parent)];
        if (!parent) continue;  // below a folder the tree refused
        if (found[i].find.is_folder)
            folders[i] = cdw_add_dir(tree, *parent, found[i].find);
        else
            cdw_add_entry(tree, *parent, found[i].find, "", found[i].address);
    }
}

}  // namespace

int CMCDBurner::ImportSession(int session, const std::string& image_path) {
    ImageDir* into = cdw_find_dir(tree_, image_path);
    if (!into) return 0;
    phase_ = kPhaseReadingSession;
    uint8_t toc[804] = {};
    int used = 0;
    uint32_t address = 0;
    if (cdw_read_toc(drive_, true, 1, 0, toc, 12)) {
        const int last = toc[3];
        used = session <= 0 || session > last ? last : session;
        if (used == last) {
            address = msf_address(toc + 8);
        } else if (cdw_read_toc(drive_, true, 0, 0, toc, 255)) {
            // One track per session, as the writer writes them.
            const uint32_t tracks = std::min<uint32_t>((be16(toc) - 2u) / 8, (255 - 4) / 8);
            address = 0;
            for (uint32_t i = 0; i < tracks; ++i)
                if (toc[4 + 8 * i + 2] == used) address = msf_address(toc + 4 + 8 * i + 4);
        }
    }
    SessionReader reader(drive_);
    if (used != 0 && reader.read_tree(address)) {
        carry_over(tree_, *into, reader.found());
    } else {
        if (used != 0)
            platform::log_message(platform::LOG_ERROR, "CD writer: session " + std::to_string(used) +
                                                           " of the disc is damaged; nothing was imported");
        used = 0;
    }
    tree_.layout_current = false;
    phase_ = kPhaseIdle;
    return used;
}

}  // namespace cdw
