#include "zip/deflate64.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using orbelune::zip::Deflate64Decoder;

// ---------------------------------------------------------------------------------------------
// Driving the decoder

struct Outcome {
  Bytes out;
  std::size_t consumed = 0;
  bool finished = false;
  std::optional<std::string> error;
};

// Feeds `stream` in pieces of `in_chunk` bytes into output buffers of `out_chunk` bytes, the way a
// caller would: the unconsumed rest is offered again. Fails the test if the decoder stops moving
// while it still has input and room.
Outcome decode(std::span<const std::uint8_t> stream, std::size_t in_chunk, std::size_t out_chunk,
               std::size_t max_out = 1u << 24) {
  Deflate64Decoder decoder;
  Outcome result;
  Bytes buffer(out_chunk);
  while (result.out.size() <= max_out) {
    auto in = stream.subspan(result.consumed, std::min(in_chunk, stream.size() - result.consumed));
    auto step = decoder.decode(in, buffer);
    if (!step) {
      result.error = step.error();
      break;
    }
    EXPECT_LE(step->consumed, in.size());
    EXPECT_LE(step->produced, buffer.size());
    result.out.insert(result.out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(step->produced));
    result.consumed += step->consumed;
    if (step->finished) {
      result.finished = true;
      break;
    }
    if (step->consumed == 0 && step->produced == 0) {
      EXPECT_EQ(result.consumed, stream.size()) << "decoder stalled with input and output space left";
      break;
    }
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Archives written by 7-Zip

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (auto b : bytes) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

Bytes read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

std::uint32_t le(const Bytes& b, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
  return v;
}

struct ZipEntry {
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t size = 0;
  Bytes data;  // the raw compressed stream
};

// Just enough ZIP reading for the fixtures: the central directory, no ZIP64, no encryption.
std::optional<ZipEntry> find_entry(const Bytes& zip, const std::string& wanted) {
  std::size_t eocd = zip.size() - 22;
  while (le(zip, eocd, 4) != 0x06054b50) {
    if (eocd == 0) return std::nullopt;
    --eocd;
  }
  std::size_t at = le(zip, eocd + 16, 4);
  for (std::uint32_t i = 0, n = le(zip, eocd + 10, 2); i < n; ++i) {
    std::uint32_t name_len = le(zip, at + 28, 2);
    std::string name(zip.begin() + static_cast<std::ptrdiff_t>(at + 46),
                     zip.begin() + static_cast<std::ptrdiff_t>(at + 46 + name_len));
    if (name == wanted) {
      ZipEntry e{static_cast<std::uint16_t>(le(zip, at + 10, 2)), le(zip, at + 16, 4), le(zip, at + 24, 4), {}};
      std::size_t local = le(zip, at + 42, 4);
      std::size_t start = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
      std::size_t packed = le(zip, at + 20, 4);
      e.data.assign(zip.begin() + static_cast<std::ptrdiff_t>(start),
                    zip.begin() + static_cast<std::ptrdiff_t>(start + packed));
      return e;
    }
    at += 46 + name_len + le(zip, at + 30, 2) + le(zip, at + 32, 2);
  }
  return std::nullopt;
}

// The script's own content names the folder, so an edited script never meets stale output.
fs::path fixture_dir() {
  static const fs::path dir = [] {
    fs::path script = fs::path(__FILE__).parent_path() / "deflate64" / "make_fixtures.sh";
    Bytes text = read_file(script);
    std::size_t hash = std::hash<std::string>{}(std::string(text.begin(), text.end()));
    fs::path out = fs::current_path() / ("deflate64_fixtures_" + std::to_string(hash % 1000000007));
    if (!fs::exists(out / "fixtures.zip")) {
      std::string command = "bash '" + script.string() + "' '" + out.string() + "'";
      EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    return out;
  }();
  return dir;
}

struct Fixture {
  Bytes original;
  ZipEntry entry;
};

Fixture load(const std::string& name) {
  Fixture f;
  f.original = read_file(fixture_dir() / name);
  auto entry = find_entry(read_file(fixture_dir() / "fixtures.zip"), name);
  EXPECT_TRUE(entry.has_value()) << name << " missing from fixtures.zip";
  if (entry) f.entry = std::move(*entry);
  EXPECT_EQ(f.entry.method, 9) << name << " was not written with Deflate64";
  EXPECT_EQ(f.entry.size, f.original.size());
  return f;
}

struct Split {
  std::size_t in_chunk;
  std::size_t out_chunk;
};

class SevenZipArchive : public testing::TestWithParam<const char*> {};

// Every way of cutting input and output gives the original bytes and stops exactly at the stream's
// end, leaving bytes that follow it unread.
TEST_P(SevenZipArchive, DecodesToOriginalUnderAnySplit) {
  Fixture f = load(GetParam());
  ASSERT_FALSE(f.original.empty());
  Bytes stream = f.entry.data;
  const std::size_t end = stream.size();
  stream.insert(stream.end(), {'T', 'A', 'I', 'L'});

  constexpr std::array<Split, 6> kSplits = {{
      {1u << 24, 1u << 24},  // all at once
      {1, 1},
      {1, 1u << 24},
      {1u << 24, 1},
      {3, 7},
      {4093, 65537},
  }};
  for (auto [in_chunk, out_chunk] : kSplits) {
    SCOPED_TRACE(testing::Message() << "in " << in_chunk << " out " << out_chunk);
    Outcome r = decode(stream, in_chunk, out_chunk);
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.consumed, end);
    ASSERT_EQ(r.out.size(), f.original.size());
    EXPECT_TRUE(r.out == f.original);
    EXPECT_EQ(crc32(r.out), f.entry.crc);
  }
}

// A cut stream never claims to be complete, and what it gives so far is a true prefix.
TEST_P(SevenZipArchive, TruncatedStreamNeverFinishes) {
  Fixture f = load(GetParam());
  const std::size_t n = f.entry.data.size();
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{5}, n / 3, n - 1}) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut);
    auto part = std::span(f.entry.data).first(cut);
    for (Split s : {Split{1u << 24, 1u << 24}, Split{1, 1}}) {
      Outcome r = decode(part, s.in_chunk, s.out_chunk);
      EXPECT_FALSE(r.error);
      EXPECT_FALSE(r.finished);
      ASSERT_LE(r.out.size(), f.original.size());
      EXPECT_TRUE(std::equal(r.out.begin(), r.out.end(), f.original.begin()));
    }
  }
}

