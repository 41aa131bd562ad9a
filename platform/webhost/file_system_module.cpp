/*
 * Serves file-system commands inside the module's path scope. handle checks the path against the
 * scope, then runs the chosen operation on a task, and finish turns the result into a resolved
 * value or a rejection. Reading by lines takes two commands: read_text_file_lines loads the whole
 * file into a LineReaders entry and returns its id, and each read_text_file_lines_next call takes
 * one line from that entry.
 */
#include "webhost/file_system_module.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>

#include "webhost/command_arguments.h"
#include "webhost/path_scope.h"
#include "webhost/task_runtime.h"

namespace orbelune::webhost {
namespace {

namespace fs = std::filesystem;

// Open line readers of read_text_file_lines, shared with the tasks that use them.
class LineReaders {
 public:
  // Ids start at 1 and only grow, so an id is not handed out twice while the module lives.
  std::uint64_t add(std::deque<std::string> lines) {
    std::lock_guard lock(m_mutex);
    m_readers.emplace(m_next_id, std::move(lines));
    return m_next_id++;
  }

  // The next line; nothing at the end, when the reader is dropped. Unknown ids: an error.
  std::expected<std::optional<std::string>, std::string> next(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    const auto found = m_readers.find(id);
    if (found == m_readers.end()) return std::unexpected("unknown line reader " + std::to_string(id));
    // The end is reported once. The reader is erased as it runs dry, so a further next with the
    // same id gets the unknown-reader error.
    if (found->second.empty()) {
      m_readers.erase(found);
      return std::optional<std::string>{};
    }
    std::string line = std::move(found->second.front());
    found->second.pop_front();
    return line;
  }

 private:
  std::mutex m_mutex;
  std::uint64_t m_next_id = 1;
  std::map<std::uint64_t, std::deque<std::string>> m_readers;
};

std::string os_error_text(const std::error_code& error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

// Binary mode keeps the bytes as stored, with no newline translation, and the whole file is held
// in memory.
std::expected<std::string, std::string> read_whole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected("failed to open file at path: " + path);
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return std::unexpected("failed to read file at path: " + path);
  return std::move(content).str();
}

using Operation = std::expected<nlohmann::json, std::string> (*)(const std::string& path, const nlohmann::json& options,
                                                                 LineReaders& readers);

// With the error_code overload, an error while checking reads as false instead of failing the
// call.
std::expected<nlohmann::json, std::string> op_exists(const std::string& path, const nlohmann::json&, LineReaders&) {
  std::error_code error;
  return fs::exists(path, error);
}

std::expected<nlohmann::json, std::string> op_mkdir(const std::string& path, const nlohmann::json& options,
                                                    LineReaders&) {
  std::error_code error;
  const auto flag = options.find("recursive");
  // recursive counts only when it is the boolean true; any other value creates a single directory.
  const bool recursive = flag != options.end() && flag->is_boolean() && flag->get<bool>();
  if (recursive) {
    fs::create_directories(path, error);
  } else if (!fs::create_directory(path, error) && !error) {
    error = std::make_error_code(std::errc::file_exists);
  }
  if (error) return std::unexpected("failed to create directory at path: " + path + ": " + os_error_text(error));
  return nullptr;
}

std::expected<nlohmann::json, std::string> op_read_dir(const std::string& path, const nlohmann::json&, LineReaders&) {
  std::error_code error;
  nlohmann::json entries = nlohmann::json::array();
  // The loop stops once error is set after a step or an entry query, and a set error fails the
  // whole call with no partial list.
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    entries.push_back({{"name", it->path().filename().string()},
                       {"isDirectory", it->is_directory(error)},
                       {"isFile", it->is_regular_file(error)},
                       {"isSymlink", it->is_symlink(error)}});
  }
  if (error) return std::unexpected("failed to read directory at path: " + path + ": " + os_error_text(error));
  return entries;
}

std::expected<nlohmann::json, std::string> op_read_file(const std::string& path, const nlohmann::json&, LineReaders&) {
  auto content = read_whole(path);
  if (!content) return std::unexpected(content.error());
  nlohmann::json bytes = nlohmann::json::array();
  // Each byte becomes a number from 0 to 255, so a file holding "AB" gives [65,66].
  for (const unsigned char byte : *content) bytes.push_back(byte);
  return bytes;
}

std::expected<nlohmann::json, std::string> op_read_text_file(const std::string& path, const nlohmann::json&,
                                                             LineReaders&) {
  auto content = read_whole(path);
  if (!content) return std::unexpected(content.error());
  return std::move(*content);
}

std::expected<nlohmann::json, std::string> op_read_text_file_lines(const std::string& path, const nlohmann::json&,
                                                                   LineReaders& readers) {
  auto content = read_whole(path);
  if (!content) return std::unexpected(content.error());
  std::deque<std::string> lines;
  std::istringstream stream(std::move(*content));
  // getline splits at each LF and one trailing CR is dropped. So "a" CR LF "b" LF gives the lines
  // a and b, and a final newline adds no empty line.
  for (std::string line; std::getline(stream, line);) {
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(std::move(line));
  }
  return readers.add(std::move(lines));
}

Operation operation_for(std::string_view command) {
  if (command == "exists") return op_exists;
  if (command == "mkdir") return op_mkdir;
  if (command == "read_dir") return op_read_dir;
  if (command == "read_file") return op_read_file;
  if (command == "read_text_file") return op_read_text_file;
  if (command == "read_text_file_lines") return op_read_text_file_lines;
  return nullptr;
}

void finish(CommandCall& call, const std::expected<nlohmann::json, std::string>& result) {
  if (!result) return reject_message(call, result.error());
  resolve_value(call, *result);
}

class FileSystemModule final : public Module {
 public:
  std::string_view name() const override { return "fs"; }

