/*
 * Qt implementations of the modal dialogs and of the desktop shell. Each QtDialogs method shows a
 * standard Qt dialog over parent_ and turns a cancel into nullopt or false. The progress dialog is
 * built by hand and driven by a timer that polls the caller's work until it reports finished or
 * the user cancels. shellUrl decides how a Shell::open target becomes the URL that QtShell hands
 * to the desktop.
 */
#include "platform/dialogs.h"

#include "platform/fonts.h"

#include <algorithm>

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// Title of the message, confirmation, font and colour dialogs; the input, file and progress
// dialogs take their titles from the caller.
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
    // ok is false only on cancel, so an accepted empty answer still comes back as an empty text.
    if (!ok) return std::nullopt;
    return answer;
}

std::optional<FontChoice> QtDialogs::chooseFont(const FontChoice &initial) {
    // Qt's font dialog has no colour; the colour dialog follows it, as the font dialog of the
    // reader's preferences chooses both.
    bool ok = false;
    // withStyleName gives the font the style name its family uses, so the dialog preselects the
    // matching style rather than the family's first.
    QFont font = QFontDialog::getFont(&ok, withStyleName(initial.font), parent_, kTitle);
    if (!ok) return std::nullopt;
    // Weight and slant say the style; a style name would outweigh a later change of either.
    font.setStyleName(QString());
    // A cancelled colour dialog returns an invalid colour; the font choice then stands with the
    // initial colour, so cancelling here does not cancel the font.
    const QColor color = QColorDialog::getColor(initial.color, parent_, kTitle);
    return FontChoice{font, color.isValid() ? color : initial.color};
}

std::optional<QColor> QtDialogs::chooseColor(const QColor &initial) {
    const QColor color = QColorDialog::getColor(initial, parent_, kTitle);
    // QColorDialog reports a cancel as an invalid colour.
    if (!color.isValid()) return std::nullopt;
    return color;
}

std::optional<QString> QtDialogs::saveFileName(const FileDialogRequest &request) {
    QFileDialog dialog(parent_, request.title, request.defaultName, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A name typed without an extension gets the chosen filter's ("*.mp3"), else the default.
    const auto suffixFor = [&request](const QString &filter) {
        // Takes the first "*.ext" pattern: "RTF (*.rtf)" gives "rtf"; a filter such as "All (*)"
        // has none and falls back to defaultSuffix.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
        return m.hasMatch() ? m.captured(1) : request.defaultSuffix;
    };
    // Set for the filter selected at the start, then updated on every filter change, so the suffix
    // follows the filter in view when the user accepts.
    dialog.setDefaultSuffix(suffixFor(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&](const QString &filter) { dialog.setDefaultSuffix(suffixFor(filter)); });
    if (!request.defaultName.isEmpty()) dialog.selectFile(request.defaultName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

bool QtDialogs::progress(const ProgressRequest &request) {
    // Work already finished at the first poll needs no dialog and counts as success.
    ProgressState state = request.poll();
    if (state.finished) return true;
    // These hints give a title bar without the close button, so only Cancel or completion end the
    // dialog.
    QDialog dialog(parent_, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setWindowTitle(request.title);
    dialog.setModal(true);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(request.label, &dialog);
    label->setWordWrap(true);
    auto *bar = new QProgressBar(&dialog);
    // 1000 steps show tenths of a percent: a share of 0.4567 becomes 456.
    bar->setRange(0, 1000);
    bar->setMinimumWidth(360);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Shares below 0 or above 1 are clamped so the bar never leaves its range.
    const auto show = [&] { bar->setValue(int(std::clamp(state.share, 0.0, 1.0) * 1000)); };
    show();
    QTimer timer;
    timer.setInterval(50);
    // Every 50 ms the state is polled again; finished accepts the dialog, while Cancel rejects it.
    // The timer, state and widgets outlive exec, so the captured references stay valid while the
    // timer runs.
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
        state = request.poll();
        show();
        if (state.finished) dialog.accept();
    });
    timer.start();
    // True only when the work reported finished; Cancel or Escape reject.
    return dialog.exec() == QDialog::Accepted;
}

QUrl shellUrl(const QString &target, const QString &workingFolder) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    // A drive-less path never matches; a one-letter scheme is none on this system either.
    const QRegularExpressionMatch m = scheme.match(target);
    // The match includes the colon: "C:" has length 2 and is taken as a drive, "http:" has length
    // 5 and is used as an address.
    if (m.hasMatch() && m.capturedLength() > 2) return QUrl(target, QUrl::TolerantMode);
    const QFileInfo file(QDir(workingFolder), target);
    // A relative target is looked up in workingFolder; an empty one would name the folder itself,
    // so it is excluded.
    if (!target.isEmpty() && file.exists()) return QUrl::fromLocalFile(file.absoluteFilePath());
    return QUrl::fromUserInput(target);
}

// The verb is not looked at; every target gets the desktop's default action, relative to the
// current directory.
void QtShell::open(const QString &, const QString &target) {
    // The desktop's handler for the address or file; what it answers is not looked at.
    QDesktopServices::openUrl(shellUrl(target, QDir::currentPath()));
}

void QtShell::start(const QString &program, const QStringList &arguments) {
    // Detached: the program outlives this process, and neither its exit nor a failure to start is
    // reported.
    QProcess::startDetached(program, arguments);
}
