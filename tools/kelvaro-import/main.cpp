// kelvaro-import: builds a library folder from a library source folder, generates a library
// of any size from real texts for benchmarks, or (--mysql) loads chapter texts into the
// online edition's server database.
#include "dataaccess/import/generator.h"
#include "dataaccess/import/importer.h"
#include "dataaccess/import/librarycheck.h"
#include "dataaccess/import/librarywriter.h"
#include "platform/dataaccess.h"
#include "progressview.h"
#include "search/textindex.h"
#include "serverload.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Printed to stdout for --help and to stderr after every usage error. The options below use empty
// descriptions because this text is the only help.
const char *const kUsage =
    "Usage:\n"
    "  kelvaro-import [options] <source folder> <library folder>\n"
    "  kelvaro-import --generate <library folder> --from <source folder or library>\n"
    "                 [--books N] [--chapters N] [--chars N] [--seed N] [options]\n"
    "  kelvaro-import --check <library folder>\n"
    "  kelvaro-import --index <library folder>\n"
    "  kelvaro-import --mysql ...\n"
    "\n"
    "Builds the library files wxlb.dbx, kelva.dbx, kelva2.dbx and kxzd.dbx in the library\n"
    "folder from a source folder (books/**/*.book, dict/*.tsv, NOTICE.txt). The library is\n"
    "written into a temporary folder next to the target and moved into place when complete.\n"
    "\n"
    "--generate builds a library of the given size from the chapters of an existing source\n"
    "folder or library, repeated and shuffled (defaults: 20000 books, 280000 chapters, each\n"
    "chapter as long as the text it is made from). N may end in K, M or G.\n"
    "\n"
    "Every file written is checked before the library is moved into place: each reads back\n"
    "whole, and each table holds the chapters and rows written into it. --check runs the same\n"
    "checks on an existing library (against its own catalogue) and shows what each took.\n"
    "\n"
    "Writing or generating a library also writes its full-text index, kelvaidx.dbx, which\n"
    "makes full-text searches instant. --index writes it anew for an existing library (a\n"
    "library changed since its index was written is searched without it).\n"
    "\n"
    "Options:\n"
    "  --replace     write over a library that is already in the library folder\n"
    "  --vacuum      compact every file at the end (VACUUM; makes the catalogue about 2%\n"
    "                smaller and the import a third slower)\n"
    "  --no-vacuum   do not compact (the default)\n"
    "  --no-index    do not write the full-text index\n"
    "  --quiet       no progress output (warnings and errors are still shown)\n"
    "  -h, --help    this text\n";

