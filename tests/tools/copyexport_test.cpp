/*
 * Tests how the reader pane's text leaves the program: copied to the clipboard as plain text, RTF
 * and HTML, exported to a file whose final extension picks plain UTF-8 or RTF, and printed. Free
 * tests check the pure rules directly: form by extension, print job name, proposed export name and
 * printer choice. The CopyExportTest fixture fills the pane with a title, coloured and enlarged
 * ranges and a character outside the BMP. Each test then triggers a menu action and reads the
 * result back through readRtf, a QTextDocument or the poppler-utils tools. Scripted dialogs take
 * queued save answers in order and collect the messages shown, so each test checks both the output
 * and that no error was reported.
 */
#include "platform/printing.h"
#include "platform/richedit.h"
#include "platform/rtf.h"
#include "platform/treeview.h"
#include "platform/widgets.h"
#include "support/fixture.h"
#include "tools/textexport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include <csignal>
#include <sys/resource.h>

namespace {

// kGreen is the pane's own text colour and kRed the colour of its first two characters; they
// differ so that a read-back format shows which range a character came from.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 100, 0);
// It takes two QChar units, which the job-name, copy and export tests use to check that lengths
// and cuts do not split a surrogate pair.
const QString kExtB = QStringLiteral("\U00020000"); // 𠀀, outside the Basic Multilingual Plane

// Runs a tool of poppler-utils and returns what it printed.
QString run(const QString &program, const QStringList &arguments) {
    // Waits up to 60 s; a timeout or a non-zero exit records a non-fatal failure with the tool's
    // stderr and returns an empty string, so the caller's own checks fail instead of the test
    // stopping here.
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    // The PDF names some shared glyphs by their Kangxi radical (⼀ for 一): read them back.
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    // 0x2F00 to 0x2FDF is the Kangxi Radicals block; NFKC maps each radical to its unified
    // ideograph, one QChar to one, so at(0) replaces it in place: U+2F00 becomes U+4E00, the
    // character the print tests count.
    for (QChar &c : out)
        if (c.unicode() >= 0x2F00 && c.unicode() <= 0x2FDF)
            c = QString(c).normalized(QString::NormalizationForm_KC).at(0);
    return out;
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    // A file that cannot be opened reads as "(missing)", so a comparison with the expected content
    // fails visibly instead of matching an empty expectation.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // ASSERT_TRUE in a void helper returns from the helper only; the calling test keeps running
    // after the failure is recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The format of the character at `pos` of a document.
QTextCharFormat formatAt(QTextDocument &doc, int pos) {
    QTextCursor c(&doc);
    // QTextCursor::charFormat() gives the format of the character before the cursor, so the cursor
    // goes one past pos: for pos 0 it sits at 1 and reports the first character's format.
    c.setPosition(pos + 1);
    return c.charFormat();
}

TEST(TextExportRules, TheFinalExtensionAloneDecidesTheForm) {
    using textexport::Form;
    // Only .txt in any letter case, as the last extension of the last path component, gives plain
    // text: "a.doc.txt" and even ".txt" are plain, while "a.txt.doc", no extension, ".text", a
    // trailing space and a folder named x.txt all fall to RTF.
    const struct {
        const char *name;
        Form form;
    } cases[] = {
        {"/tmp/a.txt", Form::PlainText},     {"/tmp/a.TXT", Form::PlainText},
        {"/tmp/a.doc.txt", Form::PlainText}, {"/tmp/.txt", Form::PlainText},
        {"/tmp/a.doc", Form::Rtf},           {"/tmp/a.rtf", Form::Rtf},
        {"/tmp/a.txt.doc", Form::Rtf},       {"/tmp/a", Form::Rtf},
        {"/tmp/a.text", Form::Rtf},          {"/tmp/x.txt/a", Form::Rtf},
        {"/tmp/a.txt ", Form::Rtf},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textexport::formOf(QString::fromUtf8(c.name)), c.form);
    }
}

TEST(TextExportRules, PrintJobNamesAreTheStartOfTheTextOnOneLine) {
    // Sixty copies of U+4E00 are exactly the length limit; one more character forces a cut.
    const QString sixty = QString(60, QChar(0x4E00));
    // Full-width spaces and line breaks collapse to single spaces, blank text gives the fixed
    // fallback name, and longer text keeps 59 units plus U+2026. The limit counts QChar units: 58
    // ideographs, the two-unit kExtB and one more make 61 units; cutting at 59 would halve the
    // pair, so it is dropped and 58 units plus the ellipsis remain. With 57 before it the pair
    // fits whole: 57 + 2 + 1 = 60.
    const struct {
        QString text;
        QString name;
    } cases[] = {
        {"史记　卷一\n\n黄帝者", "史记 卷一 黄帝者"},
        {"", "Kelvaro"},
        {" \r\n\t", "Kelvaro"},
        {sixty, sixty},
        {sixty + "二", QString(59, QChar(0x4E00)) + QChar(0x2026)},
        // A character outside the BMP at the cut is not split in half.
        {QString(58, QChar(0x4E00)) + kExtB + "尾", QString(58, QChar(0x4E00)) + QChar(0x2026)},
        {QString(57, QChar(0x4E00)) + kExtB + "尾尾",
         QString(57, QChar(0x4E00)) + kExtB + QChar(0x2026)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(textexport::printJobName(c.text).toStdString(), c.name.toStdString());
    }
    // A whole chapter is cut at once.
    EXPECT_EQ(textexport::printJobName(QString(2000000, QChar(0x4E00))).size(), 60);
}

TEST(TextExportRules, TheFirstProposalIsTheCaptionAsAFileName) {
    // The caption becomes the name in the given folder with .doc added; slashes of either kind
    // become underscores so the name stays in that folder, a blank caption uses the fixed
    // fallback, and a leading dot gets the fallback put in front of it.
    const struct {
        QString caption;
        QString name;
    } cases[] = {
        {"史记　卷一", "/d/史记　卷一.doc"},  {"Kelvaro", "/d/Kelvaro.doc"},
        {"甲/乙\\丙", "/d/甲_乙_丙.doc"},     {"  ", "/d/Kelvaro.doc"},
        {".hidden", "/d/Kelvaro.hidden.doc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(textexport::proposedExportName("/d", c.caption).toStdString(),
                  c.name.toStdString());
    }
}

TEST(PrinterChoice, NoPrinterIsAnErrorThatSaysWhatToDo) {
    try {
        // A default-constructed QPrinterInfo is a null printer; choosePrinter must throw
        // std::runtime_error whose text contains the expected advice, and reaching the next line
        // means nothing was thrown.
        choosePrinter(QPrinterInfo(), {});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("没有安装打印机")) << e.what();
    }
}

// Builds a fresh library and form for every test and fills the pane; text then holds what the pane
// returns, the reference against which every copy, export and print is compared.
class CopyExportTest : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        library = std::make_unique<TestLibrary>();
        f = &makeForm();
        // What the reader shows: a title, a red passage, a larger one, a character outside
        // the BMP, in the pane's own font and colour.
        f->GroupBox2->setTitle("史记　五帝本纪");
        // Breaks are given as \r\n, but text is read back from the pane afterwards, so the tests
        // compare against whatever break form the pane stores.
        f->rc->SetText("黄帝者，少典之子。\r\n" + kExtB + "生而神灵，弱而能言。\r\n末行");
        QFont font(QStringLiteral("Noto Serif CJK SC"));
        font.setPointSize(15);
        f->rc->SetDefaultFont(font);
        f->rc->SetTextColor(kGreen);
        // Characters 0 and 1 turn red and 4 and 5 go to 20 points; the rest keeps the pane's green
        // 15-point default, which expectLooksLikeThePane checks at position 2.
        f->rc->ColorRanges({{0, 2}}, kRed);
        QTextCharFormat big;
        big.setFontPointSize(20);
        f->rc->FormatRanges({{4, 2}}, big);
        text = f->rc->Text();
        // A known earlier clipboard content lets a test see that a copy with nothing selected left
        // the clipboard untouched.
        QApplication::clipboard()->setText("之前的剪贴板");
    }
    QString clipboardText() const { return QApplication::clipboard()->text(); }
    // Checks that a document read back shows what the pane shows.
    void expectLooksLikeThePane(QTextDocument &doc) {
        ASSERT_EQ(doc.toPlainText().toStdString(), text.toStdString());
        EXPECT_EQ(formatAt(doc, 0).foreground().color(), kRed);
        EXPECT_EQ(formatAt(doc, 1).foreground().color(), kRed);
        EXPECT_EQ(formatAt(doc, 2).foreground().color(), kGreen); // the pane's colour
        EXPECT_EQ(formatAt(doc, int(text.indexOf("末"))).foreground().color(), kGreen);
        EXPECT_EQ(formatAt(doc, 4).fontPointSize(), 20);
        const QTextCharFormat plain = formatAt(doc, 2);
        // The base size and family may be stored per character or only as the document's default
        // font, depending on the reader that parsed it, so both places are accepted.
        const double size = plain.hasProperty(QTextFormat::FontPointSize)
                                ? plain.fontPointSize()
                                : doc.defaultFont().pointSizeF();
        EXPECT_EQ(size, 15);
        QStringList families = plain.fontFamilies().toStringList();
        if (families.isEmpty()) families << doc.defaultFont().family();
        EXPECT_EQ(families.value(0), "Noto Serif CJK SC");
    }
    std::unique_ptr<TestLibrary> library;
    TForm2 *f = nullptr;
    QString text;
};

