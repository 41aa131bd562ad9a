/*
 * Wraps screenshots of an X window in Shot, which owns a GdkPixbuf, and examines them pixel by
 * pixel: it counts, bounds and compares pixels by colour predicate and reads text through OCR.
 * capture_window and read_text pass through temporary PNG files from scratch_file and run import
 * or tesseract through gtk_test::capture. wait_for_shot repeats captures every 150 ms until a
 * predicate holds or time runs out. loose and reads_like compare OCR output with expected text
 * while forgiving small misreadings.
 */
#include "screen.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"

namespace orbelune::e2e {
namespace {

// The pid keeps names apart across processes and the incrementing counter keeps them apart within
// one.
std::filesystem::path scratch_file(const std::string& suffix) {
  static int counter = 0;
  return std::filesystem::temp_directory_path() /
         ("e2e-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + suffix);
}

}  // namespace

// Swapping hands this shot's old pixbuf to other, whose destructor then releases it.
Shot& Shot::operator=(Shot&& other) noexcept {
  std::swap(m_pixels, other.m_pixels);
  return *this;
}

Shot::~Shot() {
  if (m_pixels) g_object_unref(m_pixels);
}

int Shot::width() const { return m_pixels ? gdk_pixbuf_get_width(m_pixels) : 0; }
int Shot::height() const { return m_pixels ? gdk_pixbuf_get_height(m_pixels) : 0; }

// Callers must keep x and y inside width() and height() of a valid shot. Only the first three
// channels are read, so any alpha is ignored.
Rgb Shot::at(int x, int y) const {
  const guchar* p = gdk_pixbuf_read_pixels(m_pixels) + y * gdk_pixbuf_get_rowstride(m_pixels) +
                    x * gdk_pixbuf_get_n_channels(m_pixels);
  return {p[0], p[1], p[2]};
}

int Shot::count(const std::function<bool(Rgb)>& test, Box box) const {
  if (box.empty()) box = {0, 0, width(), height()};
  int n = 0;
  // The loop limits clip the box to the shot, so a box lying partly outside counts only its
  // visible pixels.
  for (int y = std::max(0, box.y); y < std::min(height(), box.y + box.height); ++y) {
    for (int x = std::max(0, box.x); x < std::min(width(), box.x + box.width); ++x) {
      if (test(at(x, y))) ++n;
    }
  }
  return n;
}

Box Shot::bounds(const std::function<bool(Rgb)>& test, Box within) const {
  if (within.empty()) within = {0, 0, width(), height()};
  // The edges start inverted so that the first passing pixel sets all four. right stays -1 when no
  // pixel passes.
  int left = width(), top = height(), right = -1, bottom = -1;
  for (int y = std::max(0, within.y); y < std::min(height(), within.y + within.height); ++y) {
    for (int x = std::max(0, within.x); x < std::min(width(), within.x + within.width); ++x) {
      if (!test(at(x, y))) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  // Passing pixels at x 3 to 5 on row 7 give {3, 7, 3, 1}.
  return {left, top, right - left + 1, bottom - top + 1};
}

int Shot::differing(const Shot& other, Box box, int tolerance) const {
  if (box.empty()) box = {0, 0, width(), height()};
  int n = 0;
  // Only the overlap of both shots and the box is compared, so a size mismatch adds no differing
  // pixels.
  for (int y = std::max(0, box.y); y < std::min({height(), other.height(), box.y + box.height}); ++y) {
    for (int x = std::max(0, box.x); x < std::min({width(), other.width(), box.x + box.width}); ++x) {
      const Rgb a = at(x, y), b = other.at(x, y);
      // A pixel counts once, however many channels exceed the tolerance. With the default of 24,
      // red going from 100 to 125 counts, but 100 to 124 does not.
      if (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance || std::abs(a.b - b.b) > tolerance) ++n;
    }
  }
  return n;
}

bool Shot::save(const std::filesystem::path& png) const {
  return m_pixels && gdk_pixbuf_save(m_pixels, png.c_str(), "png", nullptr, nullptr);
}

std::string Shot::read_text(Box box, const std::function<bool(Rgb)>& ink) const {
  if (!m_pixels || box.empty()) return {};
  box.x = std::max(0, box.x);
  box.y = std::max(0, box.y);
  box.width = std::min(box.width, width() - box.x);
  box.height = std::min(box.height, height() - box.y);
  // Small anti-aliased text reads far better three times larger, as plain black on white.
  constexpr int kScale = 3;
  GdkPixbuf* part = gdk_pixbuf_new_subpixbuf(m_pixels, box.x, box.y, box.width, box.height);
  GdkPixbuf* large = gdk_pixbuf_scale_simple(part, box.width * kScale, box.height * kScale, GDK_INTERP_BILINEAR);
  g_object_unref(part);
  Shot scaled(large);
  // The page gets a 20-pixel white margin on every side, hence +40, and 3 bytes per pixel because
  // it has no alpha. A 100x20 box scales to 300x60 and sits on a 340x100 page.
  GdkPixbuf* page = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, scaled.width() + 40, scaled.height() + 40);
  gdk_pixbuf_fill(page, 0xffffffff);
  guchar* out = gdk_pixbuf_get_pixels(page);
  const int stride = gdk_pixbuf_get_rowstride(page);
  for (int y = 0; y < scaled.height(); ++y) {
    for (int x = 0; x < scaled.width(); ++x) {
      // Only pixels that pass ink turn black. Anti-aliased edges that fail ink stay white.
      if (!ink(scaled.at(x, y))) continue;
      guchar* p = out + (y + 20) * stride + (x + 20) * 3;
      p[0] = p[1] = p[2] = 0;
    }
  }
  Shot prepared(page);
  const auto png = scratch_file(".png");
  prepared.save(png);
  // -l fra selects French, and --psm 6 treats the image as a single uniform block of text.
  std::string text = gtk_test::capture("tesseract " + png.string() + " stdout -l fra --psm 6 2>/dev/null");
  std::filesystem::remove(png);
  return text;
}

Shot capture_window(unsigned long window) {
  const auto png = scratch_file(".png");
  gtk_test::capture("import -window " + std::to_string(window) + " png:" + png.string() + " 2>/dev/null");
  // If import wrote nothing, this returns null and the resulting Shot is invalid.
  GdkPixbuf* pixels = gdk_pixbuf_new_from_file(png.c_str(), nullptr);
  std::filesystem::remove(png);
  return Shot(pixels);
}

Shot wait_for_shot(unsigned long window, const std::function<bool(const Shot&)>& accept,
                   std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Shot shot;
  for (;;) {
    shot = capture_window(window);
    if (shot.valid() && accept(shot)) return shot;
    // The deadline is checked after each capture, so even a zero timeout takes and returns one
    // shot.
    if (std::chrono::steady_clock::now() > deadline) return shot;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
}

std::string loose(const std::string& text) {
  static const std::vector<std::pair<std::string, std::string>> folds = {
      {"é", "e"}, {"è", "e"}, {"ê", "e"}, {"ë", "e"}, {"É", "e"}, {"à", "a"}, {"â", "a"}, {"ç", "c"},
      {"î", "i"}, {"ï", "i"}, {"ô", "o"}, {"ù", "u"}, {"û", "u"}, {"’", "'"}, {"‘", "'"}, {"`", "'"},
      {"«", "\""}, {"»", "\""}, {"“", "\""}, {"”", "\""}, {"—", "-"}, {"–", "-"}, {"\u00a0", " "},
      {"\u202f", " "}};
  std::string folded;
  // Multi-byte UTF-8 sequences in the table match as whole strings before any single byte is
  // looked at, so "é" becomes one "e".
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [from, to] : folds) {
      if (text.compare(i, from.size(), from) == 0) {
        folded += to;
        i += from.size();
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    const unsigned char c = static_cast<unsigned char>(text[i++]);
    // OCR is unsure about blanks at line ends and around punctuation: drop them all.
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    // Bytes not in the table are lowercased one at a time, going through unsigned char so that
    // std::tolower never gets a negative value.
    folded += static_cast<char>(std::tolower(c));
  }
  return folded;
}

bool reads_like(const std::string& reading, const std::string& expected) {
  const std::string text = loose(reading), pattern = loose(expected);
  // Edit distance from the pattern to the best-matching part of the text.
  std::vector<std::size_t> row(text.size() + 1, 0), next(text.size() + 1);
  // Because row starts as all zeros, the pattern may begin at any text position at no cost.
  for (std::size_t i = 1; i <= pattern.size(); ++i) {
    next[0] = i;
    for (std::size_t j = 1; j <= text.size(); ++j) {
      next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (pattern[i - 1] == text[j - 1] ? 0 : 1)});
    }
    std::swap(row, next);
  }
  // Taking the minimum over the last row lets the match end anywhere in the text. An empty pattern
  // gives 0.
  const std::size_t best = *std::min_element(row.begin(), row.end());
  // A 30-character pattern allows max(2, 2) = 2 edits, and a 60-character one allows 5.
  return best <= std::max<std::size_t>(2, pattern.size() / 12);
}

}  // namespace orbelune::e2e
