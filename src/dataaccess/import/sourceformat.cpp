/*
 * Turns a library's source folder into importable data: ".book" files become SourceBook records,
 * and tab-separated dictionary files become rows handed to a callback. Both readers first check
 * the whole file as UTF-8, then work on the output of splitLines, where lines[i] is line i + 1 of
 * the file, so every ImportError names the 1-based line at fault. A book is optional blank lines,
 * then a header of "key: value" lines whose section and category must match catalogueSkeleton,
 * then chapters that each open with a "## " line. listBookFiles fixes the order in which books are
 * read by sorting their relative paths.
 */
#include "dataaccess/import/sourceformat.h"

#include "dataaccess/skeleton.h"

#include <QByteArrayView>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <algorithm>

namespace libraryimport {

namespace {

const QByteArrayView kBom("\xEF\xBB\xBF");
const QByteArrayView kCrLf("\r\n");

// Lines without their line ends (LF or CR LF) and without byte order marks at their start: a
// file saved with one has it on its first line, and a file joined from such files, or saved
// again by an editor that adds one, has more.
std::vector<QByteArrayView> splitLines(QByteArrayView content) {
    // Example: "a\r\nb\n" gives "a" and "b", because a final line end adds no empty line, while
    // "a\n\nb" keeps its empty middle line. Empty content gives no lines.
    std::vector<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0) end = content.size();
        QByteArrayView line = content.sliced(start, end - start);
        // A loop rather than a single check, so several marks joined at the start of a line are
        // all removed.
        while (line.startsWith(kBom))
            line = line.sliced(kBom.size());
        // Only one CR is removed, so "a\r\r" keeps one.
        if (line.endsWith('\r')) line.chop(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Throws when `content` is not valid UTF-8, naming the first line that is not.
void requireUtf8(QByteArrayView content, const QString &file) {
    if (content.isValidUtf8()) return;
    // Cutting at '\n' cannot split a valid multi-byte sequence, and valid lines joined by '\n' are
    // valid UTF-8. So when the whole content is invalid, this loop always stops at some line, and
    // `line` is that line's 1-based number.
    int line = 1;
    qsizetype start = 0;
    while (start <= content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0) end = content.size();
        if (!content.sliced(start, end - start).isValidUtf8()) break;
        start = end + 1;
        ++line;
    }
    throw ImportError(file, line, QStringLiteral("invalid UTF-8"));
}

// An empty line counts as blank, since all_of holds on an empty range. Only ASCII whitespace is
// recognised.
bool isBlank(QByteArrayView line) {
    return std::all_of(line.begin(), line.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
    });
}

// The space is required: "##title" and a bare "##" are body text, not headings.
bool isHeading(QByteArrayView line) {
    return line.startsWith("## ");
}

QString text(QByteArrayView bytes) {
    return QString::fromUtf8(bytes).trimmed();
}

struct HeaderKey {
    const char *name;
    QString SourceBook::*field;
};
// Maps each header key to the SourceBook field it fills. parseHeader uses a key's position in this
// table as its index into keyLine.
const HeaderKey kHeaderKeys[] = {
    {"title", &SourceBook::title},       {"author", &SourceBook::author},
    {"note", &SourceBook::note},         {"section", &SourceBook::section},
    {"category", &SourceBook::category}, {"zmf", &SourceBook::zmf},
};

QString headerKeyList() {
    QStringList names;
    for (const HeaderKey &key : kHeaderKeys)
        names << QString::fromLatin1(key.name);
    return names.join(QStringLiteral(", "));
}

QString sectionList() {
    QStringList names;
    for (const auto &entry : catalogueSkeleton())
        names << entry.first;
    return names.join(QStringLiteral(", "));
}

// Line numbers are 1-based; `lines[i]` is line i + 1.
void parseHeader(const std::vector<QByteArrayView> &lines, size_t &i, SourceBook &book) {
    // keyLine[k] is the line where key k was given, or 0 while it has not been seen. It both
    // catches repeated keys and points later errors at the right line.
    int keyLine[std::size(kHeaderKeys)] = {};
    // The header ends at the first blank line or chapter heading. parseBook has already skipped
    // any blank lines before it.
    for (; i < lines.size() && !isBlank(lines[i]) && !isHeading(lines[i]); ++i) {
        const int lineNo = int(i) + 1;
        const QByteArrayView line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // Also rejects a line that starts with ':', which would give an empty key.
        if (colon <= 0)
            throw ImportError(
                book.file, lineNo,
                QStringLiteral("expected a header line \"key: value\" or a blank line "
                               "before the chapters"));
        // Key and value are both trimmed, so "  title :  X " sets title to "X".
        const QString key = text(line.first(colon));
        const auto *known =
            std::find_if(std::begin(kHeaderKeys), std::end(kHeaderKeys),
                         [&](const HeaderKey &k) { return key == QLatin1String(k.name); });
        if (known == std::end(kHeaderKeys))
            throw ImportError(book.file, lineNo,
                              QStringLiteral("unknown header key \"%1\" (known keys: %2)")
                                  .arg(key, headerKeyList()));
        const size_t index = size_t(known - std::begin(kHeaderKeys));
        if (keyLine[index])
            throw ImportError(book.file, lineNo,
                              QStringLiteral("header key \"%1\" given twice (first on line %2)")
                                  .arg(key)
                                  .arg(keyLine[index]));
        keyLine[index] = lineNo;
        // A value may be empty here. For a required key, the check below then reports the error at
        // this line.
        book.*(known->field) = text(line.sliced(colon + 1));
    }

    auto lineOf = [&](const char *name) {
        for (size_t k = 0; k < std::size(kHeaderKeys); ++k)
            if (qstrcmp(kHeaderKeys[k].name, name) == 0 && keyLine[k]) return keyLine[k];
        return 1;
    };
    // These three must be non-empty, while author, note and zmf may be left out. A book whose
    // first non-blank line is a heading fails here with a missing title.
    for (const char *required : {"title", "section", "category"}) {
        const auto *key =
            std::find_if(std::begin(kHeaderKeys), std::end(kHeaderKeys),
                         [&](const HeaderKey &k) { return qstrcmp(k.name, required) == 0; });
        if ((book.*(key->field)).isEmpty())
            throw ImportError(book.file, lineOf(required),
                              QStringLiteral("missing %1 (a header line \"%1: ...\")")
                                  .arg(QLatin1String(required)));
    }
    // An unknown section yields no categories, so the section is checked before its category.
    const QStringList categories = skeletonCategories(book.section);
    if (categories.isEmpty())
        throw ImportError(
            book.file, lineOf("section"),
            QStringLiteral("unknown section \"%1\" (one of %2)").arg(book.section, sectionList()));
    if (!categories.contains(book.category))
        throw ImportError(
            book.file, lineOf("category"),
            QStringLiteral("unknown category \"%1\" of section %2 (one of %3)")
                .arg(book.category, book.section, categories.join(QStringLiteral(", "))));
}

} // namespace