TEST_F(CopyExportTest, TheFileMenuHasItsItemsAndSeparatorsInOrder) {
    QStringList shown;
    // Separators show as "-" so their places are checked together with the captions.
    for (QAction *a : f->menu("N22")->actions())
        shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(shown.join('|').toStdString(),
              "复制全文|文中查找|导出全文|-|浏览全部|-|打印全文|-|退出程序");
}

TEST_F(CopyExportTest, CopyAllSelectsEverythingAndCopiesRichTextAndPlainText) {
    f->action("N41")->trigger();
    EXPECT_EQ(f->rc->SelLength(), f->rc->TextLength());
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text().toStdString(), text.toStdString());
    // Word processors paste the RTF, browsers the HTML: both with the colours.
    for (const char *format : {"text/rtf", "application/rtf"}) {
        SCOPED_TRACE(format);
        QTextDocument pasted;
        // readRtf parses each flavour into its own fresh document, so a flavour with lost colours
        // fails on its own trace.
        readRtf(data->data(format), pasted);
        expectLooksLikeThePane(pasted);
    }
    QTextDocument html;
    html.setHtml(data->html());
    expectLooksLikeThePane(html);
}

TEST_F(CopyExportTest, TheReadersCopyTakesTheSelectionAndNothingWithoutOne) {
    f->rc->Select(0, 0);
    f->action("N2")->trigger();
    // With an empty selection N2 does nothing, so the value set in SetUp must still be there.
    EXPECT_EQ(clipboardText(), "之前的剪贴板");

    f->rc->Select(1, 4);
    f->action("N2")->trigger();
    EXPECT_EQ(clipboardText(), "帝者，少");
    QTextDocument pasted;
    readRtf(QApplication::clipboard()->mimeData()->data("text/rtf"), pasted);
    ASSERT_EQ(pasted.toPlainText(), "帝者，少");
    // Select(1, 4) takes pane characters 1 to 4: pasted 0 is pane 1 (red), pasted 1 is pane 2
    // (green) and pasted 3 is pane 4 (20 points), so the formats move with the text.
    EXPECT_EQ(formatAt(pasted, 0).foreground().color(), kRed);
    EXPECT_EQ(formatAt(pasted, 1).foreground().color(), kGreen);
    EXPECT_EQ(formatAt(pasted, 3).fontPointSize(), 20);

    // N3 then selects the whole text.
    f->action("N3")->trigger();
    EXPECT_EQ(f->rc->SelText(), text);
}

