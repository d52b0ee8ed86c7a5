#include "platform/printing.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

#include <stdexcept>

namespace {

std::runtime_error printError(const QString &text) {
    return std::runtime_error(text.toStdString());
}

} // namespace

std::unique_ptr<QPrinter> choosePrinter(const QPrinterInfo &defaultInfo,
                                        const QList<QPrinterInfo> &installed) {
    if (!defaultInfo.isNull())
        return std::make_unique<QPrinter>(defaultInfo, QPrinter::HighResolution);
    if (installed.isEmpty())
        throw printError(
            QStringLiteral("没有安装打印机，无法打印。\n请先在系统设置中添加打印机，再打印。"));
    throw printError(
        QStringLiteral("没有设置默认打印机，无法打印。\n请先在系统设置中选择默认打印机，再打印。"));
}

std::unique_ptr<QPrinter> defaultPrinter() {
    return choosePrinter(QPrinterInfo::defaultPrinter(), QPrinterInfo::availablePrinters());
}

void printDocument(const QTextDocument &source, QPrinter &printer) {
    const std::unique_ptr<QTextDocument> doc(source.clone());
    // Laid out on a 96 dpi reference rather than the screen, so a printout does not depend
    // on the monitor; design metrics keep the glyph positions true when scaled up.
    QImage reference(1, 1, QImage::Format_RGB32);
    reference.setDotsPerMeterX(3780);
    reference.setDotsPerMeterY(3780);
    doc->documentLayout()->setPaintDevice(&reference);
    doc->setUseDesignMetrics(true);
    doc->setDocumentMargin(0);

    const QRectF printable = printer.pageLayout().paintRectPixels(printer.resolution());
    const qreal sx = printer.logicalDpiX() / qreal(reference.logicalDpiX());
    const qreal sy = printer.logicalDpiY() / qreal(reference.logicalDpiY());
    const QSizeF page(printable.width() / sx, printable.height() / sy);
    if (page.isEmpty()) throw printError(QStringLiteral("打印机的纸张没有可打印的区域。"));
    // Lines that would cross the bottom of a page move to the next one.
    doc->setPageSize(page);

    QPainter painter;
    if (!painter.begin(&printer))
        throw printError(
            QStringLiteral("无法开始打印：打印机“%1”不能使用。").arg(printer.printerName()));
    const int pages = doc->pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            throw printError(QStringLiteral("打印中断：无法开始第 %1 页。").arg(i + 1));
        }
        painter.save();
        painter.scale(sx, sy);
        const QRectF clip(0, i * page.height(), page.width(), page.height());
        painter.translate(0, -clip.top());
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        // A line moved to the next page starts exactly at this page's bottom; the layout would
        // draw it here too, hidden by the clip but still found by text extraction.
        context.clip = clip.adjusted(0, 0, 0, -1);
        context.palette.setColor(QPalette::Text, Qt::black);
        doc->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    if (!painter.end()) throw printError(QStringLiteral("打印没有完成。"));
}
