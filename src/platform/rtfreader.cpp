// Reading RTF: what the writer writes and the usual RTF of word processors, as far as damaged
// input can be read.
#include "platform/rtf.h"
#include "platform/rtfalign.h"
#include "platform/rtfcodepages.h"

#include <QColor>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using rtf::Align;
using rtf::codePageOfCharset;
using rtf::decodeText;
using rtf::makeDecoder;
using rtf::qtAlignment;

// Where the text of the current group goes: the body, font table entries, colour table entries, or
// nowhere.
enum class Dest { Text, FontTable, ColourTable, Skip };

// Character formatting in RTF units. The defaults are what \plain restores before it sets the
// \deff font. The == operator lets startRun begin a new run only when something has changed.
struct CharProps {
    int font = -1;
    int halfPoints = 24;
    int fg = -1; // colour table index, -1 for none
    int bg = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const CharProps &) const = default;
};

// What each brace group inherits from its parent and gets back when it closes: openGroup copies
// the top entry and closeGroup pops it. hidden is set by \v.
struct GroupState {
    CharProps chr;
    Align align = Align::Left;
    int uc = 1; // fallback characters after each \uN
    bool hidden = false;
    Dest dest = Dest::Text;
};

enum class Kw {
    Ansi,
    Mac,
    Pc,
    Pca,
    Ansicpg,
    Deff,
    Fonttbl,
    Colortbl,
    SkipDest,
    F,
    Fcharset,
    Cpg,
    Red,
    Green,
    Blue,
    Fs,
    Cf,
    Bg,
    B,
    I,
    Ul,
    Ulnone,
    Ulc,
    Strike,
    V,
    Plain,
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Par,
    Line,
    Tab,
    Char,
    U,
    Uc,
    Bin,
};

struct Keyword {
    Kw kw;
    char32_t ch = 0; // for Kw::Char
};

// Built once on first use. The keys view string literals, so they stay valid. Several RTF words
// share one action: \sect, \page and \row end a paragraph like \par, and \cell acts as a tab.
const std::unordered_map<std::string_view, Keyword> &keywords() {
    static const std::unordered_map<std::string_view, Keyword> table = [] {
        std::unordered_map<std::string_view, Keyword> t = {
            {"ansi", {Kw::Ansi}},
            {"mac", {Kw::Mac}},
            {"pc", {Kw::Pc}},
            {"pca", {Kw::Pca}},
            {"ansicpg", {Kw::Ansicpg}},
            {"deff", {Kw::Deff}},
            {"fonttbl", {Kw::Fonttbl}},
            {"colortbl", {Kw::Colortbl}},
            {"f", {Kw::F}},
            {"fcharset", {Kw::Fcharset}},
            {"cpg", {Kw::Cpg}},
            {"red", {Kw::Red}},
            {"green", {Kw::Green}},
            {"blue", {Kw::Blue}},
            {"fs", {Kw::Fs}},
            {"cf", {Kw::Cf}},
            {"highlight", {Kw::Bg}},
            {"cb", {Kw::Bg}},
            {"chcbpat", {Kw::Bg}},
            {"b", {Kw::B}},
            {"i", {Kw::I}},
            {"ul", {Kw::Ul}},
            {"ulnone", {Kw::Ulnone}},
            {"ulc", {Kw::Ulc}},
            {"strike", {Kw::Strike}},
            {"striked", {Kw::Strike}},
            {"v", {Kw::V}},
            {"plain", {Kw::Plain}},
            {"pard", {Kw::Pard}},
            {"ql", {Kw::Ql}},
            {"qc", {Kw::Qc}},
            {"qr", {Kw::Qr}},
            {"qj", {Kw::Qj}},
            {"par", {Kw::Par}},
            {"sect", {Kw::Par}},
            {"page", {Kw::Par}},
            {"row", {Kw::Par}},
            {"line", {Kw::Line}},
            {"tab", {Kw::Tab}},
            {"cell", {Kw::Tab}},
            {"nestcell", {Kw::Tab}},
            {"emdash", {Kw::Char, 0x2014}},
            {"endash", {Kw::Char, 0x2013}},
            {"bullet", {Kw::Char, 0x2022}},
            {"lquote", {Kw::Char, 0x2018}},
            {"rquote", {Kw::Char, 0x2019}},
            {"ldblquote", {Kw::Char, 0x201c}},
            {"rdblquote", {Kw::Char, 0x201d}},
            {"emspace", {Kw::Char, 0x2003}},
            {"enspace", {Kw::Char, 0x2002}},
            {"qmspace", {Kw::Char, 0x2005}},
            {"zwj", {Kw::Char, 0x200d}},
            {"zwnj", {Kw::Char, 0x200c}},
            {"ltrmark", {Kw::Char, 0x200e}},
            {"rtlmark", {Kw::Char, 0x200f}},
            {"u", {Kw::U}},
            {"uc", {Kw::Uc}},
            {"bin", {Kw::Bin}},
        };
        // Destinations whose text is not part of the document.
        for (const char *name : {"info",       "stylesheet",   "pict",      "header",
                                 "headerl",    "headerr",      "headerf",   "footer",
                                 "footerl",    "footerr",      "footerf",   "footnote",
                                 "annotation", "atnid",        "atnauthor", "fldinst",
                                 "object",     "objdata",      "themedata", "colorschememapping",
                                 "datastore",  "latentstyles", "listtable", "listoverridetable",
                                 "rsidtbl",    "revtbl",       "filetbl",   "xmlnstbl",
                                 "generator",  "nonshppict",   "shpinst",   "pgdsctbl",
                                 "private",    "bkmkstart",    "bkmkend",   "template",
                                 "xe",         "tc",           "tcn",       "txe",
                                 "mmathPr",    "userprops",    "docvar",    "pnseclvl",
                                 "listpicture"})
            t.emplace(name, Keyword{Kw::SkipDest});
        return t;
    }();
    return table;
}