TEST_F(CopyExportTest, CopyWithTitlePutsOnePlainTextAndKeepsTheSelection) {
    f->rc->Select(2, 3);
    f->action("N6")->trigger();
    // The caption and a blank line go before the whole text, not the selection, and only plain
    // text is placed: no HTML flavour.
    EXPECT_EQ(clipboardText().toStdString(), ("史记　五帝本纪\n\n" + text).toStdString());
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasHtml());
    // The selection of three characters from position 2 is left as it was.
    EXPECT_EQ(f->rc->SelStart(), 2);
    EXPECT_EQ(f->rc->SelLength(), 3);
}

TEST_F(CopyExportTest, TheDictionaryCopyPutsItsSelectionEvenAnEmptyOne) {
    f->jsedit->SetText("之\r\n助词。");
    f->jsedit->Select(0, 0);
    // Unlike N2, this copy puts even an empty selection on the clipboard, replacing the earlier
    // content with empty text.
    f->action("C1")->trigger();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasText());
    EXPECT_EQ(clipboardText(), "");
    // The break counts as one position: 之 is 0, the break 1, so Select(2, 2) gives the two
    // characters after it.
    f->jsedit->Select(2, 2);
    f->action("C1")->trigger();
    EXPECT_EQ(clipboardText(), "助词");
    // A1 selects all; the text reads back with \n as its break.
    f->action("A1")->trigger();
    EXPECT_EQ(f->jsedit->SelText(), "之\n助词。");
}

