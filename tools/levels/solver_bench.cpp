// Times the solver on a 30x30 puzzle: line logic to the fixed point, the graded easiest-first path
// and the full analysis. Prints milliseconds per run.
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "tools/levels/nonogram_solver.h"

namespace {

// A 30x30 picture from the engine's generator: dense random cells, which line logic solves but
// only after many passes, so every line is worked on many times.
nonogram::Picture MakePicture() {
    nonogram::Picture p{30, 30, {}};
    std::uint32_t seed = 12345;
    for (int i = 0; i < 900; ++i) {
        seed = seed * 1664525u + 1013904223u;
        p.cells.push_back((seed >> 16) % 100 < 62);
    }
    return p;
}

template <typename F>
double TimeMs(int runs, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) f();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count() / runs;
}

}  // namespace

int main() {
    const nonogram::Picture picture = MakePicture();
    const nonogram::Clues clues = nonogram::CluesOf(picture);
    const nonogram::Analysis a = nonogram::Analyse(clues);
    std::printf("30x30 puzzle: %s, %d passes, %d steps, hardest line %.0f placements, %ld search nodes\n",
                nonogram::VerdictText(a.verdict), a.logic.passes, a.logic.steps, a.logic.hardest,
                a.search_nodes);
    const int runs = 50;
    const double propagate = TimeMs(runs, [&] {
        nonogram::Grid g(clues.width, clues.height);
        nonogram::Propagate(clues, g);
    });
    const double graded = TimeMs(runs, [&] { nonogram::SolveByLines(clues); });
    const double analyse = TimeMs(runs, [&] { nonogram::Analyse(clues); });
    std::printf("line logic to the fixed point: %.3f ms\n", propagate);
    std::printf("graded easiest-first path:     %.3f ms\n", graded);
    std::printf("full analysis:                 %.3f ms\n", analyse);
    return 0;
}
