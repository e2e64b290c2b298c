// The desktop program's audio library as the property objects see it: the
// receiver interface it calls on its own threads, and the store through which
// the properties read and set endpoint values.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

enum class ControllerType : uint32_t { GameOut = 0, ChatOut = 1, ChatIn = 2 };

// Called on the audio library's threads; every slot has an empty body.
class IVAudioDeviceVolumeCallbacks {
 public:
  virtual void onVolumeChanged(float /*volume*/, bool /*muted*/) {}
  virtual void onDeviceConnected() {}
  virtual void onDeviceDisconnected() {}
  virtual void onSpectrumData(const std::vector<std::complex<double>>& /*frame*/) {}
  // The recording and its format record as captured (one channel).
  virtual void onCalibrationDataCaptured(const std::vector<float>& /*samples*/, const std::vector<uint8_t>& /*format*/) {}
  virtual void onCalibrationFinished() {}
  // A measurement that could not be made or did not finish; no recording came.
  virtual void onCalibrationFailed(uint32_t /*error*/) {}

 protected:
  ~IVAudioDeviceVolumeCallbacks() = default;
};

class CallbackStore {
 public:
  IVAudioDeviceVolumeCallbacks* volumeCallbacks = nullptr;
  IVAudioDeviceVolumeCallbacks* micCallbacks = nullptr;
  IVAudioDeviceVolumeCallbacks* spectrumCallbacks = nullptr;
  IVAudioDeviceVolumeCallbacks* calibrationCallbacks = nullptr;

  // False when nothing could be read; the outputs are then untouched.
  virtual bool getVolume(ControllerType endpoint, float& level, bool& muted) = 0;
  virtual bool setMicVolume(double level) = 0;
  virtual bool getPeakLevel(ControllerType endpoint, float& level) = 0;
  virtual void deactivateCallbacks() = 0;
  virtual void activateCallbacks() = 0;
  virtual int ProcessCalibration() = 0;
  virtual void startCalibration() = 0;
  virtual void stopCalibration() = 0;

 protected:
  ~CallbackStore() = default;
};
