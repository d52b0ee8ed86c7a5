/*
 * Tests the RTF reader and writer from several sides. Documents built through a QTextCursor are
 * written, checked to be pure ASCII, read back into a document that already holds text, and
 * written again. Fixed inputs from other programs, including cut-short and damaged ones, are read
 * and compared by paragraph text, character properties and alignment. Random bytes after a valid
 * header must load and save without harm, and rtfIsWhole is checked against hand-made inputs and
 * every prefix of a written document.
 */
#include "platform/rtf.h"
#include "support/rtfdocument.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <vector>

// Readable failure messages.
static void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using namespace richtext;

// Properties of the character at a position.
Span runAt(const QTextDocument &doc, int position) {
    // QTextCursor takes a non-const document even though this cursor only reads.
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    // A cursor's charFormat is that of the character just before it, so stepping one past position
    // reads the character at position itself; for position 0 the cursor sits after the first
    // character.
    c.setPosition(position + 1);
    return runProps(doc, c.charFormat());
}

// The text of the paragraphs joined by newlines, with no-break spaces and line separators
// kept as they are.
QString blockTexts(const QTextDocument &doc) {
    // QTextBlock::text leaves U+00A0 and U+2028 in place, whereas QTextDocument::toPlainText turns
    // them into a space and a newline and would hide whether the reader produced them.
    QStringList texts;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        texts << b.text();
    return texts.join('\n');
}

// Chainable character format for building test documents.
struct Fmt : QTextCharFormat {
    // Each setter changes this format and returns it, so a whole format is built in one expression
    // and passed where insertText wants a QTextCharFormat; Fmt adds no fields, so nothing is lost
    // in that conversion.
    Fmt &family(const QString &f) {
        setFontFamilies({f});
        return *this;
    }
    Fmt &size(qreal pt) {
        setFontPointSize(pt);
        return *this;
    }
    Fmt &fg(const QColor &c) {
        setForeground(c);
        return *this;
    }
    Fmt &bg(const QColor &c) {
        setBackground(c);
        return *this;
    }
    Fmt &bold() {
        setFontWeight(QFont::Bold);
        return *this;
    }
    Fmt &italic() {
        setFontItalic(true);
        return *this;
    }
    Fmt &underline() {
        setFontUnderline(true);
        return *this;
    }
    Fmt &strike() {
        setFontStrikeOut(true);
        return *this;
    }
};

void setAlign(QTextCursor &c, Qt::Alignment a) {
    // The block format is copied and written back whole, so only the alignment of the cursor's
    // current paragraph changes.
    QTextBlockFormat f = c.blockFormat();
    f.setAlignment(a);
    c.setBlockFormat(f);
}

// name becomes the gtest parameter name, so it may hold only letters, digits and underscores;
// build fills an empty document through the cursor it is given.
struct RoundTripCase {
    const char *name;
    std::function<void(QTextCursor &)> build;
};

// gtest finds this through argument-dependent lookup and prints the case name in failure messages.
void PrintTo(const RoundTripCase &c, std::ostream *os) {
    *os << c.name;
}

const QColor red(255, 0, 0);
const QColor passage(0, 0, 160);
const QColor paper(255, 255, 204);

