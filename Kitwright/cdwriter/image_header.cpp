/*
 * Turns a laid-out image tree into the bytes that precede the file data: volume descriptors, path
 * tables, directory records and, for a bootable disc, the boot record and catalogue. Nothing is
 * placed here by choice: the sector numbers and sizes come from the layout, so the layout must be
 * built after the last change to the tree. One zero-filled buffer is filled by sector position,
 * first the descriptors, then the path tables and the directories. The name conversion and record
 * length functions are also used by the layout, which keeps the reserved and the written sizes
 * equal.
 */
#include <cstring>

#include "Kitwright/cdwriter/image_records.h"
#include "Kitwright/cdwriter/image_tree.h"

namespace cdw {
namespace {

// Copied without its terminator into the 24 bytes between offset 4 and the checksum at 28, so it
// must not grow beyond 24 characters.
constexpr char kBootIdText[] = "KITWRIGHT INSTALL CD";

void le16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void be16w(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void be32w(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
// ISO 9660 stores many numbers twice, little-endian first: 1 becomes 01 00 00 01.
void both16(uint8_t* p, uint32_t v) {
    le16(p, v);
    be16w(p + 2, v);
}
void both32(uint8_t* p, uint32_t v) {
    le32(p, v);
    be32w(p + 4, v);
}

// Writes two bytes a character and no terminator; the caller provides the room.
void put_ucs2(uint8_t* p, const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) be16w(p + 2 * i, text[i]);
}

// The sector is the absolute one on the disc, the size is in bytes, and the time zone counts
// quarter hours from UTC.
struct Record {
    uint32_t sector = 0;
    uint32_t size = 0;
    const std::tm* time = nullptr;  // zero date when null
    int timezone = 0;
    uint8_t flags = 0;
};

// One directory record with a name of `name_length` bytes at `name`.
uint32_t put_record(uint8_t* p, const Record& r, const uint8_t* name, uint32_t name_length) {
    // 33 fixed bytes, the name, and a pad byte that keeps the length even: a 10-byte name gives
    // 44, a 1-byte name 34. The length is stored in a single byte, so a name can have at most 221
    // bytes. record_length() and the place step in directory() repeat this sum and must change
    // with it.
    const uint32_t length = 33 + name_length + (name_length % 2 == 0 ? 1 : 0);
    std::memset(p, 0, length);
    p[0] = static_cast<uint8_t>(length);
    both32(p + 2, r.sector);
    both32(p + 10, r.size);
    if (r.time) {
        // Both tm_year and the record count years from 1900, while tm_mon starts at 0 and the
        // record's month at 1.
        p[18] = static_cast<uint8_t>(r.time->tm_year);
        p[19] = static_cast<uint8_t>(r.time->tm_mon + 1);
        p[20] = static_cast<uint8_t>(r.time->tm_mday);
        p[21] = static_cast<uint8_t>(r.time->tm_hour);
        p[22] = static_cast<uint8_t>(r.time->tm_min);
        p[23] = static_cast<uint8_t>(r.time->tm_sec);
        // Signed quarter hours: five hours behind UTC is -20, stored as 0xEC.
        p[24] = static_cast<uint8_t>(static_cast<int8_t>(r.timezone));
    }
    p[25] = r.flags;
    both16(p + 28, 1);
    p[32] = static_cast<uint8_t>(name_length);
    std::memcpy(p + 33, name, name_length);
    return length;
}

class HeaderWriter {
public:
    explicit HeaderWriter(const ImageTree& tree) : tree_(tree), layout_(tree.layout) {
        // The buffer stops where the boot image begins, or at the first file when there is none;
        // the contents of either are not part of it. The zero fill matters, since reserved fields
        // and unused sector ends are never written explicitly.
        const uint32_t end = tree.boot_image_path.empty() ? layout_.first_file_sector : layout_.boot_image;
        buffer_.assign(size_t{end} * kSector, 0);
    }

    // Works once per object, because the buffer is moved out at the end. A boot sector number of 0
    // in the layout means that the part is absent.
    std::vector<uint8_t> build() {
        volume_descriptor(kFirstDescriptorSector, false);
        if (layout_.boot_record) boot_record();
        if (tree_.joliet) volume_descriptor(layout_.joliet_descriptor, true);
        uint8_t* terminator = at(layout_.terminator);
        terminator[0] = 255;
        std::memcpy(terminator + 1, "CD001", 5);
        terminator[6] = 1;
        path_table(false, false);
        path_table(false, true);
        if (tree_.joliet) {
            path_table(true, false);
            path_table(true, true);
        }
        for (const auto& folder : tree_.folders) directory(*folder, false);
        if (tree_.joliet)
            for (const auto& folder : tree_.folders) directory(*folder, true);
        if (layout_.boot_catalogue) boot_catalogue();
        return std::move(buffer_);
    }

private:
    // Buffer positions count from the start of this image, but sector numbers recorded on the disc
    // count from the start of the disc. With a session start of 10000, relative sector 20 lies at
    // byte 40960 of the buffer and is recorded as 10020.
    uint8_t* at(uint32_t relative_sector) { return buffer_.data() + size_t{relative_sector} * kSector; }
    uint32_t absolute(uint32_t relative_sector) const { return relative_sector + tree_.session_start; }

    void volume_descriptor(uint32_t sector, bool joliet) {
        uint8_t* d = at(sector);
        const ImageDir& root = *tree_.folders.front();
        d[0] = joliet ? 2 : 1;
        std::memcpy(d + 1, "CD001", 5);
        d[6] = 1;
        if (joliet) {
            std::u16string name = to_ucs2(tree_.volume_name);
            // The field holds 32 bytes, which is 16 characters here and 32 in the ISO descriptor.
            put_ucs2(d + 40, name.substr(0, 16));
            // This escape sequence marks the names as UCS-2; without it a reader would not
            // recognise the descriptor as Joliet.
            d[88] = 0x25;
            d[89] = 0x2F;
            d[90] = 0x40;
        } else {
            std::string name = tree_.volume_name.substr(0, 32);
            for (size_t i = 0; i < name.size(); ++i)
                d[40 + i] = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(name[i])));
        }
        // The session start is included because the volume's size counts from the start of the
        // disc, not of the session.
        both32(d + 80, tree_.session_start + layout_.image_sectors);
        both16(d + 120, 1);
        both16(d + 124, 1);
        both16(d + 128, kSector);
        both32(d + 132, joliet ? layout_.joliet_path_size : layout_.iso_path_size);
        le32(d + 140, absolute(joliet ? layout_.joliet_path_le : layout_.iso_path_le));
        be32w(d + 148, absolute(joliet ? layout_.joliet_path_be : layout_.iso_path_be));
        const uint8_t self = 0;
        // The root's own directory record is embedded here; its one-byte zero name makes it
        // exactly 34 bytes. Readers start from it, so its sector and size must match what
        // directory() writes.
        put_record(d + 156,
                   Record{absolute(joliet ? root.joliet_sector : root.iso_sector),
                          joliet ? root.joliet_size : root.iso_size, nullptr, 0, 2},
                   &self, 1);
        d[881] = 1;
    }

