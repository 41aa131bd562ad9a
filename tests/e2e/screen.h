#pragma once
// What the test sees of a window: its pixels, read back from the X server, and the text in a
// part of them.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace orbelune::e2e {

struct Rgb {
  int r, g, b;
};

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

// One screenshot of a window's client area (owned pixels).
class Shot {
 public:
  Shot() = default;
  explicit Shot(GdkPixbuf* pixels) : m_pixels(pixels) {}
  Shot(Shot&& other) noexcept : m_pixels(other.m_pixels) { other.m_pixels = nullptr; }
  Shot& operator=(Shot&& other) noexcept;
  ~Shot();

  bool valid() const { return m_pixels != nullptr; }
  int width() const;
  int height() const;
  Rgb at(int x, int y) const;
  // Pixels of `box` (the whole shot when empty) that pass `test`.
  int count(const std::function<bool(Rgb)>& test, Box box = {}) const;
  // The smallest box around the pixels that pass `test`; empty when there is none.
  Box bounds(const std::function<bool(Rgb)>& test, Box within = {}) const;
  // Pixels of `box` that differ from `other` by more than `tolerance` on a channel.
  int differing(const Shot& other, Box box = {}, int tolerance = 24) const;
  bool save(const std::filesystem::path& png) const;

  // Text read by OCR (French) in `box`: upscaled, made black on white where `ink` holds.
  std::string read_text(Box box, const std::function<bool(Rgb)>& ink) const;

 private:
  GdkPixbuf* m_pixels = nullptr;
};

// The window's client area as the X server shows it now; invalid when the capture failed.
Shot capture_window(unsigned long window);

// Captures the window until `accept` holds for a shot or the timeout passes; gives the last shot.
Shot wait_for_shot(unsigned long window, const std::function<bool(const Shot&)>& accept,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Lower case, accents and typographic quotes folded, runs of blanks made one space: OCR's
// small slips in these do not matter to a reader.
std::string loose(const std::string& text);

// Whether OCR's `reading` holds `expected`, compared loosely, with at most one slip in twelve
// characters (a dropped, added or misread one).
bool reads_like(const std::string& reading, const std::string& expected);

}  // namespace orbelune::e2e
