// The speed of the headless runner's run-time estimate on four long
// programs (3D surfacing, plain lines, arcs, macro expressions), and of its
// verify run on the arcs, each paired
// with the same file through LinuxCNC's stand-alone interpreter rs274 when it
// is installed (Debian package linuxcnc-uspace, installed by bench/setup; not
// a dependency of the project). After the runs a table gives the median wall
// times, the ratios against rs274 and the goals, and the peak memory against
// its limit. The last rows weigh recording: the same verify run with and
// without --record, paired run by run, and, where valgrind is installed,
// the instructions of both on shorter programs: on a shared machine the
// wall times of two runs scatter by more than the few per cent weighed.
// The estimates are counted by instructions too, beside rs274's, for a
// figure that the machine's load does not move.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_programs.h"
#include "bench/child_run.h"
#include "bench/instruction_count.h"
#include "bench/surfacing_program.h"

namespace {

constexpr long kSetUpLines = 7;  // header and end lines around the moves
constexpr double kPeakLimitMb = 64.0;
// A recorded run may take this much longer than the same run unrecorded.
constexpr double kRecordingGoal = 1.05;

struct Program {
    const char* name;
    const char* file;  // the program's file, shared by its rows
    long size;         // moves, arcs or lines
    bool (*write)(const std::string&, long);
    double goal;          // times faster than rs274
    bool verify = false;  // a verify run instead of the estimate
    // The machine folder under data/ it runs on (the sample mill when null);
    // a lathe program has no peer in rs274.
    const char* config = nullptr;
};

constexpr Program kPrograms[] = {
    {"surfacing", "surfacing", 500000, write_surfacing_program, 5.0},
    {"lines", "lines", 1000000, write_lines_program, 5.0},
    {"arcs", "arcs", 200000, write_arcs_program, 4.0},
    {"macros", "macros", 100000, write_macro_program, 4.0},
    // A verify run that draws nothing takes its arcs whole, as the estimate
    // counts them.
    {"arcs-vfy", "arcs", 200000, write_arcs_program, 2.5, true},
    // Its goal is per line, against the plain lines (see print_lathe_summary).
    {"lathe", "lathe", 100000, write_lathe_cycles_program, 1.0, false, "+SimLathe2/#SIML0001"},
};

// The generated programs, in a folder of their own that goes with the run.
class ProgramFiles {
public:
    ~ProgramFiles() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    const std::string& Get(const Program& program) {
        if (folder_.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "ncrun-bench-XXXXXX").string();
            folder_ = mkdtemp(pattern.data()) ? pattern : "";
        }
        const std::string name = folder_ + "/" + program.file + "-" + std::to_string(program.size) + ".nc";
        auto [entry, added] = files_.try_emplace(name, name);
        if (added && (folder_.empty() || !program.write(entry->second, program.size))) {
            files_.erase(entry);
            return empty_;
        }
        return entry->second;
    }
    // Where a run may write a file of its own (a recording); "" when the
    // folder could not be made.
    std::string FileFor(const std::string& name) const { return folder_.empty() ? "" : folder_ + "/" + name; }

private:
    std::string folder_;
    std::map<std::string, std::string> files_;
    std::string empty_;
};

ProgramFiles& programs() {
    static ProgramFiles files;
    return files;
}

