#include "system_data.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace {

// The last float of `count` at `bytes` that has a bit set, plus one; 0 when
// all are zero bytes. Read eight bytes at a time: the tail of a pair is
// thousands of zeros.
uint64_t floatsUpToLastSetBit(const uint8_t* bytes, uint64_t count) {
  uint64_t end = count * sizeof(float);
  while (end >= 8) {
    uint64_t word;
    std::memcpy(&word, bytes + end - 8, 8);
    if (word != 0) break;
    end -= 8;
  }
  while (end > 0 && bytes[end - 1] == 0) --end;
  return (end + sizeof(float) - 1) / sizeof(float);
}

class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  size_t remaining() const { return n_ - pos_; }
  const uint8_t* here() const { return p_ + pos_; }
  void skip(size_t count) { pos_ += std::min(count, remaining()); }
  bool read(void* dst, size_t count) {
    if (count > remaining()) return false;
    std::memcpy(dst, p_ + pos_, count);
    pos_ += count;
    return true;
  }
  template <typename T>
  bool value(T& v) {
    return read(&v, sizeof v);
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

template <typename T>
void put(std::vector<uint8_t>& out, const T& v) {
  const auto* b = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), b, b + sizeof v);
}
void putBytes(std::vector<uint8_t>& out, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}

}  // namespace

namespace {
constexpr size_t kMappedBytes = size_t{1} << 20;
}  // namespace

void* allocateUntouched(size_t bytes) {
  if (bytes >= kMappedBytes) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // A huge page is cleared whole at its first write: small pages keep the
    // untouched taps free.
    (void)::madvise(p, bytes, MADV_NOHUGEPAGE);
    return p;
  }
  void* p = ::operator new(bytes);
  std::memset(p, 0, bytes);
  return p;
}

bool populateForWriting(void* p, size_t bytes) noexcept {
  if (p == nullptr || bytes == 0) return true;
  static const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
  const auto to = (reinterpret_cast<uintptr_t>(p) + bytes + page - 1) & ~(page - 1);
  return ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
}

void releaseUntouched(void* p, size_t bytes) noexcept {
  if (p == nullptr) return;
  if (bytes >= kMappedBytes) {
    ::munmap(p, bytes);
  } else {
    ::operator delete(p);
  }
}

bool parseSystemData(const uint8_t* bytes, size_t size, SystemData& out, std::string& error) {
  SystemData d;
  Reader r(bytes, size);
  uint8_t nameLength = 0;
  if (!r.read(d.tag, 4) || !r.value(nameLength)) {
    error = "file ends inside the header";
    return false;
  }
  std::string name(nameLength, '\0');
  if (!r.read(name.data(), nameLength)) {
    error = "file ends inside the name";
    return false;
  }
  d.name = name.substr(0, name.find('\0'));
  int32_t N = 0;
  if (!r.value(N)) {
    error = "file ends before the direction count";
    return false;
  }
  if (N <= 0) {
    error = "direction count " + std::to_string(N) + " is not positive";
    return false;
  }
  // Every count is checked against the bytes left before anything is allocated.
  if (uint64_t(N) * 8 > r.remaining()) {
    error = "direction count " + std::to_string(N) + " is larger than the file";
    return false;
  }
  d.tableA.resize(N);
  d.tableB.resize(N);
  r.read(d.tableA.data(), sizeof(float) * N);
  r.read(d.tableB.data(), sizeof(float) * N);
  if (!r.value(d.spare) || !r.value(d.hrirLength)) {
    error = "file ends before the HRIR length";
    return false;
  }
  if (d.hrirLength != kHrirLength) {
    error = "HRIR length " + std::to_string(d.hrirLength) + " is not 4096";
    return false;
  }
  const uint64_t pairBytes = uint64_t(N) * 2 * kHrirLength * sizeof(float);
  if (pairBytes > r.remaining()) {
    error = "file ends inside the HRIR pairs";
    return false;
  }
  // Only the taps up to each response's last non-zero byte are copied; the
  // rest of the store stays the allocation's zeros, bit for bit what the file
  // holds. Loading the set used to write (and fault in) every one of its pages.
  d.left.resize(uint64_t(N) * kHrirLength);
  d.right.resize(uint64_t(N) * kHrirLength);
  uint32_t usedLength = 0;
  for (int32_t i = 0; i < N; ++i) {
    for (HrirStore* side : {&d.left, &d.right}) {
      const uint8_t* response = r.here();
      const uint64_t n = floatsUpToLastSetBit(response, kHrirLength);
      float* to = side->data() + uint64_t(i) * kHrirLength;
      // The one page or two a response's taps fill, mapped in one call each.
      populateForWriting(to, n * sizeof(float));
      std::memcpy(to, response, n * sizeof(float));
      r.skip(kHrirLength * sizeof(float));
      // A trailing -0.0 has a bit set but counts as zero.
      uint64_t used = n;
      while (used > 0 && to[used - 1] == 0.0f) --used;
      usedLength = std::max(usedLength, static_cast<uint32_t>(used));
    }
  }
  int32_t T = 0;
  if (!r.value(T)) {
    error = "file ends before the triangle count";
    return false;
  }
  if (T <= 0 || uint64_t(T) * sizeof(TriangleRecord) > r.remaining()) {
    error = "triangle count " + std::to_string(T) + " is not positive or larger than the file";
    return false;
  }
  d.triangles.resize(T);
  r.read(d.triangles.data(), sizeof(TriangleRecord) * T);
  for (int32_t t = 0; t < T; ++t) {
    for (int32_t k : d.triangles[t].indices) {
      if (k < 1 || k > N) {
        error = "triangle " + std::to_string(t) + " names pair " + std::to_string(k) +
                " outside 1.." + std::to_string(N);
        return false;
      }
    }
  }
  int32_t M = 0;
  if (r.value(M) && M >= 0 && M <= kMaxTrailingText && uint64_t(M) <= r.remaining()) {
    d.text.resize(M);
    r.read(d.text.data(), M);
  }
  buildTriangleAdjacency(d);
  d.usedLength = usedLength;
  out = std::move(d);
  return true;
}

