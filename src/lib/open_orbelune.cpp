/*
 * Handles the open command: a bad `path` argument rejects the call, and otherwise the package
 * answer's ok flag and JSON resolve it.
 */
#include "lib/open_orbelune.h"

#include "package/open_command.h"
#include "webhost/command_arguments.h"

namespace orbelune {

void open_orbelune(webhost::CommandCall call) {
  auto path = webhost::read_command_argument(call, "path");
  if (!path) return webhost::reject_message(call, path.error());
  OpenCommandAnswer answer = answer_open_command(*path);
  webhost::resolve_invoke(call, answer.ok, std::move(answer.json));
}

}  // namespace orbelune
