/*
 * Checks the configuration object from its inputs to its listeners: parsing of equaliser
 * documents, the search for files across folders, registry and environment values, calibration
 * images, events and the shape of log lines. The parser tests hand text straight to
 * parseEqConfigText, while the others write files into the fixture's folders and then take a
 * reference through ConfigRef. Handlers capture locals of the test by reference, so a test
 * unsubscribes before it ends. Failures are checked twice where possible, by the returned value
 * and by the captured log or the state left behind.
 */
#include <clocale>
#include <cmath>
#include <cstring>
#include <regex>

#include "platform/registry/registry.h"
#include "sysconfig_fixture.h"

namespace {

// Holds one configuration reference for the test's duration.
struct ConfigRef {
  // Pairs acquire with release in a scope, so the reference is also given back when an ASSERT
  // macro returns from the test early.
  ConfigRef() : config(ZPSysConfig::acquire()) {}
  ~ConfigRef() { ZPSysConfig::release(); }
  ZPSysConfig* operator->() const { return config; }
  ZPSysConfig* config;
};

// No file is written before the reference is taken, so the object has to come up with usable
// defaults, report that it is not ready, and log what it could not find.
TEST_F(SysConfigTest, DefaultsAndMissingFilesAreReported) {
  ConfigRef c;
  EXPECT_FALSE(c->ready());
  EXPECT_FALSE(c->hasSystemData());
  EXPECT_EQ(c->eq().XOverFc, 150.0f);
  EXPECT_TRUE(c->eq().EnableITD);
  EXPECT_EQ(c->eq().device, "Unknown");
  EXPECT_FLOAT_EQ(c->headSize(), 0.152f);
  // Without a calibration file the left response starts 1, 0, like a unit impulse, which passes
  // sound through unchanged.
  EXPECT_EQ(c->calibrationLeft()[0], 1.0f);
  EXPECT_EQ(c->calibrationLeft()[1], 0.0f);
  EXPECT_TRUE(logged("(zp_sysconfigvbap:168)"));
  EXPECT_TRUE(logged(" - FATAL:  ZP bin files not found! Fatal Error!"));
  EXPECT_TRUE(logged("(zp_sysconfigeq:110)"));
  EXPECT_TRUE(logged("ZP EQ files not found! Fatal Error!"));
  // Model 2 has a file name of its own, and the log names that file when the load fails.
  EXPECT_FALSE(c->loadEqConfigForModel(2));
  EXPECT_TRUE(logged("EqConfig-Belk.xml not found"));
}

TEST_F(SysConfigTest, EqFileFixtures) {
  struct Case {
    const char* what;
    std::string text;
    bool ok;
  };
  // The root element has to open the text: a declaration or a comment ahead of it is refused,
  // although both are legal XML. Cutting the document at 100 characters leaves elements unclosed.
  const Case cases[] = {
      {"valid", eqDocument(), true},
      {"no RightBypass", eqDocument("", "RightBypass"), false},
      {"no version", [] {
         std::string d = eqDocument();
         // The count 22 is the length of the version element, 9 + 3 + 10 characters, so the whole
         // element disappears and not just its value.
         return d.replace(d.find("<version>1.0</version>"), 22, "");
       }(), false},
      {"declaration first", "<?xml version=\"1.0\"?>\n" + eqDocument(), false},
      {"comment first", "<!-- eq -->\n" + eqDocument(), false},
      {"empty", "", false},
      {"malformed", eqDocument().substr(0, 100), false},
  };
  for (const Case& k : cases) {
    EqConfigData d;
    std::string error;
    // The streamed name and error tell which row failed, as the loop carries on after a mismatch.
    EXPECT_EQ(parseEqConfigText(k.text.data(), k.text.size(), d, error), k.ok) << k.what << ": " << error;
    if (!k.ok) {
      EXPECT_FALSE(error.empty()) << k.what;
    }
  }
}

TEST_F(SysConfigTest, FilterFieldsAndTypes) {
  // Each filter isolates one rule: an unknown type name, absent fields, an empty number, a number
  // with a leading space, a missing type attribute, and a flag text that is no boolean.
  const std::string filters =
      "<Filter type=\"Shelf\"><F0>200</F0><QFactor>2</QFactor></Filter>"
      "<Filter type=\"Notch\"><F0>1000</F0></Filter>"
      "<Filter type=\"Peaking\"><QFactor></QFactor><dBGain> -3.5</dBGain></Filter>"
      "<Filter><InvPhase>TRUE</InvPhase><DelaySecs>0.0005</DelaySecs></Filter>"
      "<Filter type=\"Delay\"><InvPhase>maybe</InvPhase></Filter>"
      "<Other/>";
  const std::string doc = eqDocument("", "", filters);
  EqConfigData d;
  std::string error;
  ASSERT_TRUE(parseEqConfigText(doc.data(), doc.size(), d, error)) << error;
  // Six children go in and five filters come out, because an element that is not a Filter is
  // skipped without failing the document.
  ASSERT_EQ(d.LeftBypass.size(), 5u);
  EXPECT_EQ(d.LeftBypass[0].type, 0);  // unknown name: all-pass
  EXPECT_EQ(d.LeftBypass[0].F0, 200.0f);
  EXPECT_EQ(d.LeftBypass[1].type, 2);
  // Notch gives only F0, so its other numbers have to stay at zero.
  EXPECT_EQ(d.LeftBypass[1].F0, 1000.0f);
  EXPECT_EQ(d.LeftBypass[1].QFactor, 0.0f);
  EXPECT_EQ(d.LeftBypass[1].dBGain, 0.0f);
  EXPECT_EQ(d.LeftBypass[2].QFactor, 0.0f);
  // The space ahead of -3.5 is skipped, while the empty QFactor of the same filter counts as 0.
  EXPECT_EQ(d.LeftBypass[2].dBGain, -3.5f);
  EXPECT_EQ(d.LeftBypass[3].type, 0);  // no attribute
  // TRUE in capitals is accepted, so the comparison ignores case.
  EXPECT_EQ(d.LeftBypass[3].InvPhase, 1);
  EXPECT_EQ(d.LeftBypass[3].DelaySecs, 0.0005f);
  EXPECT_EQ(d.LeftBypass[4].type, 11);
  // A text that is not a boolean leaves the flag at 0 and does not fail the document.
  EXPECT_EQ(d.LeftBypass[4].InvPhase, 0);
  EXPECT_EQ(d.device, "Test");
  EXPECT_EQ(d.version, "1.0");
}

TEST_F(SysConfigTest, BooleanAndNumberRules) {
  struct Case {
    const char* itd;
    const char* xover;
    bool expectedItd;
    float expectedXover;
  };
  // Text that cannot be used leaves the default in place: "no" keeps EnableITD true, "abc" and an
  // empty number keep 150, and so does 30000, which is read as a number but not accepted as a
  // crossover. "False" shows that case does not matter.
  const Case cases[] = {{"0", "200", false, 200.0f},   {"no", "abc", true, 150.0f},
                        {"False", "", false, 150.0f},  {"7", "120.5", true, 120.5f},
                        {"TRUE", "30000", true, 150.0f}};
  for (const Case& k : cases) {
    std::string doc = eqDocument();
    // The counts 24 and 22 are the lengths of the replaced elements; if eqDocument changes either
    // element, the search text and its count have to change with it.
    doc.replace(doc.find("<EnableITD>1</EnableITD>"), 24, std::string("<EnableITD>") + k.itd + "</EnableITD>");
    doc.replace(doc.find("<XOverFc>150</XOverFc>"), 22, std::string("<XOverFc>") + k.xover + "</XOverFc>");
    EqConfigData d;  // starts from the defaults, as the configuration does
    std::string error;
    ASSERT_TRUE(parseEqConfigText(doc.data(), doc.size(), d, error)) << error;
    EXPECT_EQ(d.EnableITD, k.expectedItd) << k.itd;
    EXPECT_EQ(d.XOverFc, k.expectedXover) << k.xover;
  }
}

TEST_F(SysConfigTest, NumbersIgnoreTheHostLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because a later setlocale call may overwrite the string that the pointer
  // refers to.
  const std::string saved = previous ? previous : "C";
  // The second name is tried only when the first is not installed. A failed setlocale leaves the
  // locale as it was, so skipping needs no restore.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
      std::setlocale(LC_NUMERIC, "de_DE") == nullptr) {
    GTEST_SKIP() << "no German locale installed";
  }
  std::string doc = eqDocument();
  doc.replace(doc.find("<XOverFc>150</XOverFc>"), 22, "<XOverFc>1.5e2.5</XOverFc>");
  EqConfigData d;
  std::string error;
  const bool ok = parseEqConfigText(doc.data(), doc.size(), d, error);
  // The locale belongs to the whole process, so it is put back before the ASSERT below can leave
  // the test.
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(ok);
  EXPECT_EQ(d.XOverFc, 150.0f);
}

