#pragma once
// Moves wait here and are cut in batches on several threads. The rows a
// batch reaches are shared out in bands of about equal work; each band is
// cut by one thread with every move of the batch, in the order sent. So the
// moves come to each cell in their order, whichever thread cuts it, and the
// stock is the same cell for cell as when cut one move at a time.

#include <cstddef>
#include <memory>
#include <utility>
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

    BandCutter();
    ~BandCutter();

    // 1: every move is cut when it is added, on the caller's thread; 0:
    // as many threads as the machine offers, up to kMaxThreads.
    void SetThreads(int threads);
    int Threads() const { return threads_; }

    void Add(const ToolMove& move, HeightField& field);
    // Cuts every waiting move into `field`.
    void Flush(HeightField& field);
    // Forgets the waiting moves (the stock they were for is gone).
    void Discard();
    // Ends the helper threads (they come back with the next batch).
    void Stop();

private:
    std::vector<std::pair<int, int>> Bands(const HeightField& field, int count) const;

    int threads_ = 1;
    std::vector<ToolMove> pending_;
    std::vector<std::pair<int, int>> spans_;  // rows of each waiting move
    int firstRow_ = 0, lastRow_ = -1;
    std::unique_ptr<WorkerPool> pool_;
};

}  // namespace preview