double median_of(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Runs {
    std::vector<double> seconds, cpuSeconds;
    long peakKb = 0;
    void Add(const ChildRun& run) {
        seconds.push_back(run.seconds);
        cpuSeconds.push_back(run.cpuSeconds);
        peakKb = std::max(peakKb, run.peakKb);
    }
    double Median() const { return median_of(seconds); }
    double CpuMedian() const { return median_of(cpuSeconds); }
};

struct Result {
    Runs ncrun, rs274;
};

std::map<std::string, Result>& results() {
    static std::map<std::string, Result> table;
    return table;
}

// ncrun's arguments for a row's run of `file`: its machine, and the
// estimate unless the row verifies.
std::vector<std::string> ncrun_args(const Program& program, const std::string& file) {
    std::vector<std::string> args;
    if (program.config) args = {"--config", std::string(MIVO_DATA_DIR) + "/" + program.config};
    if (!program.verify) args.push_back("--estimate");
    args.push_back(file);
    return args;
}

void BM_EstimateBesideRs274(benchmark::State& state, const Program& program) {
    const std::string& file = programs().Get(program);
    if (file.empty()) return state.SkipWithError("the program cannot be written");
    const std::string rs274 = program.config ? std::string() : find_on_path("rs274");
    Result& result = results()[program.name];
    const std::vector<std::string> args = ncrun_args(program, file);
    for (auto _ : state) {
        const ChildRun ours = run_child(NCRUN_PATH, args);
        if (!ours.started || ours.exitStatus != 0) return state.SkipWithError("ncrun did not end normally");
        state.SetIterationTime(ours.seconds);
        result.ncrun.Add(ours);
        if (rs274.empty()) continue;
        const ChildRun theirs = run_child(rs274, {"-g", file, "/dev/null"});
        if (!theirs.started) return state.SkipWithError("rs274 could not be started");
        result.rs274.Add(theirs);
    }
    const double blocks = static_cast<double>(program.size + kSetUpLines);
    state.counters["ncrun_blocks_per_s"] = blocks / std::max(result.ncrun.Median(), 1e-9);
    state.counters["ncrun_peak_MB"] = static_cast<double>(result.ncrun.peakKb) / 1024.0;
    if (rs274.empty()) {
        state.SetLabel(program.config ? "no peer" : "rs274 missing (bench/setup installs it)");
        return;
    }
    state.counters["rs274_blocks_per_s"] = blocks / std::max(result.rs274.Median(), 1e-9);
    state.counters["speedup"] = result.rs274.Median() / std::max(result.ncrun.Median(), 1e-9);
    state.counters["rs274_peak_MB"] = static_cast<double>(result.rs274.peakKb) / 1024.0;
}

// The programs whose recording is weighed: a verify run of the plain lines
// and one of the arcs, each with and without --record.
constexpr Program kRecorded[] = {
    {"lines-rec", "lines", 1000000, write_lines_program, kRecordingGoal, true},
    {"arcs-rec", "arcs", 200000, write_arcs_program, kRecordingGoal, true},
};

struct RecordingResult {
    Runs plain, recorded;
    // recorded / plain of each pair: a drift of the machine's speed during
    // the runs falls on both runs of a pair, not on the ratio.
    std::vector<double> pairRatios;
};

std::map<std::string, RecordingResult>& recording_results() {
    static std::map<std::string, RecordingResult> table;
    return table;
}

// The two runs alternate, so that a change in the machine's load falls on
// both alike.
void BM_RecordingOverhead(benchmark::State& state, const Program& program) {
    const std::string& file = programs().Get(program);
    const std::string record = programs().FileFor(std::string(program.name) + ".rec");
    if (file.empty() || record.empty()) return state.SkipWithError("the program cannot be written");
    RecordingResult& result = recording_results()[program.name];
    for (auto _ : state) {
        const ChildRun plain = run_child(NCRUN_PATH, {file});
        const ChildRun recorded = run_child(NCRUN_PATH, {"--record", record, file});
        if (!plain.started || plain.exitStatus != 0 || !recorded.started || recorded.exitStatus != 0)
            return state.SkipWithError("ncrun did not end normally");
        state.SetIterationTime(recorded.seconds);
        result.plain.Add(plain);
        result.recorded.Add(recorded);
        result.pairRatios.push_back(recorded.seconds / std::max(plain.seconds, 1e-9));
    }
    state.counters["overhead"] = median_of(result.pairRatios) - 1.0;
}

// The recorded programs again, shorter: valgrind runs them some fifty
// times slower.
constexpr Program kCounted[] = {
    {"lines-rec", "lines", 100000, write_lines_program, kRecordingGoal, true},
    {"arcs-rec", "arcs", 20000, write_arcs_program, kRecordingGoal, true},
};

// What ncrun runs before and after any program (loading the machine,
// starting the run thread) is taken off both counts: the overhead is that
// of the run itself, as on the long programs of the wall-time rows.
struct CountedResult {
    long long plain = -1, recorded = -1, empty = -1;
    double Overhead() const {
        return static_cast<double>(recorded - plain) / static_cast<double>(std::max(plain - empty, 1LL));
    }
};

// The plain-line program without its moves: the set-up and end lines the
// counted programs share.
constexpr Program kEmpty = {"empty", "lines", 0, write_lines_program, 1.0, true};

// Counted once for all the rows: the count does not change between them.
long long empty_program_instructions() {
    static const long long count = [] {
        const std::string& file = programs().Get(kEmpty);
        return file.empty() ? -1 : count_instructions(NCRUN_PATH, {file}, programs().FileFor("empty-callgrind.txt"));
    }();
    return count;
}

std::map<std::string, CountedResult>& counted_results() {
    static std::map<std::string, CountedResult> table;
    return table;
}

void BM_RecordingInstructions(benchmark::State& state, const Program& program) {
    if (!can_count_instructions()) return state.SkipWithError("valgrind is missing: no instruction counts");
    const std::string& file = programs().Get(program);
    const std::string record = programs().FileFor(std::string(program.name) + "-counted.rec");
    const std::string scratch = programs().FileFor(std::string(program.name) + "-callgrind.txt");
    if (file.empty() || record.empty()) return state.SkipWithError("the program cannot be written");
    CountedResult& result = counted_results()[program.name];
    for (auto _ : state) {
        result.empty = empty_program_instructions();
        result.plain = count_instructions(NCRUN_PATH, {file}, scratch);
        result.recorded = count_instructions(NCRUN_PATH, {"--record", record, file}, scratch);
        if (result.empty <= 0 || result.plain <= result.empty || result.recorded <= 0)
            return state.SkipWithError("ncrun did not end normally");
    }
    state.counters["overhead"] = result.Overhead();
}

// The estimate rows again by instructions, on shorter programs (valgrind
// runs them some fifty times slower). Unlike the wall times the counts do
// not move with the machine's load, so they show where a ratio stands when
// the timed rows scatter. What a run does around its lines (loading the
// machine, starting the interpreter) is taken off with the count of the
// same program without them. The goals are on wall time: these rows
// compare, they do not decide.
constexpr Program kCountedEstimates[] = {
    {"surfacing", "surfacing", 25000, write_surfacing_program, 5.0},
    {"lines", "lines", 50000, write_lines_program, 5.0},
    {"arcs", "arcs", 10000, write_arcs_program, 4.0},
    {"macros", "macros", 10000, write_macro_program, 4.0},
    {"lathe", "lathe", 10000, write_lathe_cycles_program, 1.0, false, "+SimLathe2/#SIML0001"},
};

// Instructions a line, the program's own lines only; -1 where not counted.
struct CountedEstimate {
    double ncrun = -1, rs274 = -1;
};

std::map<std::string, CountedEstimate>& counted_estimates() {
    static std::map<std::string, CountedEstimate> table;
    return table;
}

// The count of `program` less that of its empty version, a line; -1 when
// either run failed.
double instructions_a_line(const std::string& tool, const Program& program, bool ncrun) {
    Program empty = program;
    empty.size = 0;
    const std::string& file = programs().Get(program);
    const std::string& bare = programs().Get(empty);
    const std::string scratch = programs().FileFor(std::string(program.name) + "-counted.txt");
    if (file.empty() || bare.empty() || scratch.empty()) return -1;
    const auto args = [&](const std::string& f) {
        return ncrun ? ncrun_args(program, f) : std::vector<std::string>{"-g", f, "/dev/null"};
    };
    const long long full = count_instructions(tool, args(file), scratch);
    const long long around = count_instructions(tool, args(bare), scratch);
    if (full <= 0 || around <= 0 || full <= around) return -1;
    return static_cast<double>(full - around) / static_cast<double>(program.size);
}

void BM_EstimateInstructions(benchmark::State& state, const Program& program) {
    if (!can_count_instructions()) return state.SkipWithError("valgrind is missing: no instruction counts");
    const std::string rs274 = program.config ? std::string() : find_on_path("rs274");
    CountedEstimate& result = counted_estimates()[program.name];
    for (auto _ : state) {
        result.ncrun = instructions_a_line(NCRUN_PATH, program, true);
        if (result.ncrun <= 0) return state.SkipWithError("ncrun did not end normally");
        if (!rs274.empty()) result.rs274 = instructions_a_line(rs274, program, false);
    }
    state.counters["ncrun_instructions_a_line"] = result.ncrun;
    if (result.rs274 > 0) state.counters["ratio"] = result.rs274 / result.ncrun;
}

void register_benchmarks() {
    for (const Program& program : kPrograms)
        benchmark::RegisterBenchmark((std::string("BM_EstimateBesideRs274/") + program.name).c_str(),
                                     BM_EstimateBesideRs274, program)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    // A few per cent are weighed against runs that scatter by more: more
    // pairs than the speed rows take keep one lucky or slow pair from
    // deciding the median.
    for (const Program& program : kRecorded)
        benchmark::RegisterBenchmark((std::string("BM_RecordingOverhead/") + program.name).c_str(),
                                     BM_RecordingOverhead, program)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(15);
    for (const Program& program : kCounted)
        benchmark::RegisterBenchmark((std::string("BM_RecordingInstructions/") + program.name).c_str(),
                                     BM_RecordingInstructions, program)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    for (const Program& program : kCountedEstimates)
        benchmark::RegisterBenchmark((std::string("BM_EstimateInstructions/") + program.name).c_str(),
                                     BM_EstimateInstructions, program)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
}

const char* met(bool yes) { return yes ? "MET" : "NOT MET"; }

// The counts are the same from run to run: one run each.
void print_counted_summary() {
    if (counted_results().empty()) return;
    std::printf("\n%-10s %10s %10s %10s %9s %6s  (instructions, valgrind)\n", "recording", "empty M", "plain M",
                "record M", "overhead", "goal");
    for (const Program& program : kCounted) {
        const auto found = counted_results().find(program.name);
        if (found == counted_results().end() || found->second.plain <= found->second.empty) continue;
        const CountedResult& r = found->second;
        const double overhead = r.Overhead();
        std::printf("%-10s %10.1f %10.1f %10.1f %8.2f%% %5.0f%% %s\n", program.name, r.empty / 1e6, r.plain / 1e6,
                    r.recorded / 1e6, overhead * 100.0, (program.goal - 1.0) * 100.0,
                    met(1.0 + overhead <= program.goal));
    }
}

// Wall time follows the load of the machine the runs share; the processor
// time of the runs does not count the waits for a processor.
void print_recording_summary() {
    if (recording_results().empty()) return;
    for (const bool cpu : {false, true}) {
        std::printf("\n%-10s %10s %10s %9s %6s  (%s, medians)\n", "recording", "plain s", "record s", "overhead",
                    "goal", cpu ? "processor time" : "wall");
        for (const Program& program : kRecorded) {
            const auto found = recording_results().find(program.name);
            if (found == recording_results().end() || found->second.plain.seconds.empty()) continue;
            const RecordingResult& r = found->second;
            const double plain = cpu ? r.plain.CpuMedian() : r.plain.Median();
            const double recorded = cpu ? r.recorded.CpuMedian() : r.recorded.Median();
            const double ratio = recorded / std::max(plain, 1e-9);
            std::printf("%-10s %10.3f %10.3f %8.1f%% %5.0f%% %s\n", program.name, plain, recorded,
                        (ratio - 1.0) * 100.0, (program.goal - 1.0) * 100.0, met(ratio <= program.goal));
        }
    }
    std::printf("\n%-10s %6s %9s %9s %9s %6s  (wall, recorded / plain of each pair)\n", "recording", "pairs", "lowest",
                "median", "highest", "goal");
    for (const Program& program : kRecorded) {
        const auto found = recording_results().find(program.name);
        if (found == recording_results().end() || found->second.pairRatios.empty()) continue;
        const std::vector<double>& ratios = found->second.pairRatios;
        const double median = median_of(ratios);
        const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("%-10s %6zu %8.1f%% %8.1f%% %8.1f%% %5.0f%% %s\n", program.name, ratios.size(),
                    (*lowest - 1.0) * 100.0, (median - 1.0) * 100.0, (*highest - 1.0) * 100.0,
                    (program.goal - 1.0) * 100.0, met(median <= program.goal));
    }
}

const Program* program_named(const char* name) {
    for (const Program& program : kPrograms)
        if (std::string(program.name) == name) return &program;
    return nullptr;
}

// The moves a program makes, as a verify run prints them with --moves (a
// line of its own for each: "LINE KIND Z X Y"); -1 when it cannot be run.
long count_moves(const Program& program) {
    const std::string& file = programs().Get(program);
    const std::string listing = programs().FileFor(std::string(program.name) + "-moves.txt");
    if (file.empty() || listing.empty()) return -1;
    std::vector<std::string> args;
    if (program.config) args = {"--config", std::string(MIVO_DATA_DIR) + "/" + program.config};
    args.insert(args.end(), {"--moves", file});
    const ChildRun run = run_child(NCRUN_PATH, args, "", listing);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(listing.c_str(), "r"), std::fclose);
    if (!run.started || run.exitStatus != 0 || !in) return -1;
    long moves = 0;
    char line[256], kind[8];
    while (std::fgets(line, sizeof line, in.get()))
        if (std::sscanf(line, "%*d %7s", kind) == 1 && (kind[0] == 'G' || std::string(kind) == "TH")) ++moves;
    std::remove(listing.c_str());
    return moves;
}