const RoundTripCase roundTripCases[] = {
    {"Empty", [](QTextCursor &) {}},
    {"AsciiWithRtfSpecials",
     [](QTextCursor &c) {
         c.insertText("back\\slash {braces} semi;colon ?question\ttab -dash 123", Fmt());
     }},
    {"ColouredChineseWithRedMarks",
     [](QTextCursor &c) {
         // Neighbouring runs share a font but differ in size, foreground or background, so each
         // change must survive the round trip on its own.
         c.insertText("史记　卷一", Fmt().family("宋体").size(12));
         c.insertText("五帝本纪", Fmt().family("宋体").size(12).fg(passage));
         c.insertText("黄帝", Fmt().family("宋体").size(16).fg(red));
         c.insertText("者，少典之子，姓公孙，名曰轩辕。", Fmt().family("宋体").size(12));
         c.insertText("生而神灵", Fmt().family("宋体").size(12).bg(paper).fg(passage));
     }},
    {"BeyondTheBasicPlane",
     [](QTextCursor &c) {
         // U+20000 and U+2A6D6 (surrogate pairs), U+FF01 and U+9FA5 (above 0x7fff), é, €.
         c.insertText(QString::fromUtf8("𠀀甲𪛖！龥 café 5€"), Fmt().family("SimSun-ExtB"));
         c.insertText(QString::fromUtf8("𠀀"), Fmt().family("SimSun-ExtB").fg(red).size(16));
     }},
    {"ParagraphsLinesAndAlignment",
     [](QTextCursor &c) {
         // insertBlock copies the current block format into the new paragraph, so each later
         // setAlign is needed to stop the centring from spreading; the second paragraph stays
         // empty and left-aligned.
         setAlign(c, Qt::AlignHCenter);
         c.insertText("卷一", Fmt().size(18).bold());
         c.insertBlock();
         setAlign(c, Qt::AlignLeft);
         c.insertBlock(); // an empty paragraph between title and text
         // QChar::LineSeparator breaks the line inside one paragraph, so this text stays a single
         // block.
         c.insertText(QString("第一行") + QChar::LineSeparator + "第二行", Fmt());
         c.insertBlock();
         setAlign(c, Qt::AlignRight);
         c.insertText("right", Fmt());
         c.insertBlock();
         setAlign(c, Qt::AlignJustify);
         c.insertText("justified", Fmt());
         c.insertBlock(); // the document ends with an empty paragraph
     }},
    {"CharacterStylesAndFonts",
     [](QTextCursor &c) {
         c.insertText("bold", Fmt().bold());
         c.insertText("italic", Fmt().italic());
         c.insertText("under", Fmt().underline());
         c.insertText("struck", Fmt().strike());
         c.insertText("all", Fmt().bold().italic().underline().strike().family("Arial"));
         // \fs counts half-points, so 10.5 points is \fs21, a size that whole points cannot
         // express.
         c.insertText("plain", Fmt().family("Times New Roman").size(10.5));
         c.insertText("楷体", Fmt().family("楷体").size(9));
     }},
    // A damaged font table can give a name with ";", which ends a table entry when bare.
    {"FontNameWithSemicolon",
     [](QTextCursor &c) {
         c.insertText("a", Fmt().family("Semi;colon"));
         c.insertText("b", Fmt().family(";宋体;"));
     }},
};

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, KeepsTextAndFormatting) {
    QTextDocument original;
    QTextCursor cursor(&original);
    GetParam().build(cursor);

    const QByteArray rtf = writeRtf(original);
    // Every written document must start with this header, which names code page 936 and font 0 as
    // the default; only the first 60 bytes are printed on failure.
    ASSERT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936\\deff0")) << rtf.left(60).constData();
    // Anything outside ASCII, the Chinese text included, must therefore be written as escapes.
    for (const char byte : rtf)
        ASSERT_TRUE(uchar(byte) < 0x80) << "non-ASCII byte in " << rtf.constData();

    QTextDocument loaded;
    // Reading into a document that already has text shows that readRtf replaces its content rather
    // than adding to it.
    loaded.setPlainText("previous content");
    readRtf(rtf, loaded);
    // Text and paragraphs are compared separately, so a failure shows which side differs, with the
    // RTF printed alongside.
    EXPECT_EQ(blockTexts(loaded), blockTexts(original)) << rtf.constData();
    EXPECT_EQ(paragraphs(loaded), paragraphs(original)) << rtf.constData();
    // A second round gives the same RTF.
    EXPECT_EQ(writeRtf(loaded), rtf);
}

