// ftts: the read-aloud window — the program's only voice, its settings, a test text, and the
// audio export of that text.
#pragma once

#include "platform/speech.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class ClickableLabel;
class TForm2;
class TMemo;

// The save dialog of the audio export: its filter, its default extension, and the name chosen
// last, which it proposes again.
struct SpeechSaveDialog {
    QString Filter = QStringLiteral("MP3文件 (*.mp3);;WAV文件 (*.wav)");
    QString DefaultExt = QStringLiteral("wav");
    QString FileName;
};

class Ttts : public QDialog {
    Q_OBJECT
  public:
    explicit Ttts(TForm2 *form2, QWidget *parent = nullptr);
    ~Ttts() override;

    TForm2 *Form2;

    SpeechVoice SpVoice1;
    SpeechSaveDialog SaveDialog1;

    TMemo *Memo1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QSlider *tbRate = nullptr;
    QLabel *lbRate = nullptr;
    QSlider *tbVolume = nullptr;
    QLabel *lbVolume = nullptr;
    QPushButton *BtnPlay = nullptr;
    QPushButton *BtnPause = nullptr;
    QPushButton *BtnResume = nullptr;
    QPushButton *BtnStop = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button1 = nullptr;
    ClickableLabel *Label3 = nullptr;

    void FormCreate();
    void ComboBox1Change();
    void tbRateChange();
    void tbVolumeChange();
    void BtnPlayClick();
    void BtnPauseClick();
    void BtnResumeClick();
    void BtnStopClick();
    void Button1Click();
    void Button3Click();
    void Label3Click();

    // Reading (both windows): ends what the voice says, then reads `text` in the background;
    // an empty text only stops.
    void readAloud(const QString &text);
    // Stopping (both windows): purge, then skip every sentence left.
    void stopReading();
    // The audio export of `text` (both windows): the save dialog, then the text spoken into
    // the chosen file under a modal progress dialog; the voice speaks aloud again afterwards.
    void exportSpeech(const QString &text);

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void buildLayout();
    void bindControls();
    void applySkinColours();
};

// Fills `combo` with one entry per voice (the description shown, the voice's id as its data).
void loadvoices(SpeechVoice &voice, QComboBox *combo);

// The name the save dialog hands back, with `defaultExt` added when it has no extension.
QString withDefaultExtension(const QString &name, const QString &defaultExt);