constexpr bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns -1 for a non-hex character, which ends a \'hh early.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses the raw bytes in a single pass. Text bytes collect in runBytes_ until the format changes
// or a character given by code arrives. They are then decoded with the code page of the run's font
// and inserted at cursor_ as one fragment. A \par only sets pendingPar_; the block is inserted
// when later text arrives, so a final \par adds no empty block.
class Reader {
  public:
    Reader(const char *begin, const char *end, QTextDocument &doc)
        : p_(begin), end_(end), cursor_(&doc) {}
    void read();

  private:
    struct FontDef {
        QString name;
        int codePage = 0; // 0: the document's code page
    };

    void parse();
    void openGroup();
    bool closeGroup();
    void controlWord();
    void controlSymbol(char c);
    void handleWord(std::string_view word, bool hasParam, int param);
    bool skipFallback();
    void textByte(uchar b, bool literal);
    void textChar(char32_t c);

    void appendByte(uchar b);
    void appendChar(char32_t c);
    void startRun();
    void decodeBytes();
    void flushRun();
    void endParagraph();
    void endLastParagraph();
    void applyAlign();

    void startFont(int id);
    void finishFont();
    void finishColour();
    int codePageOfFont(int font) const;
    QStringDecoder &decoder(int codePage);
    QColor colour(int index) const;
    QTextCharFormat charFormat(const CharProps &props) const;

    GroupState &top() { return stack_.back(); }

    // Groups deeper than this are only counted in overflowGroups_ and share the state at this
    // depth. This bounds the stack on deeply nested input.
    static constexpr std::size_t maxDepth = 1000;

    const char *p_;
    const char *end_;
    QTextCursor cursor_;

    std::vector<GroupState> stack_;
    int overflowGroups_ = 0; // groups opened beyond maxDepth, not on the stack
    int skip_ = 0;           // \uN fallback characters still to skip
    // Stays 1252 until \ansi, \mac, \pc, \pca or a positive \ansicpg changes it.
    int docCodePage_ = 1252;
    int defaultFont_ = -1;