void buildTriangleAdjacency(SystemData& data) {
  const auto T = static_cast<int32_t>(data.triangles.size());
  data.nodes.assign(T, MeshNode{});
  // Each edge (as an ordered vertex pair) maps to the triangles that carry it,
  // in triangle order: the same result as comparing every pair, in O(T log T).
  std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> edges;
  for (int32_t t = 0; t < T; ++t) {
    data.nodes[t].triangle = t;
    const int32_t* v = data.triangles[t].indices;
    for (int k = 0; k < 3; ++k) {
      int32_t a = v[(k + 1) % 3], b = v[(k + 2) % 3];
      if (a > b) std::swap(a, b);
      auto& list = edges[{a, b}];
      if (list.empty() || list.back() != t) list.push_back(t);
    }
  }
  for (int32_t t = 0; t < T; ++t) {
    const int32_t* v = data.triangles[t].indices;
    for (int k = 0; k < 3; ++k) {
      int32_t a = v[(k + 1) % 3], b = v[(k + 2) % 3];
      if (a > b) std::swap(a, b);
      for (int32_t other : edges[{a, b}]) {
        // Exactly two shared indices: the other triangle lacks vertex k.
        const int32_t* w = data.triangles[other].indices;
        int shared = 0;
        for (int i = 0; i < 3; ++i) {
          for (int j = 0; j < 3; ++j) shared += (v[i] == w[j]) ? 1 : 0;
        }
        if (other != t && shared == 2) {
          data.nodes[t].neighbours[k] = other;
          break;
        }
      }
    }
  }
}

std::vector<uint8_t> serializeSystemData(const SystemData& d) {
  std::vector<uint8_t> out;
  const int32_t N = d.pairCount();
  putBytes(out, d.tag, 4);
  const auto nameLength = static_cast<uint8_t>(std::min<size_t>(d.name.size(), 255));
  put(out, nameLength);
  putBytes(out, d.name.data(), nameLength);
  put(out, N);
  putBytes(out, d.tableA.data(), sizeof(float) * d.tableA.size());
  putBytes(out, d.tableB.data(), sizeof(float) * d.tableB.size());
  put(out, d.spare);
  put(out, d.hrirLength);
  for (int32_t i = 0; i < N; ++i) {
    putBytes(out, &d.left[uint64_t(i) * d.hrirLength], d.hrirLength * sizeof(float));
    putBytes(out, &d.right[uint64_t(i) * d.hrirLength], d.hrirLength * sizeof(float));
  }
  put(out, static_cast<int32_t>(d.triangles.size()));
  putBytes(out, d.triangles.data(), d.triangles.size() * sizeof(TriangleRecord));
  put(out, static_cast<int32_t>(d.text.size()));
  putBytes(out, d.text.data(), d.text.size());
  return out;
}
