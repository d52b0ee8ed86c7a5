// Writing RTF: the pane's document as 7-bit RTF with font and colour tables.
#include "platform/rtf.h"
#include "platform/rtfalign.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <charconv>
#include <vector>

namespace {

using rtf::Align;
using rtf::alignOf;

class Writer {
  public:
    explicit Writer(const QTextDocument &doc) : doc_(doc), defaultFont_(doc.defaultFont()) {}
    QByteArray write();

  private:
    struct RunState {
        int font = -1;
        int halfPoints = -1;
        int fg = 0;
        int bg = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
    };

    int fontIndex(const QTextCharFormat &format);
    int colourIndex(const QBrush &brush);
    void setFormat(const QTextCharFormat &format);
    void setAlign(Align align);
    void word(const char *controlWord);
    void word(const char *controlWord, int value);
    void flag(const char *controlWord, bool on);
    void text(QStringView text);

    const QTextDocument &doc_;
    const QFont defaultFont_;
    QByteArray body_;
    bool needSpace_ = false; // a control word was written and the next text must delimit it
    RunState cur_;
    Align align_ = Align::Left;
    QHash<QString, int> fontIndex_;
    QStringList fonts_;
    QHash<QRgb, int> colourIndex_;
    std::vector<QRgb> colours_;
};

void appendNumber(QByteArray &out, int value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// A \uN escape: N is the UTF-16 code unit as a signed 16-bit number, "?" the fallback.
void appendUnicode(QByteArray &out, char16_t unit) {
    out.append("\\u");
    appendNumber(out, static_cast<int16_t>(unit));
    out.append('?');
}

int Writer::fontIndex(const QTextCharFormat &format) {
    QString family;
    if (format.hasProperty(QTextFormat::FontFamilies))
        family = format.fontFamilies().toStringList().value(0);
    if (family.isEmpty()) family = defaultFont_.family();
    const auto it = fontIndex_.constFind(family);
    if (it != fontIndex_.constEnd()) return *it;
    fonts_.append(family);
    return *fontIndex_.insert(family, int(fonts_.size()) - 1);
}

// Index into the colour table; 0 is the table's "automatic" entry and stands for no colour.
int Writer::colourIndex(const QBrush &brush) {
    if (brush.style() == Qt::NoBrush) return 0;
    const QRgb rgb = brush.color().rgb();
    const auto it = colourIndex_.constFind(rgb);
    if (it != colourIndex_.constEnd()) return *it;
    colours_.push_back(rgb);
    return *colourIndex_.insert(rgb, int(colours_.size()));
}

void Writer::word(const char *controlWord) {
    body_.append('\\').append(controlWord);
    needSpace_ = true;
}

void Writer::word(const char *controlWord, int value) {
    body_.append('\\').append(controlWord);
    appendNumber(body_, value);
    needSpace_ = true;
}

void Writer::flag(const char *controlWord, bool on) {
    if (on)
        word(controlWord);
    else
        word(controlWord, 0);
}

void Writer::setFormat(const QTextCharFormat &format) {
    RunState next;
    next.font = fontIndex(format);
    const qreal points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                        : defaultFont_.pointSizeF();
    next.halfPoints = points > 0 ? qRound(points * 2) : 24;
    next.fg =
        format.hasProperty(QTextFormat::ForegroundBrush) ? colourIndex(format.foreground()) : 0;
    next.bg =
        format.hasProperty(QTextFormat::BackgroundBrush) ? colourIndex(format.background()) : 0;
    next.bold = format.fontWeight() >= QFont::DemiBold;
    next.italic = format.fontItalic();
    next.underline = format.fontUnderline();
    next.strike = format.fontStrikeOut();

    if (next.font != cur_.font) {
        // Word processors keep a font per kind of character and give \f to the kind named
        // last: the same font for Latin (\loch, \hich) and Chinese (\dbch) text, Chinese last.
        for (const char *kind : {"loch", "hich", "dbch"}) {
            word(kind);
            word("f", next.font);
        }
    }
    if (next.halfPoints != cur_.halfPoints) word("fs", next.halfPoints);
    if (next.fg != cur_.fg) word("cf", next.fg);
    if (next.bg != cur_.bg) word("highlight", next.bg);
    if (next.bold != cur_.bold) flag("b", next.bold);
    if (next.italic != cur_.italic) flag("i", next.italic);
    if (next.underline != cur_.underline) word(next.underline ? "ul" : "ulnone");
    if (next.strike != cur_.strike) flag("strike", next.strike);
    cur_ = next;
}

void Writer::setAlign(Align align) {
    if (align == align_) return;
    static const char *const words[] = {"ql", "qc", "qr", "qj"};
    word(words[int(align)]);
    align_ = align;
}

void Writer::text(QStringView text) {
    if (needSpace_) {
        body_.append(' ');
        needSpace_ = false;
    }
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= 0x20 && c < 0x7f) {
            if (c == '\\' || c == '{' || c == '}') body_.append('\\');
            body_.append(char(c));
        } else if (c == '\t') {
            body_.append("\\tab ");
        } else if (c == QChar::LineSeparator) {
            body_.append("\\line ");
        } else if (c < 0x20 || c == QChar::ObjectReplacementCharacter || c == 0xfdd0 ||
                   c == 0xfdd1 || c == QChar::ParagraphSeparator) {
            // Control characters, embedded objects and frame marks have no text to keep.
        } else {
            appendUnicode(body_, c);
        }
    }
}

// A font name: like body text, but a bare ";" would end the table entry, so it is written as a
// hex byte (a name read from a damaged table may hold one).
void appendFontName(QByteArray &out, QStringView text) {
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x20) continue;
        if (c == ';') {
            out.append("\\'3b");
        } else if (c < 0x7f) {
            if (c == '\\' || c == '{' || c == '}') out.append('\\');
            out.append(char(c));
        } else {
            appendUnicode(out, c);
        }
    }
}

QByteArray Writer::write() {
    body_.reserve(qsizetype(doc_.characterCount()) * 8 + 1024);
    word("pard");
    for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next()) {
        setAlign(alignOf(block.blockFormat()));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            setFormat(fragment.charFormat());
            text(fragment.text());
        }
        // Every paragraph ends with \par, the last one too, as word processors write it.
        body_.append("\\par\r\n");
        needSpace_ = false;
    }

    QByteArray out;
    out.reserve(body_.size() + 256 + 64 * (fonts_.size() + colours_.size()));
    out.append("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1");
    if (fonts_.isEmpty()) fonts_.append(defaultFont_.family());
    out.append("{\\fonttbl");
    for (qsizetype i = 0; i < fonts_.size(); ++i) {
        out.append("{\\f");
        appendNumber(out, int(i));
        out.append("\\fnil\\fcharset134 ");
        appendFontName(out, fonts_[i]);
        out.append(";}");
    }
    out.append("}\r\n{\\colortbl ;");
    for (const QRgb rgb : colours_) {
        out.append("\\red");
        appendNumber(out, qRed(rgb));
        out.append("\\green");
        appendNumber(out, qGreen(rgb));
        out.append("\\blue");
        appendNumber(out, qBlue(rgb));
        out.append(';');
    }
    out.append("}\r\n{\\*\\generator Kelvaro;}\r\n");
    out.append(body_);
    out.append("}\r\n");
    return out;
}

} // namespace

QByteArray writeRtf(const QTextDocument &doc) {
    return Writer(doc).write();
}