// The lathe's cycles expand into many moves a line; its estimate must still
// keep up with the plain lines line for line. The rates per move follow for
// comparison: a cycle line makes several moves, a plain line one.
void print_lathe_summary() {
    const auto lathe = results().find("lathe"), lines = results().find("lines");
    if (lathe == results().end() || lines == results().end() || lathe->second.ncrun.seconds.empty() ||
        lines->second.ncrun.seconds.empty())
        return;
    const double latheSeconds = std::max(lathe->second.ncrun.Median(), 1e-9);
    const double linesSeconds = std::max(lines->second.ncrun.Median(), 1e-9);
    const double latheRate = (100000 + 0.0) / latheSeconds;
    const double linesRate = (1000000 + kSetUpLines + 0.0) / linesSeconds;
    std::printf("\nlathe estimate %.0f lines/s, plain lines %.0f lines/s: %s\n", latheRate, linesRate,
                met(latheRate >= linesRate));
    const long latheMoves = count_moves(*program_named("lathe")), lineMoves = count_moves(*program_named("lines"));
    if (latheMoves > 0 && lineMoves > 0)
        std::printf("lathe estimate %.0f moves/s (%ld moves), plain lines %.0f moves/s (%ld moves)\n",
                    latheMoves / latheSeconds, latheMoves, lineMoves / linesSeconds, lineMoves);
}