int unbalancedMarkerLine(const QByteArray &body) {
    const QByteArrayView open("[[["), close("]]]");
    auto lineAt = [&](qsizetype pos) {
        return int(QByteArrayView(body).first(pos).count('\n')) + 1;
    };
    qsizetype nextOpen = body.indexOf(open), nextClose = body.indexOf(close);
    qsizetype openAt = -1;
    while (nextOpen >= 0 || nextClose >= 0) {
        // Takes whichever marker comes first in the text; when one kind is absent (-1), the other
        // is next.
        const bool isOpen = nextClose < 0 || (nextOpen >= 0 && nextOpen < nextClose);
        const qsizetype at = isOpen ? nextOpen : nextClose;
        if (isOpen) {
            if (openAt >= 0) return lineAt(openAt); // opened again before it was closed
            openAt = at;
        } else {
            if (openAt < 0) return lineAt(at); // closed without being opened
            openAt = -1;
        }
        // Searches resume three bytes past the marker just used, so "[[[[" counts as one opener,
        // not two overlapping ones.
        const qsizetype from = at + 3;
        if (nextOpen >= 0 && nextOpen < from) nextOpen = body.indexOf(open, from);
        if (nextClose >= 0 && nextClose < from) nextClose = body.indexOf(close, from);
    }
    // An opener still open at the end is reported at its own line.
    return openAt >= 0 ? lineAt(openAt) : 0;
}

