#include "system_data.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <utility>

namespace {

// Sizes `v` for `count` values, asking for its pages to be huge ones. The
// pairs are tens of megabytes of fresh memory, and the first write to each
// page of it costs a fault (in a virtual machine, one of the host's as well):
// at 4 KiB pages loading the set took a fifth of a whole 60-second render,
// at 2 MiB pages a third of that. Where the kernel gives no huge pages, the
// pages come as before.
void resizeOnHugePages(std::vector<float>& v, uint64_t count) {
  v.reserve(count);
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<uintptr_t>(v.data());
  const uintptr_t end = begin + count * sizeof(float);
  // Whole pages inside the block only: the advice covers nothing of anyone else's.
  const uintptr_t first = (begin + page - 1) & ~(page - 1), last = end & ~(page - 1);
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  v.resize(count);
}

class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  size_t remaining() const { return n_ - pos_; }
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
  resizeOnHugePages(d.left, uint64_t(N) * kHrirLength);
  resizeOnHugePages(d.right, uint64_t(N) * kHrirLength);
  for (int32_t i = 0; i < N; ++i) {
    r.read(&d.left[uint64_t(i) * kHrirLength], kHrirLength * sizeof(float));
    r.read(&d.right[uint64_t(i) * kHrirLength], kHrirLength * sizeof(float));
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
  d.usedLength = 0;
  for (const std::vector<float>* side : {&d.left, &d.right}) {
    for (size_t at = 0; at < side->size(); at += d.hrirLength) {
      for (uint32_t i = d.hrirLength; i > d.usedLength; --i) {
        if ((*side)[at + i - 1] != 0.0f) {
          d.usedLength = i;
          break;
        }
      }
    }
  }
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
