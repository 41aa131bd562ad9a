#include "server/server_cells.h"

#include <atomic>
#include <mutex>

namespace orbelune {
namespace {

std::mutex root_mutex;
std::optional<std::filesystem::path> root_cell;

// Zero stands for "unset": a bound port is never 0, and one atomic word is read whole or not at all.
std::atomic<std::uint32_t> port_cell{0};

}  // namespace

void set_server_root(std::filesystem::path root) {
  std::lock_guard lock(root_mutex);
  if (!root_cell) root_cell = std::move(root);
}

std::optional<std::filesystem::path> server_root() {
  std::lock_guard lock(root_mutex);
  return root_cell;
}

void set_server_port(std::uint16_t port) {
  std::uint32_t unset = 0;
  port_cell.compare_exchange_strong(unset, port, std::memory_order_release);
}

std::optional<std::uint16_t> server_port() {
  const std::uint32_t port = port_cell.load(std::memory_order_acquire);
  if (port == 0) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

}  // namespace orbelune
