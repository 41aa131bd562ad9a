/*
 * Decodes a Deflate64 stream incrementally, with input and output buffers of any size on each
 * call. Deflate64Decoder::decode points State's per-call cursors at the caller's spans, and run()
 * dispatches on `mode` to one handler per stage (block header, stored data, table sizes, code
 * lengths, literals, distances, match copies). Each handler either moves to another mode and
 * returns kContinue, or returns the Stop that ends the call. Bits come through a 64-bit reservoir,
 * and Huffman codes are decoded with HuffmanTable, rebuilt for every block. After each call the
 * output is added to a 64 KiB ring for later matches, and whole unread bytes go back to the
 * caller.
 */
#include "zip/deflate64.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <utility>

namespace orbelune::zip {
namespace {

// Deflate64 distances reach 65536: code 31 has base 49153 and 14 extra bits of at most 16383.
constexpr std::size_t kWindowSize = 65536;
// Longest code length; lengths 1..15 are the valid indexes of m_count, and 0 means the symbol is
// unused.
constexpr int kMaxCodeBits = 15;
// Includes symbols 286 and 287, which the fixed code assigns but literal_or_length rejects when
// decoded.
constexpr int kLitLenSymbols = 288;
constexpr int kDistSymbols = 32;
constexpr int kCodeLenSymbols = 19;

// Symbols 257..285. Deflate64 turns 285 into a 16-bit extra field on base 3.
constexpr std::array<std::uint16_t, 29> kLengthBase = {
    3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
// Extra bits per length symbol; base plus extra covers each range exactly, e.g. symbol 265: base
// 11, 1 bit, lengths 11..12; symbol 285: base 3, 16 bits, lengths 3..65538.
constexpr std::array<std::uint8_t, 29> kLengthExtra = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};

// All 32 distance codes are used; 30 and 31 reach into the upper half of the 64 KiB window.
constexpr std::array<std::uint16_t, kDistSymbols> kDistBase = {
    1,    2,    3,    4,    5,    7,     9,     13,    17,    25,    33,
    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025,  1537,
    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
// Extra bits per distance code, e.g. code 4: base 5, 1 bit, distances 5..6.
constexpr std::array<std::uint8_t, kDistSymbols> kDistExtra = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

// Order in which the 3-bit lengths of the code-length code appear in a dynamic block header.
constexpr std::array<std::uint8_t, kCodeLenSymbols> kCodeLenOrder = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// memcpy that tolerates empty (possibly null) ranges.
void copy_bytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  if (n != 0) std::memcpy(dst, src, n);
}

// Prefix shared by every error text the decoder produces.
std::string damaged(std::string_view reason) {
  return "invalid Deflate64 stream: " + std::string(reason);
}

// Huffman codes are packed most significant bit first into an LSB-first stream, so codes are
// reversed to match the reservoir; e.g. code 110 of length 3 becomes 011.
std::uint32_t reverse_bits(std::uint32_t code, int length) {
  std::uint32_t out = 0;
  for (int i = 0; i < length; ++i) {
    out = (out << 1) | (code & 1);
    code >>= 1;
  }
  return out;
}

// A decoded symbol, or how many bits are needed before one can be decided. sym < 0 with a length
// the caller already holds means no code matches: the stream is damaged.
struct Decoded {
  // Symbol value, or negative when no code matches.
  int sym;
  // Bits the code occupies, or bits needed before it can be decided.
  int length;
};

// Canonical Huffman code with a direct lookup on the first kFastBits bits; the rare longer codes
// are resolved by walking the per-length counts.
class HuffmanTable {
 public:
  // 10 bits gives a 1024-slot table; codes of 11..15 bits go through decode_long.
  static constexpr int kFastBits = 10;

  // Returns false only when the lengths over-subscribe the code space; incomplete codes are
  // accepted, and their unused slots stay invalid.
  bool build(std::span<const std::uint8_t> lengths) {
    m_count.fill(0);
    for (auto len : lengths) ++m_count[len];
    // Unused symbols (length 0) take no code space, so their count must not enter the checks
    // below.
    m_count[0] = 0;
    int left = 1;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
      // Doubles the free codes per extra bit and subtracts those used; e.g. two codes of length 1
      // leave 0, a third would make -1.
      left = (left << 1) - m_count[len];
      if (left < 0) return false;  // over-subscribed
    }

