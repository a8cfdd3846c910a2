#include "control/verify/engine/band_cutter.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace preview {

BandCutter::BandCutter() = default;
BandCutter::~BandCutter() = default;

void BandCutter::SetThreads(int threads) {
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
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
    int first = 0, last = 0;
    if (!field.RowSpan(move, first, last)) return;
    pending_.push_back(move);
    spans_.emplace_back(first, last);
    if (firstRow_ > lastRow_) firstRow_ = first, lastRow_ = last;
    firstRow_ = std::min(firstRow_, first), lastRow_ = std::max(lastRow_, last);
    if (pending_.size() >= kBatchMoves) Flush(field);
}

// Bands of about equal work: a move costs about the cells of its footprint
// in each row it reaches.
std::vector<std::pair<int, int>> BandCutter::Bands(const HeightField& field, int count) const {
    const int rows = lastRow_ - firstRow_ + 1;
    std::vector<double> step(static_cast<std::size_t>(rows) + 1, 0.0);
    for (std::size_t k = 0; k < pending_.size(); ++k) {
        const ToolMove& m = pending_[k];
        const double cells = (std::abs(m.to.x - m.from.x) + 2 * m.tool.Radius()) / field.Cell() + 1;
        step[spans_[k].first - firstRow_] += cells;
        step[spans_[k].second - firstRow_ + 1] -= cells;
    }
    double total = 0, rowWork = 0;
    std::vector<double> work(rows);
    for (int j = 0; j < rows; ++j) total += (work[j] = rowWork += step[j]);
    std::vector<std::pair<int, int>> bands;
    double done = 0;
    int begin = 0;
    for (int j = 0; j < rows; ++j) {
        done += work[j];
        const bool last = j == rows - 1;
        if (last || done >= total * static_cast<double>(bands.size() + 1) / count) {
            bands.emplace_back(firstRow_ + begin, firstRow_ + j + 1);
            begin = j + 1;
        }
    }
    return bands;
}

void BandCutter::Flush(HeightField& field) {
    if (pending_.empty()) return;
    if (!pool_) pool_ = std::make_unique<WorkerPool>(threads_ - 1);
    // Twice as many bands as threads: a thread that ends early takes another.
    const std::vector<std::pair<int, int>> bands = Bands(field, 2 * pool_->Threads());
    pool_->Run(static_cast<int>(bands.size()), [&](int k) {
        const auto [begin, end] = bands[k];
        for (std::size_t n = 0; n < pending_.size(); ++n)
            if (spans_[n].first < end && spans_[n].second >= begin) field.CutRows(pending_[n], begin, end);
    });
    field.MarkChangedRows(firstRow_, lastRow_);
    Discard();
}

void BandCutter::Discard() {
    pending_.clear();
    spans_.clear();
    firstRow_ = 0, lastRow_ = -1;
}

void BandCutter::Stop() { pool_.reset(); }

}  // namespace preview
