// Every menu, click, key, timer and tree handler runs through this guard: no exception may
// cross the Qt event loop. A reporting handler shows the error's text in a message box (the
// program's default error report); a silent one drops it - except a damaged database file,
// which is always shown: nothing that reads the file can work until the user mends it.
#pragma once

#include "platform/dialogs.h"

#include <exception>
#include <functional>

enum class OnError { Report, Silent };

// Turns any exception into its text ("Unknown error" when it carries none).
QString errorText(std::exception_ptr error);

// True for a DbError of a damaged database file.
bool isDamagedFileError(std::exception_ptr error);

using ErrorDescription = std::function<QString(std::exception_ptr)>;

// Runs `body`; returns false when it raised an error. `describe` gives the text shown.
bool runGuarded(Dialogs &dialogs, OnError mode, const std::function<void()> &body,
                const ErrorDescription &describe = errorText);
