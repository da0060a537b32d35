/*
 * Keeps one process-wide sink and turns whatever standard exception a handler throws into an
 * Exception for it.
 */
#include "ErrorBoundary.h"

#include <cstdio>
#include <new>

namespace {

void writeToStandardError(const Exception& e)
{
    std::fprintf(stderr, "%s。\n", e.Message().c_str());
}

ErrorSink& sink()
{
    static ErrorSink current = writeToStandardError;
    return current;
}

}  // namespace

void SetErrorSink(ErrorSink newSink)
{
    sink() = newSink ? std::move(newSink) : ErrorSink(writeToStandardError);
}

void Dispatch(const std::function<void()>& handler)
{
    // The clauses go from specific to general: Exception and bad_alloc both derive from
    // std::exception, so its clause must stay last.
    try {
        handler();
    } catch (const Exception& e) {
        sink()(e);
    } catch (const std::bad_alloc&) {
        sink()(Exception("メモリが足りません"));
    } catch (const std::exception& e) {
        sink()(Exception(e.what()));
    }
}
