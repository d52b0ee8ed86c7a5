/*
 * Percent-encodes a search text byte by byte over its UTF-8 form, in the form-query style where a
 * space becomes "+".
 */
#include "web/urlencoding.h"

#include <cstring>

QString encodeSearchText(const QString &text) {
    static const char kHex[] = "0123456789ABCDEF";
    static const char kKept[] = "!$'()*-.@_";
    QString out;
    const QByteArray bytes = text.toUtf8();
    out.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        const bool alphanumeric =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // The c != 0 test is needed because strchr also finds the terminating NUL, which would
        // keep a zero byte raw; "é" (bytes C3 A9) yields "%C3%A9".
        if (alphanumeric || (c != 0 && c < 128 && std::strchr(kKept, c))) {
            out += QLatin1Char(char(c));
        } else if (c == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[c >> 4]);
            out += QLatin1Char(kHex[c & 15]);
        }
    }
    return out;
}
