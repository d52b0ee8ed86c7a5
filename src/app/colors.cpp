/*
 * Converts between QColor and the settings file's signed colour numbers, and maps system colour
 * numbers onto the application palette. toStoredColor packs an RGB colour, and fromStoredColor
 * unpacks it; for a negative number, fromStoredColor passes the low byte to systemColor instead.
 * shownTextColor reads a stored number through fromStoredColor and lets bodyTextOn adjust it
 * against the background only when it names a system colour.
 */
#include "app/colors.h"

#include "platform/contrast.h"

#include <QApplication>
#include <QPalette>

qint32 toStoredColor(const QColor &color) {
    const QColor rgb = color.toRgb();
    // Red 0x12, green 0x34 and blue 0x56 give 0x00563412. The top byte stays zero, so the result
    // is never negative and never read back as a system colour.
    return qint32((quint32(rgb.blue()) << 16) | (quint32(rgb.green()) << 8) | quint32(rgb.red()));
}

QColor shownTextColor(qint32 stored, const QColor &background) {
    const QColor color = fromStoredColor(stored);
    return isStoredSystemColor(stored) ? bodyTextOn(color, background) : color;
}

bool isStoredSystemColor(qint32 stored) {
    // A system colour has 0xFF in its top byte, which sets the sign bit. An RGB number from
    // toStoredColor is at most 0x00FFFFFF, so it is never negative.
    return stored < 0;
}

QColor fromStoredColor(qint32 stored) {
    // Only the low byte counts here. For example, -16777208 is 0xFF000008, which keeps 8
    // (kWindowText) and gives the palette's Text colour.
    if (isStoredSystemColor(stored)) return systemColor(stored & 0xFF);
    const quint32 v = quint32(stored);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QColor systemColor(int number) {
    const QPalette p = QApplication::palette();
    const auto active = [&p](QPalette::ColorRole role) { return p.color(QPalette::Active, role); };
    // Numbers with no case, such as 25, which the enum skips, or anything above 30, fall through
    // to black.
    switch (number) {
    case kScrollBar:
        return active(QPalette::Button);
    case kDesktop:
        return active(QPalette::Dark);
    case kActiveCaption:
        return active(QPalette::Highlight);
    case kInactiveCaption:
        return p.color(QPalette::Inactive, QPalette::Highlight);
    case kMenu:
        return active(QPalette::Window);
    case kWindow:
        return active(QPalette::Base);
    case kWindowFrame:
        return active(QPalette::Shadow);
    case kMenuText:
        return active(QPalette::WindowText);
    case kWindowText:
        return active(QPalette::Text);
    case kCaptionText:
        return active(QPalette::HighlightedText);
    case kActiveBorder:
        return active(QPalette::Window);
    case kInactiveBorder:
        return active(QPalette::Window);
    case kAppWorkspace:
        return active(QPalette::Dark);
    case kHighlight:
        return active(QPalette::Highlight);
    case kHighlightText:
        return active(QPalette::HighlightedText);
    case kButtonFace:
        return active(QPalette::Button);
    case kButtonShadow:
        return active(QPalette::Dark);
    case kGrayText:
        return p.color(QPalette::Disabled, QPalette::Text);
    case kButtonText:
        return active(QPalette::ButtonText);
    case kInactiveCaptionText:
        return p.color(QPalette::Inactive, QPalette::HighlightedText);
    case kButtonHighlight:
        return active(QPalette::Light);
    case kDarkShadow3D:
        return active(QPalette::Shadow);
    case kLight3D:
        return active(QPalette::Midlight);
    case kInfoText:
        return active(QPalette::ToolTipText);
    case kInfoBackground:
        return active(QPalette::ToolTipBase);
    case kHotLight:
        return active(QPalette::Link);
    case kGradientActiveCaption:
        return active(QPalette::Highlight);
    case kGradientInactiveCaption:
        return p.color(QPalette::Inactive, QPalette::Highlight);
    case kMenuHighlight:
        return active(QPalette::Highlight);
    case kMenuBar:
        return active(QPalette::Window);
    default:
        return QColor(Qt::black);
    }
}
