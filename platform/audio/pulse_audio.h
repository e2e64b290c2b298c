// The PulseAudio audio system (also served by PipeWire's PulseAudio server):
// sinks are render endpoints, sources other than monitors capture endpoints.
// A USB device's endpoint gets the instance id of its USB function from the
// shared helper (from the udev sysfs path when the server gives one, else from
// "device.vendor.id", "device.product.id" and the interface at the end of
// "device.bus_path"). Volume is the average of the channels; the peak is
// metered by a peak-detect stream on the endpoint's source. The device format
// is the sample spec as a wave format record; writes to it are kept in this
// process and take effect "after a restart", as the server cannot change a
// running sink's format.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio.h"

namespace kwplat::audio {

// `server`: a PulseAudio server string ("unix:/path/native"); empty: the
// environment's default. Connects on the first enumerator; E_ServiceNotRunning
// when no server answers (in 1 s), also once a connected server has gone,
// until it answers again. Every wait for the server is bounded: a connection,
// an answer and a stream's start 1 s, a render stream's play-out at stop 0.5 s.
// Its coming (the socket appearing) and going (the connection failing) are
// told to service watchers, for a server on a file system socket.
// `applicationName` is the name the server shows for the process's streams
// and connection (its volume control lists it so).
std::shared_ptr<IAudioSystem> makePulseAudioSystem(const std::string& server,
                                                   const std::string& applicationName = "velmorine-service");

// The file system socket a server string leads to ("unix:/path" or "/path",
// either after a "{machine id}", the first of a list); for an empty string the
// environment's PULSE_SERVER, else "$XDG_RUNTIME_DIR/pulse/native", where
// libpulse looks. Empty for a network server: its coming cannot be watched.
std::string pulseServerSocketPath(const std::string& server);

// The instance id of a USB audio device from PulseAudio device properties;
// empty when the properties do not name a USB device.
std::u16string pulseInstanceId(const std::string& bus, const std::string& vendorId, const std::string& productId,
                               const std::string& busPath, const std::string& sysfsPath);

}  // namespace kwplat::audio
