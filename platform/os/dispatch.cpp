/*
 * Keeps one program-wide exception handler in a function-local slot. HandleCurrentException,
 * called inside a catch block, rethrows to sort the exception into std::exception or anything else
 * and passes it on, falling back to standard error when no handler is set.
 */
#include "platform/os/dispatch.h"

#include <cstdio>
#include <stdexcept>

namespace platform {

namespace {

ExceptionHandler& handlerSlot()
{
    static ExceptionHandler h;
    return h;
}

void defaultHandler(QObject* sender, const std::exception& e)
{
    std::fprintf(stderr, "Unhandled exception%s%s: %s\n", sender ? " from " : "",
                 sender ? qPrintable(sender->objectName()) : "", e.what());
}

} // namespace

void SetExceptionHandler(ExceptionHandler handler) { handlerSlot() = std::move(handler); }

void HandleCurrentException(QObject* sender)
{
    auto deliver = [sender](const std::exception& e) {
        // The handler itself must not let anything escape either.
        try {
            if (handlerSlot())
                handlerSlot()(sender, e);
            else
                defaultHandler(sender, e);
        } catch (const std::exception& inner) {
            std::fprintf(stderr, "Exception in the exception handler: %s (while handling: %s)\n", inner.what(), e.what());
        } catch (...) {
            std::fprintf(stderr, "Unknown exception in the exception handler (while handling: %s)\n", e.what());
        }
    };
    try {
        // Rethrowing re-raises the active exception; with none active this calls std::terminate,
        // so call it only from a catch block.
        throw;
    } catch (const std::exception& e) {
        deliver(e);
    } catch (...) {
        deliver(std::runtime_error("Unknown exception"));
    }
}

} // namespace platform
