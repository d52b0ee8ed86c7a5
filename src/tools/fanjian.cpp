/*
 * Builds the traditional/simplified conversion window by hand: two text boxes side by side with
 * two buttons between them. Each button runs the left box's text through zhuanfan or zhuanjian and
 * puts the result in the right box, replacing what it held. Both clicks go through the main
 * window's guard with OnError::Silent, so a failure shows no report. showTool centres the window
 * over the main window on its first showing only, remembered in placed_, so a window the user has
 * moved stays where they left it.
 */
#include "tools/fanjian.h"

#include "app/Unit2.h"
#include "platform/widgets.h"
#include "tools/chineseconversion.h"

#include <QPushButton>

namespace {

// The size is set in pixels, to match the fixed pixel geometry the widgets below are laid out
// with.
QFont pixelFont(const QString &family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

Tffjzh::Tffjzh(TForm2 *form2, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Form2(form2) {
    setObjectName(QStringLiteral("ffjzh"));
    setWindowTitle(QStringLiteral("繁简转换工具"));
    setFixedSize(598, 253);

    const QFont memoFont = pixelFont(QStringLiteral("Tahoma"), 16);
    const QFont buttonFont = pixelFont(QStringLiteral("宋体"), 13);
    Memo1 = new TMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 16, 233, 217);
    Memo1->setFont(memoFont);
    Memo1->SetText(QStringLiteral("转换前"));
    Memo2 = new TMemo(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setGeometry(348, 16, 233, 217);
    Memo2->setFont(memoFont);
    Memo2->SetText(QStringLiteral("转换后"));
    Button1 = new QPushButton(QStringLiteral("转成繁体>>"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(256, 56, 80, 33);
    Button1->setFont(buttonFont);
    Button2 = new QPushButton(QStringLiteral("转成简体>>"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(256, 136, 80, 33);
    Button2->setFont(buttonFont);
    // The captions must fit the narrow buttons whatever padding the skin gives buttons.
    for (QPushButton *button : {Button1, Button2})
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 2px; }"));
    connect(Button1, &QPushButton::clicked, this,
            [this] { Form2->guarded(OnError::Silent, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { Form2->guarded(OnError::Silent, [this] { Button2Click(); }); });
}

// The conversion maps code unit for code unit, so the right box gets exactly as many code units as
// the left one holds; the left box is not changed.
void Tffjzh::Button1Click() {
    Memo2->SetText(zhuanfan(Memo1->Text()));
}

void Tffjzh::Button2Click() {
    Memo2->SetText(zhuanjian(Memo1->Text()));
}

void Tffjzh::showTool() {
    if (!placed_ && parentWidget()) {
        const QWidget *main = parentWidget()->window();
        // frameGeometry includes the title bar and borders, so the whole outer window is centred,
        // not just its client area.
        move(main->geometry().center() -
             QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
}
