// The rules of copying, exporting and printing the reader's content.
#pragma once

#include <QString>

namespace textexport {

// What an export writes, by the final name's extension alone (compared without the dot and
// ignoring case): ".txt" the plain text, anything else (".rtf", ".doc", none) RTF.
enum class Form { PlainText, Rtf };
Form formOf(const QString &fileName);

// The plain text of an export: UTF-8, the system's own encoding, so no character is lost;
// line breaks as the pane gives them ("\n").
QByteArray plainTextFile(const QString &text);

// The text "复制全文" of the reader's menu puts on the clipboard: the frame's caption, an
// empty line, the text.
QString titledText(const QString &caption, const QString &text);

// The name a print job shows in the printer queue: the start of the text on one line, at
// most `kJobNameLength` characters with "…" when cut; "Kelvaro" when the text is blank.
inline constexpr int kJobNameLength = 60;
QString printJobName(const QString &text);

// The name the export dialog proposes first: the caption, made a file name, with ".doc", in
// `folder`.
QString proposedExportName(const QString &folder, const QString &caption);

} // namespace textexport
