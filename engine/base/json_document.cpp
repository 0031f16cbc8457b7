#include "engine/base/json_document.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

[[noreturn]] void throwTooDeep() {
  throw FormatError(fmt::format("JSON nested deeper than {} levels", maxJsonNesting));
}

// `value` itself when it is a scalar, else an empty array or object of its kind.
Json shell(const Json& value) {
  if (value.is_array()) return Json::array();
  if (value.is_object()) return Json::object();
  return value;
}

using Members = std::vector<std::pair<std::string, Json>>;

// Where each key of a large object is, so that a repeated key is found in constant time: open
// addressing over a power-of-two table, probed linearly, of member positions with their keys'
// hashes; keys are compared in the members themselves. Flat, so that the index of a large
// object stays in few cache lines.
class MemberIndex {
 public:
  // The position of the member under `key`; else the end of `members`, recorded for `key`,
  // where the caller then adds it. Every member before the end must have been recorded.
  std::size_t findOrRecord(const Members& members, const std::string& key) {
    if ((members.size() + 1) * 2 > slots_.size()) rebuild(members);
    const std::size_t hash = std::hash<std::string>{}(key);
    for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
      Slot& slot = slots_[at];
      if (slot.positionPlusOne == 0) {
        slot = Slot::of(hash, members.size());
        return members.size();
      }
      if (slot.hash == static_cast<std::uint32_t>(hash) && members[slot.positionPlusOne - 1].first == key) {
        return slot.positionPlusOne - 1;
      }
    }
  }

 private:
  // Half the size of two words: no text an object could come from holds 2^32 members.
  struct Slot {
    static Slot of(std::size_t hash, std::size_t position) {
      return {static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(position + 1)};
    }
    std::uint32_t hash = 0;
    // 0 for a free slot.
    std::uint32_t positionPlusOne = 0;
  };

  std::size_t mask() const { return slots_.size() - 1; }

  // A table at least four times the members, holding every member.
  void rebuild(const Members& members) {
    std::size_t size = 64;
    while (size < members.size() * 4) size *= 2;
    slots_.assign(size, Slot{});
    for (std::size_t position = 0; position < members.size(); ++position) {
      const std::size_t hash = std::hash<std::string>{}(members[position].first);
      std::size_t at = hash & mask();
      while (slots_[at].positionPlusOne != 0) at = (at + 1) & mask();
      slots_[at] = Slot::of(hash, position);
    }
  }

  std::vector<Slot> slots_;
};

// An array or object whose end the reader has not reached yet. Members gather under keys that
// can move and become the ordered object only at its end: an ordered object's keys are const,
// so growing one copies every value already in it.
class OpenContainer {
 public:
  explicit OpenContainer(bool object) : object_(object) {}

  void setKey(std::string key) { key_ = std::move(key); }

  // A member under the last key set replaces the one already under that key in its place,
  // as the library's own reader does.
  void add(Json value) {
    if (!object_) {
      elements_.push_back(std::move(value));
      return;
    }
    const std::size_t position = positionFor(key_);
    if (position < members_.size()) {
      members_[position].second = std::move(value);
    } else {
      members_.emplace_back(std::move(key_), std::move(value));
    }
  }

  Json close() && {
    if (!object_) return Json(std::move(elements_));
    return Json(Json::object_t(std::make_move_iterator(members_.begin()), std::make_move_iterator(members_.end())));
  }

 private:
  // Below this many members a scan finds a key faster than an index would.
  static constexpr std::size_t membersScanned = 16;

  // The place of the member already under `key`, else the end, where it will go.
  std::size_t positionFor(const std::string& key) {
    if (members_.size() < membersScanned) {
      const auto found =
          std::find_if(members_.begin(), members_.end(), [&](const auto& member) { return member.first == key; });
      return static_cast<std::size_t>(found - members_.begin());
    }
    return index_.findOrRecord(members_, key);
  }

  bool object_;
  Json::array_t elements_;
  Members members_;
  MemberIndex index_;
  std::string key_;
};

// Builds the document from the parser's events in time linear in its size, and enforces the
// nesting limit as each array or object opens.
class DocumentBuilder {
 public:
  Json document() && { return std::move(document_); }

  bool null() { return add(Json()); }
  bool boolean(bool value) { return add(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return add(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return add(Json(value)); }
  bool number_float(Json::number_float_t value, const std::string&) { return add(Json(value)); }
  bool string(std::string& value) { return add(Json(std::move(value))); }
  bool binary(Json::binary_t& value) { return add(Json::binary(std::move(value))); }
  bool start_object(std::size_t) { return open(true); }
  bool key(std::string& key) {
    open_.back().setKey(std::move(key));
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(false); }
  bool end_array() { return close(); }

  // The parser reports malformed text as a parse_error and a literal no double holds (1e999)
  // as an out_of_range.
  template <typename Error>
  bool parse_error(std::size_t, const std::string&, const Error& error) {
    if constexpr (std::is_same_v<Error, Json::parse_error>) {
      throw FormatError("Invalid JSON at byte " + std::to_string(error.byte));
    } else {
      static_assert(std::is_same_v<Error, Json::out_of_range>);
      throw FormatError("JSON number out of range");
    }
  }

 private:
  bool add(Json value) {
    if (open_.empty()) {
      document_ = std::move(value);
    } else {
      open_.back().add(std::move(value));
    }
    return true;
  }

  bool open(bool object) {
    if (open_.size() >= maxJsonNesting) throwTooDeep();
    open_.emplace_back(object);
    return true;
  }

  bool close() {
    Json closed = std::move(open_.back()).close();
    open_.pop_back();
    return add(std::move(closed));
  }

  std::vector<OpenContainer> open_;
  Json document_;
};

}  // namespace

Json parseJsonDocument(std::string_view text) {
  DocumentBuilder builder;
  Json::sax_parse(text, &builder);
  return std::move(builder).document();
}

std::size_t jsonNesting(const Json& value) {
  std::size_t deepest = 0;
  std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 1}};
  while (!pending.empty()) {
    const auto [node, level] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    deepest = std::max(deepest, level);
    for (const Json& child : *node) pending.emplace_back(&child, level + 1);
  }
  return deepest;
}

void requireJsonNestingWithinLimit(const Json& value) {
  if (jsonNesting(value) > maxJsonNesting) throwTooDeep();
}

Json cutJsonNesting(const Json& value) {
  struct Pending {
    const Json* source;
    Json* copy;
    std::size_t level;
  };
  Json result = shell(value);
  std::vector<Pending> pending{{&value, &result, 1}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    if (!next.source->is_structured()) continue;
    const bool childrenFit = next.level < maxJsonNesting;
    for (auto child = next.source->begin(); child != next.source->end(); ++child) {
      Json kept = childrenFit || !child->is_structured() ? shell(*child) : Json();
      if (next.copy->is_object()) {
        (*next.copy)[child.key()] = std::move(kept);
      } else {
        next.copy->push_back(std::move(kept));
      }
    }
    // Only now that every child is in place do pointers to them stay valid.
    auto copied = next.copy->begin();
    for (auto child = next.source->begin(); child != next.source->end(); ++child, ++copied) {
      if (copied->is_structured()) pending.push_back({&*child, &*copied, next.level + 1});
    }
  }
  return result;
}

}  // namespace kestrova::engine
