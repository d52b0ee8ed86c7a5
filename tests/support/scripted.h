// Test doubles of the dialog and shell interfaces: answers come from queues, and everything
// shown or opened is recorded. Nothing ever blocks on a dialog.
#pragma once

#include "platform/dialogs.h"

#include <QList>
#include <QStringList>
#include <QThread>
#include <chrono>
#include <deque>
#include <optional>
#include <stdexcept>
#include <vector>

struct ShownMessage {
    MessageKind kind;
    QString text;
};

class ScriptedDialogs : public Dialogs {
  public:
    QList<ShownMessage> messages;
    QStringList confirmations;
    QStringList inputPrompts; // "caption|prompt|initial"
    int fontDialogs = 0, colorDialogs = 0, saveDialogs = 0;

    std::deque<bool> confirmAnswers;                 // default: No
    std::deque<std::optional<QString>> inputAnswers; // default: cancel
    std::deque<std::optional<FontChoice>> fontAnswers;
    std::deque<std::optional<QColor>> colorAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    std::optional<FontChoice> lastFontInitial;
    std::optional<FileDialogRequest> lastSaveRequest;

    // Progress dialogs: every share polled, and when to press cancel (at the first poll whose
    // share reaches it; never when unset). A dialog still open after `progressLimit` counts as
    // hung: it is cancelled and recorded.
    QStringList progressDialogs; // "title|label"
    std::vector<double> progressShares;
    std::optional<double> cancelProgressAt;
    std::chrono::milliseconds progressLimit{120000};
    int progressHung = 0;

    void message(MessageKind kind, const QString &text) override {
        messages.push_back({kind, text});
    }
    bool confirm(const QString &text) override {
        confirmations << text;
        return take(confirmAnswers, false);
    }
    std::optional<QString> input(const QString &caption, const QString &prompt,
                                 const QString &initial) override {
        inputPrompts << caption + QLatin1Char('|') + prompt + QLatin1Char('|') + initial;
        return take(inputAnswers, std::optional<QString>());
    }
    std::optional<FontChoice> chooseFont(const FontChoice &initial) override {
        ++fontDialogs;
        lastFontInitial = initial;
        return take(fontAnswers, std::optional<FontChoice>());
    }
    std::optional<QColor> chooseColor(const QColor &) override {
        ++colorDialogs;
        return take(colorAnswers, std::optional<QColor>());
    }
    std::optional<QString> saveFileName(const FileDialogRequest &request) override {
        ++saveDialogs;
        lastSaveRequest = request;
        return take(saveAnswers, std::optional<QString>());
    }
    bool progress(const ProgressRequest &request) override {
        progressDialogs << request.title + QLatin1Char('|') + request.label;
        const auto deadline = std::chrono::steady_clock::now() + progressLimit;
        for (;;) {
            const ProgressState state = request.poll();
            progressShares.push_back(state.share);
            if (state.finished) return true;
            if (cancelProgressAt && state.share >= *cancelProgressAt) return false;
            if (std::chrono::steady_clock::now() > deadline) {
                ++progressHung;
                return false;
            }
            QThread::msleep(5);
        }
    }

  private:
    template <class T> static T take(std::deque<T> &queue, T fallback) {
        if (!queue.empty()) {
            fallback = std::move(queue.front());
            queue.pop_front();
        }
        return fallback;
    }
};

struct ShellCall {
    QString verb;
    QString target;
    QStringList arguments;
};

class RecordingShell : public Shell {
  public:
    QList<ShellCall> opened;
    QList<ShellCall> started;
    // Refuses what the real shell refuses, so a test cannot pass on a call that would fail.
    void open(const QString &verb, const QString &target) override {
        if (!isSupportedShellVerb(verb)) throw std::invalid_argument("unsupported shell verb");
        opened.push_back({verb, target, {}});
    }
    void start(const QString &program, const QStringList &arguments) override {
        started.push_back({QString(), program, arguments});
    }
};
