// Running out of memory on the server thread costs the connections it hit, never the listener or
// the sweep: once memory is back, new clients are answered. This executable replaces the global
// allocator so that allocations fail on the server thread while a test says so.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "http/server.h"
#include "loopback_client.h"

namespace {

std::atomic<bool> g_failing{false};
thread_local bool t_on_server_thread = false;

void* allocate(std::size_t size) {
  if (t_on_server_thread && g_failing.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace testing_http {
namespace {

TEST(HttpOutOfMemory, ListenerAnswersAgainOnceMemoryIsBack) {
  auto server = http::bind_http_server(http::resolve_socket_address("127.0.0.1:0").value());
  ASSERT_TRUE(server);
  const auto port = server->port();
  std::jthread answering([&] {
    t_on_server_thread = true;
    while (auto request = http::receive_request(*server)) {
      http::Response response;
      try {
        response = http::bytes_response(request->target);
      } catch (const std::bad_alloc&) {
        continue;
      }
      (void)http::send_response(std::move(*request), std::move(response));
    }
  });
  // Whatever the outcome, the server thread ends before the server does.
  struct Stop {
    http::ShutdownHandle handle;
    std::jthread& thread;
    ~Stop() {
      handle.shutdown();
      thread.join();
    }
  } stop{server->shutdown_handle(), answering};

  {
    LoopbackClient before(port);
    ASSERT_TRUE(before.send(simple_request("GET", "/before", port)));
    ASSERT_TRUE(before.read_answer());
  }

  // Clients keep arriving while every allocation of the server thread fails.
  g_failing = true;
  std::vector<LoopbackClient> during;
  const auto failing_until = std::chrono::steady_clock::now() + 300ms;
  while (std::chrono::steady_clock::now() < failing_until) {
    during.emplace_back(port);
    during.back().send(simple_request("GET", "/during", port));
    std::this_thread::sleep_for(20ms);
  }
  g_failing = false;

  for (const char* target : {"/after-1", "/after-2", "/after-3"}) {
    LoopbackClient after(port);
    ASSERT_TRUE(after.send(simple_request("GET", target, port)));
    const auto answer = after.read_answer(false, 3s);
    ASSERT_TRUE(answer) << target;
    EXPECT_EQ(answer->body, target);
  }
}

}  // namespace
}  // namespace testing_http
