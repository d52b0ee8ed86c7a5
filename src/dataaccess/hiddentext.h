// Keys and credentials are kept in the program as hidden texts of hexadecimal digit pairs and
// turned back into plain text at start.
#pragma once

#include <QString>
#include <stdexcept>

// The key text every stored hidden value is made with.
inline const QString kHiddenTextKey = QStringLiteral("tqwnmze");

// A hidden text that is not pairs of hexadecimal digits, an empty key, or a plain text that
// cannot be hidden with the key.
struct HiddenTextError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// Plain text of a hidden text: each pair after the first, XORed with the next key character
// (its whole 16-bit code), minus the previous raw pair (wrapping at 255, not 256). Throws
// HiddenTextError unless `hidden` is pairs of hexadecimal digits (either case, no sign, no
// spaces) and `key` is not empty.
QString unhidetext(const QString &hidden, const QString &key);

// The inverse: a hidden text, in upper-case digits, that unhidetext turns back into `plain`
// with the same key. `seed` is the first pair's value (its low byte). With a key of characters
// below 256, such as the program's own, every text of characters 1 to 255 can be hidden; a
// wider key reaches only characters near its own codes. Throws HiddenTextError for a
// character the key cannot reach after the pair before it, and for an empty key.
QString hidetext(const QString &plain, const QString &key, int seed = 0x5A);