    // Keyed by the \fN id. A later definition with the same id replaces the earlier one.
    QHash<int, FontDef> fonts_;
    int fontDef_ = -1; // font table entry being read
    // Bytes of the font name not yet decoded, and the part of the name already decoded.
    QByteArray fontBytes_;
    QString fontName_;

    std::vector<QColor> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    // Whether the current colour entry named any component. An entry with none, such as a bare
    // ";", becomes an invalid QColor, which charFormat treats as no colour.
    bool colourSet_ = false;

    // One decoder per code page, made on first use. References stay valid, because inserting into
    // an unordered_map does not move its elements.
    std::unordered_map<int, QStringDecoder> decoders_;

    CharProps runProps_; // format of the text collected in runBytes_ and runText_
    QByteArray runBytes_;
    QString runText_;
    bool pendingPar_ = false; // a \par was read; its new paragraph is made with the next text
    // The alignment last given to the cursor's block. insertBlock copies the current block format,
    // so this also describes each new block.
    Align blockAlign_ = Align::Left;
};

// The edit block groups every insert of the load. If parse returns with groups still open, the
// input was cut short, and the last paragraph still needs its pending run and its alignment.
void Reader::read() {
    cursor_.beginEditBlock();
    parse();
    if (!stack_.empty()) endLastParagraph(); // a truncated document
    cursor_.endEditBlock();
}

void Reader::parse() {
    while (p_ < end_) {
        const char c = *p_++;
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            if (closeGroup())
                return; // the document's outermost group is closed; what follows is not RTF
            break;
        case '\\':
            // A letter after the backslash starts a control word; any other character is a
            // one-character control symbol. A backslash at the very end of the input is dropped.
            if (p_ < end_) {
                if (isLetter(*p_))
                    controlWord();
                else
                    controlSymbol(*p_++);
            }
            break;
        // Literal line ends in RTF are not text.
        case '\r':
        case '\n':
            break;
        default:
            textByte(uchar(c), true);
            break;
        }
    }
}

void Reader::openGroup() {
    skip_ = 0;
    if (stack_.empty())
        stack_.emplace_back();
    else if (stack_.size() >= maxDepth)
        ++overflowGroups_;
    else
        stack_.push_back(stack_.back());
}

// A '}' that matches an overflowed group only lowers the count. A table entry that ends at its
// brace without a ';', as in {\f0 Arial}, is still recorded here.
bool Reader::closeGroup() {
    skip_ = 0;
    if (overflowGroups_ > 0) {
        --overflowGroups_;
        return false;
    }
    if (top().dest == Dest::FontTable)
        finishFont();
    else if (top().dest == Dest::ColourTable && colourSet_)
        finishColour();
    // The last paragraph takes the alignment in force when the document's group closes; a
    // paragraph without a \par has no other end.
    if (stack_.size() == 1) endLastParagraph();
    stack_.pop_back();
    // True once the outermost group is popped, which makes parse stop.
    return stack_.empty();
}

