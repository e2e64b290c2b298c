// The messages the demo server sends to each client and the client sends back,
// and one line of text for what a message decodes to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kwdemo {

struct Message {
  uint8_t dataType;
  uint8_t operation;
  std::string data;
};

// A device record push, a list of lighting presets, a profile-prefixed equalizer
// preset list and an empty one.
std::vector<Message> serverMessages();
// A wide text and a user profile.
std::vector<Message> clientMessages();

// "DataTypeName/Operation: decoded fields" on one line; decode errors say so.
std::string describe(uint8_t dataType, uint8_t operation, const char* data, size_t size);

}  // namespace kwdemo