// Damage anywhere must end in an error or in some output, never in a crash or a hang. Run under
// the sanitizers this is where out-of-bounds access would show.
TEST_P(SevenZipArchive, SurvivesCorruptedBytes) {
  Fixture f = load(GetParam());
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int i = 0; i < 200; ++i) {
    Bytes damaged = f.entry.data;
    for (int k = 0; k < 3; ++k) damaged[(next() >> 8) % damaged.size()] ^= static_cast<std::uint8_t>(1u << (next() >> 29));
    Outcome r = decode(damaged, 1u << 24, 70000, f.original.size() + 200000);
    if (r.error) {
      EXPECT_TRUE(r.error->starts_with("invalid Deflate64 stream: ")) << *r.error;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SevenZipArchive, testing::Values("text.txt", "random.bin", "run.bin", "far.bin"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// ---------------------------------------------------------------------------------------------
// Hand-built streams

class BitWriter {
 public:
  BitWriter& bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) push((value >> i) & 1);
    return *this;
  }
  // Huffman codes go out most significant bit first.
  BitWriter& code(std::uint32_t value, int length) {
    for (int i = length - 1; i >= 0; --i) push((value >> i) & 1);
    return *this;
  }
  BitWriter& fixed(int sym) {
    if (sym < 144) return code(0x30 + sym, 8);
    if (sym < 256) return code(0x190 + sym - 144, 9);
    if (sym < 280) return code(sym - 256, 7);
    return code(0xC0 + sym - 280, 8);
  }
  BitWriter& stored(bool final, std::span<const std::uint8_t> data) {
    bits(final, 1).bits(0, 2);
    m_used = 0;
    bits(static_cast<std::uint32_t>(data.size()), 16).bits(~static_cast<std::uint32_t>(data.size()), 16);
    for (auto b : data) bits(b, 8);
    return *this;
  }
  // A dynamic header whose code-length code gives each of the lengths 0..15 a 4-bit code equal to
  // its value, so lengths can be written plainly.
  BitWriter& dynamic_header(std::span<const std::uint8_t> lit, std::span<const std::uint8_t> dist) {
    bits(1, 1).bits(2, 2);
    bits(static_cast<std::uint32_t>(lit.size() - 257), 5).bits(static_cast<std::uint32_t>(dist.size() - 1), 5).bits(15, 4);
    for (int sym : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15}) bits(sym < 16 ? 4 : 0, 3);
    for (auto len : lit) code(len, 4);
    for (auto len : dist) code(len, 4);
    return *this;
  }
  Bytes finish() const { return m_bytes; }

 private:
  void push(std::uint32_t bit) {
    if (m_used == 0) m_bytes.push_back(0);
    m_bytes.back() |= static_cast<std::uint8_t>(bit << m_used);
    m_used = (m_used + 1) % 8;
  }
  Bytes m_bytes;
  int m_used = 0;
};

