// The update engine's callbacks on the handler: which events are passed on to the engine's
// own callback, the archive work around events 10, 12 and 15 (an unusable archive that
// cannot be deleted included), the full-update request and component name with the
// failures of each of its steps, the error record of property 901 with the item reports, the update-log
// record after event 14, the failure codes the record carries, and the definitions-update
// request through the job manager with its failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "Include/qtSettingsHelper.h"
#include "defs_fixture.h"
#include "defsupdate/qtarne_handler.h"
#include "framework/DuRnCbk/recording_callback.h"
#include "framework/host/core/host_object.h"
#include "framework/host/core/settings_service.h"
#include "framework/vnGLog/log_files.h"
#include "framework_switches.h"
#include "test_files.h"
#include "winplat/format.h"
#include "vnGenericLog/ILogManager.h"
#include "vnLib/Values.h"
#include "zip_fixture.h"

namespace {

namespace fs = std::filesystem;

// SetUp, Flag and SetFlag all go through this one key, so a flag written by a test and one written
// by the handler are the same value.
constexpr char16_t kWebProtectionKey[] = u"Dynamic\\QTA\\Settings\\WebProtection";

// The engine's item status: records every call.
class RecordingItemStatus final : public vnhost::HostObject<rne::IItemStatus> {
 public:
  // The caller owns the first reference. Tests either hand the object to an Event and release
  // their own at once, or keep it until they have read `calls`.
  static RecordingItemStatus* Create() { return new RecordingItemStatus; }

  // Both pointers are checked before the ID is compared, since the comparison dereferences it. IDs
  // other than the item status go to the base class, and a successful answer carries its own
  // reference for the caller to release.
  VNRESULT QueryInterface(const _TALGUID* iid, void** out) override {
    if (out == nullptr || iid == nullptr) return VN_E_INVALIDARG;
    if (!IsEqualTALGUID(*iid, rne::IID_ItemStatus)) return HostObject::QueryInterface(iid, out);
    *out = static_cast<rne::IItemStatus*>(this);
    AddRef();
    return VN_OK;
  }
  // The numbers are written in decimal, so status 42, text "item two" and code 500 give "Report 42
  // item two 500".
  HRESULT ReportItem(uint32_t statusId, const char16_t* text, uint32_t code) override {
    calls.push_back("Report " + std::to_string(statusId) + " " + winplat::WideToUtf8(text) + " " +
                    std::to_string(code));
    return S_OK;
  }
  HRESULT FlagItem(uint32_t statusId, const char16_t* text) override {
    calls.push_back("Flag " + std::to_string(statusId) + " " + winplat::WideToUtf8(text));
    return S_OK;
  }

  // The calls stay in the order they were made, and flags and reports share the list, so a
  // comparison also pins their order relative to each other.
  std::vector<std::string> calls;

 private:
  // Being private, it rules out an instance on the stack or a plain delete by a test; the object's
  // life is governed by its reference count.
  ~RecordingItemStatus() override = default;
};

// An event object with the texts of property 128, and on request the item status of
// properties 125 and 126.
class Event {
 public:
  // Without a status, properties 125 and 126 are left out altogether, which is what makes event 11
  // fail. The texts sit at elements 2 and 3; 0 and 1 are never set.
  explicit Event(rne::IItemStatus* status = nullptr) : array_(vnLib::CreateArrayObject()) {
    IValueArray* texts = vnLib::CreateArrayObject();
    texts->SetString(2, u"item two");
    texts->SetString(3, u"item three");
    array_->SetObject(128, texts);
    // The event's array keeps the texts from here on, so only the local reference is given up.
    texts->Release();
    if (status != nullptr) {
      array_->SetObject(125, status);
      // This is the number that comes back as the first argument of the recorded calls, as in
      // "Flag 42 item three".
      array_->SetDword(126, 42);
    }
  }
  ~Event() { array_->Release(); }
  // The destructor gives up the one reference held in `array_`, so a copy sharing that pointer
  // would release it a second time.
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // No reference is added: the pointer is good only while the Event lives.
  IValueArray* get() const { return array_; }