TEST_F(SysConfigTest, FailedModelLoadKeepsEveryListAndNotifiesNobody) {
  write(local + "/EqConfig.xml", eqDocument());
  ConfigRef c;
  ASSERT_TRUE(c->ready());
  int notified = 0;
  c->subscribe(ConfigEvent::EqConfigLoaded, this, [&](const ConfigEvent&) { ++notified; });
  // The notch stands in LeftBypass, which comes before the absent RightBypass in the document. A
  // loader that filled the live lists while reading would therefore have replaced the peaking
  // filter by the time it failed.
  write(settings + "/EqConfig-Belk.xml", eqDocument("", "RightBypass", "<Filter type=\"Notch\"/>"));
  EXPECT_FALSE(c->loadEqConfigForModel(2));
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(c->eq().LeftBypass.size(), 1u);
  EXPECT_EQ(c->eq().LeftBypass[0].type, 1);  // the old peaking filter, not the notch
  EXPECT_EQ(c->eq().RightBypass.size(), 1u);
  EXPECT_TRUE(logged("no RightBypass element"));
  c->unsubscribe(this);
}

TEST_F(SysConfigTest, ModelFileLookupOrder) {
  // Each file carries a different filter type, so the type that ends up in LeftBypass tells which
  // file was read: Notch is 2, HighPass 6 and BandPass 7.
  write(settings + "/EqConfig-Belk.xml", eqDocument("", "", "<Filter type=\"Notch\"/>"));
  write(local + "/EqConfig-Belk.xml", eqDocument("", "", "<Filter type=\"BandPass\"/>"));
  write(settings + "/EqConfig.xml", eqDocument("", "", "<Filter type=\"HighPass\"/>"));
  ConfigRef c;
  EXPECT_EQ(c->eq().LeftBypass[0].type, 6);  // model-independent file from SettingsDir
  ASSERT_TRUE(c->loadEqConfigForModel(2));
  EXPECT_EQ(c->eq().LeftBypass[0].type, 7);  // the local file wins
  ASSERT_TRUE(c->loadEqConfigForModel(7));
  // Type 6 stands only in EqConfig.xml, so model 7 has fallen back to the model-independent file.
  EXPECT_EQ(c->eq().LeftBypass[0].type, 6);
  EXPECT_EQ(eqConfigFileName(0), "EqConfig-Yarrin.xml");
  EXPECT_EQ(eqConfigFileName(5), "EqConfig-Evrin.xml");
  EXPECT_EQ(eqConfigFileName(-1), "EqConfig.xml");
}