SourceBook parseBook(const QByteArray &raw, const QString &file, const ImportProgress &progress) {
    const QByteArrayView content(raw);
    requireUtf8(content, file);
    const std::vector<QByteArrayView> lines = splitLines(content);

    SourceBook book;
    book.file = file;
    size_t i = 0;
    // Blank lines before the header are allowed.
    while (i < lines.size() && isBlank(lines[i]))
        ++i;
    parseHeader(lines, i, book);

    // Only blank lines may separate the header from the first "## " heading.
    for (; i < lines.size() && !isHeading(lines[i]); ++i)
        if (!isBlank(lines[i]))
            throw ImportError(file, int(i) + 1,
                              QStringLiteral("text before the first chapter (a chapter begins with "
                                             "a line \"## \" and its title)"));

    while (i < lines.size()) {
        SourceChapter chapter;
        chapter.line = int(i) + 1;
        // Drops the "##" and trims, so "##   Preface " gives "Preface". A heading with nothing but
        // spaces after "## " is rejected below.
        chapter.title = text(lines[i].sliced(2));
        if (chapter.title.isEmpty())
            throw ImportError(file, chapter.line, QStringLiteral("chapter without a title"));
        // The body runs from the line after the heading up to the next heading or the end of the
        // file. Blank lines at both ends are then dropped, while blank lines inside are kept. A
        // heading directly after another heading gives an empty body.
        size_t first = ++i;
        while (i < lines.size() && !isHeading(lines[i]))
            ++i;
        size_t last = i; // one past the body
        while (first < last && isBlank(lines[first]))
            ++first;
        while (last > first && isBlank(lines[last - 1]))
            --last;

        // Two bytes per line cover the CR LF joins, with two bytes to spare.
        qsizetype size = 0;
        for (size_t k = first; k < last; ++k)
            size += lines[k].size() + 2;
        chapter.body.reserve(size);
        for (size_t k = first; k < last; ++k) {
            QByteArrayView line = lines[k];
            // "\## " in a body stands for a literal "## " line that must not start a chapter. Only
            // one backslash is removed, so "\\## x" keeps "\## x".
            if (line.startsWith("\\## ")) line = line.sliced(1);
            // Lines are joined with CR LF, with none after the last line.
            if (k > first) chapter.body.append(kCrLf);
            chapter.body.append(line);
        }
        if (const int bad = unbalancedMarkerLine(chapter.body))
            progress.warn(ImportError::format(
                file, int(first) + bad,
                QStringLiteral("unbalanced \"[[[\" \"]]]\" in chapter \"%1\"").arg(chapter.title)));
        book.chapters.push_back(std::move(chapter));
    }
    if (book.chapters.empty())
        throw ImportError(file, std::max<int>(1, int(lines.size())),
                          QStringLiteral("the book has no chapters (a chapter begins with a line "
                                         "\"## \" and its title)"));
    return book;
}

QByteArray readWholeFile(const QString &path, const QString &displayName) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ImportError(displayName, 0, QStringLiteral("cannot read: %1").arg(f.errorString()));
    QByteArray content = f.readAll();
    // readAll can fail partway, so the device error is checked afterwards to keep a short read
    // from being taken as the whole file.
    if (f.error() != QFileDevice::NoError)
        throw ImportError(displayName, 0, QStringLiteral("cannot read: %1").arg(f.errorString()));
    return content;
}

SourceBook readBook(const QString &path, const QString &displayName,
                    const ImportProgress &progress) {
    return parseBook(readWholeFile(path, displayName), displayName, progress);
}

std::vector<BookFile> listBookFiles(const QString &sourceDir) {
    // The folder is looked for as "books" inside `sourceDir`. `shown` is its cleaned path, used in
    // messages and display names.
    const QDir books(QDir(sourceDir).filePath(QStringLiteral("books")));
    const QString shown = QDir::cleanPath(QDir(sourceDir).filePath(QStringLiteral("books")));
    if (!books.exists()) throw ImportError(shown, 0, QStringLiteral("no such folder"));

    struct Entry {
        QByteArray key; // UTF-8 orders like code points
        BookFile file;
    };
    std::vector<Entry> entries;
    // Subfolders are searched too, and only names ending in ".book" (case-sensitive) are taken.
    QDirIterator it(books.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".book"))) continue;
        const QString relative = books.relativeFilePath(path);
        entries.push_back(
            {relative.toUtf8(),
             {QFileInfo(path).absoluteFilePath(), shown + QLatin1Char('/') + relative}});
    }
    if (entries.empty())
        throw ImportError(shown, 0, QStringLiteral("no \".book\" files in this folder"));
    // Sorting the UTF-8 relative paths makes the order independent of the folder listing. Example:
    // "a.book" comes before "a/b.book" because '.' sorts before '/'.
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.key < b.key; });
    std::vector<BookFile> files;
    files.reserve(entries.size());
    for (Entry &e : entries)
        files.push_back(std::move(e.file));
    return files;
}

