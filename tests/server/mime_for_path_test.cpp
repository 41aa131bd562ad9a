// The content-type table, its case-insensitivity and names without an extension.
#include "server/mime_for_path.h"

#include <gtest/gtest.h>

namespace orbelune {
namespace {

struct MimeCase {
  std::string_view path, want;
};

constexpr MimeCase mime_cases[] = {
    {"/r/a.html", "text/html; charset=utf-8"},
    {"/r/a.htm", "text/html; charset=utf-8"},
    {"/r/a.js", "application/javascript; charset=utf-8"},
    {"/r/a.css", "text/css; charset=utf-8"},
    {"/r/a.json", "application/json; charset=utf-8"},
    {"/r/a.svg", "image/svg+xml"},
    {"/r/a.png", "image/png"},
    {"/r/a.jpg", "image/jpeg"},
    {"/r/a.jpeg", "image/jpeg"},
    {"/r/a.webp", "image/webp"},
    {"/r/a.mp4", "video/mp4"},
    {"/r/a.m4a", "audio/mp4"},
    {"/r/a.aac", "audio/mp4"},
    {"/r/a.mp3", "audio/mpeg"},
    {"/r/a.pdf", "application/pdf"},
    // Case does not matter.
    {"/r/A.HTML", "text/html; charset=utf-8"},
    {"/r/a.Js", "application/javascript; charset=utf-8"},
    {"/r/a.JPEG", "image/jpeg"},
    // Only the last extension of the last component counts.
    {"/r/a.html.gz", "application/octet-stream"},
    {"/r/d.png/a.txt", "application/octet-stream"},
    {"/r/x.tar.js", "application/javascript; charset=utf-8"},
    // No extension at all.
    {"/r/README", "application/octet-stream"},
    {"/r/.html", "application/octet-stream"},
    {"/r/..html", "text/html; charset=utf-8"},
    {"/r/a.", "application/octet-stream"},
    {"/r/a.\xFF", "application/octet-stream"},
    // Non-ASCII letters that only look like a table entry.
    {"/r/a.\xC5\xBFvg", "application/octet-stream"},
    {"/r/a.\xEF\xBD\x8As", "application/octet-stream"},
};

TEST(MimeForPath, Table) {
  for (const auto& c : mime_cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(mime_for_path(c.path), c.want);
  }
}

}  // namespace
}  // namespace orbelune
