#pragma once
// Moves wait here and are cut in batches on several threads. The cells a
// batch reaches are shared out in tiles; each tile is cut by one thread
// with every move of the batch that reaches it, in the order sent. So the
// moves come to each cell in their order, whichever thread cuts it, and
// the stock is the same cell for cell as when cut one move at a time.
// While the helpers cut one batch the caller fills the next.

#include <cstddef>
#include <memory>
#include <vector>

#include "control/verify/engine/height_field.h"
#include "control/verify/engine/worker_pool.h"

namespace preview {

class BandCutter {
public:
    // Enough moves that sharing them out costs little beside cutting them,
    // few enough that a redraw waiting for them stays short.
    static constexpr std::size_t kBatchMoves = 2048;
    static constexpr int kMaxThreads = 8;
    // Tiles per thread: the material a batch removes often lies along a
    // narrow strip (the new edge of a surfacing pass), so the tiles are
    // many and the threads take the next one free.
    static constexpr int kTilesPerThread = 3;

    BandCutter();
    ~BandCutter();

    // 1: every move is cut when it is added, on the caller's thread; 0:
    // as many threads as the machine offers, up to kMaxThreads.
    void SetThreads(int threads);
    int Threads() const { return threads_; }

    void Add(const ToolMove& move, HeightField& field);
    // Cuts every waiting move into `field`.
    void Flush(HeightField& field);
    // Forgets the waiting moves (the stock they were for is gone); a batch
    // being cut is finished first.
    void Discard();
    // Ends the helper threads (they come back with the next batch).
    void Stop();

private:
    // Moves and the cells each of them can cut.
    struct Batch {
        std::vector<ToolMove> moves;
        std::vector<HeightField::Tile> reaches;
        HeightField::Tile box{0, 0, 0, 0};  // all of them
        std::vector<HeightField::Tile> tiles;
    };
    // Hands the waiting moves to the helpers, after the batch before.
    void StartCutting(HeightField& field);
    // Waits for the batch being cut.
    void FinishCutting();
    static std::vector<HeightField::Tile> Tiles(const HeightField::Tile& box, int count);

    int threads_ = 1;
    Batch pending_;
    Batch cutting_;
    bool busy_ = false;  // the helpers have `cutting_`
    std::unique_ptr<WorkerPool> pool_;
};

}  // namespace preview