TEST_F(CopyExportTest, ExportWritesUtf8PlainTextOrRtfByTheFinalName) {
    const QString txt = file("导出.txt"), doc = file("导出.doc"), rtf = file("导出.RTF"),
                  bare = file("导出");
    // Each pass queues one save answer and triggers the export, so the files are written in the
    // order txt, doc, RTF, no extension.
    for (const QString &name : {txt, doc, rtf, bare}) {
        SCOPED_TRACE(name.toStdString());
        dialogs.saveAnswers.push_back(name);
        f->action("N113")->trigger();
        // The streamed message is built only when the assertion fails, so messages[0] is read only
        // when the list is non-empty.
        ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages[0].text.toStdString();
    }
    // Plain text in UTF-8, every character kept, the character outside the BMP included.
    EXPECT_EQ(readFile(txt), text.toUtf8());
    EXPECT_TRUE(readFile(txt).contains("\xF0\xA0\x80\x80"));
    for (const QString &name : {doc, rtf, bare}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray written = readFile(name);
        ASSERT_TRUE(written.startsWith("{\\rtf1"));
        // Outside ASCII only \uN escapes, each with a fallback; 𠀀 as its two halves.
        EXPECT_TRUE(written.contains("\\u-10176?\\u-9216?"));
        QTextDocument back;
        readRtf(written, back);
        expectLooksLikeThePane(back);
    }
    // The dialog: its filter with doc first, the default extension, and the last name again.
    ASSERT_TRUE(dialogs.lastSaveRequest);
    EXPECT_EQ(dialogs.lastSaveRequest->filter, "doc文件(*.doc);;rtf文件(*.rtf);;txt文件(*.txt)");
    EXPECT_EQ(dialogs.lastSaveRequest->defaultSuffix, "doc");
    // lastSaveRequest is the fourth dialog, which proposes the name chosen in the third export,
    // the .RTF file, not the bare name it is about to receive.
    EXPECT_EQ(dialogs.lastSaveRequest->defaultName, rtf);
}

