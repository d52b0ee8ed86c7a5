/*
 * Builds the statements that look up one character, Kangxi or word row, copies the current row of
 * an open query into plain structs, and lays those rows out as CR LF text. A caller builds a
 * statement with ziziSql, kangxiSql or wordSql, opens it, reads the row with ziziRow, kangxiRow or
 * wordRow, and passes that struct to one of the entry functions.
 */
#include "dictionary/entries.h"

#include "dataaccess/sqltext.h"
#include "dictionary/chinesetext.h"
#include "platform/dataaccess.h"

namespace dictionary {

namespace {
const QString kBreak = QStringLiteral("\r\n");
const QString kTwoBreaks = kBreak + kBreak;
// U+3000 sits between the character and its pinyin in the heading's first line.
const QChar kIdeographicSpace(0x3000);

QString field(const TUniQuery &query, const char *name) {
    return query.FieldByName(QLatin1String(name)).AsString();
}

// Pieces 1 to 3 of a character entry: character and pinyin, radical, stroke count.
QString heading(const ZiziRow &row) {
    // The heading ends in a break, so whatever follows it (the ancient meanings or the modern
    // heading) starts on a new line.
    return row.zi + kIdeographicSpace + row.py + kBreak + QStringLiteral("部首：") + row.bs +
           kBreak + QStringLiteral("笔画数：") + row.bhs + kBreak;
}

QString labelledLine(const QString &label, const QString &value) {
    // An empty value drops the label too. A Kangxi row with no yin gets no "【拼音】: " line at all.
    return value.isEmpty() ? QString() : label + value + kBreak;
}
} // namespace

// Only zi goes through sqlText before it is placed between the quotes.
QString ziziSql(const QString &zi) {
    return QStringLiteral("select * from zizi where zi='") + sqlText(zi) +
           QStringLiteral("' limit 1");
}

std::optional<QString> kangxiSql(const QString &zi) {
    // When jetText yields nothing, no statement is built and the caller has no query to run.
    const std::optional<QString> literal = jetText(zi);
    if (!literal) return std::nullopt;
    return QStringLiteral("select * from kxzd where a='") + *literal + QStringLiteral("' ");
}

// The table name is inserted as given, so it must be one of the known table names; only the word
// goes through sqlText.
QString wordSql(const QString &table, const QString &word) {
    return QStringLiteral("select * from ") + table + QStringLiteral(" where ci='") +
           sqlText(word) + QStringLiteral("' limit 1");
}

ZiziRow ziziRow(const TUniQuery &q) {
    // Brace initialisation is positional: this order must match the field order of ZiziRow, or
    // columns land in the wrong fields.
    return {field(q, "zi"),   field(q, "py"), field(q, "bs"), field(q, "bhs"),
            field(q, "guyi"), field(q, "jb"), field(q, "xx")};
}

KangxiRow kangxiRow(const TUniQuery &q) {
    return {field(q, "a"), field(q, "yin"), field(q, "uc"), field(q, "b"), field(q, "d")};
}

WordRow wordRow(const TUniQuery &q) {
    return {field(q, "ci"), field(q, "py"), field(q, "js")};
}

QString shortEntry(const ZiziRow &row) {
    return heading(row) + row.guyi;
}

QString modernEntry(const ZiziRow &row) {
    // Modern entry: heading, guyi, two breaks, then the modern heading. xinhuaEntry leaves out
    // guyi and those two breaks, so its modern heading follows the heading's single break.
    return shortEntry(row) + kTwoBreaks + QStringLiteral("==新华字典解释==") + kTwoBreaks + row.jb +
           detailSection(row.xx);
}

QString xinhuaEntry(const ZiziRow &row) {
    return heading(row) + QStringLiteral("==新华字典解释==") + kTwoBreaks + row.jb +
           detailSection(row.xx);
}

QString detailSection(const QString &xx) {
    // A value holding only spaces counts as blank, so neither the two breaks nor the "详细解释"
    // heading appear.
    if (trimSpaces(xx).isEmpty()) return QString();
    return kTwoBreaks + QStringLiteral("===详细解释===") + kTwoBreaks + xx;
}

QString kangxiEntry(const KangxiRow &row) {
    return QStringLiteral("==康熙字典解释==") + kTwoBreaks + row.a + kBreak +
           labelledLine(QStringLiteral("【拼音】: "), row.yin) +
           labelledLine(QStringLiteral("【Unicode】: "), row.uc) + row.b + kBreak + row.d;
}

QString selectionWordEntry(const WordRow &row) {
    return kBreak + row.ci + kBreak + row.py + kBreak + row.js + kBreak;
}

QString typedWordEntry(const WordRow &row) {
    return QStringLiteral("==《汉语词典》==") + kBreak + row.ci + kBreak + row.py + kBreak + row.js;
}

} // namespace dictionary