// A line of the lathe's program against a plain line, and each mill
// program against rs274, by instructions.
void print_counted_estimates() {
    if (counted_estimates().empty()) return;
    std::printf("\n%-10s %12s %12s %8s %6s  (instructions a line, valgrind; the goals are on wall time)\n", "estimate",
                "ncrun", "rs274", "ratio", "goal");
    for (const Program& program : kCountedEstimates) {
        const auto found = counted_estimates().find(program.name);
        if (found == counted_estimates().end() || found->second.ncrun <= 0) continue;
        const CountedEstimate& c = found->second;
        if (c.rs274 > 0)
            std::printf("%-10s %12.0f %12.0f %7.2fx %5.1fx\n", program.name, c.ncrun, c.rs274, c.rs274 / c.ncrun,
                        program.goal);
        else
            std::printf("%-10s %12.0f %12s %8s %6s\n", program.name, c.ncrun, "-", "-", "-");
    }
    const auto lathe = counted_estimates().find("lathe"), lines = counted_estimates().find("lines");
    if (lathe != counted_estimates().end() && lines != counted_estimates().end() && lathe->second.ncrun > 0 &&
        lines->second.ncrun > 0)
        std::printf("lathe line against a plain line: %.2f of its rate (goal 1.00 on wall time)\n",
                    lines->second.ncrun / lathe->second.ncrun);
}

