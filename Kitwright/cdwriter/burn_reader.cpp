// The reader thread: the image's metadata and then the files' contents, cut
// into 64 KiB blocks for the writer. Every file ends on a sector boundary.

#include <algorithm>
#include <cstdio>
#include <memory>

#include "Kitwright/cdwriter/burner.h"
#include "Kitwright/cdwriter/mmc_commands.h"

namespace cdw {
namespace {

// unique_ptr calls this only for a non-null pointer, so a failed fopen leaves nothing to close.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Collects bytes into blocks and hands each full one to the queue.
class BlockFiller {
public:
    explicit BlockFiller(BlockQueue& queue) : queue_(queue) { block_.reserve(kBlockSize); }

    // Appends a source's bytes padded with zeros to `padded` bytes; false
    // when the source gave fewer bytes than it should or the queue aborted.
    bool append(std::FILE* source, uint64_t length, uint64_t padded) {
        // `padded` must not be below `length`: the difference is unsigned and would wrap to a huge
        // run of zeros.
        uint64_t left = length, pad = padded - length;
        while (left > 0) {
            const size_t room = kBlockSize - block_.size();
            const size_t chunk = static_cast<size_t>(std::min<uint64_t>(room, left));
            const size_t at = block_.size();
            block_.resize(at + chunk);
            // The block has already grown by `chunk`, so after a short read its tail is not file
            // data. The callers then give up without calling finish(), and that block never
            // reaches the queue.
            if (std::fread(block_.data() + at, 1, chunk, source) != chunk) return false;
            left -= chunk;
            if (!flush_full()) return false;
        }
        while (pad > 0) {
            const size_t chunk = static_cast<size_t>(std::min<uint64_t>(kBlockSize - block_.size(), pad));
            block_.resize(block_.size() + chunk, 0);
            pad -= chunk;
            if (!flush_full()) return false;
        }
        return true;
    }

    bool append(const uint8_t* data, size_t length) {
        while (length > 0) {
            const size_t chunk = std::min(kBlockSize - block_.size(), length);
            block_.insert(block_.end(), data, data + chunk);
            data += chunk;
            length -= chunk;
            if (!flush_full()) return false;
        }
        return true;
    }

    // Sends the last, shorter block. When the data ended exactly on a block boundary there is
    // nothing left, and no empty block is queued.
    bool finish() { return block_.empty() || push(); }

private:
    bool flush_full() { return block_.size() < kBlockSize || push(); }
    // The swap hands the filled storage to the queue and leaves block_ empty with room for a whole
    // block, so filling it never reallocates.
    bool push() {
        std::vector<uint8_t> full;
        full.reserve(kBlockSize);
        full.swap(block_);
        return queue_.push(std::move(full));
    }

    BlockQueue& queue_;
    std::vector<uint8_t> block_;
};

// Rounds up to whole sectors: with 2048-byte sectors 5000 bytes become 6144, while 4096 stay 4096
// and 0 stays 0.
uint64_t whole_sectors(uint64_t bytes) { return (bytes + kSectorSize - 1) / kSectorSize * kSectorSize; }

}  // namespace

// The boot image comes first, then the entries in tree order, and this order must match the
// sectors given out by the layout. Folders, carried-over entries and empty files have no contents
// to stream. The sizes are those recorded in the tree, so a file that has shrunk since fails in
// append(), and one that has grown is cut at its recorded size.
std::vector<StreamedFile> streamed_files(const ImageTree& tree) {
    std::vector<StreamedFile> files;
    if (!tree.boot_image_path.empty()) files.push_back(StreamedFile{tree.boot_image_path, tree.boot_image_size});
    for (const auto& entry : tree.entries)
        if (!entry->is_folder && !entry->carried_over && !entry->source_path.empty() && entry->size > 0)
            files.push_back(StreamedFile{entry->source_path, entry->size});
    return files;
}

// The error is set before the abort: start() may be woken from wait_ready() by it, and it puts
// kErrorCancelled only where no error stands yet.
void CMCDBurner::fail_source() {
    error_ = kErrorSourceUnreadable;
    queue_.abort();
    queue_.clear();
    queue_.set_reader_done();
}

void CMCDBurner::reader_main() {
    if (mode_ == Mode::from_file)
        read_image_file();
    else
        read_tree();
}

void CMCDBurner::read_image_file() {
    File image(std::fopen(file_path_.c_str(), "rb"));
    BlockFiller filler(queue_);
    if (!image ||
        !filler.append(image.get(), uint64_t{image_sectors_} * kSectorSize, uint64_t{image_sectors_} * kSectorSize) ||
        !filler.finish()) {
        // A queue that is already aborted means a cancel or a failed write, whose own error must
        // not be replaced by an unreadable source.
        if (!queue_.aborted()) fail_source();
        queue_.set_reader_done();
        return;
    }
    queue_.set_reader_done();
}

void CMCDBurner::read_tree() {
    BlockFiller filler(queue_);
    if (!filler.append(header_.data(), header_.size())) {
        queue_.set_reader_done();
        return;
    }
    // Swapping with an empty vector gives the memory back at once; clear() would keep it allocated
    // for the whole burn.
    std::vector<uint8_t>().swap(header_);
    auto stream = [&](const std::string& path, uint64_t size) {
        File file(std::fopen(path.c_str(), "rb"));
        if (!file || !filler.append(file.get(), size, whole_sectors(size))) {
            if (!queue_.aborted()) fail_source();
            return false;
        }
        return true;
    };
    for (const StreamedFile& source : sources_) {
        if (!stream(source.path, source.size)) {
            queue_.set_reader_done();
            return;
        }
    }
    // push() fails only on an abort, which the writer checks for itself, so the result is not
    // needed here.
    filler.finish();
    queue_.set_reader_done();
}

}  // namespace cdw
