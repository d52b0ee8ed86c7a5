/*
 * The read-aloud test window. The constructor builds the widgets, connects their signals, then
 * FormCreate loads the voices and applies the saved voice, rate and volume to both the controls
 * and SpVoice1. Slider and list changes go straight to the voice; Play cancels any reading before
 * speaking the memo, and Stop cancels it. Button1 saves the three settings and closes the window,
 * and Button3 exports the memo through exportSpeech. applySkinColours runs after the layout is
 * built, on each show and on each style or palette change, and picks the label and link colours
 * from the background as it is actually drawn.
 */
#include "tools/ftts.h"

#include "app/Unit2.h"
#include "app/settings.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <climits>

namespace {

// Keys under kSettingsSection, read in FormCreate and written in Button1Click; the voice is stored
// as its position in the list, not as its id.
const QString kVoiceKey = QStringLiteral("语音");
const QString kRateKey = QStringLiteral("语速");
const QString kVolumeKey = QStringLiteral("音量");

// The memo's starting text; each empty string becomes a blank line once the lines are joined with
// '\n'.
QString memoText() {
    const QStringList lines = {
        QStringLiteral("欢迎使用《Kelvaro》，请语音测试。"),
        QString(),
        QStringLiteral("支持朗读，暂停，继续，停止，导出语音文件功能。"),
        QString(),
        QStringLiteral("可以将你需要转换的文本复制到处，点 [ 导出MP3 ] 即"),
        QStringLiteral("可输出成MP3。"),
        QString(),
        QString(),
        QString(),
        QStringLiteral("《Kelvaro》集成古典文学2万种图书28万卷约24亿字，"),
        QStringLiteral("数据库大小6.5G纯文字，分为史、子、集、诗、儒、易"),
        QStringLiteral("、艺、医、丛、道、佛11大部，基本上囊括了中国古代"),
        QStringLiteral("所有图书，是目前网上收录古典文学作品最全最多的图"),
        QStringLiteral("书集成。"),
    };
    return lines.join(QLatin1Char('\n'));
}

QFont songti(int pixels) {
    QFont font(QStringLiteral("新宋体"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

Ttts::Ttts(TForm2 *form2, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Form2(form2) {
    setObjectName(QStringLiteral("tts"));
    setWindowTitle(QStringLiteral("《Kelvaro》朗读测试"));
    // Order matters: buildLayout creates every widget that bindControls connects and FormCreate
    // fills. Because the connections come first, FormCreate's setValue calls already run the
    // sliders' change handlers.
    buildLayout();
    bindControls();
    FormCreate();
}

Ttts::~Ttts() = default;

void Ttts::buildLayout() {
    setFont(songti(13));
    setFixedSize(744, 353);
    setModal(false);

    Memo1 = new TMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 8, 366, 302);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->SetText(memoText());

    // All five buttons sit in one row at y 318, 65 by 25 pixels, each 75 pixels to the right of
    // the one before.
    const auto button = [this](const char *name, const char *caption, int x) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setGeometry(x, 318, 65, 25);
        b->setAutoDefault(false); // Enter in the memo or the list presses no button
        return b;
    };
    BtnPlay = button("BtnPlay", "朗读", 8);
    BtnPause = button("BtnPause", "暂停", 83);
    BtnResume = button("BtnResume", "继续", 158);
    BtnStop = button("BtnStop", "停止", 233);
    Button3 = button("Button3", "导出MP3", 308);

    GroupBox1 = new QGroupBox(QStringLiteral("语音引擎设置"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(390, 8, 346, 270);
    // The labels are children of GroupBox1, so their coordinates are measured from the group box,
    // not from the window.
    const auto caption = [this](const char *text, int y) {
        auto *label = new QLabel(QString::fromUtf8(text), GroupBox1);
        label->setGeometry(16, y, 76, 24);
        return label;
    };
    caption("语音引擎：", 30);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(94, 30, 236, 24);

    caption("设置语速：", 76);
    tbRate = new QSlider(Qt::Horizontal, GroupBox1);
    tbRate->setObjectName(QStringLiteral("tbRate"));
    tbRate->setGeometry(94, 72, 236, 30);
    tbRate->setTickPosition(QSlider::TicksBelow);
    tbRate->setTickInterval(1);
    tbRate->setPageStep(2);
    lbRate = new QLabel(GroupBox1);
    lbRate->setObjectName(QStringLiteral("lbRate"));
    lbRate->setGeometry(94, 104, 120, 20);

    caption("设置音量：", 138);
    tbVolume = new QSlider(Qt::Horizontal, GroupBox1);
    tbVolume->setObjectName(QStringLiteral("tbVolume"));
    tbVolume->setGeometry(94, 134, 236, 30);
    tbVolume->setTickPosition(QSlider::TicksBelow);
    tbVolume->setTickInterval(10);
    tbVolume->setPageStep(10);
    lbVolume = new QLabel(GroupBox1);
    lbVolume->setObjectName(QStringLiteral("lbVolume"));
    lbVolume->setGeometry(94, 166, 120, 20);
    // A track bar's range starts at 0…10; the start-up sets the real ones.
    tbRate->setRange(0, 10);
    tbVolume->setRange(0, 10);

    Button1 = new QPushButton(QStringLiteral("保存设置"), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFont(songti(16));
    Button1->setGeometry(124, 212, 97, 33);
    Button1->setAutoDefault(false);

    // Label3 is the last widget built, so applySkinColours' check on it skips any style or palette
    // event that arrives before the layout is complete.
    Label3 = new ClickableLabel(QStringLiteral("如果不能发音，请下载安装语音修复程序"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(songti(16));
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->setGeometry(390, 292, 346, 24);
    applySkinColours();
}

void Ttts::bindControls() {
    // Every handler goes through the main window's guard: a failure of the speech engine ends
    // the handler and reaches the default error report.
    const auto bind = [this](auto *sender, auto signal, void (Ttts::*handler)()) {
        // handler is captured by value; the inner [&] refers to that copy, which lives for the
        // whole guarded call.
        connect(sender, signal, this,
                [this, handler] { Form2->guarded(OnError::Report, [&] { (this->*handler)(); }); });
    };
    bind(ComboBox1, &QComboBox::activated, &Ttts::ComboBox1Change);
    bind(tbRate, &QSlider::valueChanged, &Ttts::tbRateChange);
    bind(tbVolume, &QSlider::valueChanged, &Ttts::tbVolumeChange);
    bind(BtnPlay, &QPushButton::clicked, &Ttts::BtnPlayClick);
    bind(BtnPause, &QPushButton::clicked, &Ttts::BtnPauseClick);
    bind(BtnResume, &QPushButton::clicked, &Ttts::BtnResumeClick);
    bind(BtnStop, &QPushButton::clicked, &Ttts::BtnStopClick);
    bind(Button1, &QPushButton::clicked, &Ttts::Button1Click);
    bind(Button3, &QPushButton::clicked, &Ttts::Button3Click);
    bind(Label3, &ClickableLabel::clicked, &Ttts::Label3Click);
}

void loadvoices(SpeechVoice &, QComboBox *combo) {
    combo->clear();
    for (const VoiceInfo &v : SpeechVoice::voices())
        combo->addItem(v.description, v.id);
}

void Ttts::FormCreate() {
    // The settings are read once and used by both guarded blocks below.
    const IniFile settings = Form2->ini();
    // Start-up failures (no engine, no voices) are dropped: the window opens all the same.
    Form2->guarded(OnError::Silent, [&] {
        loadvoices(SpVoice1, ComboBox1);
        // With no voices, no index is set and no voice is chosen, but the second block still
        // applies the rate and volume.
        if (ComboBox1->count() == 0) return;
        int index = settings.ReadInteger(kSettingsSection, kVoiceKey, 0);
        // An index saved before a voice was removed names no voice now: the first one speaks.
        if (index < 0 || index >= ComboBox1->count()) index = 0;
        ComboBox1->setCurrentIndex(index);
        ComboBox1Change();
    });
    // The saved rate and volume apply whatever became of the voice.
    Form2->guarded(OnError::Silent, [&] {
        // The maximum is raised first: the range is 0…10 from buildLayout, so this order ends at
        // −10…10. A saved value outside that range is clamped by the slider, but setRate gets it
        // unchanged; the label shows the rate the voice reports.
        tbRate->setMaximum(10);
        tbRate->setMinimum(-10);
        const int rate = settings.ReadInteger(kSettingsSection, kRateKey, 0);
        tbRate->setValue(rate);
        SpVoice1.setRate(rate);
        lbRate->setText(QStringLiteral("语速:") + QString::number(SpVoice1.rate()));
        tbVolume->setMaximum(100);
        // The volume defaults to 100 when none is saved; its label shows the slider's value, which
        // is clamped to 0…100.
        const int volume = settings.ReadInteger(kSettingsSection, kVolumeKey, 100);
        tbVolume->setValue(volume);
        SpVoice1.setVolume(volume);
        lbVolume->setText(QStringLiteral("音量:") + QString::number(tbVolume->value()));
    });
}

void Ttts::ComboBox1Change() {
    // The index is −1 when the list is empty or nothing is selected, and then the voice is left as
    // it was.
    if (ComboBox1->currentIndex() < 0) return;
    SpVoice1.setVoice(ComboBox1->currentData().toString());
}

void Ttts::tbRateChange() {
    lbRate->setText(QStringLiteral("语速:") + QString::number(tbRate->value()));
    SpVoice1.setRate(tbRate->value());
}

void Ttts::tbVolumeChange() {
    lbVolume->setText(QStringLiteral("音量:") + QString::number(tbVolume->value()));
    SpVoice1.setVolume(tbVolume->value());
}

void Ttts::readAloud(const QString &text) {
    // The purge comes first, so a new reading replaces the current one instead of queuing behind
    // it; empty text only stops the voice.
    SpVoice1.speak(QString(), SpeechVoice::PurgeBeforeSpeak);
    if (!text.isEmpty()) SpVoice1.speak(text, SpeechVoice::Async);
}

void Ttts::stopReading() {
    SpVoice1.speak(QString(), SpeechVoice::PurgeBeforeSpeak);
    SpVoice1.skipSentences(INT_MAX);
}

void Ttts::BtnPlayClick() {
    readAloud(Memo1->Text());
}

void Ttts::BtnPauseClick() {
    SpVoice1.pause();
}

void Ttts::BtnResumeClick() {
    SpVoice1.resume();
}

void Ttts::BtnStopClick() {
    stopReading();
}

void Ttts::Button1Click() {
    // Because the voice is saved by position, a change in the installed voices can make it name
    // another voice; FormCreate falls back to the first voice when the index is out of range.
    Form2->writeini(kVoiceKey, QString::number(ComboBox1->currentIndex()));
    Form2->writeini(kRateKey, QString::number(tbRate->value()));
    Form2->writeini(kVolumeKey, QString::number(tbVolume->value()));
    close();
}

void Ttts::Button3Click() {
    exportSpeech(Memo1->Text());
}

// The speech repair page, as the main window's "不能发音修复".
void Ttts::Label3Click() {
    Form2->N61Click();
}

void Ttts::showEvent(QShowEvent *event) {
    // Centred over the main window each time it is opened.
    if (!event->spontaneous() && Form2)
        move(Form2->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    applySkinColours();
    QDialog::showEvent(event);
}

void Ttts::changeEvent(QEvent *event) {
    QDialog::changeEvent(event);
    // A skin change reaches the window as a style or palette change, and the label colours must
    // follow it.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        applySkinColours();
}

// The skin colours the window but not the labels in it, and pads buttons for wider ones than
// these 65 pixels that must show "导出MP3". The labels take the window's text colour, and the
// repair link is navy, as on a light window; a dark skin gets the nearest readable blue.
void Ttts::applySkinColours() {
    if (!Label3) return;
    ensurePolished();
    // The skin's background as drawn (a style sheet does not show in the palette).
    QImage probe(4, 4, QImage::Format_RGB32);
    render(&probe, QPoint(), QRegion(0, 0, 4, 4), QWidget::DrawWindowBackground);
    const QColor window = probe.pixelColor(1, 1);
    const bool dark = contrastRatio(Qt::white, window) > contrastRatio(Qt::black, window);
    const QColor text = dark ? QColor(0xe8, 0xf0, 0xf2) : QColor(Qt::black);
    const QString sheet =
        QStringLiteral("QPushButton { padding: 2px 4px; } QLabel { color: %1; }").arg(text.name());
    // The comparison matters: setting a style sheet causes a StyleChange, which calls this
    // function again, and the sheet is unchanged on that call, so the loop stops.
    if (styleSheet() != sheet) setStyleSheet(sheet);
    // Navy is kept on a light background; on a dark one readableOn gives a blue that can be read.
    const QColor link = readableOn(QColor(0, 0, 128), window);
    if (link != Label3->fontColor()) Label3->setFontColor(link);
}

QString withDefaultExtension(const QString &name, const QString &defaultExt) {
    // For example, "a" with "mp3" becomes "a.mp3", while "a.wav" and an empty name come back
    // unchanged.
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
    return name + QLatin1Char('.') + defaultExt;
}
