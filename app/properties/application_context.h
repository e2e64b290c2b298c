// What objects that hold no pointer to the store may ask about the attached
// headset. Callers use it on the GUI thread.
#pragma once

#include <QtPlugin>

class IVelmoraApplicationContext {
 public:
  virtual bool isDeviceConnected() = 0;
  virtual int currentProductId() = 0;
  virtual bool isArvoModel() = 0;

 protected:
  ~IVelmoraApplicationContext() = default;
};

Q_DECLARE_INTERFACE(IVelmoraApplicationContext, "IVelmoraApplicationContext")