void printErr(const QString &text) {
    // Converted to the local 8-bit encoding with the newline added, so each message goes out in
    // one fwrite.
    const QByteArray bytes = (text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

int usageError(const QString &message) {
    // Exit code 2 marks a wrong command line; a run that fails returns 1.
    printErr(QStringLiteral("kelvaro-import: %1").arg(message));
    std::fputs(kUsage, stderr);
    return 2;
}

// "280000", "25M", "2.4G".
std::optional<qint64> parseCount(QString text) {
    // Only the last character is checked, so at most one suffix applies. For example "2.4G" gives
    // 2.4 * 1e9 = 2400000000, and "25m" gives 25000000.
    double factor = 1;
    if (text.endsWith(QLatin1Char('K'), Qt::CaseInsensitive)) factor = 1e3;
    if (text.endsWith(QLatin1Char('M'), Qt::CaseInsensitive)) factor = 1e6;
    if (text.endsWith(QLatin1Char('G'), Qt::CaseInsensitive)) factor = 1e9;
    if (factor != 1) text.chop(1);
    bool ok = false;
    const double value = text.toDouble(&ok) * factor;
    // The cap of 9e18 keeps the value below the qint64 maximum (about 9.22e18). Negative numbers,
    // text and NaN are all refused here.
    if (!ok || value < 0 || value > 9e18) return std::nullopt;
    // Rounds to the nearest whole number: "1.5" gives 2, and "0.4K" gives 400.
    return qint64(value + 0.5);
}

// --check: every file of an existing library, with what its check took.
int checkLibraryFolder(const QString &dir) {
    // Returns 0 when every file passes, or 1 with the error text on the first ImportError from
    // checkLibrary. Each file's time is printed in seconds with two decimals.
    try {
        QElapsedTimer clock;
        clock.start();
        for (const auto &file :
             libraryimport::checkLibrary(dir, libraryimport::LibraryKeys::fromConfiguration()))
            std::fputs(QStringLiteral("kelvaro-import: %1 is sound (%2 s)\n")
                           .arg(file.name)
                           .arg(double(file.milliseconds) / 1000.0, 0, 'f', 2)
                           .toLocal8Bit()
                           .constData(),
                       stdout);
        std::fputs(QStringLiteral("kelvaro-import: checked %1 in %2 s\n")
                       .arg(dir)
                       .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 2)
                       .toLocal8Bit()
                       .constData(),
                   stdout);
        return 0;
    } catch (const libraryimport::ImportError &e) {
        printErr(QStringLiteral("kelvaro-import: %1").arg(e.text()));
        return 1;
    }
}

// Writes the full-text index of the library in `dir`; prints what it took. False on failure
// (the library itself is untouched either way).
bool indexLibrary(const QString &dir, const libraryimport::ImportProgress &progress,
                  const std::function<void()> &finishLine) {
    // The first text file is read without a key and the second with key2 from the configuration.
    // The index is written beside kelva.dbx.
    const auto keys = libraryimport::LibraryKeys::fromConfiguration();
    const QString first = QDir(dir).filePath(QStringLiteral("kelva.dbx"));
    const QString second = QDir(dir).filePath(QStringLiteral("kelva2.dbx"));
    QElapsedTimer clock;
    clock.start();
    try {
        const textindex::BuildStats stats = textindex::build(
            {first, QString()}, {second, keys.key2}, textindex::pathBeside(first), progress);
        // Ends the progress line before printing, so the result does not share a line with the
        // progress display.
        finishLine();
        const double firstSize = double(QFileInfo(first).size());
        // The %5 figure is the index size as a share of kelva.dbx: for example, a 50 MB index
        // beside a 200 MB kelva.dbx prints 0.25. When kelva.dbx is empty, 0 is printed instead of
        // dividing by zero.
        std::fputs(QStringLiteral("kelvaro-import: wrote the full-text index %1: %2 chapters, "
                                  "%3 lists, %4 MB (%5 of kelva.dbx), %6 s\n")
                       .arg(textindex::pathBeside(first))
                       .arg(stats.chapters[0] + stats.chapters[1])
                       .arg(stats.grams)
                       .arg(double(stats.indexBytes) / 1e6, 0, 'f', 1)
                       .arg(firstSize > 0 ? double(stats.indexBytes) / firstSize : 0.0, 0, 'f', 2)
                       .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1)
                       .toLocal8Bit()
                       .constData(),
                   stdout);
        return true;
    } catch (const libraryimport::ImportError &e) {
        // Both error branches fall through to the shared notice below and return false.
        finishLine();
        printErr(QStringLiteral("kelvaro-import: %1").arg(e.text()));
    } catch (const DbError &e) {
        finishLine();
        printErr(QStringLiteral("kelvaro-import: %1").arg(e.message()));
    }
    printErr(QStringLiteral("kelvaro-import: the full-text index was not written; full-text "
                            "searches of %1 read every chapter")
                 .arg(dir));
    return false;
}

// Ctrl-C or a termination request: the run stops at its next progress report and removes its
// temporary folder. A second signal ends the process at once.
volatile std::sig_atomic_t interrupted = 0;
// Restoring SIG_DFL means the next signal gets the default action, which is what ends the process
// on a second signal.
extern "C" void onSignal(int signal) {
    interrupted = 1;
    std::signal(signal, SIG_DFL);
}

} // namespace

