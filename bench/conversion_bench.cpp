// Traditional/simplified conversion of a long chapter: 500,000 characters of mixed text
// (simplified and traditional Chinese, punctuation, line breaks, a few characters beyond the
// Basic Multilingual Plane) should convert in well under 5 ms. The baseline is a plain copy
// of the same text into a new string: the least any conversion must cost.
#include "tools/chineseconversion.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace {

const QString &longChapter() {
    static const QString text = [] {
        const QString piece = QStringLiteral(
            "学而时习之，不亦说乎？有朋自远方来，不亦乐乎？人不知而不愠，不亦君子乎？\r\n"
            "學而時習之，不亦說乎？皇后干净發展國家\U00020000後來。\r\n");
        QString t;
        while (t.size() < 500'000)
            t += piece;
        t.truncate(500'000);
        return t;
    }();
    return text;
}

void BM_CopyBaseline(benchmark::State &state) {
    const QString &text = longChapter();
    for (auto _ : state) {
        QString copy(text.constData(), text.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_CopyBaseline)->Unit(benchmark::kMillisecond);

void BM_ToTraditional(benchmark::State &state) {
    const QString &text = longChapter();
    for (auto _ : state)
        benchmark::DoNotOptimize(zhuanfan(text));
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ToTraditional)->Unit(benchmark::kMillisecond);

void BM_ToSimplified(benchmark::State &state) {
    const QString &text = longChapter();
    for (auto _ : state)
        benchmark::DoNotOptimize(zhuanjian(text));
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ToSimplified)->Unit(benchmark::kMillisecond);

} // namespace
