/*
 * Posts a queued call to the private woken slot, which runs onWake.
 */
#include "platform/waker.h"

#include <utility>

Waker::Waker(std::function<void()> onWake, QObject *parent)
    : QObject(parent), onWake_(std::move(onWake)) {}

void Waker::wake() {
    QMetaObject::invokeMethod(this, "woken", Qt::QueuedConnection);
}

void Waker::woken() {
    onWake_();
}
