// Reading contrast off rendered pixels: what a piece of a window shows once Qt has laid it out
// and painted it with the skin in use.
#pragma once

#include "platform/contrast.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QWidget>

// A rendered area: its background (the commonest colour) and its ink (the pixel that stands
// out most from the background).
struct InkSample {
    QColor background;
    QColor ink;
    double ratio = 1.0;
};

inline InkSample sampleInk(const QImage &image, const QRect &area) {
    const QRect r = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    InkSample s;
    int most = 0;
    // Ties go to the lower value, so that the result does not depend on the hash's order
    // (seeded anew in every process).
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most || (it.value() == most && it.key() < s.background.rgb())) {
            most = it.value();
            s.background = QColor::fromRgb(it.key());
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrastRatio(QColor::fromRgb(it.key()), s.background);
        if (ratio > s.ratio) {
            s.ratio = ratio;
            s.ink = QColor::fromRgb(it.key());
        }
    }
    return s;
}

// The whole window of `widget`, painted as the user sees it.
inline QImage renderedWindow(QWidget *widget) {
    QCoreApplication::processEvents();
    return widget->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// `widget`'s area of its rendered window, shrunk by `inset` pixels on every side (to leave
// frames and borders out).
inline InkSample sampleWidget(QWidget *widget, int inset = 0) {
    const QImage image = renderedWindow(widget);
    const QRect area(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    return sampleInk(image, area.adjusted(inset, inset, -inset, -inset));
}

inline std::string describe(const InkSample &s) {
    return (s.ink.name() + QStringLiteral(" on ") + s.background.name() +
            QStringLiteral(" = %1:1").arg(s.ratio, 0, 'f', 2))
        .toStdString();
}
