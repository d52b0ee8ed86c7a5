#include "dataaccess/hiddentext.h"

#include <string>
#include <vector>

namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// The character code one pair gives after the pair `prev` with the key character `key`.
int plainCode(int prev, int cur, char16_t key) {
    const int c = cur ^ key;
    return prev < c ? c - prev : c + 255 - prev;
}

void requireKey(const QString &key) {
    if (key.isEmpty()) throw HiddenTextError("hidden text: the key is empty");
}

} // namespace

QString unhidetext(const QString &hidden, const QString &key) {
    requireKey(key);
    if (hidden.size() % 2 != 0)
        throw HiddenTextError("hidden text: an odd number of digits (" +
                              std::to_string(hidden.size()) + "); it is pairs of hex digits");
    std::vector<int> pairs;
    pairs.reserve(std::size_t(hidden.size() / 2));
    for (qsizetype i = 0; i < hidden.size(); i += 2) {
        const int high = hexDigit(hidden[i]), low = hexDigit(hidden[i + 1]);
        if (high < 0 || low < 0)
            throw HiddenTextError("hidden text: \"" + hidden.mid(i, 2).toStdString() +
                                  "\" at position " + std::to_string(i) + " is not two hex digits");
        pairs.push_back(high * 16 + low);
    }
    QString out;
    for (std::size_t i = 1; i < pairs.size(); ++i)
        out.append(QChar(char16_t(plainCode(
            pairs[i - 1], pairs[i], key[qsizetype((i - 1) % std::size_t(key.size()))].unicode()))));
    return out;
}

QString hidetext(const QString &plain, const QString &key, int seed) {
    requireKey(key);
    int prev = seed & 0xFF;
    QString hidden = QStringLiteral("%1").arg(prev, 2, 16, QLatin1Char('0')).toUpper();
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const char16_t k = key[i % key.size()].unicode();
        const int code = plain[i].unicode();
        // The c = cur ^ k that gives `code`: c - prev when prev < c, c + 255 - prev otherwise.
        // Both may fit (then the first is taken); with a key character of 256 or more, cur
        // must still be one byte, which only some codes allow.
        int cur = -1;
        for (const int c : {prev + code, prev + code - 255})
            if (c >= 0 && (c ^ k) <= 0xFF && plainCode(prev, c ^ k, k) == code) {
                cur = c ^ k;
                break;
            }
        if (cur < 0)
            throw HiddenTextError("hidden text: character " + std::to_string(i + 1) + " (U+" +
                                  QString::number(code, 16).toUpper().toStdString() +
                                  ") cannot be hidden with this key");
        hidden += QStringLiteral("%1").arg(cur, 2, 16, QLatin1Char('0')).toUpper();
        prev = cur;
    }
    return hidden;
}
