// Printing a rich-text document without a print dialog.
#pragma once

#include <QList>
#include <memory>

class QPrinter;
class QPrinterInfo;
class QTextDocument;

// The system's default printer. Throws std::runtime_error with a message for the user when
// none is installed or none is the default.
std::unique_ptr<QPrinter> defaultPrinter();
// The same choice from what the system reports.
std::unique_ptr<QPrinter> choosePrinter(const QPrinterInfo &defaultInfo,
                                        const QList<QPrinterInfo> &installed);

// Prints the whole document, page after page, each page filled over the printer's whole
// printable area with no margin of its own and no page numbers. The document is laid out as
// on a 96 dpi screen and scaled to the printer, so fonts sized in pixels print at the size
// they show. Throws std::runtime_error when the printer cannot be used.
void printDocument(const QTextDocument &doc, QPrinter &printer);