    std::array<std::uint16_t, kMaxCodeBits + 2> offset{};
    // offset[len] is where symbols of length len start in m_sorted, giving the order by length
    // then symbol value that decode_long walks.
    for (int len = 1; len <= kMaxCodeBits; ++len) offset[len + 1] = offset[len] + m_count[len];
    for (std::size_t sym = 0; sym < lengths.size(); ++sym)
      if (lengths[sym] != 0) m_sorted[offset[lengths[sym]]++] = static_cast<std::uint16_t>(sym);

    // Unassigned slots report kFastBits, so symbol() reads 10 bits before deciding that no code
    // matches.
    m_fast.fill(Entry{0, kFastBits, Entry::kInvalid});
    std::array<std::uint32_t, kMaxCodeBits + 1> next{};
    std::uint32_t code = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
      // First canonical code of each length, from the count of the previous length.
      code = (code + m_count[len - 1]) << 1;
      next[len] = code;
    }
    for (std::size_t sym = 0; sym < lengths.size(); ++sym) {
      int len = lengths[sym];
      if (len == 0) continue;
      std::uint32_t reversed = reverse_bits(next[len]++, len);
      if (len <= kFastBits) {
        // Fills each slot whose low `len` bits equal the reversed code; a length-8 code fills 4 of
        // the 1024 slots.
        for (std::uint32_t i = reversed; i < m_fast.size(); i += 1u << len)
          m_fast[i] = Entry{static_cast<std::uint16_t>(sym), static_cast<std::uint8_t>(len), Entry::kSymbol};
      } else {
        // A long code marks the slot of its first 10 bits; length 11 tells the caller only that at
        // least 11 bits are needed.
        m_fast[reversed & (m_fast.size() - 1)] = Entry{0, kFastBits + 1, Entry::kLong};
      }
    }
    return true;
  }

  // `bits` holds `available` valid bits, least significant first; bits above are zero.
  Decoded decode(std::uint64_t bits, int available) const {
    // Indexes by the low 10 bits; missing bits read as zero, and the returned length tells the
    // caller whether it had enough.
    const Entry& e = m_fast[bits & (m_fast.size() - 1)];
    if (e.kind == Entry::kSymbol) return {e.sym, e.length};
    if (e.kind == Entry::kInvalid) return {-1, e.length};
    return decode_long(bits, available);
  }

 private:
  struct Entry {
    enum Kind : std::uint8_t { kSymbol, kLong, kInvalid };
    std::uint16_t sym;
    std::uint8_t length;
    Kind kind;
  };

  // Canonical decode one bit at a time: at length len a code is valid when code - first <
  // count[len], and its symbol sits at index + code - first in m_sorted. Returns {-1, len} when
  // more bits are needed and {-1, 15} when no length matches.
  Decoded decode_long(std::uint64_t bits, int available) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
      if (len > available) return {-1, len};
      // Appends the next stream bit as the code's next, less significant bit.
      code |= static_cast<int>((bits >> (len - 1)) & 1);
      int n = m_count[len];
      if (code - first < n) return {m_sorted[index + code - first], len};
      index += n;
      first = (first + n) << 1;
      code <<= 1;
    }
    return {-1, kMaxCodeBits};
  }

  // Codes per length, from build.
  std::array<std::uint16_t, kMaxCodeBits + 1> m_count{};
  // Symbols ordered by code length, then by value.
  std::array<std::uint16_t, kLitLenSymbols> m_sorted{};
  // Fast lookup, indexed by the low kFastBits reservoir bits.
  std::array<Entry, 1u << kFastBits> m_fast{};
};

// Stage to resume at on the next call; each value has one handler in run().
enum class Mode {
  kBlockHeader,
  kStoredHeader,
  kStored,
  kTableSizes,
  kCodeLenLengths,
  kCodeLengths,
  kLiteralOrLength,
  kDistance,
  kCopy,
  kDone,
};

}  // namespace

struct Deflate64Decoder::State {
  // Bit reservoir, least significant bit first; bits above `bit_count` are always zero.
  std::uint64_t bits = 0;
  int bit_count = 0;

  Mode mode = Mode::kBlockHeader;
  // BFINAL of the current block; decides at its end whether decoding is done.
  bool final_block = false;
  // Once set, every later call returns it.
  std::string error;

  // Bytes of the current stored block not yet copied.
  std::uint32_t stored_left = 0;