    // The boot system identifier that El Torito readers look for, byte for
    // byte ("EL TORITO " and the standard's own word for its document).
    static constexpr char kBootSystemId[23] = {'E', 'L', ' ', 'T', 'O', 'R', 'I', 'T', 'O', ' ', 'S', 'P',
                                               'E', 'C', 'I', 'F', 'I', 'C', 'A', 'T', 'I', 'O', 'N'};

    void boot_record() {
        uint8_t* d = at(layout_.boot_record);
        d[0] = 0;
        std::memcpy(d + 1, "CD001", 5);
        d[6] = 1;
        std::memcpy(d + 7, kBootSystemId, sizeof kBootSystemId);
        // The only link from the descriptors to the boot catalogue, hence an absolute sector.
        le32(d + 71, absolute(layout_.boot_catalogue));
    }

    void boot_catalogue() {
        uint8_t* c = at(layout_.boot_catalogue);
        c[0] = 1;
        c[1] = 0;
        std::memcpy(c + 4, kBootIdText, sizeof kBootIdText - 1);
        c[30] = 0x55;
        c[31] = 0xAA;
        uint32_t sum = 0;
        // The catalogue's first 32 bytes must add up to zero as 16-bit little-endian words. The
        // checksum field is still zero while summing, so this has to come after the other fields
        // are set. A sum of 0x1AA56 keeps 0xAA56 and stores 0x55AA.
        for (int i = 0; i < 32; i += 2) sum += c[i] | c[i + 1] << 8;
        le16(c + 28, (0x10000 - (sum & 0xFFFF)) & 0xFFFF);
        c[32] = 0x88;
        // The media type follows from the image size: 1, 2 and 3 are the 1.2, 1.44 and 2.88 MB
        // floppies, and other sizes are declared a hard disk.
        c[33] = tree_.boot_image_size == 1228800   ? 1
                : tree_.boot_image_size == 1474560 ? 2
                : tree_.boot_image_size == 2949120 ? 3
                                                   : 4;
        le16(c + 38, 1);
        le32(c + 40, absolute(layout_.boot_image));
    }

