/*
 * Decodes hidden texts. Each hex pair becomes a byte, and every byte after the first yields one
 * character from itself, the byte before it and the key character at its position, cycling through
 * the key.
 */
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
    // Made-up example: prev 16, cur 69 and key code 48 give c = 117 and the character 101; with
    // prev 200 and c 50 the wrap gives 50 + 255 − 200 = 105.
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
    // The first pair only seeds the chain, so n pairs give n−1 characters, and an empty or
    // one-pair text gives an empty string.
    for (std::size_t i = 1; i < pairs.size(); ++i)
        out.append(QChar(char16_t(plainCode(
            pairs[i - 1], pairs[i], key[qsizetype((i - 1) % std::size_t(key.size()))].unicode()))));
    return out;
}