void print_summary() {
    print_recording_summary();
    print_counted_summary();
    print_counted_estimates();
    print_lathe_summary();
    if (results().empty()) return;
    const bool paired = !find_on_path("rs274").empty();
    std::printf("\n%-10s %10s %10s %8s %6s %9s %s\n", "program", "ncrun s", "rs274 s", "ratio", "goal", "peak MB",
                "speed, memory");
    for (const Program& program : kPrograms) {
        const auto found = results().find(program.name);
        if (found == results().end() || found->second.ncrun.seconds.empty()) continue;
        const Result& r = found->second;
        const double ours = r.ncrun.Median();
        const double peakMb = static_cast<double>(r.ncrun.peakKb) / 1024.0;
        const char* memory = met(peakMb < kPeakLimitMb);
        if (paired && !r.rs274.seconds.empty()) {
            const double ratio = r.rs274.Median() / std::max(ours, 1e-9);
            std::printf("%-10s %10.3f %10.3f %7.2fx %5.1fx %9.1f %s, %s\n", program.name, ours, r.rs274.Median(), ratio,
                        program.goal, peakMb, met(ratio >= program.goal), memory);
        } else {
            std::printf("%-10s %10.3f %10s %8s %5.1fx %9.1f no peer, %s\n", program.name, ours, "-", "-", program.goal,
                        peakMb, memory);
        }
    }
    if (!paired) std::printf("rs274 is missing: no ratios (bench/setup installs it where apt has linuxcnc-uspace)\n");
}

}  // namespace

int main(int argc, char** argv) {
    register_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary();
    return 0;
}