// The lambda names each test instance after its case.
INSTANTIATE_TEST_SUITE_P(Documents, RoundTrip, testing::ValuesIn(roundTripCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WriteRtf, EscapesAsOtherReadersExpect) {
    QTextDocument doc;
    QTextCursor c(&doc);
    // 16 points becomes \fs32 in half-points. The colour table starts with an empty entry, so red
    // is \cf1 and paper \highlight2, and the plain 'x' resets both with index 0.
    c.insertText(QString::fromUtf8("你{\\}\t𠀀"), Fmt().family("宋体").size(16).fg(red).bg(paper));
    c.insertText("x", Fmt().family("宋体").size(16).bold());
    const QByteArray rtf = writeRtf(doc);
    // 你 is U+4F60 = 20320; U+20000 is the pair D840 DC00, written as signed 16-bit numbers.
    for (const char *expected :
         {"{\\fonttbl{\\f0\\fnil\\fcharset134 \\u23435?\\u20307?;}}",
          "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue204;}",
          "\\pard\\loch\\f0\\hich\\f0\\dbch\\f0\\fs32\\cf1\\highlight2 \\u20320?\\{\\\\\\}\\tab "
          "\\u-10176?\\u-9216?",
          "\\cf0\\highlight0\\b x\\par\r\n}"})
        EXPECT_TRUE(rtf.contains(expected)) << expected << "\nin\n" << rtf.constData();
}

// What another word processor writes: code page 936 bytes, \u with fallbacks, tables and
// destinations this program does not show.
const char wordPadRtf[] =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\nouicompat\\deflang1033\\deflangfe2052"
    "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fprq2\\fcharset0 Arial"
    "{\\*\\panose 020b0604020202020204};}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\stylesheet{\\s0 Normal;}{\\s1 heading 1;}}"
    "{\\info{\\title Hidden title}{\\author Somebody}}"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\qc\\f0\\fs32\\lang2052\\'c4\\'e3\\'ba\\'c3\\cf1\\u20320?"
    "\\u22909?"
    "\\cf0\\par\r\n"
    "\\pard\\f1\\fs22\\lang1033 Hello \\b bold\\b0  \\i it\\i0  \\ul under\\ulnone  "
    "\\strike gone\\strike0  {\\cf2 blue} {\\highlight1 marked}\\par\r\n"
    "{\\header \\pard header text\\par}"
    "{\\pict\\wmetafile8\\picw100\\pich100 0a0b{}0c\\bin4 {}\\\\ 0d}"
    "{\\field{\\*\\fldinst HYPERLINK \"http://example.org\"}{\\fldrslt link}}"
    "\\tab\\~x\\-y\\_z\\{\\}\\\\\\emdash\\unknownword42 end\\line next\\par\r\n"
    "}\r\n";

TEST(ReadRtf, WordProcessorDocument) {
    QTextDocument doc;
    // The reader drops the stylesheet, info, generator and header groups, the picture with the
    // four raw bytes after \bin4, which are braces and backslashes, and the field instruction,
    // keeping only the result "link".
    readRtf(wordPadRtf, doc);
    EXPECT_EQ(blockTexts(doc), QString::fromUtf8("你好你好\n"
                                                 "Hello bold it under gone blue marked\n"
                                                 "link\t\u00a0x\u00ady\u2011z{}\\—end\u2028next"));
    // \qc centres the first paragraph and \pard sets the second back to left.
    ASSERT_EQ(doc.blockCount(), 3);
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);

    // After the first field, Span holds the font, the \fs value in half-points, foreground,
    // background, then bold, italic, underline and strike, with empty strings where no colour is
    // set.
    const Span song{{}, "宋体", 32, "", "", false, false, false, false};
    Span redSong = song;
    redSong.fg = "#ff0000";
    EXPECT_EQ(runAt(doc, 0), song);
    EXPECT_EQ(runAt(doc, 1), song);
    EXPECT_EQ(runAt(doc, 2), redSong);
    EXPECT_EQ(runAt(doc, 3), redSong);

    struct Expect {
        const char *needle;
        Span props;
    };
    // \highlight indexes the colour table as \cf does, so \highlight1 gives the same red as \cf1;
    // "link" keeps Arial at 22 because neither \par nor the braced header group resets character
    // properties.
    const Expect expects[] = {
        {"Hello", {{}, "Arial", 22, "", "", false, false, false, false}},
        {"bold", {{}, "Arial", 22, "", "", true, false, false, false}},
        {"it", {{}, "Arial", 22, "", "", false, true, false, false}},
        {"under", {{}, "Arial", 22, "", "", false, false, true, false}},
        {"gone", {{}, "Arial", 22, "", "", false, false, false, true}},
        {"blue", {{}, "Arial", 22, "#0000ff", "", false, false, false, false}},
        {"marked", {{}, "Arial", 22, "", "#ff0000", false, false, false, false}},
        {"link", {{}, "Arial", 22, "", "", false, false, false, false}},
    };
    for (const Expect &e : expects) {
        // find selects the first match, and the start of that selection is the needle's first
        // character.
        const QTextCursor found = doc.find(e.needle);
        ASSERT_FALSE(found.isNull()) << e.needle;
        EXPECT_EQ(runAt(doc, found.selectionStart()), e.props) << e.needle;
    }
}

