#include "platform/dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

static const QString kTitle = QStringLiteral("Kelvaro");

void QtDialogs::message(MessageKind kind, const QString &text) {
    switch (kind) {
    case MessageKind::Information:
        QMessageBox::information(parent_, kTitle, text);
        break;
    case MessageKind::Warning:
        QMessageBox::warning(parent_, kTitle, text);
        break;
    case MessageKind::Error:
        QMessageBox::critical(parent_, kTitle, text);
        break;
    }
}

bool QtDialogs::confirm(const QString &text) {
    return QMessageBox::question(parent_, kTitle, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

std::optional<QString> QtDialogs::input(const QString &caption, const QString &prompt,
                                        const QString &initial) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok) return std::nullopt;
    return answer;
}

std::optional<FontChoice> QtDialogs::chooseFont(const FontChoice &initial) {
    // Qt's font dialog has no colour; the colour dialog follows it, as the font dialog of the
    // reader's preferences chooses both.
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial.font, parent_, kTitle);
    if (!ok) return std::nullopt;
    const QColor color = QColorDialog::getColor(initial.color, parent_, kTitle);
    return FontChoice{font, color.isValid() ? color : initial.color};
}

std::optional<QColor> QtDialogs::chooseColor(const QColor &initial) {
    const QColor color = QColorDialog::getColor(initial, parent_, kTitle);
    if (!color.isValid()) return std::nullopt;
    return color;
}

std::optional<QString> QtDialogs::saveFileName(const FileDialogRequest &request) {
    QFileDialog dialog(parent_, request.title, request.defaultName, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.defaultName.isEmpty()) dialog.selectFile(request.defaultName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QUrl shellUrl(const QString &target, const QString &workingFolder) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    // A drive-less path never matches; a one-letter scheme is none on this system either.
    const QRegularExpressionMatch m = scheme.match(target);
    if (m.hasMatch() && m.capturedLength() > 2) return QUrl(target, QUrl::TolerantMode);
    const QFileInfo file(QDir(workingFolder), target);
    if (!target.isEmpty() && file.exists()) return QUrl::fromLocalFile(file.absoluteFilePath());
    return QUrl::fromUserInput(target);
}

void QtShell::open(const QString &, const QString &target) {
    // The desktop's handler for the address or file; what it answers is not looked at.
    QDesktopServices::openUrl(shellUrl(target, QDir::currentPath()));
}

void QtShell::start(const QString &program, const QStringList &arguments) {
    QProcess::startDetached(program, arguments);
}
