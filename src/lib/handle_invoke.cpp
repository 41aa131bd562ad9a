#include "lib/handle_invoke.h"

#include <string_view>

#include "lib/open_orbelune.h"
#include "webhost/task_runtime.h"

namespace orbelune {

bool handle_invoke(webhost::CommandCall&& call) {
  if (std::string_view(call.name) != std::string_view("open_orbelune")) return false;
  // Nobody waits for or cancels the task: the handle is dropped at once.
  (void)webhost::spawn_command_task([call = std::move(call)]() mutable { open_orbelune(std::move(call)); });
  return true;
}

}  // namespace orbelune
