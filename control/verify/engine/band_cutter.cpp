/*
 * Collects tool moves with the cells they reach and cuts them into the height field batch by
 * batch. Add fills pending_; when it is full, StartCutting waits for the previous batch, swaps the
 * two and hands the tiles to the pool, so the caller never writes to cutting_ while helpers read
 * it. Flush must be called before the field is read, since moves may still be waiting or being
 * cut.
 */
#include "control/verify/engine/band_cutter.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace preview {
namespace {

// The ends are exclusive, so tiles that only share a border, such as rows 0 to 5 and 5 to 10, do
// not overlap.
bool overlap(const HeightField::Tile& a, const HeightField::Tile& b) {
    return a.rowBegin < b.rowEnd && b.rowBegin < a.rowEnd && a.columnBegin < b.columnEnd && b.columnBegin < a.columnEnd;
}

}  // namespace

BandCutter::BandCutter() = default;
BandCutter::~BandCutter() = default;

void BandCutter::SetThreads(int threads) {
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1.
    threads = std::clamp(threads, 1, kMaxThreads);
    if (threads == threads_) return;
    threads_ = threads;
    pool_.reset();
}

void BandCutter::Add(const ToolMove& move, HeightField& field) {
    if (threads_ <= 1) {
        field.Cut(move);
        return;
    }
    HeightField::Tile reach{};
    // Moves that cannot touch the grid are dropped here, so the box of a batch is never empty and
    // Tiles can divide by its sides.
    if (!field.Reach(move, reach)) return;
    HeightField::Tile& box = pending_.box;
    // The box still holds an older batch's extent, so the first move replaces it rather than
    // widening it.
    if (pending_.moves.empty()) box = reach;
    box.rowBegin = std::min(box.rowBegin, reach.rowBegin), box.rowEnd = std::max(box.rowEnd, reach.rowEnd);
    box.columnBegin = std::min(box.columnBegin, reach.columnBegin);
    box.columnEnd = std::max(box.columnEnd, reach.columnEnd);
    pending_.moves.push_back(move);
    pending_.reaches.push_back(reach);
    if (pending_.moves.size() >= kBatchMoves) StartCutting(field);
}

// About `count` tiles over the batch's box, about as many cells along X
// as along Y each.
std::vector<HeightField::Tile> BandCutter::Tiles(const HeightField::Tile& box, int count) {
    const double rows = box.rowEnd - box.rowBegin, columns = box.columnEnd - box.columnBegin;
    // For 12 tiles over 100 rows and 300 columns this gives sqrt(36) = 6 across and 2 down, each
    // 50 x 50 cells.
    const int across =
        std::clamp(static_cast<int>(std::lround(std::sqrt(count * columns / rows))), 1, static_cast<int>(columns));
    const int down = std::clamp(count / across, 1, static_cast<int>(rows));
    std::vector<HeightField::Tile> tiles;
    tiles.reserve(static_cast<std::size_t>(across) * down);
    // One tile's end is computed exactly as the next one's begin, so no cell is missed or cut
    // twice: 10 rows in 3 parts split at 0, 3, 6 and 10.
    auto split = [](int begin, int end, int parts, int k) { return begin + (end - begin) * k / parts; };
    for (int y = 0; y < down; ++y)
        for (int x = 0; x < across; ++x)
            tiles.push_back({split(box.rowBegin, box.rowEnd, down, y), split(box.rowBegin, box.rowEnd, down, y + 1),
                             split(box.columnBegin, box.columnEnd, across, x),
                             split(box.columnBegin, box.columnEnd, across, x + 1)});
    return tiles;
}

void BandCutter::StartCutting(HeightField& field) {
    FinishCutting();
    if (pending_.moves.empty()) return;
    if (!pool_) pool_ = std::make_unique<WorkerPool>(threads_ - 1);
    std::swap(cutting_, pending_);
    pending_.moves.clear();
    pending_.reaches.clear();
    cutting_.tiles = Tiles(cutting_.box, kTilesPerThread * pool_->Threads());
    // CutTile does not mark rows, so the whole box is marked once here, before the helpers start.
    // The last row is inclusive, hence the minus 1.
    field.MarkChangedRows(cutting_.box.rowBegin, cutting_.box.rowEnd - 1);
    busy_ = true;
    // The job keeps a reference to `field`, which must stay alive and keep its size until
    // FinishCutting returns.
    pool_->Start(static_cast<int>(cutting_.tiles.size()), [this, &field](int k) {
        const Batch& b = cutting_;
        const HeightField::Tile& tile = b.tiles[k];
        for (std::size_t n = 0; n < b.moves.size(); ++n)
            if (overlap(b.reaches[n], tile)) field.CutTile(b.moves[n], b.reaches[n], tile);
    });
}

void BandCutter::FinishCutting() {
    if (!busy_) return;
    pool_->Wait();
    busy_ = false;
}

void BandCutter::Flush(HeightField& field) {
    StartCutting(field);
    FinishCutting();
}

void BandCutter::Discard() {
    FinishCutting();
    pending_.moves.clear();
    pending_.reaches.clear();
}

// Waiting moves are kept; the next StartCutting makes a new pool for them.
void BandCutter::Stop() {
    FinishCutting();
    pool_.reset();
}

}  // namespace preview