TEST_F(CopyExportTest, TheFirstExportProposesTheTitleAndCancellingWritesNothing) {
    // No save answer is queued, so the dialog returns as cancelled.
    f->action("N113")->trigger(); // cancelled
    ASSERT_TRUE(dialogs.lastSaveRequest);
    EXPECT_TRUE(dialogs.lastSaveRequest->defaultName.endsWith("/史记　五帝本纪.doc"))
        << dialogs.lastSaveRequest->defaultName.toStdString();
    // Only files are listed and filtered on .doc, so an export written under any .doc name would
    // show here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).filter(".doc").size(),
              0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(CopyExportTest, TheTreeMenuExportsTheReadersContent) {
    f->TreeViewa->SetSelected(f->TreeViewa->Root(0));
    dialogs.saveAnswers.push_back(file("树.txt"));
    // With a catalogue root selected, the tree menu's export still writes the reader pane's text.
    f->action("N114")->trigger();
    EXPECT_EQ(readFile(file("树.txt")), text.toUtf8());
}

TEST_F(CopyExportTest, AFailedExportIsReportedAndLeavesTheOldFileAsItWas) {
    // A folder that does not exist.
    dialogs.saveAnswers.push_back(file("没有/这个/文件夹.doc"));
    f->action("N113")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    // The error message names the chosen path, so the user learns which file failed.
    EXPECT_TRUE(dialogs.messages[0].text.contains("没有/这个/文件夹.doc"));

    // A disk that fills up half-way: the file size limit stops the write after 100 bytes.
    const QString old = file("旧.doc");
    writeFile(old, "old content");
    // 5000 ideographs make the export far larger than the 100-byte limit, so the write fails
    // part-way.
    f->rc->SetText(QString(5000, QChar(0x4E00)));
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; while it is
    // ignored the write fails with EFBIG and the export sees an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, so the previous limit can be restored afterwards.
    rlimit small = previous;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    dialogs.saveAnswers.push_back(old);
    f->action("N113")->trigger();
    // Limit and handler are restored before any ASSERT, so a failing check cannot leave the rest
    // of the run with a 100-byte file limit.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].kind, MessageKind::Error);
    EXPECT_TRUE(dialogs.messages[1].text.contains("旧.doc"))
        << dialogs.messages[1].text.toStdString();
    // The failed write must not have truncated or replaced the existing file.
    EXPECT_EQ(readFile(old), "old content");
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("旧").size(), 1);
}

// A PDF printer, as a test stands in for the default printer.
std::unique_ptr<QPrinter> pdfPrinter(const QString &path) {
    // HighResolution, A5 and fixed millimetre margins give the page geometry from which the layout
    // test's point values, 419.5 by 595.3, 28.3 and 42.5, are worked out; output goes to path as
    // PDF.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A5));
    printer->setPageMargins(QMarginsF(10, 15, 10, 15), QPageLayout::Millimeter);
    return printer;
}