Bytes pseudo_random(std::size_t n) {
  Bytes out(n);
  std::uint32_t x = 2463534242u;
  for (auto& b : out) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    b = static_cast<std::uint8_t>(x);
  }
  return out;
}

// The Deflate64-only codes, each at the edges of its range: length code 285 carries 16 extra bits
// (3..65538), distance codes 30 and 31 start at 32769 and 49153 with 14 extra bits.
TEST(Deflate64HandBuilt, LongLengthsAndFarDistances) {
  struct Match {
    int length_sym, length_extra_bits;
    std::uint32_t length_extra, length;
    int dist_sym, dist_extra_bits;
    std::uint32_t dist_extra, distance;
  };
  constexpr std::array<Match, 7> kMatches = {{
      {285, 16, 65535, 65538, 31, 14, 16383, 65536},  // longest match from the farthest byte
      {285, 16, 0, 3, 30, 14, 0, 32769},
      {285, 16, 1000, 1003, 0, 0, 0, 1},               // a run overlapping itself
      {284, 5, 31, 258, 31, 14, 0, 49153},
      {257, 0, 0, 3, 30, 14, 16383, 49152},
      {265, 1, 1, 12, 29, 13, 8191, 32768},
      {285, 16, 300, 303, 3, 0, 0, 4},
  }};

  Bytes history = pseudo_random(65536);
  BitWriter w;
  w.stored(false, std::span(history).first(40000)).stored(false, std::span(history).subspan(40000));
  w.bits(1, 1).bits(1, 2);
  Bytes expected = history;
  for (const Match& m : kMatches) {
    w.fixed(m.length_sym).bits(m.length_extra, m.length_extra_bits);
    w.code(static_cast<std::uint32_t>(m.dist_sym), 5).bits(m.dist_extra, m.dist_extra_bits);
    for (std::uint32_t i = 0; i < m.length; ++i) expected.push_back(expected[expected.size() - m.distance]);
  }
  w.fixed(256);
  Bytes stream = w.finish();

  for (Split s : {Split{1u << 24, 1u << 24}, Split{1, 1}, Split{2, 65535}, Split{1u << 24, 1000}}) {
    SCOPED_TRACE(testing::Message() << "in " << s.in_chunk << " out " << s.out_chunk);
    Outcome r = decode(stream, s.in_chunk, s.out_chunk);
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.consumed, stream.size());
    EXPECT_TRUE(r.out == expected);
  }
}

// Codes longer than the decoder's direct lookup: a literal code using every length up to 15.
TEST(Deflate64HandBuilt, LongHuffmanCodes) {
  // Lengths 1..14 for literals 0..13, 15 for literal 14 and end-of-block: a complete code.
  std::array<std::uint8_t, 257> lit{};
  for (int i = 0; i < 14; ++i) lit[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
  lit[14] = 15;
  lit[256] = 15;
  std::array<std::uint8_t, 1> dist = {1};
  // Canonical codes for that shape: length L (L < 15) is L-1 ones then a zero.
  auto literal = [](int sym) -> std::pair<std::uint32_t, int> {
    if (sym < 14) return {((1u << sym) - 1) << 1, sym + 1};
    return {sym == 14 ? 0x7FFEu : 0x7FFFu, 15};
  };
  BitWriter w;
  w.dynamic_header(lit, dist);
  Bytes expected;
  for (int sym : {14, 0, 13, 9, 12, 14, 10, 11, 1}) {
    auto [c, len] = literal(sym);
    w.code(c, len);
    expected.push_back(static_cast<std::uint8_t>(sym));
  }
  auto [eob, eob_len] = literal(256);
  w.code(eob, eob_len);
  Bytes stream = w.finish();
  for (Split s : {Split{1u << 24, 1u << 24}, Split{1, 1}}) {
    Outcome r = decode(stream, s.in_chunk, s.out_chunk);
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(r.out == expected);
  }
}

TEST(Deflate64HandBuilt, EmptyStreams) {
  const std::array<Bytes, 3> kStreams = {{
      {0x03, 0x00},                    // fixed block holding only end-of-block
      {0x01, 0x00, 0x00, 0xFF, 0xFF},  // empty stored block
      BitWriter().stored(false, {}).bits(1, 1).bits(1, 2).fixed(256).finish(),
  }};
  for (const Bytes& stream : kStreams) {
    Outcome r = decode(stream, 1, 1);
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.consumed, stream.size());
    EXPECT_TRUE(r.out.empty());
  }
}

