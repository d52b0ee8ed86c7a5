// The library source folder's readers: a book file and the dictionary tables either load or
// are refused with an ImportError naming a line of the input; what loads keeps the rules of
// the format (docs/library-format.md).
#include "dataaccess/import/sourceformat.h"
#include "dataaccess/skeleton.h"
#include "support.h"

namespace {

using namespace libraryimport;

// Line of an error: 1 to the number of lines (the file as a whole is not named here).
bool isLineOf(const ImportError &error, const QByteArray &content) {
    return error.line() >= 1 && error.line() <= content.count('\n') + 1;
}

bool isBlank(QByteArrayView line) {
    for (const char c : line)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') return false;
    return true;
}

void checkBook(const QByteArray &content) {
    SourceBook book;
    int warnings = 0;
    ImportProgress progress;
    progress.warning = [&](const QString &) { ++warnings; };
    try {
        book = parseBook(content, QStringLiteral("books/fuzz.book"), progress);
    } catch (const ImportError &error) {
        FUZZ_REQUIRE(isLineOf(error, content));
        return;
    }
    FUZZ_REQUIRE(!book.title.isEmpty());
    FUZZ_REQUIRE(skeletonCategories(book.section).contains(book.category));
    FUZZ_REQUIRE(!book.chapters.empty());
    int line = 0;
    for (const SourceChapter &chapter : book.chapters) {
        FUZZ_REQUIRE(chapter.line > line);
        line = chapter.line;
        FUZZ_REQUIRE(!chapter.title.isEmpty());
        // Lines end in CR LF; no blank line leads or trails.
        const QList<QByteArray> lines = chapter.body.split('\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            FUZZ_REQUIRE(lines[i].endsWith('\r'));
        if (!chapter.body.isEmpty()) {
            FUZZ_REQUIRE(!isBlank(lines.first()));
            FUZZ_REQUIRE(!isBlank(lines.last()));
        }
        FUZZ_REQUIRE(QString::fromUtf8(chapter.body).toUtf8() == chapter.body);
    }
    FUZZ_REQUIRE(line <= content.count('\n') + 1);
    FUZZ_REQUIRE(warnings <= int(book.chapters.size()));
}

void checkDictionary(const QByteArray &content, const DictionaryTable &table) {
    qint64 seen = 0;
    try {
        const qint64 rows =
            parseDictionary(content, table.file, table, [&](const QStringList &row) {
                FUZZ_REQUIRE(row.size() == table.columns.size());
                FUZZ_REQUIRE(!row.first().isEmpty());
                ++seen;
            });
        FUZZ_REQUIRE(rows == seen);
        FUZZ_REQUIRE(rows <= content.count('\n'));
    } catch (const ImportError &error) {
        FUZZ_REQUIRE(isLineOf(error, content));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput input(data, size);
    const uint8_t choice = input.byte();
    const QByteArray content = input.rest();
    const auto &tables = dictionaryTables();
    const size_t which = choice % (tables.size() + 2);
    if (which == 0) {
        checkBook(content);
    } else if (which == 1) {
        const int line = unbalancedMarkerLine(content);
        FUZZ_REQUIRE(line >= 0 && line <= content.count('\n') + 1);
    } else {
        checkDictionary(content, tables[which - 2]);
    }
    return 0;
}