TEST(PrintLayout, EveryLineIsPrintedOnceWithinThePrintableAreaPageAfterPage) {
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath("out.pdf");
    QTextDocument doc;
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    font.setPointSize(12);
    doc.setDefaultFont(font);
    QStringList lines;
    // Each line has no spaces, e.g. "第007行，曰若稽古" for i = 7, so pdftotext reports each line as one
    // word box and lines map one to one onto words.
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("第%1行，曰若稽古").arg(i, 3, 10, QLatin1Char('0'));
    doc.setPlainText(lines.join('\n'));
    auto printer = pdfPrinter(pdf);
    // printDocument lays the text out over as many pages as it needs; the checks below read the
    // PDF back.
    printDocument(doc, *printer);

    const QString info = run("pdfinfo", {pdf});
    // Without pdfinfo output the match is empty and pages is 0, which fails the range check below.
    const int pages = QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt();
    // 120 lines of about 17 points on 180 mm of A5 (510 points): three pages, not fewer.
    EXPECT_GE(pages, 3);
    EXPECT_LE(pages, 5);

    // pdftotext's word boxes: every line once, in order, and inside the printable area
    // (A5 is 419.5 x 595.3 points; margins 10 mm = 28.3 points left/right, 15 mm = 42.5
    // points top/bottom).
    const QString boxes = run("pdftotext", {"-bbox", pdf, "-"});
    const QRegularExpression word("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                                  "yMax=\"([\\d.]+)\">([^<]*)</word>");
    QStringList seen;
    int page = 0;
    double firstTop = 1e9, lowestBottom = 0, leftmost = 1e9;
    // Splitting at "<page " leaves the header before the first page as a part with no words, which
    // is skipped, so page counts only pages that hold text.
    for (const QString &part : boxes.split("<page ")) {
        if (!part.contains("<word")) continue;
        ++page;
        for (auto it = word.globalMatch(part); it.hasNext();) {
            const auto m = it.next();
            // These extremes are taken over all pages, each in its own page coordinates, so they
            // give the outermost box drawn on any page.
            firstTop = std::min(firstTop, m.captured(2).toDouble());
            lowestBottom = std::max(lowestBottom, m.captured(4).toDouble());
            leftmost = std::min(leftmost, m.captured(1).toDouble());
            // Only words starting with 第 are line starts; their collected order must equal the
            // lines' order, so a line printed twice or lost at a page break shows.
            if (m.captured(5).startsWith("第")) seen << m.captured(5);
        }
    }
    EXPECT_EQ(page, pages);
    EXPECT_EQ(seen.join(' ').toStdString(), lines.join(' ').toStdString());
    // The text starts at the printable area's corner, with no margin of its own, and never
    // runs into the bottom margin.
    EXPECT_NEAR(leftmost, 28.3, 3.0);
    EXPECT_NEAR(firstTop, 42.5, 4.0);
    EXPECT_LE(lowestBottom, 595.3 - 42.5 + 0.5);
}

TEST_F(CopyExportTest, PrintPutsTheFormattedContentOnTheDefaultPrinterUnderAShortName) {
    const QString pdf = file("print.pdf");
    // 300 red ideographs run over several lines, and the second paragraph checks that text after
    // the break is printed too.
    f->rc->SetText(QString(300, QChar(0x4E00)) + "\n第二段");
    f->rc->ColorRanges({{0, 300}}, kRed);
    // printerSource is replaced by a PDF printer, so the print goes to a file that the checks can
    // read.
    f->printerSource = [&] { return pdfPrinter(pdf); };
    f->action("N42")->trigger();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages[0].text.toStdString();

    const QString info = run("pdfinfo", {pdf});
    // The PDF title carries the print job name: 300 ideographs cut to 59 plus U+2026.
    EXPECT_TRUE(info.contains(
        QRegularExpression("Title:\\s+" + QString(59, QChar(0x4E00)) + QChar(0x2026) + "\n")))
        << info.toStdString();
    const QString printed = run("pdftotext", {pdf, "-"});
    EXPECT_TRUE(printed.contains("第二段"));
    // Counting U+4E00 in the extracted text checks that each of the 300 is printed once, none lost
    // or doubled at line or page breaks.
    EXPECT_EQ(printed.count(QChar(0x4E00)), 300);

    // The red passage prints red.
    run("pdftoppm", {"-r", "40", "-png", "-f", "1", "-l", "1", pdf, file("page")});
    const QImage image(file("page-1.png"));
    ASSERT_FALSE(image.isNull());
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as red when red clearly dominates; at 40 dpi strokes blend with the
            // white page, so the threshold is loose and 50 pixels are enough.
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++red;
        }
    EXPECT_GT(red, 50);
}

TEST_F(CopyExportTest, PrintingWithoutAPrinterIsReported) {
    // The printer source now throws as choosePrinter does with no printer; the print action must
    // catch it and show it as one error message.
    f->printerSource = [] { return choosePrinter(QPrinterInfo(), {}); };
    f->action("N42")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(dialogs.messages[0].text.contains("没有安装打印机"));
}

} // namespace
