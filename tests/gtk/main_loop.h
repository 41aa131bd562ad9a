#pragma once
// Turning the test program's own GTK main loop while it waits, so its windows and the host answer.
#include <chrono>
#include <functional>
#include <string>

namespace orbelune::gtk_test {

// Turns this program's main loop until `done` or the timeout; gives `done()`.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
void pump_for(std::chrono::milliseconds duration);

// Runs `xdotool <steps>` to its end while the main loop turns.
bool xdotool_pumping(const std::string& steps);

}  // namespace orbelune::gtk_test
