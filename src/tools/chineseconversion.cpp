#include "tools/chineseconversion.h"

#include "tools/chinesetables.h"

#include <array>

namespace {

// One entry per code unit: a conversion is one lookup per code unit, with no allocation
// beyond the result. Built from the generated pairs on first use.
using CodeUnitTable = std::array<char16_t, 0x10000>;

CodeUnitTable buildTable(const char16_t *pairs, int count) {
    CodeUnitTable table;
    for (int i = 0; i < 0x10000; ++i)
        table[i] = char16_t(i);
    for (int i = 0; i < count; ++i)
        table[pairs[2 * i]] = pairs[2 * i + 1];
    return table;
}

const CodeUnitTable &toTraditional() {
    static const CodeUnitTable table = buildTable(kToTraditionalPairs, kToTraditionalPairCount);
    return table;
}

const CodeUnitTable &toSimplified() {
    static const CodeUnitTable table = buildTable(kToSimplifiedPairs, kToSimplifiedPairCount);
    return table;
}

QString convert(const QString &text, const CodeUnitTable &table) {
    const qsizetype n = text.size();
    QString result(n, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const char16_t *>(text.constData());
    auto *out = reinterpret_cast<char16_t *>(result.data());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = table[in[i]];
    return result;
}

} // namespace

QString zhuanfan(const QString &text) {
    return convert(text, toTraditional());
}

QString zhuanjian(const QString &text) {
    return convert(text, toSimplified());
}
