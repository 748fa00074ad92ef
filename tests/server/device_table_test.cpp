/*
 * Exercises the compact storage of device ids and the table that maps each id to a handle and a
 * name. One list of ids feeds two tests: the first packs and unpacks every entry, the second adds
 * them all to one table along with near twins. Further tests force many ids onto one probe chain
 * and switch names between short and long. Throughout, an id must come back byte for byte and keep
 * its handle however the table grows.
 */
#include "server/device_table.h"

#include <gtest/gtest.h>

#include <map>

#include "server/device_id.h"

namespace rankd {
namespace {

// Reserves the upper bound for this length, packs into it, then trims to the size that pack
// returns.
std::string packed(std::string_view id) {
  std::string out(device_id::packedBound(id.size()), '\0');
  out.resize(device_id::pack(id, out.data()));
  return out;
}

// The id is a std::string because one case contains a NUL, which a C string would cut short.
struct IdCase {
  const char* what;
  std::string id;
  // Size of the packed form.
  std::size_t size;
};

// The sizes follow from the shape. A UUID in one case has 32 hex digits, so 16 bytes plus 1 gives
// 17; in mixed case it stays raw, 36 + 1 = 37. An even hex run takes half its length plus 2, so 16
// digits give 10, up to 510 digits (257). Other ids take their length plus 1 up to 239 bytes and
// plus 3 from 240 on, which is why 512 hex digits need 515.
const std::vector<IdCase> kIds = {
    {"UUID, lower case", "0f8e3c1a-9b2d-4e5f-8a7b-6c5d4e3f2a1b", 17},
    {"UUID, upper case (iOS)", "0F8E3C1A-9B2D-4E5F-8A7B-6C5D4E3F2A1B", 17},
    {"UUID of digits only", "01234567-8901-2345-6789-012345678901", 17},
    {"UUID of mixed case", "0f8e3c1a-9B2D-4e5f-8a7b-6c5d4e3f2a1b", 37},
    {"UUID-long with a hyphen astray", "0f8e3c1a9-b2d-4e5f-8a7b-6c5d4e3f2a1b", 37},
    {"UUID-long with a letter past f", "0f8e3c1a-9b2d-4e5f-8a7b-6c5d4e3f2a1g", 37},
    {"Android id, 16 hex digits", "9774d56d682e549c", 10},
    {"even hex run, upper case", "9774D56D682E549C", 10},
    {"odd hex run", "9774d56d682e549", 16},
    {"hex run with leading zeros", "000000ab", 6},
    {"short hex run", "ab", 3},
    {"one byte", "x", 2},
    {"empty", "", 1},
    {"UTF-8", "\xc3\xa9t\xc3\xa9-\xe5\xb0\x8f", 10},
    {"bytes that look like tags", "\xf0\xf1\xf2\xf3\xf4\xff", 7},
    {"a NUL inside", std::string("a\0b", 3), 4},
    {"the longest short form", std::string(239, 'z'), 240},
    {"the shortest long form", std::string(240, 'z'), 243},
    {"the longest id the service accepts", std::string(128, 'q'), 129},
    {"the longest hex run packed", std::string(510, 'a'), 257},
    {"a hex run too long to pack", std::string(512, 'a'), 515},
    {"the longest id stored", std::string(device_id::kMaxLength, 'w'), device_id::kMaxLength + 3},
};

TEST(DeviceId, PacksAndUnpacksEveryShapeOfId) {
  for (const IdCase& c : kIds) {
    SCOPED_TRACE(c.what);
    std::string p = packed(c.id);
    EXPECT_EQ(p.size(), c.size);
    auto bytes = reinterpret_cast<const unsigned char*>(p.data());
    // packedSize gets only a pointer, so the packed bytes must tell their own length.
    EXPECT_EQ(device_id::packedSize(bytes), p.size());
    EXPECT_EQ(device_id::unpack(bytes), c.id);
  }
}

TEST(DeviceTable, FindsEveryIdAndTellsApartIdsThatPackAlike) {
  DeviceTable table;
  std::map<std::string, DeviceTable::Device> handles;
  for (const IdCase& c : kIds) handles[c.id] = table.add(c.id);
  // Ids that differ only in case, or in being a hex run rather than raw text, are different devices.
  for (const std::string& id : {std::string("9774D56D682E549c"), std::string("0F8E3C1A-9B2D-4E5F-8A7B-6C5D4E3F2A1b"),
                                std::string("ab "), std::string("AB")}) {
    handles[id] = table.add(id);
  }
  // The map holds one entry per distinct id, so equal sizes mean that no two ids were merged.
  EXPECT_EQ(table.size(), handles.size()) << "every id got a handle of its own";
  for (const auto& [id, handle] : handles) {
    EXPECT_EQ(table.find(id), handle) << id.substr(0, 40);
    EXPECT_EQ(table.add(id), handle) << "adding a known id gives its handle";
  }
  EXPECT_EQ(table.size(), handles.size());
  // Differs from the first UUID in the list only in its last digit.
  EXPECT_FALSE(table.find("0f8e3c1a-9b2d-4e5f-8a7b-6c5d4e3f2a1c"));
  // One byte past the limit, find simply reports nothing while add throws.
  EXPECT_FALSE(table.find(std::string(device_id::kMaxLength + 1, 'w')));
  EXPECT_THROW(table.add(std::string(device_id::kMaxLength + 1, 'w')), std::length_error);
}

// Ids whose hashes share their low bits start probing at one slot: the chain must hold all of them,
// including through the growth of the index, and a missing id on the same chain must not be found.
// (Found here with the table's own key, which a client never sees.)
TEST(DeviceTable, IdsThatCollideInTheIndex) {
  // Selects hashes whose low six bits are zero, about one id in 64, so finding the 41 needed takes
  // roughly 2600 tries.
  constexpr std::size_t kMask = 63;
  DeviceTable table;
  std::vector<std::string> colliding;
  std::string missing;
  for (std::uint32_t i = 0; colliding.size() < 40 || missing.empty(); ++i) {
    std::string id = "collide-" + std::to_string(i);
    // The table hashes the packed form, so the id has to be packed first.
    if ((table.hashPacked(packed(id)) & kMask) != 0) continue;
    if (colliding.size() < 40) {
      colliding.push_back(id);
    } else {
      // The first match after the 40 is kept aside and never added; finding it ends the loop.
      missing = id;
    }
  }
  std::vector<DeviceTable::Device> handles;
  for (const std::string& id : colliding) handles.push_back(table.add(id));
  for (std::size_t i = 0; i < colliding.size(); ++i) EXPECT_EQ(table.find(colliding[i]), handles[i]) << colliding[i];
  EXPECT_FALSE(table.find(missing));
  // Enough entries to make the index grow; the same lookups are then repeated against the handles
  // given before.
  for (int i = 0; i < 5000; ++i) table.add("filler-" + std::to_string(i));
  for (std::size_t i = 0; i < colliding.size(); ++i) EXPECT_EQ(table.find(colliding[i]), handles[i]) << colliding[i];
  EXPECT_FALSE(table.find(missing));
  EXPECT_EQ(table.size(), colliding.size() + 5000);
}

TEST(DeviceTable, NamesUpToTwelveBytesAndLonger) {
  DeviceTable table;
  DeviceTable::Device a = table.add("a");
  DeviceTable::Device b = table.add("b");
  EXPECT_EQ(table.name(a), "");
  // Sizes sit on both sides of the 12-byte limit, and each name replaces the previous one on the
  // same device, so short and long forms follow each other. The fifth is 13 bytes and ends inside
  // a character, so names are plain bytes. Literals are split where a hex escape would otherwise
  // swallow the letter a after it.
  const std::vector<std::string> names{"ana",
                                       "twelve_bytes",
                                       "\xc3\xb1" "and\xc3\xba" "\xc3\xb1" "and",  // 12 bytes of UTF-8
                                       "thirteen_byte",
                                       "\xe5\xb0\x8f\xe6\x98\x8e\xe5\xb0\x8f\xe6\x98\x8e\xe5",
                                       std::string("nul\0inside", 10),
                                       "",
                                       std::string(300, 'L')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    table.setName(a, name);
    EXPECT_EQ(table.name(a), name);
    EXPECT_EQ(table.name(b), "") << "another device's name is untouched";
  }
  // Device a still has its 300-byte name here; replacing that with a short one must not disturb
  // b's long name.
  table.setName(b, "long name here");
  table.setName(a, "short");
  EXPECT_EQ(table.name(b), "long name here");
  EXPECT_EQ(table.name(a), "short");
}

}  // namespace
}  // namespace rankd