// An object that is not ready notifies nobody of a new head size, as NotReadyQueuesNothing shows.
// Here the load that makes it ready must itself be heard, exactly once, by a handler subscribed
// before it.
TEST_F(SysConfigTest, ReadyAfterALaterLoadSoEnginesHearOfIt) {
  ConfigRef c;
  ASSERT_FALSE(c->ready());
  int notified = 0;
  c->subscribe(ConfigEvent::EqConfigLoaded, this, [&](const ConfigEvent&) { ++notified; });
  write(settings + "/EqConfig-Arvo.xml", eqDocument());
  ASSERT_TRUE(c->loadEqConfigForModel(1));
  EXPECT_TRUE(c->ready());
  EXPECT_EQ(notified, 1);
  // The handler refers to notified, which is destroyed before the ConfigRef declared above it, so
  // it has to be removed here.
  c->unsubscribe(this);
}

TEST_F(SysConfigTest, EventBroker) {
  write(local + "/EqConfig.xml", eqDocument());
  ConfigRef c;
  std::vector<std::string> calls;
  int a = 0, b = 0;
  c->subscribe(ConfigEvent::HeadSizeChanged, &a, [&](const ConfigEvent&) { calls.push_back("a3"); });
  c->subscribe(ConfigEvent::EqConfigLoaded, &a, [&](const ConfigEvent&) { calls.push_back("a2"); });
  c->subscribe(ConfigEvent::EqConfigLoaded, &b, [&](const ConfigEvent&) { calls.push_back("b2-old"); });
  // The same event and owner as the line before, so this handler takes the place of the old one
  // and "b2-old" must never appear.
  c->subscribe(ConfigEvent::EqConfigLoaded, &b, [&](const ConfigEvent&) { calls.push_back("b2"); });

  c->setHeadSize(0.152f);  // unchanged: nothing
  EXPECT_TRUE(calls.empty());
  // A change of 0.0004 already counts, and the call dispatches by itself: the handler has run when
  // it returns.
  c->setHeadSize(0.1524f);
  EXPECT_EQ(calls, std::vector<std::string>{"a3"});
  EXPECT_FLOAT_EQ(c->headSize(), 0.1524f);
  // NAN compares unequal to everything, so a plain test for a changed value would let it through;
  // it has to be refused separately.
  c->setHeadSize(NAN);
  EXPECT_EQ(calls.size(), 1u);

  // Two events pending at once: the newest first; twice raised is held once;
  // a replaced handler is called once.
  calls.clear();
  // queue only records the event, and handlers run at dispatchEvents. HeadSizeChanged goes in
  // first and is delivered last.
  c->queue(ConfigEvent::HeadSizeChanged);
  c->queue(ConfigEvent::EqConfigLoaded);
  c->queue(ConfigEvent::EqConfigLoaded);
  EXPECT_TRUE(calls.empty());
  c->dispatchEvents();
  // Handlers of one event run in the order of their owners' addresses. Where a and b lie is up to
  // the compiler, so the expected order is worked out at run time.
  const std::vector<std::string> expected = {&a < &b ? "a2" : "b2", &a < &b ? "b2" : "a2", "a3"};
  EXPECT_EQ(calls, expected);
  calls.clear();
  // The first dispatch emptied the queue, so a second one calls nobody.
  c->dispatchEvents();
  EXPECT_TRUE(calls.empty());
  c->unsubscribe(&a);
  c->unsubscribe(&b);
}

}  // namespace

