// Template bodies of the record list writer and readers (included by codec.h).
#pragma once

#include "platform/win32_error.h"

namespace KW {

// Works in two passes: the first asks the writer for each element's size with a null buffer, the
// second writes at a running offset. Three device records of 2840 bytes give needed 8520, and a
// null buffer is refused only after that sum is set.
template <typename T>
uint32_t writeArray(size_t& needed, char* buffer, size_t bufferSize, const std::vector<T>& records,
                    ElementWriter<T> writer) {
  needed = 0;
  if (!writer) return kwplat::err::InvalidParameter;
  for (const T& record : records) {
    size_t one = 0;
    (void)writer(one, nullptr, 0, record);  // the size query's 87 is expected
    needed += one;
  }
  if (!buffer) return kwplat::err::InvalidParameter;
  if (bufferSize < needed) return kwplat::err::NotEnoughMemory;
  size_t offset = 0;
  for (const T& record : records) {
    size_t one = 0;
    // The writer sees only the space left. An error here leaves the earlier elements in the buffer
    // and needed at the full total.
    if (const uint32_t rc = writer(one, buffer + offset, bufferSize - offset, record)) return rc;
    offset += one;
  }
  return kwplat::err::Success;
}

template <typename T>
uint32_t readArray(std::vector<T>& records, const char* data, size_t size, RecordReader<T> reader) {
  if (!reader) return kwplat::err::InvalidParameter;
  if (!data || size == 0) {
    records.clear();
    return kwplat::err::Success;
  }
  // Tested before the clear, so input that is too short keeps the caller's list.
  if (size < sizeof(T)) return kwplat::err::InvalidParameter;
  records.clear();
  records.reserve(size / sizeof(T));
  // With 2840-byte records, 6000 bytes reserve 2 places; the third turn has 320 bytes left, so a
  // reader that wants a full record ends it with 87.
  for (size_t offset = 0; offset < size; offset += sizeof(T)) {
    T record;
    if (const uint32_t rc = reader(record, data + offset, size - offset)) return rc;
    records.push_back(record);
  }
  return kwplat::err::Success;
}

template <typename T>
uint32_t readArray(std::vector<T>& records, const char* data, size_t size, SizedElementReader<T> reader) {
  if (!reader) return kwplat::err::InvalidParameter;
  records.clear();
  if (!data || size == 0) return kwplat::err::Success;
  size_t offset = 0;
  while (offset < size) {
    T record;
    size_t used = 0;
    if (const uint32_t rc = reader(used, record, data + offset, size - offset)) return rc;
    // Zero would repeat the same offset forever; a larger value would accept an element that
    // claims bytes behind the data.
    if (used == 0 || used > size - offset) return kwplat::err::InvalidData;  // a reader that makes no progress
    records.push_back(std::move(record));
    offset += used;
  }
  return kwplat::err::Success;
}

}  // namespace KW
