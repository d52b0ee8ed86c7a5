// Making hidden texts, which only tests need: the program itself only unhides its stored ones.
#pragma once

#include "dataaccess/hiddentext.h"

#include <QString>
#include <string>

// The inverse of unhidetext: a hidden text, in upper-case digits, that unhidetext turns back
// into `plain` with the same key. `seed` is the first pair's value (its low byte). With a key
// of characters below 256, such as the program's own, every text of characters 1 to 255 can be
// hidden; a wider key reaches only characters near its own codes. Throws HiddenTextError for
// a character the key cannot reach after the pair before it, and for an empty key.
inline QString hidetext(const QString &plain, const QString &key, int seed = 0x5A) {
    if (key.isEmpty()) throw HiddenTextError("hidden text: the key is empty");
    const auto pair = [](int value) {
        return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    };
    int prev = seed & 0xFF;
    QString hidden = pair(prev);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QString k = key.mid(i % key.size(), 1);
        const int code = plain[i].unicode();
        // The c = cur ^ k that gives `code`: c - prev when prev < c, c + 255 - prev otherwise.
        // Both may fit (then the first is taken); with a key character of 256 or more, cur
        // must still be one byte, which only some codes allow. unhidetext says which fits.
        int cur = -1;
        for (const int c : {prev + code, prev + code - 255}) {
            const int candidate = c ^ k[0].unicode();
            if (c >= 0 && candidate <= 0xFF &&
                unhidetext(pair(prev) + pair(candidate), k) == plain.mid(i, 1)) {
                cur = candidate;
                break;
            }
        }
        if (cur < 0)
            throw HiddenTextError("hidden text: character " + std::to_string(i + 1) + " (U+" +
                                  QString::number(code, 16).toUpper().toStdString() +
                                  ") cannot be hidden with this key");
        hidden += pair(cur);
        prev = cur;
    }
    return hidden;
}