// Smaller pieces of other programs' RTF, each showing one rule of the reader.
struct ReadCase {
    const char *name;
    QByteArray rtf;
    QString text;
};

void PrintTo(const ReadCase &c, std::ostream *os) {
    *os << c.name;
}

const ReadCase readCases[] = {
    {"FontCharsetDecidesCodePage",
     "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset134 SimSun;}"
     "{\\f2\\fcharset136 MingLiU;}}caf\\'e9 \\f1\\'c4\\'e3\\'ba\\'c3\\f2\\'a4\\'a4\\f0\\'e9}",
     QString::fromUtf8("café 你好中é")},
    {"UnmappedByteIsReplacementCharacter", "{\\rtf1\\ansi\\ansicpg932 \\'a0x}",
     QString::fromUtf8("\ufffdx")},
    {"TrailByteAsPlainCharacter", "{\\rtf1\\ansi\\ansicpg936 \\'81@\\'c4\\'e3}",
     QString::fromUtf8("丂你")},
    {"DocumentWithoutCodePageIsWindows1252", "{\\rtf1\\ansi \\'93q\\'94 \\'80}",
     QString::fromUtf8("“q” €")},
    {"UcCountsFallbackCharacters",
     "{\\rtf1\\ansi\\ansicpg936\\uc2\\u20320\\'c4\\'e3\\uc0\\u22909 \\uc1\\u-10176?\\u-9216?!}",
     QString::fromUtf8("你好𠀀!")},
    {"FallbackEndsAtGroupEnd", "{\\rtf1{\\uc3\\u20320}X{\\uc2\\u22909\\'ba\\'c3Y}}",
     QString::fromUtf8("你X好Y")},
    {"HiddenTextAndUnknownDestinations",
     "{\\rtf1 a{\\v hidden}b{\\*\\bkmkstart x}{\\*\\unknown {nested} text}c\\v d\\v0 e}", "abce"},
    {"PlainResetsAndParagraphMarks", "{\\rtf1 \\b x\\plain y\\page z\\sect w\\\r\nv}",
     "xy\nz\nw\nv"},
    {"LeadingByteOrderMarkAndSpace", "\xef\xbb\xbf \r\n{\\rtf1 ok}", "ok"},
    {"TruncatedInText", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello\\par Wor", "Hello\nWor"},
    {"TruncatedInsideFontTable", "{\\rtf1{\\fonttbl{\\f0 Ari", ""},
    {"TruncatedAfterLeadByte", "{\\rtf1\\ansicpg936 \\'c4\\'e3\\'c4", QString::fromUtf8("你")},
    {"TruncatedInControlWord", "{\\rtf1 ab\\pa", "ab"},
    {"TruncatedAfterBackslash", "{\\rtf1 ab\\", "ab"},
    {"TruncatedHexDigit", "{\\rtf1 ab\\'4", "ab"},
    {"ExtraClosingBraceEndsDocument", "{\\rtf1 a}b}c", "a"},
    {"MissingClosingBraces", "{\\rtf1 {{{{a\\par b", "a\nb"},
    {"DeepNesting", "{\\rtf1 " + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + "!}",
     "deep!"},
    {"HugeBinaryLength", "{\\rtf1 a{\\bin999999999999 }}}b}", "a"},
    {"HugeParametersAndBadIndexes", "{\\rtf1\\fs99999999999999\\cf99\\f42\\highlight-5 x}", "x"},
    {"GarbageControlCharacters", QByteArray("{\\rtf1 a\0\x01\x7f\\'0a\\'0db}", 21),
     "a\x7f"
     "b"},
};

class ReadPieces : public testing::TestWithParam<ReadCase> {};

// Truncated input keeps every whole character read so far and drops a half-read control word, hex
// escape or lead byte. Reading stops where the outermost group closes; if braces are missing, it
// runs to the end of input. A \bin length past the end swallows the rest. Hidden \v text, \*
// destinations and raw control characters are left out, while \page, \sect and a backslash before
// a line break start paragraphs as \par does.
TEST_P(ReadPieces, LoadsWhatCanBeRead) {
    QTextDocument doc;
    readRtf(GetParam().rtf, doc);
    EXPECT_EQ(blockTexts(doc), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Pieces, ReadPieces, testing::ValuesIn(readCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A paragraph takes the alignment in force where it ends: at its \par, or where the document's
// group closes for a last paragraph without one.
struct AlignCase {
    const char *name;
    QByteArray rtf;
    std::vector<Qt::Alignment> aligns; // of each paragraph
};

void PrintTo(const AlignCase &c, std::ostream *os) {
    *os << c.name;
}

// EmptyDocument still yields one paragraph because a QTextDocument always has at least one block;
// in TextAfterDocumentIgnored the \qr after the closing brace is never read.
const AlignCase alignCases[] = {
    {"LastParagraphWithoutPar", "{\\rtf1\\qc centred}", {Qt::AlignHCenter}},
    {"LastParagraphWithPar", "{\\rtf1\\qc centred\\par}", {Qt::AlignHCenter}},
    {"EachParagraphItsOwn",
     "{\\rtf1\\qr a\\par\\pard b\\par\\qj c}",
     {Qt::AlignRight, Qt::AlignLeft, Qt::AlignJustify}},
    {"TruncatedLastParagraph", "{\\rtf1 a\\par\\qr b", {Qt::AlignLeft, Qt::AlignRight}},
    {"TextAfterDocumentIgnored", "{\\rtf1\\qc a}\\qr b", {Qt::AlignHCenter}},
    {"EmptyDocument", "{\\rtf}", {Qt::AlignLeft}},
    {"EmptyCentredDocument", "{\\rtf1\\qc}", {Qt::AlignHCenter}},
};

class ReadAlignment : public testing::TestWithParam<AlignCase> {};

TEST_P(ReadAlignment, ParagraphsKeepTheirAlignment) {
    QTextDocument doc;
    readRtf(GetParam().rtf, doc);
    std::vector<int> aligns, expected; // as numbers, so that a failure prints them readably
    // Only the horizontal bits are compared, so a vertical flag set by the reader cannot make
    // equal alignments differ.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        aligns.push_back(int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask));
    for (const Qt::Alignment a : GetParam().aligns)
        expected.push_back(int(a));
    EXPECT_EQ(aligns, expected);
}

INSTANTIATE_TEST_SUITE_P(Pieces, ReadAlignment, testing::ValuesIn(alignCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ReadRtf, RandomBytesAfterHeaderNeverCrash) {
    // The fixed seed gives every run the same inputs, so a failing round can be repeated.
    std::mt19937 random(20240601);
    // Bytes weighted towards RTF's own syntax so that the damage reaches every state.
    const char syntax[] = "{}\\'*;0123456789-abcdefuflrtbinpaxv ";
    for (int round = 0; round < 200; ++round) {
        // Odd rounds start after a font table with \fcharset134 and a colour table, so random \f,
        // \cf and \'hh reach the code-page and table lookups; even rounds start bare.
        QByteArray rtf = round % 2 ? "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 A;}}"
                                     "{\\colortbl;\\red1\\green2\\blue3;}\\f0 "
                                   : "{\\rtf1 ";
        const int length = int(random() % 2000);
        for (int i = 0; i < length; ++i) {
            const unsigned r = random();
            // Two draws in three pick from syntax using the bits above the low eight, and sizeof
            // syntax - 1 leaves out the terminating NUL; the third appends the low byte of r >> 8
            // as a raw byte of any value.
            rtf.append(r % 3 ? syntax[(r >> 8) % (sizeof syntax - 1)] : char(r >> 8));
        }
        QTextDocument doc;
        readRtf(rtf, doc);
        // toPlainText turns separators into '\n', so this check fails only on control characters
        // the reader let through.
        for (const QChar c : doc.toPlainText())
            ASSERT_TRUE(c >= ' ' || c == '\t' || c == '\n')
                << "round " << round << " U+" << std::hex << int(c.unicode());
        // The result is unused, and the round fails only if writing throws or crashes.
        writeRtf(doc); // what was loaded can be saved again
    }
}

TEST(ReadRtf, RejectsInputThatIsNotRtf) {
    // Each input fails to start with "{\rtf" after white space: empty, blank, plain text, cut
    // inside the keyword, without the backslash, wrapped in HTML, behind a NUL, or without the
    // opening brace.
    for (const QByteArray &input :
         {QByteArray(), QByteArray("   "), QByteArray("hello"), QByteArray("{\\rt"),
          QByteArray("{rtf1 x}"), QByteArray("<html><body>{\\rtf1}</body></html>"),
          QByteArray("\0{\\rtf1 x}", 10), QByteArray("\\rtf1 x}")}) {
        QTextDocument doc;
        // The document's text must survive a rejected read, so readRtf has to fail before it
        // changes anything.
        doc.setPlainText("kept");
        EXPECT_THROW(readRtf(input, doc), RtfError) << input.constData();
        EXPECT_EQ(doc.toPlainText(), "kept");
    }
}

// These cases show rtfIsWhole true only when the outermost group closes exactly at the end, apart
// from surrounding white space and a byte order mark; escaped braces and bytes covered by \bin are
// not counted.
TEST(RtfIsWhole, AWholeDocumentEndsWithItsOutermostGroup) {
    struct Case {
        QByteArray rtf;
        bool whole;
    } cases[] = {
        {"{\\rtf1\\ansi \\u29579?}", true},
        {"\xef\xbb\xbf \r\n{\\rtf1 x}\r\n", true},                // what readRtf allows around it
        {"{\\rtf1 a \\{ b \\} c \\\\}", true},                    // escaped braces do not count
        {"{\\rtf1 {\\*\\generator x;}{\\pict\\bin3 }}{}}", true}, // raw bytes after \bin
        {"{\\rtf1\\ansi \\u29579?", false},                       // cut short
        {"{\\rtf1 {\\fonttbl{\\f0 SimSun;}}\\f0 x", false},
        {"{\\rtf1 x}}", false}, // a brace too many
        {"{\\rtf1 x} and more", false},
        {"{\\rtf1 x \\}", false},
        {"{\\rtf1 {\\pict\\bin2 }}", false}, // the closing braces are data
        {"", false},
        {"half a file", false},
        {"{\\rt}", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf.toStdString());
        EXPECT_EQ(rtfIsWhole(c.rtf), c.whole);
    }
    // What the writer writes is whole; every shorter piece of it is not.
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("甲乙丙丁\n𠀀之戊"));
    const QByteArray written = writeRtf(doc);
    EXPECT_TRUE(rtfIsWhole(written));
    // Starting at zero includes the empty piece.
    for (qsizetype cut = 0; cut < written.size(); ++cut) {
        const QByteArray piece = written.left(cut);
        if (!piece.trimmed().isEmpty() && piece.trimmed().size() == written.trimmed().size())
            continue; // only trailing white space was cut
        EXPECT_FALSE(rtfIsWhole(piece)) << cut;
    }
}

} // namespace