  // The array of element `index` of `array` (null when none), with a reference.
  static IValueArray* ArrayOf(IValueArray* array, uint32_t index) {
    ITalBase* element = nullptr;
    if (!array->GetObject(index, &element) || element == nullptr) return nullptr;
    void* answered = nullptr;
    element->QueryInterface(&IID_ValueArray, &answered);
    // GetObject and the query each hand out a reference. The first ends here; the second passes to
    // the caller, who has to release the array.
    element->Release();
    return static_cast<IValueArray*>(answered);
  }
  // The text of the string object at element `index` of `array`.
  static std::u16string StringObjectOf(IValueArray* array, uint32_t index) {
    ITalBase* element = nullptr;
    // An absent element and an element that is not a string give different texts, so a failed
    // comparison shows which of the two happened.
    if (!array->GetObject(index, &element) || element == nullptr) return u"<none>";
    void* answered = nullptr;
    element->QueryInterface(&vnLib::IID_StringObject, &answered);
    element->Release();
    auto* string = static_cast<vnLib::IStringObject*>(answered);
    // The text is copied before the string object is released, because the pointer from GetString
    // belongs to that object.
    const std::u16string text = string != nullptr ? string->GetString() : u"<no string>";
    if (string != nullptr) string->Release();
    return text;
  }

  // Gives the event a property 124 with the engine's component names so far: an array
  // whose element 0, unless `names` is empty, is an array of their string objects.
  void SetComponents(std::initializer_list<const char16_t*> names) {
    IValueArray* components = vnLib::CreateArrayObject();
    // With no names the property still gets its array, only without an element 0. ComponentNames
    // reports that state as "no list", as opposed to "none" for no property at all.
    if (names.size() != 0) {
      IValueArray* list = vnLib::CreateArrayObject();
      for (const char16_t* name : names) {
        vnLib::IStringObject* string = vnLib::CreateStringObject(name);
        // Using the current count as the index appends: the first name goes to element 0, the
        // second to element 1.
        list->SetObject(list->GetCount(), string);
        string->Release();
      }
      components->SetObject(0, list);
      list->Release();
    }
    array_->SetObject(124, components);
    components->Release();
  }
  // The component names of property 124 as "name,name"; "none" without the property's
  // array, "no list" without the array of names in its element 0.
  std::string ComponentNames() const {
    IValueArray* components = ArrayOf(array_, 124);
    if (components == nullptr) return "none";
    IValueArray* list = ArrayOf(components, 0);
    // The list carries a reference of its own, so the outer array can go before the list is looked
    // at, and the early return below leaks nothing.
    components->Release();
    if (list == nullptr) return "no list";
    std::string names;
    for (uint32_t index = 0; index < list->GetCount(); ++index) {
      names += (index == 0 ? "" : ",") + winplat::WideToUtf8(StringObjectOf(list, index));
    }
    list->Release();
    return names;
  }

  // The error record of property 901 as text: "name, source, kind, code, result" with
  // "-" for an empty element; empty when there is no record.
  std::string ErrorRecord() const {
    IValueArray* record = ArrayOf(array_, 901);
    if (record == nullptr) return "";
    std::string text = winplat::WideToUtf8(StringObjectOf(record, 0)) + ", " +
                       winplat::WideToUtf8(StringObjectOf(record, 1));
    // These elements are numbers, printed in hexadecimal. With 4 in element 2, nothing in 3, 0x7E0
    // in 4 and 0x8000FFFF in 5, the text ends in ", 0x4, -, 0x7E0, 0x8000FFFF".
    for (uint32_t index : {2u, 3u, 4u, 5u}) {
      uint32_t value = 0;
      text += record->GetDword(index, &value) ? winplat::FormatA(", 0x%X", value) : ", -";
    }
    record->Release();
    return text;
  }

 private:
  IValueArray* array_;
};

class UpdateEngineEventsTest : public vntest::DefsTest {
 protected:
  UpdateEngineEventsTest()
      : DefsTest({"vnSet.dll", "DuRnCbk.dll", "DefUtKRZ.dll", "vnGLog.dll", "vnJobMgr.dll"}) {}

  void SetUp() override {
    DefsTest::SetUp();
    defs_ = vntest::MadeFolder(u"%WEBPROTECTIONDEFS%");
    vntest::MadeFolder(u"%QTADataDir%");
    // The same numbers come back in the update-log record as 20240307.005, with month and day
    // padded to two digits and the last number to three.
    vntest::Configure("framework/DefUtKRZ.conf", "DefsDate", "2024 3 7 5");
    // The helper is optional so that it is made here, after the base class has set up, and not
    // together with the fixture object.
    settings_.emplace();
    ASSERT_EQ(settings_->Initialize(), S_OK);
    ASSERT_EQ(settings_->PutString(kWebProtectionKey, u"Version", u"1"), S_OK);
    ASSERT_TRUE(CQTARNEHandler::Create(handler_));
  }
  // Lets the handler go while the settings helper and the service are still there.
  void TearDown() override { handler_.Release(); }

