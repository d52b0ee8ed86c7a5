// Host names to addresses, through one replaceable resolver. A connect resolves its server's
// name once, here, and hands the client library the address.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/netwait.h"

#include <functional>
#include <optional>

// An address to connect to for `name`: the name itself when it is an IPv4 or IPv6 address
// literal (no look-up), otherwise the resolver's first IPv4 address, or its first IPv6
// address when it has none. Nothing when the name has no address, when `deadline` passes
// first or when the calling thread's cancel token is cancelled meanwhile. The look-up runs on
// a thread of its own, which is left to end by itself when nobody waits for it any more: the
// system's resolver cannot be interrupted.
std::optional<QString> resolveHost(const QString &name, WaitClock::time_point deadline);

// Every address of `name` the resolver knows, in its order; empty when none. The default asks
// the system (getaddrinfo); tests install their own so that no real name server is asked.
using HostResolver = std::function<QStringList(const QString &name)>;
// Installs `resolver` (the system's when empty) and returns the one it replaces. Look-ups that
// started before keep the resolver they started with.
HostResolver setHostResolver(HostResolver resolver);