const std::vector<DictionaryTable> &dictionaryTables() {
    // Each entry gives the source file, the table, its columns and a flag that is set only for
    // kxzd. The first column is the key: parseDictionary requires it in the header and requires it
    // to be non-empty in every row.
    static const std::vector<DictionaryTable> tables = {
        {QStringLiteral("zizi.tsv"),
         QStringLiteral("zizi"),
         {"zi", "py", "bs", "bhs", "guyi", "jb", "xx"},
         false},
        {QStringLiteral("ncidian.tsv"), QStringLiteral("ncidian"), {"ci", "py", "js"}, false},
        {QStringLiteral("cidian.tsv"), QStringLiteral("cidian"), {"ci", "py", "js"}, false},
        {QStringLiteral("kxzd.tsv"), QStringLiteral("kxzd"), {"a", "yin", "uc", "b", "d"}, true},
    };
    return tables;
}

namespace {
QString unescape(QByteArrayView field) {
    QString value = QString::fromUtf8(field);
    if (!value.contains(QLatin1Char('\\'))) return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype k = 0; k < value.size(); ++k) {
        const QChar c = value.at(k);
        if (c == QLatin1Char('\\') && k + 1 < value.size()) {
            const QChar n = value.at(k + 1);
            if (n == QLatin1Char('n')) {
                out += QLatin1String("\r\n");
                ++k;
                continue;
            }
            if (n == QLatin1Char('t') || n == QLatin1Char('\\')) {
                out += n == QLatin1Char('t') ? QLatin1Char('\t') : QLatin1Char('\\');
                ++k;
                continue;
            }
        }
        out += c;
    }
    return out;
}
} // namespace

qint64 parseDictionary(const QByteArray &raw, const QString &file, const DictionaryTable &table,
                       const std::function<void(const QStringList &values)> &row) {
    const QByteArrayView content(raw);
    requireUtf8(content, file);
    const std::vector<QByteArrayView> lines = splitLines(content);
    if (lines.empty() || isBlank(lines[0]))
        throw ImportError(file, 1,
                          QStringLiteral("expected a header line naming the columns (%1)")
                              .arg(table.columns.join(QLatin1Char(' '))));

    // For zizi, the header "py\tzi" gives target = {1, 0}, so each row's first field goes to py
    // and its second to zi. Columns the header leaves out stay empty in every row.
    std::vector<int> target; // field k goes to column target[k]
    for (QByteArrayView name : QByteArrayView(lines[0]).toByteArray().split('\t')) {
        const QString column = text(name);
        // Names are trimmed before matching but must otherwise match exactly.
        const int index = int(table.columns.indexOf(column));
        if (index < 0)
            throw ImportError(file, 1,
                              QStringLiteral("unknown column \"%1\" (columns of %2: %3)")
                                  .arg(column, table.table, table.columns.join(QLatin1Char(' '))));
        if (std::find(target.begin(), target.end(), index) != target.end())
            throw ImportError(file, 1, QStringLiteral("column \"%1\" named twice").arg(column));
        target.push_back(index);
    }
    if (std::find(target.begin(), target.end(), 0) == target.end())
        throw ImportError(
            file, 1,
            QStringLiteral("the header lacks the key column \"%1\"").arg(table.columns.first()));

    qint64 rows = 0;
    QStringList values;
    for (size_t i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        // Only truly empty lines are skipped. A line of spaces is a row of one field, which fails
        // the count check below unless the header names just one column.
        if (line.isEmpty()) continue;
        const int lineNo = int(i) + 1;
        values = QStringList(table.columns.size(), QString());
        size_t field = 0;
        qsizetype start = 0;
        // Counts every tab-separated field, empty ones included, so "a\t" has two. Fields beyond
        // the header's count are not stored, and the count check then rejects the line.
        while (true) {
            qsizetype end = line.indexOf('\t', start);
            if (end < 0) end = line.size();
            if (field < target.size())
                values[target[field]] = unescape(line.sliced(start, end - start));
            ++field;
            if (end == line.size()) break;
            start = end + 1;
        }
        if (field != target.size())
            throw ImportError(file, lineNo,
                              QStringLiteral("expected %1 columns separated by tabs, found %2")
                                  .arg(target.size())
                                  .arg(field));
        // The key is checked after unescaping and without trimming.
        if (values[0].isEmpty())
            throw ImportError(file, lineNo, QStringLiteral("empty %1").arg(table.columns.first()));
        row(values);
        ++rows;
    }
    // The count excludes the header and any skipped empty lines.
    return rows;
}

} // namespace libraryimport
