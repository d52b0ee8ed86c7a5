// The update check's rules: where the latest version number is asked for, and when an answer
// announces a newer version. Values in, values out; the timers in updatecheck.cpp call them.
#pragma once

#include <QString>

#include <chrono>
#include <cstddef>

namespace versioncheck {

// The request waits this long at most; an answer larger than any version number is no answer.
inline constexpr std::chrono::milliseconds kTimeout{3000};
inline constexpr std::size_t kMaxAnswer = 64 * 1024;

// The version query on the product website.
QString versionAddress(const QString &productSite);

// The text the fetch stores from a request's end: the body (as UTF-8) of a good answer, the
// empty text for a failure.
QString fetchedText(bool ok, const std::string &body);

// True when `latestversion` names a newer version than `own`: blanks, control characters and
// a byte-order mark are removed from both ends and the rest must be a decimal integer greater
// than `own`. The empty text (no answer) counts as 10.
bool announcesNewer(const QString &latestversion, int own);

} // namespace versioncheck
