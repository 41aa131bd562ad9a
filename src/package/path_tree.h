#pragma once
// The files and folders that a set of relative paths name, each kept once as its folder's number
// and its own name, so that memory and time follow the names' total length however deep they go.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbelune {

class PathTree {
 public:
  static constexpr std::uint32_t kTop = 0;  // the folder that the paths start from

  struct Found {
    std::uint32_t number;
    bool added;  // first seen now
  };

  PathTree();

  // The item `name` of the folder numbered `parent`, found or added; only before drop_index.
  // Nothing once 2^32 - 1 items or 4 GiB of names are held, far past any archive read in memory.
  std::optional<Found> find_or_add(std::uint32_t parent, std::string_view name);

  // Room for `count` more items and `name_bytes` more bytes of names at once, which spares copying
  // them as they grow.
  void reserve(std::size_t count, std::size_t name_bytes) {
    m_items.reserve(m_items.size() + count);
    m_names.reserve(m_names.size() + name_bytes);
  }

  // Ends the finding and frees what it takes, names included; the items' numbers, parents and
  // name sizes stay.
  void drop_index();

  std::uint32_t parent(std::uint32_t number) const { return m_items[number].parent; }
  std::size_t name_size(std::uint32_t number) const { return m_items[number].name_size; }

  // How many items are held, the top included.
  std::size_t size() const { return m_items.size(); }

 private:
  struct Item {
    std::uint32_t parent;
    std::uint32_t name_offset;  // in m_names
    std::uint32_t name_size;
  };

  std::string_view name_of(const Item& item) const;
  std::size_t slot_of(std::uint32_t parent, std::string_view name) const;
  void grow();

  std::vector<Item> m_items;
  std::string m_names;  // every item's name, one after another
  std::vector<std::uint32_t> m_slots;  // open addressing over m_items, probed in order
  std::size_t m_mask = 0;
};

}  // namespace orbelune
