// Mouse clicks the way the window system delivers them: a press and a release.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// Presses and releases `button` at `at` (the widget's coordinates; default its centre).
inline void clickWidget(QWidget *widget, Qt::MouseButton button = Qt::LeftButton,
                        QPointF at = QPointF(-1, -1)) {
    if (at.x() < 0) at = QPointF(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}
