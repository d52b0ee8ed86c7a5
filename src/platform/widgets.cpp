/*
 * ClickableLabel and TGroupBox cut text that does not fit with a trailing ellipsis. They show the
 * full text as a tooltip when it was cut and no tooltip of their own is set, and both let layouts
 * shrink them below the text's width. TMemo adds selection helpers in document positions, and a
 * left double-click on a Han character selects just that character while the button stays down.
 */
#include "platform/widgets.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <cmath>

// ---- ClickableLabel ----

QString ClickableLabel::shownText() const {
    if (!elided_) return text();
    // The room is the contents width less margins and indents on both sides, clamped at 0 so
    // elidedText never gets a negative width.
    const int room = contentsRect().width() - 2 * margin() - 2 * indent();
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room));
}

QSize ClickableLabel::minimumSizeHint() const {
    const QSize full = QLabel::minimumSizeHint();
    if (!elided_) return full;
    // Room for the ellipsis alone: the text gives way to whatever the layout has.
    return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) + 2 * margin(), full.height());
}

void ClickableLabel::paintEvent(QPaintEvent *event) {
    const QString shown = shownText();
    // When the whole text fits, the base label paints it. Otherwise the shortened text is drawn
    // inside the margins, with the alignment mirrored for right-to-left layouts.
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room,
                          int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shown, foregroundRole());
}

bool ClickableLabel::event(QEvent *event) {
    // Only a cut text gets the automatic tooltip, and returning true ends the event there.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

// ---- TGroupBox ----

int TGroupBox::titleRoom() const {
    // The caption starts a little in from the frame's left edge and keeps clear of its right.
    return std::max(0, width() - 2 * fontMetrics().horizontalAdvance(QChar(0x2003)));
}

QString TGroupBox::shownTitle() const {
    // Two em widths are kept back: a box 200 pixels wide with a 12-pixel em leaves 176 for the
    // caption.
    return fontMetrics().elidedText(title(), Qt::ElideRight, titleRoom());
}

void TGroupBox::initStyleOption(QStyleOptionGroupBox *option) const {
    QGroupBox::initStyleOption(option);
    // The style paints whatever text the option holds, so swapping it here makes the frame draw
    // the shortened caption.
    option->text = shownTitle();
}

QSize TGroupBox::minimumSizeHint() const {
    // What the contents need; QGroupBox would add the whole caption's width.
    return QWidget::minimumSizeHint();
}

bool TGroupBox::event(QEvent *event) {
    // The label rectangle is computed from the same option, which holds the shortened caption, so
    // the tooltip appears only over the caption.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shownTitle() != title()) {
        auto *help = static_cast<QHelpEvent *>(event);
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const QRect label =
            style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        if (label.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), title(), this);
            return true;
        }
    }
    return QGroupBox::event(event);
}

// ---- TMemo ----

QString TMemo::SelText() const {
    QString s = textCursor().selectedText();
    // selectedText separates blocks with U+2029; callers get plain newlines instead.
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return s;
}

int TMemo::SelStart() const {
    return textCursor().selectionStart();
}

int TMemo::SelLength() const {
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TMemo::Select(int start, int length) {
    // characterCount includes the final paragraph separator, so for "abc" the count is 4 and the
    // last position is 3. Select(1, 10) then selects from 1 to 3.
    const int end = document()->characterCount() - 1;
    start = std::clamp(start, 0, end);
    QTextCursor c(document());
    c.setPosition(start);
    // A negative length clamps to start, which leaves an empty selection.
    c.setPosition(std::clamp(start + length, start, end), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

bool TMemo::SelectHanCharacterAt(const QPoint &pos) {
    const QTextBlock block = cursorForPosition(pos).block();
    const QTextLayout *layout = block.layout();
    if (!block.isValid() || !layout) return false;
    // The point becomes relative to the block's layout: the block's geometry shifted by the scroll
    // offset.
    const QPointF local =
        QPointF(pos) - blockBoundingGeometry(block).translated(contentOffset()).topLeft();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        // Only the line whose vertical band holds the point is tested.
        if (local.y() < line.y() || local.y() >= line.y() + line.height()) continue;
        int at = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        const QString text = block.text();
        // A position outside this line's text means the pointer is beyond it.
        if (at < line.textStart() || at >= line.textStart() + line.textLength() ||
            at >= text.size())
            return false;
        // Start at the high half of a surrogate pair.
        if (at > 0 && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate()) --at;
        const bool pair =
            at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate();
        // A surrogate pair is joined into one code point, so Han characters outside the basic
        // plane are recognised.
        const char32_t code =
            pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
        const int length = pair ? 2 : 1;
        if (QChar::script(code) != QChar::Script_Han) return false;
        // The pointer must be over the character itself, not past the end of the line.
        const qreal left = line.cursorToX(at), right = line.cursorToX(at + length);
        // min and max allow for right-to-left lines, where right can be less than left.
        if (local.x() < std::min(left, right) || local.x() > std::max(left, right)) return false;
        Select(block.position() + at, length);
        return true;
    }
    return false;
}

void TMemo::mousePressEvent(QMouseEvent *event) {
    holdingCharacter_ = false;
    QPlainTextEdit::mousePressEvent(event);
}

void TMemo::mouseDoubleClickEvent(QMouseEvent *event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    // The base handler selects a word first, and this replaces that selection with the one
    // character. holdingCharacter_ is true only when the replacement happened.
    holdingCharacter_ =
        event->button() == Qt::LeftButton && SelectHanCharacterAt(event->position().toPoint());
}

void TMemo::mouseMoveEvent(QMouseEvent *event) {
    // While the character is held, moves are ignored so that dragging does not widen the
    // selection.
    if (holdingCharacter_ && (event->buttons() & Qt::LeftButton)) return;
    QPlainTextEdit::mouseMoveEvent(event);
}

void TMemo::mouseReleaseEvent(QMouseEvent *event) {
    holdingCharacter_ = false;
    QPlainTextEdit::mouseReleaseEvent(event);
}
