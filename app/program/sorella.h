// The application object: the property store, the bridge that receives the
// service's events and its wiring to the property objects, the start mode
// flags the QML shell reads, and the activation thread through which a later
// start of the program brings the running instance's window forward.
#pragma once

#include <QObject>
#include <QQuaternion>

#include <memory>
#include <thread>

#include "app/audio/audio_dev_provider.h"
#include "app/service/callbacks_bridge.h"
#include "app/properties/property_store.h"
#include "platform/instance.h"
#include "platform/sync.h"

class Sorella : public PropertyStore {
  Q_OBJECT
  Q_PROPERTY(bool isTraySrartup READ isTraySrartup CONSTANT)
  Q_PROPERTY(bool isForegroundSrartup READ isForegroundSrartup WRITE setForegroundSrartup)

 public:
  Sorella();
  ~Sorella() override;

  static Sorella* instance();

  // Exact, case-sensitive matches of every argument, the program path included.
  void parseArguments(int argc, char** argv);
  // Takes over the single-instance lock that start-up took, so it is held as
  // long as the application object lives.
  void adoptInstanceLock(std::unique_ptr<kwplat::NamedMutex> lock);
  void init();
  void connectUpdateSignals();
  void stopBackgroundWork();

  VelmoraCallbacksImpl& callbacks() { return callbacks_; }
  AudioDevProvider* audioLibrary() const { return audioLibrary_.get(); }
  bool isTraySrartup() const { return isTraySrartup_; }
  Q_INVOKABLE bool isForegroundSrartup() const { return isForegroundSrartup_; }
  Q_INVOKABLE void setForegroundSrartup(bool value) { isForegroundSrartup_ = value; }
  Q_INVOKABLE void doActivateBackTasks(bool activate) { emit activateBackTasks(activate); }
  Q_INVOKABLE void activateAudioUI(bool activate);

 signals:
  void signalDeviceConnected(bool connected);
  void activateBackTasks(bool activate);
  void signalSetAudioLibrary(CallbackStore* library);

 public slots:
  void onQuit() { stopBackgroundWork(); }
  void setDevInfoReceived(KW::DeviceInfo info);
  void setServiceConnected();
  void setHeadTrackingDataReceived(QQuaternion quaternion);
  void setDeviceConnected(KW::DeviceInfo info);
  void setDeviceDisconnected();
  void initializeAudio3dMode(KW::ApoTypeInfo info);
  void setSpatialMode(KW::ApoTypeInfo info);

 private:
  void activationThread();

  VelmoraCallbacksImpl callbacks_;
  bool isTraySrartup_ = false;
  bool isForegroundSrartup_ = false;
  // The audio library, made by init.
  std::shared_ptr<AudioDevProvider> audioLibrary_;
  bool registered_ = false;
  std::unique_ptr<kwplat::NamedMutex> instanceLock_;
  kwplat::NamedEvent activationEvent_;
  kwplat::Event stopEvent_{kwplat::Event::Reset::Auto};
  std::thread activation_;
};
