#pragma once

#include <QString>
#include <optional>

// A text value for the inside of a single-quoted SQL literal: quotes are doubled, so text
// from the user can never end the literal and change what the statement does.
inline QString sqlText(QString text) {
    return text.replace(QLatin1Char('\''), QLatin1String("''"));
}

// A text value for the inside of a single-quoted literal of the Kangxi dictionary's engine,
// which may be a Jet file read with mdbtools: its parser has no way to write a quote inside a
// literal (a doubled one is a syntax error), and a NUL would end the statement early. A text
// holding either cannot be written as a literal at all: nothing, then.
inline std::optional<QString> jetText(const QString &text) {
    if (text.contains(QLatin1Char('\'')) || text.contains(QChar(u'\0'))) return std::nullopt;
    return text;
}
