/*
 * Checks two containers of the rules code. LocationEntryList must hand back each entry exactly as
 * it was added, both by iteration and by position, and its copies must be independent. IndexedList
 * must find a name's first position, including after it has grown a great deal.
 */
#include "rules/location_entry_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/indexed_list.h"

namespace rules {
namespace {

LocationEntry Entry(int32_t kind, std::u16string name, std::u16string group,
                    uint32_t rangeStart = 0, uint32_t rangeEnd = 0) {
  LocationEntry entry;
  entry.Kind = kind;
  entry.Name = std::move(name);
  entry.RangeStart = rangeStart;
  entry.RangeEnd = rangeEnd;
  entry.Group = std::move(group);
  return entry;
}

void ExpectSameEntries(const LocationEntryList& list, const std::vector<LocationEntry>& expected) {
  // ASSERT leaves this helper when the sizes differ, so the loop never reads past the end of the
  // expected entries.
  ASSERT_EQ(list.size(), expected.size());
  size_t position = 0;
  for (const LocationEntry& entry : list) {
    SCOPED_TRACE(position);
    const LocationEntry& want = expected[position];
    EXPECT_EQ(entry.Kind, want.Kind);
    EXPECT_EQ(entry.Name, want.Name);
    EXPECT_EQ(entry.RangeStart, want.RangeStart);
    EXPECT_EQ(entry.RangeEnd, want.RangeEnd);
    EXPECT_EQ(entry.Group, want.Group);
    // Access by position is a second way into the list and has to agree with iteration.
    EXPECT_EQ(list[position].Name, want.Name);
    ++position;
  }
  EXPECT_EQ(position, expected.size());
}

TEST(LocationEntryListTest, HandsBackEveryEntryAsAdded) {
  // Covers a group shared by several entries, empty names and groups, a name longer than 65,535
  // units, a negative kind and a non-ASCII letter. None of them may be shortened or normalized.
  const std::vector<LocationEntry> added = {
      Entry(LocationEntry::kDomain, u"bank.example", u"bank.example"),
      Entry(LocationEntry::kHostname, u"www.bank.example", u"bank.example"),
      Entry(LocationEntry::kUrl, u"", u""),
      Entry(LocationEntry::kNetwork, u"", u"bank.example", 0x0A000000, 0x0AFFFFFF),
      Entry(LocationEntry::kDomain, std::u16string(70000, u'x'), u"Other"),
      Entry(-7, u"caf\u00E9.example", u""),
  };
  LocationEntryList list;
  EXPECT_TRUE(list.empty());
  for (const LocationEntry& entry : added) list.push_back(entry);
  ExpectSameEntries(list, added);

  // A copy is a value of its own.
  LocationEntryList copy = list;
  // Entry 2 had an empty group. Changing it in the copy must not show in the original, which is
  // compared again below.
  copy.SetGroup(2, u"Later");
  copy.push_back(Entry(LocationEntry::kDomain, u"more.example", u"Later"));
  ExpectSameEntries(list, added);
  std::vector<LocationEntry> changed = added;
  changed[2].Group = u"Later";
  changed.push_back(Entry(LocationEntry::kDomain, u"more.example", u"Later"));
  ExpectSameEntries(copy, changed);

  list.clear();
  EXPECT_TRUE(list.empty());
  // The group of this entry was also in use before clear, so leftovers of the old content would
  // show up here.
  list.push_back(added[1]);
  ExpectSameEntries(list, {added[1]});
}

TEST(IndexedListTest, FindsTheFirstPositionOfEveryName) {
  IndexedList<std::u16string> list{u"a", u"b", u"a"};
  EXPECT_EQ(list.Find(u"a"), 0u);
  EXPECT_EQ(list.Find(u"b"), 1u);
  // Append stores a duplicate and returns its own position, 3, while Find still answers with the
  // first one, 1.
  EXPECT_EQ(list.Append(u"b"), 3u);
  EXPECT_EQ(list.Find(u"b"), 1u);
  EXPECT_EQ(list.Find(u"c"), std::nullopt);

  // Enough names to grow the index several times over.
  for (int i = 0; i < 5000; ++i) list.Append(u"name" + std::u16string(1, static_cast<char16_t>(i)));
  for (int i = 0; i < 5000; ++i) {
    // Four names came before, so name i stands at 4 + i. For i = 0 the added character is U+0000,
    // which still counts as part of the name; that is why plain "name" is not found below.
    ASSERT_EQ(list.Find(u"name" + std::u16string(1, static_cast<char16_t>(i))),
              static_cast<size_t>(4 + i));
  }
  EXPECT_EQ(list.Find(u"a"), 0u);
  EXPECT_EQ(list.Find(u"name"), std::nullopt);
}

}  // namespace
}  // namespace rules
