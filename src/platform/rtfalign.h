// Paragraph alignment as RTF names it, shared by the RTF writer and reader.
#pragma once

#include <QTextFormat>

namespace rtf {

// In the order of RTF's \ql, \qc, \qr and \qj.
enum class Align { Left, Centre, Right, Justify };

inline Align alignOf(const QTextBlockFormat &format) {
    const Qt::Alignment a = format.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) return Align::Centre;
    if (a & Qt::AlignJustify) return Align::Justify;
    if (a & Qt::AlignRight) return Align::Right;
    return Align::Left;
}

inline Qt::Alignment qtAlignment(Align a) {
    switch (a) {
    case Align::Centre:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Justify:
        return Qt::AlignJustify;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace rtf