  // Header counts of the current dynamic block; lengths_read is the progress through them, kept
  // across calls.
  int lit_count = 0, dist_count = 0, codelen_count = 0, lengths_read = 0;
  // Literal/length lengths followed by distance lengths, as the header stores them; its first 19
  // slots also hold the code-length code's lengths.
  std::array<std::uint8_t, kLitLenSymbols + kDistSymbols> lengths{};
  HuffmanTable codelen_table, lit_table, dist_table;

  // Bytes of the current match still to copy, kept when the output fills.
  std::uint32_t match_length = 0;
  std::uint32_t match_distance = 0;

  // The last 64 KiB written in earlier calls, as a ring; matches reach back into it.
  std::array<std::uint8_t, kWindowSize> window{};
  // Ring index where the next byte is written.
  std::size_t window_pos = 0;
  // Valid bytes in the ring, at most 64 KiB; bounds match distances.
  std::size_t window_fill = 0;

  // Per-call cursors.
  std::span<const std::uint8_t> in;
  // Bytes of `in` read into the reservoir or copied.
  std::size_t in_pos = 0;
  std::span<std::uint8_t> out;
  std::size_t out_pos = 0;

  enum class Stop { kContinue, kNeedInput, kOutputFull, kFinished, kError };

  void refill() {
    // Fast path: loads 8 bytes but advances only by the whole bytes that fit, e.g. bit_count 3: 7
    // bytes, 59 bits; bit_count 10: 6 bytes, 58 bits.
    if (in.size() - in_pos >= 8) {
      std::uint64_t word;
      std::memcpy(&word, in.data() + in_pos, sizeof word);
      if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
      bits |= word << bit_count;
      in_pos += static_cast<std::size_t>((63 - bit_count) >> 3);
      bit_count |= 56;
      // Clears the bits of the byte only partly taken, keeping bits above bit_count zero.
      bits &= (std::uint64_t{1} << bit_count) - 1;
      return;
    }
    // Near the end of input, one byte at a time, never beyond 64 bits.
    while (bit_count <= 56 && in_pos < in.size()) {
      bits |= std::uint64_t{in[in_pos++]} << bit_count;
      bit_count += 8;
    }
  }

  // True when n bits are buffered; refills only when short.
  bool have(int n) {
    if (bit_count < n) refill();
    return bit_count >= n;
  }

  std::uint32_t peek(int n) const { return static_cast<std::uint32_t>(bits & ((std::uint64_t{1} << n) - 1)); }

  void drop(int n) {
    bits >>= n;
    bit_count -= n;
  }

  std::uint32_t take(int n) {
    std::uint32_t v = peek(n);
    drop(n);
    return v;
  }

  Stop fail(std::string_view reason) {
    error = damaged(reason);
    return Stop::kError;
  }

  // Loops through the stage handlers until one returns a Stop other than kContinue.
  Stop run() {
    for (;;) {
      Stop stop;
      switch (mode) {
        case Mode::kBlockHeader: stop = block_header(); break;
        case Mode::kStoredHeader: stop = stored_header(); break;
        case Mode::kStored: stop = stored(); break;
        case Mode::kTableSizes: stop = table_sizes(); break;
        case Mode::kCodeLenLengths: stop = codelen_lengths(); break;
        case Mode::kCodeLengths: stop = code_lengths(); break;
        case Mode::kLiteralOrLength: stop = literal_or_length(); break;
        case Mode::kDistance: stop = distance(); break;
        case Mode::kCopy: stop = copy(); break;
        case Mode::kDone: return Stop::kFinished;
      }
      if (stop != Stop::kContinue) return stop;
    }
  }

  Stop end_of_block() {
    // After the final block every call returns kFinished without reading input.
    mode = final_block ? Mode::kDone : Mode::kBlockHeader;
    return Stop::kContinue;
  }

  Stop block_header() {
    if (!have(3)) return Stop::kNeedInput;
    final_block = take(1) != 0;
    switch (take(2)) {
      case 0:
        // Refills add whole bytes, so bit_count & 7 is exactly the unread bits of the current
        // byte.
        drop(bit_count & 7);  // stored data starts on a byte boundary
        mode = Mode::kStoredHeader;
        break;
      case 1:
        use_fixed_tables();
        mode = Mode::kLiteralOrLength;
        break;
      case 2: mode = Mode::kTableSizes; break;
      // Block type 3 is reserved.
      default: return fail("invalid block type");
    }
    return Stop::kContinue;
  }

