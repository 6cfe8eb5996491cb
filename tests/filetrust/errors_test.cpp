// Message forms and the narrow messages of the file-trust exceptions.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "filetrust/errors.h"

namespace {

// The constructors give three forms: the text alone, "label: text", and "label: call failed: 0x"
// with the status. The status is unpadded lower-case hex, is printed even when it is 0, and is
// treated as unsigned, so -1 appears as ffffffff.
TEST(ErrorMessages, JoinLabelTextAndStatus) {
  struct Case {
    gfs::gfsruntime_error error;
    std::u16string expected;
  };
  const Case cases[] = {
      {gfs::gfsruntime_error(u"CMemFile::load(): stat(a) error: -1"),
       u"CMemFile::load(): stat(a) error: -1"},
      {gfs::gfsruntime_error(u"CCert::isExpired()", u"certificate not set."),
       u"CCert::isExpired(): certificate not set."},
      {gfs::gfsruntime_error(u"CList::createList()", u"C_CreateListObject()", 0),
       u"CList::createList(): C_CreateListObject() failed: 0x0"},
      {gfs::gfsruntime_error(u"CIniFile::open()", u"/x.grd", 0x1F),
       u"CIniFile::open(): /x.grd failed: 0x1f"},
      {gfs::gfsruntime_error(u"L()", u"C_Call()", static_cast<uint32_t>(-1)),
       u"L(): C_Call() failed: 0xffffffff"},
      {gfs::gfsruntime_error(u"L()", u"C_Call()", 0x8000000A), u"L(): C_Call() failed: 0x8000000a"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.wideWhat(), c.expected);
}

TEST(ErrorMessages, WhatIsTheMultibyteMessageOfAtMost511Bytes) {
  EXPECT_STREQ(gfs::bad_data_error(u"L()", u"text").what(), "L(): text");
  const gfs::gfsruntime_error longError(std::u16string(600, u'x'));
  EXPECT_EQ(std::string(longError.what()), std::string(511, 'x'));
  // Equal pointers show that the second call returns the stored text. Callers can keep the pointer
  // for as long as the exception lives.
  const void* first = longError.what();
  EXPECT_EQ(first, static_cast<const void*>(longError.what())) << "the narrow copy is kept";
}

TEST(ErrorMessages, WhatFollowsTheCurrentLocale) {
  // Relies on the "C" locale, which a C++ program starts in and which the last line of this test
  // restores for later tests.
  const gfs::gfsruntime_error accented(u"caf\u00e9");
  // The "C" locale has no multibyte form for U+00E9.
  EXPECT_STREQ(accented.what(), "failure translating the Unicode error string to multibyte.");

  // If the locale is not installed, setlocale returns null and changes nothing, so leaving the
  // test here keeps "C" in force.
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  EXPECT_STREQ(gfs::gfsruntime_error(u"caf\u00e9").what(), "caf\xC3\xA9");
  // The narrow copy is made once, in the locale of the first what().
  EXPECT_STREQ(accented.what(), "failure translating the Unicode error string to multibyte.");
  // A two-byte character that would end past byte 511 is left out whole.
  const gfs::gfsruntime_error cut(std::u16string(510, u'x') + u"\u00e9");
  // 510 one-byte characters and one of two bytes make 512, one more than fits. The result stops at
  // 510 and does not end in half a character.
  EXPECT_EQ(std::string(cut.what()), std::string(510, 'x'));
  std::setlocale(LC_ALL, "C");
}

TEST(ErrorFamily, TheBaseCatchesEveryKindButTheListError) {
  // Each kind is thrown inside its own function, so the loop checks real catching through the base
  // class, which handlers for the whole family depend on.
  const std::vector<std::function<void()>> kinds = {
      [] { throw gfs::file_not_trusted_error(u"x"); },
      [] { throw gfs::bad_data_error(u"x"); },
      [] { throw gfs::securitylib_error(u"x"); },
      [] { throw gfs::no_value_error(u"x"); },
      [] { throw gfs::file_io_error(u"x"); },
      [] { throw gfs::bad_sig_error(u"x"); },
      [] { throw gfs::bad_chain_error(u"x"); },
      [] { throw gfs::signer_not_in_lots_error(u"x"); },
      [] { throw gfs::bad_cert_error(u"x"); },
      [] { throw gfs::file_expired_error(u"x"); },
  };
  for (const auto& throwKind : kinds) EXPECT_THROW(throwKind(), gfs::gfsruntime_error);

  // The inner handler records a failure if the list error is ever derived from gfsruntime_error.
  // Otherwise the exception passes through to the EXPECT_THROW below, which accepts it as a
  // std::runtime_error. Code that handles both families therefore needs two handlers or the common
  // base.
  const auto throwListError = [] {
    try {
      throw lotsfile_error("Not a LOTS file", 10005, 0, 0);
    } catch (const gfs::gfsruntime_error&) {
      ADD_FAILURE() << "lotsfile_error is not of the gfs family";
    }
  };
  EXPECT_THROW(throwListError(), std::runtime_error);
  const lotsfile_error listError("Can't verify LOTS; reason", 10014, 1, 2);
  // The text comes back exactly as given, without the code or the two values added; those are
  // available through their accessors.
  EXPECT_STREQ(listError.what(), "Can't verify LOTS; reason");
  EXPECT_EQ(listError.code(), 10014u);
  EXPECT_EQ(listError.value1(), 1u);
  EXPECT_EQ(listError.value2(), 2u);
}

}  // namespace
