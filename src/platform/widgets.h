// Small widgets the windows need beyond Qt's own.
#pragma once

#include "platform/contrast.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>

// A label that reports clicks (the link labels of the status strip, the captions over frames).
class ClickableLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

    // An elided label shows as much of its text as fits, ending in "…", with the whole text
    // in its tooltip; its text never widens the window. text() is always the whole text.
    void setElided(bool on) {
        elided_ = on;
        updateGeometry();
        update();
    }
    bool isElided() const { return elided_; }
    // The text as it is drawn.
    QString shownText() const;
    QSize minimumSizeHint() const override;

    // The label's font colour, kept as the widget's own style so a skin does not override it.
    QColor fontColor() const { return fontColor_; }
    void setFontColor(const QColor &color) {
        fontColor_ = color;
        setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    }

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        QLabel::mouseReleaseEvent(event);
        if (rect().contains(event->position().toPoint())) emit clicked();
    }
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

  private:
    QColor fontColor_;
    bool elided_ = false;
};

// A frame whose caption is elided to the frame's width (whole in its tooltip), so that a long
// caption never widens the window. title() is always the whole caption.
class TGroupBox : public QGroupBox {
    Q_OBJECT
  public:
    using QGroupBox::QGroupBox;

    // The caption as it is drawn.
    QString shownTitle() const;
    QSize minimumSizeHint() const override;

  protected:
    void initStyleOption(QStyleOptionGroupBox *option) const override;
    bool event(QEvent *event) override;

  private:
    int titleRoom() const;
};

// A plain-text memo; "\r\n" line breaks in, "\n" out.
// A double-click on a Chinese character selects that one character: Qt would select the whole
// run of Chinese up to the next punctuation. Other text keeps Qt's word selection.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    using QPlainTextEdit::QPlainTextEdit;
    QString Text() const { return toPlainText(); }
    void SetText(const QString &text) {
        QString plain = text;
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        setPlainText(plain);
    }

    // The selected text; line breaks come back as "\n".
    QString SelText() const;
    int SelStart() const;
    int SelLength() const;
    void Select(int start, int length);

    // Selects the Chinese character under `pos` (viewport coordinates); false, leaving the
    // selection alone, when the pointer is over anything else.
    bool SelectHanCharacterAt(const QPoint &pos);

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    // Set from a double-click that selected one character until the button is released, so
    // that moving the pointer meanwhile does not widen the selection back to Qt's word.
    bool holdingCharacter_ = false;
};