  void use_fixed_tables() {
    std::array<std::uint8_t, kLitLenSymbols> lit{};
    // Fixed code lengths: 0..143 8 bits, 144..255 9, 256..279 7, 280..287 8, and all 32 distances
    // 5 bits.
    std::fill(lit.begin(), lit.begin() + 144, 8);
    std::fill(lit.begin() + 144, lit.begin() + 256, 9);
    std::fill(lit.begin() + 256, lit.begin() + 280, 7);
    std::fill(lit.begin() + 280, lit.end(), 8);
    std::array<std::uint8_t, kDistSymbols> dist{};
    dist.fill(5);
    // Both fixed codes are complete, so these builds always succeed.
    lit_table.build(lit);
    dist_table.build(dist);
  }

  Stop stored_header() {
    if (!have(32)) return Stop::kNeedInput;
    std::uint32_t len = take(16);
    std::uint32_t nlen = take(16);
    // LEN must be the ones' complement of NLEN, e.g. 0x0005 with 0xfffa.
    if ((len ^ nlen) != 0xFFFF) return fail("stored block length mismatch");
    stored_left = len;
    mode = Mode::kStored;
    return Stop::kContinue;
  }

  Stop stored() {
    // Whole bytes may still sit in the reservoir after the header.
    while (stored_left > 0 && bit_count >= 8) {
      if (out_pos == out.size()) return Stop::kOutputFull;
      out[out_pos++] = static_cast<std::uint8_t>(take(8));
      --stored_left;
    }
    // Copies straight from input to output, bounded by the block, the input and the room left.
    std::size_t n = std::min({static_cast<std::size_t>(stored_left), in.size() - in_pos, out.size() - out_pos});
    copy_bytes(out.data() + out_pos, in.data() + in_pos, n);
    in_pos += n;
    out_pos += n;
    stored_left -= static_cast<std::uint32_t>(n);
    if (stored_left == 0) return end_of_block();
    // Unfinished block: stopped by whichever buffer ran out.
    return out_pos == out.size() ? Stop::kOutputFull : Stop::kNeedInput;
  }

  Stop table_sizes() {
    if (!have(14)) return Stop::kNeedInput;
    // HLIT: 257..288 literal/length codes.
    lit_count = static_cast<int>(take(5)) + 257;
    // HDIST: 1..32 distance codes, all usable in Deflate64.
    dist_count = static_cast<int>(take(5)) + 1;
    // HCLEN: 4..19 code-length code lengths, in kCodeLenOrder.
    codelen_count = static_cast<int>(take(4)) + 4;
    // Above 286 the count would cover symbols that never decode to a valid length.
    if (lit_count > 286) return fail("bad code lengths (too many length codes)");
    lengths_read = 0;
    lengths.fill(0);
    mode = Mode::kCodeLenLengths;
    return Stop::kContinue;
  }

  Stop codelen_lengths() {
    while (lengths_read < codelen_count) {
      if (!have(3)) return Stop::kNeedInput;
      lengths[kCodeLenOrder[lengths_read++]] = static_cast<std::uint8_t>(take(3));
    }
    // Only the first 19 slots hold the code-length code; the rest are zero.
    if (!codelen_table.build(std::span(lengths).first(kCodeLenSymbols)))
      return fail("bad code lengths (code length code)");
    // The array is reused for the literal and distance lengths.
    lengths.fill(0);
    lengths_read = 0;
    mode = Mode::kCodeLengths;
    return Stop::kContinue;
  }

  // Decodes one symbol and its extra bits together, so a stall never leaves half a symbol.
  std::optional<Decoded> symbol(const HuffmanTable& table) {
    for (;;) {
      // Refills until the code's length is buffered; nullopt when input runs out first, with
      // nothing dropped, so the next call decodes the same symbol again.
      Decoded d = table.decode(bits, bit_count);
      if (d.length <= bit_count) return d;
      int before = bit_count;
      refill();
      if (bit_count == before) return std::nullopt;
    }
  }

