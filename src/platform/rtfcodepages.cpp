/*
 * Maps a font's \fcharsetN to a code page, builds a QStringDecoder for a code page, and decodes
 * runs of bytes the way the reader shows them. codePageOfCharset returns 0 for any character set
 * it does not list, so the caller falls back to the document's own code page. makeDecoder tries
 * codec names in turn and ends with Latin-1, so it always gives a valid decoder. decodeText resets
 * the decoder after each run, so no state carries from one run into the next.
 */
#include "platform/rtfcodepages.h"

#include <QByteArrayList>

namespace rtf {

int codePageOfCharset(int charset) {
    switch (charset) {
    case 2:
        return 1252; // symbol fonts: one byte per character
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

QStringDecoder makeDecoder(int codePage) {
    QByteArrayList names;
    switch (codePage) {
    case 936:
        names = {"GBK"};
        break;
    case 950:
        names = {"Big5"};
        break;
    case 932:
        names = {"Shift_JIS"};
        break;
    case 10000:
        names = {"macintosh"};
        break;
    case 20936:
        names = {"GB2312"};
        break;
    case 54936:
        names = {"GB18030"};
        break;
    case 65001:
        names = {"UTF-8"};
        break;
    default:
        break;
    }
    // The generic names come after any specific one. For 1252 the list is windows-1252, cp1252,
    // IBM1252, and the first name the system knows wins.
    const QByteArray number = QByteArray::number(codePage);
    names << "windows-" + number << "cp" + number << "IBM" + number;
    for (const QByteArray &name : std::as_const(names)) {
        QStringDecoder decoder(name.constData());
        if (decoder.isValid()) return decoder;
    }
    return QStringDecoder(QStringConverter::Latin1);
}

QString decodeText(QStringDecoder &decoder, const QByteArray &bytes) {
    QString text = decoder.decode(bytes);
    // Each run is decoded whole. Resetting drops any half character left at the run's end, so it
    // cannot join the first bytes of the next run.
    decoder.resetState();
    text.replace(QChar(0x1a), QChar::ReplacementCharacter);
    text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
    return text;
}

} // namespace rtf
