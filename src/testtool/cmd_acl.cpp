// `acl KEY ORIGIN WINDOW`: runs the host's access check for one call from the window (and the
// web view of the same label) and prints "allowed" or the refusal text. Exit code 0 when
// allowed, 1 when refused.
#include <cstdio>
#include <string>

#include "commands.h"
#include "config/app_context.h"
#include "config/embedded_start_page.h"
#include "webhost/model/access_check.h"

namespace orbelune::testtool {

int cmd_acl(Args args) {
  if (args.size() != 3) return usage_error("acl KEY ORIGIN WINDOW");
  auto context = config::try_build_app_context(config::embedded_start_page());
  if (!context) {
    std::fprintf(stderr, "%s: %s\n", context.error().message.c_str(), context.error().error.c_str());
    return 1;
  }
  const webhost::CallSite site{.origin = args[1], .window_label = args[2], .webview_label = args[2]};
  const auto grants = webhost::check_access(context->access_table, context->app_origin, args[0], site);
  const std::string answer = grants ? std::string("allowed") : grants.error();
  std::printf("%s\n", answer.c_str());
  return grants ? 0 : 1;
}

}  // namespace orbelune::testtool