  // The two entries explain the directory size of 2 that tests expect after a repack. A loose
  // Identifiers.xml in the folder is their sign that the archive has been unpacked and not yet
  // packed again.
  void WriteGoodArchive() {
    vntest::WriteZip(defs_ / "QtaDefs.qtz", {{"Identifiers.xml", "<ids/>"}, {"a.vns", "a"}});
  }
  // A failed read counts as 0, so a flag that was never written and one written as 0 look the same
  // to the tests.
  uint32_t Flag(const char16_t* name) {
    uint32_t value = 0;
    return settings_->GetDword(kWebProtectionKey, name, &value) < 0 ? 0 : value;
  }
  // Reads the key's whole settings object, changes one value and stores the object back. An ASSERT
  // that fails here ends only this helper, not the calling test.
  void SetFlag(const char16_t* name, uint32_t value) {
    CRefPtr<vnSettings::ISettings> object;
    ASSERT_GE(settings_->GetSettings(kWebProtectionKey, object.Receive()), 0);
    ASSERT_GE(object->PutDword(name, value), 0);
    ASSERT_GE(settings_->PutSettings(object.Get()), 0);
  }
  // Makes `handler` a new handler that has read the item status from event 11.
  void NewHandlerWithItemStatus(CRefPtr<CQTARNEHandler>& handler) {
    // A failed ASSERT leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    ASSERT_TRUE(CQTARNEHandler::Create(handler));
    RecordingItemStatus* status = RecordingItemStatus::Create();
    Event statusEvent(status);
    status->Release();
    // Event 11 is passed on to the engine's callback, which is why the recorded calls of tests
    // using this helper contain an "OnEvent 11" they did not send themselves.
    ASSERT_EQ(handler->OnEvent(11, statusEvent.get()), S_OK);
  }
  // Counts one record per line. A log file that does not exist yet gives 0, because reading from
  // an unopened stream fails at once.
  size_t LogRecords() {
    std::ifstream file(vnglog::LogFilePath(vnGenericLog::LOGID_Update));
    size_t count = 0;
    for (std::string line; std::getline(file, line);) ++count;
    return count;
  }

