#pragma once
// Subcommands of orbelune-testtool. Each takes the arguments after its own name
// and returns the process exit code.
#include <span>
#include <string_view>

namespace orbelune::testtool {

using Args = std::span<const std::string_view>;

int cmd_extract(Args args);  // extract PACKAGE FOLDER
int cmd_open(Args args);     // open PACKAGE [--port N]
int cmd_serve(Args args);    // serve PACKAGE...
int cmd_context(Args args);  // context
int cmd_acl(Args args);      // acl KEY ORIGIN WINDOW
int cmd_invoke(Args args);   // invoke ORIGIN NAME JSON

// Prints "usage: orbelune-testtool <usage>" to standard error and returns 2.
int usage_error(std::string_view usage);

}  // namespace orbelune::testtool
