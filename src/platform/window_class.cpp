// Window classes: names bound to window handlers, as the entry registers them.
#include "platform/window_shell.h"

#include <map>
#include <mutex>

namespace shell {

namespace {
std::mutex g_classMutex;
std::map<std::string, WindowHandlers> g_classes;
} // namespace

void registerWindowClass(const std::string& name, WindowHandlers handlers) {
    std::lock_guard lock(g_classMutex);
    g_classes[name] = std::move(handlers);
}

std::optional<WindowHandlers> findWindowClass(const std::string& name) {
    std::lock_guard lock(g_classMutex);
    auto it = g_classes.find(name);
    if (it == g_classes.end()) return std::nullopt;
    return it->second;
}

} // namespace shell
