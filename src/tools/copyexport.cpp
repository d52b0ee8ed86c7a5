// Copy, export and print.
#include "app/Unit2.h"
#include "platform/richedit.h"
#include "platform/savefile.h"
#include "platform/widgets.h"
#include "tools/textexport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QPrinter>
#include <QStandardPaths>

// "复制全文" of the main menu: the whole text selected and copied with its formatting.
void TForm2::N41Click() {
    rc->SelectAll();
    rc->CopySelection();
}

// "导出全文": the whole content to a file, plain text or RTF by the name's extension.
void TForm2::N113Click() {
    FileDialogRequest request;
    request.title = QStringLiteral("导出全文");
    request.filter = QStringLiteral("doc文件(*.doc);;rtf文件(*.rtf);;txt文件(*.txt)");
    request.defaultSuffix = QStringLiteral("doc");
    request.defaultName = SaveDialog1FileName;
    if (request.defaultName.isEmpty()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
        request.defaultName = textexport::proposedExportName(folder, GroupBox2->title());
    }
    const std::optional<QString> name = dialogs.saveFileName(request);
    if (!name) return;
    SaveDialog1FileName = *name;
    HourglassCursor busy;
    saveFileWhole(*name, textexport::formOf(*name) == textexport::Form::PlainText
                             ? textexport::plainTextFile(rc->Text())
                             : rc->ExportRtf());
}

// "打印全文": the whole formatted content on the default printer, without a dialog.
void TForm2::N42Click() {
    const std::unique_ptr<QPrinter> printer = printerSource();
    printer->setDocName(textexport::printJobName(rc->Text()));
    HourglassCursor busy;
    rc->Print(*printer);
}

// "复制(&C)" of the reader: the selection with its formatting; nothing without one.
void TForm2::N2Click() {
    rc->CopySelection();
}

void TForm2::N3Click() {
    rc->SelectAll();
}

// "复制全文" of the reader's menu: the title and the plain text; the selection stays.
void TForm2::N6Click() {
    QApplication::clipboard()->setText(textexport::titledText(GroupBox2->title(), rc->Text()));
}

// "复制(&C)" of the dictionary pane: the selection as plain text, even when it is empty.
void TForm2::C1Click() {
    QApplication::clipboard()->setText(jsedit->SelText());
}

void TForm2::A1Click() {
    jsedit->selectAll();
}

void TForm2::N114Click() {
    N113Click();
}
