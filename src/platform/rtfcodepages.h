// Code pages of RTF input: which one a font's character set implies, a decoder for each, and
// text decoded the way the reader shows it. Shared by the RTF reader's parts.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace rtf {

// The code page that a \fcharsetN implies; 0 means the document's own code page.
int codePageOfCharset(int charset);

// A decoder for the code page; Latin-1 when the system knows none of its names.
QStringDecoder makeDecoder(int codePage);

// Bytes of one code page as text. Bytes the code page has no character for come out as
// U+FFFD (some converters give U+001A for them); other control characters are dropped.
QString decodeText(QStringDecoder &decoder, const QByteArray &bytes);

} // namespace rtf