// Reads the letters, an optional '-' and digits, and takes one space as the delimiter. The value
// stops growing once it reaches 10^10, so it cannot overflow, and it is then clamped to int:
// \fs99999999999 gives INT_MAX.
void Reader::controlWord() {
    const char *start = p_;
    while (p_ < end_ && isLetter(*p_))
        ++p_;
    const std::string_view word(start, std::size_t(p_ - start));
    bool negative = false;
    // The '-' counts only when a digit follows, so in "\b-x" the '-' stays text.
    if (p_ + 1 < end_ && *p_ == '-' && isDigit(p_[1])) {
        negative = true;
        ++p_;
    }
    bool hasParam = false;
    long long value = 0;
    while (p_ < end_ && isDigit(*p_)) {
        hasParam = true;
        if (value < 10'000'000'000LL) value = value * 10 + (*p_ - '0');
        ++p_;
    }
    if (p_ < end_ && *p_ == ' ') ++p_;
    if (negative) value = -value;
    handleWord(word, hasParam, int(std::clamp<long long>(value, INT_MIN, INT_MAX)));
}

// Inside the fallback of a \uN every character, hex byte, control word or symbol counts one.
bool Reader::skipFallback() {
    if (skip_ <= 0) return false;
    --skip_;
    return true;
}

void Reader::controlSymbol(char c) {
    if (c == '\'') {
        int value = 0;
        // Up to two hex digits are read: "\'4" gives byte 4, and "\'zz" gives byte 0, which
        // appendByte then drops.
        for (int digits = 0; digits < 2 && p_ < end_; ++digits) {
            const int v = hexValue(*p_);
            if (v < 0) break;
            value = value * 16 + v;
            ++p_;
        }
        // A \'hh counts as one fallback character. Its byte is passed as not literal, so an
        // escaped ';' stays part of a font name.
        if (!skipFallback()) textByte(uchar(value), false);
        return;
    }
    // \* is handled before the fallback check, so it uses up no fallback character.
    if (c == '*') {
        top().dest = Dest::Skip; // an optional destination this reader does not know
        return;
    }
    if (skipFallback()) return;
    switch (c) {
    case '\\':
    case '{':
    case '}':
        textByte(uchar(c), false);
        break;
    case '~':
        textChar(0xa0);
        break;
    case '-':
        textChar(0xad);
        break;
    case '_':
        textChar(0x2011);
        break;
    // A backslash before a line end acts like \par.
    case '\r':
    case '\n':
        if (top().dest == Dest::Text) endParagraph();
        break;
    default:
        break;
    }
}

void Reader::handleWord(std::string_view word, bool hasParam, int param) {
    Keyword keyword{Kw::U};
    if (word != "u") {
        const auto &table = keywords();
        const auto it = table.find(word);
        if (it != table.end())
            keyword = it->second;
        else if (word.size() > 2 && word.substr(0, 2) == "ul")
            keyword = {Kw::Ul}; // \uld, \uldb, \ulwave and the other underline styles
        else
            keyword = {Kw::Char, 0}; // unknown: nothing to do
    }
    // \bin is handled before the skipped-destination check, so its bytes are passed over in every
    // destination. The jump is capped at the bytes that remain.
    if (keyword.kw == Kw::Bin) {
        // Binary data: skipped byte for byte, as it may hold braces and backslashes.
        if (hasParam && param > 0) p_ += std::min<qsizetype>(param, end_ - p_);
        skipFallback();
        return;
    }
    if (skipFallback()) return;
    GroupState &s = top();
    if (s.dest == Dest::Skip) return;
    // \b and \b1 turn a flag on; \b0 turns it off.
    const bool on = !hasParam || param != 0;
    switch (keyword.kw) {
    case Kw::Ansi:
        docCodePage_ = 1252;
        break;
    case Kw::Mac:
        docCodePage_ = 10000;
        break;
    case Kw::Pc:
        docCodePage_ = 437;
        break;
    case Kw::Pca:
        docCodePage_ = 850;
        break;
    case Kw::Ansicpg:
        if (param > 0) docCodePage_ = param;
        break;
    case Kw::Deff:
        defaultFont_ = param;
        // Only a group that has no font yet takes the default.
        if (s.chr.font < 0) s.chr.font = param;
        break;
    case Kw::Fonttbl:
        s.dest = Dest::FontTable;
        // Text before the first \f in the table belongs to no entry.
        fontDef_ = -1;
        break;
    case Kw::Colortbl:
        s.dest = Dest::ColourTable;
        colours_.clear();
        colourSet_ = false;
        red_ = green_ = blue_ = 0;
        break;
    case Kw::SkipDest:
        s.dest = Dest::Skip;
        break;
    case Kw::F:
        // Inside the font table \fN starts entry N; elsewhere it selects font N for the text.
        if (s.dest == Dest::FontTable)
            startFont(param);
        else
            s.chr.font = param;
        break;
    case Kw::Fcharset:
        if (s.dest == Dest::FontTable && fontDef_ >= 0)
            fonts_[fontDef_].codePage = codePageOfCharset(param);
        break;
    case Kw::Cpg:
        if (s.dest == Dest::FontTable && fontDef_ >= 0 && param > 0)
            fonts_[fontDef_].codePage = param;
        break;
    case Kw::Red:
    case Kw::Green:
    case Kw::Blue:
        if (s.dest == Dest::ColourTable) {
            const int v = std::clamp(param, 0, 255);
            (keyword.kw == Kw::Red ? red_ : keyword.kw == Kw::Green ? green_ : blue_) = v;
            colourSet_ = true;
        }
        break;
    case Kw::Fs:
        // \fs0, a negative value or no value gives 24 half-points. Larger values are capped at
        // 3276 half-points, which is 1638 pt.
        s.chr.halfPoints = param > 0 ? std::min(param, 3276) : 24;
        break;
    case Kw::Cf:
        // A colour table index, resolved in charFormat. \cf0 usually names the table's empty first
        // entry, and an index outside the table gives no colour.
        s.chr.fg = param;
        break;
    case Kw::Bg:
        s.chr.bg = param;
        break;
    case Kw::B:
        s.chr.bold = on;
        break;
    case Kw::I:
        s.chr.italic = on;
        break;
    case Kw::Ul:
        s.chr.underline = on;
        break;
    case Kw::Ulnone:
        s.chr.underline = false;
        break;
    case Kw::Strike:
        s.chr.strike = on;
        break;
    case Kw::V:
        s.hidden = on;
        break;
    case Kw::Plain:
        // Alignment is kept: \plain resets character formatting only.
        s.chr = CharProps{};
        s.chr.font = defaultFont_;
        s.hidden = false;
        break;
    // Alignment is the only paragraph formatting the reader keeps, so \pard only resets it.
    case Kw::Pard:
        s.align = Align::Left;
        break;
    case Kw::Ql:
        s.align = Align::Left;
        break;
    case Kw::Qc:
        s.align = Align::Centre;
        break;
    case Kw::Qr:
        s.align = Align::Right;
        break;
    case Kw::Qj:
        s.align = Align::Justify;
        break;
    case Kw::Par:
        if (s.dest == Dest::Text) endParagraph();
        break;
    case Kw::Line:
        textChar(QChar::LineSeparator);
        break;
    case Kw::Tab:
        textChar('\t');
        break;
    case Kw::Char:
        if (keyword.ch) textChar(keyword.ch);
        break;
    case Kw::U: {
        int unit = param;
        if (unit < 0) unit += 65536;
        if (unit > 0) textChar(char32_t(unit));
        skip_ = s.uc;
        break;
    }
    case Kw::Uc:
        // Clamped to 0..16.
        s.uc = std::clamp(param, 0, 16);
        break;
    case Kw::Ulc:
    case Kw::Bin:
        break;
    }
}

// One byte of text: a literal byte of the file or a \'hh.
void Reader::textByte(uchar b, bool literal) {
    if (literal && skipFallback()) return;
    GroupState &s = top();
    switch (s.dest) {
    case Dest::Text:
        if (!s.hidden) appendByte(b);
        break;
    case Dest::FontTable:
        if (literal && b == ';')
            finishFont();
        else if (b >= 0x20)
            fontBytes_.append(char(b));
        break;
    case Dest::ColourTable:
        if (literal && b == ';') finishColour();
        break;
    case Dest::Skip:
        break;
    }
}

// One character given by a control word or \uN.
void Reader::textChar(char32_t c) {
    GroupState &s = top();
    if (s.dest == Dest::Text) {
        if (!s.hidden) appendChar(c);
    } else if (s.dest == Dest::FontTable && c >= 0x20) {
        if (!fontBytes_.isEmpty()) {
            fontName_ += decodeText(decoder(codePageOfFont(fontDef_)), fontBytes_);
            fontBytes_.clear();
        }
        fontName_ += QString::fromUcs4(&c, 1);
    }
}

// A run is flushed only when the format changes, so text with the same formatting is inserted with
// one insertText.
void Reader::startRun() {
    const CharProps &props = top().chr;
    if (props == runProps_) return;
    if (!runBytes_.isEmpty() || !runText_.isEmpty()) flushRun();
    runProps_ = props;
}

// Control bytes are dropped, except a tab. The tab goes through appendChar, which decodes the
// bytes collected before it.
void Reader::appendByte(uchar b) {
    if (b < 0x20) {
        if (b == '\t') appendChar('\t');
        return;
    }
    startRun();
    runBytes_.append(char(b));
}

void Reader::appendChar(char32_t c) {
    // Characters that would break the paragraph structure or mean embedded objects.
    if ((c < 0x20 && c != '\t') || c == 0xfdd0 || c == 0xfdd1 || c == 0xfffc || c > 0x10ffff)
        return;
    startRun();
    // Decoding the bytes collected so far keeps them before this character.
    decodeBytes();
    if (QChar::requiresSurrogates(c)) {
        runText_.append(QChar::highSurrogate(c));
        runText_.append(QChar::lowSurrogate(c));
    } else {
        runText_.append(QChar(char16_t(c)));
    }
}

// Bytes are collected until the run of them ends, as one character may take two bytes.
void Reader::decodeBytes() {
    if (runBytes_.isEmpty()) return;
    runText_ += decodeText(decoder(codePageOfFont(runProps_.font)), runBytes_);
    runBytes_.clear();
}

void Reader::flushRun() {
    decodeBytes();
    if (runText_.isEmpty()) return;
    // The pending paragraph break becomes a block only when text follows it.
    if (pendingPar_) {
        cursor_.insertBlock();
        pendingPar_ = false;
    }
    cursor_.insertText(runText_, charFormat(runProps_));
    runText_.clear();
}

// For "a\par\par b", the first \par inserts "a", aligns its block and sets pendingPar_. The second
// \par inserts the empty block and aligns it. The text "b" then inserts its own block, giving "a",
// "" and "b".
void Reader::endParagraph() {
    flushRun();
    if (pendingPar_) cursor_.insertBlock(); // the paragraph ending here is empty
    applyAlign();
    pendingPar_ = true;
}

// When pendingPar_ is set, the last paragraph got its alignment at its \par, and no block exists
// after it yet.
void Reader::endLastParagraph() {
    flushRun();
    if (!pendingPar_) applyAlign();
}

// The paragraph takes the alignment of the group in force when the paragraph ends.
void Reader::applyAlign() {
    const Align align = top().align;
    if (align == blockAlign_) return;
    QTextBlockFormat format = cursor_.blockFormat();
    format.setAlignment(qtAlignment(align));
    cursor_.setBlockFormat(format);
    blockAlign_ = align;
}

void Reader::startFont(int id) {
    finishFont();
    fontDef_ = id;
    fonts_[id] = FontDef{};
}

// Called at ';', at the table group's '}' and at the next \f. It returns early once the name has
// been stored and cleared, so each entry is stored only once. The name is trimmed of surrounding
// white space.
void Reader::finishFont() {
    if (fontDef_ < 0 || (fontBytes_.isEmpty() && fontName_.isEmpty())) return;
    if (!fontBytes_.isEmpty()) {
        fontName_ += decodeText(decoder(codePageOfFont(fontDef_)), fontBytes_);
        fontBytes_.clear();
    }
    fonts_[fontDef_].name = fontName_.trimmed();
    fontName_.clear();
}

// Each ';' adds one entry, even an empty one, so the later indices still match the table.
void Reader::finishColour() {
    colours_.push_back(colourSet_ ? QColor(red_, green_, blue_) : QColor());
    red_ = green_ = blue_ = 0;
    colourSet_ = false;
}

// A font's \cpg or \fcharset code page wins. An unknown font, or one with code page 0, uses the
// document's.
int Reader::codePageOfFont(int font) const {
    const auto it = fonts_.constFind(font);
    if (it != fonts_.constEnd() && it->codePage > 0) return it->codePage;
    return docCodePage_;
}

QStringDecoder &Reader::decoder(int codePage) {
    auto it = decoders_.find(codePage);
    if (it == decoders_.end()) it = decoders_.emplace(codePage, makeDecoder(codePage)).first;
    return it->second;
}

QColor Reader::colour(int index) const {
    if (index < 0 || std::size_t(index) >= colours_.size()) return QColor();
    return colours_[std::size_t(index)];
}

// The size is halfPoints / 2.0, so \fs21 gives 10.5 pt. Only the flags that are on are set; the
// others are left unset in the format.
QTextCharFormat Reader::charFormat(const CharProps &props) const {
    QTextCharFormat format;
    const auto font = fonts_.constFind(props.font);
    if (font != fonts_.constEnd() && !font->name.isEmpty()) format.setFontFamilies({font->name});
    format.setFontPointSize(props.halfPoints / 2.0);
    if (const QColor c = colour(props.fg); c.isValid()) format.setForeground(c);
    if (const QColor c = colour(props.bg); c.isValid()) format.setBackground(c);
    if (props.bold) format.setFontWeight(QFont::Bold);
    if (props.italic) format.setFontItalic(true);
    if (props.underline) format.setFontUnderline(true);
    if (props.strike) format.setFontStrikeOut(true);
    return format;
}

} // namespace