int main(int argc, char **argv) {
    // --mysql is handed over before QCoreApplication and the parser exist, so its own arguments
    // are never parsed here.
    if (argc > 1 && std::strcmp(argv[1], "--mysql") == 0) return runServerLoad(argc, argv);

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption replace(QStringLiteral("replace"), QString());
    const QCommandLineOption vacuum(QStringLiteral("vacuum"), QString());
    const QCommandLineOption noVacuum(QStringLiteral("no-vacuum"), QString());
    const QCommandLineOption quiet(QStringLiteral("quiet"), QString());
    const QCommandLineOption generate(QStringLiteral("generate"), QString(), QStringLiteral("dir"));
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("dir"));
    const QCommandLineOption books(QStringLiteral("books"), QString(), QStringLiteral("n"));
    const QCommandLineOption chapters(QStringLiteral("chapters"), QString(), QStringLiteral("n"));
    const QCommandLineOption chars(QStringLiteral("chars"), QString(), QStringLiteral("n"));
    const QCommandLineOption seed(QStringLiteral("seed"), QString(), QStringLiteral("n"));
    const QCommandLineOption check(QStringLiteral("check"), QString(), QStringLiteral("dir"));
    const QCommandLineOption index(QStringLiteral("index"), QString(), QStringLiteral("dir"));
    const QCommandLineOption noIndex(QStringLiteral("no-index"), QString());
    parser.addOptions({help, replace, vacuum, noVacuum, quiet, generate, from, books, chapters,
                       chars, seed, check, index, noIndex});
    parser.addPositionalArgument(QStringLiteral("folders"), QString());
    // Unknown options and missing option values end here with exit code 2.
    if (!parser.parse(app.arguments())) return usageError(parser.errorText());
    if (parser.isSet(help)) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    const bool generating = parser.isSet(generate);
    const QStringList args = parser.positionalArguments();
    if (parser.isSet(vacuum) && parser.isSet(noVacuum))
        return usageError(QStringLiteral("--vacuum and --no-vacuum contradict each other"));
    const bool compact = parser.isSet(vacuum);
    // --check returns before the signal handlers and the progress view are set up.
    if (parser.isSet(check)) {
        if (generating || !args.isEmpty())
            return usageError(QStringLiteral("--check takes only the library folder"));
        return checkLibraryFolder(parser.value(check));
    }
    const bool indexOnly = parser.isSet(index);
    if (indexOnly && (generating || !args.isEmpty()))
        return usageError(QStringLiteral("--index takes only the library folder"));
    if (indexOnly && parser.isSet(noIndex))
        return usageError(QStringLiteral("--index and --no-index contradict each other"));
    if (generating) {
        if (!args.isEmpty()) return usageError(QStringLiteral("--generate takes no other folders"));
        if (!parser.isSet(from)) return usageError(QStringLiteral("--generate needs --from"));
    } else if (!indexOnly) {
        // These options take effect only with --generate, so a plain import refuses them rather
        // than ignoring them.
        for (const auto *option : {&from, &books, &chapters, &chars, &seed})
            if (parser.isSet(*option))
                return usageError(
                    QStringLiteral("--%1 belongs to --generate").arg(option->names().first()));
        if (args.size() != 2)
            return usageError(QStringLiteral("expected a source folder and a library folder"));
    }

    libraryimport::GenerateOptions generateOptions;
    for (auto [option, target] : {std::pair{&books, &generateOptions.books},
                                  std::pair{&chapters, &generateOptions.chapters}}) {
        if (!parser.isSet(*option)) continue;
        const auto n = parseCount(parser.value(*option));
        // books and chapters are stored as int, so 0x7fffffff (2147483647) is the largest count
        // accepted.
        if (!n || *n > 0x7fffffff)
            return usageError(QStringLiteral("bad number for --%1").arg(option->names().first()));
        *target = int(*n);
    }
    if (parser.isSet(chars)) {
        const auto n = parseCount(parser.value(chars));
        if (!n) return usageError(QStringLiteral("bad number for --chars"));
        generateOptions.characters = *n;
    }
    if (parser.isSet(seed)) {
        const auto n = parseCount(parser.value(seed));
        // The seed must fit in 32 unsigned bits, 0 to 4294967295.
        if (!n || *n > 0xffffffffLL) return usageError(QStringLiteral("bad number for --seed"));
        generateOptions.seed = quint32(*n);
    }

    ProgressView view(parser.isSet(quiet));
    qint64 warnings = 0;
    libraryimport::ImportProgress progress = view.callbacks();
    auto showWarning = progress.warning;
    // Wraps the view's warning callback to count warnings for the summary; the original callback
    // is kept and still called.
    progress.warning = [&](const QString &message) {
        ++warnings;
        showWarning(message);
    };
    auto showPhase = progress.phase;
    auto showAdvance = progress.advance;
    auto checkInterrupted = [] {
        // Throwing an ImportError lets an interruption leave through the same catch as any other
        // failure, which prints "nothing was written".
        if (interrupted) throw libraryimport::ImportError(QStringLiteral("interrupted"));
    };
    // The check of the written files is the last phase; its cost is shown on its own.
    QElapsedTimer checking;
    // Every phase change and progress step checks the flag first, so a signal takes effect at
    // these calls only.
    progress.phase = [&](const QString &name, qint64 total) {
        checkInterrupted();
        // The phase name must match the importer's exact text; only then does checking become
        // valid.
        if (name == QLatin1String("checking files")) checking.start();
        showPhase(name, total);
    };
    progress.advance = [&](qint64 done) {
        checkInterrupted();
        showAdvance(done);
    };
    // The handlers are installed only after the command line has been accepted, so earlier exits
    // keep the default signal behaviour.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    QElapsedTimer clock;
    clock.start();
    const auto finishLine = [&] { view.finishLine(); };
    if (indexOnly) {
        const QString dir = parser.value(index);
        // Both text files must exist before indexLibrary runs; a missing one is reported by name
        // with exit code 1.
        for (const char *name : {"kelva.dbx", "kelva2.dbx"})
            if (!QFileInfo::exists(QDir(dir).filePath(QString::fromLatin1(name)))) {
                printErr(QStringLiteral("kelvaro-import: %1 has no %2").arg(dir, name));
                return 1;
            }
        return indexLibrary(dir, progress, finishLine) ? 0 : 1;
    }
    // The target is the --generate folder when generating, otherwise the second positional folder.
    const QString target = generating ? parser.value(generate) : args.at(1);
    libraryimport::LibraryCounts counts;
    try {
        if (generating) {
            generateOptions.replace = parser.isSet(replace);
            generateOptions.vacuum = compact;
            // replace and vacuum are set here, just before use; the counts read from the command
            // line were stored earlier.
            counts = libraryimport::generateLibrary(parser.value(from), target, generateOptions,
                                                    progress);
        } else {
            libraryimport::ImportOptions options;
            options.replace = parser.isSet(replace);
            options.vacuum = compact;
            counts = libraryimport::importLibrary(args.at(0), target, options, progress);
        }
    } catch (const libraryimport::ImportError &e) {
        view.finishLine();
        printErr(QStringLiteral("kelvaro-import: %1").arg(e.text()));
        printErr(QStringLiteral("kelvaro-import: nothing was written"));
        return 1;
    } catch (const DbError &e) {
        view.finishLine();
        printErr(QStringLiteral("kelvaro-import: %1").arg(e.message()));
        printErr(QStringLiteral("kelvaro-import: nothing was written"));
        return 1;
    }
    // Ends the progress line before the timing and summary lines are printed.
    view.finishLine();
    // checking is valid only if the "checking files" phase was reported during this run.
    if (checking.isValid())
        std::fputs(QStringLiteral("kelvaro-import: every file checked in %1 s\n")
                       .arg(double(checking.elapsed()) / 1000.0, 0, 'f', 1)
                       .toLocal8Bit()
                       .constData(),
                   stdout);
    // The total time in %9 covers the whole import, including the check phase, but not the index
    // written afterwards.
    const QString summary =
        QStringLiteral("kelvaro-import: wrote %1: %2 books, %3 chapters (%4 in kelva2.dbx), %5 "
                       "characters, %6 body tables, %7 dictionary rows, %8 warnings, %9 s\n")
            .arg(target)
            .arg(counts.books)
            .arg(counts.chapters)
            .arg(counts.secondTextChapters)
            .arg(counts.characters)
            .arg(counts.bodyTables)
            .arg(counts.dictionaryRows)
            .arg(warnings)
            .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1);
    std::fputs(summary.toLocal8Bit().constData(), stdout);
    // The index is written only after the library is in place. If writing it fails, the exit code
    // is 1, although the library itself has already been written.
    if (!parser.isSet(noIndex) && !indexLibrary(target, progress, finishLine)) return 1;
    return 0;
}