  Stop code_lengths() {
    const int total = lit_count + dist_count;
    while (lengths_read < total) {
      auto d = symbol(codelen_table);
      if (!d) return Stop::kNeedInput;
      if (d->sym < 0) return fail("invalid code (code lengths)");
      if (d->sym < 16) {
        drop(d->length);
        lengths[lengths_read++] = static_cast<std::uint8_t>(d->sym);
        continue;
      }
      // Symbol 16 repeats the previous length 3..6 times (2 bits), 17 writes 3..10 zeros (3 bits),
      // 18 writes 11..138 zeros (7 bits); e.g. 18 with extra 127 gives 138.
      static constexpr std::array<int, 3> kExtra = {2, 3, 7};
      static constexpr std::array<int, 3> kBase = {3, 3, 11};
      int extra = kExtra[d->sym - 16];
      // Checked before dropping, so a stall leaves the symbol and its extra bits unread.
      if (!have(d->length + extra)) return Stop::kNeedInput;
      drop(d->length);
      int repeat = kBase[d->sym - 16] + static_cast<int>(take(extra));
      std::uint8_t value = 0;
      if (d->sym == 16) {
        if (lengths_read == 0) return fail("bad code lengths (repeat with no previous length)");
        value = lengths[lengths_read - 1];
      }
      // A repeat may cross from literal to distance lengths but not past both.
      if (lengths_read + repeat > total) return fail("bad code lengths (repeat past the end)");
      std::fill_n(lengths.begin() + lengths_read, repeat, value);
      lengths_read += repeat;
    }
    // Without a code for symbol 256 the block could never end.
    if (lengths[256] == 0) return fail("bad code lengths (no end-of-block code)");
    auto lit = std::span(lengths).first(static_cast<std::size_t>(lit_count));
    auto dist = std::span(lengths).subspan(static_cast<std::size_t>(lit_count), static_cast<std::size_t>(dist_count));
    if (!lit_table.build(lit)) return fail("bad code lengths (literal/length code)");
    if (!dist_table.build(dist)) return fail("bad code lengths (distance code)");
    mode = Mode::kLiteralOrLength;
    return Stop::kContinue;
  }

  Stop literal_or_length() {
    for (;;) {
      if (out_pos == out.size()) return Stop::kOutputFull;
      // Tops up the reservoir so a code and its extra bits are usually buffered already.
      if (bit_count < 32) refill();
      auto d = symbol(lit_table);
      if (!d) return Stop::kNeedInput;
      if (d->sym < 256) {
        if (d->sym < 0) return fail("invalid code (literal/length)");
        drop(d->length);
        out[out_pos++] = static_cast<std::uint8_t>(d->sym);
        continue;
      }
      if (d->sym == 256) {
        drop(d->length);
        return end_of_block();
      }
      // Symbols 286 and 287 can be decoded from the fixed code but have no length.
      if (d->sym > 285) return fail("invalid code (length symbol " + std::to_string(d->sym) + ")");
      int index = d->sym - 257;
      int extra = kLengthExtra[index];
      if (!have(d->length + extra)) return Stop::kNeedInput;
      drop(d->length);
      // E.g. symbol 285 with extra 0xffff gives 65538.
      match_length = kLengthBase[index] + take(extra);
      // Set before calling distance(), so a stall there resumes at the distance with match_length
      // kept.
      mode = Mode::kDistance;
      Stop stop = distance();
      // Keeps decoding literals here only when the whole match was copied.
      if (stop != Stop::kContinue || mode != Mode::kLiteralOrLength) return stop;
    }
  }

  Stop distance() {
    if (bit_count < 32) refill();
    auto d = symbol(dist_table);
    if (!d) return Stop::kNeedInput;
    if (d->sym < 0) return fail("invalid code (distance)");
    int extra = kDistExtra[d->sym];
    if (!have(d->length + extra)) return Stop::kNeedInput;
    drop(d->length);
    match_distance = kDistBase[d->sym] + take(extra);
    // A distance may reach back through this call's output and the ring, e.g. 100 bytes written so
    // far and 40 in the ring allow up to 140.
    if (match_distance > window_fill + out_pos) return fail("distance too far back");
    mode = Mode::kCopy;
    return copy();
  }

  Stop copy() {
    // Copies what fits; the rest stays in match_length for the next call.
    std::size_t n = std::min<std::size_t>(match_length, out.size() - out_pos);
    match_length -= static_cast<std::uint32_t>(n);
    copy_match(n, match_distance);
    if (match_length > 0) return Stop::kOutputFull;
    mode = Mode::kLiteralOrLength;
    return Stop::kContinue;
  }