  // Declared before the helper and the handler, so the service is constructed before them and
  // destroyed after them.
  vnhost::SettingsService service_;
  std::optional<CSettingsHelper> settings_;
  CRefPtr<CQTARNEHandler> handler_;
  fs::path defs_;
};

TEST_F(UpdateEngineEventsTest, OnlyTheEventsTheHandlerKnowsArePassedOn) {
  RecordingItemStatus* status = RecordingItemStatus::Create();
  Event event(status);
  status->Release();
  // The first four types are answered with S_OK but leave no recorded call; the other three appear
  // in the order sent. The event carries an item status because event 11 fails without one.
  for (const uint32_t type : {1u, 9u, 13u, 16u, 11u, 14u, 15u}) {
    EXPECT_EQ(handler_->OnEvent(type, event.get()), S_OK) << type;
  }
  EXPECT_EQ(durncbk::RecordedCalls(),
            (std::vector<std::string>{"OnEvent 11", "OnEvent 14", "OnEvent 15"}));
  // For an event that is passed on, the callback's own answer becomes the handler's result.
  durncbk::SwitchAnswer("OnEvent", E_ABORT);
  EXPECT_EQ(handler_->OnEvent(11, event.get()), E_ABORT);
}

TEST_F(UpdateEngineEventsTest, AnItemStatusEventWithoutItsPropertiesFails) {
  Event event;
  EXPECT_EQ(handler_->OnEvent(11, event.get()), E_UNEXPECTED);
  EXPECT_EQ(handler_->ErrorCode(), CQTARNEHandler::kPropertiesNotRead);
  // The properties are read before the event is passed on, so the failure keeps it from the
  // engine's callback.
  EXPECT_TRUE(durncbk::RecordedCalls().empty());
}

TEST_F(UpdateEngineEventsTest, ComponentSyncUnpacksPassesOnAndPacksAgain) {
  WriteGoodArchive();
  Event event;
  ASSERT_EQ(handler_->OnEvent(10, event.get()), S_OK);
  EXPECT_EQ(durncbk::RecordedCalls(), std::vector<std::string>{"OnEvent 10"});
  EXPECT_EQ(vntest::ReadZipDirectory(defs_ / "QtaDefs.qtz").size(), 2u);
  // The loose file is gone and the archive has both entries, so the folder was packed again within
  // the same event.
  EXPECT_FALSE(fs::exists(defs_ / "Identifiers.xml"));
  EXPECT_EQ(Flag(u"FullUpdateRequested"), 0u);
  EXPECT_EQ(event.ErrorRecord(), "");
}

TEST_F(UpdateEngineEventsTest, AnUnusableArchiveOnComponentSyncAsksForAFullUpdate) {
  std::ofstream(defs_ / "QtaDefs.qtz") << "no archive";
  Event event;
  event.SetComponents({u"OtherDefs"});
  ASSERT_EQ(handler_->OnEvent(10, event.get()), S_OK);
  EXPECT_FALSE(fs::exists(defs_ / "QtaDefs.qtz"));
  EXPECT_EQ(Flag(u"FullUpdateRequested"), 1u);
  EXPECT_EQ(durncbk::RecordedCalls(), std::vector<std::string>{"OnEvent 10"});
  // The handler's component name is added after the name already there; it does not replace the
  // list.
  EXPECT_EQ(event.ComponentNames(), "OtherDefs,WebProtectionDefs");
}

TEST_F(UpdateEngineEventsTest, AComponentNameThatCannotBeAddedFailsTheComponentSync) {
  // The three shapes property 124 can have when the event arrives: absent, an array without a list
  // in element 0, and a list with two names.
  enum class Components { kNone, kNoList, kTwoNames };
  struct Case {
    const char* what;
    bool event;               // false: the event object is missing
    Components components;    // property 124 before the event
    const char* fault;        // the core module's ValueArrayFailure switch
    HRESULT result;
    uint32_t code;
    const char* record;       // "" for none
    const char* names;        // property 124 after the event
  };
  const char* const kNoRecord = "";
  // The SetObject faults name the index whose store fails. Index 2 is the place after the two
  // existing names, so it hits the append itself, while 124 hits the final store of the whole
  // array in the event.
  for (const Case& c : {
           Case{"no event", false, Components::kNone, "", E_UNEXPECTED,
                CQTARNEHandler::kComponentsNoEvent, kNoRecord, "none"},
           // No new array either for the error record.
           Case{"no array for the components", true, Components::kNone, "CreateArrayObject",
                E_UNEXPECTED, CQTARNEHandler::kComponentsNoArray, kNoRecord, "none"},
           Case{"no array for the names", true, Components::kNoList, "CreateArrayObject",
                E_UNEXPECTED, CQTARNEHandler::kComponentNamesNoArray, kNoRecord, "no list"},
           Case{"name not appended", true, Components::kTwoNames, "SetObject 2", E_UNEXPECTED,
                CQTARNEHandler::kComponentNameNotAdded,
                "WebProtectionDefs, QTA RNEHandler, 0x4, -, 0x7E0, 0x8000FFFF",
                "OtherDefs,MoreDefs"},
           Case{"names not stored", true, Components::kNoList, "SetObject 0 array",
                E_UNEXPECTED, CQTARNEHandler::kComponentNamesNotStored,
                "WebProtectionDefs, QTA RNEHandler, 0x4, -, 0x7E1, 0x8000FFFF", "no list"},
           // A failure of the last store alone still asks for the full update.
           Case{"components not stored", true, Components::kNone, "SetObject 124", S_OK,
                CQTARNEHandler::kComponentsNotStored, kNoRecord, "none"},
       }) {
    SCOPED_TRACE(c.what);
    // Every round needs its own starting state, since the round before has deleted the archive,
    // may have set the flag and has left recorded calls behind.
    std::ofstream(defs_ / "QtaDefs.qtz") << "no archive";
    SetFlag(u"FullUpdateRequested", 0);
    fs::remove(winplat::MachinePath("framework/DuRnCbk.log"));
    CRefPtr<CQTARNEHandler> handler;
    ASSERT_NO_FATAL_FAILURE(NewHandlerWithItemStatus(handler));
    Event event;
    if (c.components == Components::kNoList) event.SetComponents({});
    if (c.components == Components::kTwoNames) event.SetComponents({u"OtherDefs", u"MoreDefs"});

    // The fault goes on only after the event and its components are built, because those use the
    // same array functions. It goes off right after the call, so that the next round can build its
    // own.
    vntest::ConfigureCoreModule("ValueArrayFailure", c.fault);
    EXPECT_EQ(handler->OnEvent(10, c.event ? event.get() : nullptr), c.result);
    vntest::ConfigureCoreModule("ValueArrayFailure", "");
    EXPECT_EQ(handler->ErrorCode(), c.code);
    EXPECT_EQ(event.ErrorRecord(), c.record);
    EXPECT_EQ(event.ComponentNames(), c.names);
    // The archive is gone in the failing cases too: it is deleted before the component name is
    // added, and a failure there does not bring it back.
    EXPECT_FALSE(fs::exists(defs_ / "QtaDefs.qtz"));
    // The full update is asked for, and the event passed on, only with the name added.
    const bool added = c.result == S_OK;
    EXPECT_EQ(Flag(u"FullUpdateRequested"), added ? 1u : 0u);
    std::vector<std::string> calls{"OnEvent 11"};
    if (added) calls.push_back("OnEvent 10");
    EXPECT_EQ(durncbk::RecordedCalls(), calls);
  }
}

TEST_F(UpdateEngineEventsTest, AnUnusableArchiveThatStaysHeldFailsTheComponentSync) {
  struct Case {
    const char* what;
    bool soundArchive;  // sound: the unpack fails for its in-progress flag
    uint32_t code;
    const char* record;
  };
  // The file is held open in both cases, so what differs is only the step that finds it unusable:
  // the check for a file that is no archive, the unpack for a sound one.
  const fs::path archive = defs_ / "QtaDefs.qtz";
  for (const Case& c :
       {Case{"check failed", false, CQTARNEHandler::kCheckFailedNotDeleted,
             "WebProtectionDefs, QTA RNEHandler, 0x4, -, 0x7DC, 0x80030109"},
        Case{"unpack failed", true, CQTARNEHandler::kUnpackFailedNotDeleted,
             "WebProtectionDefs, QTA RNEHandler, 0x4, -, 0x7DB, 0x8000FFFF"}}) {
    SCOPED_TRACE(c.what);
    if (c.soundArchive) {
      WriteGoodArchive();
      // The unpack has to write this flag, so making the write fail stops it although the archive
      // itself is good.
      vntest::SwitchSettingsFailure("PutDword", "*", "DefsZipInProgress", 0x8001FFFF);
    } else {
      std::ofstream(archive) << "no archive";
    }
    const std::string before = vntest::ReadAll(archive);
    CRefPtr<CQTARNEHandler> handler;
    ASSERT_NO_FATAL_FAILURE(NewHandlerWithItemStatus(handler));
    Event event;
    {
      // The hold covers only the event. It ends with this block, before the archive is read back
      // and the next round writes it anew.
      vntest::HeldFile holder(archive);
      ASSERT_TRUE(holder.held());
      EXPECT_EQ(handler->OnEvent(10, event.get()), E_UNEXPECTED);
    }
    vntest::ClearSettingsFailures();
    EXPECT_EQ(handler->ErrorCode(), c.code);
    EXPECT_EQ(event.ErrorRecord(), c.record);
    // With the deletion refused the event stops there: the archive keeps its bytes, no component
    // name is added and no full update is requested.
    EXPECT_EQ(vntest::ReadAll(archive), before);
    EXPECT_EQ(event.ComponentNames(), "none");
    EXPECT_EQ(Flag(u"FullUpdateRequested"), 0u);
    // The call log is not cleared between the cases, so only its last entry is checked. It is the
    // helper's event 11, which shows that event 10 was not passed on.
    EXPECT_EQ(durncbk::RecordedCalls().back(), "OnEvent 11");
  }
}

TEST_F(UpdateEngineEventsTest, AnUpdateWithAFullUpdateRequestedIsPassedOnUntouched) {
  std::ofstream(defs_ / "QtaDefs.qtz") << "no archive";
  SetFlag(u"FullUpdateRequested", 1);
  Event event;
  ASSERT_EQ(handler_->OnEvent(12, event.get()), S_OK);
  EXPECT_EQ(durncbk::RecordedCalls(), std::vector<std::string>{"OnEvent 12"});
  // An unusable archive would be deleted if it were examined. That it survives shows that the flag
  // alone ends the archive work.
  EXPECT_EQ(vntest::ReadAll(defs_ / "QtaDefs.qtz"), "no archive");
}

TEST_F(UpdateEngineEventsTest, AnUpdateWithoutAnArchiveFlagsTheItemsAndIsNotPassedOn) {
  RecordingItemStatus* status = RecordingItemStatus::Create();
  {
    // This event is gone before event 12 arrives, and the next one has no properties 125 and 126,
    // so the calls below come through the status the handler remembered.
    Event statusEvent(status);
    ASSERT_EQ(handler_->OnEvent(11, statusEvent.get()), S_OK);
  }
  Event event;
  EXPECT_EQ(handler_->OnEvent(12, event.get()), S_FALSE);
  EXPECT_EQ(durncbk::RecordedCalls(), std::vector<std::string>{"OnEvent 11"});
  // The result 0x80030002 is STG_E_FILENOTFOUND, for the missing archive.
  EXPECT_EQ(event.ErrorRecord(), "WebProtectionDefs, QTA RNEHandler, 0x7, -, 0x0, 0x80030002");
  // The order matters here: both items are flagged first, from the last to the first, and then
  // reported from the first to the last.
  EXPECT_EQ(status->calls, (std::vector<std::string>{
                               "Flag 42 item three", "Flag 42 item two",
                               "Report 42 item two 500", "Report 42 item three 500"}));
  status->Release();
}

TEST_F(UpdateEngineEventsTest, WithoutTheItemStatusNoErrorRecordIsWritten) {
  Event event;
  // The archive is missing as in the test above, but no event 11 came first. Without a status to
  // flag the items on, the result is an error instead of S_FALSE.
  EXPECT_EQ(handler_->OnEvent(12, event.get()), E_UNEXPECTED);
  EXPECT_EQ(handler_->ErrorCode(), CQTARNEHandler::kFlagItemsNoStatus);
  EXPECT_EQ(event.ErrorRecord(), "");
}

TEST_F(UpdateEngineEventsTest, AFailedRepackLeavesTheFolderUnpackedForTheNextComponentSync) {
  WriteGoodArchive();
  // The fault strikes in the repack, after the event has been passed on. That is why event 10 is
  // recorded for the failing call as well.
  vntest::Configure("framework/DefUtKRZ.conf", "Fail.UseNewestDefs", "0x12345678");
  RecordingItemStatus* status = RecordingItemStatus::Create();
  Event event(status);
  ASSERT_EQ(handler_->OnEvent(11, event.get()), S_OK);
  // The caller gets E_FAIL, not the utility's own 0x12345678.
  EXPECT_EQ(handler_->OnEvent(10, event.get()), E_FAIL);
  EXPECT_EQ(event.ErrorRecord(), "WebProtectionDefs, QTA RNEHandler, 0x4, -, 0x7E4, 0x80004005");
  EXPECT_TRUE(fs::exists(defs_ / "Identifiers.xml"));

  // The second event finds the folder unpacked: no archive work before passing it on.
  vntest::Configure("framework/DefUtKRZ.conf", "Fail.UseNewestDefs", "");
  // If this file were examined it would be deleted as unusable and a full update requested.
  std::ofstream(defs_ / "QtaDefs.qtz") << "not looked at";
  EXPECT_EQ(handler_->OnEvent(10, event.get()), S_OK);
  EXPECT_EQ(durncbk::RecordedCalls(),
            (std::vector<std::string>{"OnEvent 11", "OnEvent 10", "OnEvent 10"}));
  EXPECT_FALSE(fs::exists(defs_ / "Identifiers.xml"));
  // The stray file was replaced by the packed archive.
  EXPECT_EQ(vntest::ReadZipDirectory(defs_ / "QtaDefs.qtz").size(), 2u);
  status->Release();
}

TEST_F(UpdateEngineEventsTest, AFailedAuthenticationCheckIsRecordedAndTheRepackGoesOn) {
  WriteGoodArchive();
  vntest::Configure("framework/DefUtKRZ.conf", "Fail.SetDoAuthenticationCheck", "0x12345678");
  Event event;
  EXPECT_EQ(handler_->OnEvent(10, event.get()), S_OK);
  // No event 11 was sent, yet the record is written. It has no kind in element 2, and the event
  // still succeeds.
  EXPECT_EQ(event.ErrorRecord(), "WebProtectionDefs, QTA RNEHandler, -, -, 0x7F0, 0x8000FFFF");
  EXPECT_EQ(vntest::ReadZipDirectory(defs_ / "QtaDefs.qtz").size(), 2u);
}

TEST_F(UpdateEngineEventsTest, FullUpdateFlagFailuresStopTheEvent) {
  RecordingItemStatus* status = RecordingItemStatus::Create();
  Event event(status);
  status->Release();
  ASSERT_EQ(handler_->OnEvent(11, event.get()), S_OK);
  // Event 12 has to read the flag to choose its path, so a failed read ends it before any archive
  // work.
  vntest::SwitchSettingsFailure("GetDword", "*", "FullUpdateRequested", 0x8001FFFF);
  EXPECT_EQ(handler_->OnEvent(12, event.get()), E_UNEXPECTED);
  EXPECT_EQ(event.ErrorRecord(), "WebProtectionDefs, QTA RNEHandler, 0x4, -, 0x7ED, 0x8000FFFF");
  vntest::ClearSettingsFailures();

  // An unusable archive leads event 10 to request a full update, which is where the flag is
  // written and the next fault strikes.
  std::ofstream(defs_ / "QtaDefs.qtz") << "no archive";
  vntest::SwitchSettingsFailure("PutDword", "*", "FullUpdateRequested", 0x8001FFFF);
  EXPECT_EQ(handler_->OnEvent(10, event.get()), E_UNEXPECTED);
  EXPECT_EQ(handler_->ErrorCode(), CQTARNEHandler::kFullUpdateNotSet);
  // Neither failing event reached the callback; the one entry is the event 11 sent at the start.
  EXPECT_EQ(durncbk::RecordedCalls(), std::vector<std::string>{"OnEvent 11"});
}

TEST_F(UpdateEngineEventsTest, OneUpdateLogRecordFollowsEvent14AndTheNextRepack) {
  Event event;
  // Event 14 only makes a record due. The first repack after it writes the record, and the second
  // repack finds none due.
  ASSERT_EQ(handler_->OnEvent(14, event.get()), S_OK);
  WriteGoodArchive();
  ASSERT_EQ(handler_->OnEvent(10, event.get()), S_OK);
  WriteGoodArchive();
  ASSERT_EQ(handler_->OnEvent(10, event.get()), S_OK);
  EXPECT_EQ(LogRecords(), 1u);
}

TEST_F(UpdateEngineEventsTest, WithoutTheEngineCallbackEveryEventFails) {
  // The new trust list names only vnSet.dll, so the settings can still be used while the
  // callback's module is refused.
  fs::remove(vnvrtrst::TrustListPath());
  vntest::Trust(vntest::BinFolder() / "vnSet.dll");
  CRefPtr<CQTARNEHandler> handler;
  // Creating the handler still succeeds; the lack of a callback shows only at the first event.
  ASSERT_TRUE(CQTARNEHandler::Create(handler));
  Event event;
  EXPECT_EQ(handler->OnEvent(11, event.get()), E_UNEXPECTED);
  EXPECT_EQ(handler->ErrorCode(), CQTARNEHandler::kNoEngineCallback);
}

TEST_F(UpdateEngineEventsTest, RequestUpdateStartsTheDefinitionsJob) {
  ASSERT_EQ(handler_->RequestUpdate(0), S_OK);
  std::ifstream log(winplat::MachinePath("framework/vnJobMgr.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "{897F49A5-B0B3-4A28-95DA-B4472A0ACD5A} state 1 result 0x00000000");
  // A search backwards from position 0 can match only at the start, so this is a prefix test. The
  // state and result of the second line are left open.
  EXPECT_EQ(lines[1].rfind("{897F49A5-B0B3-4A28-95DA-B4472A0ACD5A} state ", 0), 0u);

  vntest::Configure("framework/vnJobMgr.conf", "Job.{897F49A5-B0B3-4A28-95DA-B4472A0ACD5A}",
                    "not an object ID");
  EXPECT_EQ(handler_->RequestUpdate(0), S_OK);  // no such job: nothing is started
}

TEST_F(UpdateEngineEventsTest, AnUpdateUnpacksAndThePostSessionPacksAgainAndLogsOnce) {
  WriteGoodArchive();
  Event event;
  ASSERT_EQ(handler_->OnEvent(12, event.get()), S_OK);
  // In contrast to event 10, event 12 leaves the folder unpacked. The archive comes back only with
  // event 15.
  EXPECT_TRUE(fs::exists(defs_ / "Identifiers.xml"));
  EXPECT_FALSE(fs::exists(defs_ / "QtaDefs.qtz"));
  ASSERT_EQ(handler_->OnEvent(14, event.get()), S_OK);
  // Event 14 by itself writes nothing; the record follows with the repack of event 15.
  EXPECT_EQ(LogRecords(), 0u);
  ASSERT_EQ(handler_->OnEvent(15, event.get()), S_OK);
  EXPECT_EQ(vntest::ReadZipDirectory(defs_ / "QtaDefs.qtz").size(), 2u);
  EXPECT_FALSE(fs::exists(defs_ / "Identifiers.xml"));
  std::ifstream log(vnglog::LogFilePath(vnGenericLog::LOGID_Update));
  std::string record;
  ASSERT_TRUE(std::getline(log, record));
  EXPECT_NE(record.find("20240307.005"), std::string::npos) << record;
  // The read must fail, which proves that the log holds exactly one record.
  EXPECT_FALSE(std::getline(log, record));
  EXPECT_EQ(durncbk::RecordedCalls(),
            (std::vector<std::string>{"OnEvent 12", "OnEvent 14", "OnEvent 15"}));

  // The post-session event let go of the engine's callback.
  EXPECT_EQ(handler_->OnEvent(14, event.get()), E_UNEXPECTED);
  EXPECT_EQ(handler_->ErrorCode(), CQTARNEHandler::kNoEngineCallback);
  EXPECT_EQ(durncbk::RecordedCalls().size(), 3u);
}

TEST_F(UpdateEngineEventsTest, ARepackThatCannotStartLeavesTheFolderUnpackedForTheNext) {
  struct Case {
    const char* what;
    bool definitionsUtility;  // the fault is a definitions-utility switch, else a settings one
    const char* fault;
    HRESULT result;
    const char* record;
  };
  // Both faults strike between the unpack and the repack, one in the definitions utility and one
  // in the settings.
  for (const Case& c :
       {Case{"utility not initialised", true, "Fail.InitBase", E_FAIL,
             "WebProtectionDefs, QTA RNEHandler, 0x4, -, 0x7E3, 0x80004005"},
        Case{"full-update flag not cleared", false, "PutDword", E_UNEXPECTED,
             "WebProtectionDefs, QTA RNEHandler, 0x4, -, 0x7EF, 0x8000FFFF"}}) {
    SCOPED_TRACE(c.what);
    WriteGoodArchive();
    // Each case needs a new handler, because the event 15 at its end makes the handler let go of
    // the engine's callback.
    CRefPtr<CQTARNEHandler> handler;
    ASSERT_NO_FATAL_FAILURE(NewHandlerWithItemStatus(handler));
    Event event;
    if (c.definitionsUtility) {
      vntest::Configure("framework/DefUtKRZ.conf", c.fault, "0x12345678");
    } else {
      vntest::SwitchSettingsFailure(c.fault, "*", "FullUpdateRequested", 0x8001FFFF);
    }
    EXPECT_EQ(handler->OnEvent(10, event.get()), c.result);
    EXPECT_EQ(event.ErrorRecord(), c.record);
    // At this point the definitions exist only as loose files: the archive was used up by the
    // unpack and no new one has been made.
    EXPECT_TRUE(fs::exists(defs_ / "Identifiers.xml"));
    EXPECT_FALSE(fs::exists(defs_ / "QtaDefs.qtz"));

    // Both kinds of switch are cleared whichever the case has used.
    vntest::ClearSettingsFailures();
    vntest::Configure("framework/DefUtKRZ.conf", c.fault, "");
    // Event 15 finds the folder still unpacked and completes the repack that event 10 could not
    // start.
    EXPECT_EQ(handler->OnEvent(15, event.get()), S_OK);
    EXPECT_EQ(vntest::ReadZipDirectory(defs_ / "QtaDefs.qtz").size(), 2u);
    EXPECT_FALSE(fs::exists(defs_ / "Identifiers.xml"));
  }
}

TEST_F(UpdateEngineEventsTest, RequestUpdateReturnsTheJobManagersFailuresAndStartsNothing) {
  struct Case {
    const char* what;
    const char* name;   // switch of vnJobMgr.conf, or "" for an untrusted module
    HRESULT expected;
  };
  // The untrusted-module case has to stay last, since the shortened trust list is not restored for
  // a case after it.
  for (const Case& c : {Case{"job not found", "Fail.GetJob", E_ACCESSDENIED},
                        Case{"job not started", "Fail.StartJob", E_OUTOFMEMORY},
                        Case{"manager refused", "", E_UNEXPECTED}}) {
    SCOPED_TRACE(c.what);
    // Removing the file drops the switch of the case before, which would otherwise still apply.
    fs::remove(winplat::MachinePath("framework/vnJobMgr.conf"));
    if (*c.name != '\0') {
      // The switch is given the expected code itself, as in "0x80070005" for E_ACCESSDENIED, so
      // the test shows that the job manager's failure is returned unchanged.
      vntest::Configure("framework/vnJobMgr.conf", c.name,
                        winplat::FormatA("0x%08X", static_cast<uint32_t>(c.expected)));
    } else {
      fs::remove(vnvrtrst::TrustListPath());
      vntest::Trust(vntest::BinFolder() / "vnSet.dll");
    }
    EXPECT_EQ(handler_->RequestUpdate(0), c.expected);
  }
  // Checked once for all three cases: none of them got as far as starting a job.
  EXPECT_FALSE(fs::exists(winplat::MachinePath("framework/vnJobMgr.log")));
}

}  // namespace