namespace {
constexpr bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The input from "{\rtf" on, or nothing when it does not start so.
std::optional<QByteArrayView> rtfStart(const QByteArray &rtf) {
    QByteArrayView input(rtf);
    // A byte-order mark is accepted only before any white space.
    if (input.startsWith("\xef\xbb\xbf")) input = input.sliced(3);
    while (!input.isEmpty() && isBlank(input.front()))
        input = input.sliced(1);
    if (!input.startsWith("{\\rtf")) return std::nullopt;
    return input;
}
} // namespace

// Counts braces the way the reader does. Control symbols are stepped over, so \{ and \} do not
// count, and \bin data is jumped over. The count stops when the first group closes. After that,
// only white space and NUL bytes may follow.
bool rtfIsWhole(const QByteArray &rtf) {
    const std::optional<QByteArrayView> start = rtfStart(rtf);
    if (!start) return false;
    const char *p = start->begin();
    const char *const end = start->end();
    int depth = 0;
    while (p < end) {
        const char c = *p++;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0) break;
        } else if (c == '\\' && p < end) {
            if (!isLetter(*p)) {
                ++p; // a control symbol: \{ \} \\ and the like
                continue;
            }
            const char *word = p;
            while (p < end && isLetter(*p))
                ++p;
            const bool bin = p - word == 3 && std::string_view(word, 3) == "bin";
            long long count = 0;
            if (p < end && *p == '-') ++p;
            while (p < end && isDigit(*p))
                count = std::min(count * 10 + (*p++ - '0'), 1LL << 40);
            if (p < end && *p == ' ') ++p;
            if (bin) p += std::min<long long>(count, end - p); // raw bytes, braces included
        }
    }
    if (depth != 0) return false;
    for (; p < end; ++p)
        if (!isBlank(*p) && *p != '\0') return false;
    return true;
}

void readRtf(const QByteArray &rtf, QTextDocument &doc) {
    const std::optional<QByteArrayView> start = rtfStart(rtf);
    if (!start) throw RtfError("not an RTF document: it does not start with {\\rtf");
    const QByteArrayView input = *start;

    // Undo is turned off while the document is replaced, and the document's own setting is
    // restored after the load.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    Reader(input.data(), input.data() + input.size(), doc).read();
    doc.setUndoRedoEnabled(undo);
}
