/*
 * Serves the settings requests of client programs: a payload is decoded, the settings store is
 * read or changed, and a reply or change notice goes back through the dispatcher. handleRequest is
 * the way in; it drops data types that are not for the store, checks the sender and routes by data
 * type. The handlers bind a fresh ConfigurationEditor to the interactive user, so no store state
 * is carried from one request to the next. Successful answers leave through emit and refusals
 * through fail, which sends an error record and returns the same code. The live equalizer bands in
 * equalizer_ are shared across requests, and other programs are told when they change.
 */
#include "server/settings/settings_request_handler.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "common/codec.h"
#include "platform/win32_error.h"
#include "protocol/shared_constants.h"
#include "protocol/vocabulary.h"
#include "server/settings/configuration_editor.h"
#include "server/settings/interactive_user.h"

namespace srv {

namespace err = kwplat::err;
using KW::DataType;
using KW::OperationType;

namespace {

// The dispatcher and the request records carry plain bytes, so the enums are turned into bytes
// once here.
constexpr uint8_t dt(DataType t) { return static_cast<uint8_t>(t); }
constexpr uint8_t op(OperationType o) { return static_cast<uint8_t>(o); }

// Kept as bytes to compare directly with the operation a client sent; a byte that matches none of
// them falls through to a handler's default answer.
constexpr uint8_t kGet = op(OperationType::Get);
constexpr uint8_t kSet = op(OperationType::Set);
constexpr uint8_t kAdd = op(OperationType::Add);
constexpr uint8_t kClone = op(OperationType::Clone);
constexpr uint8_t kRename = op(OperationType::Rename);
constexpr uint8_t kRemove = op(OperationType::Remove);

// An id a client sends must be a GUID text before it goes anywhere near the
// store; an empty one is left to the store's own answer.
bool badId(const std::u16string& id) { return !id.empty() && !isValidSettingsId(id); }

// Matches the whole text exactly, case included, against the fixed model names. The current
// lighting preset request uses it to tell a model key from a preset id.
bool isModelKey(std::u16string_view text) {
  return std::find(KW::kModelNames.begin(), KW::kModelNames.end(), text) != KW::kModelNames.end();
}

// Takes just the band values out of a preset, the form in which the live equalizer is held and
// sent.
KW::EqualizerData bandsOf(const KW::EqualizerPreset& preset) {
  KW::EqualizerData bands;
  for (size_t i = 0; i < KW::kEqualizerBandCount; ++i) bands.bands[i] = preset.band(i);
  return bands;
}

}  // namespace

// A null dispatcher is accepted here; handleRequest then answers BadEnvironment before any handler
// runs, which is why the handlers use dispatcher_ without a check.
SettingsRequestHandler::SettingsRequestHandler(IIpcDispatcher* dispatcher, KW::CurrentEqualizerData& equalizer)
    : dispatcher_(dispatcher), equalizer_(equalizer) {}

// ---- sending ----------------------------------------------------------------------------

template <typename Write>
uint32_t SettingsRequestHandler::emit(const Request& r, Form form, uint8_t dataType, uint8_t operation,
                                      Write write) {
  // The form picks the dispatcher call, so one serialisation path serves replies, change notices
  // and notices meant for the other programs. The asking client's id goes along in all three.
  auto deliver = [&](const char* bytes, size_t n) {
    switch (form) {
      case Form::Reply:
        dispatcher_->send(r.client, dataType, operation, bytes, n);
        break;
      case Form::ChangeNotice:
        dispatcher_->sendAndNotify(r.client, dataType, operation, bytes, n);
        break;
      case Form::NoticeToOthers:
        dispatcher_->notify(r.client, dataType, operation, bytes, n);
        break;
    }
  };
  // The first try writes into a stack buffer, which spares a heap allocation for answers that fit.
  char stack[kReplyStackBuffer] = {};
  size_t needed = 0;
  // `write` must set `needed` to the full length even when it reports that the buffer is too
  // small, because the second try is sized from it. It may run twice, so it must not change
  // anything but its outputs.
  uint32_t rc = write(needed, stack, sizeof stack);
  if (rc == err::Success) {
    deliver(stack, needed);
    return rc;
  }
  // The size test separates "buffer too small" from a real memory failure: NotEnoughMemory with a
  // length that would have fitted is not retried but reported below.
  if (rc == err::NotEnoughMemory && needed > sizeof stack) {
    // An answer that cannot travel in one message is refused openly rather
    // than dropped on the way.
    if (!KW::fitsInMessage(needed)) return fail(r, err::MoreData, kDetailStoreRefused);
    std::vector<char> heap(needed);
    // With a 100-byte overrun, for example, the first call reports the full length and this one
    // gets exactly that much room. If it still fails, its code is the one reported.
    rc = write(needed, heap.data(), heap.size());
    if (rc == err::Success) {
      deliver(heap.data(), needed);
      return rc;
    }
  }
  // Handlers call emit after the store was changed, so an error from here means that the answer
  // could not be built, not that the change was undone.
  return fail(r, rc, kDetailSerialisation);
}

// The strings travel in the order given, and that order is the message's layout: receivers tell a
// profile id from a preset id by position.
uint32_t SettingsRequestHandler::emitStrings(const Request& r, Form form, uint8_t dataType, uint8_t operation,
                                             const std::vector<std::u16string>& strings) {
  return emit(r, form, dataType, operation, [&](size_t& needed, char* buf, size_t cap) {
    return KW::writeWideStringList(needed, buf, cap, strings);
  });
}

void SettingsRequestHandler::sendError(uint32_t clientId, uint8_t dataType, uint8_t operation, uint32_t error,
                                       uint32_t detail) {
  // Checked here as well, so an error can be sent without going through handleRequest first.
  if (dispatcher_ == nullptr) return;
  KW::RequestError record{};
  record.code = error;
  record.detail = detail;
  // The message itself goes out as RequestError with Set; the type and operation of the refused
  // request travel inside the record, so the client can match the error to what it asked.
  record.dataType = dataType;
  record.operation = operation;
  // The whole array is sent, so its length is also the message length and has to stay in step with
  // what writeRequestError fills.
  char bytes[12];
  KW::writeRequestError(record, bytes);
  dispatcher_->send(clientId, dt(DataType::RequestError), kSet, bytes, sizeof bytes);
}

// Returns the error it has just sent, so a handler can tell the client and its own caller in one
// return statement.
uint32_t SettingsRequestHandler::fail(const Request& r, uint32_t error, uint32_t detail) {
  sendError(r.client, r.dataType, r.operation, error, detail);
  return error;
}

// With no credentials source set, no check is made. With one, a client whose user id cannot be
// found is refused just like a client of the wrong user.
bool SettingsRequestHandler::senderAllowed(uint32_t clientId) {
  if (credentials_ == nullptr) return true;
  const std::optional<uid_t> uid = credentials_->clientUid(clientId);
  return uid && actsForConsoleUser(*uid);
}

// ---- routing -------------------------------------------------------------------------------

uint32_t SettingsRequestHandler::handleRequest(uint32_t clientId, uint8_t dataType, uint8_t operation,
                                               const char* data, uint64_t size) {
  // No error record can be sent without a dispatcher, so the return value is the sole sign of this
  // failure.
  if (dispatcher_ == nullptr) return err::BadEnvironment;
  // Keeps the type and operation as the client sent them. Errors are reported under these, even
  // where the success notice goes out under another type such as UserProfileChanged.
  const Request r{clientId, dataType, operation};
  const DataType t = static_cast<DataType>(dataType);
  // The client gets no error record for this; just the caller sees the code.
  if (t == DataType::FactoryReset && operation != kRemove) return err::BadCommand;
  // Filters before the sender check, so a message that is not for the store is passed over quietly
  // and draws no access error. A new data type has to be added here and in the switch below; if it
  // is missing here, its requests return Success and do nothing.
  switch (t) {
    case DataType::FactoryReset:
    case DataType::UserProfile:
    case DataType::CurrentUserProfile:
    case DataType::UserProfiles:
    case DataType::LightingOn:
    case DataType::HeadTrackingOn:
    case DataType::LightingPreset:
    case DataType::CurrentLightingPreset:
    case DataType::LightingPresets:
    case DataType::EqualizerPreset:
    case DataType::CurrentEqualizerPreset:
    case DataType::EqualizerPresets:
    case DataType::SpatialSoundType:
    case DataType::AppLanguage:
    case DataType::WindowLayout:
      break;
    default:
      return err::Success;  // 12, 16, 20 and anything else: not for the store
  }
  // The settings belong to the console user: another user's program may not
  // read or change them.
  if (!senderAllowed(clientId)) return fail(r, err::AccessDenied, kDetailStoreRefused);

  // Reached with the types admitted above, from a sender who passed the check.
  switch (t) {
    case DataType::FactoryReset: {
      ConfigurationEditor editor;
      return factoryReset(r, ConfigurationEditor::forInteractiveUser(editor));
    }
    case DataType::UserProfile:
    case DataType::CurrentUserProfile:
    case DataType::UserProfiles:
      return handleUserProfiles(clientId, dataType, operation, data, size);
    case DataType::LightingOn:
    case DataType::HeadTrackingOn:
      return handleSwitches(clientId, dataType, operation, data, size);
    case DataType::LightingPreset:
    case DataType::CurrentLightingPreset:
    case DataType::LightingPresets:
      return handleLightingPresets(clientId, dataType, operation, data, size);
    case DataType::EqualizerPreset:
    case DataType::CurrentEqualizerPreset:
    case DataType::EqualizerPresets: {
      // The handler sends its own answer first, and the live bands follow. A Set on
      // EqualizerPreset is left out of the condition because the handler pushes the edited bands
      // itself.
      const uint32_t rc = handleEqualizerPresets(clientId, dataType, operation, data, size);
      if (operation == kSet && (t == DataType::CurrentEqualizerPreset || t == DataType::EqualizerPresets)) {
        // A second editor, since the one the handler used was local to it; this one reads the
        // state after the change.
        ConfigurationEditor editor;
        refreshEqualizerData(clientId, ConfigurationEditor::forInteractiveUser(editor));
      }
      return rc;
    }
    case DataType::SpatialSoundType:
      return handleSpatialSoundType(clientId, dataType, operation, data, size);
    case DataType::AppLanguage:
      return handleAppLanguage(clientId, dataType, operation, data, size);
    case DataType::WindowLayout:
      return handleWindowLayout(clientId, dataType, operation, data, size);
    default:
      return err::Success;
  }
}

// ---- equalizer data -------------------------------------------------------------------------

void SettingsRequestHandler::pushEqualizerBands(uint32_t clientId, const KW::EqualizerData& bands) {
  // Sent through notify rather than send, so the bands go out as a notice and not as the answer to
  // the request.
  char bytes[KW::kEqualizerDataWireSize];
  KW::writeEqualizerData(bands, bytes);
  dispatcher_->notify(clientId, dt(DataType::EqualizerData), kSet, bytes, sizeof bytes);
}

// Only bands that were really read are ever made current: a failed read leaves
// the live equalizer as it is.
void SettingsRequestHandler::refreshEqualizerData(uint32_t clientId, const ConfigurationEditor& editor) {
  KW::EqualizerData bands;
  if (!editor.loadEqualizerData(bands)) return;
  // The comparison and the store are one call, so bands equal to the live ones cause no notice,
  // and a repeated Set of the same preset stays quiet.
  if (equalizer_.storeIfChanged(bands)) pushEqualizerBands(clientId, bands);
}

// ---- factory reset -----------------------------------------------------------------------------

uint32_t SettingsRequestHandler::sendProfileList(const Request& r, uint8_t operation, ConfigurationEditor& editor) {
  // The type and operation of the answer are set apart from `r` because factoryReset calls this
  // too: its request says FactoryReset and Remove, while the list goes out as UserProfiles with
  // Get. Errors still name the original request.
  KW::LiteUserProfiles list;
  const uint32_t rc = editor.readLiteUserProfiles(list);
  if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
  return emit(r, Form::Reply, dt(DataType::UserProfiles), operation, [&](size_t& needed, char* buf, size_t cap) {
    return KW::writeLiteUserProfiles(needed, buf, cap, list);
  });
}

uint32_t SettingsRequestHandler::factoryReset(const Request& r, ConfigurationEditor& editor) {
  // A failed clear ends the reset before anything is rebuilt. After that the steps run in order,
  // profiles first, since the list, the current profile and the bands are all read from the
  // rebuilt store.
  const uint32_t rc = editor.clear();
  if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
  (void)editor.createSystemProfiles();
  // The status of this answer is kept and returned at the end; the notices that follow do not
  // alter it.
  const uint32_t sent = sendProfileList(r, kGet, editor);
  // The other programs follow the fresh store: its current profile, and the
  // equalizer of that profile for the audio plug-in.
  std::u16string current;
  // If the store names no current profile, the notice is left out and the reset still goes on.
  if (editor.getCurrentUserProfile(current) == err::Success) {
    (void)emitStrings(r, Form::NoticeToOthers, dt(DataType::CurrentUserProfile), kSet, {current});
  }
  // Comes after the profiles are created, so the bands read are those of the fresh store.
  refreshEqualizerData(r.client, editor);
  return sent;
}

// ---- user profiles ------------------------------------------------------------------------------

uint32_t SettingsRequestHandler::handleUserProfiles(uint32_t clientId, uint8_t dataType, uint8_t operation,
                                                    const char* data, uint64_t size) {
  const Request r{clientId, dataType, operation};
  // Bound anew for each request, so a change of the interactive user takes effect with the next
  // message.
  ConfigurationEditor editor;
  ConfigurationEditor::forInteractiveUser(editor);
  std::vector<std::u16string> s;
  const auto t = static_cast<DataType>(dataType);

  // Any operation on this type gets the list, sent back under the operation the client used; the
  // payload is not looked at.
  if (t == DataType::UserProfiles) return sendProfileList(r, operation, editor);

  if (t == DataType::CurrentUserProfile) {
    if (operation == kGet) {
      std::u16string id;
      const uint32_t rc = editor.getCurrentUserProfile(id);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emitStrings(r, Form::Reply, dataType, kGet, {id});
    }
    if (operation == kSet) {
      // The order of the two tests matters: s[0] may be touched only once the list was read with
      // one string in it. An empty id passes badId and gets the store's own answer.
      if (KW::readWideStringList(s, 1, data, size) != err::Success || badId(s[0])) {
        return fail(r, err::InvalidParameter, kDetailUnreadablePayload);
      }
      const uint32_t rc = editor.setCurrentUserProfile(s[0]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      // Goes out as a change notice, so the asking client and the other programs hear of the new
      // current profile through one call.
      return emitStrings(r, Form::ChangeNotice, dataType, kSet, {s[0]});
    }
    // Other operations on this type change nothing and send nothing.
    return err::Success;
  }

  // UserProfile
  const uint8_t changed = dt(DataType::UserProfileChanged);
  // Changes below are announced as UserProfileChanged with the profile's id alone; a program that
  // wants the content has to ask for it with Get.
  switch (operation) {
    case kGet: {
      if (KW::readWideStringList(s, 1, data, size) != err::Success || badId(s[0])) {
        return fail(r, err::InvalidParameter, kDetailUnreadablePayload);
      }
      KW::UserProfile profile;
      KW::initUserProfile(profile);
      const uint32_t rc = editor.readUserProfile(profile, s[0]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emit(r, Form::Reply, dataType, kGet, [&](size_t& needed, char* buf, size_t cap) {
        return KW::writeRecord(needed, buf, cap, profile);
      });
    }
    case kAdd: {
      KW::UserProfile profile;
      // The payload is a whole profile record and not a string list, so the id has to be taken out
      // of its text field before it can be checked.
      if (KW::readRecord(profile, data, static_cast<size_t>(size)) != err::Success) {
        return fail(r, err::InvalidParameter, kDetailUnreadablePayload);
      }
      const std::u16string id(KW::fieldText(profile.id));
      // Needs a test of its own because badId lets an empty id pass. The separate detail code lets
      // the client tell a missing id from a malformed payload.
      if (id.empty()) return fail(r, err::InvalidData, kDetailEmptyProfileId);
      if (badId(id)) return fail(r, err::InvalidParameter, kDetailUnreadablePayload);
      const uint32_t rc = editor.createUserProfile(profile);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emitStrings(r, Form::ChangeNotice, changed, kAdd, {id});
    }
    case kClone: {
      // Reads [source id, new id, text]. The two ids are checked; the third string is free text
      // and goes to the store as sent.
      if (KW::readWideStringList(s, 3, data, size) != err::Success || badId(s[0]) || badId(s[1])) {
        return fail(r, err::InvalidParameter, kDetailUnreadablePayload);
      }
      const uint32_t rc = editor.copyUserProfile(s[0], s[1], s[2]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      (void)emitStrings(r, Form::ChangeNotice, changed, kClone, {s[1]});
      // The copy is announced first and as the current profile second, so a program does not hear
      // of a current profile it has not been told about. Nothing here sets the current profile;
      // the notice relies on copyUserProfile for that.
      return emitStrings(r, Form::ChangeNotice, dt(DataType::CurrentUserProfile), kSet, {s[1]});
    }
    case kRename: {
      // Reads [profile id, new name]; the name is free text, so just the id is held to the GUID
      // form.
      if (KW::readWideStringList(s, 2, data, size) != err::Success || badId(s[0])) {
        return fail(r, err::InvalidParameter, kDetailUnreadablePayload);
      }
      // The payload was readable but the name is unusable, hence the store's detail code and not
      // the unreadable one.
      if (s[1].empty()) return fail(r, err::InvalidParameter, kDetailStoreRefused);
      const uint32_t rc = editor.renameUserProfile(s[0], s[1]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emitStrings(r, Form::ChangeNotice, changed, kRename, {s[0]});
    }
    case kRemove: {
      if (KW::readWideStringList(s, 1, data, size) != err::Success || badId(s[0])) {
        return fail(r, err::InvalidParameter, kDetailUnreadablePayload);
      }
      // The id is sent on after the delete, so programs can drop the profile from their own lists
      // without reading the store.
      const uint32_t rc = editor.deleteUserProfile(s[0]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emitStrings(r, Form::ChangeNotice, changed, kRemove, {s[0]});
    }
    default:
      return err::Success;
  }
}

// ---- switches ---------------------------------------------------------------------------------------

uint32_t SettingsRequestHandler::handleSwitches(uint32_t clientId, uint8_t dataType, uint8_t operation,
                                                const char* data, uint64_t size) {
  const Request r{clientId, dataType, operation};
  ConfigurationEditor editor;
  ConfigurationEditor::forInteractiveUser(editor);
  // Both switches share one path because each is a single byte on the wire. Anything but
  // LightingOn is taken as head tracking, so the router must send no other type here.
  const bool lighting = static_cast<DataType>(dataType) == DataType::LightingOn;
  if (operation == kGet) {
    bool on = false;
    const uint32_t rc = lighting ? editor.getLightingOn(on) : editor.getHeadTrackingOn(on);
    if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
    // Get answers with exactly 0 or 1.
    const uint8_t byte = on ? 1 : 0;
    return emit(r, Form::Reply, dataType, kGet,
                [&](size_t& needed, char* buf, size_t cap) { return KW::writeRecord(needed, buf, cap, byte); });
  }
  if (operation == kSet) {
    // The byte is passed on and echoed as received: a client that sends 2 gets 2 back, not 1.
    uint8_t byte = 0;
    if (KW::readRecord(byte, data, static_cast<size_t>(size)) != err::Success) {
      return fail(r, err::InvalidParameter, kDetailUnreadablePayload);
    }
    const uint32_t rc = lighting ? editor.setLightingOn(byte) : editor.setHeadTrackingOn(byte);
    if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
    // Set is answered with a plain reply, unlike the preset and profile changes, so the other
    // programs get no notice from here.
    return emit(r, Form::Reply, dataType, kSet,
                [&](size_t& needed, char* buf, size_t cap) { return KW::writeRecord(needed, buf, cap, byte); });
  }
  return err::Success;
}

// ---- lighting presets ----------------------------------------------------------------------------------

uint32_t SettingsRequestHandler::handleLightingPresets(uint32_t clientId, uint8_t dataType, uint8_t operation,
                                                       const char* data, uint64_t size) {
  const Request r{clientId, dataType, operation};
  ConfigurationEditor editor;
  ConfigurationEditor::forInteractiveUser(editor);
  std::vector<std::u16string> s;
  const auto t = static_cast<DataType>(dataType);
  const uint8_t changed = dt(DataType::LightingPresetChanged);
  // One refusal for a payload that cannot be read and for an id in the wrong form; the client
  // cannot tell the two apart.
  auto unreadable = [&] { return fail(r, err::InvalidParameter, kDetailUnreadablePayload); };

  if (t == DataType::LightingPresets) {
    // The single string is the profile whose presets are wanted. The operation is not tested, so
    // each one gets the list.
    if (KW::readWideStringList(s, 1, data, size) != err::Success || badId(s[0])) return unreadable();
    KW::LightingPresets list;
    (void)editor.readSystemLightingPresets(list);
    // The same list has already been through the read of the system presets, whose result is
    // dropped; the status of the profile's own read alone decides whether the client gets an
    // answer.
    const uint32_t rc = editor.readLightingPresets(list, s[0]);
    if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
    // The profile id is written along with the presets, so the client can see which profile the
    // list belongs to.
    return emit(r, Form::Reply, dataType, operation, [&](size_t& needed, char* buf, size_t cap) {
      return KW::writeProfileLightingPresets(needed, buf, cap, s[0], list);
    });
  }

  if (t == DataType::CurrentLightingPreset) {
    if (operation == kGet) {
      // Reads [profile id, model key]. The second string is a model name and not a GUID, so badId
      // is not applied to it.
      if (KW::readWideStringList(s, 2, data, size) != err::Success || badId(s[0])) return unreadable();
      std::u16string presetId;
      const uint32_t rc = editor.getCurrentLightingPreset(presetId, s[0], s[1]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      // The answer is [profile id, preset id]; the model key the client asked about is not
      // repeated.
      return emitStrings(r, Form::Reply, dataType, kGet, {s[0], presetId});
    }
    if (operation == kSet) {
      if (KW::readWideStringList(s, 3, data, size) != err::Success || badId(s[0])) return unreadable();
      // Programs send [profile, model key, preset] or [profile, preset, model
      // key]; the model key is one of the fixed names, so both are understood.
      // The notice has one order, [profile, model key, preset], whatever the
      // request's: its readers cannot tell a preset id from a model key.
      const bool presetSecond = !isModelKey(s[1]) && isModelKey(s[2]);
      // For [profile, id, model], s[1] is no model name and s[2] is one, so the key comes from
      // s[2] and the preset from s[1]. If neither string or both are model names, the first order
      // is assumed.
      const std::u16string& modelKey = presetSecond ? s[2] : s[1];
      const std::u16string& presetId = presetSecond ? s[1] : s[2];
      // Can be checked only now, once it is settled which of the two strings is the preset id.
      if (badId(presetId)) return unreadable();
      const uint32_t rc = editor.setCurrentLightingPreset(s[0], presetId, modelKey);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emitStrings(r, Form::ChangeNotice, dataType, kSet, {s[0], modelKey, presetId});
    }
    return err::Success;
  }

  // LightingPreset
  switch (operation) {
    case kGet: {
      // Reads [profile id, preset id]; an empty id is not stopped here and gets the store's
      // answer.
      if (KW::readWideStringList(s, 2, data, size) != err::Success || badId(s[0]) || badId(s[1])) return unreadable();
      KW::LightingPreset preset;
      const uint32_t rc = editor.readLightingPreset(preset, s[0], s[1]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emit(r, Form::Reply, dataType, kGet, [&](size_t& needed, char* buf, size_t cap) {
        return KW::writeProfileLightingPreset(needed, buf, cap, s[0], preset);
      });
    }
    // Set and Add end in the same store call. They differ in the answer to an empty preset id,
    // which is refused here for Set alone, and in the operation the notice carries.
    case kSet:
    case kAdd: {
      std::u16string profileId;
      KW::LightingPreset preset;
      // The payload holds the profile id followed by the preset, so the ids come from two places:
      // the string and the record's own text field.
      if (KW::readProfileLightingPreset(profileId, preset, data, static_cast<size_t>(size)) != err::Success) {
        return unreadable();
      }
      const std::u16string presetId(KW::fieldText(preset.id));
      if (badId(profileId) || badId(presetId)) return unreadable();
      if (operation == kSet && presetId.empty()) return fail(r, err::FileNotFound, kDetailStoreRefused);
      // The preset replaces any older one of that id as a whole.
      const uint32_t rc = editor.writeLightingPreset(profileId, preset);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emitStrings(r, Form::ChangeNotice, changed, operation, {profileId, presetId});
    }
    case kClone: {
      // Reads [profile id, source preset id, new preset id, new name]; the copy stays within the
      // one profile.
      if (KW::readWideStringList(s, 4, data, size) != err::Success || badId(s[0]) || badId(s[1]) || badId(s[2])) {
        return unreadable();
      }
      // An empty new id passes badId, so it is stopped here, as is an empty name, before the
      // source is read.
      if (s[2].empty() || s[3].empty()) return fail(r, err::InvalidParameter, kDetailStoreRefused);
      KW::LightingPreset preset;
      uint32_t rc = editor.readLightingPreset(preset, s[0], s[1]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      // The preset is read whole and given a new id and name; its lighting groups are carried over
      // untouched.
      preset.setId(s[2]);
      preset.setName(s[3]);
      // A copy made by the user must not count as a factory preset, so the mark is cleared. It
      // stays when isStoredFactoryCopy accepts this pair of source and new id.
      if (!KW::isStoredFactoryCopy(s[1], s[2])) preset.Preloaded = 0;
      rc = editor.writeLightingPreset(s[0], preset);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      // The id is read back from the record, so the notice names what the preset's field holds.
      return emitStrings(r, Form::ChangeNotice, changed, kClone, {s[0], std::u16string(KW::fieldText(preset.id))});
    }
    case kRename: {
      // Reads [profile id, preset id, new name]; the name is free text and must merely not be
      // empty.
      if (KW::readWideStringList(s, 3, data, size) != err::Success || badId(s[0]) || badId(s[1])) return unreadable();
      if (s[2].empty()) return fail(r, err::InvalidParameter, kDetailStoreRefused);
      const uint32_t rc = editor.renameLightingPreset(s[0], s[1], s[2]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emitStrings(r, Form::ChangeNotice, changed, kRename, {s[0], s[1]});
    }
    case kRemove: {
      if (KW::readWideStringList(s, 2, data, size) != err::Success || badId(s[0]) || badId(s[1])) return unreadable();
      // An empty id is answered as "not found" without asking the store, as for Set above.
      if (s[1].empty()) return fail(r, err::FileNotFound, kDetailStoreRefused);
      const uint32_t rc = editor.deleteLightingPreset(s[0], s[1]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emitStrings(r, Form::ChangeNotice, changed, kRemove, {s[0], s[1]});
    }
    default:
      return err::Success;
  }
}

// ---- equalizer presets -----------------------------------------------------------------------------------

uint32_t SettingsRequestHandler::handleEqualizerPresets(uint32_t clientId, uint8_t dataType, uint8_t operation,
                                                        const char* data, uint64_t size) {
  // Follows the same pattern as the lighting presets, but the current preset belongs to a profile
  // and not to a profile and model, so its messages carry two ids and no model key.
  const Request r{clientId, dataType, operation};
  ConfigurationEditor editor;
  ConfigurationEditor::forInteractiveUser(editor);
  std::vector<std::u16string> s;
  const auto t = static_cast<DataType>(dataType);
  const uint8_t changed = dt(DataType::EqualizerPresetChanged);
  auto unreadable = [&] { return fail(r, err::InvalidParameter, kDetailUnreadablePayload); };

  if (t == DataType::EqualizerPresets) {
    if (KW::readWideStringList(s, 1, data, size) != err::Success || badId(s[0])) return unreadable();
    KW::EqualizerPresets list;
    (void)editor.readSystemEqualizerPresets(list);
    // Reads into the list that the system presets were read into. A failure there is passed over,
    // while a failure here refuses the request.
    const uint32_t rc = editor.readEqualizerPresets(list, s[0]);
    if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
    return emit(r, Form::Reply, dataType, operation, [&](size_t& needed, char* buf, size_t cap) {
      return KW::writeProfileEqualizerPresets(needed, buf, cap, s[0], list);
    });
  }

  if (t == DataType::CurrentEqualizerPreset) {
    if (operation == kGet) {
      // The one string is the profile id; the answer repeats it in front of the preset id.
      if (KW::readWideStringList(s, 1, data, size) != err::Success || badId(s[0])) return unreadable();
      std::u16string presetId;
      const uint32_t rc = editor.getCurrentEqualizerPreset(presetId, s[0]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emitStrings(r, Form::Reply, dataType, kGet, {s[0], presetId});
    }
    if (operation == kSet) {
      if (KW::readWideStringList(s, 2, data, size) != err::Success || badId(s[0]) || badId(s[1])) return unreadable();
      // Changes the store alone. The live bands follow in handleRequest, which rereads them after
      // this handler has returned.
      const uint32_t rc = editor.setCurrentEqualizerPreset(s[0], s[1]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emitStrings(r, Form::ChangeNotice, dataType, kSet, {s[0], s[1]});
    }
    return err::Success;
  }

  // EqualizerPreset
  switch (operation) {
    case kGet: {
      if (KW::readWideStringList(s, 2, data, size) != err::Success || badId(s[0]) || badId(s[1])) return unreadable();
      KW::EqualizerPreset preset;
      const uint32_t rc = editor.readEqualizerPreset(preset, s[0], s[1]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emit(r, Form::Reply, dataType, kGet, [&](size_t& needed, char* buf, size_t cap) {
        return KW::writeProfileEqualizerPreset(needed, buf, cap, s[0], preset);
      });
    }
    case kSet:
    case kAdd: {
      std::u16string profileId;
      KW::EqualizerPreset preset;
      // Decodes the profile id and the whole preset; the preset's own id is taken from its record
      // afterwards.
      if (KW::readProfileEqualizerPreset(profileId, preset, data, static_cast<size_t>(size)) != err::Success) {
        return unreadable();
      }
      const std::u16string presetId(KW::fieldText(preset.id));
      if (badId(profileId) || badId(presetId)) return unreadable();
      // Unlike the lighting presets, Set and Add go to two different store calls. An empty preset
      // id is not refused here, so the store answers it.
      const uint32_t rc = operation == kSet ? editor.updateEqualizerPreset(profileId, preset)
                                            : editor.createEqualizerPreset(profileId, preset);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      // The change notice goes out before any bands, and its status is kept so that the push below
      // does not alter the result.
      const uint32_t sent = emitStrings(r, Form::ChangeNotice, changed, operation, {profileId, presetId});
      if (operation == kSet) {
        // Edited bands go live only when they are the bands the user listens
        // to: the current preset of the current profile.
        std::u16string currentProfile, currentPreset;
        // Each test relies on the one before it, and a failed lookup counts as "not the current
        // preset". Ids are compared as plain text, case included.
        if (editor.getCurrentUserProfile(currentProfile) == err::Success && currentProfile == profileId &&
            editor.getCurrentEqualizerPreset(currentPreset, profileId) == err::Success &&
            currentPreset == presetId) {
          // The bands come from the record the client sent, which the store has just accepted, so
          // they are not read back.
          const KW::EqualizerData bands = bandsOf(preset);
          if (equalizer_.storeIfChanged(bands)) pushEqualizerBands(clientId, bands);
        }
      }
      return sent;
    }
    case kClone: {
      // Same four strings as the lighting clone: [profile id, source preset id, new preset id, new
      // name].
      if (KW::readWideStringList(s, 4, data, size) != err::Success || badId(s[0]) || badId(s[1]) || badId(s[2])) {
        return unreadable();
      }
      if (s[2].empty() || s[3].empty()) return fail(r, err::InvalidParameter, kDetailStoreRefused);
      KW::EqualizerPreset preset;
      uint32_t rc = editor.readEqualizerPreset(preset, s[0], s[1]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      // Just the id and the name are replaced, so the copy starts with the bands of its source.
      KW::setFieldText(preset.id, s[2]);
      KW::setFieldText(preset.Name, s[3]);
      // Same rule as for lighting presets: a user's copy loses the factory mark unless the pair of
      // ids is accepted as a stored factory copy.
      if (!KW::isStoredFactoryCopy(s[1], s[2])) preset.Preloaded = 0;
      // The copy is stored but not made current, so the live bands need no update.
      rc = editor.createEqualizerPreset(s[0], preset);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emitStrings(r, Form::ChangeNotice, changed, kClone, {s[0], std::u16string(KW::fieldText(preset.id))});
    }
    case kRename: {
      // Reads [profile id, preset id, new name]. The bands do not change, so nothing is pushed to
      // the live equalizer.
      if (KW::readWideStringList(s, 3, data, size) != err::Success || badId(s[0]) || badId(s[1])) return unreadable();
      if (s[2].empty()) return fail(r, err::InvalidParameter, kDetailStoreRefused);
      const uint32_t rc = editor.renameEqualizerPreset(s[0], s[1], s[2]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emitStrings(r, Form::ChangeNotice, changed, kRename, {s[0], s[1]});
    }
    case kRemove: {
      if (KW::readWideStringList(s, 2, data, size) != err::Success || badId(s[0]) || badId(s[1])) return unreadable();
      // Refused here because badId lets an empty id pass.
      if (s[1].empty()) return fail(r, err::FileNotFound, kDetailStoreRefused);
      const uint32_t rc = editor.deleteEqualizerPreset(s[0], s[1]);
      if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
      return emitStrings(r, Form::ChangeNotice, changed, kRemove, {s[0], s[1]});
    }
    default:
      return err::Success;
  }
}

// ---- spatial sound type, language, window layout -------------------------------------------------------

uint32_t SettingsRequestHandler::handleSpatialSoundType(uint32_t clientId, uint8_t dataType, uint8_t operation,
                                                        const char* data, uint64_t size) {
  const Request r{clientId, dataType, operation};
  ConfigurationEditor editor;
  ConfigurationEditor::forInteractiveUser(editor);
  std::u16string current;
  // The id itself is not used later. The lookup is a condition: while the store cannot name a
  // current profile, each operation is refused, before the payload is read.
  uint32_t rc = editor.getCurrentUserProfile(current);
  if (rc != err::Success) return fail(r, rc, kDetailUnreadablePayload);
  if (operation == kGet) {
    uint8_t value = 0;
    rc = editor.getSpatialSoundType(value);
    if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
    return emit(r, Form::Reply, dataType, kGet,
                [&](size_t& needed, char* buf, size_t cap) { return KW::writeRecord(needed, buf, cap, value); });
  }
  if (operation == kSet) {
    // One byte is expected; its value is not checked here but handed to the store as it came.
    uint8_t value = 0;
    if (KW::readRecord(value, data, static_cast<size_t>(size)) != err::Success) {
      return fail(r, err::InvalidParameter, kDetailStoreRefused);
    }
    rc = editor.setSpatialSoundType(value);
    if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
  }
  // A successful Set ends here too and sends nothing, so the client gets a message just when it
  // fails.
  return err::Success;
}

uint32_t SettingsRequestHandler::handleAppLanguage(uint32_t clientId, uint8_t dataType, uint8_t operation,
                                                   const char* data, uint64_t size) {
  const Request r{clientId, dataType, operation};
  ConfigurationEditor editor;
  ConfigurationEditor::forInteractiveUser(editor);
  if (operation == kGet) {
    std::u16string language;
    const uint32_t rc = editor.getAppLanguage(language);
    if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
    // The answer is a list of one string, the same layout the Set below reads.
    return emitStrings(r, Form::Reply, dataType, kGet, {language});
  }
  if (operation == kSet) {
    std::vector<std::u16string> s;
    if (KW::readWideStringList(s, 1, data, size) != err::Success) {
      return fail(r, err::InvalidParameter, kDetailUnreadablePayload);
    }
    // The language is free text here: no id check applies, and an empty string reaches the store
    // as well.
    const uint32_t rc = editor.setAppLanguage(s[0]);
    if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
    // Sent as a change notice, so the language is announced beyond the program that set it.
    return emitStrings(r, Form::ChangeNotice, dataType, kSet, {s[0]});
  }
  return err::Success;
}

uint32_t SettingsRequestHandler::handleWindowLayout(uint32_t clientId, uint8_t dataType, uint8_t operation,
                                                    const char* data, uint64_t size) {
  const Request r{clientId, dataType, operation};
  ConfigurationEditor editor;
  ConfigurationEditor::forInteractiveUser(editor);
  if (operation == kGet) {
    // Layouts are kept by profile, but the message names none; the layout asked for is that of the
    // profile that is current when the request is handled.
    std::u16string current;
    uint32_t rc = editor.getCurrentUserProfile(current);
    if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
    KW::WindowLayout layout;
    rc = editor.getWindowLayout(current, layout);
    if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
    return emit(r, Form::Reply, dataType, kGet,
                [&](size_t& needed, char* buf, size_t cap) { return KW::writeRecord(needed, buf, cap, layout); });
  }
  if (operation == kSet) {
    // Looked up before the payload is read, so without a current profile the request fails
    // whatever it carries.
    std::u16string current;
    uint32_t rc = editor.getCurrentUserProfile(current);
    if (rc != err::Success) return fail(r, rc, kDetailUnreadablePayload);
    KW::WindowLayout layout;
    // The layout must decode before the store is touched, so an unreadable payload leaves the
    // saved one as it was.
    if (KW::readRecord(layout, data, static_cast<size_t>(size)) != err::Success) {
      return fail(r, err::InvalidParameter, kDetailStoreRefused);
    }
    rc = editor.setWindowLayout(current, layout);
    if (rc != err::Success) return fail(r, rc, kDetailStoreRefused);
  }
  // As with the spatial sound type, a successful Set is silent; the return value goes to the
  // caller of handleRequest alone.
  return err::Success;
}

}  // namespace srv
