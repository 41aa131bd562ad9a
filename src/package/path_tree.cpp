#include "package/path_tree.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

namespace orbelune {
namespace {

constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15;  // odd, with well mixed bits
constexpr std::size_t kFirstSlots = 64;

// Names come from the package, so their hash must be one that no package can be made to collide
// (the library's string hash has collisions that hold for any seed, which would make every lookup
// walk all the names): a polynomial over the prime 2^61 - 1, in 7-byte digits, at a point drawn
// once per process. Two different keys of n bytes then share a hash with a chance of at most
// about n / 2^63, whatever they are.
constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
__extension__ using Wide = unsigned __int128;  // a compiler extension, as -Wpedantic would say

std::uint64_t multiply_mod(std::uint64_t a, std::uint64_t b) {
  const Wide product = static_cast<Wide>(a) * b;
  const std::uint64_t folded = static_cast<std::uint64_t>(product & kPrime) + static_cast<std::uint64_t>(product >> 61);
  return folded >= kPrime ? folded - kPrime : folded;
}

std::uint64_t add_mod(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;  // both below 2^61: no overflow
  return sum >= kPrime ? sum - kPrime : sum;
}

std::uint64_t hash_point() {
  static const std::uint64_t point = [] {
    std::random_device device;
    const std::uint64_t drawn = std::uint64_t{device()} << 32 | device();
    return drawn % (kPrime - 2) + 2;
  }();
  return point;
}

// The parent's number leads, so keys of different lengths are polynomials of different degrees;
// the name's length ends it, which tells apart names that differ only by trailing NUL bytes.
std::uint64_t key_hash(std::uint32_t parent, std::string_view name) {
  const std::uint64_t point = hash_point();
  std::uint64_t hash = std::uint64_t{parent} + 1;
  for (std::size_t at = 0; at < name.size(); at += 7) {
    std::uint64_t digit = 0;
    std::memcpy(&digit, name.data() + at, std::min<std::size_t>(7, name.size() - at));
    hash = add_mod(multiply_mod(hash, point), digit);
  }
  return add_mod(multiply_mod(hash, point), name.size());
}

}  // namespace

PathTree::PathTree() : m_items{{kTop, 0, 0}}, m_slots(kFirstSlots, kEmpty), m_mask(kFirstSlots - 1) {}

std::string_view PathTree::name_of(const Item& item) const {
  return std::string_view(m_names).substr(item.name_offset, item.name_size);
}

std::size_t PathTree::slot_of(std::uint32_t parent, std::string_view name) const {
  return static_cast<std::size_t>((key_hash(parent, name) * kSpread) >> 32) & m_mask;
}

std::optional<PathTree::Found> PathTree::find_or_add(std::uint32_t parent, std::string_view name) {
  std::size_t slot = slot_of(parent, name);
  for (; m_slots[slot] != kEmpty; slot = (slot + 1) & m_mask) {
    const Item& item = m_items[m_slots[slot]];
    if (item.parent == parent && name_of(item) == name) return Found{m_slots[slot], false};
  }
  if (m_items.size() >= kEmpty || name.size() > kEmpty - m_names.size()) return std::nullopt;
  const auto number = static_cast<std::uint32_t>(m_items.size());
  m_items.push_back({parent, static_cast<std::uint32_t>(m_names.size()), static_cast<std::uint32_t>(name.size())});
  m_names.append(name);
  m_slots[slot] = number;
  // At most three quarters full keeps the probes short.
  if (m_items.size() * 4 > m_slots.size() * 3) grow();
  return Found{number, true};
}

void PathTree::grow() {
  m_slots.assign(m_slots.size() * 2, kEmpty);
  m_mask = m_slots.size() - 1;
  for (std::uint32_t number = 1; number < m_items.size(); ++number) {
    const Item& item = m_items[number];
    std::size_t slot = slot_of(item.parent, name_of(item));
    while (m_slots[slot] != kEmpty) slot = (slot + 1) & m_mask;
    m_slots[slot] = number;
  }
}

void PathTree::drop_index() {
  // Swapped with empty ones: clearing alone would keep their room.
  std::vector<std::uint32_t>().swap(m_slots);
  std::string().swap(m_names);
}

}  // namespace orbelune
