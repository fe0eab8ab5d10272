/*
 * Turns the exception now being handled into an error text and, for some types, an exit request. A
 * caller's catch (...) block calls the one function here, which rethrows the exception and sorts
 * it by type.
 */
#include "foundation/exceptions.h"
#include "frame/exit.h"
#include "frame/services.h"

#include <fmt/format.h>

#include <exception>
#include <new>
#include <stdexcept>

void gf_reportException(std::string_view place) {
    if (!std::current_exception()) return;  // not inside a catch block
    auto& sv = gf_frameServices();
    auto fatal = [&](const char* text) {
        sv.showError(fmt::format("{}: {}", place, text));
        gf_requestExit(EXIT_SYSTEM_ERROR, 0);
    };
    try {
        throw;
    } catch (const vtl::UserErrorException& e) {
        sv.showError(e.what());
    } catch (const fmt::format_error& e) {
        // fmt::format_error derives from std::runtime_error, so this handler must stay above that
        // one, or a formatting error would request an exit.
        sv.showError(fmt::format("std::format error: {}", e.what()));
    } catch (const std::bad_alloc& e) {
        fatal(e.what());
    } catch (const std::out_of_range& e) {
        fatal(e.what());
    } catch (const std::runtime_error& e) {
        fatal(e.what());
    } catch (const std::exception& e) {
        fatal(e.what());
    } catch (...) {
        sv.showError("Unknown exception");
    }
}
