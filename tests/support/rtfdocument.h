// What a rich-text document shows, run by run, for comparing documents made in different
// ways (loaded from RTF, built in code): shared by the RTF tests and the RTF fuzz target.
#pragma once

#include <QBrush>
#include <QFont>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <ostream>
#include <vector>

namespace richtext {

// What the reader pane shows of a run of text, with unset properties resolved against the
// document's default font, so that documents made in different ways compare equal.
struct Span {
    QString text;
    QString family;
    int halfPoints = 0;
    QString fg; // "#rrggbb", empty for no colour
    QString bg;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const Span &) const = default;
};

struct Paragraph {
    Qt::Alignment align;
    std::vector<Span> runs;
    bool operator==(const Paragraph &) const = default;
};

inline void PrintTo(const Span &r, std::ostream *os) {
    *os << '"' << r.text.toStdString() << "\" " << r.family.toStdString() << ' ' << r.halfPoints
        << " fg=" << r.fg.toStdString() << " bg=" << r.bg.toStdString() << (r.bold ? " b" : "")
        << (r.italic ? " i" : "") << (r.underline ? " ul" : "") << (r.strike ? " strike" : "");
}

inline void PrintTo(const Paragraph &p, std::ostream *os) {
    *os << "align=" << int(p.align) << " [";
    for (const Span &r : p.runs) {
        PrintTo(r, os);
        *os << "; ";
    }
    *os << ']';
}

inline QString brushName(const QTextCharFormat &f, QTextFormat::Property property) {
    if (!f.hasProperty(property)) return {};
    const QBrush brush = f.brushProperty(property);
    return brush.style() == Qt::NoBrush ? QString() : brush.color().name();
}

inline Span runProps(const QTextDocument &doc, const QTextCharFormat &f) {
    Span r;
    r.family = f.fontFamilies().toStringList().value(0);
    if (r.family.isEmpty()) r.family = doc.defaultFont().family();
    r.halfPoints =
        qRound(2 * (f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                              : doc.defaultFont().pointSizeF()));
    r.fg = brushName(f, QTextFormat::ForegroundBrush);
    r.bg = brushName(f, QTextFormat::BackgroundBrush);
    r.bold = f.fontWeight() >= QFont::DemiBold;
    r.italic = f.fontItalic();
    r.underline = f.fontUnderline();
    r.strike = f.fontStrikeOut();
    return r;
}

inline std::vector<Paragraph> paragraphs(const QTextDocument &doc) {
    std::vector<Paragraph> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        Paragraph p{b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, {}};
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            Span r = runProps(doc, it.fragment().charFormat());
            r.text = it.fragment().text();
            if (!p.runs.empty()) {
                Span &last = p.runs.back();
                Span cmp = r;
                cmp.text = last.text;
                if (cmp == last) { // same format: fragments split differently merge here
                    last.text += r.text;
                    continue;
                }
            }
            p.runs.push_back(r);
        }
        out.push_back(p);
    }
    return out;
}

} // namespace richtext