namespace {

TEST_F(SysConfigTest, NotReadyQueuesNothing) {
  ConfigRef c;
  int notified = 0;
  c->subscribe(ConfigEvent::HeadSizeChanged, this, [&](const ConfigEvent&) { ++notified; });
  c->setHeadSize(0.2f);
  EXPECT_EQ(notified, 0);
  // Only the notification is withheld; the new value is stored all the same.
  EXPECT_FLOAT_EQ(c->headSize(), 0.2f);
  c->unsubscribe(this);
}

TEST_F(SysConfigTest, RegistryValuesAndPaths) {
  ConfigRef c;
  EXPECT_EQ(c->settingsDir(), settings);
  // The fixture's reader reports this type from now on. The next settingsDir call sees it, so the
  // folder is read from the registry anew and not remembered.
  registryType = kRegExpandSz;
  EXPECT_EQ(c->settingsDir(), "");
  // With no SettingsDir, nothing is looked up at the file system root.
  EXPECT_FALSE(c->loadEqConfigForModel(3));
  const RegistryReader withNul = [](const std::string&, const std::string&, uint32_t& type,
                                    std::vector<uint8_t>& data) {
    type = kRegSz;
    // These six bytes are the characters a, NUL, b. The string ends at the first NUL, so b is
    // dropped although the data goes on.
    data = {'a', 0, 0, 0, 'b', 0};
    return true;
  };
  EXPECT_EQ(readRegistryString(withNul, kZp3dRegistryKey, "SettingsDir"), "a");
  EXPECT_EQ(readRegistryString({}, kZp3dRegistryKey, "SettingsDir"), "");
}

// The default reader: the folders come from the machine hive of the registry
// stand-in, under a private registry root; the environment overrides a value
// only when set.
TEST_F(SysConfigTest, FoldersComeFromTheMachineHive) {
  namespace reg = kwplat::reg;
  const std::string registryRoot = root + "/registry";
  std::filesystem::create_directories(registryRoot);
  const char* oldRoot = std::getenv("KW_REGISTRY_ROOT");
  // Copied because the setenv call below may invalidate the pointer that getenv returned.
  const std::string savedRoot = oldRoot != nullptr ? oldRoot : "";
  ::setenv("KW_REGISTRY_ROOT", registryRoot.c_str(), 1);
  ::unsetenv("KW_ZP3D_SettingsDir");
  ::unsetenv("KW_ZP3D_CalFileDir");
  reg::resetForTests();
  // Removes the fixture's fake reader, so the calls below go through the default one.
  ZPSysConfig::setRegistryReader({});
  {
    // The inner scope closes the key and releases the configuration before the registry is reset.
    ConfigRef c;
    EXPECT_EQ(c->settingsDir(), "");  // no key yet
    reg::UniqueKey key;
    ASSERT_EQ(reg::createKey(reg::LocalMachine, u"SOFTWARE\\KAV\\ZP3D", reg::KeyAllAccess, key.put()), 0u);
    for (const auto& [name, folder] : {std::pair{u"SettingsDir", settings}, {u"CalFileDir", calibration}}) {
      const auto bytes = reg::stringBytes(kwplat::toUtf16(folder));
      ASSERT_EQ(reg::setValue(key.get(), name, reg::RegSz, bytes.data(), uint32_t(bytes.size())), 0u);
    }
    // The value was written after the configuration had been acquired, so this also shows that the
    // folder is looked up at the time of the call.
    EXPECT_EQ(c->settingsDir(), settings);
    EXPECT_EQ(c->calFileDir(), calibration);
    // The model file is found through the hive's folder.
    write(settings + "/EqConfig-Dask.xml", eqDocument());
    EXPECT_TRUE(c->loadEqConfigForModel(4));

    ::setenv("KW_ZP3D_SettingsDir", local.c_str(), 1);
    EXPECT_EQ(c->settingsDir(), local);
    // An override for one value leaves the other one coming from the hive.
    EXPECT_EQ(c->calFileDir(), calibration);
    ::unsetenv("KW_ZP3D_SettingsDir");

    // Another type than REG_SZ gives no folder.
    const auto bytes = reg::stringBytes(kwplat::toUtf16(settings));
    ASSERT_EQ(reg::setValue(key.get(), u"SettingsDir", reg::RegExpandSz, bytes.data(), uint32_t(bytes.size())), 0u);
    EXPECT_EQ(c->settingsDir(), "");
  }
  reg::resetForTests();
  if (oldRoot != nullptr) {
    ::setenv("KW_REGISTRY_ROOT", savedRoot.c_str(), 1);
  } else {
    ::unsetenv("KW_REGISTRY_ROOT");
  }
}

TEST_F(SysConfigTest, CalibrationFiles) {
  // A calibration image is two responses of 16384 bytes, or 4096 floats, each: left at offset 0
  // and right at 16384. The 40000 bytes exceed the 32768 needed, and the surplus does no harm.
  std::vector<uint8_t> image(40000, 0);
  const float two = 2.0f, three = 3.0f;
  std::memcpy(&image[0], &two, 4);
  std::memcpy(&image[16384], &three, 4);
  writeBytes(local + "/x.cal", image);
  writeBytes(local + "/x.CAL", image);
  // One byte less than the two responses need, so the file must be refused whole.
  writeBytes(calibration + "/short.cal", std::vector<uint8_t>(32767, 0));
  // Clearing the first left value makes the next file differ from x.cal, so the test can tell
  // which of them was loaded.
  std::memset(&image[0], 0, 4);
  writeBytes(calibration + "/cal", image);
  std::vector<uint8_t> other(32768, 0);
  const float five = 5.0f;
  std::memcpy(&other[0], &five, 4);
  writeBytes(calibration + "/x.cal", other);  // the local one wins
  writeBytes(settings + "/s.cal", other);
  // This file lies in the parent of the search folders and has a valid size, so only the check of
  // the name can refuse it.
  writeBytes(root + "/escape.cal", other);

  ConfigRef c;
  // The file exists with valid contents; it is the capital extension that is refused.
  EXPECT_FALSE(c->loadCalibrationFile(u"x.CAL"));
  EXPECT_FALSE(c->calibrationLoaded());
  EXPECT_FALSE(c->loadCalibrationFile(u"short.cal"));
  EXPECT_FALSE(c->calibrationLoaded());
  EXPECT_FALSE(c->loadCalibrationFile(u"missing.cal"));
  EXPECT_TRUE(logged("(zp_sysconfighpcalib:99) ["));
  EXPECT_TRUE(logged(" - ERR:   calibration file not found!"));
  EXPECT_FALSE(c->loadCalibrationFile(u"../escape.cal"));
  EXPECT_FALSE(c->loadCalibrationFile(u"..\\escape.cal"));

  ASSERT_TRUE(c->loadCalibrationFile(u"x.cal"));
  EXPECT_TRUE(c->calibrationLoaded());
  EXPECT_EQ(c->calibrationLeft()[0], 2.0f);
  EXPECT_EQ(c->calibrationRight()[0], 3.0f);
  // A name that is just "cal", without a dot, is accepted.
  ASSERT_TRUE(c->loadCalibrationFile(u"cal"));
  EXPECT_EQ(c->calibrationLeft()[0], 0.0f);
  // This file exists only under SettingsDir, so that folder is searched for calibrations too.
  ASSERT_TRUE(c->loadCalibrationFile(u"s.cal"));
  EXPECT_EQ(c->calibrationLeft()[0], 5.0f);
}

TEST_F(SysConfigTest, DspLogLineShape) {
  const std::string withFile = DspLog::formatLine(3, "zp_sysconfigeq", 110, "hello");
  // With a source name the line carries the name, the line number and a level label; without one,
  // as below, the text follows the bracketed number directly.
  EXPECT_TRUE(std::regex_match(withFile, std::regex(R"(\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2}\(zp_sysconfigeq:110\) \[\d{6,}\] - INFO:  hello\n)")))
      << withFile;
  const std::string noFile = DspLog::formatLine(4, nullptr, 0, "x");
  EXPECT_TRUE(std::regex_match(noFile, std::regex(R"(\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2} \[\d{6,}\]x\n)")))
      << noFile;
  log.clear();
  DspLog::log(6, nullptr, 0, "dropped");
  // Level 5 is still written while level 6 above is not. The 2000 characters are cut to 1023, and
  // the newline is added after the cut.
  DspLog::log(5, nullptr, 0, "%s", std::string(2000, 'y').c_str());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find(std::string(1023, 'y') + "\n"), std::string::npos);
  EXPECT_EQ(log[0].find(std::string(1024, 'y')), std::string::npos);
}

}  // namespace

namespace {

TEST_F(SysConfigTest, ShippedEqualiserFilesLoadForEveryModel) {
  // Model -1 gives the model-independent EqConfig.xml, which makes the object ready at startup; 0
  // to 5 give the files per model.
  for (int32_t model = -1; model <= 5; ++model) {
    const std::string name = eqConfigFileName(model);
    std::filesystem::copy_file(std::string(KW_EQ_DATA_DIR) + "/" + name, settings + "/" + name);
  }
  ConfigRef c;
  ASSERT_TRUE(c->ready());
  for (int32_t model = 0; model <= 5; ++model) {
    ASSERT_TRUE(c->loadEqConfigForModel(model)) << model;
    for (const auto* list : {&c->eq().LeftDriverPost, &c->eq().RightDriverPost, &c->eq().LFChannel,
                             &c->eq().LeftBypass, &c->eq().RightBypass}) {
      EXPECT_EQ(list->size(), 1u) << model;
    }
    EXPECT_EQ(c->eq().XOverFc, 150.0f);
    EXPECT_TRUE(c->eq().EnableITD);
  }
  // Model 5 was loaded last, so its device name is the one left.
  EXPECT_EQ(c->eq().device, "Velmora Evrin");
}

}  // namespace
