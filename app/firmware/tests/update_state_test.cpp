// The record of an interrupted update in the per-user settings.
#include <QSettings>

#include "app/firmware/tests/firmware_fixture.h"
#include "app/firmware/update_state.h"

namespace {

// Puts the update record on a clock the tests control: the clock function returns the member now,
// so assigning to now moves time. Each test starts with no record, saves one, and checks what
// loadUpdateState gives back after time has passed, chip codes were added or the stored start time
// was spoiled.
class UpdateState : public fwtest::FirmwareFixture {
 protected:
  void SetUp() override {
    FirmwareFixture::SetUp();
    setUpdateStateClock([this] { return now; });
    removeUpdateState();
  }
  void TearDown() override {
    // The installed lambda captures this, so it must be dropped before the fixture is destroyed.
    setUpdateStateClock(nullptr);
    FirmwareFixture::TearDown();
  }
  QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(8, 0));
};

TEST_F(UpdateState, ARecordLastsOneDay) {
  struct Row {
    int hoursLater;
    bool kept;
  };
  // 23 hours (82800 seconds) is still inside the day, 25 hours (90000 seconds) is past it.
  for (const Row& row : {Row{0, true}, Row{23, true}, Row{25, false}}) {
    SCOPED_TRACE(row.hoursLater);
    const QDateTime start = now;
    saveUpdateState(QStringLiteral("Velmora Dask"), QStringLiteral("SN \"7\""), 0x1F47);
    now = start.addSecs(3600 * row.hoursLater);
    SavedUpdateState s;
    EXPECT_EQ(loadUpdateState(s), row.kept);
    if (row.kept) {
      EXPECT_EQ(s.productId, 0x1F47);
      EXPECT_EQ(s.deviceName, QStringLiteral("Velmora Dask"));
      EXPECT_EQ(s.serialNumber, QStringLiteral("SN \"7\""));
    }
    // For the kept rows this second load shows that reading a record does not use it up.
    SavedUpdateState again;
    EXPECT_EQ(loadUpdateState(again), row.kept) << "an old record is gone for good";
    now = start;
    removeUpdateState();
  }
}

TEST_F(UpdateState, ChipKeysStayUntilTheNextChipAndAreZeroWithout) {
  saveUpdateState(QStringLiteral("Velmora Evrin"), QStringLiteral("S1"), 0x1F48);
  SavedUpdateState s;
  ASSERT_TRUE(loadUpdateState(s));
  EXPECT_EQ(s.chipId, 0);
  EXPECT_EQ(s.errorCode, 0);
  EXPECT_EQ(s.engineErrorCode, 0);
  saveChipState(2, 31, 7);
  // Saving again replaces the serial number but leaves the keys written by saveChipState, so 2, 31
  // and 7 are still expected.
  saveUpdateState(QStringLiteral("Velmora Evrin"), QStringLiteral("S2"), 0x1F48);
  ASSERT_TRUE(loadUpdateState(s));
  EXPECT_EQ(s.serialNumber, QStringLiteral("S2"));
  EXPECT_EQ(s.chipId, 2);
  EXPECT_EQ(s.errorCode, 31);
  EXPECT_EQ(s.engineErrorCode, 7);
  removeUpdateState();
  EXPECT_FALSE(loadUpdateState(s));
}

TEST_F(UpdateState, AStartTimeThatIsNoDateRemovesTheRecord) {
  saveUpdateState(QStringLiteral("Velmora Belk"), QStringLiteral("S"), 0x1F4C);
  {
    // The inner block destroys q before the load, and the QSettings destructor writes pending
    // changes out.
    QSettings q(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KAV"), QStringLiteral("Velmorine"));
    q.setValue(QStringLiteral("FirmwareUpdateState/StartTime"), QStringLiteral("yesterday-ish"));
  }
  SavedUpdateState s;
  EXPECT_FALSE(loadUpdateState(s));
  QSettings q(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KAV"), QStringLiteral("Velmorine"));
  // childGroups lists a group only while it holds keys, so this checks that the whole record went,
  // not just StartTime.
  EXPECT_FALSE(q.childGroups().contains(QStringLiteral("FirmwareUpdateState")));
}

}  // namespace
