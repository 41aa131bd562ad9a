#include "package/path_tree.h"

#include <functional>
#include <limits>

namespace orbelune {
namespace {

constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15;  // odd, with well mixed bits
constexpr std::size_t kFirstSlots = 64;

}  // namespace

PathTree::PathTree() : m_items{{kTop, 0, 0}}, m_slots(kFirstSlots, kEmpty), m_mask(kFirstSlots - 1) {}

std::string_view PathTree::name_of(const Item& item) const {
  return std::string_view(m_names).substr(item.name_offset, item.name_size);
}

std::size_t PathTree::slot_of(std::uint32_t parent, std::string_view name) const {
  // Names repeat across folders ("a/a/a/…"), so the parent's number takes part in the spread.
  const std::uint64_t key = std::hash<std::string_view>{}(name) + parent * kSpread;
  return static_cast<std::size_t>((key * kSpread) >> 32) & m_mask;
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