  std::expected<void, std::string> set_up(const AppContext& context) override {
    return load_global_scope(context, name(), m_scope);
  }

  void handle(std::string_view command, CommandCall call, HostServices&) override {
    // This command is checked first because it has no path argument. It runs at once on the
    // calling thread and does not consult the scope.
    if (command == "read_text_file_lines_next") return next_line(std::move(call));
    const Operation operation = operation_for(command);
    if (!operation) return reject_message(call, "Command " + call.name + " is not available here");

    auto path = read_command_argument(call, "path");
    if (!path) return reject_message(call, path.error());
    auto options = read_optional_object(call.args, call.name, "options");
    if (!options) return reject_message(call, options.error());
    // A path relative to a base directory is never in scope: the host resolves no base directory.
    const auto allowed = options->contains("baseDir") ? std::nullopt : m_scope.allowed_form(*path);
    // From here on, the operation gets the form of the path that the scope allowed, not the page's
    // text.
    if (!allowed) return reject_message(call, "forbidden path: " + *path);

    // File work runs on the task runtime, never on the main thread.
    spawn_command_task([operation, call = std::move(call), target = *allowed, options = std::move(*options),
                        readers = m_readers]() mutable { finish(call, operation(target, options, *readers)); });
  }

 private:
  void next_line(CommandCall call) {
    const auto rid = call.args.find("rid");
    // A negative, fractional or string id is rejected here, before any lookup.
    if (rid == call.args.end() || !rid->is_number_unsigned()) {
      return reject_message(call, invalid_args_text(call.name, "rid", "expected a line reader id"));
    }
    auto line = m_readers->next(rid->get<std::uint64_t>());
    if (!line) return reject_message(call, line.error());
    resolve_value(call, *line ? nlohmann::json(**line) : nlohmann::json(nullptr));
  }

  PathScope m_scope;
  // Each spawned task copies this pointer, so the readers outlive the module while a task holds
  // them. The mutex inside orders add calls from tasks against next calls from handle.
  std::shared_ptr<LineReaders> m_readers = std::make_shared<LineReaders>();
};

}  // namespace

std::unique_ptr<Module> init_file_system_module() { return std::make_unique<FileSystemModule>(); }

}  // namespace orbelune::webhost