    void path_table(bool joliet, bool big_endian) {
        const uint32_t start = joliet ? (big_endian ? layout_.joliet_path_be : layout_.joliet_path_le)
                                      : (big_endian ? layout_.iso_path_be : layout_.iso_path_le);
        uint8_t* p = at(start);
        // Folders must be written in path order, since a record's position in the table is the
        // number its children give as parent. The root names itself as parent, number 1.
        for (const ImageDir* folder : tree_.path_order) {
            const bool root = folder == tree_.folders.front().get();
            std::vector<uint8_t> id;
            if (root) {
                id.push_back(0);
            } else if (joliet) {
                std::u16string name = to_ucs2(folder->long_name);
                id.resize(name.size() * 2);
                put_ucs2(id.data(), name);
            } else {
                id.assign(folder->iso_name.begin(), folder->iso_name.end());
            }
            p[0] = static_cast<uint8_t>(id.size());
            const uint32_t sector = absolute(joliet ? folder->joliet_sector : folder->iso_sector);
            const uint32_t parent = root ? 1 : folder->parent->path_number;
            if (big_endian) {
                be32w(p + 2, sector);
                be16w(p + 6, parent);
            } else {
                le32(p + 2, sector);
                le16(p + 6, parent);
            }
            std::memcpy(p + 8, id.data(), id.size());
            // Odd names get a pad byte, as path_table_size() counts them. Records follow each
            // other without regard to sector ends, unlike directory records.
            p += 8 + id.size() + id.size() % 2;
        }
    }

    void directory(const ImageDir& folder, bool joliet) {
        const uint32_t first = joliet ? folder.joliet_sector : folder.iso_sector;
        uint8_t* sector_start = at(first);
        uint32_t used = 0;
        auto place = [&](const Record& r, const uint8_t* name, uint32_t length) {
            const uint32_t record = 33 + length + (length % 2 == 0 ? 1 : 0);
            // A record may not cross a sector end: with 2010 bytes used, a 44-byte record would
            // reach 2054, so it starts the next sector. folder_bytes() applies the same rule; if
            // the two differed, records would run into the next folder's sectors.
            if (used + record > kSector) {
                sector_start += kSector;
                used = 0;
            }
            put_record(sector_start + used, r, name, length);
            used += record;
        };
        auto own = [&](const ImageDir& d) {
            return Record{absolute(joliet ? d.joliet_sector : d.iso_sector), joliet ? d.joliet_size : d.iso_size,
                          nullptr, 0, 2};
        };
        // Names of a single 0 and 1 byte stand for the folder itself and its parent. The root is
        // its own parent, so it needs no special case.
        const uint8_t dot = 0, dotdot = 1;
        place(own(folder), &dot, 1);
        place(own(*folder.parent), &dotdot, 1);
        for (const ImageEntry* child : folder.children) {
            Record r{0, 0, &child->time, tree_.timezone_quarters, static_cast<uint8_t>(child->hidden ? 1 : 0)};
            if (child->folder) {
                r = own(*child->folder);
                r.time = &child->time;
                r.timezone = tree_.timezone_quarters;
                r.flags = static_cast<uint8_t>(2 | (child->hidden ? 1 : 0));
            } else if (child->size > 0) {
                // A carried-over file already has its absolute sector from an earlier session.
                // Others count from the first file sector: with that at 40, a file at 5 and a
                // session start of 1000, the record says 1045. Empty files keep sector 0 and size
                // 0.
                r.sector = child->carried_over ? child->sector : absolute(layout_.first_file_sector + child->sector);
                r.size = child->size;
            }
            std::vector<uint8_t> name;
            if (joliet) {
                std::u16string text = to_ucs2(child->long_name);
                name.resize(text.size() * 2);
                put_ucs2(name.data(), text);
            } else {
                name.assign(child->iso_name.begin(), child->iso_name.end());
            }
            place(r, name.data(), static_cast<uint32_t>(name.size()));
        }
    }

    const ImageTree& tree_;
    const ImageLayout& layout_;
    std::vector<uint8_t> buffer_;
};

}  // namespace

size_t ucs2_length(const std::string& name) { return to_ucs2(name).size(); }

std::u16string to_ucs2(const std::string& name) {
    std::u16string out;
    for (size_t i = 0; i < name.size();) {
        const unsigned char lead = static_cast<unsigned char>(name[i]);
        uint32_t code = lead;
        size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        if (i + extra >= name.size()) extra = 0;  // a cut sequence: its bytes stand for themselves
        if (extra) {
            // The mask leaves the lead byte's payload bits: C3 A9 gives 3, then 3 << 6 | 0x29,
            // which is 0xE9.
            code = lead & (0x3F >> extra);
            for (size_t k = 1; k <= extra; ++k) code = code << 6 | (static_cast<unsigned char>(name[i + k]) & 0x3F);
        }
        i += extra + 1;
        // UCS-2 Level 1 has no surrogates: characters beyond it become '_'.
        out.push_back(code > 0xFFFF ? u'_' : static_cast<char16_t>(code));
    }
    return out;
}

// Must give the same length as put_record() for the same entry, because the layout reserves
// directory space by it.
uint32_t record_length(const ImageEntry& entry, bool joliet) {
    const uint32_t name =
        joliet ? 2 * static_cast<uint32_t>(ucs2_length(entry.long_name)) : static_cast<uint32_t>(entry.iso_name.size());
    return 33 + name + (name % 2 == 0 ? 1 : 0);
}

std::vector<uint8_t> cdw_write_header(const ImageTree& tree) {
    // An empty result means the tree has no root or was changed since its layout was built.
    if (!tree.layout_current || tree.folders.empty()) return {};
    return HeaderWriter(tree).build();
}

}  // namespace cdw