  void copy_match(std::size_t n, std::size_t dist) {
    std::uint8_t* dst = out.data() + out_pos;
    out_pos += n;
    // The match starts before this call's output, in the ring.
    if (dist > out_pos - n) {
      // The source starts in earlier calls' output.
      std::size_t back = dist - (out_pos - n);
      std::size_t from_window = std::min(n, back);
      // E.g. window_pos 100 and back 20 start at ring index 80; a start near the ring's end wraps
      // into the second copy.
      std::size_t start = (window_pos + kWindowSize - back) % kWindowSize;
      std::size_t first = std::min(from_window, kWindowSize - start);
      copy_bytes(dst, window.data() + start, first);
      copy_bytes(dst + first, window.data(), from_window - first);
      dst += from_window;
      n -= from_window;
    }
    if (n == 0) return;
    // No overlap between source and destination, so one copy suffices.
    if (dist >= n) {
      copy_bytes(dst, dst - dist, n);
      return;
    }
    // Overlapping match: the pattern repeats with period `dist`, so each pass may copy twice as much.
    while (n > 0) {
      // Each chunk is at most `dist` bytes, so source and destination never overlap; e.g. dist 1,
      // n 8 copies 1, 2, 4, then 1 byte.
      std::size_t chunk = std::min(n, dist);
      copy_bytes(dst, dst - dist, chunk);
      dst += chunk;
      n -= chunk;
      dist += chunk;
    }
  }

  void remember_output() {
    std::span<const std::uint8_t> produced = out.first(out_pos);
    // Only the last 64 KiB can be referred to, so earlier output is skipped.
    if (produced.size() >= kWindowSize) produced = produced.last(kWindowSize);
    std::size_t first = std::min(produced.size(), kWindowSize - window_pos);
    copy_bytes(window.data() + window_pos, produced.data(), first);
    copy_bytes(window.data(), produced.data() + first, produced.size() - first);
    window_pos = (window_pos + produced.size()) % kWindowSize;
    // Fill saturates at 64 KiB, after which the ring is always full.
    window_fill = std::min(kWindowSize, window_fill + produced.size());
  }

  // Whole bytes read ahead into the reservoir but not needed yet go back to the caller.
  void return_unused_bytes() {
    // Only bytes from this call's input can be given back; older ones are no longer the caller's.
    std::size_t spare = std::min(static_cast<std::size_t>(bit_count >> 3), in_pos);
    in_pos -= spare;
    bit_count -= static_cast<int>(spare * 8);
    // Restores the rule that bits above bit_count are zero.
    bits &= (std::uint64_t{1} << bit_count) - 1;
  }
};

// State lives on the heap with its 64 KiB ring and tables; moving the decoder moves only the
// pointer.
Deflate64Decoder::Deflate64Decoder() : m_state(std::make_unique<State>()) {}
Deflate64Decoder::~Deflate64Decoder() = default;
Deflate64Decoder::Deflate64Decoder(Deflate64Decoder&&) noexcept = default;
Deflate64Decoder& Deflate64Decoder::operator=(Deflate64Decoder&&) noexcept = default;

std::expected<Deflate64Decoder::Step, std::string> Deflate64Decoder::decode(std::span<const std::uint8_t> in,
                                                                             std::span<std::uint8_t> out) {
  if (!m_state) return std::unexpected(damaged("decoder was moved from"));
  State& s = *m_state;
  // Errors are sticky: a damaged stream fails on every later call.
  if (!s.error.empty()) return std::unexpected(s.error);
  // Cursors point at this call's buffers only; everything else in State carries over.
  s.in = in;
  s.in_pos = 0;
  s.out = out;
  s.out_pos = 0;

  State::Stop stop = s.run();
  // Runs before the error check, so the ring holds every byte written this call.
  s.remember_output();
  if (stop == State::Stop::kError) return std::unexpected(s.error);
  // When stalled on input every buffered bit belongs to the item being decoded, so keep them.
  if (stop != State::Stop::kNeedInput) s.return_unused_bytes();
  // in_pos is taken after bytes are given back, so `consumed` excludes them.
  Step step{s.in_pos, s.out_pos, stop == State::Stop::kFinished};
  // Drops the references to the caller's buffers, which may not outlive the call.
  s.in = {};
  s.out = {};
  return step;
}

}  // namespace orbelune::zip
