/*
 * Turns exceptions into text and runs handlers so that none escapes: runGuarded catches everything
 * body throws and shows describe's text when reporting, or always for a damaged database file,
 * then returns whether body succeeded.
 */
#include "platform/guard.h"

#include "platform/dataaccess.h"

QString errorText(std::exception_ptr error) {
    try {
        // Rethrowing is the only way to inspect an exception_ptr; the catch clauses then sort it.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

bool isDamagedFileError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const DbError &e) {
        return e.kind() == DbError::Kind::DamagedFile;
    } catch (...) {
        return false;
    }
}

bool runGuarded(Dialogs &dialogs, OnError mode, const std::function<void()> &body,
                const ErrorDescription &describe) {
    try {
        body();
        return true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (mode == OnError::Report || isDamagedFileError(error)) {
            // A failure while reporting is swallowed too, so nothing crosses the event loop.
            try {
                dialogs.message(MessageKind::Error, describe(error));
            } catch (...) {
            }
        }
        return false;
    }
}
