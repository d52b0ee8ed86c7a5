// Keys and credentials are kept in the program as hidden texts of hexadecimal digit pairs and
// turned back into plain text at start.
#pragma once

#include <QString>
#include <stdexcept>

// The key text every stored hidden value is made with.
inline const QString kHiddenTextKey = QStringLiteral("tqwnmze");

// A hidden text that is not pairs of hexadecimal digits, or an empty key.
struct HiddenTextError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// Plain text of a hidden text: each pair after the first, XORed with the next key character
// (its whole 16-bit code), minus the previous raw pair (wrapping at 255, not 256). Throws
// HiddenTextError unless `hidden` is pairs of hexadecimal digits (either case, no sign, no
// spaces) and `key` is not empty.
QString unhidetext(const QString &hidden, const QString &key);