struct Damaged {
  const char* what;
  Bytes stream;
  const char* reason;
};

std::vector<Damaged> damaged_streams() {
  Bytes ten = pseudo_random(10);
  std::array<std::uint8_t, 258> no_eob{};
  no_eob[65] = 1;
  no_eob[66] = 1;
  std::array<std::uint8_t, 258> incomplete{};  // 'a' = 0, end-of-block = 10, 11 unused
  incomplete[97] = 1;
  incomplete[256] = 2;
  std::array<std::uint8_t, 1> one_dist = {1};
  std::array<std::uint8_t, 257> over{};
  over.fill(8);  // 257 codes of 8 bits do not fit
  auto dynamic = [] { return BitWriter().bits(1, 1).bits(2, 2); };
  return {
      {"block type 3", {0x07}, "invalid block type"},
      {"stored length check", {0x01, 0x05, 0x00, 0x00, 0x00}, "length mismatch"},
      {"287 literal/length codes", dynamic().bits(30, 5).bits(0, 5).bits(0, 4).finish(), "bad code lengths"},
      {"over-subscribed code length code",
       dynamic().bits(0, 5).bits(0, 5).bits(0, 4).bits(1, 3).bits(1, 3).bits(1, 3).bits(1, 3).finish(),
       "bad code lengths"},
      // Code-length code {0: "0", 16: "1"}, then a repeat first.
      {"repeat before any length",
       dynamic().bits(0, 5).bits(0, 5).bits(0, 4).bits(1, 3).bits(0, 3).bits(0, 3).bits(1, 3).code(1, 1).bits(0, 2).finish(),
       "bad code lengths"},
      // Code-length code {17: "0", 18: "1"}; 2 x 138 zeros overrun 258 lengths.
      {"zero run past the end",
       dynamic().bits(0, 5).bits(0, 5).bits(0, 4).bits(0, 3).bits(1, 3).bits(1, 3).bits(0, 3)
           .code(1, 1).bits(127, 7).code(1, 1).bits(127, 7).finish(),
       "bad code lengths"},
      {"no end-of-block code", BitWriter().dynamic_header(no_eob, one_dist).finish(), "bad code lengths"},
      {"over-subscribed literal code", BitWriter().dynamic_header(over, one_dist).finish(), "bad code lengths"},
      {"unused code in an incomplete literal code",
       BitWriter().dynamic_header(incomplete, one_dist).code(0, 1).code(3, 2).bits(0, 8).finish(), "invalid code"},
      {"length symbol 286", BitWriter().bits(1, 1).bits(1, 2).fixed(286).bits(0, 16).finish(), "invalid code"},
      {"distance before any output",
       BitWriter().bits(1, 1).bits(1, 2).fixed(257).code(0, 5).fixed(256).finish(), "distance too far back"},
      {"distance one past the history",
       BitWriter().stored(false, ten).bits(1, 1).bits(1, 2).fixed('x').fixed(257).code(6, 5).bits(3, 2).fixed(256).finish(),
       "distance too far back"},
  };
}

TEST(Deflate64HandBuilt, DamagedStreamsGiveReasons) {
  for (const Damaged& d : damaged_streams()) {
    SCOPED_TRACE(d.what);
    for (Split s : {Split{1u << 24, 1u << 24}, Split{1, 1}}) {
      Outcome r = decode(d.stream, s.in_chunk, s.out_chunk);
      ASSERT_TRUE(r.error.has_value());
      EXPECT_TRUE(r.error->starts_with("invalid Deflate64 stream: ")) << *r.error;
      EXPECT_NE(r.error->find(d.reason), std::string::npos) << *r.error;
    }
  }
}

// Once damaged, the decoder keeps saying so instead of resuming mid-stream.
TEST(Deflate64HandBuilt, ErrorIsSticky) {
  Deflate64Decoder decoder;
  Bytes out(16);
  const Bytes bad = {0x07};
  ASSERT_FALSE(decoder.decode(bad, out).has_value());
  const Bytes good = {0x03, 0x00};
  EXPECT_FALSE(decoder.decode(good, out).has_value());
}

}  // namespace
