// Speaking a text into an audio file: the reader's text ("全文导成MP3") or the read-aloud
// window's test text ("导出MP3").
#include "app/Unit2.h"
#include "platform/audiofile.h"
#include "platform/richedit.h"
#include "tools/ftts.h"

#include <QDir>

void TForm2::MP1Click() {
    if (tts) tts->exportSpeech(rc->Text());
}

void Ttts::exportSpeech(const QString &text) {
    FileDialogRequest request;
    request.title = QStringLiteral("保存语音文件");
    request.filter = SaveDialog1.Filter;
    request.defaultName = SaveDialog1.FileName;
    request.defaultSuffix = SaveDialog1.DefaultExt;
    request.confirmOverwrite = false; // an existing file is replaced
    const std::optional<QString> chosen = Form2->dialogs.saveFileName(request);
    if (!chosen || chosen->isEmpty()) return;
    const QString name = withDefaultExtension(*chosen, SaveDialog1.DefaultExt);
    SaveDialog1.FileName = name;

    // A reading still going on ends here, so the file holds this text alone.
    SpVoice1.speak(QString(), SpeechVoice::PurgeBeforeSpeak);
    // An unwritable folder fails here, before the voice's output has changed.
    const auto file = std::make_shared<AudioFileSink>(name, SpeechVoice::sampleRate());
    SpVoice1.setOutput(file);
    // Whatever happens next, the voice speaks aloud again afterwards.
    struct AloudAgain {
        SpeechVoice &voice;
        ~AloudAgain() { voice.setOutput(nullptr); }
    } aloudAgain{SpVoice1};

    SpVoice1.speak(text, SpeechVoice::Async);
    ProgressRequest progress;
    progress.title = QStringLiteral("导出语音文件");
    progress.label =
        QStringLiteral("正在把文字转为语音，保存到：\n") + QDir::toNativeSeparators(name);
    progress.poll = [this] {
        const SpeechVoice::Progress p = SpVoice1.progress();
        const bool idle = SpVoice1.state() == SpeechVoice::State::Idle;
        return ProgressState{p.total > 0 ? double(p.done) / double(p.total) : 1.0, idle};
    };
    if (!Form2->dialogs.progress(progress)) {
        // Cancelled: nothing is left under the chosen name (an older file of that name stays).
        SpVoice1.speak(QString(), SpeechVoice::PurgeBeforeSpeak);
        file->abandon();
        return;
    }
    file->finish(); // a write error or a full disk reaches the default error report
}
